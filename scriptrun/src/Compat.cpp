// The library openers: each opens a Lua 5.1 library and adds the global
// function names that the game's older scripts call, with their old
// behaviour where it differs from the 5.1 function of the same purpose.
#include <climits>
#include <cstdio>
#include <cstring>

#include "Internal.h"

using namespace scriptrun::detail;

namespace {

// ---- messages ------------------------------------------------------------

int Alert(lua_State* L) {
    size_t len = 0;
    const char* s = luaL_checklstring(L, 1, &len);
    // The charge comes before the write, so a refused one prints nothing. The added 1 makes an
    // empty message cost one unit.
    ChargeOrStop(L, 1 + len);
    // Written by length, so a message with zero bytes inside comes out whole.
    std::fwrite(s, 1, len, stderr);
    std::fflush(stderr);
    return 0;
}

// Pushes the error value at idx as text.
void PushMessageText(lua_State* L, int idx) {
    // The result can always be joined with lua_concat, which would raise an error on a nil, table
    // or similar value. A string or number is pushed as a copy, and the value at idx stays in
    // place.
    if (lua_type(L, idx) == LUA_TSTRING || lua_type(L, idx) == LUA_TNUMBER)
        lua_pushvalue(L, idx);
    else
        lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, idx));
}

// Default _ERRORMESSAGE: "error: <message>\n" through _ALERT.
int ErrorMessage(lua_State* L) {
    // Looked up by name at each report, so a script that replaces _ALERT receives the messages.
    // When it is not a function the message is dropped.
    lua_getglobal(L, "_ALERT");
    if (!lua_isfunction(L, -1)) return 0;
    lua_pushliteral(L, "error: ");
    PushMessageText(L, 1);
    lua_pushliteral(L, "\n");
    lua_concat(L, 3);
    lua_call(L, 1, 0);
    return 0;
}

// _ERRORMESSAGE once the debug library is open: the message and a traceback.
int ErrorMessageTraceback(lua_State* L) {
    lua_getglobal(L, "_ALERT");
    if (!lua_isfunction(L, -1)) return 0;
    lua_pushliteral(L, "error: ");
    // The traceback function was stored when the debug library was opened, so a script that later
    // changes the debug table does not affect error reports.
    lua_pushvalue(L, lua_upvalueindex(1));  // debug.traceback
    PushMessageText(L, 1);
    // Level 1 would be this handler itself; level 2 starts the traceback at whatever called it.
    lua_pushinteger(L, 2);
    lua_call(L, 2, 1);
    // lua_concat below needs text, so any other result is replaced by the plain message.
    if (!lua_isstring(L, -1)) {
        lua_pop(L, 1);
        PushMessageText(L, 1);
    }
    lua_pushliteral(L, "\n");
    lua_concat(L, 3);
    lua_call(L, 1, 0);
    return 0;
}

// exit never ends the process.
int Exit(lua_State*) {
    // Control goes back to the script, so the statements after an exit call still run.
    for (int i = 0; i < 3; ++i) std::fputs(LUA4_EXIT_LINE, stdout);
    std::fflush(stdout);
    return 0;
}

// ---- tables ----------------------------------------------------------------

// Entries of a table looked at between two charges to the work meter.
constexpr int kEntriesPerCharge = 256;

