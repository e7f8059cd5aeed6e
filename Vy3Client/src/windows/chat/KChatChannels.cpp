/*
 * Turns the channel definitions of an ini file into live chat channels and paces what is said on
 * them. SubscribeAllChannels expands the format names with the player's present state and asks for
 * them by name; AddChannel expands them again to match a granted name and binds its id to the
 * definition. Text then runs from SendChannelMessage through the entry's queue to DrainQueues,
 * which checks the cost and sends it. Entries refer to definitions by index, so the definitions
 * must be loaded before a channel can be added.
 */
#include "windows/chat/KChatChannels.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include "platform/CRuntime.h"

#include "core/CoreCalls.h"
#include "core/CoreIds.h"
#include "core/CoreRecords.h"
#include "core/iCoreShell.h"
#include "context/KAppContext.h"
#include "engine/KIniFile.h"
#include "engine/KStrBase.h"
#include "platform/TextEncoding.h"
#include "services/UiWindowRegistry.h"
#include "ui/KInlinePicSink.h"
#include "ui/KWndWindow.h"
#include "ui/UiClock.h"
#include "ui/UiServices.h"

// The order is the kind number and must match tagValues in ExpandFormatName. FindKindChannel looks
// for these texts case-sensitively anywhere in a format name, while a tag in angle brackets is
// compared without case.
const char* const kChatKindNames[kChatKindCount] = {"Team#", "Faction#", "Tong#", "Battle#", "\\S", "GM"};

