/*
 * Keeps the client's copy of the player's team and turns the player's team actions into packets. A
 * request checks the local state first and sends only if that allows it; the membership and the
 * modes change later, when OnPacket reads the server's message and announces the result through
 * the ntf calls. Slot 0 of the member table is the leader's, and an id of 0 marks a free slot. The
 * team id is held twice, in the team and in the player record, and the two must agree. Kick,
 * appoint and leave also wait for the shared pending flag, which OnPacket clears.
 */
#include "social/KTeam.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/CoreNotify.h"
#include "core/CoreNotifyHelpers.h"
#include "core/KSysMsg.h"
#include "core/ManagerTable.h"
#include "core/WorldRegistrations.h"
#include "core/modules/IAutoPlayModule.h"
#include "core/modules/IChatModule.h"
#include "core/modules/ITradeModule.h"
#include "engine/KFilePath.h"
#include "npc/Npc.h"
#include "platform/ByteReader.h"
#include "player/Player.h"
#include "protocol/ClientPacket.h"
#include "social/SocialCommon.h"

using social::Me;
using social::MyNpc;
using social::ShowNamed;

KTeamManager g_TeamManager;

namespace {

// The literal is split before the letter c because a hex escape takes every hex digit that follows
// it; joined, \xB8 and c would be read as one escape.
constexpr const char* kRestricted = "Hi\xD6n t\xB9i kh\xABng th\xD3 thao t\xB8" "c \xAE\xE9i.";
constexpr const char* kChannelSender = "T\xE6 \xAE\xE9i";

// The C2S_TEAM sub-commands.
enum : uint8_t {
    TEAM_ASK = 1,
    TEAM_FOUND = 2,
    TEAM_RENAME = 3,
    TEAM_PICK_MODE = 4,
    TEAM_EXP_MODE = 5,
    TEAM_APPLY = 6,
    TEAM_REPLY_APPLY = 8,
    TEAM_LEAVE = 9,
    TEAM_KICK = 10,
    TEAM_APPOINT = 11,
    TEAM_INVITE_ID = 13,
    TEAM_INVITE_NAME = 14,
    TEAM_REPLY_INVITE = 15,
};

// Returns a reference, so an assignment to Pending() writes the manager's flag itself.
int& Pending() { return g_TeamManager.m_bRequestPending; }
// Reads the player record and not the team's m_nTeamId, so code that changes one must change the
// other; SetInTeam does both.
bool InTeam() { return Me().m_nTeamId > 0; }
uint32_t MyId() { return Me().m_dwID; }

int Refuse() {
    g_ShowSystemMessage(kRestricted);
    return 0;
}

bool Busy() {
    const KNpc* npc = MyNpc();
    return g_Modules.trade->IsTrading() || (npc && npc->m_nStall != 0);
}

// Sent when a message does not fit the local copy, for example a new member arriving while the
// client believes it has no team.
void AskForTeam() { KClientPacket::Extended(C2S_TEAM, TEAM_ASK).u32(MyId()).Send(); }

// The name of a name field, at most 31 bytes.
std::string NameOf(plat::ByteReader& msg) {
    // Cutting to 31 bytes leaves room for the terminator in the 32-byte name buffers.
    std::string name = msg.fixedString(32);
    if (name.size() > 31) name.resize(31);
    return name;
}

// Filled by GetInfo(nullptr) and passed on by Changed; each such call overwrites the last summary.
KUiTeamInfo g_Summary;

// Does nothing for id 0 or for a player whose character is not found, so callers may pass each
// slot's id without checking it.
void SetMark(uint32_t playerId, int mark) {
    if (playerId == 0) return;
    if (KNpc* npc = g_GetNpc(NpcSet.SearchPlayerID(playerId))) npc->m_nTeamMember = mark;
}

}  // namespace

// ------------------------------------------------------------------ manager

int KTeamManager::Init() {
    m_bRequestPending = 0;
    return m_Index.Init(2) ? 1 : 0;
}

int KTeamManager::Release() {
    m_Teams[1].Clear();
    m_bRequestPending = 0;
    return 1;
}

// ------------------------------------------------------------------ queries

bool KTeam::IsLeader() const { return m_Members[0].id != 0 && m_Members[0].id == MyId(); }

