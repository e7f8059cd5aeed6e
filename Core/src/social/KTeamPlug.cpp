// Where the team plugs into the world: the team operations of the shell, the
// server's team message and the team's reading by the rest of the world.
#include "core/CoreIds.h"
#include "core/WorldInstall.h"
#include "core/WorldRegistrations.h"
#include "core/WorldReset.h"
#include "core/modules/ITeamModule.h"
#include "platform/ByteReader.h"
#include "protocol/S2CDispatch.h"
#include "social/KTeam.h"

namespace {

uint32_t IdOf(intptr_t record) {
    return record ? reinterpret_cast<const KUiPlayerRef*>(record)->uOwnerId : 0;
}
const char* NameOf(intptr_t record) { return record ? reinterpret_cast<const KUiPlayerRef*>(record)->szName : ""; }

class KTeamModule final : public ITeamModule {
public:
    void Clear() override { g_Team().Clear(); }

    int TeamAction(int id, intptr_t a, intptr_t b) override {
        KTeam& team = g_Team();
        const int param = static_cast<int>(b);
        switch (id) {
        case TACT_INFO: return team.GetInfo(reinterpret_cast<KUiTeamInfo*>(a));
        case TACT_MEMBER_LIST: return team.GetMemberList(reinterpret_cast<KUiPlayerEntry*>(a), param);
        case TACT_SET_3: team.m_nAutoAccept = param; return 0;
        case TACT_CREATE: team.RequestCreate(reinterpret_cast<const KUiTeamCreate*>(a)); return 0;
        case TACT_APPOINT_LEADER: if (a) team.RequestAppointLeader(IdOf(a)); return 0;
        case TACT_INVITE:
            if (a) team.Invite(IdOf(a), NameOf(a), reinterpret_cast<const KUiTeamCreate*>(b));
            return 0;
        case TACT_KICK: if (a) team.RequestKick(IdOf(a)); return 0;
        case TACT_LEAVE: team.RequestLeave(); return 0;
        case TACT_RENAME: team.RequestRename(reinterpret_cast<const char*>(a), param); return 0;
        case TACT_SET_PICK_MODE: team.RequestSetPickMode(param); return 0;
        case TACT_SET_EXP_MODE: team.RequestSetExpMode(param); return 0;
        case TACT_REPLY_APPLY: if (a) team.ReplyApply(IdOf(a), NameOf(a), param); return 0;
        case TACT_REPLY_INVITE: if (a) team.ReplyInvite(IdOf(a), NameOf(a), param); return 0;
        case TACT_MEMBER_LIST_UI: return team.GetOtherMembers(reinterpret_cast<KUiTeamMemberRec*>(a), param);
        case TACT_IS_MEMBER: return a ? team.IsMemberNpc(reinterpret_cast<const KUiPlayerRef*>(a)->nIndex) : 0;
        case TACT_IS_FULL: return team.GetMemberCount() >= KTeam::MAX_MEMBERS ? 1 : 0;
        case TACT_GET_3: return team.m_nAutoAccept;
        default: return 0;
        }
    }

    int ApplyJoinTeam(const KUiPlayerRef* player) override {
        if (!player || player->uOwnerId == 0) return 0;
        return g_Team().RequestJoin(player->uOwnerId, player->szName);
    }

    int IsMemberNpc(int npc) override { return g_Team().IsMemberNpc(npc); }
    int MemberCount() override { return g_Team().GetMemberCount(); }
    int IsLeader() override { return g_Team().IsLeader() ? 1 : 0; }
    const char* MemberName(uint32_t playerId) override {
        const int slot = g_Team().FindMember(playerId);
        return slot >= 0 ? g_Team().m_Members[slot].name : nullptr;
    }
    const char* TeamName() override { return g_Team().m_szName; }
    void OnNpcSync(int npc) override { g_Team().OnNpcSync(npc); }
    int Invite(uint32_t playerId, const char* name) override { return g_Team().Invite(playerId, name, nullptr); }
};

KTeamModule g_TeamModule;

// S2C_TEAM: {u16 length, u8 sub-type, ...}; the team reads its sub-type's
// layout itself.
void OnTeamMessage(plat::ByteReader& msg) {
    const uint16_t length = msg.u16();
    const uint8_t subType = msg.u8();
    if (!msg.ok() || length < 3 || subType == 0 || subType > 21) return;
    g_Team().OnPacket(subType, msg.data(), static_cast<uint32_t>(msg.size()));
}

void ResetTeam() {
    g_TeamManager.m_Teams[1].Clear();
    g_TeamManager.m_Teams[1].m_nPendingInvite = 0;
    g_TeamManager.m_bRequestPending = 0;
}

}  // namespace

void PlugTeam(KWorldModules& modules) {
    modules.team = &g_TeamModule;
    RegisterS2CHandler(S2C_TEAM, 4, OnTeamMessage);
    RegisterWorldReset("team", ResetTeam);
    RegisterTeam();
}