namespace {

// A longer text is cut to the field.
template <size_t N>
void CopyText(char (&out)[N], const char* text) {
    g_StrCpyLen(out, text, static_cast<int>(N));
}

// Reads a key of at most N-1 characters.
template <size_t N>
void ReadText(IIniFile* ini, const char* section, const char* key, const char* fallback, char (&out)[N]) {
    // The value passes through a buffer of its own, so the fallback may be the very array being
    // filled, as with m_SystemSender in LoadDefinitions.
    char buffer[256] = {};
    ini->GetString(section, key, fallback, buffer, sizeof(buffer));
    buffer[sizeof(buffer) - 1] = '\0';
    CopyText(out, buffer);
}

// A colour as an encoded colour run: the RGB value with its control code.
uint32_t ReadColor(IIniFile* ini, const char* section, const char* key, uint32_t code) {
    char buffer[64] = {};
    ini->GetString(section, key, "0,0,0", buffer, sizeof(buffer));
    buffer[sizeof(buffer) - 1] = '\0';
    return (ParseColorText(buffer) & 0xFFFFFFu) | (code << 24);
}

void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

void SendBytes(const std::vector<uint8_t>& bytes) {
    App().Core().SendPacket(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// Converts once and then answers from the cache without looking at utf8 again, so each text needs
// a cache string of its own.
const std::string& Tcvn(const char* utf8, std::string& cache) {
    if (cache.empty()) cache = plat::Utf8ToGame(utf8, plat::CodePage::Tcvn3);
    return cache;
}

const std::string& QueueFullText() {
    static std::string s;
    return Tcvn("Thi\u00ean l\u00fd truy\u1ec1n \u00e2m kh\u00f4ng c\u00e1ch n\u00e0o s\u1eed d\u1ee5ng li\u00ean "
                "t\u1ee5c, m\u1eddi b\u1ea1n l\u1ea5y h\u01a1i ch\u1ed1c l\u00e1t!",
                s);
}
const std::string& DelayText() {
    static std::string s;
    return Tcvn("Th\u00f4ng b\u00e1o s\u1ebd \u0111\u01b0\u1ee3c g\u1eedi sau %d gi\u00e2y!", s);
}

}  // namespace

// Gives a picture with id kNone when there is no file name or sink, or when the sink refuses it; a
// failed image query keeps the id and leaves 0 frames.
KChatPicture ChatRegisterPicture(const char* file) {
    KChatPicture picture;
    KInlinePicSink* sink = InlinePicSink();
    if (!file || !file[0] || !sink) return picture;
    uint16_t id = KInlinePicSink::kNone;
    if (sink->AddCustomPic(&id, file) < 0 || id == KInlinePicSink::kNone) return picture;
    picture.id = id;
    KImageInfo info{};
    if (iRepresentShell* shell = UiRepresent(); shell && shell->GetImageInfo(file, &info, IMAGE_TYPE_SPRITE))
        picture.frames = info.frames;
    return picture;
}

void ChatReleasePicture(KChatPicture& picture) {
    if (picture.id != KInlinePicSink::kNone)
        if (KInlinePicSink* sink = InlinePicSink()) sink->RemoveCustomPic(picture.id);
    picture = KChatPicture{};
}

void ChatShowSystemText(const char* text) {
    UiCall<UIOP(KUiMsgPad, ShowSystemText)>(text, static_cast<int>(std::strlen(text)));
}

// --- definitions ------------------------------------------------------------------

KChatChannels::~KChatChannels() { ReleasePictures(); }

void KChatChannels::ReleasePictures() {
    for (KChatChannelDef& def : m_Defs) {
        // A closed image read from no key of its own shares the open one's id.
        if (def.closedMenuImage.id == def.menuImage.id) def.closedMenuImage = KChatPicture{};
        for (KChatPicture* p : {&def.menuImage, &def.closedMenuImage, &def.textImage}) ChatReleasePicture(*p);
    }
}

void KChatChannels::LoadDefinitions(IIniFile* ini) {
    ReleasePictures();
    m_Defs.clear();
    m_DefaultChannel = -1;
    static std::string systemName;
    CopyText(m_SystemSender, Tcvn("H\u1ec7 th\u1ed1ng", systemName).c_str());
    if (!ini) return;
    // Keys run from Channel0 and the first missing one ends the list, so a gap hides the channels
    // after it. The value is both the channel's name and the section read below.
    for (int n = 0; n < kChatChannelDefMax; ++n) {
        char key[16];
        std::snprintf(key, sizeof(key), "Channel%d", n);
        char name[32] = {};
        ReadText(ini, "Channels", key, "", name);
        if (!name[0]) break;
        KChatChannelDef def;
        CopyText(def.name, name);
        def.textColor = ReadColor(ini, name, "TextColor", 2);
        def.borderColor = ReadColor(ini, name, "TextBorderColor", 4);
        def.otherTextColor = ReadColor(ini, name, "TextColorOrther", 2);
        def.otherBorderColor = ReadColor(ini, name, "TextBorderColorOrther", 4);
        for (int s = 0; s < 10; ++s) {
            std::snprintf(key, sizeof(key), "ShortName%d", s);
            ReadText(ini, name, key, "", def.shortNames[s]);
        }
        ReadText(ini, name, "FormatName", "", def.formatName);
        ReadText(ini, name, "MenuText", "", def.menuText);
        ReadText(ini, name, "DeactivateMenuText", def.menuText, def.closedMenuText);
        def.menuBkColor = ReadColor(ini, name, "MenuBkColor", 2);
        char file[128] = {};
        ReadText(ini, name, "MenuImage", "", file);
        def.menuImage = ChatRegisterPicture(file);
        ReadText(ini, name, "DeactivateMenuImage", "", file);
        def.closedMenuImage = file[0] ? ChatRegisterPicture(file) : def.menuImage;
        ReadText(ini, name, "TextImage", "", file);
        def.textImage = ChatRegisterPicture(file);
        ini->GetInteger(name, "NeverClose", 0, &def.neverClose);
        ReadText(ini, name, "Sound", "", def.sound);
        ini->GetInteger(name, "SendMsgInterval", 0, &def.sendInterval);
        // A negative interval would turn into a huge wait once QueueChannelMessage casts it to
        // unsigned.
        if (def.sendInterval < 0) def.sendInterval = 0;
        int num = 0;
        ini->GetInteger(name, "SendMsgNum", 0, &num);
        // One more than the number read, at most 10 as an unsigned number,
        // at least 1.
        uint32_t capacity = static_cast<uint32_t>(num) + 1u;
        // So 0 gives 1, 3 gives 4 and 20 gives 10; -1 wraps to 0 and is raised to 1, while -5
        // wraps to a huge number and is cut to 10.
        if (capacity > 10u) capacity = 10u;
        if (capacity == 0u) capacity = 1u;
        def.sendCapacity = static_cast<int>(capacity);
        m_Defs.push_back(def);
    }
    char wanted[32] = {};
    ReadText(ini, "Channels", "DefaultChannel", "", wanted);
    for (size_t i = 0; i < m_Defs.size(); ++i)
        if (wanted[0] && std::strcmp(m_Defs[i].name, wanted) == 0) {
            m_DefaultChannel = static_cast<int>(i);
            break;
        }
    ReadText(ini, "Channels", "DefaultChannelSendName", m_SystemSender, m_SystemSender);
}

const KChatChannelDef* KChatChannels::GetDefinition(int index) const {
    return index >= 0 && index < GetDefinitionCount() ? &m_Defs[static_cast<size_t>(index)] : nullptr;
}

// --- format names -----------------------------------------------------------------

KChatTagValues KChatChannels::CollectTagValues() {
    KChatTagValues values;
    iCoreShell* shell = App().CoreOrNull();
    if (!shell) return values;
    // Out of a team (answer 0) there is no team channel to listen to.
    int32_t team[6] = {};
    if (CoreTeam::Info(*shell, team, 0) && team[3] >= 0)
        values.team = std::to_string(team[3]);
    KUiRoleBasics basics{};
    CoreQuery::PlayerBaseInfo(*shell, &basics, 0);
    values.faction = std::to_string(basics.byClass);
    if (basics.uTerritoryId) values.territory = std::to_string(basics.uTerritoryId);
    // Only the low byte counts: 0x0103 gives "3" and 0x0100 gives no battle.
    if (basics.wTaskValue & 0xFF) values.battle = std::to_string(basics.wTaskValue & 0xFF);
    return values;
}

// Copies plain characters and puts a value in place of each bracketed tag: with team 12,
// "A<Team#>B" becomes "A12B". On failure out may hold the part expanded so far, so callers must
// test the result first.
bool KChatChannels::ExpandFormatName(const char* format, const KChatTagValues& values, std::string* out) {
    out->clear();
    if (!format) return false;
    // Indexed by kind. The last two kinds have no value, so as bracketed tags they make the
    // expansion fail; written without brackets they are copied as plain text.
    const std::string* tagValues[kChatKindCount] = {&values.team, &values.faction, &values.territory,
                                                    &values.battle, nullptr, nullptr};
    for (const char* p = format; *p; ++p) {
        if (*p == '>') continue;
        if (*p != '<') {
            out->push_back(*p);
            continue;
        }
        const char* end = std::strchr(p + 1, '>');
        if (!end || end - (p + 1) > 31) return false;
        const std::string tag(p + 1, end);
        const std::string* value = nullptr;
        bool known = false;
        for (int k = 0; k < kChatKindCount; ++k)
            if (plat::CompareNoCase(tag.c_str(), kChatKindNames[k]) == 0) {
                known = true;
                value = tagValues[k];
                break;
            }
        if (!known || !value || value->empty()) return false;
        *out += *value;
        p = end;
    }
    // 31 characters and a terminator fill the name field of SendSubscribe, so AddChannel compares
    // the same cut name that was asked for.
    if (out->size() > 31) out->resize(31);
    return true;
}

// --- entries ----------------------------------------------------------------------

const KChatChannels::Entry* KChatChannels::GetEntry(int index) const {
    return index >= 0 && index < GetChannelCount() ? &m_Entries[static_cast<size_t>(index)] : nullptr;
}

int KChatChannels::GetChannelId(int index) const {
    const Entry* e = GetEntry(index);
    return e ? e->id : -1;
}

int KChatChannels::GetChannelIndexById(int id) const {
    for (size_t i = 0; i < m_Entries.size(); ++i)
        if (m_Entries[i].id == id) return static_cast<int>(i);
    return -1;
}

int KChatChannels::GetChannelIndexByName(const char* name) const {
    if (!name) return -1;
    for (size_t i = 0; i < m_Entries.size(); ++i) {
        const KChatChannelDef* def = GetDefinition(m_Entries[i].def);
        if (def && std::strcmp(def->name, name) == 0) return static_cast<int>(i);
    }
    return -1;
}

const char* KChatChannels::GetChannelName(int index) const {
    const Entry* e = GetEntry(index);
    const KChatChannelDef* def = e ? GetDefinition(e->def) : nullptr;
    return def ? def->name : nullptr;
}

int KChatChannels::IsChannelOpen(int index) const {
    const Entry* e = GetEntry(index);
    return e ? e->open : 0;
}

// Searches the unexpanded format names of the bound entries, so the answer does not depend on the
// player's present team or battle. The first match wins, and IsChannelOfKind therefore says 1 for
// that entry alone.
int KChatChannels::FindKindChannel(int kind) const {
    if (kind < 0 || kind >= kChatKindCount) return -1;
    for (size_t i = 0; i < m_Entries.size(); ++i) {
        const KChatChannelDef* def = GetDefinition(m_Entries[i].def);
        if (def && std::strstr(def->formatName, kChatKindNames[kind])) return static_cast<int>(i);
    }
    return -1;
}

int KChatChannels::IsChannelOfKind(int index, int kind) const {
    return index >= 0 && FindKindChannel(kind) == index ? 1 : 0;
}

int KChatChannels::GetChannelCostKind(int id) const {
    const int index = GetChannelIndexById(id);
    return index < 0 ? 255 : m_Entries[static_cast<size_t>(index)].costKind;
}

// Gives 0 for a bad index or a neverClose channel, even when asked to open it, and 1 when the
// channel is in the wanted state. Packet and notice go out only on a change.
int KChatChannels::SetChannelOpen(int index, int open) {
    if (index < 0 || index >= GetChannelCount()) return 0;
    Entry& e = m_Entries[static_cast<size_t>(index)];
    const KChatChannelDef* def = GetDefinition(e.def);
    if (def && def->neverClose) return 0;
    const uint8_t flag = open ? 1 : 0;
    if (e.open == flag) return 1;
    e.open = flag;
    SendChannelOpen(e.id, flag);
    if (def) {
        static std::string opened, closed;
        std::string text = flag ? std::string(def->menuText) + Tcvn(" M\u1edf ", opened)
                                : std::string(def->closedMenuText) + Tcvn(" \u0110\u00f3ng", closed);
        ChatShowSystemText(text.c_str());
    }
    return 1;
}

void KChatChannels::SubscribeAllChannels() {
    const KChatTagValues values = CollectTagValues();
    for (int d = 0; d < GetDefinitionCount(); ++d) SubscribeChannel(d, values);
}

// Only asks; the entry appears when AddChannel is called with the granted name. A channel already
// bound is skipped, and so is one whose tag has no value now, such as a team tag without a team.
void KChatChannels::SubscribeChannel(int d, const KChatTagValues& values) {
    const KChatChannelDef* def = GetDefinition(d);
    if (!def || !def->formatName[0]) return;
    if (GetChannelIndexByName(def->name) >= 0) return;
    std::string name;
    if (!ExpandFormatName(def->formatName, values, &name) || name.empty()) return;
    SendSubscribe(name);
}

void KChatChannels::RemoveChannelOfKind(int kind) {
    if (kind < 0 || kind > 4) return;
    const int index = FindKindChannel(kind);
    if (index < 0) return;
    const Entry& e = m_Entries[static_cast<size_t>(index)];
    // The close packet must go before the erase, which ends the life of e. Erasing also drops the
    // messages still queued and moves later entries down one index, so an index held across this
    // call may mean another channel.
    if (e.open) SendChannelOpen(e.id, 0);
    m_Entries.erase(m_Entries.begin() + index);
}

// Expands the format names afresh with present values, so a name granted for a team the player has
// since left finds no definition and is ignored.
void KChatChannels::AddChannel(const char* name, int id, int costKind) {
    if (!name || id == -1) return;
    const KChatTagValues values = CollectTagValues();
    for (int d = 0; d < GetDefinitionCount(); ++d) {
        const KChatChannelDef& def = m_Defs[static_cast<size_t>(d)];
        if (!def.formatName[0]) break;
        std::string expanded;
        if (!ExpandFormatName(def.formatName, values, &expanded) || expanded.empty() || expanded != name) continue;
        if (GetChannelIndexById(id) < 0) {
            Entry e;
            e.id = id;
            e.costKind = static_cast<uint8_t>(costKind);
            e.open = 1;
            e.def = d;
            // Set back by one interval so that the first message need not wait: at 50000 with
            // interval 3000 it is 47000, and the elapsed 3000 leaves a delay of 0.
            e.lastSend = UiGetCurrentTime() - static_cast<uint32_t>(def.sendInterval);
            m_Entries.push_back(std::move(e));
        }
        SendChannelOpen(id, 1);
        return;
    }
}

// --- the flood queue --------------------------------------------------------------

int KChatChannels::QueueChannelMessage(int id, const char* text, int length) {
    // Gives the wait in milliseconds, or -1 when the message is refused.
    const int index = GetChannelIndexById(id);
    if (index < 0 || !text || length <= 0 || length > kChatMessageMax) return -1;
    Entry& e = m_Entries[static_cast<size_t>(index)];
    const KChatChannelDef* def = GetDefinition(e.def);
    if (!def || static_cast<int>(e.queue.size()) >= def->sendCapacity) return -1;
    // A record is its due time, its length and its text; one that does not
    // fit in what is left of the buffer is refused like a full queue.
    const int record = 8 + length;
    // The longest message takes 1544 bytes, so six fit (9264) and a seventh is refused even where
    // sendCapacity allows ten.
    if (e.queueUsed + record > kChatQueueBytes) return -1;
    const uint32_t now = UiGetCurrentTime();
    const uint32_t elapsed = now - e.lastSend;
    const uint32_t interval = static_cast<uint32_t>(def->sendInterval);
    // What is left of the interval since the last send, plus one interval for each message ahead:
    // with interval 3000, last send 1000 ago and one waiting, 2000 + 3000 = 5000.
    const uint32_t delay =
        (elapsed > interval ? 0u : interval - elapsed) + interval * static_cast<uint32_t>(e.queue.size());
    e.queue.push_back({now + delay, std::string(text, static_cast<size_t>(length))});
    e.queueUsed += record;
    return static_cast<int>(delay);
}

// Queues the message and tells the player what to expect. A delay of 0 shows nothing, yet the text
// still leaves only at the next DrainQueues; a refusal for another cause, such as an over-long
// text, also shows the queue-full text.
void KChatChannels::SendChannelMessage(int id, const char* text, int length) {
    if (id == -1 || !text || length <= 0) return;
    const int delay = QueueChannelMessage(id, text, length);
    if (delay < 0) {
        ChatShowSystemText(QueueFullText().c_str());
    } else if (delay > 0) {
        std::string message = DelayText();
        const size_t at = message.find("%d");
        // Rounded up to whole seconds: 1 ms shows 1, 1001 ms shows 2.
        if (at != std::string::npos) message.replace(at, 2, std::to_string((delay + 999) / 1000));
        ChatShowSystemText(message.c_str());
    }
}

void KChatChannels::DrainQueues() {
    // Each pass takes one due message and scans again from the first entry, until no queue has a
    // due one in front.
    for (;;) {
        const uint32_t now = UiGetCurrentTime();
        Entry* due = nullptr;
        // Only the front needs a look, as messages are queued in order of due time. The signed
        // difference survives a clock wrap: now 5 and due 0xFFFFFFFB give 10, which is due.
        for (Entry& e : m_Entries)
            if (!e.queue.empty() && static_cast<int32_t>(now - e.queue.front().due) >= 0) {
                due = &e;
                break;
            }
        if (!due) return;
        const Queued message = due->queue.front();
        due->queue.erase(due->queue.begin());
        // Must take off the same 8 + length that QueueChannelMessage added.
        due->queueUsed -= 8 + static_cast<int>(message.text.size());
        due->lastSend = now;
        // The cost is checked at the moment of sending, and a message that fails is not queued
        // again; lastSend has moved all the same.
        if (App().HasCore() && CoreAction::CheckChatCost(App().Core(), due->costKind, 1) == 0)
            SendChannelPacket(due->id, due->costKind, message.text.data(), static_cast<int>(message.text.size()));
    }
}

// --- packets ----------------------------------------------------------------------

void KChatChannels::SendChannelPacket(int id, int costKind, const char* text, int length) {
    if (length < 0 || length > kChatMessageMax) return;
    std::vector<uint8_t> p;
    const uint32_t n = static_cast<uint32_t>(length);
    p.push_back(251);
    // This length counts every byte after the leading 251, itself included; the one after 34
    // follows the same rule. For 5 bytes of text they are 22 and 19, and the packet is 23 bytes.
    Put16(p, n + 17);
    p.push_back(34);
    Put16(p, n + 14);
    Put32(p, 0xFFFFFFFFu);
    p.push_back(1);
    Put32(p, static_cast<uint32_t>(id));
    p.push_back(static_cast<uint8_t>(costKind));
    Put16(p, n);
    p.insert(p.end(), text, text + length);
    SendBytes(p);
}

// Same length rule as the channel packet, with a zero-padded 32-byte name where that one has the
// byte 1, the id and the cost kind: 5 bytes of text give lengths 48 and 45.
void KChatChannels::SendPrivatePacket(const char* target, const char* text, int length) {
    if (!target || length < 0 || length > kChatMessageMax) return;
    std::vector<uint8_t> p;
    const uint32_t n = static_cast<uint32_t>(length);
    p.push_back(251);
    Put16(p, n + 43);
    p.push_back(33);
    Put16(p, n + 40);
    Put32(p, 0xFFFFFFFFu);
    char name[32] = {};
    CopyText(name, target);
    p.insert(p.end(), name, name + sizeof(name));
    Put16(p, n);
    p.insert(p.end(), text, text + length);
    SendBytes(p);
}

// Only sends; the entry's open flag is the caller's to keep in step.
void KChatChannels::SendChannelOpen(int id, int open) {
    std::vector<uint8_t> p{250};
    Put16(p, 12);
    p.push_back(5);
    p.push_back(36);
    Put32(p, static_cast<uint32_t>(id));
    Put32(p, open ? 1u : 0u);
    SendBytes(p);
}

// The name field is 32 bytes however short the name, so the length is fixed: 2 for itself, 2 code
// bytes and 32 make 36.
void KChatChannels::SendSubscribe(const std::string& name) {
    std::vector<uint8_t> p{250};
    Put16(p, 36);
    p.push_back(5);
    p.push_back(33);
    char padded[32] = {};
    CopyText(padded, name.c_str());
    p.insert(p.end(), padded, padded + sizeof(padded));
    SendBytes(p);
}