// Counts taken slots wherever they lie, since a departure leaves a gap; outside a team the answer
// is 0 whatever the slots hold.
int KTeam::GetMemberCount() const {
    if (!InTeam()) return 0;
    return static_cast<int>(std::count_if(std::begin(m_Members), std::end(m_Members),
                                          [](const KTeamMember& m) { return m.id != 0; }));
}

int KTeam::FindMember(uint32_t id) const {
    // Id 0 is turned away because it would match the first free slot. Slot 0 is a valid result, so
    // callers test for >= 0, or for > 0 to leave out the leader as well.
    if (!InTeam() || id == 0) return -1;
    for (int i = 0; i < MAX_MEMBERS; ++i)
        if (m_Members[i].id == id) return i;
    return -1;
}

// Out of a team the record holds zeros and a negative team id, so that no
// reader takes team 0 for the player's team (a "Team0" chat channel).
int KTeam::GetInfo(KUiTeamInfo* out) const {
    KUiTeamInfo& info = out ? *out : g_Summary;
    if (!InTeam()) {
        info = KUiTeamInfo{};
        info.nTeamId = -1;
        return 0;
    }
    info.nIsLeader = IsLeader() ? 1 : 0;
    info.nMemberCount = GetMemberCount();
    info.nAdmission = m_nAdmission;
    info.nTeamId = m_nTeamId;
    info.nPickMode = m_nPickMode;
    info.nExpMode = m_nExpMode;
    return 1;
}

// Packs the taken slots together in slot order, the leader first. With slots 0, 2 and 5 taken and
// count 2, it writes slots 0 and 2 and returns 2.
int KTeam::GetMemberList(KUiPlayerEntry* out, int count) const {
    if (!InTeam() || !out) return 0;
    int n = 0;
    for (int i = 0; i < MAX_MEMBERS && n < count; ++i) {
        const KTeamMember& m = m_Members[i];
        if (!m.id) continue;
        KUiPlayerRef& ref = out[n++].ref;
        social::CopyName(ref.szName, m.name);
        ref.uId = 0;
        ref.uOwnerId = m.id;
        ref.nIndex = 0;
        // The leader is recognised by slot 0 alone, the rule that sub-type 13 keeps by swapping
        // slots.
        social::TeamState(ref) = i == 0 ? 1 : 0;
    }
    return n;
}

int KTeam::GetOtherMembers(KUiTeamMemberRec* out, int count) const {
    if (!InTeam() || !out || count <= 0) return 0;
    int n = 0;
    for (int i = 0; i < MAX_MEMBERS && n < count; ++i) {
        const KTeamMember& m = m_Members[i];
        // The player's own entry is passed over without using up an output record.
        if (!m.id || m.id == MyId()) continue;
        KUiTeamMemberRec& rec = out[n++];
        std::memset(&rec, 0, sizeof rec);
        rec.uId = m.id;
        rec.byLeader = i == 0 ? 1 : 0;
        // Admission belongs to the team, so each record carries the same value.
        rec.byMode = static_cast<uint8_t>(m_nAdmission);
        rec.byFaction = static_cast<uint8_t>(m.faction);
        rec.byLevel = static_cast<uint8_t>(m.level);
        // Clamped before narrowing, because SetMemberNpc may store a raw life value: 300 becomes
        // 100 here, where the cast alone would give 44.
        rec.byLife = static_cast<uint8_t>(std::clamp(m.life, 0, 100));
        social::CopyName(rec.szName, m.name);
    }
    return n;
}

int KTeam::IsMemberNpc(int npcIndex) const {
    // The player's own character is answered with 0, although its player does hold a slot.
    if (!InTeam() || npcIndex <= 0 || npcIndex == g_nClientPlayerNpc) return 0;
    const KNpc* npc = g_GetNpc(npcIndex);
    if (!npc || npc->m_dwPlayerId == 0) return 0;
    return FindMember(npc->m_dwPlayerId) >= 0 ? 1 : 0;
}

