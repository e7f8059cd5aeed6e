// A scripted world for the heads-up windows' tests: installed as the world
// shell for its lifetime, it answers the player queries from records the
// test sets (and may change between ticks) and records every request with
// its arguments.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "context/KAppContext.h"
#include "core/CoreIds.h"
#include "core/CoreRecords.h"
#include "support/app_fake_core_shell.h"

// Queries, actions and scene requests are recorded before they are answered, so an id that only
// gets 0 still shows in the lists.
class HudWorldShell : public RecordingCoreShell {
public:
    // a and b are kept as raw numbers: a pointer passed in them may be dead once the request
    // returns, so compare it but don't follow it.
    struct Call {
        int id;
        intptr_t a, b;
    };

    // The shell installed before is saved here and put back by the destructor, so shells whose
    // lifetimes overlap must be destroyed in reverse order.
    HudWorldShell() : saved_(App().CoreOrNull()) { App().SetCore(this); }
    ~HudWorldShell() { App().SetCore(saved_); }
    HudWorldShell(const HudWorldShell&) = delete;
    HudWorldShell& operator=(const HudWorldShell&) = delete;

    int QueryData(int id, intptr_t a, intptr_t b) override {
        queries.push_back({id, a, b});
        switch (id) {
            case QRY_PLAYER_BASE_INFO: return Fill(a, basics);
            case QRY_PLAYER_RUNTIME_ATTRIB: return Fill(a, vitals);
            case QRY_PLAYER_FIGHT_INFO: return Fill(a, combat);
            case QRY_PARTNER_INFO: return hasPartner ? Fill(a, partner) : 0;
            // The caller's array must have room for the records copied, at most
            // UI_STATE_LIST_SIZE; b is noted as the list asked for.
            case QRY_PLAYER_75: {
                stateListsAsked.push_back(static_cast<int>(b));
                auto* out = reinterpret_cast<KUiStateRecord*>(a);
                for (int i = 0; i < UI_STATE_LIST_SIZE && i < static_cast<int>(states.size()); ++i)
                    out[i] = states[static_cast<size_t>(i)];
                // The answer is independent of the copying: with three records set, stateCount = 0
                // answers 0 although three were copied, and the default answers 3.
                return stateCount != kRecordCount ? stateCount : static_cast<int>(states.size());
            }
            case QRY_TIME64:
                if (a) std::memcpy(reinterpret_cast<void*>(a), &time64, sizeof(time64));
                return 1;
            case QRY_PLAYER_IS_MALE: return male;
            case QRY_FACTION_CHECK: return factionBarred;
            case QRY_SHOW_LIFE_BARS: return showLifeBars;
            case QRY_SHOW_NPC_NAMES: return showNames;
            default: return 0;
        }
    }
    int DoAction(int id, intptr_t a, intptr_t b) override {
        actions.push_back({id, a, b});
        // The text is copied during the call, since the pointer kept in actions may not outlive
        // it.
        if (id == ACT_OPEN_SHOP && a) shopTexts.emplace_back(reinterpret_cast<const char*>(a));
        return 1;
    }
    int SceneAction(int id, intptr_t a, intptr_t b) override {
        scene.push_back({id, a, b});
        return id == SACT_MAP_INFO ? Fill(a, map) : 0;
    }
    int GetPing() override { return ping; }

    // The requests of one action id, in order.
    std::vector<Call> Actions(int id) const {
        std::vector<Call> out;
        for (const Call& c : actions)
            if (c.id == id) out.push_back(c);
        return out;
    }
    int QueryCount(int id) const {
        int n = 0;
        for (const Call& c : queries) n += c.id == id;
        return n;
    }

    KUiRoleBasics basics{};
    KUiRoleVitals vitals{};
    KUiRoleCombat combat{};
    KUiPartnerInfo partner{};
    bool hasPartner = false;
    KUiMapInfo map{};
    std::vector<KUiStateRecord> states;
    // A value no real count takes, so that a test can still script 0 as the answer.
    static constexpr int kRecordCount = INT32_MIN;
    int stateCount = kRecordCount;  // what the query answers; kRecordCount: the records set
    int64_t time64 = 0;
    int male = 0, factionBarred = 0, showLifeBars = 0, showNames = 0, ping = 0;

    std::vector<Call> queries, actions, scene;
    std::vector<int> stateListsAsked;
    std::vector<std::string> shopTexts;

private:
    // Copies raw bytes, so R must be trivially copyable and the caller's buffer at least
    // sizeof(R); a null pointer copies nothing and still answers 1.
    template <class R>
    static int Fill(intptr_t out, const R& record) {
        if (out) std::memcpy(reinterpret_cast<void*>(out), &record, sizeof(R));
        return 1;
    }
    iCoreShell* saved_;
};

inline KUiStateRecord HudState(int key, int remaining, int paused = 0) {
    KUiStateRecord s{};
    s.nKind = UOD_CLIENT_STATE;
    s.nKey = key;
    s.nRemaining = remaining;
    s.nPaused = paused;
    return s;
}
