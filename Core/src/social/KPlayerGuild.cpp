/*
 * Keeps the client player's territory membership, sends the player's territory requests and
 * applies the server's messages to it. A request method checks rank, membership and input first,
 * then builds one extended packet; most of them also set m_bRequestPending, which blocks further
 * requests of that sort until OnPacket has handled a message. OnPacket checks the length, reads
 * the fields in wire order, updates the membership through Store or Clear and the tags over
 * characters, and then notifies the windows. Territory and lord ids are not received for the own
 * membership but derived from the names.
 */
#include "social/KPlayerGuild.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/CoreNotify.h"
#include "core/CoreNotifyHelpers.h"
#include "core/KSysMsg.h"
#include "core/modules/ITradeModule.h"
#include "engine/KFilePath.h"
#include "item/KPlayerItems.h"
#include "npc/Npc.h"
#include "platform/ByteReader.h"
#include "player/Player.h"
#include "protocol/ClientPacket.h"
#include "social/SocialCommon.h"

using social::Me;
using social::MyNpc;
using social::ShowNamed;

namespace {

// Goes through the module table, so the trade module must be plugged in before a request that asks
// this is made.
bool Trading() { return g_Modules.trade->IsTrading() != 0; }
uint32_t MyId() { return Me().m_dwID; }

// A name that fits a 32-byte field with its terminator.
bool FitsName(const char* name) { return name && name[0] && social::BoundedLength(name, 31) <= 31; }

// BoundedLength can return more than the limit for a longer text, which is how the length checks
// notice it; the minimum turns that back into a plain cut. Null gives an empty view.
std::string_view Cut(const char* text, size_t limit) {
    return text ? std::string_view(text, std::min(social::BoundedLength(text, limit), limit)) : std::string_view();
}

KClientPacket Request(uint8_t sub) { return KClientPacket::Extended(C2S_EXT_GUILD, sub); }

// The event lives on the stack for the length of the call; param travels beside it and is not part
// of the record.
void Event(int kind, const char* name, const char* text, int v0, int v1, int param) {
    KUiTerritoryEvent e{};
    social::CopyName(e.szName, name);
    social::CopyName(e.szText, text);
    e.nKind = kind;
    e.nValue[0] = v0;
    e.nValue[1] = v1;
    ntf::GuildEvent(&e, param);
}

void SetTitle(KNpc& npc, int rank) {
    const char* rankName = KPlayerGuild::RankName(rank);
    // RankName gives an empty string for an unknown rank, and the tag is then emptied instead of
    // showing a bare pair of brackets.
    if (rankName[0])
        std::snprintf(npc.m_szBracketTag, sizeof npc.m_szBracketTag, "[%s]", rankName);
    else
        npc.m_szBracketTag[0] = 0;
}

// The length field each sub-type must carry (the member lists: 37 + 76 n).
bool LengthFits(int subType, uint32_t length) {
    // Indexed by sub-type, and counting all bytes after the first one of the message. Sub-type 3,
    // for example: 2 for the length, 1 for the sub-type, 4 for an id and 32 for a name make 39.
    // The zeros at 9 to 11 are not used, as the next line handles the lists.
    static const uint32_t kLengths[18] = {0, 4, 68, 39, 39, 100, 421, 103, 76, 0, 0, 0, 76, 4, 42, 4, 8, 259};
    // The lower bound comes first because the subtraction is unsigned and would wrap for a shorter
    // length. A list of two members has 37 + 152 = 189.
    if (subType >= 9 && subType <= 11) return length >= 37 && (length - 37) % 76 == 0;
    return subType >= 1 && subType <= 17 && length == kLengths[subType];
}

// One member as sent, 76 bytes: 2 + 1 + 4 + 4 + 1, then two text fields of 32. LengthFits and the
// record count in OnPacket depend on this size.
struct KMemberIn {
    uint16_t v16;
    uint8_t v8;
    uint32_t a, b;
    uint8_t last;
    std::string title, name;
};

KMemberIn ReadMember(plat::ByteReader& msg) {
    // Each field is read in its own statement because every read moves the reader on; changing the
    // order changes which bytes a field gets.
    KMemberIn m{};
    m.v16 = msg.u16();
    m.v8 = msg.u8();
    m.a = msg.u32();
    m.b = msg.u32();
    m.last = msg.u8();
    m.title = msg.fixedString(32);
    m.name = msg.fixedString(32);
    return m;
}

// The title is passed separately from the record so that the caller can show a rank name in place
// of the title received.
KUiTerritoryMember WindowMember(const KMemberIn& m, int kind, const char* title) {
    KUiTerritoryMember r{};
    social::CopyName(r.szName, m.name);
    r.nValue16 = m.v16;
    r.nValue8 = m.v8;
    r.nKind = kind;
    social::CopyName(r.szTitle, title);
    r.nValue32[0] = static_cast<int32_t>(m.a);
    r.nValue32[1] = static_cast<int32_t>(m.b);
    r.nLast = m.last;
    return r;
}

void ListHead(KUiTerritoryListHead& head, const char* name, int kind, int value, int count) {
    // Assigning a fresh head first leaves no old bytes in fields that are not set below.
    head = KUiTerritoryListHead{};
    social::CopyName(head.szName, name);
    head.nKind = kind;
    head.nValue = value;
    head.nCount = count;
}

}  // namespace

