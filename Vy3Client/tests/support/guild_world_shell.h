// The world shell double of the guild windows' tests (it is the program's world shell for
// its lifetime): the player's membership, name and guild line answered from
// what the test sets; every guild request kept with the record it carried.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "context/KAppContext.h"
#include "core/CoreIds.h"
#include "core/CoreRecords.h"
#include "support/app_fake_core_shell.h"

class GuildWorldShell : public RecordingCoreShell {
public:
    struct Request {
        int id = 0;
        KUiTerritoryManage manage{};  // GACT_MANAGE
        KUiTerritoryAnswer list{};    // GACT_MEMBER_ANSWER
        KUiPlayerRef player{};        // GACT_APPLY
        std::string text;             // the name (GACT_MANAGE) or notice (GACT_SET_NOTICE)
        intptr_t param = 0;
    };

    GuildWorldShell() : saved_(App().CoreOrNull()) { App().SetCore(this); }
    ~GuildWorldShell() { App().SetCore(saved_); }
    GuildWorldShell(const GuildWorldShell&) = delete;
    GuildWorldShell& operator=(const GuildWorldShell&) = delete;

    int GuildAction(int id, intptr_t a, intptr_t b) override {
        switch (id) {
        case GACT_GET_VALUE: return inGuild;
        case GACT_INFO: {
            if (!inGuild || !a) return 0;
            auto* info = reinterpret_cast<KUiTerritoryInfo*>(a);
            *info = KUiTerritoryInfo{};
            std::strncpy(info->szName, guild.c_str(), sizeof info->szName - 1);
            std::strncpy(info->szRank, rank.c_str(), sizeof info->szRank - 1);
            info->nValue = points;
            return 1;
        }
        default: break;
        }
        Request r;
        r.id = id;
        r.param = b;
        if (id == GACT_MANAGE && a) {
            r.manage = *reinterpret_cast<const KUiTerritoryManage*>(a);
            if (b) r.text = std::string(reinterpret_cast<const char*>(b), strnlen(reinterpret_cast<const char*>(b), 108));
        }
        if (id == GACT_MEMBER_ANSWER && a) r.list = *reinterpret_cast<const KUiTerritoryAnswer*>(a);
        if (id == GACT_APPLY && a) r.player = *reinterpret_cast<const KUiPlayerRef*>(a);
        if (id == GACT_SET_NOTICE && a) r.text = reinterpret_cast<const char*>(a);
        requests.push_back(r);
        return 0;
    }
    int QueryData(int id, intptr_t a, intptr_t) override {
        if (id != QRY_PLAYER_BASE_INFO || !a) return 0;
        auto* basics = reinterpret_cast<KUiRoleBasics*>(a);
        std::strncpy(basics->szName, me.c_str(), sizeof basics->szName - 1);
        return 1;
    }
    // The player is in view at index ownIndex; others listed in `inView`.
    int FindNpcByName(const char* name, KUiPlayerRef* out, int* kind) override {
        int index = 0;
        if (name && name == me) index = ownIndex;
        for (size_t i = 0; i < inView.size(); ++i)
            if (name && name == inView[i]) index = 100 + static_cast<int>(i);
        if (index <= 0) return 0;
        if (out) {
            *out = KUiPlayerRef{};
            std::strncpy(out->szName, name, sizeof out->szName - 1);
            out->uOwnerId = static_cast<uint32_t>(5000 + index);
            out->nIndex = index;
        }
        if (kind) *kind = 1;
        return 1;
    }
    // The requests of one id.
    std::vector<Request> Of(int id) const {
        std::vector<Request> out;
        for (const Request& r : requests)
            if (r.id == id) out.push_back(r);
        return out;
    }

    int inGuild = 1;
    std::string me = "Me";
    std::string guild = "Ravens";
    std::string rank = "Lord";
    int points = 42;
    int ownIndex = 7;
    std::vector<std::string> inView;
    std::vector<Request> requests;

private:
    iCoreShell* saved_;
};
