// System messages and chat lines as the world library hands them to the
// user interface: the records, and the senders that every world module uses.
#pragma once

#include <cstddef>
#include <cstdint>

// A system message (NTF_SYSTEM_MESSAGE, first parameter); the optional extra
// data (second parameter) is `extraLength` bytes long.
struct KSysMsgRecord {
    char text[128];       // zero-terminated, at most 127 bytes
    uint32_t param;       // the sender's word; the interface stamps its time here
    uint8_t mode;         // 0 plain; else kept as an icon until answered
    uint8_t kind;         // what the answer is about
    uint8_t option;       // stored with the message
    uint8_t extraLength;  // bytes of extra data, 0 = none
};
static_assert(sizeof(KSysMsgRecord) == 136);
static_assert(offsetof(KSysMsgRecord, param) == 128);
static_assert(offsetof(KSysMsgRecord, extraLength) == 135);

// A chat line (NTF_MESSAGE_LINE) or a talk part: encoded text and its length.
struct KChatLineRecord {
    char text[512];      // encoded, zero-terminated
    char marker[64];     // 0 for chat lines; talk parts hold "??" and a zero
    uint16_t length;     // encoded length
    uint8_t lastFlag;
    uint8_t spare;
};
static_assert(sizeof(KChatLineRecord) == 580);
static_assert(offsetof(KChatLineRecord, length) == 576);

// Sends a system message; the text is cut to 127 bytes.  Mode 1 with kind 0
// is not sent.  Returns 1.
int g_ShowSystemMessage(const char* text, int mode = 0, int kind = 0, int option = 0, int extraLength = 0,
                        uint32_t param = 0);
// Sends a system message with extra data behind the record (at most 255
// bytes are announced; the data must hold extraLength bytes).  Returns 1.
int g_ShowSystemMessageEx(const char* text, int mode, int kind, int option, const void* extra, int extraLength,
                          uint32_t param = 0);
// Formats a plain system message (mode, kind, option, extra and param 0);
// the format is always one of the code's own texts.  A text longer than 127
// bytes is cut.  Returns 1.
int g_ShowSystemMessageF(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Formats a system message whose mode byte is given.  Returns 1.
int g_ShowSystemMessageModeF(int mode, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Encodes a chat line's markup and sends it; the text is cut to 511 bytes.
// Returns 1.
int g_ShowChatLine(const char* text);
// Writes a line of the pet log (NTF_PET_LOG with the pad 0..3): the local
// time "[hh:mm:ss]", a tab, the text (cut to 479 bytes) and a tab.  Returns 1.
int g_WritePetLog(const char* text, int pad);