KPlayerGuild& g_PlayerGuild() {
    // Lives to the end of the process: the player's reset may reach it while
    // the statics are destroyed.
    static KPlayerGuild* guild = new KPlayerGuild;
    return *guild;
}

// The result is never null, which SetTitle relies on. Where a literal is split, as in "\xF3" "a",
// the split must stay: a hex escape takes in every hex digit that follows, so the letter would
// become part of it.
const char* KPlayerGuild::RankName(int rank) {
    switch (rank) {
    case RANK_COMMONER: return "D\xA9n ch\xF3ng";
    case RANK_MINISTER: return "\xA7\xB9i th\xC7n";
    case RANK_OFFICIAL: return "B\xE6 ch\xDDnh";
    case RANK_LORD: return "L\xB7nh ch\xF3" "a";
    default: return "";
    }
}

// Assigning a new object returns every member to its default at once, the pending mark included,
// so a member added later needs no line here.
void KPlayerGuild::Clear() { *this = KPlayerGuild(); }

int KPlayerGuild::GetInfo(KUiTerritoryInfo* out) const {
    // On a 0 result the caller's record is left as it was.
    if (!out || !IsMember()) return 0;
    social::CopyName(out->szName, m_szName);
    social::CopyName(out->szRank, RankName(m_nRank));
    out->szText[0] = 0;
    out->nValue = Me().m_cTask.GetValue(0x40001);
    return 1;
}

// ------------------------------------------------------------------ requests

int KPlayerGuild::RequestCreate(int camp, const char* name) {
    // Only one request of the marked sort may be open. The mark is set after sending and released
    // at the end of OnPacket, whatever sub-type arrived.
    if (m_bRequestPending) return 0;
    const size_t length = social::BoundedLength(name, 16);
    // The limits are bytes, not letters: 6 to 16. OnPacket holds the name in a join message to the
    // same range.
    if (!name || length < 6 || length > 16) {
        g_ShowSystemMessage("T\xAAn l\xB7nh \xAE\xDE" "a qu\xB8 d\xB5i!");
        return 0;
    }
    if (camp < 1 || camp > 3) {
        g_ShowSystemMessage("Phe ph\xB8i l\xB7nh \xAE\xDE" "a sai!");
        return 0;
    }
    if (IsMember()) {
        g_ShowSystemMessage("Th\xB5nh vi\xAAn c\xDFn trong l\xB7nh \xAE\xDE" "a kh\xABng th\xD3 t\xB9o bang!");
        return 0;
    }
    if (Trading()) return 0;
    // The name goes out in a 32-byte field although at most 16 bytes are used.
    Request(1).u8(static_cast<uint8_t>(camp)).text(std::string_view(name, length), 32).Send();
    m_bRequestPending = 1;
    return 1;
}

