/*
 * Turns user-interface records from the server and from client scripts into windows, messages,
 * music and script calls, and carries the player's answers back. A record is parsed into a
 * KUiMessage or KUiNotice that points into the caller's bytes, then handed by target, kind or type
 * to a function that fills a fixed record for the interface. Windows that await the server leave a
 * mark in g_UiPending. SendUiAnswer sends while that mark is set and clears it; dialogue and talk
 * answers without one go to the script of the player's character instead.
 */
#include "player/KPlayerDialog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "core/CoreGlobals.h"
#include "core/CoreNotify.h"
#include "core/CoreNotifyHelpers.h"
#include "core/KScriptFuns.h"
#include "core/KScriptMgr.h"
#include "core/KSysMsg.h"
#include "core/KWorldStartup.h"
#include "core/WorldRegistrations.h"
#include "core/WorldReset.h"
#include "core/modules/IMusicModule.h"
#include "engine/KDebug.h"
#include "engine/KEncodeText.h"
#include "item/KBuySell.h"
#include "npc/Npc.h"
#include "platform/ByteReader.h"
#include "platform/Desktop.h"
#include "player/KPlayer.h"
#include "protocol/ClientPacket.h"

// The dialog and message marks come from a message's answer byte, the textInput and wheel marks
// from a notice's flag. Zero means that the server expects no answer of that kind.
KUiPending g_UiPending;
KServerClock g_ServerClock;
// Holds a copy of the last timer notice, so the pointer given to the interface stays valid after
// the message buffer is gone.
uint8_t g_ProcessTimerRecord[60];

