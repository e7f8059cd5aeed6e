/*
 * Carries a typed line from the chat bar's state to the channel queue or a private packet.
 * ChatSendInput stores the line in the history, offers it to command routing, works out the
 * target, and then passes the message through the filter and the add-in event before encoding it
 * and swapping in faces and links. Each stage can end the send, and whether the input is then
 * cleared or kept tells the player if the line was consumed. Scripts have a shorter path that
 * shares the filter and the event line. KChatBarState holds what lasts between sends: current
 * entry, partners, history and links.
 */
#include "windows/chat/KChatSend.h"

#include <cstring>
#include "platform/CRuntime.h"

#include "context/KAppContext.h"
#include "engine/KEncodeText.h"
#include "platform/TextEncoding.h"
#include "services/KUiContext.h"
#include "services/UiScript.h"
#include "services/UiScriptText.h"
#include "ui/UiServices.h"
#include "windows/chat/KChatChannels.h"
#include "windows/chat/KChatFaces.h"

namespace {

// The reply to a line the filter refuses, converted from UTF-8 to the game's TCVN3 code page once,
// on the first call.
const std::string& FilterRefusedText() {
    static const std::string s = plat::Utf8ToGame(
        "Xin vui l\u00f2ng kh\u00f4ng s\u1eed d\u1ee5ng t\u1eeb ng\u1eef kh\u00f4ng th\u00edch h\u1ee3p trong "
        "th\u01b0!",
        plat::CodePage::Tcvn3);
    return s;
}

// The word after a one-byte prefix up to the first blank (at most 31
// characters) and the rest after that blank.
void SplitPrefixed(const std::string& line, std::string* word, std::string* rest) {
    // The search starts behind the prefix: "/An hello" gives "An" and "hello", while "/An" gives
    // "An" and an empty rest.
    const size_t blank = line.find(' ', 1);
    *word = line.substr(1, blank == std::string::npos ? std::string::npos : blank - 1);
    if (word->size() > 31) word->resize(31);
    *rest = blank == std::string::npos ? std::string() : line.substr(blank + 1);
}

bool PassesFilter(const KChatBarState* bar, const std::string& text) {
    // Without a bar or a filter function everything passes; with one, only the result 1 does.
    if (!bar || !bar->checkText) return true;
    return bar->checkText(text.c_str()) == 1;
}

}  // namespace

std::string ChatEventLine(bool privateLine, const char* name, const std::string& text) {
    std::string line = ScriptCall(privateLine ? "Say" : "Chat", {name ? name : "", text});
    // An overlong event line becomes an empty string, which both senders treat as a refusal.
    if (line.size() > 1023) return std::string();
    return line;
}

int ChatAddRecentPlayer(const KChatChannels& channels, KChatBarState& bar, const char* name) {
    // The player's own name is refused, so nobody becomes their own whisper partner.
    if (!name || !name[0] || IsSelfPlayerName(name)) return -1;
    // A name that belongs to a channel definition never takes a partner slot; the caller gets that
    // channel's index instead.
    for (int d = 0; d < channels.GetDefinitionCount(); ++d)
        if (std::strcmp(channels.GetDefinition(d)->name, name) == 0) return channels.GetChannelIndexByName(name);
    // Partners follow the channels in the combined index: with 6 channels, the partner in slot 2
    // has index 8.
    const int base = channels.GetChannelCount();
    for (int i = 0; i < kChatRecentMax; ++i)
        if (std::strcmp(bar.recent[i], name) == 0) return base + i;
    int slot = 0;
    while (slot < kChatRecentMax && bar.recent[slot][0]) ++slot;
    if (slot == kChatRecentMax) {
        // With all ten slots taken, the oldest partner drops out and the others move down one, so
        // their combined indexes fall by one as well.
        std::memmove(bar.recent[0], bar.recent[1], sizeof(bar.recent[0]) * (kChatRecentMax - 1));
        slot = kChatRecentMax - 1;
    }
    std::strncpy(bar.recent[slot], name, sizeof(bar.recent[slot]) - 1);
    bar.recent[slot][sizeof(bar.recent[slot]) - 1] = '\0';
    return base + slot;
}