// An index below 1 unlinks the slot, sets its life to 100 and counts as success. A positive index
// without a character, or with a character of another player, returns 0 and leaves the slot as it
// was.
int KTeam::SetMemberNpc(int slot, int npcIndex) {
    if (slot < 0 || slot >= MAX_MEMBERS) return 0;
    KTeamMember& m = m_Members[slot];
    const KNpc* npc = npcIndex > 0 ? g_GetNpc(npcIndex) : nullptr;
    if (npcIndex < 1 || !npc) {
        if (npcIndex >= 1) return 0;
        m.life = 100;
        m.npc = 0;
        return 1;
    }
    if (npc->m_dwPlayerId != m.id) return 0;
    // Without a maximum there is nothing to take a percentage of, so the raw life is kept.
    m.life = npc->m_nLifeMax > 0 ? npc->GetLifePercent() : npc->m_nLife;
    m.npc = npcIndex;
    return 1;
}

void KTeam::OnNpcSync(int npcIndex) {
    const KNpc* npc = g_GetNpc(npcIndex);
    if (!npc || npc->m_dwPlayerId == 0) return;
    // Matches by player id and not by the stored index, so a member who comes into view under a
    // new index is linked again.
    for (int i = 0; i < MAX_MEMBERS; ++i)
        if (m_Members[i].id == npc->m_dwPlayerId && SetMemberNpc(i, npcIndex)) {
            ntf::TeamMoney(1, 0);
            return;
        }
}

// ------------------------------------------------------------------ requests

int KTeam::RequestCreate(const KUiTeamCreate* record) {
    if (!record) return 0;
    const size_t n = social::BoundedLength(record->szName, MAX_NAME);
    // A name over MAX_NAME (19) is refused, not shortened, and a player who already has a team
    // cannot found another.
    if (n > MAX_NAME || social::TeamRestricted() || Me().m_nTeamId != 0 || Busy()) return 0;
    KClientPacket::Extended(C2S_TEAM, TEAM_FOUND)
        .u16(static_cast<uint16_t>(n))
        .u8(static_cast<uint8_t>(record->nPickMode))
        .u8(static_cast<uint8_t>(record->nExpMode))
        .bytes(record->szName, n)
        .Send();
    // The server's founding message carries no name, so the requested one is kept here until
    // sub-type 4 copies it into m_szName.
    social::CopyName(m_szFounding, std::string_view(record->szName, n));
    Pending() = 1;
    return 1;
}

// Works in two stages for a player without a team: the target is stored, a team is requested, and
// OnPacket sends the invitation once sub-type 4 confirms the founding. That path returns 0 because
// no invitation has gone out yet. Inside a team only the leader can invite, and only while one of
// the 12 slots is free.
int KTeam::Invite(uint32_t targetId, const char* targetName, const KUiTeamCreate* record) {
    if (social::TeamRestricted()) return Refuse();
    if (targetId != 0 && targetId == MyId()) return 0;
    const char* name = targetName ? targetName : "";
    if (m_nTeamId < 1) {
        if (!record) return 0;
        // An id is preferred; a target known only by name is stored as the id g_FileName2Id makes
        // from it. The cast to int is undone when OnPacket reads the value back.
        if (targetId != 0)
            m_nPendingInvite = static_cast<int>(targetId);
        else if (name[0])
            m_nPendingInvite = static_cast<int>(g_FileName2Id(name));
        RequestCreate(record);
        return 0;
    }
    if (!InTeam() || !IsLeader()) return 0;
    if (GetMemberCount() >= MAX_MEMBERS) {
        g_ShowSystemMessage("\xA7\xE9i \xAE\xB7 \xAE\xC7y");
        return 0;
    }
    ShowNamed("L\xEAi m\xEAi t\xE6 \xAE\xE9i c\xF1" "a b\xB9n g\xF6i \xAE\xD5n <c=metal>%s <c>!", name);
    if (targetId != 0) {
        KClientPacket::Extended(C2S_TEAM, TEAM_INVITE_ID).u32(targetId).Send();
    } else {
        // The name is limited to 31 bytes of its 32-byte field.
        const size_t n = social::BoundedLength(name, 31);
        KClientPacket::Extended(C2S_TEAM, TEAM_INVITE_NAME).text(std::string_view(name, std::min<size_t>(n, 31)), 32).Send();
    }
    return 1;
}