namespace {

constexpr size_t kWorkBuffer = 1024;

// The data as text: up to its first zero byte, at most `limit` - 1 bytes.
std::string TextOf(const uint8_t* data, int length, size_t limit = kWorkBuffer) {
    // g_ParseUiMessage lets a negative length through, so it has to end here, before the cast to
    // size_t would make it huge.
    if (!data || length <= 0) return {};
    const size_t n = std::min(static_cast<size_t>(length), limit - 1);
    return std::string(data, std::find(data, data + n, uint8_t{0}));
}

// Copies into a fixed field, cut and terminated.
void CopyField(char* field, size_t size, const std::string& text) {
    const size_t n = std::min(text.size(), size - 1);
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

// The encoded length of a field's text (the field is encoded in place).
int32_t EncodeField(char* field, size_t size) {
    // The forced terminator keeps a completely filled field readable as a string.
    field[size - 1] = '\0';
    return TEncodeText(field, static_cast<int>(strnlen(field, size - 1)));
}

std::string ResString(int id) {
    char text[kWorkBuffer] = {};
    g_GetResString(id, text, sizeof text);
    return text;
}

uint32_t ReadU32(const uint8_t* p) { return plat::LoadLE32(p); }

// A decimal string id of a talk part.
int ParseDecimal(const std::string& s) {
    long long v = 0;
    size_t i = 0;
    const bool negative = !s.empty() && s[0] == '-';
    if (negative) ++i;
    // Stops at the first other character, so "12a" gives 12 and an empty text 0. The bound on v
    // ends the loop long before a long run of digits could overflow 64 bits.
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9' && v < 0x7FFFFFFF; ++i) v = v * 10 + (s[i] - '0');
    return static_cast<int>(negative ? -v : v);
}

// Folds only ASCII letters, so the result does not depend on the locale.
bool StartsWithNoCase(const std::string& s, const char* prefix) {
    const size_t n = std::strlen(prefix);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        char a = s[i], b = prefix[i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
        if (a != b) return false;
    }
    return true;
}

// A game path below `folder` with no way out of it (no drive, no parent or
// empty part, no forward slash, no control byte).
bool IsInsideFolder(const std::string& path, const char* folder) {
    // The length test refuses the bare folder: "\music\" is 7 characters, so a path needs at least
    // an eighth.
    return StartsWithNoCase(path, folder) && path.size() > std::strlen(folder) && scriptfn::IsSafeGamePath(path);
}

// Accepts 1 to 63 letters, digits and underscores without a leading digit: "main" passes, "a.b"
// and "1st" do not. Script function names from messages are held to this.
bool IsIdentifier(const std::string& s) {
    if (s.empty() || s.size() > 63) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        if (!letter && !(i > 0 && c >= '0' && c <= '9')) return false;
    }
    return true;
}

// ------------------------------------------------------------ UI messages

void ShowDialog(KPlayer&, const KUiMessage& m) {
    std::string text, work;
    int count = m.count;
    // Plain data is the text and its options parted by bars: "Hello|Yes|No" leaves "Hello" in text
    // and "Yes|No" in work. Without a bar there are no options, whatever count says.
    if (!m.byId) {
        work = TextOf(m.data, m.dataLength);
        const size_t bar = work.find('|');
        if (bar == std::string::npos) {
            count = 0;
            text = work;
            work.clear();
        } else {
            text = work.substr(0, bar);
            work = work.substr(bar + 1);
        }
    } else {
        // In the id form the first 4 bytes are the string id, byte 4 is skipped and the options
        // start at byte 5.
        if (m.dataLength < 4) return;
        text = ResString(static_cast<int>(ReadU32(m.data)));
        work = m.dataLength > 5 ? TextOf(m.data + 5, m.dataLength - 5) : std::string();
    }
    // Header and options share one block because the interface gets a single pointer. The vector
    // zero-fills it, so unused options stay empty.
    std::vector<uint8_t> buffer(sizeof(KUiDialogHeader) + static_cast<size_t>(count) * sizeof(KUiDialogOption));
    auto* header = reinterpret_cast<KUiDialogHeader*>(buffer.data());
    auto* options = reinterpret_cast<KUiDialogOption*>(buffer.data() + sizeof(KUiDialogHeader));
    CopyField(header->text, sizeof header->text, text);
    header->encodedLength = EncodeField(header->text, sizeof header->text);
    header->optionCount = 0;
    size_t pos = 0;
    for (int i = 0; i < count; ++i) {
        const size_t bar = work.find('|', pos);
        options[i].value = -1;
        if (bar != std::string::npos) {
            CopyField(options[i].text, sizeof options[i].text, work.substr(pos, bar - pos));
            pos = bar + 1;
        } else {
            // The last option carries no separator; only it sets the count.
            CopyField(options[i].text, sizeof options[i].text, work.substr(std::min(pos, work.size())));
            // For "Yes|No" with a count of 2, option 0 ends at the bar and option 1 finds none,
            // which sets 2. A count of 3 also gives 2.
            header->optionCount = i + 1;
            break;
        }
    }
    // Set before the interface is told, so that an answer given from inside that call already
    // finds them.
    g_UiPending.dialog = m.answer;
    g_UiPending.options = header->optionCount;
    ntf::NpcDialog(buffer.data(), m.kind);
}

void ShowTalk(const KUiMessage& m) {
    const int count = m.count;
    if (count == 0) return;
    std::vector<KChatLineRecord> parts(static_cast<size_t>(count));
    std::memset(parts.data(), 0, parts.size() * sizeof(KChatLineRecord));
    const std::string work = TextOf(m.data, m.dataLength);
    size_t pos = 0;
    for (int i = 0; i < count; ++i) {
        std::string piece;
        // The last part takes all that is left, bars included: "a|b|c" with a count of 2 becomes
        // "a" and "b|c".
        const size_t bar = i + 1 < count ? work.find('|', pos) : std::string::npos;
        if (pos <= work.size()) {
            piece = bar == std::string::npos ? work.substr(pos) : work.substr(pos, bar - pos);
            // One past the end marks the text as used up. With "a|b" and a count of 3, the third
            // part fails the test above and stays empty, where substr would otherwise throw.
            pos = bar == std::string::npos ? work.size() + 1 : bar + 1;
        }
        if (m.byId) piece = ResString(ParseDecimal(piece));
        KChatLineRecord& part = parts[static_cast<size_t>(i)];
        CopyField(part.text, sizeof part.text, piece);
        part.marker[0] = '?';
        part.marker[1] = '?';
        part.marker[2] = '\0';
        // Only the final part can carry the flag, and only if the message says it is the last.
        part.lastFlag = (i == count - 1 && m.lastPart == 1) ? 1 : 0;
        part.length = static_cast<uint16_t>(EncodeField(part.text, sizeof part.text));
    }
    g_UiPending.message = m.answer;
    ntf::Talk(parts.data(), count);
}

void ShowTaskNote(const KUiMessage& m) {
    KUiTaskNote note{};
    // Plain text ends 6 bytes before the end of the data, and the value fills the last 4. Of 20
    // bytes, 0 to 13 are text and 16 to 19 the value.
    const std::string text =
        m.byId ? (m.dataLength >= 4 ? ResString(static_cast<int>(ReadU32(m.data))) : std::string())
               : TextOf(m.data, std::max(0, m.dataLength - 6));
    CopyField(note.text, sizeof note.text, text);
    note.value = m.dataLength >= 4 ? static_cast<int32_t>(ReadU32(m.data + m.dataLength - 4)) : 0;
    note.encodedLength = EncodeField(note.text, sizeof note.text);
    ntf::TaskNote(&note, 0);
}

std::string TextOrId(const KUiMessage& m, int textLength) {
    // The id form reads the first 4 bytes and ignores textLength.
    if (m.byId) return m.dataLength >= 4 ? ResString(static_cast<int>(ReadU32(m.data))) : std::string();
    return TextOf(m.data, textLength);
}

void ShowNews(const KUiMessage& m) {
    KUiNewsRecord news{};
    uint8_t block[16] = {};
    int textLength = m.dataLength;
    // The count selects the form: 0 is text alone, 1 has 4 bytes after the text and 2 has 16.
    // These are taken off textLength so that they do not show as text; other forms are dropped.
    switch (m.count) {
    case 0: break;
    case 1:
        if (m.dataLength < 4) return;
        textLength -= 4;
        // Form 1 carries just one number, whose low 16 bits go to offset 12; the rest of the block
        // stays zero.
        plat::StoreLE16(block + 12, static_cast<uint16_t>(ReadU32(m.data + m.dataLength - 4)));
        break;
    case 2:
        if (m.dataLength < 16) return;
        textLength -= 16;
        std::memcpy(block, m.data + m.dataLength - 16, 16);
        break;
    default: return;
    }
    news.form = m.count;
    CopyField(news.text, sizeof news.text, TextOrId(m, textLength));
    news.encodedLength = EncodeField(news.text, sizeof news.text);
    (m.kind == 6 ? ntf::News : ntf::NewsEx)(&news, m.count == 0 ? nullptr : block);
}

void PlayMusic(const KUiMessage& m) {
    constexpr int kPathBuffer = 260;
    // A path that would not fit the work buffer is ignored, not cut.
    if (m.dataLength >= kPathBuffer) return;
    const std::string path = TextOf(m.data, m.dataLength, kPathBuffer);
    // The check sees the text already cut at its first zero byte, the very string that is played
    // afterwards.
    if (!g_IsMusicPath(path.c_str())) {
        g_DebugLog("music outside the music folder refused: %s", path.c_str());
        return;
    }
    g_Modules.music->PlayFile(path.c_str());
}

void RunScriptOfMessage(KPlayer& player, const KUiMessage& m) {
    if (m.dataLength <= 0) return;
    const std::string data = TextOf(m.data, m.dataLength);
    const size_t bar = data.find('|');
    // The data is "path|function". Without a bar the whole text is the path and the function stays
    // empty, which g_RunUiScript refuses.
    const std::string path = data.substr(0, bar);
    const std::string function = bar == std::string::npos ? std::string() : data.substr(bar + 1);
    g_RunUiScript(player, path.c_str(), function.c_str());
}

}  // namespace

