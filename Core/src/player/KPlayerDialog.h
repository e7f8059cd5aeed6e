// Script dialogues, UI messages and notices: what the server and the
// client's scripts ask the interface to show, the answers that wait for the
// user, and the server's clock.
#pragma once

#include <cstddef>
#include <cstdint>

class KPlayer;

// A UI message (S2C_SCRIPT_DIALOG, or built by a client script function):
// the header fields and the data they announce.
struct KUiMessage {
    uint8_t target = 0;   // 0 the interface, 1 a user-interface script
    uint8_t kind = 0;     // dialogue 0-2, talk 3, task note 4, system message 5, news 6-7, music 12
    uint8_t count = 0;    // options, talk parts or news form
    uint8_t byId = 0;     // the text is a string-resource id
    uint8_t answer = 0;   // an answer is wanted
    int32_t lastPart = 0;
    const uint8_t* data = nullptr;
    int dataLength = 0;
};
// Reads a record of `size` bytes laid out as the message (id byte first);
// false when the header is short or the data length claims more bytes than
// the record holds.
bool g_ParseUiMessage(const uint8_t* record, size_t size, KUiMessage& out);

// A notice (S2C_NOTICE, or AskString / AskNumber).
struct KUiNotice {
    uint8_t type = 0;
    uint8_t sub = 0;
    int8_t small = 0;
    uint8_t flag = 0;
    uint32_t value = 0;
    const uint8_t* data = nullptr;
    int dataLength = 0;
};
bool g_ParseUiNotice(const uint8_t* record, size_t size, KUiNotice& out);

// The records the interface receives.
struct KUiDialogOption {
    char text[256];
    int32_t value;
};
struct KUiDialogHeader {
    char text[512];
    int32_t encodedLength;
    int32_t optionCount;
};
static_assert(sizeof(KUiDialogOption) == 260 && sizeof(KUiDialogHeader) == 520);

struct KUiNewsRecord {
    int32_t form;  // 0 plain, 1 counted, 2 timed
    char text[512];
    int32_t encodedLength;
};
static_assert(sizeof(KUiNewsRecord) == 520);

struct KUiTaskNote {
    char text[256];
    int32_t encodedLength;
    int32_t value;
};
static_assert(sizeof(KUiTaskNote) == 264);

struct KUiTextInput {
    char text[32];
    int32_t small;
    int32_t sub;
    int32_t value;
};

// The answers the user owes; each is set by one request and cleared by the
// one answer it admits.  They survive the player's reset.
struct KUiPending {
    int dialog = 0;
    int options = 0;
    int message = 0;
    int textInput = 0;
    int wheel = 0;
    int giveItem = 0;
};
extern KUiPending g_UiPending;

// The server's clock as its last time notice set it.
struct KServerClock {
    int64_t localTime = 0;
    int64_t serverTime = 0;
    int32_t difference = 0;
    int32_t calendarOffset = 0;
};
extern KServerClock g_ServerClock;
// The server's current time in seconds (0 before it sent one).
int64_t g_ServerNow();

// The progress timer's record (notice type 9).
extern uint8_t g_ProcessTimerRecord[60];

// Runs `function` of a user-interface script for the player.  Only scripts
// inside "\script\ui\" with a plain identifier as function are run; 0 when
// refused or when the call failed.
int g_RunUiScript(KPlayer& player, const char* path, const char* function);
// A music file the server names: only inside "\music\".
bool g_IsMusicPath(const char* path);

// The player's side.
void g_OnServerUiMessage(KPlayer& player, const KUiMessage& message);
// A record built by a client script (skipped when null or byte 7 is 1).
void g_OnScriptUiMessage(KPlayer& player, const uint8_t* record, size_t size);

// The player's handler of notices: the server's (S2C_NOTICE) and the records
// the scripts' AskString and AskNumber build.
class KPlayerNotice {
public:
    explicit KPlayerNotice(KPlayer* owner) : m_pOwner(owner) {}
    // The whole message; dropped when its data length runs past it.
    void OnServerRequest(const uint8_t* packet, size_t size);
    // Skipped when null, short or byte 6 is 1.
    void OnScriptRequest(const uint8_t* record, size_t size);

private:
    void Show(const KUiNotice& notice);

    KPlayer* m_pOwner;
};

// The 45-byte answer record: {u8 0x5D, u32 player id, u32 tick, i32 value,
// 32 bytes text}.
constexpr int UI_ANSWER_SIZE = 45;
