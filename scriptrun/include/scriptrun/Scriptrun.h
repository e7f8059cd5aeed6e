// Scriptrun: the game's script runtime.
//
// The runtime is the Lua 5.1 virtual machine with a layer that gives the game
// code and its scripts the older interface they were written for:
//   * status codes 0..5 and type codes 0..5 of the old interface,
//   * compile-only loading, a protected execute call, the stack-top query,
//     output hooks and table setters by name and by index,
//   * the old global function names of the base, string, math, io and debug
//     libraries (getn, tinsert, strsub, strfind, floor, readfrom, ...),
//   * script errors that never end the process (see "Errors" below).
//
// Errors
//   lua_execute / lua4_call run their function under a protected call whose
//   message handler passes the error text to the script's _ERRORMESSAGE
//   global.  The default _ERRORMESSAGE writes "error: <text>\n" through the
//   _ALERT global, which writes to the standard error stream.
//
//   An error with no protected call active runs the "break" routine:
//   _ERRORMESSAGE("unable to recover; exiting\n") unless it is a memory error,
//   then, when the error file (lua4_seterrorfile, default "luaerror.txt",
//   environment SCRIPTRUN_ERROR_FILE) opens for appending, the line
//   "LUA ERROR!!!!!!!!!!!!!!!!!!!!!!!!!! breakrun\n" goes to the standard
//   output and to that file.  Then:
//     - lua4_error() called by a native function returns to its caller;
//     - an error raised inside the virtual machine (a failing metamethod, a
//       failed allocation, lua_error from native code called outside any
//       protected call) leaves the failing API call by throwing
//       scriptrun::BreakRun.  The operation does not complete (a failed
//       allocation never hands out a block).  The state stays usable, but
//       its stack is emptied down to the error value.  Every function of
//       this header catches it and reports a status instead.
//   The process never ends because of a script.
//
// Booleans: the old interface has no boolean type; comparisons gave 1 or nil.
// lua4_type therefore reports true as a number and false as nil, and
// lua4_isnumber/lua4_tonumber read true as 1.  Light user data and
// coroutines report as user data.
//
// Tags: newtag, settag, tag, settagmethod, gettagmethod and copytagmethods
// work on metatables.  A tag is a metatable of its own; its methods are the
// metatable's fields, so "gettable" and "settable" apply, as "index" does, to
// keys the table does not hold.  Methods of the events "gc", "getglobal" and
// "setglobal" are refused with an error.
//
// Hooks: setcallhook(f) calls f("call") and f("return") as functions start and
// end, setlinehook(f) calls f(line) for each new line; nil removes the hook,
// the old function is given back.  They share the state's debug hook with the
// host's: a hook that the host sets keeps its events and instruction count,
// and counts the hook functions' instructions too (they run in a thread of
// their own); each hook call is charged to the work meter.
//
// Precompiled chunks (first byte 27) are refused with status 3: old bytecode
// cannot load and new bytecode is not verified by the loader.  The script
// functions loadstring, loadfile, load, dofile and dostring refuse them too.
#pragma once

#include <stddef.h>

extern "C" {
#include <lua.h>
#include <lauxlib.h>
#include <lualib.h>
}

#include <exception>

// Names of the old interface that the Lua 5.1 headers define as macros.
#undef lua_open
#undef lua_dofile
#undef lua_dostring
#undef lua_dobuffer

// Status codes.
#define LUA4_OK 0
#define LUA4_ERRRUN 1
#define LUA4_ERRFILE 2
#define LUA4_ERRSYNTAX 3
#define LUA4_ERRMEM 4
#define LUA4_ERRERR 5

// Type codes.
#define LUA4_TNONE (-1)
#define LUA4_TUSERDATA 0
#define LUA4_TNIL 1
#define LUA4_TNUMBER 2
#define LUA4_TSTRING 3
#define LUA4_TTABLE 4
#define LUA4_TFUNCTION 5

// The line written by the break routine (45 characters).
#define LUA4_BREAKRUN_LINE "LUA ERROR!!!!!!!!!!!!!!!!!!!!!!!!!! breakrun\n"
// The line that the script function exit writes three times.
#define LUA4_EXIT_LINE "LUASCRIPT_ERROR!!!!!FROM io_exit!!!!!!111\n"