// ------------------------------------------------------------------ public

int64_t g_ServerNow() {
    // A server time of 0 means that no time notice has arrived yet.
    if (g_ServerClock.serverTime == 0) return 0;
    // Follows the local clock by a fixed distance: with local 1000 and server 1300 at the notice,
    // local 1010 gives 1310.
    return static_cast<int64_t>(std::time(nullptr)) + g_ServerClock.difference;
}

bool g_IsMusicPath(const char* path) { return path && IsInsideFolder(path, "\\music\\"); }

int g_RunUiScript(KPlayer& player, const char* path, const char* function) {
    // Both names are checked before the script is looked up, so a refused path never reaches the
    // script manager.
    if (!path || !function || !IsInsideFolder(path, "\\script\\ui\\") || !IsIdentifier(function)) {
        g_DebugLog("user-interface script refused: %s %s", path ? path : "", function ? function : "");
        return 0;
    }
    KLuaScript* script = g_ScriptMgr.GetScriptByName(path);
    if (!script) return 0;
    // Must stay in scope until the call returns, with the player index set on it beforehand.
    KScriptEnvGuard guard(script);
    guard.SetPlayerIndex(player.m_nPlayerIndex);
    return script->CallGlobalFunction(function, 0, "") ? 1 : 0;
}

bool g_ParseUiMessage(const uint8_t* record, size_t size, KUiMessage& out) {
    // The header takes 16 bytes, so a shorter record is refused before any field is read. This
    // also keeps size - 16 below from wrapping.
    if (!record || size < 16) return false;
    out.target = record[3];
    out.kind = record[4];
    out.count = record[5];
    out.byId = record[6];
    out.answer = record[7];
    out.lastPart = static_cast<int32_t>(plat::LoadLE32(record + 8));
    const int32_t length = static_cast<int32_t>(plat::LoadLE32(record + 12));
    // A 20-byte record may claim at most 4 data bytes. Zero and negative lengths pass and are left
    // to the functions that use the data.
    if (length > 0 && static_cast<size_t>(length) > size - 16) return false;
    out.dataLength = length;
    // Points into the record without copying, so the record must outlive `out`.
    out.data = record + 16;
    return true;
}

