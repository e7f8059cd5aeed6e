// The chat side of the friend list: the server's chat lines, the player's
// lines and channel mask, the chat target and the channel costs.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/CoreNotify.h"
#include "core/CoreNotifyHelpers.h"
#include "core/KSysMsg.h"
#include "item/KPlayerItems.h"
#include "npc/Npc.h"
#include "platform/ByteReader.h"
#include "player/Player.h"
#include "protocol/ClientPacket.h"
#include "social/KChatTeamList.h"
#include "social/SocialCommon.h"

using social::Me;
using social::MyNpc;

namespace {

// The name GetChatTarget gives a kind 8 target whose character is not found.
constexpr const char* kStranger = "\xC4\xB0\xC9\xFA\xC8\xCB";

// Kind 8 has no fixed name here: GetChatTarget looks up the character instead.
const char* TargetName(int kind) {
    switch (kind) {
    case 1: return "\xCB\xF9\xD3\xD0\xCD\xE6\xBC\xD2";
    case 2: return "\xB8\xBD\xBD\xFC\xCD\xE6\xBC\xD2";
    case 3: return "\xBA\xC3\xD3\xD1";
    case 4: return "\xB6\xD3\xD3\xD1";
    case 5: return "\xCD\xAC\xC3\xC5";
    case 6: return "\xB0\xEF\xD6\xDA";
    case 7: return "Battle";
    case 9: return "\xCF\xB5\xCD\xB3";
    default: return "";
    }
}

const char* ChannelName(int channel) {
    switch (channel) {
    case 4: return "\xB6\xD3\xCE\xE9\xC6\xB5\xB5\xC0";
    case 5: return "\xC3\xC5\xC5\xC9\xC6\xB5\xB5\xC0";
    case 8: return "\xCB\xBD\xC1\xC4\xC6\xB5\xB5\xC0";
    default: return "";
    }
}

void FillTarget(KUiChatTarget& rec, int kind, int a, int b, const char* name) {
    std::memset(&rec, 0, sizeof rec);
    rec.nKind = kind;
    rec.nA = a;
    rec.nB = b;
    social::CopyName(rec.szName, name);
}

}  // namespace

// ------------------------------------------------------------------ chat lines

void KChatTeamList::OnChatPacket(const uint8_t* message, uint32_t size) {
    // The id byte and the u16 length are skipped; with the fields up to the sender the fixed part
    // takes 12 bytes. Name, header and text follow without terminators, so their lengths are
    // checked before the views are taken.
    plat::ByteReader msg(message, size);
    msg.skip(3);
    const int kind = msg.u8();
    const size_t nameLength = msg.u8();
    const size_t headerLength = msg.u8();
    const size_t textLength = msg.u16();
    const uint32_t sender = msg.u32();
    // A name of 32 bytes or more, a header beyond the record's 16 bytes or a
    // text of 512 or more: the line is dropped.
    if (!msg.ok() || kind < 1 || kind > 9 || nameLength >= 32 || headerLength > CHAT_HEADER_MAX ||
        textLength > CHAT_TEXT_MAX)
        return;
    const uint8_t* name = msg.view(nameLength);
    const uint8_t* header = msg.view(headerLength);
    const uint8_t* text = msg.view(textLength);
    if (!msg.ok()) return;

    const KNpc* own = MyNpc();
    // Drops the echo of the player's own line. Kinds 1, 3, 6 and 7 are compared with the player's
    // id, kinds 2, 4 and 5 with that of the character; kinds 8 and 9 pass unfiltered. A kind 2
    // line also needs its sender in NpcSet.
    if ((kind == 1 || kind == 3 || kind == 6 || kind == 7) && sender == Me().m_dwID) return;
    if ((kind == 2 || kind == 4 || kind == 5) && own && sender == own->m_dwID) return;
    if (kind == 2 && NpcSet.SearchID(sender) <= 0) return;

    if (kind != 3) {
        // Zeroed and one byte longer than the longest text, so the copied bytes stay terminated.
        char line[CHAT_TEXT_MAX + 1] = {};
        std::memcpy(line, text, textLength);
        KUiChatRecord rec{};
        rec.byHeaderLength = static_cast<uint8_t>(headerLength);
        rec.wTextLength = static_cast<uint16_t>(textLength);
        social::CopyName(rec.szSender, std::string_view(reinterpret_cast<const char*>(name), nameLength));
        std::memcpy(rec.header, header, headerLength);
        ntf::ChatLine(line, &rec);
        return;
    }

    // A private line: from a friend, or from a character in view.
    KUiPlayerEntry who{};
    // Needed because the inner break leaves only the member loop. For a friend, nIndex carries the
    // `second` value that OnFriendOnline stored.
    bool known = false;
    for (const KFriendGroup& g : m_Groups) {
        for (const CChatFriend& f : g.members)
            if (f.id == sender) {
                social::CopyName(who.ref.szName, f.name);
                who.ref.uId = sender;
                who.ref.nIndex = static_cast<int32_t>(f.second);
                known = true;
                break;
            }
        if (known) break;
    }
    // A sender who is not a friend must be found by name id, otherwise the line is dropped; nIndex
    // then stays 0.
    if (!known) {
        const KNpc* npc = g_GetNpc(NpcSet.SearchPlayerByNameId(sender));
        if (!npc) return;
        social::CopyName(who.ref.szName, npc->m_szName);
        who.ref.uId = sender;
    }
    KUiPrivateLine line{};
    // A four-byte header is handed on in reverse order, 1 2 3 4 as 4 3 2 1. With any other length
    // the field stays zero.
    if (headerLength == 4)
        for (int i = 0; i < 4; ++i) line.header[i] = header[3 - i];
    line.wTextLength = static_cast<uint16_t>(textLength);
    std::memcpy(line.szText, text, textLength);
    ntf::PrivateLine(&line, &who);
}