void ChatSendInput(KChatChannels& channels, KChatBarState& bar, bool skipRouting) {
    std::string line = bar.input.substr(0, 511);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
    if (line.empty()) return;
    // Stored before routing and checks, so commands and refused lines can also be called back with
    // the history.
    bar.history.Store(line);
    if (!skipRouting && RouteChatCommand(line.c_str())) {
        bar.input.clear();
        return;
    }
    if (!App().HasCore()) return;

    // The target.
    bool privateLine = false;
    int channel = -1;
    std::string target, message;
    if (line[0] == '/') {
        privateLine = true;
        SplitPrefixed(line, &target, &message);
    } else if (line[0] == '&') {
        SplitPrefixed(line, &target, &message);
        // A channel's short name, compared without regard to case, is replaced by its full name,
        // which the index lookup and the event line then use.
        for (int d = 0; d < channels.GetDefinitionCount(); ++d) {
            const KChatChannelDef* def = channels.GetDefinition(d);
            for (const auto& shortName : def->shortNames)
                if (shortName[0] && plat::CompareNoCase(shortName, target.c_str()) == 0) target = def->name;
        }
        channel = channels.GetChannelIndexByName(target.c_str());
        if (channel < 0) {
            // A recent partner's name: the combined index of the partner,
            // which has no channel id, so nothing is sent.
            for (int i = 0; i < kChatRecentMax; ++i)
                if (bar.recent[i][0] && target == bar.recent[i]) channel = channels.GetChannelCount() + i;
        }
    } else {
        message = line;
        // Only a channel can take an unprefixed line. With a partner or nothing current, the
        // channel of kind 4 is used, the last one if there are several.
        channel = bar.current >= 0 && bar.current < channels.GetChannelCount() ? bar.current : -1;
        if (channel < 0)
            for (int i = 0; i < channels.GetChannelCount(); ++i)
                if (channels.IsChannelOfKind(i, 4)) channel = i;
        const char* name = channels.GetChannelName(channel);
        target = name ? name : "";
    }

    // The game masters' command prefix goes only to their channel.
    if (!privateLine && message.size() > 3 && !channels.IsChannelOfKind(channel, 5) && message[0] == '?' &&
        (message[1] == 'g' || message[1] == 'G') && (message[2] == 'm' || message[2] == 'M')) {
        // The line is wiped here, whereas a refusal by the filter below leaves the text in place
        // to be edited.
        bar.input.clear();
        return;
    }
    if (!PassesFilter(&bar, message)) {
        ChatShowSystemText(FilterRefusedText().c_str());
        return;
    }
    // Filter and add-ins see the plain message without its prefix, before any encoding; a
    // broadcast result of 0 stops the send and keeps the input.
    const std::string event = ChatEventLine(privateLine, target.c_str(), message);
    if (event.empty() || App().UiContext().BroadcastEvent(event.c_str()) == 0) return;

    const plat::CodePage cp = UiSystem()->TextCodePage();
    std::string encoded = message;
    int length = TEncodeText(encoded.data(), static_cast<int>(encoded.size()), cp);
    // Control codes 2 to 5 are cleared while the buffer still holds only the player's text; what
    // the face and link steps add comes afterwards and is left alone.
    for (int code = 2; code <= 5; ++code) length = TClearSpecialCtrlInEncodedText(encoded.data(), length, code, cp);
    char converted[kChatMessageMax];
    length = ChatFaces_Convert(converted, sizeof(converted), encoded.data(), length, cp);
    const std::string linked =
        bar.links.Apply(std::string(converted, static_cast<size_t>(length)), kChatMessageMax);
    // Fits because Apply cuts its result at kChatMessageMax, the size of this buffer.
    std::memcpy(converted, linked.data(), linked.size());
    length = static_cast<int>(linked.size());

    if (!privateLine) {
        const int id = channels.GetChannelId(channel);
        if (id == -1) return;
        channels.SetChannelOpen(channel, 1);
        // A bare channel name, such as "&abc", has an empty message: nothing is queued, yet the
        // channel is opened and becomes current.
        if (length > 0) channels.SendChannelMessage(id, converted, length);
        bar.input.clear();
        bar.current = channel;
        return;
    }
    if (IsSelfPlayerName(target.c_str())) return;
    if (length > 0) KChatChannels::SendPrivatePacket(target.c_str(), converted, length);
    // Done even when the message was empty, so "/An" alone is enough to make An the current
    // partner.
    const int recent = ChatAddRecentPlayer(channels, bar, target.c_str());
    if (recent < 0) return;
    bar.current = recent;
    // The prefix is put back so that the next line typed goes to the same partner.
    bar.input = "/" + target + " ";
}