// Size of a table: its field n when that is a number, else its largest
// numeric key (every entry is looked at).
int GetN(lua_State* L, int t) {
    // t must be an absolute index: the key pushed here would shift a relative one. Access is raw,
    // so no metamethod runs.
    lua_pushliteral(L, "n");
    lua_rawget(L, t);
    double n = 0;
    // The type is tested, not convertibility: a field n holding the string "3" does not count and
    // the keys are scanned instead.
    if (lua_type(L, -1) == LUA_TNUMBER) {
        n = lua_tonumber(L, -1);
        lua_pop(L, 1);
    } else {
        lua_pop(L, 1);
        lua_pushnil(L);
        int seen = 0;
        while (lua_next(L, t)) {
            // Charged by the batch: at most one batch goes uncharged.
            if (++seen % kEntriesPerCharge == 0) ChargeOrStop(L, kEntriesPerCharge);
            lua_pop(L, 1);
            // With the value popped, the key is on top, where lua_next needs it for the next step.
            // As n starts at 0, zero and negative keys have no effect.
            if (lua_type(L, -1) == LUA_TNUMBER && lua_tonumber(L, -1) > n) n = lua_tonumber(L, -1);
        }
    }
    // Written as a negation so that a NaN in field n also gives 0.
    if (!(n > 0)) return 0;
    // The cap leaves room for the n + 1 that TInsert computes, which would overflow at INT_MAX.
    // Fractions are cut off: a largest key of 2.5 gives 2.
    return n >= INT_MAX - 1 ? INT_MAX - 1 : static_cast<int>(n);
}

int Getn(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_pushinteger(L, GetN(L, 1));
    return 1;
}

// Stores the size in field n of the table at stack index 1. From then on GetN takes it from there
// and no longer scans the keys.
void SetN(lua_State* L, int n) {
    lua_pushliteral(L, "n");
    lua_pushinteger(L, n);
    lua_rawset(L, 1);
}

int TInsert(lua_State* L) {
    // tinsert(t, v) appends and tinsert(t, pos, v) inserts. With a single argument, the check of
    // index 2 below raises the argument error.
    int v = lua_gettop(L);  // the last argument is the value
    luaL_checktype(L, 1, LUA_TTABLE);
    int n = GetN(L, 1);
    int pos = v == 2 ? n + 1 : luaL_checkint(L, 2);
    // The values from pos up move up one.
    ChargeOrStop(L, 1 + (pos <= n ? static_cast<size_t>(static_cast<long long>(n) - pos + 1) : 0));
    SetN(L, n + 1);
    // Goes from the top down so that no value is overwritten before it has moved. With n = 3 and
    // pos = 2, slot 3 goes to 4 and slot 2 to 3, and then the new value goes into slot 2.
    for (; n >= pos; --n) {
        lua_rawgeti(L, 1, n);
        lua_rawseti(L, 1, n + 1);
    }
    lua_pushvalue(L, v);
    lua_rawseti(L, 1, pos);
    return 0;
}

int TRemove(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    int n = GetN(L, 1);
    // An empty table gives no result and is left as it was, without a field n being written.
    if (n <= 0) return 0;
    int pos = luaL_optint(L, 2, n);
    // The values above pos move down one.
    ChargeOrStop(L, 1 + (pos < n ? static_cast<size_t>(static_cast<long long>(n) - pos) : 0));
    SetN(L, n - 1);
    // The removed value is pushed before the loop overwrites its slot, and it stays on the stack
    // as the result.
    lua_rawgeti(L, 1, pos);
    // Goes upwards, the reverse of TInsert. With n = 4 and pos = 2, slot 3 goes to 2 and slot 4 to
    // 3, and then slot 4 is cleared.
    for (; pos < n; ++pos) {
        lua_rawgeti(L, 1, pos + 1);
        lua_rawseti(L, 1, pos);
    }
    lua_pushnil(L);
    lua_rawseti(L, 1, n);
    return 1;
}

// ---- globals ---------------------------------------------------------------

// Pushes the global table of the calling script function.
void PushCallerGlobals(lua_State* L) {
    lua_Debug ar;
    // Level 1 is the function that called the running native one. When there is no such level, or
    // it is a native function, the thread's global table is used instead.
    if (lua_getstack(L, 1, &ar) && lua_getinfo(L, "f", &ar)) {
        if (!lua_iscfunction(L, -1)) {
            lua_getfenv(L, -1);
            lua_remove(L, -2);
            return;
        }
        lua_pop(L, 1);
    }
    lua_pushthread(L);
    lua_getfenv(L, -1);
    lua_remove(L, -2);
}

