// The user interface's own script state: the command table that binds key
// combinations to script lines (hot keys), the function aliases of slash
// commands, the per-character saved bindings and the lines of add-ins.
//
// Three environments run lines:
//  - the UI environment (hot keys, slash commands, "\ui\autoexec.lua"): the
//    UI functions and the base, string and math libraries, without any file,
//    process or module loading function;
//  - the replay of saved bindings: only AddCommand, RegisterFunctionAlias,
//    SetPhrase and AddBlackList;
//  - add-in lines: only the add-in functions (events and add-in units).
// Every line runs under a work budget (script instructions, allocations and
// the work of the library and host functions it calls, charged before they
// work) and a time limit, so a looping line ends with an error instead of
// hanging the game; a call that would cost more than is left ends the line
// before it starts.  Once spent, the budget stays spent until the line
// returns, whatever catches the error.  The tables lines fill are capped, and
// so are the state's memory, its largest block and the count of blocks (the
// objects a collection walks).  After lines have run, the state is collected
// in steps at the start of each frame, charged to its budget, and never
// whole in one frame; a line that leaves the state well filled makes add-in
// lines wait for a collection cycle, unless the last one found it as full
// (what its lines keep: waiting frees nothing); before the main loop paints,
// it is collected at once.  Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class IIniFile;

struct KShortcutCommand {
    uint32_t uKey = 0;      // key | modifiers << 16; 0 = no key
    char szName[32] = {};   // at most 31 characters
    char szScript[128] = {};  // one UI script line, at most 127 characters
    uint32_t uMask = 0;     // hot-key contexts
};

constexpr size_t SHORTCUT_COMMANDS_MAX = 1024;
constexpr size_t SHORTCUT_ALIASES_MAX = 256;

int UiScript_Init();
// Also ends the frames (for tests).
void UiScript_Exit();
// The main loop begins a frame at each paint: from the first on, the lines
// run between two frames share one frame's budget (8 ms, a million units).
// Add-in lines wait while UiScript_FrameHasRoom is false; one that starts
// gets a whole frame's budget of its own, whatever the lines before it left.
// The player's own lines (keys, chat commands) run on what the frame has
// left, and at least on a small budget of their own.
// A script file (Shortcut_LoadScript) and the saved lines replayed at login
// keep their own budget.
// A frame begins with a step of the owed collection (UiScript_BeginFrame):
// its time is the first the frame's budget pays.  Gives whether add-in lines
// waited for the collection (they may go on once it is done).
bool UiScript_BeginFrame();
// False also while add-in lines wait for a collection.
bool UiScript_FrameHasRoom();
// While add-in lines wait for a collection, runs it on what is left of the
// frame's script time, up to the end of the cycle they wait for: gives
// whether they may go on (UiScript_FrameHasRoom).
bool UiScript_CollectForWaitingLines();
// Whether the state still owes the collector a cycle since the last line.
bool UiScript_CollectionOwed();
// The clock lines are timed with, in microseconds; null: the steady clock.
void UiScript_SetClock(int64_t (*nowUs)());
int Shortcut_LoadScript(const char* file);

int RunUiScript(const char* text);
// How an add-in line that did not run to its end failed.
enum class KLineFailure { None, Syntax, Run, Memory };
struct KAddinLineEnd {
    bool stopped = false;  // its budget ran out
    KLineFailure failure = KLineFailure::None;  // else, its error
    std::string message;  // the error's text, on one line of at most 240 bytes and "..."
};
// An add-in's line, run in the add-in environment; registrations made by it
// bind to the connection (non-zero) that sent it.  With `end` given, the
// caller learns how the line ended and reports it itself (nothing is written
// for it here); without, a stop is written to standard error as "script
// line ran too long", and an error as the script's _ERRORMESSAGE does.
int RunAddinLine(const char* text, intptr_t connection, KAddinLineEnd* end = nullptr);
// Bytes the UI script state holds now (0 before it exists).
size_t UiScript_MemoryInUse();
// A line from a WM_COPYDATA message: an add-in line without a connection.
int RunScriptLine(const char* text);
int RouteChatCommand(const char* line);
int RunSlashCommand(const char* text);
// The call a slash command expands to ("" when it has no words or does not
// fit in 511 bytes).
std::string ExpandSlashCommand(const char* text);

int Shortcut_Execute(int key, int modifiers);
int Shortcut_ExecuteWithArgs(int key, int modifiers, int x, int y);
// The cursor of the running mouse hot key; false outside one.
bool Shortcut_GetMousePos(int* x, int* y);

// -1 for a record that could never run (no key and no name; no context
// and no name, no script or the name of an earlier record) or when the
// table is full.
int Shortcut_Add(const KShortcutCommand& record);
int Shortcut_Remove(int index);
void Shortcut_ClearCommands();
void Shortcut_ClearAll();
int Shortcut_GetCount();
const KShortcutCommand* Shortcut_Get(int index);
int Shortcut_FindByKey(uint32_t combination, uint32_t mask);
int Shortcut_FindByKeyInContext(uint32_t combination);
int Shortcut_FindByName(const char* name, uint32_t mask);
int Shortcut_FindByKeyText(const char* name);
int Shortcut_FindCommand(const char* script);
uint32_t Shortcut_GetKey(int index);
const char* Shortcut_GetKeyText(int index);

uint32_t Shortcut_GetContext();
void Shortcut_SetContext(uint32_t value);

// 0 also when the alias map is full and the alias is new.
int Shortcut_RegisterAlias(const char* alias, const char* function, int count,
                           const std::vector<std::string>& defaults);
// The function, count and defaults of an alias; false when unknown.
bool Shortcut_GetAlias(const char* alias, std::string* function, int* count, std::vector<std::string>* defaults);

int Shortcut_Save(IIniFile* settings);
int Shortcut_LoadSaved(IIniFile* settings);

int IsSelfPlayerName(const char* name);