bool g_ParseUiNotice(const uint8_t* record, size_t size, KUiNotice& out) {
    if (!record || size < 13) return false;
    out.type = record[3];
    out.sub = record[4];
    // Read as signed: the byte 0xFF becomes -1.
    out.small = static_cast<int8_t>(record[5]);
    out.flag = record[6];
    out.value = plat::LoadLE32(record + 7);
    const uint16_t length = plat::LoadLE16(record + 11);
    // The length is unsigned here, so one comparison is enough; the first test keeps size - 13
    // from wrapping.
    if (length > size - 13) return false;
    out.dataLength = length;
    out.data = record + 13;
    return true;
}

void g_OnServerUiMessage(KPlayer& player, const KUiMessage& m) {
    // Target 1 runs a script, target 0 addresses the interface, and others are ignored.
    if (m.target == 1) {
        RunScriptOfMessage(player, m);
        return;
    }
    if (m.target != 0) return;
    // The functions for kinds 0 to 7 can rely on having data. Music is not covered, but its empty
    // path fails the folder check.
    if (m.kind <= 7 && m.dataLength <= 0) return;
    switch (m.kind) {
    case 0:
    case 1:
    case 2: ShowDialog(player, m); break;
    case 3: ShowTalk(m); break;
    case 4: ShowTaskNote(m); break;
    case 5: g_ShowSystemMessage(TextOrId(m, m.dataLength).c_str(), 2, 2, 0, 0); break;
    case 6:
    case 7: ShowNews(m); break;
    case 12: PlayMusic(m); break;
    default: break;
    }
}