// globals([t]): gives the global table; with t, makes t the global table of
// the calling function and of the running thread.
int Globals(lua_State* L) {
    // Fetched before any change, so globals(t) returns the table that was in force until now. It
    // stays on top of the stack because the steps below pop what they push.
    PushCallerGlobals(L);
    if (!lua_isnoneornil(L, 1)) {
        luaL_checktype(L, 1, LUA_TTABLE);
        lua_Debug ar;
        // The caller's environment decides where its own global names are looked up; changing the
        // thread alone would not affect a function that already exists.
        if (lua_getstack(L, 1, &ar) && lua_getinfo(L, "f", &ar)) {
            lua_pushvalue(L, 1);
            lua_setfenv(L, -2);
            lua_pop(L, 1);
        }
        // The thread's table serves lua_getglobal, getfenv(0) in the script text below, and chunks
        // loaded later.
        lua_pushthread(L);
        lua_pushvalue(L, 1);
        lua_setfenv(L, -2);
        lua_pop(L, 1);
    }
    return 1;
}

int CollectGarbage(lua_State* L) {
    // The old form takes an optional threshold; collect fully for it.
    if (lua_isnoneornil(L, 1) || lua_type(L, 1) == LUA_TNUMBER) {
        lua_gc(L, LUA_GCCOLLECT, 0);
        return 0;
    }
    int n = lua_gettop(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    // The stock function has to lie beneath its arguments for lua_call. The call removes them all,
    // so what is left on the stack is its results.
    lua_insert(L, 1);
    lua_call(L, n, LUA_MULTRET);
    return lua_gettop(L);
}

// ---- running code ------------------------------------------------------------

int PassResults(lua_State* L, int status, int oldtop) {
    // Indexed by the old status code: 3 gives nil and "syntax error". PassResults turns other
    // codes outside the table into plain "error".
    static const char* const kNames[] = {"ok",           "run-time error", "file error",
                                         "syntax error", "memory error",   "error in error handling"};
    if (status == 0) {
        int n = lua_gettop(L) - oldtop;
        if (n > 0) return n;
        // A script tells failure by a nil first result, so a chunk that returns nothing still
        // needs a value that is not nil.
        lua_pushlightuserdata(L, nullptr);  // one result to tell success
        return 1;
    }
    lua_settop(L, oldtop);
    lua_pushnil(L);
    lua_pushstring(L, status >= 0 && status <= 5 ? kNames[status] : "error");
    return 2;
}

int DoString(lua_State* L) {
    size_t len = 0;
    const char* s = luaL_checklstring(L, 1, &len);
    const char* name = luaL_optstring(L, 2, s);
    // Fixes the stack at two slots whether or not a name was given, so that surplus arguments are
    // not counted as results. Both strings stay on the stack, which keeps their pointers valid
    // during the call.
    lua_settop(L, 2);
    return PassResults(L, lua_dobuffer(L, s, len, name), 2);
}

int DoFile(lua_State* L) {
    const char* name = luaL_optstring(L, 1, nullptr);
    lua_settop(L, 1);
    return PassResults(L, lua_dofile(L, name), 1);
}

int LoadString(lua_State* L) {
    size_t len = 0;
    const char* s = luaL_checklstring(L, 1, &len);
    const char* name = luaL_optstring(L, 2, s);
    if (LoadBufferChunk(L, s, len, name) == 0) return 1;
    // The error message is on top; the nil goes beneath it, so the script receives nil, message.
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
}

int LoadFile(lua_State* L) {
    const char* name = luaL_optstring(L, 1, nullptr);
    if (LoadFileChunk(L, name) == 0) return 1;
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
}

// call(f, args [, mode [, errhandler]]): calls f with args[1..getn(args)].
// Mode "x": an error gives nil instead of passing the error on.  errhandler
// stands in for _ERRORMESSAGE during the call.
int Call(lua_State* L) {
    const char* options = luaL_optstring(L, 3, "");
    luaL_checktype(L, 2, LUA_TTABLE);
    int n = GetN(L, 2);
    // Stays 0 when no handler is given; otherwise it is the stack index of the saved
    // _ERRORMESSAGE.
    int err = 0;
    if (!lua_isnoneornil(L, 4)) {
        lua_getglobal(L, "_ERRORMESSAGE");
        err = lua_gettop(L);
        lua_pushvalue(L, 4);
        lua_setglobal(L, "_ERRORMESSAGE");
    }
    // Taken after the old handler is saved, so that value lies below the mark and is not returned
    // as a result.
    int oldtop = lua_gettop(L);
    luaL_checkstack(L, n + 2, "too many arguments");
    lua_pushvalue(L, 1);
    // Goes by the count, not up to the first nil: {1, nil, 3, n = 3} passes three arguments, the
    // second nil.
    for (int i = 1; i <= n; ++i) lua_rawgeti(L, 2, i);
    int status = lua4_call(L, n, LUA_MULTRET);
    // Done before the status is looked at, so the old handler is back on success as well as on
    // failure.
    if (err != 0) {
        lua_pushvalue(L, err);
        lua_setglobal(L, "_ERRORMESSAGE");
    }
    if (status != 0) {
        if (std::strchr(options, 'x')) {
            lua_pushnil(L);
            return 1;
        }
        lua4_error(L, nullptr);  // pass the error on, already reported
        lua_pushnil(L);
        return 1;
    }
    if (std::strchr(options, 'p')) return luaL_error(L, "obsolete option `p' in `call'");
    return lua_gettop(L) - oldtop;
}

// ---- io ------------------------------------------------------------------

bool ValidOpenMode(const char* mode) {
    // The test for an empty mode is needed because strchr also finds the terminating zero.
    if (!mode || mode[0] == '\0' || !std::strchr("rwa", mode[0])) return false;
    const char* p = mode + 1;
    // The order is fixed: "r+b" passes and "rb+" does not.
    if (*p == '+') ++p;
    if (*p == 'b') ++p;
    return *p == '\0';
}

// io.open restricted to the standard modes: other mode letters of the C
// library change what opening a file does.
int SafeOpen(lua_State* L) {
    luaL_checkstring(L, 1);
    const char* mode = luaL_optstring(L, 2, "r");
    if (!ValidOpenMode(mode)) return luaL_argerror(L, 2, "invalid mode");
    lua_settop(L, 2);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushvalue(L, 1);
    // Index 2 is nil when the script gave no mode, so the resolved one, "r" by default, is passed.
    lua_pushstring(L, mode);
    // All results are handed on, so a failed open still gives the script nil, the message and the
    // error number.
    lua_call(L, 2, LUA_MULTRET);
    return lua_gettop(L) - 2;
}

// ---- old names defined in script text ------------------------------------------

const char kBaseCode[] = R"LUA(
local next, rawget, rawset, type, getfenv, tsort, tconcat, loadstring, getn =
  next, rawget, rawset, type, getfenv, table.sort, table.concat, loadstring, getn
rawgettable, rawsettable = rawget, rawset
function sort(t, comp)
  local n = getn(t)
  if n == #t then return tsort(t, comp) end
  local tmp = {}
  for i = 1, n do tmp[i] = rawget(t, i) end
  tsort(tmp, comp)
  for i = 1, n do rawset(t, i, tmp[i]) end
end
function foreach(t, f)
  for k, v in next, t do
    local r = f(k, v)
    if r ~= nil then return r end
  end
end
function foreachi(t, f)
  for i = 1, getn(t) do
    local r = f(i, rawget(t, i))
    if r ~= nil then return r end
  end
end
function foreachvar(f)
  for k, v in next, getfenv(0) do
    local r = f(k, v)
    if r ~= nil then return r end
  end
end
function nextvar(name) return next(getfenv(0), name) end
function getglobal(name) return getfenv(0)[name] end
function setglobal(name, value) getfenv(0)[name] = value end
function load(reader, chunkname)
  local parts = {}
  while true do
    local piece = reader()
    if piece == nil or piece == "" then break end
    if type(piece) ~= "string" then error("reader function must return a string", 2) end
    parts[#parts + 1] = piece
  end
  return loadstring(tconcat(parts), chunkname or "=(load)")
end
)LUA";

// For a function that returns nil or false, the 5.1 gsub keeps the match, so the wrapper returns
// an empty string instead: gsub("abc", "b", function() end) gives "ac". A replacement that is a
// string or table goes through unchanged.
const char kStringCode[] = R"LUA(
local string, type = string, type
strlen, strsub, strlower, strupper, strchar, strrep, strbyte, format, strfind =
  string.len, string.sub, string.lower, string.upper, string.char, string.rep,
  string.byte, string.format, string.find
local sgsub = string.gsub
-- A replacement function whose result is not a string or number deletes the
-- match.
function gsub(s, pattern, repl, n)
  if type(repl) == "function" then
    local f = repl
    repl = function(...)
      local r = f(...)
      local tr = type(r)
      if tr == "string" or tr == "number" then return r end
      return ""
    end
  end
  return sgsub(s, pattern, repl, n)
end
)LUA";