int KPlayerGuild::RequestApply(uint32_t id) {
    if (m_bRequestPending || id == 0) return 0;
    const KNpc* npc = g_GetNpc(NpcSet.SearchPlayerID(id));
    if (!npc) return 0;
    // The own id passes without a further test; any other player must carry the guild flag on the
    // character.
    if (id != MyId() && !npc->m_nGuildFlag) return 0;
    Request(2).u32(id).Send();
    m_bRequestPending = 1;
    return 1;
}

int KPlayerGuild::RequestJoin(uint32_t id) {
    if (IsMember()) {
        g_ShowSystemMessage("Th\xB5nh vi\xAAn l\xB7nh \xAE\xDE" "a n\xB5y kh\xABng th\xD3 gia nh\xCBp l\xB7nh \xAE\xDE" "a kh\xB8" "c!");
        return 0;
    }
    // A join request does not look at the pending mark or set it, so it can go out while another
    // request is open.
    if (id == MyId() || Trading()) return 0;
    Request(5).u32(id).Send();
    g_ShowSystemMessage("B\xB9n xin gia nh\xCBp l\xB7nh \xAE\xDE" "a!");
    return 1;
}

int KPlayerGuild::RequestInvite(uint32_t id, const char* name) {
    if (!IsMember() || id == MyId()) return 0;
    // The invited player must be known to the client and on the map, because the two refusals
    // below are decided from the character's own fields.
    const KNpc* npc = g_GetNpc(NpcSet.SearchPlayerID(id));
    if (!npc || !npc->IsOnMap()) return 0;
    if (npc->m_dwGuildId != 0) {
        g_ShowSystemMessage("\xA7\xE8i ph\xAD\xACng \xAE\xB7 l\xB5 th\xB5nh vi\xAAn l\xB7nh \xAE\xDE" "a!");
        return 0;
    }
    if (npc->m_nMenuState == 4) {
        g_ShowSystemMessage("\xA7\xE8i ph\xAD\xACng \xAE" "ang giao d\xDE" "ch kh\xABng th\xD3m m\xEAi!");
        return 0;
    }
    Request(3).u32(id).Send();
    ShowNamed("B\xB9n m\xEAi <c=metal>%s <c> gia nh\xCBp l\xB7nh \xAE\xDE" "a!", name ? name : "");
    return 1;
}

int KPlayerGuild::ReplyInvite(uint32_t id, const char* name, int answer) {
    if (id == MyId()) return 0;
    // The answer is sent as it is, and only 0 shows the refusal line. The pending mark is left
    // alone, so an invitation can be answered while a request is open.
    Request(4).u32(id).u32(static_cast<uint32_t>(answer)).Send();
    if (answer == 0) ShowNamed("B\xB9n t\xF5 ch\xE8i l\xEAi m\xEAi l\xB7nh \xAE\xDE" "a c\xF1" "a <c=metal>%s <c>!", name ? name : "");
    return 1;
}

int KPlayerGuild::ReplyApply(uint32_t id, const char* name, int answer) {
    if (id == MyId()) return 0;
    Request(6).u32(id).u32(static_cast<uint32_t>(answer)).Send();
    if (answer == 0) ShowNamed("B\xB9n t\xF5 ch\xE8i <c=metal>%s <c>gia nh\xCBp l\xB7nh \xAE\xDE" "a!", name ? name : "");
    return 1;
}

int KPlayerGuild::SendMemberKind(int kind, int value) {
    if (kind < 1 || kind > 3 || m_bRequestPending || !IsMember() || value < 0) return 0;
    // Permissions are stored in reverse: kind 1 looks at entry 2, kind 3 at entry 0. OnPacket
    // fills them in that order from sub-type 6.
    if (!m_Permissions[3 - kind]) return 0;
    // The request's sub-type also runs backwards from the kind: kind 1 sends 9, kind 2 sends 8 and
    // kind 3 sends 7.
    Request(static_cast<uint8_t>(10 - kind)).u32(MyId()).u8(static_cast<uint8_t>(value)).Send();
    m_bRequestPending = 1;
    return 1;
}