std::string ChatEncodeScriptText(const char* text, int length) {
    if (!text || length <= 0) return std::string();
    char converted[kChatMessageMax];
    const plat::CodePage cp = UiSystem()->TextCodePage();
    // Faces are converted before encoding, the reverse of typed lines, so the picture tags and the
    // script's own markup are encoded together.
    int n = ChatFaces_Convert(converted, sizeof(converted), text, length, cp);
    n = TEncodeText(converted, n, cp);
    return std::string(converted, static_cast<size_t>(n > 0 ? n : 0));
}

// --- history and links ----------------------------------------------------------

void KChatHistory::Store(const std::string& line) {
    // Overwrites the oldest of the eight lines once the ring is full; storing also ends any
    // browsing.
    lines[next] = line.substr(0, 511);
    next = static_cast<uint8_t>((next + 1) % kSize);
    offset = 0;
}

bool KChatHistory::Older(std::string* out) {
    const int wanted = offset - 1;
    if (wanted < -kSize) return false;
    // Adding kSize keeps the index from going negative: with next = 3, offset -1 reads slot 2, the
    // newest, and -8 reads slot 3, the oldest.
    const std::string& line = lines[(next + wanted + kSize) % kSize];
    if (line.empty()) return false;
    *out = line;
    offset = static_cast<int8_t>(wanted);
    return true;
}

bool KChatHistory::Newer(std::string* out) {
    const int wanted = offset + 1;
    // Stepping past the newest line, or pressing Down when not browsing, empties the input and
    // still counts as a change.
    if (wanted >= 0) {
        out->clear();
        offset = 0;
        return true;
    }
    const std::string& line = lines[(next + wanted + kSize) % kSize];
    if (line.empty()) return false;
    *out = line;
    offset = static_cast<int8_t>(wanted);
    return true;
}

namespace {

void ReplaceFirst(std::string& text, const char* label, const char* tag) {
    // An empty label would match at position 0 and put the tag in front of the text.
    if (!label[0] || !tag[0]) return;
    const size_t at = text.find(label);
    if (at != std::string::npos) text.replace(at, std::strlen(label), tag);
}

}  // namespace

std::string KChatInputLinks::Apply(const std::string& text, size_t limit) {
    std::string out = text;
    char label[192], tag[1024];
    // A link whose label the player has deleted or altered finds no match and adds nothing to the
    // line.
    if (pos.mapId > 0 && pos.GetDisplayText(label, sizeof(label)) && pos.ToTag(tag, sizeof(tag)) > 0)
        ReplaceFirst(out, label, tag);
    // Once one slot is in use both are tried; the name test skips a slot that holds no item.
    if (itemCount >= 1)
        for (KItemLinkData& item : items)
            if (item.name[0] && item.GetDisplayText(label, sizeof(label)) && item.ToTag(tag, sizeof(tag)) > 0)
                ReplaceFirst(out, label, tag);
    if (chr.name[0] && chr.GetDisplayText(label, sizeof(label)) && chr.ToTag(tag, sizeof(tag)) > 0)
        ReplaceFirst(out, label, tag);
    if (out.size() > limit) out.resize(limit);
    return out;
}

int ChatSendEvent(const KChatBarState* bar, const char* text, int length, const char* target, int channel) {
    // Without a bar the line counts as accepted, with neither filter nor event.
    if (!bar) return 1;
    const std::string message(text ? text : "", text && length > 0 ? static_cast<size_t>(length) : 0);
    if (!message.empty() && !PassesFilter(bar, message)) return 0;
    // A negative channel marks a private line, which makes the event Say instead of Chat.
    const std::string event = ChatEventLine(channel < 0, target, message);
    if (event.empty()) return 0;
    return App().UiContext().BroadcastEvent(event.c_str()) == 0 ? 0 : 1;
}