void g_OnScriptUiMessage(KPlayer& player, const uint8_t* record, size_t size) {
    KUiMessage m;
    // Byte 7 is the answer mark that would make SendUiAnswer send to the server, so a script's
    // record with 1 there is dropped. The size test has to come before that byte is read.
    if (!record || size < 8 || record[7] == 1 || !g_ParseUiMessage(record, size, m)) return;
    g_OnServerUiMessage(player, m);
}

void KPlayerNotice::Show(const KUiNotice& n) {
    KPlayer& player = *m_pOwner;
    // A notice's length is 16 bits, at most 65535, so this limit cuts nothing.
    const std::string text = TextOf(n.data, n.dataLength, 65536);
    switch (n.type) {
    case 8:
        // Three 4-byte values are read from offsets 1, 5 and 9, which takes 13 bytes.
        if (n.dataLength < 13) return;
        player.m_OpenShop[0] = static_cast<int>(ReadU32(n.data + 1));
        player.m_OpenShop[4] = static_cast<int>(ReadU32(n.data + 5));
        player.m_OpenShop[6] = static_cast<int>(ReadU32(n.data + 9));
        // A market shows its goods in two columns of six.
        if (g_BuySell.Display().UsableHeight() > 6) g_BuySell.Display().SetUsableSize(2, 6);
        // The goods start at byte 25: a notice of 45 bytes passes on 20, one of 25 or fewer a null
        // pointer and 0.
        ntf::MarketRefresh(n.dataLength > 25 ? n.data + 25 : nullptr, std::max(0, n.dataLength - 25));
        break;
    case 9:
        if (n.dataLength < 60) return;
        std::memcpy(g_ProcessTimerRecord, n.data, sizeof g_ProcessTimerRecord);
        ntf::ProcessTimer(g_ProcessTimerRecord, 0);
        break;
    case 10:
    // A null record in place of g_ProcessTimerRecord tells the interface that no timer is running.
    case 11: ntf::ProcessTimer(nullptr, 0); break;
    case 13: {
        if (n.dataLength < 4) return;
        const int64_t now = static_cast<int64_t>(std::time(nullptr));
        // Read as unsigned into 64 bits, so times after January 2038 stay positive.
        const int64_t server = ReadU32(n.data);
        g_ServerClock.localTime = now;
        g_ServerClock.serverTime = server;
        g_ServerClock.difference = static_cast<int32_t>(server - now);
        // Read back as local calendar time the server time is itself.
        g_ServerClock.calendarOffset = static_cast<int32_t>(server - now);
        break;
    }
    case 14: ntf::GuildCreate(text.c_str(), n.small); break;
    case 15:
        if (n.dataLength <= 0) return;
        g_UiPending.giveItem = n.flag;
        ntf::GiveItemOpen(text.c_str(), 1);
        break;
    case 16: {
        g_UiPending.textInput = n.flag;
        // A single option is noted only when the server awaits the input; SendUiAnswer puts it
        // back to 0.
        if (n.flag) g_UiPending.options = 1;
        KUiTextInput input{};
        CopyField(input.text, sizeof input.text, text);
        input.small = n.small;
        input.sub = n.sub;
        input.value = static_cast<int32_t>(n.value);
        ntf::TextInput(&input, 0);
        break;
    }
    case 17:
        if (n.dataLength <= 0) return;
        g_UiPending.wheel = n.flag;
        if (n.flag) g_UiPending.options = 1;
        ntf::RollingWheel(text.c_str(), n.value);
        break;
    case 18:
        // Only http and https addresses are opened, through the platform.
        if (!text.empty() && plat::OpenUrl(text) == plat::OpenUrlResult::Refused)
            g_DebugLog("web page refused: %s", text.c_str());
        break;
    case 19: ntf::ItemActionMode(0, n.value); break;
    default: break;
    }
}

