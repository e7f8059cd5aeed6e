// Client script functions that talk to the user interface and the server:
// dialogues, talks, input boxes, system messages, news lines, task notes,
// the server script call, music, web pages, and the script, time and
// do-nothing functions.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "core/CoreGlobals.h"
#include "core/CoreNotify.h"
#include "core/CoreNotifyHelpers.h"
#include "core/IClientCallback.h"
#include "core/KScriptFuns.h"
#include "core/KScriptMgr.h"
#include "engine/KDebug.h"
#include "map/KSubWorld.h"
#include "npc/Npc.h"
#include "platform/ByteReader.h"
#include "platform/CRuntime.h"
#include "platform/Desktop.h"
#include "player/Player.h"
#include "protocol/ClientPacket.h"

namespace scriptfn {
namespace {

constexpr size_t kTextRoom = 1023;  // text bytes a message holds (then a terminator)
constexpr size_t kHeader = 16;
constexpr size_t kFunctionName = 31;

// These values travel in byte 4 of the message header, so they are fixed numbers and must not be
// renumbered when a kind is added.
enum SubKind : uint8_t { kSay = 0, kSay2 = 1, kSay3 = 2, kTalk = 3, kSystem = 5, kNews = 6, kNewsEx = 7, kMusic = 12 };

// The script UI message: the header and up to 1024 bytes of text and data.
class UiMessage {
public:
    // Header layout as written here and in Show: byte 4 the kind, byte 5 the count, byte 6 whether
    // the text is given by number, bytes 12 to 15 the length of what follows. The other header
    // bytes stay zero, and the text starts at byte 16.
    UiMessage(uint8_t subKind, uint8_t count, bool byId) {
        m_Record[4] = subKind;
        m_Record[5] = count;
        m_Record[6] = byId ? 1 : 0;
    }
    void SetCount(uint8_t count) { m_Record[5] = count; }
    // Appends bytes; false (nothing appended) when they would not fit.
    bool Append(const void* data, size_t n) {
        // The length never exceeds the room, so the subtraction cannot wrap. With 1020 bytes used,
        // 3 more fit and 4 are refused whole.
        if (n > kTextRoom - m_nLength) return false;
        std::memcpy(m_Record + kHeader + m_nLength, data, n);
        m_nLength += n;
        return true;
    }
    bool Append(const std::string& s) { return Append(s.data(), s.size()); }
    bool AppendU32(uint32_t v) {
        uint8_t b[4];
        plat::StoreLE32(b, v);
        return Append(b, 4);
    }
    size_t Length() const { return m_nLength; }
    // Only the length shrinks. The byte stays in the record, but Show no longer counts it.
    void DropLast() {
        if (m_nLength) --m_nLength;
    }
    void Show(KPlayer& player) {
        // The length is stored at the last moment, so that earlier appends and DropLast are all
        // reflected in it.
        plat::StoreLE32(m_Record + 12, static_cast<uint32_t>(m_nLength));
        g_OnScriptUiMessage(player, m_Record, kHeader + m_nLength);
    }

private:
    // Append never reaches the one byte beyond the text room, so even a full message is followed
    // by a zero.
    uint8_t m_Record[kHeader + kTextRoom + 1] = {};
    size_t m_nLength = 0;
};

// Names longer than 31 bytes are cut, which leaves room for the terminator. The caller keeps `i`
// within the player's answer slots; SayWith goes highest, with at most 50 options.
void SetAnswer(KPlayer& player, int i, const std::string& function) {
    const size_t n = std::min(function.size(), kFunctionName);
    std::memcpy(player.m_DialogFunctions[i], function.data(), n);
    player.m_DialogFunctions[i][n] = '\0';
}

// The text of option i: from argument `first` + i, or element i + 1 of the
// table at `first`.
std::string OptionString(lua_State* L, int first, bool fromTable, int i) {
    if (!fromTable) return Text(L, first + i, 99);
    lua_rawgeti(L, first, i + 1);
    // The text is copied before the pop, because Lua may free the string once it has left the
    // stack. Taking lua_gettop gives the pushed element a plain positive index.
    const std::string s = Text(L, lua_gettop(L), 99);
    lua_pop(L, 1);
    return s;
}

// Shared body of Say, Say2 and Say3. Argument 1 is the text or its number, argument 2 the option
// count, and the options follow from argument 3, either one by one or in a table. It fills the
// message and the player's answer slots side by side, so that option i and answer i belong
// together.
int SayWith(lua_State* L, uint8_t subKind, int limit) {
    KNpc* npc = nullptr;
    KPlayer* player = Count(L) >= 2 ? Player(L, &npc) : nullptr;
    if (!player) return 0;
    // The old dialogue is dropped before the arguments are checked, so a call rejected below
    // leaves no answer pending.
    player->ResetScriptDialog();
    player->m_nDialogPending = 0;
    if (!IsNumber(L, 2)) return 0;
    int n = Int(L, 2);
    const bool byId = IsNumber(L, 1);
    if (!byId && !IsString(L, 1)) return 0;
    const bool fromTable = IsTable(L, 3);
    if (!fromTable) {
        // The third argument may be missing only when no options are asked for.
        if (!IsString(L, 3) && n > 0) return 0;
        // Two arguments come before the options: with 5 arguments at most 3 options are read, even
        // if the script asks for 10.
        n = std::min(n, Count(L) - 2);
    }
    // A negative count becomes 0, and a table is read no further than the limit.
    n = std::clamp(n, 0, limit);

    UiMessage message(subKind, 0, byId);
    if (byId) message.AppendU32(static_cast<uint32_t>(Int(L, 1)));
    else message.Append(Text(L, 1, kTextRoom));
    // Options that would not fit the message's room are left out, and so
    // are their answers.
    int shown = 0;
    for (int i = 0; i < n; ++i) {
        const std::string option = OptionString(L, 3, fromTable, i);
        // "Yes/accept" shows "Yes" and answers with the function "accept". Without a slash the
        // whole option is shown and the answer is "main". Only the first slash splits.
        const size_t slash = option.find('/');
        const std::string text = option.substr(0, slash);
        if (!message.Append("|" + text)) break;
        SetAnswer(*player, i, slash == std::string::npos ? "main" : option.substr(slash + 1));
        ++shown;
    }
    player->m_nDialogOptions = shown;
    player->m_nDialogPending = shown != 0 ? 1 : 0;
    // The count is known only after the loop, since options may have been left out. With a limit
    // of 50 or less it fits the byte.
    message.SetCount(static_cast<uint8_t>(shown));
    StoreScriptId(L, *npc);
    message.Show(*player);
    return 0;
}

// Shared body of AskString and AskNumber, which differ only in `form`. The answer goes to slot 0,
// so the dialogue counts as having one option. Unlike the other dialogues, the request is a fixed
// 45-byte record given to the player's notice object rather than a UiMessage.
int AskWith(lua_State* L, uint16_t form) {
    KNpc* npc = nullptr;
    KPlayer* player = Player(L, &npc);
    if (!player) return 0;
    player->m_nDialogOptions = 1;
    player->m_nDialogPending = 1;
    const std::string function = IsString(L, 1) ? Text(L, 1, kFunctionName) : std::string();
    if (!function.empty()) SetAnswer(*player, 0, function);
    uint8_t record[45] = {};
    record[3] = 16;
    record[4] = static_cast<uint8_t>(Int(L, 3));
    plat::StoreLE16(record + 5, form);
    plat::StoreLE32(record + 7, static_cast<uint32_t>(Int(L, 4)));
    plat::StoreLE16(record + 11, 32);
    // The title field runs from byte 13 to the end, 32 bytes. Reading at most 31 keeps the last
    // one zero as terminator.
    const std::string title = Text(L, 2, 31);
    std::memcpy(record + 13, title.data(), title.size());
    StoreScriptId(L, *npc);
    player->m_cNotice.OnScriptRequest(record, sizeof record);
    return 0;
}

// News: kind 0 plain, 1 counted, 2 timed.
int NewsWith(lua_State* L, uint8_t subKind, uint8_t newsKind) {
    // Plain news needs just the text, counted news also a number, and timed news the five values
    // year, month, day, hour and minute.
    const int needed = newsKind == 0 ? 1 : newsKind == 1 ? 2 : 6;
    KPlayer* player = Count(L) >= needed ? Player(L) : nullptr;
    if (!player) return 0;
    const bool byId = IsNumber(L, 1);
    UiMessage message(subKind, newsKind, byId);
    if (byId) message.AppendU32(static_cast<uint32_t>(Int(L, 1)));
    else message.Append(Text(L, 1, 255));
    if (newsKind == 1) {
        message.AppendU32(static_cast<uint32_t>(std::max(Int(L, 2), 1)));
    } else if (newsKind == 2) {
        // Local calendar time to UTC, as a 16-byte system-time record.
        std::tm local{};
        // std::tm counts years from 1900 and months from 0: the script's 2024 and 3 become 124 and
        // 2. The offsets are added back when the record is filled.
        local.tm_year = Int(L, 2) - 1900;
        local.tm_mon = Int(L, 3) - 1;
        local.tm_mday = Int(L, 4);
        local.tm_hour = Int(L, 5);
        local.tm_min = Int(L, 6);
        // A negative value leaves it to the conversion to decide whether daylight saving time
        // applies.
        local.tm_isdst = -1;
        uint8_t block[16] = {};
        std::tm utc{};
        // If the conversion fails, the block is still appended, all zero, so the message keeps its
        // layout.
        if (plat::LocalToUtc(local, &utc)) {
            const int fields[6] = {utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_wday, utc.tm_mday, utc.tm_hour,
                                   utc.tm_min};
            // Six little-endian 16-bit fields fill bytes 0 to 11, with the weekday between month
            // and day. The last four bytes, seconds and milliseconds, stay zero.
            for (int i = 0; i < 6; ++i) plat::StoreLE16(block + 2 * i, static_cast<uint16_t>(fields[i]));
        }
        message.Append(block, sizeof block);
    }
    message.Show(*player);
    return 0;
}

}  // namespace

int Say(lua_State* L) { return SayWith(L, kSay, 50); }
int Say2(lua_State* L) { return SayWith(L, kSay2, 6); }
int Say3(lua_State* L) { return SayWith(L, kSay3, 1); }
int AskString(lua_State* L) { return AskWith(L, 2); }
int AskNumber(lua_State* L) { return AskWith(L, 0); }

// Argument 1 is the number of sentences, argument 2 the function to call at the end, and the
// sentences start at argument 3. The type of the first sentence decides for all of them whether
// they are read as numbers or as text.
int Talk(lua_State* L) {
    KNpc* npc = nullptr;
    KPlayer* player = Count(L) >= 3 && IsNumber(L, 1) ? Player(L, &npc) : nullptr;
    if (!player) return 0;
    const bool byId = IsNumber(L, 3);
    if (!byId && !IsString(L, 3)) return 0;
    // The script's count is cut to the sentences really passed: with 5 arguments there are at most
    // 3.
    const int count = std::clamp(Int(L, 1), 0, Count(L) - 2);
    UiMessage message(kTalk, 0, byId);
    int appended = 0;
    for (int i = 0; i < count; ++i) {
        // Numbers are sent as decimal text, not as four bytes: 12 and 13 give "12|13|", which
        // DropLast later turns into "12|13".
        const std::string sentence =
            (byId ? std::to_string(Int(L, 3 + i)) : Text(L, 3 + i, kTextRoom)) + "|";
        // The sentences stay within the text's room; the first that would
        // not fit ends the list.
        if (!message.Append(sentence)) break;
        ++appended;
    }
    // With an end function the talk waits for one answer in slot 0; without one nothing is left
    // pending.
    const std::string end = IsString(L, 2) ? Text(L, 2, kFunctionName) : std::string();
    if (!end.empty()) {
        SetAnswer(*player, 0, end);
        player->m_nDialogOptions = 1;
        player->m_nDialogPending = 1;
    } else {
        player->m_nDialogOptions = 0;
        player->m_nDialogPending = 0;
    }
    // The talk shows its last part up to the record's end: the separator
    // after the last sentence would show as part of it.
    if (appended) message.DropLast();
    // Very short sentences can number more than 255 within the room. Without the cap, 256 would be
    // stored as 0.
    message.SetCount(static_cast<uint8_t>(std::min(appended, 255)));
    StoreScriptId(L, *npc);
    message.Show(*player);
    return 0;
}

int Message(lua_State* L) {
    const std::string text = Text(L, 1, kTextRoom);
    // The script's text is passed as an argument and not as the format, so a percent sign in it is
    // printed as it stands.
    g_DebugLog("%s", text.c_str());
    return 0;
}

int Include(lua_State* L) {
    if (IsString(L, 1) && IsSafeGamePath(Str(L, 1))) g_ScriptMgr.LuaInclude(L, Str(L, 1));
    return 0;
}

int PutMessage(lua_State* L) {
    const bool byId = IsNumber(L, 1);
    if (!byId && !IsString(L, 1)) return 0;
    UiMessage message(kSystem, 1, byId);
    if (byId) message.AppendU32(static_cast<uint32_t>(Int(L, 1)));
    else message.Append(Text(L, 1, 63));
    // The message goes to g_Player[1] directly, so this function does not ask for the script's own
    // player.
    message.Show(g_Player[1]);
    return 0;
}

int AddNews(lua_State* L) { return NewsWith(L, kNews, 0); }
int AddNewsEx(lua_State* L) { return NewsWith(L, kNewsEx, 0); }
int AddCountNews(lua_State* L) { return NewsWith(L, kNews, 1); }
int AddCountNewsEx(lua_State* L) { return NewsWith(L, kNewsEx, 1); }
int AddTimeNews(lua_State* L) { return NewsWith(L, kNews, 2); }
int AddTimeNewsEx(lua_State* L) { return NewsWith(L, kNewsEx, 2); }

int Msg2Player(lua_State* L) {
    if (!Player(L) || !g_pClientCallback) return 0;
    const std::string text = Text(L, 1, 512);
    g_pClientCallback->ChannelMessage(-1, "H\xD6 th\xE8ng", text.c_str(), static_cast<int>(text.size()), 1);
    return 0;
}

// Kind 0 carries a title and an extra number, kinds 1 and 2 a longer text. Other kinds are passed
// on with the value alone.
int AddTaskNote(lua_State* L) {
    if (Count(L) < 3) return 0;
    struct Record {
        int32_t value;
        int32_t extra;
        char title[32];
        char text[256];
    } record{};
    static_assert(sizeof(Record) == 296);
    const int kind = Int(L, 1);
    record.value = Int(L, 2);
    if (kind == 0) {
        // Reading one byte less than the field holds keeps the terminator from the zeroed record;
        // the text below does the same.
        const std::string title = Text(L, 3, sizeof record.title - 1);
        std::memcpy(record.title, title.data(), title.size());
        record.extra = Int(L, 4);
    } else if (kind == 1 || kind == 2) {
        const std::string text = Text(L, 3, sizeof record.text - 1);
        std::memcpy(record.text, text.data(), text.size());
    }
    ntf::TaskNoteAdd(&record, kind);
    return 0;
}

// The script's argument order differs from the packet's: the function name is argument 3 but goes
// last, in a field of 32 bytes.
int UiCallServerScript(lua_State* L) {
    if (Count(L) < 4) return 0;
    KClientPacket::Standard(C2S_UI_CALL_SERVER_SCRIPT)
        .u8(static_cast<uint8_t>(Int(L, 1)))
        .u8(static_cast<uint8_t>(Int(L, 2)))
        .u32(static_cast<uint32_t>(Int(L, 4)))
        .u32(static_cast<uint32_t>(Int(L, 5)))
        .text(Text(L, 3, kFunctionName), 32)
        .Send();
    return 0;
}

// Argument 1 is passed beside the record, while the text and the value, arguments 2 and 3, travel
// inside it.
int UiScriptCallBack(lua_State* L) {
    if (Count(L) < 2) return 0;
    struct Record {
        char text[1024];
        int32_t value;
    } record{};
    static_assert(sizeof(Record) == 1028);
    const std::string text = Text(L, 2, sizeof record.text - 1);
    std::memcpy(record.text, text.data(), text.size());
    record.value = Int(L, 3);
    ntf::UiScriptCallback(&record, Int(L, 1));
    return 0;
}

int Nothing(lua_State*) { return 0; }

int ExitGame(lua_State*) {
    ntf::AppState(0, 0);
    return 0;
}

// The server's time is this machine's clock plus the stored difference, in whole seconds. A double
// holds such a number exactly.
int GetTime(lua_State* L) {
    return Push(L, static_cast<double>(static_cast<int64_t>(std::time(nullptr)) + g_ServerClock.difference));
}

int GetTimeDesc(lua_State* L) {
    // A given number is read as unsigned, so -1 means 4294967295 and not a time before 1970.
    // Without a number the server's present time is used.
    const int64_t seconds = IsNumber(L, 1) ? static_cast<int64_t>(static_cast<uint32_t>(Int(L, 1)))
                                           : static_cast<int64_t>(std::time(nullptr)) + g_ServerClock.difference;
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    char text[64] = "";
    // Gives for example "09:05 07-03-2024" for 7 March 2024. If the conversion fails, the script
    // gets an empty text.
    if (plat::LocalTime(t, &local))
        std::snprintf(text, sizeof text, "%02d:%02d %02d-%02d-%02d", local.tm_hour, local.tm_min, local.tm_mday,
                      local.tm_mon + 1, local.tm_year + 1900);
    return Push(L, text);
}

int GetSubWorldTime(lua_State* L) { return Push(L, SubWorld[0].m_dwCurrentTime); }

int ReloadScript(lua_State* L) {
    if (IsString(L, 1) && IsSafeGamePath(Str(L, 1))) g_ScriptMgr.ReloadScript(Str(L, 1), L);
    return 0;
}

int PlayMusic(lua_State* L) {
    KPlayer* player = Player(L);
    if (!player || !IsString(L, 1)) return 0;
    // The music folder is enforced where the message is shown.
    UiMessage message(kMusic, 0, false);
    message.Append(Text(L, 1, kTextRoom));
    message.Show(*player);
    return 0;
}

int OpenURL(lua_State* L) {
    const std::string address = Text(L, 1, kTextRoom);
    // Only http and https addresses are opened, through the platform.
    if (!address.empty() && plat::OpenUrl(address) == plat::OpenUrlResult::Refused)
        g_DebugLog("web page refused: %s", address.c_str());
    return 0;
}

}  // namespace scriptfn