int KPlayerGuild::RequestChangeRank(int fromRank, int fromSeat, int toRank, int toSeat, const char* name) {
    if (m_bRequestPending || !FitsName(name) || !IsMember()) return 0;
    if (fromRank < 1 || fromRank > 4 || toRank < 1 || toRank > 4 || fromSeat < 0 || toSeat < 0) return 0;
    // A move to the same rank and seat would change nothing and is not sent.
    if (fromRank == toRank && fromSeat == toSeat) return 0;
    // Seats count from 0. Only ministers and officials have an upper limit here; the seat of
    // another rank is not limited by this test.
    auto seatFits = [](int rank, int seat) {
        return (rank != RANK_MINISTER || seat < MINISTER_SEATS) && (rank != RANK_OFFICIAL || seat < OFFICIAL_SEATS);
    };
    // An official may move members only among the ranks up to minister. A lord may use every rank
    // but the lord's own, on either side of the move. Other ranks may move nobody.
    if (m_nRank == RANK_OFFICIAL) {
        if (fromRank > RANK_MINISTER || toRank > RANK_MINISTER) return 0;
    } else if (m_nRank == RANK_LORD) {
        if (fromRank == RANK_LORD || toRank == RANK_LORD) return 0;
    } else {
        return 0;
    }
    if (!seatFits(fromRank, fromSeat) || !seatFits(toRank, toSeat)) return 0;
    Request(10)
        .u32(m_dwTerritoryId)
        .u8(static_cast<uint8_t>(fromRank))
        .u8(static_cast<uint8_t>(fromSeat))
        .u8(static_cast<uint8_t>(toRank))
        .u8(static_cast<uint8_t>(toSeat))
        .text(Cut(name, 31), 32)
        .Send();
    m_bRequestPending = 1;
    return 1;
}

int KPlayerGuild::RequestAssign(int kind, int seat, const char* name) {
    if (m_bRequestPending || !FitsName(name) || !IsMember()) return 0;
    if (m_nRank != RANK_OFFICIAL && m_nRank != RANK_LORD) return 0;
    // The seat matters only for kind 2, where it must be one of the minister seats; for the other
    // kinds it is sent unchecked.
    if (kind >= 3 || (kind == 2 && (seat < 0 || seat >= MINISTER_SEATS))) return 0;
    Request(11)
        .u8(static_cast<uint8_t>(kind))
        .u8(static_cast<uint8_t>(seat))
        .u32(m_dwTerritoryId)
        .text(Cut(name, 31), 32)
        .Send();
    m_bRequestPending = 1;
    return 1;
}

int KPlayerGuild::RequestAppoint(int p1, int p2, const char* name) {
    if (m_bRequestPending || !FitsName(name) || !IsMember() || m_nRank != RANK_LORD) return 0;
    Request(13).u8(static_cast<uint8_t>(p1)).u8(static_cast<uint8_t>(p2)).u32(m_dwTerritoryId).text(Cut(name, 31), 32).Send();
    m_bRequestPending = 1;
    return 1;
}

int KPlayerGuild::RequestLeave() {
    if (m_bRequestPending || !IsMember()) return 0;
    // The lord is refused with a message and nothing is sent, so the pending mark stays clear.
    if (m_nRank == RANK_LORD) {
        g_ShowSystemMessage("L\xB7nh ch\xF3" "a kh\xABng th\xD3 r\xEAi kh\xE1i l\xB7nh \xAE\xDE" "a!");
        return 0;
    }
    Request(12).u32(m_dwTerritoryId).u8(static_cast<uint8_t>(m_nRank)).u8(0).text(Cut(social::MyName(), 31), 32).Send();
    m_bRequestPending = 1;
    return 1;
}