namespace {

bool SendLine(int kind, const KUiChatRecord& record, const char* text, int a, int b) {
    // The text is read no further than its given length (at most 511 bytes).
    const size_t length = strnlen(text, std::min<size_t>(record.wTextLength, CHAT_TEXT_MAX));
    if (length == 0) return false;
    const size_t header = std::min<size_t>(record.byHeaderLength, CHAT_HEADER_MAX);
    // Both lengths are written after clamping, so they match the header and text bytes that
    // follow.
    KClientPacket::Extended(C2S_CHAT, static_cast<uint8_t>(kind))
        .u8(record.byFlag)
        .u8(static_cast<uint8_t>(header))
        .u16(static_cast<uint16_t>(length))
        .u32(static_cast<uint32_t>(a))
        .u32(static_cast<uint32_t>(b))
        .bytes(record.header, header)
        .bytes(text, length)
        .Send();
    return true;
}

}  // namespace

int KChatTeamList::SendChat(const KUiChatRecord* record, const char* text) {
    // A record with byFlag set is refused here; SendPrivateText passes the flag on instead. Kind
    // and ids come from the last SetChatTarget or Reset.
    if (!record || !text || record->byFlag != 0) return 0;
    return SendLine(m_nTargetKind, *record, text, m_nTargetA, m_nTargetB) ? 1 : 0;
}

int KChatTeamList::SendPrivateText(uint32_t id, uint32_t value, const KUiChatRecord* record, const char* text) {
    if (!record || !text) return 0;
    // Sent as kind 3 with the caller's ids; the stored chat target is neither used nor changed.
    return SendLine(3, *record, text, static_cast<int>(id), static_cast<int>(value)) ? 1 : 0;
}

void KChatTeamList::SetChatTarget(int kind, int a, int b) {
    if (kind < 1 || kind > 9) return;
    m_nTargetKind = kind;
    // Only kinds 3 and 8 bring ids of their own; for the others a and b are ignored and the stored
    // pair stays.
    if (kind == 3 || kind == 8) {
        m_nTargetA = a;
        m_nTargetB = b;
    }
    ntf::ChatTargetChanged(0, 0);
}

void KChatTeamList::SendChannelMask() const {
    KClientPacket::Standard(C2S_CHAT_5E).u32(static_cast<uint32_t>(m_nChannelMask)).Send();
}

void KChatTeamList::EnableChannel(int channel) {
    if (channel < 1 || channel > 9) return;
    // Channel n owns bit n - 1: channel 5 sets 0x10.
    m_nChannelMask |= 1 << (channel - 1);
    SaveChannels(social::MyName());
    SendChannelMask();
}

