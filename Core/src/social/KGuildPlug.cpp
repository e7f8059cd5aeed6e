// Where the territory membership plugs into the world: the shell's guild
// operations and the server's territory message.
#include <cstdio>

#include "core/CoreIds.h"
#include "core/WorldInstall.h"
#include "core/WorldReset.h"
#include "core/modules/IGuildModule.h"
#include "engine/KFilePath.h"
#include "npc/Npc.h"
#include "platform/ByteReader.h"
#include "protocol/S2CDispatch.h"
#include "social/KPlayerGuild.h"
#include "social/SocialCommon.h"

namespace {

const KUiPlayerRef* Ref(intptr_t record) { return reinterpret_cast<const KUiPlayerRef*>(record); }

class KGuildModule final : public IGuildModule {
public:
    int GuildAction(int id, intptr_t a, intptr_t b) override {
        KPlayerGuild& guild = g_PlayerGuild();
        const int param = static_cast<int>(b);
        switch (id) {
        case GACT_CREATE: guild.RequestCreate(param, reinterpret_cast<const char*>(a)); return 0;
        case GACT_APPLY: if (a) guild.RequestApply(Ref(a)->uOwnerId); return 0;
        case GACT_GET_VALUE: {
            const KNpc* npc = a ? g_GetNpc(Ref(a)->nIndex) : social::MyNpc();
            return npc && npc->m_szNameTag[0] ? static_cast<int>(g_FileName2Id(npc->m_szNameTag)) : 0;
        }
        case GACT_INVITE: if (a) guild.RequestInvite(Ref(a)->uOwnerId, Ref(a)->szName); return 0;
        case GACT_REPLY_INVITE: if (a) guild.ReplyInvite(Ref(a)->uOwnerId, Ref(a)->szName, param); return 0;
        case GACT_REPLY_APPLY: if (a) guild.ReplyApply(Ref(a)->uOwnerId, Ref(a)->szName, param); return 0;
        case GACT_MEMBER_ANSWER: {
            const auto* answer = reinterpret_cast<const KUiTerritoryAnswer*>(a);
            if (!answer || !guild.IsMember()) return 0;
            char name[sizeof answer->szName];
            social::CopyName(name, std::string_view(answer->szName, sizeof answer->szName));
            const KNpc* own = social::MyNpc();
            if (!own || g_FileName2Id(name) != g_FileName2Id(own->m_szNameTag)) return 0;
            guild.SendMemberKind(answer->nKind, answer->nValue);
            return 0;
        }
        case GACT_MANAGE: {
            const auto* manage = reinterpret_cast<const KUiTerritoryManage*>(a);
            const char* name = reinterpret_cast<const char*>(b);
            if (!manage) return 0;
            const int32_t* p = manage->nParam;
            switch (manage->nType) {
            case 1: guild.RequestAssign(p[0], p[1], name); break;
            case 2: guild.RequestChangeRank(p[0], p[1], p[2], p[3], name); break;
            case 3: guild.RequestAppoint(p[0], p[1], name); break;
            case 4: guild.RequestLeave(); break;
            case 6: guild.RequestDonate(p[0]); break;
            default: break;
            }
            return 0;
        }
        case GACT_CHANGE_CAMP: guild.RequestChangeCamp(param); return 0;
        case GACT_SET_NOTICE: guild.RequestSetNotice(reinterpret_cast<const char*>(a)); return 0;
        case GACT_INFO: return guild.GetInfo(reinterpret_cast<KUiTerritoryInfo*>(a));
        default: return 0;
        }
    }
    int ApplyJoinGuild(const KUiPlayerRef* player) override {
        if (!player || player->uOwnerId == 0) return 0;
        g_PlayerGuild().RequestJoin(player->uOwnerId);
        return 0;
    }
    const char* LordName() override { return g_PlayerGuild().IsMember() ? g_PlayerGuild().m_szLord : ""; }
    void ResetPlayer() override { g_PlayerGuild().Clear(); }
    void GetSecondText(char* buffer, int size) override {
        if (!buffer || size <= 0) return;
        const KPlayerGuild& guild = g_PlayerGuild();
        const char* text = guild.IsMember() ? guild.m_szLord : "";
        std::snprintf(buffer, static_cast<size_t>(size), "%.*s", static_cast<int>(sizeof guild.m_szLord - 1), text);
    }
    uint32_t GuildId() override { return g_PlayerGuild().m_dwTerritoryId; }
};

KGuildModule g_GuildModule;

// S2C_EXT_GUILD: {u16 length, u8 sub-type, ...}.
void OnGuildMessage(plat::ByteReader& msg) {
    const uint16_t length = msg.u16();
    const uint8_t subType = msg.u8();
    if (!msg.ok() || length < 3 || subType == 0 || subType > 17) return;
    g_PlayerGuild().OnPacket(subType, msg.data(), static_cast<uint32_t>(msg.size()));
}

}  // namespace

void PlugGuild(KWorldModules& modules) {
    modules.guild = &g_GuildModule;
    RegisterS2CHandler(S2C_EXT_GUILD, 5, OnGuildMessage);
    RegisterWorldReset("guild", [] { g_PlayerGuild().Clear(); });
}