void KPlayerNotice::OnServerRequest(const uint8_t* packet, size_t size) {
    KUiNotice n;
    if (!packet || !g_ParseUiNotice(packet, size, n)) {
        g_DebugLog("notice dropped: its data length runs past the message");
        return;
    }
    Show(n);
}

void KPlayerNotice::OnScriptRequest(const uint8_t* record, size_t size) {
    KUiNotice n;
    // Byte 6 is the flag that becomes a pending mark in Show, so the value 1 is refused from
    // scripts, as in g_OnScriptUiMessage.
    if (!record || size < 7 || record[6] == 1 || !g_ParseUiNotice(record, size, n)) return;
    Show(n);
}

// ------------------------------------------------------------------ answers

int KPlayer::SendUiAnswer(uint8_t* record, int kind) {
    if (!record) return 0;
    // Fills bytes 1 to 4 and 5 to 8 of the caller's record; the chosen option's index is read from
    // byte 9.
    plat::StoreLE32(record + 1, m_dwID);
    plat::StoreLE32(record + 5, g_GetTickCount());
    auto send = [record] {
        record[0] = C2S_DIALOG_ANSWER;
        return g_SendClientPacket(record, UI_ANSWER_SIZE) ? 1 : 0;
    };
    // An answer to a dialogue of the client's own scripts: the picked
    // option's answer function runs in the script that opened the dialogue,
    // with the option's index (the options without a function of their own
    // share "main").
    auto clientScriptAnswer = [this, record] {
        if (plat::LoadLE32(record + 1) != m_dwID) return 0;
        // Read and cleared before the function runs, so one dialogue is answered once and whatever
        // the function sets afterwards is kept.
        const bool waiting = m_nDialogPending != 0;
        m_nDialogPending = 0;
        const int32_t index = static_cast<int32_t>(plat::LoadLE32(record + 9));
        // Valid indexes are 0 to 49. Any other, such as -1, drops the options without calling a
        // function.
        if (index < 0 || index > DIALOG_OPTIONS - 1) {
            m_nDialogOptions = 0;
            return 0;
        }
        const KNpc* npc = g_GetNpc(m_nIndex);
        // The index must also lie below the number of options really offered, and its function
        // name must not be empty.
        if (!waiting || index >= m_nDialogOptions || !npc || !m_DialogFunctions[index][0]) return 0;
        // The function may open the next dialogue, which rewrites the names.
        char function[sizeof m_DialogFunctions[0]];
        std::memcpy(function, m_DialogFunctions[index], sizeof function);
        function[sizeof function - 1] = '\0';
        CallScriptFunction(npc->m_dwActionScriptId, function, 0, "d", index);
        // Stays 0 even after the function ran, because nothing was sent to the server.
        return 0;
    };
    switch (kind) {
    case 0:
    case 1:
    case 2:
        // Without a server mark the dialogue belongs to a client script. The mark is cleared
        // before sending, so a second answer to the same window is not sent again.
        if (!g_UiPending.dialog) return clientScriptAnswer();
        g_UiPending.dialog = 0;
        g_UiPending.options = 0;
        return send();
    case 3:
        if (!g_UiPending.message) return clientScriptAnswer();
        g_UiPending.message = 0;
        return send();
    case 16:
    case 17: {
        int& pending = kind == 16 ? g_UiPending.textInput : g_UiPending.wheel;
        // Text input and wheel have no script of the client to fall back on, so an answer nobody
        // awaits ends here.
        if (!pending) return 0;
        pending = 0;
        g_UiPending.options = 0;
        return send();
    }
    default: return 0;
    }
}

void RegisterPlayerDialog() {
    // Puts the marks, the clock and the timer record back to their initial state on a world reset,
    // so that an answer to an old window does not go out in the next world.
    RegisterWorldReset("dialogues", [] {
        g_UiPending = KUiPending{};
        g_ServerClock = KServerClock{};
        std::memset(g_ProcessTimerRecord, 0, sizeof g_ProcessTimerRecord);
    });
}
