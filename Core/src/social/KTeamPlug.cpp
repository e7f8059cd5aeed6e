// Where the team plugs into the world: the team operations of the shell, the
// server's team message and the team's reading by the rest of the world.
#include "core/CoreIds.h"
#include "core/ShellIdHandlers.h"
#include "core/WorldInstall.h"
#include "core/WorldRegistrations.h"
#include "core/WorldReset.h"
#include "core/modules/ITeamModule.h"
#include "platform/ByteReader.h"
#include "protocol/S2CDispatch.h"
#include "social/KTeam.h"

namespace {

// The team's answers to the shell's team operations, one per id
// (core/CoreTeamList.inc).  Operations on a player do nothing without one.
int Info(void* info, int) { return g_Team().GetInfo(static_cast<KUiTeamInfo*>(info)); }
// Passes on the number of entries written, which is 0 outside a team or for a null list.
int MemberList(KUiPlayerEntry* list, int count) { return g_Team().GetMemberList(list, count); }
// The new setting is the second argument; the first is ignored. It is a local option that OnPacket
// consults when an invitation arrives.
int SetAutoAccept(int, int value) {
    g_Team().m_nAutoAccept = value;
    return 0;
}
// The result is 0 whether or not a request went out, so the shell cannot learn of a refusal from
// it. The same holds for the other request operations here.
int Create(const KUiTeamCreate* record, int) {
    g_Team().RequestCreate(record);
    return 0;
}
int AppointLeader(const KUiPlayerRef* player, int) {
    // uOwnerId is the player id that the team's slots are compared with.
    if (player) g_Team().RequestAppointLeader(player->uOwnerId);
    return 0;
}
// The second argument is the team notice, laid out as a KUiTeamCreate.
int Invite(const KUiPlayerRef* player, const void* notice) {
    if (player) g_Team().Invite(player->uOwnerId, player->szName, static_cast<const KUiTeamCreate*>(notice));
    return 0;
}
int Kick(const KUiPlayerRef* player, int) {
    if (player) g_Team().RequestKick(player->uOwnerId);
    return 0;
}
// Takes no player, since it always concerns the client's own membership.
int Leave(int, int) {
    g_Team().RequestLeave();
    return 0;
}
int Rename(const char* name, int mode) {
    g_Team().RequestRename(name, mode);
    return 0;
}
int SetPickMode(int, int mode) {
    g_Team().RequestSetPickMode(mode);
    return 0;
}
int SetExpMode(int, int mode) {
    g_Team().RequestSetExpMode(mode);
    return 0;
}
// The name is passed for the line shown on a refusal; the packet itself carries only id and
// answer.
int ReplyApply(const KUiPlayerRef* player, int answer) {
    if (player) g_Team().ReplyApply(player->uOwnerId, player->szName, answer);
    return 0;
}
int ReplyInvite(const KUiPlayerRef* player, int answer) {
    if (player) g_Team().ReplyInvite(player->uOwnerId, player->szName, answer);
    return 0;
}
int OtherMembers(KUiTeamMemberRec* list, int count) { return g_Team().GetOtherMembers(list, count); }
// Looks the player up by character index, not by player id. A reference filled by GetMemberList
// has nIndex 0 and is therefore answered with 0.
int IsMember(const KUiPlayerRef* player, int) { return player ? g_Team().IsMemberNpc(player->nIndex) : 0; }
// Outside a team the count is 0, so the answer is 0 there as well.
int IsFull(int, int) { return g_Team().GetMemberCount() >= KTeam::MAX_MEMBERS ? 1 : 0; }
int AutoAccept(int, int) { return g_Team().m_nAutoAccept; }

// Ties each shell operation to its function through template arguments. The functions must keep
// the parameter types their rows expect.
void RegisterTeamShellRows() {
    RegisterShellRow<ShellRow::Team::Info, Info>();
    RegisterShellRow<ShellRow::Team::MemberList, MemberList>();
    RegisterShellRow<ShellRow::Team::Set3, SetAutoAccept>();
    RegisterShellRow<ShellRow::Team::Create, Create>();
    RegisterShellRow<ShellRow::Team::AppointLeader, AppointLeader>();
    RegisterShellRow<ShellRow::Team::Invite, Invite>();
    RegisterShellRow<ShellRow::Team::Kick, Kick>();
    RegisterShellRow<ShellRow::Team::Leave, Leave>();
    RegisterShellRow<ShellRow::Team::Rename, Rename>();
    RegisterShellRow<ShellRow::Team::SetPickMode, SetPickMode>();
    RegisterShellRow<ShellRow::Team::SetExpMode, SetExpMode>();
    RegisterShellRow<ShellRow::Team::ReplyApply, ReplyApply>();
    RegisterShellRow<ShellRow::Team::ReplyInvite, ReplyInvite>();
    RegisterShellRow<ShellRow::Team::MemberListUi, OtherMembers>();
    RegisterShellRow<ShellRow::Team::IsMember, IsMember>();
    RegisterShellRow<ShellRow::Team::IsFull, IsFull>();
    RegisterShellRow<ShellRow::Team::Get3, AutoAccept>();
}

// The team as the other modules see it. It holds no state of its own: each call goes to the client
// player's team, so it always shows the current copy.
class KTeamModule final : public ITeamModule {
public:
    void Clear() override { g_Team().Clear(); }