// The global functions convert and the math table does not: sin(90) is 1, while math.sin still
// takes radians. mod is fmod, whose result has the sign of the first operand: mod(-5, 3) is -2,
// where the % operator gives 1.
const char kMathCode[] = R"LUA(
local m = math
local torad, todeg = m.rad, m.deg
local msin, mcos, mtan, masin, macos, matan, matan2 =
  m.sin, m.cos, m.tan, m.asin, m.acos, m.atan, m.atan2
PI = m.pi
-- Angles are in degrees.
function sin(x) return msin(torad(x)) end
function cos(x) return mcos(torad(x)) end
function tan(x) return mtan(torad(x)) end
function asin(x) return todeg(masin(x)) end
function acos(x) return todeg(macos(x)) end
function atan(x) return todeg(matan(x)) end
function atan2(y, x) return todeg(matan2(y, x)) end
abs, ceil, floor, mod, frexp, ldexp, sqrt, min, max, log, log10, exp, deg, rad, random, randomseed =
  m.abs, m.ceil, m.floor, m.fmod, m.frexp, m.ldexp, m.sqrt, m.min, m.max, m.log, m.log10,
  m.exp, m.deg, m.rad, m.random, m.randomseed
)LUA";

// The library's default files decide where read and write go; _INPUT and _OUTPUT are set along
// with them, but assigning to them redirects nothing. readfrom, writeto and appendto without a
// name close the current file, unless it is the standard one or closed already, and go back to the
// standard one. read stops at the first item that fails and returns the values so far with a final
// nil; the counts given to unpack keep that nil.
const char kIoCode[] = R"LUA(
local io, os, select, unpack = io, os, select, unpack
local iotype, open, input, output = io.type, io.open, io.input, io.output
local stdin, stdout, stderr = io.stdin, io.stdout, io.stderr
_STDIN, _STDOUT, _STDERR, _INPUT, _OUTPUT = stdin, stdout, stderr, stdin, stdout
local function isfile(x) return iotype(x) == "file" end
local function setinput(h) input(h) _INPUT = h end
local function setoutput(h) output(h) _OUTPUT = h end
function openfile(name, mode) return open(name, mode) end
function closefile(f) return f:close() end
local function redirect(name, mode, std, get, set)
  if name == nil then
    local cur = get()
    if cur ~= std and isfile(cur) then cur:close() end
    set(std)
    return 1
  end
  if isfile(name) then set(name) return name end
  local h, err = open(name, mode)
  if not h then return nil, err end
  set(h)
  return h