int KTeam::RequestJoin(uint32_t targetId, const char* name) {
    if (social::TeamRestricted()) return Refuse();
    // Tests for any nonzero team id, so a player with a team cannot apply to another one.
    if (m_nTeamId != 0 || targetId == MyId()) return 0;
    KClientPacket::Extended(C2S_TEAM, TEAM_APPLY).u32(targetId).Send();
    ShowNamed("B\xB9n xin gia nh\xCBp v\xB5o t\xE6 \xAE\xE9i <c=metal>%s <c>", name ? name : "");
    return 1;
}

int KTeam::RequestAppointLeader(uint32_t id) {
    // FindMember(id) <= 0 covers two cases at once: -1 for a player outside the team and 0 for the
    // present leader.
    if (Pending() || !IsLeader() || id == MyId() || FindMember(id) <= 0) return 0;
    if (social::TeamRestricted()) return Refuse();
    KClientPacket::Extended(C2S_TEAM, TEAM_APPOINT).u32(id).Send();
    Pending() = 1;
    return 1;
}

int KTeam::RequestKick(uint32_t id) {
    if (Pending() || !IsLeader() || id == MyId()) return 0;
    if (social::TeamRestricted()) return Refuse();
    KClientPacket::Extended(C2S_TEAM, TEAM_KICK).u32(id).Send();
    // Blocks a further kick, appointment or leave until a team message has been handled.
    Pending() = 1;
    return 1;
}

int KTeam::RequestLeave() {
    if (Pending() || social::TeamRestricted()) return 0;
    // Only asks. The local team stays in place until sub-type 12 arrives with the player's own id.
    KClientPacket::Extended(C2S_TEAM, TEAM_LEAVE).u32(0).Send();
    Pending() = 1;
    return 1;
}

int KTeam::RequestSetPickMode(int mode) {
    if (social::TeamRestricted()) return Refuse();
    // Choosing the mode already in force sends nothing; m_nPickMode itself changes only when the
    // server reports it.
    if (!InTeam() || !IsLeader() || mode == m_nPickMode) return 0;
    KClientPacket::Extended(C2S_TEAM, TEAM_PICK_MODE).u8(static_cast<uint8_t>(mode)).Send();
    return 1;
}

int KTeam::RequestSetExpMode(int mode) {
    if (social::TeamRestricted()) return Refuse();
    if (!InTeam() || !IsLeader() || mode == m_nExpMode) return 0;
    KClientPacket::Extended(C2S_TEAM, TEAM_EXP_MODE).u8(static_cast<uint8_t>(mode)).Send();
    return 1;
}

int KTeam::RequestRename(const char* name, int mode) {
    if (!name) return 0;
    const size_t n = social::BoundedLength(name, MAX_NAME);
    if (n > MAX_NAME) return 0;
    if (social::TeamRestricted()) return Refuse();
    // The packet carries name and admission mode together and goes out only when the mode differs
    // from the current one.
    if (!InTeam() || !IsLeader() || mode == m_nAdmission || Busy()) return 0;
    KClientPacket::Extended(C2S_TEAM, TEAM_RENAME)
        .u16(static_cast<uint16_t>(n))
        .u8(static_cast<uint8_t>(mode))
        .bytes(name, n)
        .Send();
    return 1;
}

int KTeam::ReplyApply(uint32_t id, const char* name, int answer) {
    if (social::TeamRestricted()) return Refuse();
    if (!IsLeader()) return 0;
    KClientPacket::Extended(C2S_TEAM, TEAM_REPLY_APPLY).u32(id).u32(static_cast<uint32_t>(answer)).Send();
    // Answer 0 is the refusal, and only then is a line shown to the player.
    if (answer == 0) ShowNamed("B\xB9n t\xF5 ch\xE8i <c=metal>%s <c> gia nh\xCBp \xAE\xE9i!", name ? name : "");
    return 1;
}

int KTeam::ReplyInvite(uint32_t id, const char* /*name*/, int answer) {
    if (social::TeamRestricted()) return Refuse();
    // The answer comes before the id and is one byte, unlike ReplyApply, which sends the id first
    // and a four-byte answer.
    KClientPacket::Extended(C2S_TEAM, TEAM_REPLY_INVITE).u8(static_cast<uint8_t>(answer)).u32(id).Send();
    if (answer == 0) g_ShowSystemMessage("B\xB9n \xAE\xB7 t\xF5 ch\xE8i l\xEAi m\xEAi gia nh\xCBp \xAE\xE9i!");
    return 1;
}

// ------------------------------------------------------------------ server

