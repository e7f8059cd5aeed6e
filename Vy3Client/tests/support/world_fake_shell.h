// A world shell double for the game windows' tests: the application's
// recording shell, with the operations the windows drive recorded together
// with their arguments and answered from values the test sets.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/CoreIds.h"
#include "support/app_fake_core_shell.h"

// Passes each overridden call through Record, which notes the name in `ops` and the name with its
// arguments in `calls`, then answers from the public fields. Methods that return Record's result
// directly answer 0. The others record first and decide afterwards, so a lookup that misses is
// still counted. A test sets the fields, lets a window run, then reads Calls, Count or lastRef.
class WorldFakeShell : public FakeCoreShell {
public:
    struct Call {
        std::string op;
        std::vector<intptr_t> args;
    };

    int ProcessMouseInput(unsigned int message, uintptr_t flags, intptr_t position) override {
        return Record("ProcessMouseInput", {intptr_t(message), intptr_t(flags), position});
    }
    int MoveTo(int x, int y, int mode) override { return Record("MoveTo", {x, y, mode}); }
    int TurnCharacter(int turn) override { return Record("TurnCharacter", {turn}); }
    int SetAutoAiOption(int option, int record, int value) override {
        return Record("SetAutoAiOption", {option, record, value});
    }
    int DoAction(int id, intptr_t a, intptr_t b) override {
        // For these four ids `a` must point to a player reference; it is copied, so lastRef
        // outlives the caller's own.
        if (id == ACT_FRIEND_REQUEST || id == ACT_FOLLOW_PLAYER || id == ACT_VIEW_EQUIP || id == ACT_VIEW_POS)
            lastRef = *reinterpret_cast<const KUiPlayerRef*>(a);
        return Record("DoAction", {id, a, b});
    }
    // Only the index is recorded, and a null reference is recorded as 0, the same as a reference
    // whose index is 0.
    int InviteTrade(const KUiPlayerRef* p) override { return Record("InviteTrade", {p ? p->nIndex : 0}); }
    int InviteRockPaperScissors(const KUiPlayerRef* p) override {
        return Record("InviteRockPaperScissors", {p ? p->nIndex : 0});
    }
    int ApplyJoinTeam(const KUiPlayerRef* p) override { return Record("ApplyJoinTeam", {p ? p->nIndex : 0}); }
    int ApplyJoinGuild(const KUiPlayerRef* p) override { return Record("ApplyJoinGuild", {p ? p->nIndex : 0}); }
    void DrawScene() override { Record("DrawScene", {}); }

    int FindNpcAtPoint(int x, int y, int mode, int remember, KUiPlayerRef* out, int* kind, int param) override {
        Record("FindNpcAtPoint", {x, y, mode, remember, param});
        // On a miss the outputs keep what the caller had in them; on a hit each may be null and is
        // then skipped.
        if (!npcUnderCursor) return 0;
        if (out) *out = npc;
        if (kind) *kind = npcKind;
        return 1;
    }
    int FindObjectAtPoint(int x, int y, int remember, int* index, int* kind) override {
        Record("FindObjectAtPoint", {x, y, remember});
        // Kind 0 counts as a hit, since only negative values mean no object. The index reported is
        // 1 for any hit.
        if (objectKind < 0) return 0;
        if (index) *index = 1;
        if (kind) *kind = objectKind;
        return 1;
    }
    int GetNpcRelation(int index, int flags) override {
        Record("GetNpcRelation", {index, flags});
        return hostile ? 1 : 0;
    }
    // Answers from `queries` by (id, first argument); record queries get 1.
    int QueryData(int id, intptr_t a, intptr_t b) override {
        Record("QueryData", {id, a, b});
        // Copies all 88 bytes, so the caller's buffer must be at least that large.
        if (id == QRY_PLAYER_BASE_INFO && a) std::memcpy(reinterpret_cast<void*>(a), baseInfo, sizeof(baseInfo));
        if (id == QRY_PLAYER_BY_ID_FIELD && b) *reinterpret_cast<int*>(b) = targetTerritory;
        // The result comes from `queries` alone, also for the two ids filled above: 0 unless the
        // test entered the pair. The key holds `a` as passed, so where `a` is a buffer, the entry
        // needs that buffer's address.
        const auto it = queries.find({id, a});
        return it == queries.end() ? 0 : it->second;
    }
    int TeamAction(int id, intptr_t a, intptr_t b) override {
        Record("TeamAction", {id, a, b});
        if (id == TACT_INFO && a) std::memcpy(reinterpret_cast<void*>(a), teamInfo, sizeof(teamInfo));
        // The team state is returned whether or not a buffer came, so a caller may pass null just
        // to ask for it. With a buffer, 24 bytes are written (six 4-byte values).
        if (id == TACT_INFO) return inTeam;
        if (id == TACT_IS_MEMBER) return isMember;
        if (id == TACT_IS_FULL) return teamFull;
        return 0;
    }
    int GuildAction(int id, intptr_t a, intptr_t b) override {
        Record("GuildAction", {id, a, b});
        return id == GACT_GET_ID ? targetTerritoryId : 0;
    }

    // The calls of one operation, in order.
    std::vector<Call> Calls(const std::string& op) const {
        // Returns copies, so the result stays valid while further calls are recorded.
        std::vector<Call> out;
        for (const auto& c : calls)
            if (c.op == op) out.push_back(c);
        return out;
    }
    int Count(const std::string& op) const { return static_cast<int>(Calls(op).size()); }

    std::vector<Call> calls;
    bool npcUnderCursor = false;
    KUiPlayerRef npc{};
    int npcKind = 1;
    bool hostile = false;
    int objectKind = -1;  // -1: no ground object under the cursor
    std::map<std::pair<int, intptr_t>, int> queries;
    unsigned char baseInfo[88] = {};  // the client's base record
    int targetTerritory = 0;
    int targetTerritoryId = 0;
    int32_t teamInfo[6] = {};
    int inTeam = 0, isMember = 0, teamFull = 0;
    KUiPlayerRef lastRef{};

private:
    int Record(const char* op, std::vector<intptr_t> args) {
        ops.push_back(op);
        calls.push_back({op, std::move(args)});
        return 0;
    }
};