end
function readfrom(name) return redirect(name, "r", stdin, input, setinput) end
function writeto(name) return redirect(name, "w", stdout, output, setoutput) end
function appendto(name) return redirect(name, "a", stdout, output, setoutput) end
local spaces = { [" "] = true, ["\t"] = true, ["\n"] = true, ["\r"] = true, ["\f"] = true, ["\v"] = true }
local function readword(f)
  local c
  repeat c = f:read(1) until c == nil or not spaces[c]
  if c == nil then return nil end
  local w = c
  while true do
    c = f:read(1)
    if c == nil or spaces[c] then break end
    w = w .. c
  end
  return w
end
function read(...)
  local n = select("#", ...)
  local f, first = input(), 1
  if n >= 1 and isfile((...)) then f, first = (...), 2 end
  if first > n then return f:read("*l") end
  local out = {}
  for i = first, n do
    local fmt = select(i, ...)
    local v
    if fmt == "*w" or fmt == "*word" then v = readword(f) else v = f:read(fmt) end
    out[i - first + 1] = v
    if v == nil then return unpack(out, 1, i - first + 1) end
  end
  return unpack(out, 1, n - first + 1)
end
function write(...)
  local f, first = output(), 1
  if select("#", ...) >= 1 and isfile((...)) then f, first = (...), 2 end
  local ok, err = f:write(select(first, ...))
  if ok then return 1 end
  return nil, err