void KTeam::SetInTeam(int id) {
    // Writes both copies of the id, since InTeam reads the player's while Invite and RequestJoin
    // read the team's.
    m_nTeamId = id;
    Me().m_nTeamId = id;
}

void KTeam::Leave() {
    // The marks must go before the slots are wiped, because the ids are needed to find the
    // characters. The player's own team id and the team name are left to the caller.
    for (const KTeamMember& m : m_Members) SetMark(m.id, 0);
    m_nTeamId = m_nAdmission = m_nPickMode = m_nExpMode = 0;
    for (KTeamMember& m : m_Members) m = KTeamMember();
}

void KTeam::Changed() const {
    // GetInfo is called for its side effect of filling g_Summary; outside a team the notice
    // carries a null pointer.
    if (InTeam() && GetInfo(nullptr))
        ntf::TeamChanged(&g_Summary, 0);
    else
        ntf::TeamChanged(nullptr, 0);
}

void KTeam::ShowModeLines() const {
    char line[128];
    int n = std::snprintf(line, sizeof line, "H\xD7nh th\xF8" "c nh\xC6t: <c=green>%s<c>.",
                          m_nPickMode == 1 ? "Ch\xD8 \xAE\xE9i tr\xAD\xEBng" : "T\xCAt c\xB6 th\xB5nh vi\xAAn");
    // snprintf returns the length the full text would have had, so it is capped at 127, the most
    // the buffer can hold before its terminator.
    g_Modules.chat->SendChannelText(-1, kChannelSender, line, std::min<int>(n, sizeof line - 1));
    n = std::snprintf(line, sizeof line, "Ph\xA9n b\xE6 kinh nghi\xD6m: <c=green>%s<c>.",
                      m_nExpMode == 0 ? "M\xC6" "c \xAE\xDEnh" : "Chia \xAE\xD2u");
    g_Modules.chat->SendChannelText(-1, kChannelSender, line, std::min<int>(n, sizeof line - 1));
}

void KTeam::TakeMember(int slot, uint32_t id, int level, int faction, const char* name) {
    KTeamMember& m = m_Members[slot];
    // Starts from an empty slot so that nothing of a former member remains.
    m = KTeamMember();
    m.id = id;
    m.level = level;
    m.faction = faction;
    const int npc = NpcSet.SearchPlayerID(id);
    if (npc > 0 && id != MyId()) SetMark(id, 1);
    // Needs m.id to be set already, as SetMemberNpc compares it with the character's player id. A
    // member out of view is linked to 0 and shown with life 100.
    SetMemberNpc(slot, npc > 0 ? npc : 0);
    social::CopyName(m.name, name);
}

namespace {

// The length field each sub-type must carry (0: any).
int ExpectedLength(int subType) {
    // These lengths leave out the message's first byte, so sub-type 12 with 7 is eight bytes in
    // all: four of header and a four-byte id.
    switch (subType) {
    case 2: return 563;
    case 4: return 9;
    case 5: case 6: case 7: case 8: return 4;
    case 9: case 15: return 39;
    case 10: return 49;
    case 12: return 7;
    case 13: return 11;
    default: return 0;
    }
}

// Holds a member while the roster is being read, so that a short message is dropped before the
// live team is touched.
struct KIncomingMember {
    uint32_t id;
    int level, faction;
    std::string name;
};

}  // namespace

