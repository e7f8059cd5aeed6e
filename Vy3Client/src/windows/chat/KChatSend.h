// The path of a line typed into the chat input, from Enter to the packet:
// command routing, the target (a private line after '/', a named channel
// after '&', else the current channel), the game-master guard, the chat
// filter, the add-in event line, encoding, face shortcuts and the channel
// queue or the private packet.  Also the recent whisper partners.
#pragma once

#include <cstdint>
#include <string>

#include "ui/KChatLinks.h"

class KChatChannels;

constexpr int kChatRecentMax = 10;

// The last 8 lines sent, in a ring, browsed from the newest backwards.
struct KChatHistory {
    static constexpr int kSize = 8;
    std::string lines[kSize];
    int8_t offset = 0;  // 0 not browsing, -1 the newest line .. -8 the oldest
    uint8_t next = 0;   // the slot of the next line stored

    void Store(const std::string& line);
    // Up: an older line; Down: a newer one, or an empty input past the
    // newest.  False when nothing changes (no older line, an empty slot).
    bool Older(std::string* out);
    bool Newer(std::string* out);
};

// The links put into the input: what their labels stand for when the line
// is sent.  The records stay until new links replace them.
struct KChatInputLinks {
    KPosLinkData pos;
    KItemLinkData items[2];
    int itemCount = 0;  // 0..2 item slots used
    KCharLinkData chr;

    // The first occurrence of each link's label ("[...]") in the text
    // becomes its tag: the position, the item slots (while one is used),
    // the character.  The result is cut at `limit` bytes.
    std::string Apply(const std::string& text, size_t limit);
};

struct KChatBarState {
    std::string input;      // the input line
    int current = -1;       // combined index: channels, then recent partners
    char recent[kChatRecentMax][32] = {};
    // The chat filter: 1 when the text may be sent.
    int (*checkText)(const char* text) = nullptr;
    KChatHistory history;
    KChatInputLinks links;
};

// Adds a whisper partner; its combined index, -1 when refused.
int ChatAddRecentPlayer(const KChatChannels& channels, KChatBarState& bar, const char* name);

// Sends the input line; skipRouting while Control is held.  The input is
// cleared when the line was taken and kept otherwise.
void ChatSendInput(KChatChannels& channels, KChatBarState& bar, bool skipRouting);

// A line sent by a script: 0 when the chat filter or an add-in refuses it.
int ChatSendEvent(const KChatBarState* bar, const char* text, int length, const char* target, int channel);

// A line a script sends: face shortcuts become picture tags and the markup
// is encoded, within the chat's 1,536 bytes.
std::string ChatEncodeScriptText(const char* text, int length);

// The add-in event line: Chat("channel", "text") or Say("target", "text"),
// both texts quoted so that they stay data.
std::string ChatEventLine(bool privateLine, const char* name, const std::string& text);