end
function seek(f, whence, offset) return f:seek(whence, offset) end
function flush(f)
  if f then return f:flush() end
  return output():flush()
end
remove, rename, tmpname, clock, date, getenv =
  os.remove, os.rename, os.tmpname, os.clock, os.date, os.getenv
)LUA";

// Errors in loading or running are raised, not returned, and end up in the protected call made by
// Open. The "=" at the start of the names makes Lua show the rest as it is in messages.
void RunChunk(lua_State* L, const char* code, const char* name) {
    if (luaL_loadbuffer(L, code, std::strlen(code), name) != 0) lua_error(L);
    lua_call(L, 0, 0);
}

void SetGlobalFunction(lua_State* L, const char* name, lua_CFunction f) {
    lua_pushcfunction(L, f);
    lua_setglobal(L, name);
}

int OpenBase(lua_State* L) {
    OpenLibrary(L, luaopen_base, "");
    // Opened together with base because kBaseCode takes table.sort and table.concat into locals.
    OpenLibrary(L, luaopen_table, LUA_TABLIBNAME);
    // Both charging steps come before kBaseCode runs; otherwise its locals would hold the
    // uncharged functions.
    ChargeBaseFunctions(L);
    ChargeTableFunctions(L);
    SetGlobalFunction(L, "_ALERT", Alert);
    SetGlobalFunction(L, "_ERRORMESSAGE", ErrorMessage);
    // This getn and the loadstring below must be set before kBaseCode runs, as it keeps both in
    // locals for sort, foreachi and load.
    SetGlobalFunction(L, "getn", Getn);
    SetGlobalFunction(L, "tinsert", TInsert);
    SetGlobalFunction(L, "tremove", TRemove);
    SetGlobalFunction(L, "call", Call);
    SetGlobalFunction(L, "dostring", DoString);
    SetGlobalFunction(L, "dofile", DoFile);
    SetGlobalFunction(L, "loadstring", LoadString);
    SetGlobalFunction(L, "loadfile", LoadFile);
    SetGlobalFunction(L, "globals", Globals);
    // The stock function becomes the upvalue to which CollectGarbage passes the calls it does not
    // handle itself.
    lua_getglobal(L, "collectgarbage");
    lua_pushcclosure(L, CollectGarbage, 1);
    lua_setglobal(L, "collectgarbage");
    RunChunk(L, kBaseCode, "=base");
    OpenTagsAndHooks(L);
    return 0;
}