void KTeam::OnPacket(int subType, const uint8_t* message, uint32_t size) {
    plat::ByteReader msg(message, size);
    // Skips the leading byte, and after the length the sub-type, which the caller has already
    // passed in.
    msg.skip(1);
    const uint16_t length = msg.u16();
    msg.skip(1);
    if (!msg.ok() || subType < 1 || subType > 21) return;
    const int expected = ExpectedLength(subType);
    if (expected != 0 && length != expected) return;
    // The message must hold what its length field says.
    if (size < static_cast<uint32_t>(length) + 1) return;

    switch (subType) {
    // A complete roster that replaces the local one. It is 12 bytes of header and team fields plus
    // 12 entries of 46 bytes, 564 in all, which matches the length field's 563 plus one.
    case 2: {
        const uint8_t admission = msg.u8();
        const int32_t teamId = msg.i32();
        const uint8_t pick = msg.u8();
        const uint8_t exp = msg.u8();
        msg.skip(1);
        KIncomingMember in[MAX_MEMBERS];
        for (KIncomingMember& m : in) {
            m.id = msg.u32();
            m.level = msg.u8();
            msg.skip(1);
            m.faction = msg.u8();
            msg.skip(7);
            m.name = NameOf(msg);
        }
        if (!msg.ok()) return;
        // Clears the old members' marks and the modes, so it has to run before the new values are
        // stored.
        Leave();
        SetInTeam(teamId);
        // An id of zero or less means no team, and it is stored as 0 in both copies.
        if (teamId <= 0) {
            SetInTeam(0);
            m_szName[0] = 0;
            ntf::TeamChanged(nullptr, 0);
            break;
        }
        m_nAdmission = admission;
        m_nPickMode = pick;
        m_nExpMode = exp;
        // Entries keep their slot numbers, so the leader stays in slot 0 and gaps stay gaps.
        for (int i = 0; i < MAX_MEMBERS; ++i)
            if (in[i].id) TakeMember(i, in[i].id, in[i].level, in[i].faction, in[i].name.c_str());
        if (IsLeader())
            if (KNpc* npc = MyNpc(); npc && npc->m_nMenuState == 0) npc->SetMenuState(1, nullptr, 0);
        Changed();
        ntf::TeamMoney(1, 0);
        break;
    }
    // The founding confirmation holds only the team id and two modes, so the leader's entry is
    // built from the player's own data and the name from the stored request.
    case 4: {
        const int32_t teamId = msg.i32();
        const uint8_t pick = msg.u8();
        const uint8_t exp = msg.u8();
        if (!msg.ok()) return;
        SetInTeam(teamId);
        m_nAdmission = 1;
        m_nPickMode = pick;
        m_nExpMode = exp;
        KTeamMember& me = m_Members[0];
        me = KTeamMember();
        me.id = MyId();
        KNpc* npc = MyNpc();
        me.level = npc ? npc->m_nLevel : 0;
        me.faction = Me().m_cFaction.GetFaction();
        SetMemberNpc(0, 0);
        social::CopyName(me.name, social::MyName());
        social::CopyName(m_szName, m_szFounding);
        g_ShowSystemMessage("B\xB9n th\xB5nh l\xCBp m\xE9t t\xE6 \xAE\xE9i.");
        g_ShowSystemMessage("T\xE6 \xAE\xE9i c\xF1" "a b\xB9n hi\xD6n t\xB9i cho ph\xD0p ti\xD5p nh\xCBn \xAE\xE9i vi\xAAn m\xEDi!");
        if (npc) npc->PlayInstantSpecial(2);
        Changed();
        ntf::TeamMoney(1, 0);
        ShowModeLines();
        // By now the player is in a team and leads it from slot 0, so Invite takes its sending
        // path.
        if (m_nPendingInvite != 0) {
            const uint32_t target = static_cast<uint32_t>(m_nPendingInvite);
            // Cleared first: the invitation itself may not found a team again.
            m_nPendingInvite = 0;
            Invite(target, "", nullptr);
        }
        break;
    }
    case 5:
        m_nPendingInvite = 0;
        break;
    case 6: case 7: case 8: {
        const uint8_t value = msg.u8();
        if (!msg.ok() || !InTeam()) break;
        // Admission may be 0 to 2, the other two modes 0 or 1; a larger value changes nothing.
        if (value > (subType == 6 ? 2 : 1)) break;
        (subType == 6 ? m_nAdmission : subType == 7 ? m_nPickMode : m_nExpMode) = value;
        Changed();
        if (subType == 6)
            ntf::TeamMoney(1, 0);
        else
            ShowModeLines();
        break;
    }
    case 9: case 15: {
        const uint32_t id = msg.u32();
        const std::string name = NameOf(msg);
        if (!msg.ok()) return;
        if (subType == 9) {
            // An application only concerns a leader, so receiving one without being leader points
            // to an outdated copy.
            if (!IsLeader()) {
                AskForTeam();
                break;
            }
            if (m_nAdmission == 2) {
                ReplyApply(id, name.c_str(), 1);
                break;
            }
        } else {
            // Checked before m_nAutoAccept, so with both options on the invitation is refused.
            if (m_nTeamId < 1 && g_Modules.autoPlay->GetAutoAiOption(11) != 0) {
                ReplyInvite(id, name.c_str(), 0);
                break;
            }
            if (!InTeam() && m_nAutoAccept) {
                ReplyInvite(id, name.c_str(), 1);
                break;
            }
        }
        social::KAnswerRecord record{};
        social::CopyName(record.ref.szName, name.c_str());
        record.ref.uOwnerId = id;
        char text[128];
        std::snprintf(text, sizeof text, subType == 9 ? "%s xin gia nh\xCBp t\xE6 \xAE\xE9i!" : "%s m\xEAi b\xB9n v\xB5o t\xE6 \xAE\xE9i!",
                      name.c_str());
        // The record carries the player's id and name along with the question, 7 for an
        // application and 6 for an invitation.
        social::ShowAnswerable(text, 3, subType == 9 ? 7 : 6, record);
        break;
    }
    case 10: {
        const int level = msg.u8();
        msg.skip(1);
        const int faction = msg.u8();
        msg.skip(7);
        const uint32_t id = msg.u32();
        const std::string name = NameOf(msg);
        if (!msg.ok()) return;
        if (!InTeam()) {
            AskForTeam();
            break;
        }
        // The first free slot is taken, and the inner break ends only this loop.
        for (int i = 0; i < MAX_MEMBERS; ++i)
            if (m_Members[i].id == 0) {
                TakeMember(i, id, level, faction, name.c_str());
                break;
            }
        ShowNamed("%s tr\xEB th\xB5nh \xAE\xE5ng \xAE\xE9i c\xF1" "a b\xB9n!", name.c_str());
        Changed();
        ntf::TeamMoney(1, 0);
        break;
    }
    case 11: {
        // The team name runs to its terminator or the message's end.
        std::string name;
        // This sub-type has no fixed length, so the loop also stops at 64 bytes.
        while (msg.has(1) && name.size() < 64) {
            const uint8_t c = msg.u8();
            if (c == 0) break;
            name.push_back(static_cast<char>(c));
        }
        social::CopyName(m_szName, name);
        ntf::TeamMoney(1, 0);
        ShowModeLines();
        ShowNamed("B\xB9n gia nh\xCBp t\xE6 \xAE\xE9i %s!", name.c_str());
        break;
    }
    case 12: {
        const uint32_t id = msg.u32();
        if (!msg.ok()) return;
        if (!InTeam()) {
            ntf::TeamChanged(nullptr, 0);
            break;
        }
        const KNpc* own = MyNpc();
        // Compares with the character's player id, or with the player record's id if there is no
        // character.
        if (id == (own ? own->m_dwPlayerId : MyId())) {
            Me().m_nTeamId = 0;
            if (KNpc* npc = MyNpc(); npc && npc->m_nMenuState == 1) npc->SetMenuState(0, nullptr, 0);
            Leave();
            m_szName[0] = 0;
        } else {
            const int slot = FindMember(id);
            if (slot >= 0) {
                // Only the id is cleared: that frees the slot without moving the others, and
                // TakeMember resets the rest on reuse.
                m_Members[slot].id = 0;
                SetMark(id, 0);
            }
        }
        Changed();
        ntf::TeamMoney(1, 0);
        break;
    }
    case 13: {
        const int32_t teamId = msg.i32();
        const uint32_t leader = msg.u32();
        if (!msg.ok()) return;
        if (teamId != m_nTeamId) AskForTeam();
        const int slot = FindMember(leader);
        // A leader who holds no slot changes nothing (the team was asked for).
        if (slot <= 0) break;
        // Keeps the leader in slot 0: if slot 4 is appointed, its member moves to 0 and the old
        // leader to 4.
        std::swap(m_Members[0], m_Members[slot]);
        ShowNamed("<c=metal>%s <c> \xAE\xAD\xEE" "c b\xE6 nhi\xD6m l\xB5m \xAE\xE9i tr\xAD\xEBng!", m_Members[0].name);
        Changed();
        ntf::TeamMoney(1, 0);
        break;
    }
    default:
        break;
    }
    // Reached by each sub-type that leaves the switch by break, whether or not it answers the
    // request that set the flag.
    Pending() = 0;
}

void RegisterTeam() {
    PlugManager(MGR_TEAM, &g_TeamManager);
}