extern "C" {

// ---- state -------------------------------------------------------------
// Opens a state with the error break installed and an allocation budget (see
// lua4_setmemorylimit).  The stack size is a hint; stacks grow as needed.
lua_State* lua_open(int stacksize);
// Allocation budget of each state opened afterwards, in bytes (0 = none).
// Default 256 MiB.  Past it an allocation fails and the script gets a
// memory error (status 4).
void lua4_setmemorylimit(size_t bytes);
// The allocation budget of one state opened by lua_open (0 = none); 0 for
// another state.
int lua4_setstatememorylimit(lua_State* L, size_t bytes);
// The largest single block (a string, a part of a table, a stack) one state
// opened by lua_open may allocate (0 = no limit, the default); past it an
// allocation fails.  0 for another state.
int lua4_setstateblocklimit(lua_State* L, size_t bytes);
// The most blocks one state opened by lua_open may hold at once (0 = no
// limit, the default): every object, string, table part and stack is a
// block, and a full collection walks them all, so this bounds its work.
// Past it an allocation of a new block fails.  0 for another state.
int lua4_setstateblockcountlimit(lua_State* L, size_t blocks);
// The blocks a state opened by lua_open holds now; 0 for another state.
size_t lua4_stateblockcount(lua_State* L);
// Whether the host of a state opened by lua_open runs its collector itself,
// in steps it paces (on: 1): a memory error is then not followed by a full
// collection, which walks every block the state holds at once.  Off by
// default.  0 for another state.
int lua4_sethostcollects(lua_State* L, int on);
// A bound on the largest block a state opened by lua_open holds now: at
// least its size and less than twice it (1023 when none reaches 1 KB); 0
// for another state.  When the state makes a block larger than any it
// holds, a count hook set on the thread that runs script functions (the
// thread of lua4_call, a coroutine resumed by coroutine.resume or a
// function of coroutine.wrap, a script hook function) fires before that
// thread's next instruction, so that a host that reads its clock more often
// while large blocks are held can tighten its count at once.
size_t lua4_largestblock(lua_State* L);
// Work meter of a state opened by lua_open: native work that runs no script
// instruction is reported to it, one unit per step of the pattern matcher,
// for each allocation that grows the state 16 units plus one per 16 bytes it
// grows by, and, before they work, what the library functions whose work
// grows with their arguments are about to do: about one unit for each byte
// they handle on their own (repeated, changed, escaped, parsed, written
// out), each value they push, move or look at, each comparison and each call
// of a script's function (sort, foreach), one per 16 bytes they copy or
// compare as a block (string.rep, lower, upper, reverse, sub, byte, char,
// format, tostring, tonumber, unpack, select, print, _ALERT, math.min and
// max, table.concat, insert, remove, sort, maxn, foreach, foreachi, and the
// older getn, tinsert and tremove).  The meter answers 0 to let the work go
// on; otherwise the function stops with an error before it works (passed on
// silently inside lua4_call) and allocations fail (a memory error).  Without
// a meter a pattern call still stops after 5 million steps.  Items of a
// pattern nest at most 200 deep.  Gives 0 for a state not opened by lua_open.
typedef int (*lua4_WorkMeter)(void* data, size_t units);
int lua4_setworkmeter(lua_State* L, lua4_WorkMeter meter, void* data);
// Path of the file that the break routine appends to.  Null restores the
// default ("luaerror.txt" in the working folder, or SCRIPTRUN_ERROR_FILE).
void lua4_seterrorfile(const char* path);
const char* lua4_geterrorfile(void);

// Installs the error break on a state that was not opened by lua_open (the
// library openers do this too).
void lua4_installbreak(lua_State* L);

// Library openers: each opens the Lua 5.1 library and registers the old
// global names of it.  lua_baselibopen also opens the table library, the
// defaults of _ALERT and _ERRORMESSAGE, the old tag functions and the old
// hooks (below); lua_iolibopen opens io and os less
// the functions that start processes or change the process locale.
void lua_baselibopen(lua_State* L);
void lua_iolibopen(lua_State* L);
void lua_strlibopen(lua_State* L);
void lua_mathlibopen(lua_State* L);
void lua_dblibopen(lua_State* L);

// ---- the additions --------------------------------------------------------
void lua_gettopindex(lua_State* L, int* pindex);
int lua_compilebuffer(lua_State* L, const char* buff, size_t size, const char* name);
int lua_compilefile(lua_State* L, const char* filename);
int lua_execute(lua_State* L);
int lua_outerrmsg(const char* msg);
int lua_outoutmsg(const char* msg);
int lua_setdebugout(void);
int Lua_GetValuesFromStack(lua_State* L, const char* format, ...);
int Lua_SetTable_IntFromId(lua_State* L, int index, int id, int value);
int Lua_SetTable_IntFromName(lua_State* L, int index, const char* name, int value);
int Lua_SetTable_DoubleFromId(lua_State* L, int index, int id, double value);
int Lua_SetTable_DoubleFromName(lua_State* L, int index, const char* name, double value);
int Lua_SetTable_StringFromId(lua_State* L, int index, int id, const char* value);
int Lua_SetTable_StringFromName(lua_State* L, int index, const char* name, const char* value);
int Lua_SetTable_CFunFromId(lua_State* L, int index, int id, lua_CFunction value);
int Lua_SetTable_CFunFromName(lua_State* L, int index, const char* name, lua_CFunction value);

// Compile, then execute on success.  Status codes as above.
int lua_dobuffer(lua_State* L, const char* buff, size_t size, const char* name);
int lua_dofile(lua_State* L, const char* filename);
int lua_dostring(lua_State* L, const char* str);

// ---- the old call and error semantics -------------------------------------
// Calls the function below nargs arguments, protected, keeping nresults
// results (LUA_MULTRET for all).  On error the message goes to _ERRORMESSAGE,
// function and arguments are removed and the status (1, 4 or 5) returned.
int lua4_call(lua_State* L, int nargs, int nresults);
// For native functions: raises msg (null = propagate without a further
// message) when a protected call of this library is active on the state;
// otherwise reports msg through _ERRORMESSAGE, runs the break routine and
// returns to the caller.
void lua4_error(lua_State* L, const char* msg);
// Type code of the value at idx (see above).
int lua4_type(lua_State* L, int idx);
int lua4_isnumber(lua_State* L, int idx);
lua_Number lua4_tonumber(lua_State* L, int idx);

}  // extern "C"

namespace scriptrun {
// Thrown out of a Lua API call that raised an error with no protected call
// active, after the break routine ran.
struct BreakRun : std::exception {
    explicit BreakRun(int s) : status(s) {}
    const char* what() const noexcept override { return "script error outside a protected call"; }
    int status;  // old status code (1, 4 or 5)
};
}  // namespace scriptrun
