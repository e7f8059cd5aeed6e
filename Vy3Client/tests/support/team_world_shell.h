// The world shell double of the team and friend windows' tests (it is
// the program's world shell for its lifetime): the team's member lists, the players
// nearby and the characters in view, answered from what the test sets; the
// records the windows hand in are copied, the packets they send kept.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "context/KAppContext.h"
#include "core/CoreRecords.h"
#include "support/world_fake_shell.h"

struct TeamWorldShell : WorldFakeShell {
    // The previous shell is read before this one takes its place, and the destructor puts it back.
    // Nested doubles must therefore be destroyed in reverse order of creation.
    TeamWorldShell() : saved_(App().CoreOrNull()) { App().SetCore(this); }
    ~TeamWorldShell() { App().SetCore(saved_); }
    // The application holds this object's address, and a copy's destructor would restore the saved
    // shell a second time.
    TeamWorldShell(const TeamWorldShell&) = delete;
    TeamWorldShell& operator=(const TeamWorldShell&) = delete;

    static KUiPlayerEntry Entry(const char* name, int index, int flag = 0) {
        KUiPlayerEntry e{};
        std::strncpy(e.ref.szName, name, sizeof(e.ref.szName) - 1);
        // Index 5 gives id 1005, so a test can tell whether a window passed on the id or the
        // index.
        e.ref.uId = e.ref.uOwnerId = static_cast<uint32_t>(1000 + index);
        e.ref.nIndex = index;
        e.nSpare = flag;
        return e;
    }

    int TeamAction(int id, intptr_t a, intptr_t b) override {
        // The base sees each request first. Requests depends on this, since it reads the calls
        // list, which nothing in this struct fills.
        const int answer = WorldFakeShell::TeamAction(id, a, b);
        switch (id) {
        case TACT_MEMBER_LIST: return Copy(members, a, b);
        case TACT_MEMBER_LIST_UI: return Copy(barMembers, a, b);
        case TACT_GET_3: return autoAccept;
        case TACT_SET_3: autoAccept = static_cast<int>(b); return 0;
        case TACT_CREATE:
        case TACT_INVITE: {
            // Creating passes the notice record in a; inviting passes the player in a and the
            // notice in b.
            const intptr_t record = id == TACT_CREATE ? a : b;
            if (record) std::memcpy(&notice, reinterpret_cast<const void*>(record), sizeof(notice));
            if (id == TACT_INVITE && a) target = reinterpret_cast<const KUiPlayerEntry*>(a)->ref;
            return 0;
        }
        // A null name is kept as "(null)", which tells it apart from an empty name.
        case TACT_RENAME: renamedTo = a ? reinterpret_cast<const char*>(a) : "(null)"; return 0;
        case TACT_APPOINT_LEADER:
        case TACT_KICK:
            // target is shared by inviting, appointing, kicking and applying to join, so it holds
            // only the latest player named.
            if (a) target = reinterpret_cast<const KUiPlayerEntry*>(a)->ref;
            return 0;
        default: return answer;
        }
    }
    int QueryData(int id, intptr_t a, intptr_t b) override {
        const int answer = WorldFakeShell::QueryData(id, a, b);
        // A null buffer asks for the number of players nearby. Otherwise b is the buffer's
        // capacity in records, and the answer is how many were copied.
        if (id == QRY_NEARBY_LIST_46 || id == QRY_NEARBY_PLAYERS)
            return a ? Copy(nearby, a, b) : static_cast<int>(nearby.size());
        return answer;
    }
    int FindNpcByName(const char* name, KUiPlayerRef* out, int* kind) override {
        // Noted before the search, so failed lookups are listed too; a null name is listed as an
        // empty string. Only inView is searched, never nearby.
        searched.push_back(name ? name : "");
        for (const auto& e : inView)
            if (name && std::strcmp(e.ref.szName, name) == 0) {
                if (out) *out = e.ref;
                if (kind) *kind = 1;
                return 1;
            }
        return 0;
    }
    void SendPacket(const void* data, uint32_t size) override {
        const auto* p = static_cast<const uint8_t*>(data);
        // The bytes are copied because the sender may reuse its buffer after the call.
        packets.emplace_back(p, p + size);
    }
    int ApplyJoinTeam(const KUiPlayerRef* p) override {
        if (p) target = *p;
        return WorldFakeShell::ApplyJoinTeam(p);
    }
    // The team action ids sent, in order (queries left out).
    std::vector<int> Requests() const {
        std::vector<int> out;
        // Queries are dropped by id while the rest keep their order, so a test can compare what
        // was requested without counting how often a window refreshed its lists.
        for (const auto& c : calls)
            if (c.op == "TeamAction" && c.args[0] != TACT_INFO && c.args[0] != TACT_MEMBER_LIST &&
                c.args[0] != TACT_MEMBER_LIST_UI && c.args[0] != TACT_GET_3)
                out.push_back(static_cast<int>(c.args[0]));
        return out;
    }

    std::vector<KUiPlayerEntry> members, nearby, inView;
    std::vector<KUiTeamMemberRec> barMembers;
    std::vector<std::string> searched;
    int autoAccept = 0;
    KUiTeamCreate notice{};
    KUiPlayerRef target{};
    std::string renamedTo;
    std::vector<std::vector<uint8_t>> packets;

private:
    iCoreShell* saved_;
    template <class R>
    static int Copy(const std::vector<R>& from, intptr_t buffer, intptr_t count) {
        if (!buffer) return 0;
        // Five records and a capacity of 3 copy the first three and answer 3. The test for n > 0
        // keeps a negative count from becoming a huge size in memcpy.
        const int n = std::min<int>(static_cast<int>(from.size()), static_cast<int>(count));
        if (n > 0) std::memcpy(reinterpret_cast<void*>(buffer), from.data(), sizeof(R) * static_cast<size_t>(n));
        return n;
    }
};