int KPlayerGuild::RequestDonate(int hundreds) {
    if (m_bRequestPending || !IsMember() || hundreds == 0) return 0;
    // The amount is given in hundreds: 5 needs 500 in money. The product is taken in 64 bits
    // because 30,000,000 hundreds, which is 3,000,000,000, would overflow an int.
    if (int64_t{g_PlayerItems.GetMoney(0)} < int64_t{hundreds} * 100) {
        g_ShowSystemMessage("B\xB9n kh\xABng c\xE3 \xAE\xF1 b\xB9" "c!");
        return 0;
    }
    Request(14).u32(static_cast<uint32_t>(hundreds)).u32(m_dwTerritoryId).text(Cut(social::MyName(), 31), 32).Send();
    m_bRequestPending = 1;
    return 1;
}

int KPlayerGuild::RequestChangeCamp(int camp) {
    // This request neither checks nor sets the pending mark. The stored camp does not change here
    // either; it changes when a server message reaches Store.
    if (!m_szName[0] || m_nRank != RANK_LORD || camp < 1 || camp > 3) return 0;
    if (camp == m_nCamp) {
        g_ShowSystemMessage("Tr\xEFng phe ph\xB8i v\xEDi phe hi\xD6n t\xB9i!");
        return 0;
    }
    Request(15).u8(static_cast<uint8_t>(camp)).u32(m_dwTerritoryId).Send();
    return 1;
}

int KPlayerGuild::RequestSetNotice(const char* text) {
    if (m_bRequestPending || !IsMember()) return 0;
    if (m_nRank != RANK_LORD) {
        g_ShowSystemMessage("L\xB7nh ch\xF3" "a m\xEDi c\xE3 th\xD3 thay \xAE\xE6i th\xABng b\xB8o!");
        return 0;
    }
    // The notice field holds 255 bytes and its terminator: a longer text is cut.
    Request(16).u32(m_dwTerritoryId).text(Cut(text, 255), 256).Send();
    m_bRequestPending = 1;
    return 1;
}

// ------------------------------------------------------------------ server

void KPlayerGuild::ShowOwnTerritory(const char* name, int rank) {
    KNpc* npc = MyNpc();
    // The own character may be absent. Store has then already kept the membership, and only the
    // tags over the head are not updated.
    if (!npc) return;
    social::CopyName(npc->m_szNameTag, name);
    SetTitle(*npc, rank);
}

void KPlayerGuild::Store(const char* name, const char* lord, int rank, int camp) {
    m_nRank = rank;
    m_nCamp = camp;
    social::CopyName(m_szName, name);
    social::CopyName(m_szLord, lord);
    // The ids come from the stored copies, not from the arguments, so they match the names as kept
    // even if a copy was cut. Both copies must therefore be made first.
    m_dwTerritoryId = g_FileName2Id(m_szName);
    m_dwLordId = g_FileName2Id(m_szLord);
    ShowOwnTerritory(m_szName, rank);
}

