// Where the territory membership plugs into the world: the shell's guild
// operations and the server's territory message.
#include <cstdio>

#include "core/CoreIds.h"
#include "core/ShellIdHandlers.h"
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

// The territory's answers to the shell's guild operations, one per id
// (core/CoreGuildList.inc).  Operations on a player do nothing without one.
int Create(const char* name, int kind) {
    // The shell hands over the name first and the kind second, while the request takes them the
    // other way round. The result is dropped, so the shell gets 0 whether or not a request went
    // out.
    g_PlayerGuild().RequestCreate(kind, name);
    return 0;
}
int Apply(const KUiPlayerRef* player, int) {
    if (player) g_PlayerGuild().RequestApply(player->uOwnerId);
    return 0;
}
// Turns the name tag over a character into its id. Without a player reference the client's own
// character is taken; a character that is not found or has an empty tag gives 0.
int NameTagId(const KUiPlayerRef* player, int) {
    const KNpc* npc = player ? g_GetNpc(player->nIndex) : social::MyNpc();
    return npc && npc->m_szNameTag[0] ? static_cast<int>(g_FileName2Id(npc->m_szNameTag)) : 0;
}
int Invite(const KUiPlayerRef* player, int) {
    if (player) g_PlayerGuild().RequestInvite(player->uOwnerId, player->szName);
    return 0;
}
int ReplyInvite(const KUiPlayerRef* player, int answer) {
    if (player) g_PlayerGuild().ReplyInvite(player->uOwnerId, player->szName, answer);
    return 0;
}
int ReplyApply(const KUiPlayerRef* player, int answer) {
    if (player) g_PlayerGuild().ReplyApply(player->uOwnerId, player->szName, answer);
    return 0;
}
int MemberAnswer(const KUiTerritoryAnswer* answer, int) {
    KPlayerGuild& guild = g_PlayerGuild();
    if (!answer || !guild.IsMember()) return 0;
    char name[sizeof answer->szName];
    // The window's name field is read with its full size as the bound, so a name that fills the
    // field without a terminator does not run on into the next member.
    social::CopyName(name, std::string_view(answer->szName, sizeof answer->szName));
    const KNpc* own = social::MyNpc();
    // An answer counts only while its name gives the same id as the tag over the own character;
    // one left over from another territory is dropped.
    if (!own || g_FileName2Id(name) != g_FileName2Id(own->m_szNameTag)) return 0;
    guild.SendMemberKind(answer->nKind, answer->nValue);
    return 0;
}
int Manage(const KUiTerritoryManage* manage, const char* name) {
    if (!manage) return 0;
    KPlayerGuild& guild = g_PlayerGuild();
    // The meaning of each parameter depends on the type: a rank change uses four (from rank and
    // seat, to rank and seat), a donation only the first. Types without a case are ignored.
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
int ChangeCamp(int, int camp) {
    g_PlayerGuild().RequestChangeCamp(camp);
    return 0;
}
int SetNotice(const char* notice, int) {
    g_PlayerGuild().RequestSetNotice(notice);
    return 0;
}
// The pointer arrives untyped, so the caller must pass a KUiTerritoryInfo; it is filled only when
// the result is 1.
int Info(void* info, int) { return g_PlayerGuild().GetInfo(static_cast<KUiTerritoryInfo*>(info)); }

void RegisterGuildShellRows() {
    RegisterShellRow<ShellRow::Guild::Create, Create>();
    RegisterShellRow<ShellRow::Guild::Apply, Apply>();
    RegisterShellRow<ShellRow::Guild::GetValue, NameTagId>();
    RegisterShellRow<ShellRow::Guild::Invite, Invite>();
    RegisterShellRow<ShellRow::Guild::ReplyInvite, ReplyInvite>();
    RegisterShellRow<ShellRow::Guild::ReplyApply, ReplyApply>();
    RegisterShellRow<ShellRow::Guild::MemberAnswer, MemberAnswer>();
    RegisterShellRow<ShellRow::Guild::Manage, Manage>();
    RegisterShellRow<ShellRow::Guild::ChangeCamp, ChangeCamp>();
    RegisterShellRow<ShellRow::Guild::SetNotice, SetNotice>();
    RegisterShellRow<ShellRow::Guild::Info, Info>();
}

class KGuildModule final : public IGuildModule {
public:
    int ApplyJoinGuild(const KUiPlayerRef* player) override {
        // RequestJoin does not test for a zero id itself, so a reference without an owner has to
        // stop here.
        if (!player || player->uOwnerId == 0) return 0;
        g_PlayerGuild().RequestJoin(player->uOwnerId);
        return 0;
    }
    // The pointer leads into the shared membership object, so its text changes with the next Store
    // or Clear; copy it to keep it.
    const char* LordName() override { return g_PlayerGuild().IsMember() ? g_PlayerGuild().m_szLord : ""; }
    void ResetPlayer() override { g_PlayerGuild().Clear(); }
    void GetSecondText(char* buffer, int size) override {
        if (!buffer || size <= 0) return;
        const KPlayerGuild& guild = g_PlayerGuild();
        const char* text = guild.IsMember() ? guild.m_szLord : "";
        // Two limits work here: the precision keeps the read inside the lord field, and the size
        // keeps the write inside the caller's buffer, terminator included.
        std::snprintf(buffer, static_cast<size_t>(size), "%.*s", static_cast<int>(sizeof guild.m_szLord - 1), text);
    }
    uint32_t GuildId() override { return g_PlayerGuild().m_dwTerritoryId; }
};

KGuildModule g_GuildModule;

// S2C_EXT_GUILD: {u16 length, u8 sub-type, ...}.
void OnGuildMessage(plat::ByteReader& msg) {
    const uint16_t length = msg.u16();
    const uint8_t subType = msg.u8();
    // The length counts its own two bytes and the sub-type, hence at least 3. OnPacket then checks
    // the exact length for the sub-type.
    if (!msg.ok() || length < 3 || subType == 0 || subType > 17) return;
    g_PlayerGuild().OnPacket(subType, msg.data(), static_cast<uint32_t>(msg.size()));
}

}  // namespace

void PlugGuild(KWorldModules& modules) {
    modules.guild = &g_GuildModule;
    RegisterS2CHandler(S2C_EXT_GUILD, 5, OnGuildMessage);
    // The world reset and the module's ResetPlayer clear the same single object, so running both
    // does no harm.
    RegisterWorldReset("guild", [] { g_PlayerGuild().Clear(); });
    RegisterGuildShellRows();
}