int OpenIo(lua_State* L) {
    OpenLibrary(L, luaopen_io, LUA_IOLIBNAME);
    OpenLibrary(L, luaopen_os, LUA_OSLIBNAME);
    SetGlobalFunction(L, "exit", Exit);
    // os.exit is replaced as well, since the stock one would end the process.
    lua_getglobal(L, LUA_OSLIBNAME);
    lua_pushcfunction(L, Exit);
    lua_setfield(L, -2, "exit");
    // Nothing that starts a process or changes the process locale.
    lua_pushnil(L);
    lua_setfield(L, -2, "execute");
    lua_pushnil(L);
    lua_setfield(L, -2, "setlocale");
    lua_pop(L, 1);
    lua_getglobal(L, LUA_IOLIBNAME);
    lua_pushnil(L);
    lua_setfield(L, -2, "popen");
    // The stock open is taken off the table as the upvalue of SafeOpen, which then takes its
    // place. This must precede kIoCode, whose local open serves openfile, readfrom, writeto and
    // appendto.
    lua_getfield(L, -1, "open");
    lua_pushcclosure(L, SafeOpen, 1);
    lua_setfield(L, -2, "open");
    lua_pop(L, 1);
    RunChunk(L, kIoCode, "=io");
    return 0;
}

int OpenString(lua_State* L) {
    OpenLibrary(L, luaopen_string, LUA_STRLIBNAME);
    lua_getglobal(L, LUA_STRLIBNAME);
    // The index is passed as an absolute one, so it holds while the callee pushes values. The
    // table is changed in place, so method calls such as s:upper(), which look it up through the
    // string metatable, get the new functions too.
    ReplacePatternFunctions(L, lua_gettop(L));
    ChargeStringFunctions(L, lua_gettop(L));
    lua_pop(L, 1);
    // Run last, because strsub, format, gsub and the others copy whatever the table holds at this
    // moment.
    RunChunk(L, kStringCode, "=string");
    return 0;
}

int OpenMath(lua_State* L) {
    OpenLibrary(L, luaopen_math, LUA_MATHLIBNAME);
    // Comes before kMathCode so that the global min and max are the charged ones.
    ChargeMathFunctions(L);
    RunChunk(L, kMathCode, "=math");
    return 0;
}

int OpenDebug(lua_State* L) {
    OpenLibrary(L, luaopen_debug, LUA_DBLIBNAME);
    lua_getglobal(L, LUA_DBLIBNAME);
    lua_getfield(L, -1, "getinfo");
    lua_setglobal(L, "getinfo");
    lua_getfield(L, -1, "getlocal");
    lua_setglobal(L, "getlocal");
    lua_getfield(L, -1, "setlocal");
    lua_setglobal(L, "setlocal");
    // The traceback function becomes the handler's upvalue, and the handler replaces the plain one
    // that OpenBase registers.
    lua_getfield(L, -1, "traceback");
    lua_pushcclosure(L, ErrorMessageTraceback, 1);
    lua_setglobal(L, "_ERRORMESSAGE");
    lua_pop(L, 1);
    return 0;
}

void Open(lua_State* L, lua_CFunction opener) {
    if (!L) return;
    lua4_installbreak(L);
    // Keeps an error in an opener from reaching the host, which has no protected call of its own
    // here. The failure is only reported as text, and what the opener had registered by then
    // stays.
    if (lua_cpcall(L, opener, nullptr) != 0) {
        // Null when the error value is neither a string nor a number, hence the "?" below. The
        // text belongs to the value on the stack, so it is popped only after printing.
        const char* msg = lua_tostring(L, -1);
        lua_outerrmsg("script library failed to open: ");
        lua_outerrmsg(msg ? msg : "?");
        lua_outerrmsg("\n");
        lua_pop(L, 1);
    }
}

}  // namespace

extern "C" {
// Base has to be opened before the string and io libraries, whose script texts take type, select
// and unpack from the globals as they load. It also has to precede debug, or its plain
// _ERRORMESSAGE would overwrite the one with a traceback.
void lua_baselibopen(lua_State* L) { Open(L, OpenBase); }
void lua_iolibopen(lua_State* L) { Open(L, OpenIo); }
void lua_strlibopen(lua_State* L) { Open(L, OpenString); }
void lua_mathlibopen(lua_State* L) { Open(L, OpenMath); }
void lua_dblibopen(lua_State* L) { Open(L, OpenDebug); }
}