void KPlayerGuild::OnPacket(int subType, const uint8_t* message, uint32_t size) {
    plat::ByteReader msg(message, size);
    // The byte before the length and the sub-type after it are skipped, since the caller has
    // already passed the sub-type in.
    msg.skip(1);
    const uint16_t length = msg.u16();
    msg.skip(1);
    // The length leaves out the first byte, so the buffer needs one more: sub-type 15 has length 4
    // and takes 5 bytes. Extra bytes at the end are accepted. A message refused here leaves the
    // pending mark set.
    if (!msg.ok() || !LengthFits(subType, length) || size < static_cast<uint32_t>(length) + 1u) return;

    switch (subType) {
    case 1: {
        const uint8_t code = msg.u8();
        const char* text = nullptr;
        switch (code) {
        case 2: text = "T\xAAn l\xB7nh \xAE\xDE" "a sai!"; break;
        case 3: text = "Phe ph\xB8i l\xB7nh \xAE\xDE" "a sai!"; break;
        case 4: text = "Th\xB5nh vi\xAAn c\xDFn trong l\xB7nh \xAE\xDE" "a kh\xABng th\xD3 t\xB9o bang!"; break;
        case 5: text = "T\xAAn ch\xF7 \xAE\xE1 m\xEDi c\xE3 th\xD3 th\xB5nh l\xCBp l\xB7nh \xAE\xDE" "a!"; break;
        case 7: text = "Kh\xABng \xAE\xF1 ti\xD2n \xAE\xD3 thi\xD5t l\xCBp l\xB7nh \xAE\xDE" "a!"; break;
        case 8: text = "C\xDFn trong t\xE6 \xAE\xE9i kh\xABng th\xD3 th\xB5nh l\xCBp l\xB7nh \xAE\xDE" "a!"; break;
        case 10: case 11: case 12: text = "T\xAAn l\xB7nh \xAE\xDE" "a kh\xABng h\xEEp l\xD6 ho\xC6" "c tr\xEFng v\xEDi t\xAAn l\xB7nh \xAE\xDE" "a kh\xB8" "c!"; break;
        default: break;
        }
        // A code without a text shows nothing but still releases the pending request.
        if (text) g_ShowSystemMessage(text);
        break;
    }
    case 2: {
        const uint8_t camp = msg.u8();
        const std::string name = msg.fixedString(32);
        // The message names the territory and camp only; the founder is the player, so the own
        // name is stored as lord together with the lord's rank.
        Store(name.c_str(), social::MyName(), RANK_LORD, camp);
        g_ShowSystemMessage("Th\xB5nh l\xCBp l\xB7nh \xAE\xDE" "a th\xB5nh c\xABng!");
        ntf::PlayerBaseChanged(0, 0);
        break;
    }
    case 3: case 4: {
        const uint32_t id = msg.u32();
        const std::string name = msg.fixedString(32);
        // The record carries the id and name that ReplyInvite and ReplyApply need, so the player
        // can answer the line later without the message.
        social::KAnswerRecord record{};
        social::CopyName(record.ref.szName, name);
        record.ref.uOwnerId = id;
        char text[128];
        std::snprintf(text, sizeof text, subType == 3 ? "%s m\xEAi b\xB9n gia nh\xCBp l\xB7nh \xAE\xDE" "a!" : "%s xin gia nh\xCBp l\xB7nh \xAE\xDE" "a!",
                      record.ref.szName);
        social::ShowAnswerable(text, 6, subType == 3 ? 14 : 15, record);
        break;
    }
    case 5: {
        const uint8_t camp = msg.u8();
        const std::string name = msg.fixedString(32);
        const std::string text = msg.fixedString(32);
        const std::string lord = msg.fixedString(32);
        // A name or camp out of range leaves the membership untouched; the break still leads to
        // the release of the pending request.
        if (name.size() < 6 || name.size() > 16 || camp < 1 || camp > 3) break;
        Store(name.c_str(), lord.c_str(), RANK_COMMONER, camp);
        g_ShowSystemMessage("B\xB9n gia nh\xCBp l\xB7nh \xAE\xDE" "a!");
        Event(5, m_szName, text.c_str(), 0, 0, 1);
        ntf::PlayerBaseChanged(0, 0);
        break;
    }
    case 6: {
        const uint32_t playerId = msg.u32();
        // Initialisers in one declaration run from left to right, so these reads follow the wire
        // order. As arguments of a single call their order would not be fixed.
        const uint32_t v8 = msg.u32(), v12 = msg.u32(), v16 = msg.u32();
        const uint8_t b20 = msg.u8(), b21 = msg.u8();
        const uint8_t perm3 = msg.u8(), perm2 = msg.u8(), perm1 = msg.u8(), b25 = msg.u8();
        const std::string name = msg.fixedString(32);
        const std::string text = msg.fixedString(32);
        const std::string notice = msg.fixedString(256);
        const KMemberIn lord = ReadMember(msg);
        const int index = NpcSet.SearchPlayerID(playerId);
        const KNpc* npc = g_GetNpc(index);
        // A player the client does not know drops the whole message before the permissions or the
        // windows are touched.
        if (!npc) break;
        // Entry 0 takes the permission for kind 3, to match the lookup by 3 - kind in
        // SendMemberKind. The windows' flags further down go the other way, with kind 1 first.
        m_Permissions[0] = perm3;
        m_Permissions[1] = perm2;
        m_Permissions[2] = perm1;
        KUiTerritoryPlayer who{};
        social::CopyName(who.ref.szName, npc->m_szName);
        who.ref.uId = npc->m_dwID;
        who.ref.nIndex = index;
        // The client keeps only its own rank; for another player -1 is passed.
        who.nRank = index == g_nClientPlayerNpc ? m_nRank : -1;
        KUiTerritoryData data{};
        social::CopyName(data.szName, name);
        social::CopyName(data.szLord, lord.name);
        social::CopyName(data.szText, text);
        social::CopyName(data.szNotice, std::string_view(notice).substr(0, 255));
        data.byValue[0] = b20;
        data.byValue[1] = b21;
        data.nValue[0] = static_cast<int32_t>(v8);
        data.nValue[1] = static_cast<int32_t>(v12);
        data.nValue[2] = static_cast<int32_t>(v16);
        data.byFlags[0] = perm1;
        data.byFlags[1] = perm2;
        data.byFlags[2] = perm3;
        data.byFlags[3] = b25;
        ntf::GuildList(&who, &data);
        KUiTerritoryListHead head;
        // The lord follows as a list of one with kind 4, which cannot be mixed up with the member
        // lists, whose kinds are 1 to 3.
        ListHead(head, name.c_str(), 4, 0, 1);
        KUiTerritoryMember member = WindowMember(lord, 4, lord.title.c_str());
        ntf::GuildData(&head, &member);
        break;
    }
    case 7: {
        const uint8_t member = msg.u8(), expelled = msg.u8(), rank = msg.u8(), camp = msg.u8();
        const std::string name = msg.fixedString(32);
        // These 32 bytes are not used but must be skipped, or the lord's name would be read from
        // the wrong place.
        msg.skip(32);
        const std::string lord = msg.fixedString(32);
        if (member == 0) {
            Clear();
            if (KNpc* npc = MyNpc()) {
                // The character holds its own copy of the territory data, which Clear does not
                // reach, so the flag, the id and both tags are emptied by hand.
                npc->m_nGuildFlag = 0;
                npc->m_dwGuildId = 0;
                npc->m_szNameTag[0] = npc->m_szBracketTag[0] = 0;
            }
            // Only an expulsion shows a line and raises an event; otherwise the membership ends
            // without a message.
            if (expelled) {
                g_ShowSystemMessage("B\xB9n b\xDE khai tr\xF5 kh\xE1i l\xB7nh \xAE\xDE" "a!");
                Event(1, social::MyName(), "", 0, 0, 1);
            }
        } else {
            Store(name.c_str(), lord.c_str(), rank, camp);
        }
        ntf::PlayerBaseChanged(0, 0);
        break;
    }
    case 8: {
        const uint32_t npcId = msg.u32();
        const uint32_t territory = msg.u32();
        const uint8_t rank = msg.u8();
        const std::string name = msg.fixedString(32);
        // The search is by character id here, not by player id as in the requests. Only the
        // character's tags and territory id change; the stored membership does not.
        if (KNpc* npc = g_GetNpc(NpcSet.SearchID(npcId))) {
            npc->m_dwGuildId = territory;
            social::CopyName(npc->m_szNameTag, name);
            SetTitle(*npc, rank);
        }
        break;
    }
    case 9: case 10: case 11: {
        // The kind runs against the sub-type: 9 gives 3, 10 gives 2 and 11 gives 1.
        const int kind = 12 - subType;
        const uint8_t value = msg.u8();
        const uint8_t count = msg.u8();
        const std::string name = msg.fixedString(32);
        // The length field names the records that follow; the windows' array
        // holds 7 of them, further records are dropped.
        const uint32_t records = (length - 37u) / 76u;
        // The count byte has to agree with the number worked out from the length, so a length of
        // 189 goes only with a count of 2.
        if (count != records) break;
        std::vector<KUiTerritoryMember> members;
        for (uint32_t i = 0; i < records && members.size() < 7; ++i) {
            const KMemberIn m = ReadMember(msg);
            // For kind 1 the received title is replaced by the commoner rank name; the other kinds
            // show the title as sent.
            members.push_back(WindowMember(m, kind, kind == 1 ? RankName(RANK_COMMONER) : m.title.c_str()));
        }
        if (!msg.ok()) return;
        // The windows ask for the next chunk while they handle this one: the
        // answer is in before they hear of it, and their request stays pending.
        m_bRequestPending = 0;
        KUiTerritoryListHead head;
        ListHead(head, name.c_str(), kind, value, static_cast<int>(members.size()));
        ntf::GuildData(&head, members.empty() ? nullptr : members.data());
        // A return and not a break: the reset after the switch would wipe the mark of a request
        // made during the notification.
        return;
    }
    case 12: {
        msg.skip(4);
        const uint8_t param = msg.u8(), value = msg.u8();
        msg.skip(1);
        const uint8_t rank = msg.u8();
        msg.skip(1);
        const std::string title = msg.fixedString(32);
        const std::string name = msg.fixedString(32);
        // Ranks 1 to 3 are shown under the client's own rank names, any other under the title from
        // the message.
        const char* shown = rank >= 1 && rank <= 3 ? RankName(rank) : title.c_str();
        Event(2, name.c_str(), shown, rank, value, param);
        break;
    }
    case 13:
        // A zero only releases the pending request. The stored membership is not cleared here;
        // sub-type 7 does that.
        if (msg.u8()) {
            g_ShowSystemMessage("B\xB9n ch\xF1 \xAE\xE9ng r\xEAi kh\xE1i l\xB7nh \xAE\xDE" "a th\xB5nh c\xABng!");
            Event(4, "", "", 0, 0, 1);
        }
        break;
    case 14: {
        msg.skip(4);
        const uint8_t param = msg.u8(), a = msg.u8(), b = msg.u8();
        const std::string name = msg.fixedString(32);
        Event(1, name.c_str(), "", a, b, param);
        break;
    }
    case 15: {
        const uint8_t code = msg.u8();
        switch (code) {
        case 0: g_ShowSystemMessage("Chuy\xD3n v\xDE th\xCAt b\xB9i! \xA7\xE8i ph\xAD\xACng kh\xABng online!"); break;
        case 1: g_ShowSystemMessage("Chuy\xD3n v\xDE th\xCAt b\xB9i! \xA7\xE8i ph\xAD\xACng kh\xABng \xAE\xF1 n\xA8ng l\xF9" "c!"); break;
        case 2: g_ShowSystemMessage("Chuy\xD3n v\xDE th\xCAt b\xB9i! \xA7\xE8i ph\xAD\xACng kh\xABng l\xB5 th\xB5nh vi\xAAn bang h\xE9i!"); break;
        case 3: g_ShowSystemMessage("Hi\xD6n t\xB9i b\xB9n tr\xEB th\xB5nh d\xA9n ch\xF3ng b\xD7nh th\xAD\xEAng!"); break;
        case 4: g_ShowSystemMessage("B\xB9n \xAE\xAD\xEE" "c b\xE6 nhi\xD6m l\xB5m l\xB7nh ch\xF3" "a!!"); break;
        default: break;
        }
        // Only these two codes raise an event besides their line. The stored rank stays as it is
        // until a message calls Store.
        if (code == 3 || code == 4) Event(3, "", "", 0, 0, 1);
        break;
    }
    case 16: {
        const uint8_t flag = msg.u8();
        const uint32_t value = msg.u32();
        // The value is passed on only with a zero flag; any other flag just releases the pending
        // request.
        if (flag == 0) Event(6, "", "", static_cast<int>(value), 0, 1);
        break;
    }
    case 17: {
        char notice[256] = {};
        // Of the 256 notice bytes 255 are read, which leaves room for the terminator in the local
        // buffer.
        social::CopyName(notice, msg.fixedString(255));
        ntf::GuildNotice(notice, 0);
        break;
    }
    default:
        return;
    }
    // Every case that leaves the switch by break ends here, those that dropped their content
    // included, so a refused answer does not block the next request.
    m_bRequestPending = 0;
}
