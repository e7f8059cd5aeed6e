// A system message as the system message centre takes it, and the one entry
// through which the game program's own code hands it a message.
#pragma once

#include <cstddef>
#include <cstdint>

// Passed as (record, extra data) to the centre's AddSystemMessage; the extra
// data (extraLength bytes, as a rule a player's name or record) lies beside
// the record, not in it.
struct KSysMsgLine {
    char text[128];       // zero-terminated; may carry chat markup
    uint32_t stamp;       // the centre writes the time it queued the message
    uint8_t group;        // 0 a plain line; 1..6 the icon group
    uint8_t kind;         // what opening the message does
    uint8_t priority;     // higher opens first (and a notice lives longer)
    uint8_t extraLength;  // bytes of extra data, 0..255
};
static_assert(sizeof(KSysMsgLine) == 136);
static_assert(offsetof(KSysMsgLine, stamp) == 128 && offsetof(KSysMsgLine, extraLength) == 135);

// The kinds of system messages: what opening one does.
enum KSysMsgKind : uint8_t {
    SMK_NOTICE = 1,        // goes away by itself after a while
    SMK_INFO_BOX = 2,      // its text in a message box
    SMK_LEVEL_UP = 3,      // the level-up window with the level record
    SMK_SKILLS = 4,        // the skills window
    SMK_STATUS = 5,        // the character panel and the skills window
    SMK_TEAM_INVITE = 6,   // questions answered to the world library ...
    SMK_TEAM_APPLY = 7,
    SMK_TEAM_MANAGER = 8,  // the team manager
    SMK_WHISPER = 9,       // private chat with the player named
    SMK_FRIEND_REQUEST = 10,
    SMK_TRADE_INVITE = 11,
    SMK_HAND_GAME_INVITE = 12,
    SMK_GUILD_INVITE = 14,
    SMK_GUILD_APPLY = 15,
    SMK_INLAY_CONFIRM = 16,  // asked at once, not kept
};

// Hands a message to the system message centre: the text (cut to 127
// bytes), its header bytes and the extra data (at most 255 bytes are
// taken).  False when the centre refused it or does not exist.
bool UiShowSystemMessage(const char* text, int group = 0, int kind = 0, int priority = 0,
                         const void* extra = nullptr, size_t extraLength = 0);