    int ApplyJoinTeam(const KUiPlayerRef* player) override {
        // Id 0 is stopped here because RequestJoin only compares the target with the player's own
        // id.
        if (!player || player->uOwnerId == 0) return 0;
        return g_Team().RequestJoin(player->uOwnerId, player->szName);
    }

    int IsMemberNpc(int npc) override { return g_Team().IsMemberNpc(npc); }
    int MemberCount() override { return g_Team().GetMemberCount(); }
    int IsLeader() override { return g_Team().IsLeader() ? 1 : 0; }
    const char* MemberName(uint32_t playerId) override {
        const int slot = g_Team().FindMember(playerId);
        // Points into the member slot itself, so the text changes when the slot is reused or the
        // leader is swapped; copy it if it must last. A player outside the team gives null.
        return slot >= 0 ? g_Team().m_Members[slot].name : nullptr;
    }
    // Never null: without a name it points to an empty string.
    const char* TeamName() override { return g_Team().m_szName; }
    void OnNpcSync(int npc) override { g_Team().OnNpcSync(npc); }
    int PickMode() override { return g_Team().m_nPickMode; }
    int ExpMode() override { return g_Team().m_nExpMode; }
    int Invite(uint32_t playerId, const char* name, const KUiTeamCreate* notice) override {
        return g_Team().Invite(playerId, name, notice);
    }
};

KTeamModule g_TeamModule;

// S2C_TEAM: {u16 length, u8 sub-type, ...}; the team reads its sub-type's
// layout itself.
void OnTeamMessage(plat::ByteReader& msg) {
    const uint16_t length = msg.u16();
    const uint8_t subType = msg.u8();
    // The length must cover at least its own two bytes and the sub-type, hence 3. OnPacket then
    // checks the exact length for the sub-type.
    if (!msg.ok() || length < 3 || subType == 0 || subType > 21) return;
    g_Team().OnPacket(subType, msg.data(), static_cast<uint32_t>(msg.size()));
}

// Clears the team together with the request guard; a guard left set would block kick, appoint and
// leave after the reset.
void ResetTeam() {
    g_TeamManager.m_Teams[1].Clear();
    g_TeamManager.m_Teams[1].m_nPendingInvite = 0;
    g_TeamManager.m_bRequestPending = 0;
}

}  // namespace

void PlugTeam(KWorldModules& modules) {
    // The module is a static object, so the pointer stays valid while the world runs.
    modules.team = &g_TeamModule;
    RegisterS2CHandler(S2C_TEAM, 4, OnTeamMessage);
    RegisterWorldReset("team", ResetTeam);
    RegisterTeam();
    RegisterTeamShellRows();
}