void KChatTeamList::DisableChannel(int channel) {
    if (channel < 1 || channel > 9) return;
    // Channels 1, 2 and 9 cannot be switched off. For them the mask stays as it was but is still
    // sent.
    if (channel >= 3 && channel <= 8) m_nChannelMask &= ~(1 << (channel - 1));
    SaveChannels(social::MyName());
    SendChannelMask();
}

// Returns 0 when the line can be paid for, 1 for too little money, 2 for too low a level and 3 for
// too little mana. It only tests and deducts nothing. Without an own character, level and mana
// count as 0.
int KChatTeamList::CheckChatCost(int kind, int show) const {
    const KNpc* npc = MyNpc();
    const int level = npc ? npc->m_nLevel : 0;
    const int mana = npc ? npc->m_nMana : 0;
    const int maxMana = npc ? npc->m_nManaMax : 0;
    int code = 0, argument = 0;
    // Runs after the level test, so a lack of mana replaces code 2 with code 3.
    auto needMana = [&](int64_t need) {
        if (mana < need) {
            code = 3;
            argument = static_cast<int>(need);
        }
    };
    switch (kind) {
    case 1: {
        const int64_t money = g_PlayerItems.GetTotalMoney();
        if (money < 10) code = 1, argument = 10;
        break;
    }
    case 2:
        if (level < 10) code = 2, argument = 10;
        // With a maximum of 301 the need is 150: 149 mana gives code 3 with argument 150, while
        // 150 passes.
        needMana(maxMana / 2);
        break;
    case 3:
        needMana(maxMana / 10);
        break;
    case 4:
        if (level < 20) code = 2, argument = 20;
        // Widened to 64 bits so that the product cannot overflow before the division; a maximum of
        // 250 needs 200.
        needMana(int64_t{maxMana} * 4 / 5);
        break;
    default:
        return 0;
    }
    if (show && code) {
        char text[128];
        if (code == 1) std::snprintf(text, sizeof text, "Ti\xD2n kh\xABng \xAE\xF1 %d l\xAD\xEEng.", argument);
        if (code == 2) std::snprintf(text, sizeof text, "\xA7\xBCng c\xCAp kh\xABng \xAE\xF1 %d c\xCAp.", argument);
        // The literal is split after F9 because the c that follows would otherwise be read as part
        // of the hex escape.
        if (code == 3) std::snprintf(text, sizeof text, "N\xE9i l\xF9" "c kh\xABng \xAE\xF1 %d \xAEi\xD3m.", argument);
        g_ShowSystemMessage(text);
    }
    return code;
}

int KChatTeamList::GetTargetKinds(KUiChatTarget* out, int count) const {
    const bool inTeam = Me().m_nTeamId > 0;
    // The null query returns an upper bound that counts the faction entry even for a player
    // without one. In a team but without a faction it answers 3, and the filled list then has 2
    // entries.
    if (!out) return inTeam ? 3 : 2;
    int n = 0;
    auto add = [&](int kind) {
        if (n < count) FillTarget(out[n++], kind, 0, 0, TargetName(kind));
    };
    add(2);
    if (inTeam) add(4);
    if (Me().m_cFaction.GetFaction() >= 0) add(5);
    // Entries past the result are zeroed, so the caller's array holds no stale targets.
    for (int i = n; i < count; ++i) std::memset(&out[i], 0, sizeof out[i]);
    return n;
}

int KChatTeamList::GetChannels(KUiChatTarget* out, int count) const {
    if (!out) return 3;
    int n = 0;
    for (int channel : {4, 5, 8})
        if (n < count) FillTarget(out[n++], channel, 0, (m_nChannelMask >> (channel - 1)) & 1, ChannelName(channel));
    for (int i = n; i < count; ++i) std::memset(&out[i], 0, sizeof out[i]);
    return n;
}

int KChatTeamList::GetChatTarget(KUiChatTarget* out) const {
    if (!out) return 0;
    const char* name = TargetName(m_nTargetKind);
    // Looked up at each call, so the name falls back to kStranger once the character is no longer
    // in NpcSet.
    if (m_nTargetKind == 8) {
        const KNpc* npc = g_GetNpc(NpcSet.SearchID(static_cast<uint32_t>(m_nTargetA)));
        name = npc ? npc->m_szName : kStranger;
    }
    FillTarget(*out, m_nTargetKind, m_nTargetA, m_nTargetB, name);
    return 1;
}

