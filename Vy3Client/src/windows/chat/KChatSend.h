// The path of a line typed into the chat input, from Enter to the packet:
// command routing, the target (a private line after '/', a named channel
// after '&', else the current channel), the game-master guard, the chat
// filter, the add-in event line, encoding, face shortcuts and the channel
// queue or the private packet.  Also the recent whisper partners.
#pragma once

#include <string>

class KChatChannels;

constexpr int kChatRecentMax = 10;

struct KChatBarState {
    std::string input;      // the input line
    int current = -1;       // combined index: channels, then recent partners
    char recent[kChatRecentMax][32] = {};
    // The chat filter: 1 when the text may be sent.
    int (*checkText)(const char* text) = nullptr;
};

// Adds a whisper partner; its combined index, -1 when refused.
int ChatAddRecentPlayer(const KChatChannels& channels, KChatBarState& bar, const char* name);

// Sends the input line; skipRouting while Control is held.  The input is
// cleared when the line was taken and kept otherwise.
void ChatSendInput(KChatChannels& channels, KChatBarState& bar, bool skipRouting);

// A line sent by a script: 0 when the chat filter or an add-in refuses it.
int ChatSendEvent(const KChatBarState* bar, const char* text, int length, const char* target, int channel);

// The add-in event line: Chat("channel", "text") or Say("target", "text"),
// both texts quoted so that they stay data.
std::string ChatEventLine(bool privateLine, const char* name, const std::string& text);
