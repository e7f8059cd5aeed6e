// Shared between the runtime core and the old-name library layer.
#pragma once

#include "scriptrun/Scriptrun.h"

namespace scriptrun::detail {

// Old status code for a Lua 5.1 status.
int ToOldStatus(int status51);

// Marks the state as inside a protected call of this library while alive.
class ProtectedScope {
public:
    explicit ProtectedScope(lua_State* L);
    ~ProtectedScope();
    ProtectedScope(const ProtectedScope&) = delete;
    ProtectedScope& operator=(const ProtectedScope&) = delete;

private:
    const void* key_;
};
bool IsProtected(lua_State* L);

// Passes msg to the script's _ERRORMESSAGE (when it is a function) inside a
// protected call; errors there are dropped.
void CallErrorMessage(lua_State* L, const char* msg);

// The value raised to pass an error on without a further report.
void PushSilentError(lua_State* L);
bool IsSilentError(lua_State* L, int idx);

// Loads a chunk from a file (null = standard input), refusing precompiled
// chunks and skipping a first line that starts with '#'.  Pushes the function
// (status 0) or the error message (5.1 status; LUA_ERRFILE + 1 for a file that
// cannot be opened).  Runs no _ERRORMESSAGE.
int LoadFileChunk(lua_State* L, const char* filename);
// Same for a buffer.
int LoadBufferChunk(lua_State* L, const char* buff, size_t size, const char* name);

// Status used by LoadFileChunk for a file that cannot be opened or read.
constexpr int kFileError = LUA_ERRERR + 1;

// Full collection after a memory error, unless the host collects in steps of
// its own (lua4_sethostcollects); never raises.
void CollectAfterMemoryError(lua_State* L);
bool HostCollects(lua_State* L);

// Opens a Lua 5.1 library through a call, as the 5.1 openers require.
void OpenLibrary(lua_State* L, lua_CFunction opener, const char* name);

// Reports native work to the state's work meter (lua4_setworkmeter): false
// when the meter says the work must stop.
bool ChargeWork(lua_State* L, size_t units);
// Whether the state has a work meter (else every charge passes).
bool HasWorkMeter(lua_State* L);
// Ends the running native function with an error once the meter has said
// stop: passed on silently inside lua4_call (the meter's owner reports it),
// else raised with the message.
[[noreturn]] void StopWork(lua_State* L, const char* message);
// Charges work that is about to be done; stops as above when refused.
void ChargeOrStop(lua_State* L, size_t units);

// Marks the thread as the one running script functions while alive (for a
// state opened by lua_open): the thread whose count hook fires early when
// the state makes a block larger than any it holds.
class RunningScope {
public:
    explicit RunningScope(lua_State* L);
    ~RunningScope();
    RunningScope(const RunningScope&) = delete;
    RunningScope& operator=(const RunningScope&) = delete;

private:
    void* budget_ = nullptr;
    lua_State* saved_ = nullptr;
};

// Registers the old tag functions (newtag, settag, tag, settagmethod,
// gettagmethod, copytagmethods) and hooks (setcallhook, setlinehook).
void OpenTagsAndHooks(lua_State* L);
// Puts the script's call and line hooks back beside a hook that the host set
// on the state since; nothing when the script set none.  Never raises.
void KeepScriptHooks(lua_State* L);

// Sets the pattern functions of the string library table at the index.
void ReplacePatternFunctions(lua_State* L, int table);

// Put the library functions whose work grows with their arguments behind
// charges to the work meter: those of the string library table at the index
// (not the pattern functions), of the global table library, of the base
// library's globals, and of the global math library.  The coroutine
// functions that resume keep the running thread known.
void ChargeStringFunctions(lua_State* L, int table);
void ChargeTableFunctions(lua_State* L);
void ChargeBaseFunctions(lua_State* L);
void ChargeMathFunctions(lua_State* L);

}  // namespace scriptrun::detail
