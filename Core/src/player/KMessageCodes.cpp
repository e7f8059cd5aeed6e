// S2C_MESSAGE_CODE: the server reports the outcome of a request (team,
// pick-up, PK, territory, security lock, trade, pets) as a code that the
// client turns into a system message, sometimes with a name, a number or an
// item from the message.  Names from the message are cut to 31 bytes.
#include <cstdarg>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>

#include "core/CoreNotify.h"
#include "core/CoreNotifyHelpers.h"
#include "core/CoreRecords.h"
#include "core/KSysMsg.h"
#include "core/WorldRegistrations.h"
#include "core/modules/IGuildModule.h"
#include "core/modules/IItemModule.h"
#include "core/modules/ITeamModule.h"
#include "item/KItem.h"
#include "npc/Npc.h"
#include "player/KPlayer.h"
#include "protocol/S2CDispatch.h"

namespace {

// A message whose four kind bytes are given; sent as it is.
struct Kind {
    // All three zero is the plain form, written as {} in the tables and calls below.
    uint8_t mode = 0, kind = 0, option = 0;
};

// Builds a system message record and hands it on. The memset leaves each field not named here at
// zero; a null text becomes an empty one, and a long text is cut to the record's field.
void SendRecord(const char* text, Kind k = {}) {
    KSysMsgRecord rec;
    std::memset(&rec, 0, sizeof rec);
    std::snprintf(rec.text, sizeof rec.text, "%s", text ? text : "");
    rec.mode = k.mode;
    rec.kind = k.kind;
    rec.option = k.option;
    ntf::SystemMessage(&rec, nullptr);
}

// Formats into 128 bytes, so the text is cut at 127 before SendRecord sees it. The attribute lets
// the compiler check literal formats against their arguments; the formats that come from
// kNameCodes are not literals and need care by hand.
__attribute__((format(printf, 2, 3))) void SendFormatted(Kind k, const char* format, ...) {
    char text[128];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    SendRecord(text, k);
}

// The codes whose message is one fixed text.
struct PlainCode {
    int code;
    const char* text;
    Kind kind;
    bool throughShow;  // sent with g_ShowSystemMessage
};
// Searched before kNameCodes and the switch in OnMessageCode, so a code listed here never reaches
// them. Some strings are split in two, as in "\xF1" "a", because a hex escape takes in every hex
// digit that follows it: joined, the letter a would become part of the escape. Keep the split when
// editing a text.
const PlainCode kPlainCodes[] = {
    {7, "Kh\xABng th\xD3 m\xEAi \xAE\xE8i ph\xAD\xACng v\xB5o \xAE\xE9i!", {}, false},
    {9, "B\xE6 nhi\xD6m \xAE\xE9i tr\xAD\xEBng th\xCAt b\xB9i!", {}, false},
    {10, "T\xE6 \xAE\xE9i c\xF1" "a b\xB9n kh\xABng th\xD3 chuy\xD3n giao cho t\xA9n th\xF1", {}, false},
    {11, "Ch\xD8 \xAE\xE9i tr\xAD\xEDng m\xEDi c\xE3 th\xD3 nh\xC6t!", {}, false},
    {12, "B\xB9n kh\xABng th\xD3 nh\xC6t v\xCBt ph\xC8m c\xF1" "a ng\xAD\xEAi kh\xB8" "c!", {}, false},
    {13, "V\xCBt ph\xC8m qu\xB8 xa, kh\xABng c\xB8" "ch n\xB5o nh\xC6t \xAE\xAD\xEE" "c!", {}, false},
    {15, "Kho\xB6ng tr\xE8ng h\xB5nh trang c\xF1" "a b\xB9n kh\xABng \xAE\xF1!", {1, 1, 1}, false},
    {21, "Trang b\xDE m\xC6" "c qu\xB8 l\xA9u, \xAE\xB7 b\xDE h\xAD h\xB9i ho\xB5n to\xB5n!", {0, 0, 1}, false},
    {22, "B\xB9n kh\xABng th\xD3 nh\xC6t ti\xD2n c\xF1" "a ng\xAD\xEAi kh\xB8" "c!", {}, false},
    {23, "Hi\xD6n t\xB9i b\xB9n kh\xABng th\xD3 l\xCBp t\xE6 \xAE\xE9i!", {}, false},
    {25, "Hi\xD6n t\xB9i b\xB9n \xAE" "ang \xEB tr\xB9ng th\xB8i phi chi\xD5n \xAE\xCAu!", {}, false},
    {26, "T\xA9n th\xF1 kh\xABng th\xD3 c\xF5u s\xB8t!", {}, false},
    {27, "B\xB9n \xAE" "ang c\xEFng ng\xAD\xEAi kh\xB8" "c b\xB5n lu\xCBn!", {}, false},
    {28, "B\xB9n \xAE" "ang c\xEFng ng\xAD\xEAi kh\xB8" "c c\xF5u s\xB8t!", {}, false},
    {29, "B\xB9n kh\xABng th\xD3 c\xF5u s\xB8t t\xA9n th\xF1!!", {}, false},
    {30, "\xA7\xE8i ph\xAD\xACng \xAE" "ang \xEB tr\xB9ng th\xB8i phi chi\xD5n \xAE\xCAu!", {}, false},
    {31, "\xA7\xE8i ph\xAD\xACng \xAE" "ang c\xEFng ng\xAD\xEAi kh\xB8" "c b\xB5n lu\xCBn!", {}, false},
    {32, "Mu\xE8n chuy\xD3n phe c\xC7n ch\xEA <c=green>3 ph\xF3t<c> sau.", {}, false},
    {33, "Hi\xD6n t\xB9i kh\xABng cho ph\xD0p t\xBEt PK.", {}, false},
    {34, "\xA7\xE8i ph\xAD\xACng \xAE\xB7 t\xF6 vong.", {}, false},
    {35, "B\xB9n \xAE\xB7 t\xF6 vong.", {}, false},
    {36, "\xA7i\xD3m kinh nghi\xD6m <c=green>b\xDE \xA9m<c> kh\xABng th\xD3 chuy\xD3n PK.", {}, false},
    {37, "Khu v\xF9" "c n\xB5y c\xCAm c\xF5u s\xB8t.", {}, false},
    {41, "<c=green>Ng\xB5y mai<c> m\xEDi c\xE3 th\xD3 gia nh\xCBp l\xB7nh \xAE\xDE" "a kh\xB8" "c!", {}, false},
    {43, "B\xB9n ch\xF1 \xAE\xE9ng r\xEAi kh\xE1i l\xB7nh \xAE\xDE" "a th\xB5nh c\xABng!", {}, false},
    {44, "B\xB9n ch\xF1 \xAE\xE9ng r\xEAi kh\xE1i l\xB7nh \xAE\xDE" "a th\xCAt b\xB9i!", {}, false},
    {47, "T\xB9o m\xCBt m\xB7 b\xB6o v\xD6 th\xB5nh c\xABng!", {}, false},
    {48, "\xA7\xE6i m\xCBt m\xB7 b\xB6o v\xD6 th\xB5nh c\xABng!", {}, false},
    {49, "\xA7\xB7 kh\xE3" "a b\xB6o v\xD6 t\xB5i kho\xB6n!", {}, false},
    {50, "\xA7\xB7 m\xEB kh\xE3" "a b\xB6o v\xD6 t\xB5i kho\xB6n!", {}, false},
    {51, "M\xCBt m\xB7 b\xB6o v\xD6 kh\xABng ch\xDDnh x\xB8" "c!", {}, false},
    {53, "Khu v\xF9" "c c\xCAm di chuy\xD3n, giao d\xDE" "ch.", {}, true},
    {54, "Hi\xD6n t\xB9i kh\xABng th\xD3 giao d\xDE" "ch.", {}, true},
    {55, "B\xB9n \xAE" "ang trong tr\xB9ng th\xB8i kh\xE3" "a.", {}, true},
    {56, "\xA7\xE8i ph\xAD\xACng \xAE" "ang trong tr\xB9ng th\xB8i kh\xE3" "a.", {}, true},
    {57, "T\xF3i \xAE\xE5 c\xF1" "a b\xB9n \xAE\xB7 \xAE\xC7y, h\xB7y s\xBEp x\xD5p l\xB9i!", {}, true},
    {58, "T\xF3i \xAE\xE5 c\xF1" "a \xAE\xE8i \xAE\xB7 \xAE\xC7y!", {}, true},
    {60, "Ng\xAD\xEAi ch\xACi kh\xABng tr\xF9" "c tuy\xD5n ho\xC6" "c \xEB khu v\xF9" "c kh\xB8" "c!", {}, true},
};

// The codes that format a name (32 bytes at offset 5).
struct NameCode {
    int code;
    const char* format;
};
// Each format must hold exactly one %s, since the name is the only argument passed with it.
const NameCode kNameCodes[] = {
    {4, "<c=metal>%s <c> t\xF5 ch\xE8i l\xEAi m\xEAi t\xE6 \xAE\xE9i c\xF1" "a b\xB9n!"},
    {5, "<c=metal>%s <c> t\xF5 ch\xE8i y\xAAu c\xC7u v\xB5o \xAE\xE9i!"},
    {6, "<c=metal>%s <c> kh\xABng th\xD3 thao t\xB8" "c t\xE6 \xAE\xE9i!"},
    {38, "B\xB9n b\xDE m\xCAt v\xCBt ph\xC8m <c=green>[%s]<c>."},
    {40, "<c=metal>%s <c>t\xF5 ch\xE8i b\xB9n gia nh\xCBp l\xB7nh \xAE\xDE" "a!"},
};

// The name field at offset 5, cut at 31 bytes and at the message's end.
std::string NameParam(const plat::ByteReader& msg) {
    // Counts from the start of the message, not from the reader's position, and leaves the reader
    // where it is. A message of 12 bytes gives at most 7 characters, one of 5 or fewer an empty
    // name. The field needs no zero byte at its end, because strnlen stops at n.
    constexpr size_t kOffset = 5, kWidth = 31;
    if (msg.size() <= kOffset) return {};
    const size_t n = std::min(kWidth, msg.size() - kOffset);
    const char* p = reinterpret_cast<const char*>(msg.data() + kOffset);
    return std::string(p, strnlen(p, n));
}

// Takes null as an empty name and reads no more than 31 bytes, so a longer name is cut and not
// refused.
std::string Cut31(const char* s) { return std::string(s ? s : "", s ? strnlen(s, 31) : 0); }

// Entry 1 of g_Player is the one used here as the client's own player.
KPlayer& Me() { return g_Player[1]; }

// Answers 0 when the client's npc is not there; a code 3 with a nonzero id is then shown as
// another member leaving.
uint32_t ClientNpcPlayerId() {
    const KNpc* npc = g_GetNpc(g_nClientPlayerNpc);
    return npc ? npc->m_dwPlayerId : 0;
}

// Code 19: an item arrived in the player's hands.
void ItemArrived(uint32_t serverId, int count, int kind) {
    int entry = 0;
    const int index = g_Modules.items->FindHeldItem(serverId, &entry);
    // An item that is not found among the held ones ends the whole handling: no log line, no mark
    // and no message.
    if (index < 1 || index >= MAX_ITEM_COUNT) return;
    KItem& item = g_Item[index];
    // Kind 7 raises the item event, writes the item's link with its amount to the pet log (a count
    // of 3 adds "x3") and marks the item as new. The other kinds above 1 only set the mark, and 0
    // and 1 leave it alone. Each of them goes on to the message below.
    if (kind == 7) {
        if (entry > 0) Me().Notify(SE_ITEM_OBTAINED, entry, nullptr);
        std::string line;
        item.ToLinkText(line);
        char amount[24];
        std::snprintf(amount, sizeof amount, "x%d", count);
        line += amount;
        g_WritePetLog(line.c_str(), 2);
        item.SetNewMark(1);
    } else if (kind > 1) {
        item.SetNewMark(1);
    }
    // The limit keeps the line within SendFormatted's buffer: the format has 30 fixed bytes, so a
    // name of 93 with a one-digit count makes 124 of the 127 that fit. A longer name gets no
    // message, though the log line and the mark are already done.
    if (strnlen(item.m_Name, sizeof item.m_Name) < 94)
        SendFormatted({}, "B\xB9n nh\xCBn \xAE\xAD\xEE" "c <c=green>%d [%s]<c>.", count, item.m_Name);
}

// Codes 45 and 46: the player's rank in the territory changed.
void TerritoryEvent() {
    // The record starts zeroed, and the last byte of the name is forced to zero after the call, so
    // the text ends inside its field however GetSecondText filled it.
    KGuildEventRecord event{};
    g_Modules.guild->GetSecondText(event.szName, sizeof event.szName);
    event.szName[sizeof event.szName - 1] = '\0';
    event.nKind = 2;
    ntf::GuildEvent(&event, 1);
}

// Finds the code's text in three steps: the fixed texts, the texts with a name, then the switch
// for codes that need more parameters or the team's state. In the switch the reader stands right
// behind the code, so each case reads its own parameters in message order and checks msg.ok()
// before using them.
void OnMessageCode(plat::ByteReader& msg) {
    msg.skip(2);
    const uint16_t code = msg.u16();
    if (!msg.ok()) return;
    for (const PlainCode& c : kPlainCodes) {
        if (c.code != code) continue;
        // These codes go out by g_ShowSystemMessage with the text alone; the entry's kind is not
        // used for them.
        if (c.throughShow) g_ShowSystemMessage(c.text);
        else SendRecord(c.text, c.kind);
        return;
    }
    for (const NameCode& c : kNameCodes) {
        if (c.code != code) continue;
        SendFormatted({}, c.format, NameParam(msg).c_str());
        return;
    }
    ITeamModule& team = *g_Modules.team;
    switch (code) {
    // Only a leader with a team sees this. The mode is the index into the texts, so 2 picks the
    // third one; a mode of 3 or more sends an empty text.
    case 1: {
        const uint32_t mode = msg.u32();
        if (!msg.ok() || team.MemberCount() <= 0 || !team.IsLeader()) return;
        const char* texts[] = {
            "T\xE6 \xAE\xE9i c\xF1" "a b\xB9n hi\xD6n t\xB9i kh\xABng cho ph\xD0p ti\xD5p nh\xCBn \xAE\xE9i vi\xAAn m\xEDi!",
            "T\xE6 \xAE\xE9i c\xF1" "a b\xB9n hi\xD6n t\xB9i cho ph\xD0p ti\xD5p nh\xCBn \xAE\xE9i vi\xAAn m\xEDi!",
            "T\xE6 \xAE\xE9i c\xF1" "a b\xB9n hi\xD6n t\xB9i t\xF9 \xAE\xE9ng ch\xCAp nh\xCBn th\xB5nh vi\xAAn m\xEDi!",
        };
        SendRecord(mode < 3 ? texts[mode] : "");
        break;
    }
    case 2: {
        if (team.MemberCount() <= 0) return;
        char text[128];
        if (team.IsLeader()) std::snprintf(text, sizeof text, "B\xB9n gi\xB6i t\xB8n t\xE6 \xAE\xE9i!");
        else std::snprintf(text, sizeof text, "%s gi\xB6i t\xB8n t\xE6 \xAE\xE9i!", Cut31(team.TeamName()).c_str());
        // The same text goes out twice, once with the plain kind and once with {3, 1, 1}, which is
        // why it is formatted into a local buffer first.
        SendRecord(text);
        SendRecord(text, {3, 1, 1});
        break;
    }
    case 3: {
        const uint32_t id = msg.u32();
        // The team's own data supplies the names below, so without members there is nothing to
        // show.
        if (!msg.ok() || team.MemberCount() <= 0) return;
        if (id == ClientNpcPlayerId())
            SendFormatted({}, "B\xB9n r\xEAi kh\xE1i t\xE6 \xAE\xE9i <c=metal>%s <c>", Cut31(team.TeamName()).c_str());
        else
            SendFormatted({}, "<c=metal>%s <c>r\xEAi kh\xE1i t\xE6 \xAE\xE9i!", Cut31(team.MemberName(id)).c_str());
        break;
    }
    // Unlike codes 2 and 3, this one is shown without a look at the member count.
    case 8: SendFormatted({3, 8, 3}, "B\xB9n gia nh\xCBp t\xE6 \xAE\xE9i %s!", Cut31(team.TeamName()).c_str()); break;
    case 14: {
        const int32_t amount = msg.i32();
        if (!msg.ok()) return;
        SendFormatted({}, "B\xB9n b\xDE t\xE6n th\xCAt <c=gold>%d<c> l\xAD\xEEng b\xB9" "c!", amount);
        break;
    }
    // Reads id, count and kind in this order; one check after the last read covers all three.
    case 19: {
        const uint32_t id = msg.u32();
        const uint16_t count = msg.u16();
        const uint16_t kind = msg.u16();
        if (!msg.ok()) return;
        ItemArrived(id, count, kind);
        break;
    }
    case 20: {
        const uint32_t id = msg.u32();
        if (!msg.ok()) return;
        // The text runs to the end of the message (or its first zero byte).
        const size_t n = std::min<size_t>(msg.remaining(), 255);
        const char* p = reinterpret_cast<const char*>(msg.data() + msg.pos());
        const std::string text(p, strnlen(p, n));
        const std::string line = Cut31(team.MemberName(id)) + " " + text;
        g_WritePetLog(line.c_str(), 3);
        break;
    }
    // Reasons 5 and 6 share a text. A reason without one, such as 0 or 4, still sends a record,
    // with an empty text.
    case 24: {
        const uint32_t reason = msg.u32();
        if (!msg.ok()) return;
        const char* text = "";
        switch (reason) {
        case 1: text = "\xA7\xE8i ph\xAD\xACng kh\xABng ti\xD5p nh\xCBn th\xB5nh vi\xAAn!"; break;
        case 2: text = "\xA7\xE9i \xAE\xE8i ph\xAD\xACng \xAE\xB7 \xAE\xC7y!"; break;
        case 3: text = "\xA7\xE8i ph\xAD\xACng \xAE\xB7 c\xE3 \xAE\xE9i!"; break;
        case 5:
        case 6: text = "\xA7\xE8i ph\xAD\xACng \xAE\xB7 r\xEAi m\xB9ng!"; break;
        case 7: text = "Hi\xD6n t\xB9i ng\xAD\xEAi kh\xB8" "c kh\xABng th\xD3 v\xB5o t\xE6 \xAE\xE9i!"; break;
        default: break;
        }
        SendRecord(text);
        break;
    }
    // Codes 45 and 46 differ only in their text; both then send the same guild event.
    case 45:
        SendRecord("B\xB9n \xAE\xAD\xEE" "c b\xE6 nhi\xD6m l\xB5m l\xB7nh ch\xF3" "a!!");
        TerritoryEvent();
        break;
    case 46:
        SendRecord("Hi\xD6n t\xB9i b\xB9n tr\xEB th\xB5nh d\xA9n ch\xF3ng b\xD7nh th\xAD\xEAng!");
        TerritoryEvent();
        break;
    case 52: {
        const uint32_t npcId = msg.u32();
        if (!msg.ok()) return;
        // The message carries the npc's id, which SearchID turns into the index that g_GetNpc
        // takes. An npc the client does not have gives no message, as there is no name to show.
        const KNpc* npc = g_GetNpc(NpcSet.SearchID(npcId));
        if (!npc) return;
        SendFormatted({}, "<c=metal>%s <c>t\xF5 ch\xE8i l\xEAi m\xEAi \xAE\xB8nh b\xB9" "c c\xF1" "a b\xB9n!",
                      Cut31(npc->m_szName).c_str());
        break;
    }
    case 61: {
        const uint32_t flag = msg.u32();
        if (!msg.ok()) return;
        // Only 0 picks the first text; any other flag counts as the second.
        SendRecord(flag == 0 ? "Linh th\xF3 \xAE\xB7 ngh\xD8 ng\xACi!" : "Linh th\xF3 \xAE\xB7 xu\xCAt chi\xD5n!");
        break;
    }
    default: break;  // 16, 17, 18, 39, 42, 59 and unknown codes
    }
}

}  // namespace

void RegisterMessageCodes() {
    RegisterS2CHandler(S2C_MESSAGE_CODE, 5, OnMessageCode);
}
