/*
 * Wraps one Lua state: opens and closes it, compiles and runs script text, calls script functions
 * with a format string for the arguments, and moves values between C++ and the Lua stack. Running
 * code through the object needs both a state and the m_bRunning flag, while reading and pushing
 * values needs just the state. Init opens the standard libraries and must come before scripts that
 * use them. Results stay on the stack after a call, so callers note the top beforehand and put it
 * back, for instance with KScriptSafeCall. Operations such as lua_getglobal or lua_settable that
 * may raise run inside Guarded.
 */
#include "engine/KLuaScript.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/KDebug.h"
#include "engine/KStrBase.h"
#include "KScriptFile.h"

namespace {
// Runs an operation of the runtime that may raise a script error while no
// protected call is active: the runtime then leaves it by throwing BreakRun
// (after its own report), which ends here with `failed`.
template <class F, class R>
R Guarded(F&& f, R failed) {
    // The result type comes from `failed`, so each caller picks a value that its operation cannot
    // return itself. CallGlobalFunctionV uses -1, because 0 is a valid argument count there.
    try {
        return f();
    } catch (const scriptrun::BreakRun&) {
        return failed;
    }
}

// Turns a Lua number into an int without leaving the int range, since casting an out-of-range
// double is undefined behaviour. The fraction is cut off: 3e9 gives INT_MAX, and -2.7 gives -2.
int Saturate(double d) {
    // NaN must be caught first: it fails both comparisons below and would reach the cast.
    if (std::isnan(d)) return 0;
    if (d >= double(INT_MAX)) return INT_MAX;
    if (d <= double(INT_MIN)) return INT_MIN;
    return static_cast<int>(d);
}

// Accepts a null path, which is printed as empty text. DoFile asks for the debug log entry as
// well; IncludeFile does not.
void ReadFailed(const char* path, bool toLog) {
    std::printf("[Script] file %s read failed!\n", path ? path : "");
    std::fflush(stdout);
    if (toLog) g_DebugLog("[Script] file %s read failed!", path ? path : "");
}
}  // namespace

KLuaScript::KLuaScript() : KLuaScript(100) {}

// The argument is ignored, and the state is opened with a fixed size of 100. If opening fails, the
// object still exists but is not running, and a later Init tries again.
KLuaScript::KLuaScript(int) {
    m_LuaState = lua_open(100);
    if (m_LuaState) {
        m_bRunning = 1;
        m_szScriptName[0] = 0;
    } else {
        m_bRunning = 0;
        ScriptError(1);
    }
}

KLuaScript::~KLuaScript() { Exit(); }

// Reports to the Lua error output and to the debug log. The overload that also takes a status
// writes to the error output alone.
void KLuaScript::ScriptError(int code) {
    char buf[200];
    std::snprintf(buf, sizeof buf, "_ScriptError %d. (%s) \n", code, m_szScriptName);
    lua_outerrmsg(buf);
    size_t n = std::strlen(buf);
    // A long script name can cut the text before its newline, so the last character is tested
    // before it is removed.
    if (n && buf[n - 1] == '\n') buf[n - 1] = 0;  // the log ends its own lines
    g_DebugLogText(buf);
}

void KLuaScript::ScriptError(int code, int status) {
    char buf[200];
    std::snprintf(buf, sizeof buf, "_ScriptError %d:[%d] (%s) \n", code, status, m_szScriptName);
    lua_outerrmsg(buf);
}

// Reopens the state if Exit closed it or the constructor could not open it, and then opens the
// libraries. On a live state it just opens the libraries again. Returns 1 whenever a state exists.
int KLuaScript::Init() {
    if (!m_LuaState) {
        m_LuaState = lua_open(0);
        if (!m_LuaState) {
            ScriptError(1);
            m_bRunning = 0;
            return 0;
        }
        m_bRunning = 1;
        m_szScriptName[0] = 0;
        m_UserTag = 0;
    }
    // These calls run outside a protected call, so an error in one of them would otherwise leave
    // Init as an exception.
    lua_State* L = m_LuaState;
    Guarded([L] {
        lua_baselibopen(L);
        lua_iolibopen(L);
        lua_strlibopen(L);
        lua_mathlibopen(L);
        // Drops whatever the library openers left behind. Values pushed before Init are lost too.
        lua_settop(L, 0);
        return 1;
    }, 0);
    return 1;
}

// May be called repeatedly, since the pointer is cleared after closing. Text pointers obtained
// from GetStr belong to the state and must not be used after this.
void KLuaScript::Exit() {
    if (m_LuaState) lua_close(m_LuaState);
    m_LuaState = nullptr;
    m_bRunning = 0;
}

// Clears a flag that is tested before a call starts; code already running in the state is not
// interrupted. Returns 0 just for the combination of a set flag and no state.
int KLuaScript::Stop() {
    if (m_bRunning && !m_LuaState) return 0;
    m_bRunning = 0;
    return 1;
}

// Succeeds only on a stopped object that still has its state. After Exit, Init is the way back.
int KLuaScript::Resume() {
    if (m_bRunning || !m_LuaState) return 0;
    m_bRunning = 1;
    return 1;
}

void KLuaScript::SetScriptName(const char* name) { g_StrCpyLen(m_szScriptName, name, sizeof m_szScriptName); }

// Compiles without running. On success the compiled chunk stays on the stack for ExecuteCode; on
// failure the stack returns to its earlier height. It does not look at m_bRunning, so a stopped
// object can still compile.
int KLuaScript::LoadBuffer(const void* buffer, size_t size) {
    if (!m_LuaState) {
        ScriptError(3);
        return 0;
    }
    int top = lua_gettop(m_LuaState);
    // A null buffer is compiled as empty text, whatever size was given.
    const char* text = buffer ? static_cast<const char*>(buffer) : "";
    if (!buffer) size = 0;
    if (lua_compilebuffer(m_LuaState, text, size, nullptr) != 0) {
        lua_settop(m_LuaState, top);
        ScriptError(3);
        return 0;
    }
    return 1;
}

// Runs what LoadBuffer left on the stack, so an empty stack is refused before the runtime is
// entered.
int KLuaScript::ExecuteCode() {
    if (!m_bRunning || !m_LuaState) {
        ScriptError(4);
        return 0;
    }
    if (lua_gettop(m_LuaState) < 1) {
        ScriptError(4, 1);
        return 0;
    }
    if (lua_execute(m_LuaState) != 0) {
        ScriptError(4, 1);
        return 0;
    }
    return 1;
}

// Reads, compiles and runs a file in one step. The chunk is called with no arguments and no
// results, and the stack ends at its starting height on both success and failure.
int KLuaScript::DoFile(const char* path, int packageOnly) {
    if (!m_bRunning || !m_LuaState) {
        if (!m_LuaState) ReadFailed(path, true);
        ScriptError(20);
        return 0;
    }
    lua_State* L = m_LuaState;
    int top = lua_gettop(L);
    std::string content;
    if (!kscript::ReadScriptFile(path, packageOnly != 0, content)) {
        ReadFailed(path, true);
        return 0;
    }
    // The length is passed explicitly, so the content may hold zero bytes.
    int status = lua_compilebuffer(L, content.data(), content.size(), nullptr);
    if (status != 0) {
        lua_settop(L, top);
        ScriptError(status);
        return 0;
    }
    // DoCall finds the freshly compiled chunk on top of the stack. Its result is kept while the
    // stack is restored.
    int ok = DoCall(0, 0);
    lua_settop(L, top);
    return ok;
}

// Works on a raw state instead of this object's members, so a running script can include a file
// into its own state. The m_bRunning flag plays no part here, and errors go to the Lua error
// output rather than through ScriptError.
int KLuaScript::IncludeFile(lua_State* L, const char* path, int packageOnly) {
    if (!L) return 0;
    int top = lua_gettop(L);
    std::string content;
    if (!kscript::ReadScriptFile(path, packageOnly != 0, content)) {
        ReadFailed(path, false);
        return 0;
    }
    char buf[400];
    int result = 1;
    if (lua_compilebuffer(L, content.data(), content.size(), nullptr) != 0) {
        // The path cannot be null at this point, because ReadScriptFile refuses null and empty
        // paths.
        std::snprintf(buf, sizeof buf, "Include Script Error(%s)!\n", path);
        lua_outerrmsg(buf);
        result = 0;
    } else if (lua4_call(L, 0, 0) != 0) {
        std::snprintf(buf, sizeof buf, "Execute Script Error(%s)!\n", path);
        lua_outerrmsg(buf);
        result = 0;
    }
    lua_settop(L, top);
    return result;
}

// The script's entry point is its global function main, called without arguments or results.
int KLuaScript::Execute() {
    if (!m_bRunning || !m_LuaState) return 0;
    return CallFunction("main", 0, "");
}

// Pushes one value for each known format letter and returns how many were pushed. The variable
// arguments must match the letters in type and order. For "dsN" it takes an int and a string
// pointer, pushes three values and returns 3, because N stands for nil and consumes nothing.
int KLuaScript::PushArguments(const char* format, va_list args) {
    lua_State* L = m_LuaState;
    int count = 0;
    for (const char* f = format ? format : ""; *f; ++f) {
        // If the stack cannot grow, pushing ends here and the count covers what was pushed so far.
        if (!lua_checkstack(L, 2)) break;
        switch (*f) {
            case 'd':
                lua_pushnumber(L, static_cast<lua_Number>(va_arg(args, int)));
                break;
            case 'n':
                lua_pushnumber(L, va_arg(args, double));
                break;
            case 's': {
                // A null pointer becomes nil, so the argument keeps its position.
                const char* s = va_arg(args, const char*);
                if (s)
                    lua_pushstring(L, s);
                else
                    lua_pushnil(L);
                break;
            }
            case 'f':
                lua_pushcfunction(L, va_arg(args, lua_CFunction));
                break;
            case 'p':
                lua_pushlightuserdata(L, va_arg(args, void*));
                break;
            // Copies a value that is already on the stack. A negative index counts from the
            // current top, which by then includes the function and the arguments pushed before
            // this one. With three caller values and the function pushed, top is 4, so index -2
            // gives slot 3, the caller's last value. An index outside the stack pushes nil.
            case 'v': {
                int index = va_arg(args, int);
                int top = lua_gettop(L);
                int abs = index < 0 ? top + 1 + index : index;
                if (abs >= 1 && abs <= top)
                    lua_pushvalue(L, abs);
                else
                    lua_pushnil(L);
                break;
            }
            case 'N':
                lua_pushnil(L);
                break;
            default:
                // This continues the for loop, not the switch, so the count below is not raised.
                continue;  // skipped: takes no argument
        }
        ++count;
    }
    return count;
}

// All the format-based calls end here. The function is pushed first and its arguments after it,
// which is the layout lua4_call expects. On success exactly the requested results are left for the
// caller to read and pop; once the call has been set up, any failure restores the old stack
// height.
int KLuaScript::CallGlobalFunctionV(const char* name, int results, const char* format, va_list args) {
    if (!m_bRunning || !m_LuaState) {
        ScriptError(20);
        return 0;
    }
    lua_State* L = m_LuaState;
    int top = lua_gettop(L);
    if (!name || !lua_checkstack(L, 2)) return 0;
    // Reading from a copy leaves the caller's va_list as it was. Guarded catches a raised error,
    // so va_end is reached on that path as well.
    va_list copy;
    va_copy(copy, args);
    int count = Guarded([&] {
        lua_getglobal(L, name);
        return PushArguments(format, copy);
    }, -1);
    va_end(copy);
    // A negative count means that the lookup or a push raised an error. The partly built call is
    // removed before the error is reported.
    if (count < 0) {
        lua_settop(L, top);
        ScriptError(4, LUA4_ERRRUN);
        return 0;
    }
    int status = lua4_call(L, count, results);
    if (status != 0) {
        lua_settop(L, top);
        ScriptError(4, status);
        return 0;
    }
    return 1;
}

int KLuaScript::CallFunction(const char* name, int results, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int r = CallGlobalFunctionV(name, results, format, args);
    va_end(args);
    return r;
}

int KLuaScript::CallGlobalFunction(const char* name, int results, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int r = CallGlobalFunctionV(name, results, format, args);
    va_end(args);
    return r;
}

int KLuaScript::CallTableFunctionV(const char*, const char* name, int results, const char* format, va_list args) {
    return CallGlobalFunctionV(name, results, format, args);
}

int KLuaScript::CallTableFunction(const char* table, const char* name, int results, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int r = CallTableFunctionV(table, name, results, format, args);
    va_end(args);
    return r;
}

// Calls a function that the caller has already pushed below its arguments. Unlike
// CallGlobalFunctionV, it does not restore the stack on failure, so callers such as DoFile do that
// themselves.
int KLuaScript::DoCall(int results, int arguments) {
    if (!m_bRunning || !m_LuaState) {
        ScriptError(20);
        return 0;
    }
    lua_State* L = m_LuaState;
    // The stack must hold the function plus its arguments: two arguments need at least three
    // values.
    if (arguments < 0 || lua_gettop(L) < arguments + 1) {
        ScriptError(LUA4_ERRRUN);
        return 0;
    }
    int status = lua4_call(L, arguments, results);
    if (status != 0) {
        ScriptError(status);
        return 0;
    }
    return 1;
}

int KLuaScript::GetTopIndex() const { return m_LuaState ? lua_gettop(m_LuaState) : 0; }

// Takes an absolute height or a negative index counted from the top. A negative value is turned
// into a height: with top 5, -3 becomes 3, which removes two values. A result below zero empties
// the stack.
int KLuaScript::SetTopIndex(int index) {
    if (!m_LuaState) return 0;
    int top = lua_gettop(m_LuaState);
    if (index < 0) {
        index = top + 1 + index;
        // Popping more than there is ends at an empty stack instead of passing a negative height
        // on.
        if (index < 0) index = 0;
    } else if (index > top && !lua_checkstack(m_LuaState, index - top)) {
        return 0;
    }
    lua_settop(m_LuaState, index);
    return 1;
}

void KLuaScript::PopStack(int n) {
    // Index -(n + 1) names the last value to keep: n = 2 gives -3. Zero and negative counts do
    // nothing.
    if (n > 0) SetTopIndex(-(n + 1));
}

// Stores the current height for the matching SafeCallEnd. Without a state nothing is written, so
// the caller should give the variable a value beforehand.
void KLuaScript::SafeCallBegin(int* top) {
    if (m_LuaState && top) lua_gettopindex(m_LuaState, top);
}

void KLuaScript::SafeCallEnd(int top) {
    if (m_LuaState) SetTopIndex(top);
}

// Turns a relative index into one that stays right when more values are pushed: with top 4, -1
// becomes 4. LUA_REGISTRYINDEX and the pseudo indexes below it are not stack positions and pass
// through unchanged. A negative index needs an open state, which callers check first.
int KLuaScript::AbsIndex(int index) const {
    if (index < 0 && index > LUA_REGISTRYINDEX) return lua_gettop(m_LuaState) + 1 + index;
    return index;
}

int KLuaScript::GetType(int index) const {
    if (!m_LuaState) return DATATYPE_NONE;
    int top = lua_gettop(m_LuaState);
    int abs = AbsIndex(index);
    // A slot outside the stack is reported as DATATYPE_NONE before the runtime is asked. Pseudo
    // indexes skip this range test.
    if (abs > LUA_REGISTRYINDEX && (abs < 1 || abs > top)) return DATATYPE_NONE;
    switch (lua_type(m_LuaState, index)) {
        case LUA_TNIL:
            return DATATYPE_NIL;
        // There is no boolean data type for callers: true is reported as a number and false as
        // nil.
        case LUA_TBOOLEAN:
            return lua_toboolean(m_LuaState, index) ? DATATYPE_NUMBER : DATATYPE_NIL;
        case LUA_TNUMBER:
            return DATATYPE_NUMBER;
        case LUA_TSTRING:
            return DATATYPE_STRING;
        case LUA_TTABLE:
            return DATATYPE_TABLE;
        case LUA_TFUNCTION:
            return DATATYPE_FUNCTION;
        case LUA_TLIGHTUSERDATA:
        case LUA_TUSERDATA:
        case LUA_TTHREAD:
            return DATATYPE_USER;
        default:
            return DATATYPE_NONE;
    }
}

double KLuaScript::GetNum(int index) {
    // The null test must come first, since the tests after it use the state. A missing state, an
    // empty slot and a wrong type all give the same error code and 0, so a returned 0 alone does
    // not prove success.
    if (!m_LuaState || GetType(index) == DATATYPE_NONE || !lua4_isnumber(m_LuaState, index)) {
        ScriptError(10);
        return 0;
    }
    return static_cast<double>(lua4_tonumber(m_LuaState, index));
}

int KLuaScript::GetInt(int index) {
    if (!m_LuaState || GetType(index) == DATATYPE_NONE || !lua4_isnumber(m_LuaState, index)) {
        ScriptError(10);
        return 0;
    }
    // Large script numbers end at the int limits here, whereas GetNum returns them in full.
    return Saturate(static_cast<double>(lua4_tonumber(m_LuaState, index)));
}

const char* KLuaScript::GetStr(int index) {
    if (!m_LuaState || GetType(index) == DATATYPE_NONE || !lua_isstring(m_LuaState, index)) {
        ScriptError(11);
        return nullptr;
    }
    // The text belongs to the Lua state. Copy it if it is needed after the value has been popped.
    return lua_tostring(m_LuaState, index);
}

// Reads the topmost values into the caller's pointers, the last format letter matching the top of
// the stack. The values stay on the stack. On a wrong type or a null pointer it stops and returns
// 0, but outputs filled before that keep their new values.
int KLuaScript::GetValuesFromStack(const char* format, ...) {
    if (!m_LuaState || !format) return 0;
    lua_State* L = m_LuaState;
    int t = lua_gettop(L);
    int n = static_cast<int>(std::strlen(format));
    if (t == 0 || n == 0 || t < n) return 0;
    // With five values on the stack and the format "ds", t is 5 and n is 2, so reading starts at
    // slot 4 and ends at slot 5.
    int slot = t - n + 1;
    va_list args;
    va_start(args, format);
    int result = 1;
    for (const char* f = format; *f && result; ++f) {
        switch (*f) {
            case 'd':
            case 'n': {
                void* p = va_arg(args, void*);
                if (!p) {
                    result = 0;
                    break;
                }
                if (!lua4_isnumber(L, slot)) {
                    ScriptError(10);
                    result = 0;
                    break;
                }
                double v = static_cast<double>(lua4_tonumber(L, slot));
                // 'd' expects a pointer to int and 'n' a pointer to double. A mismatch cannot be
                // detected, because both arrive as void pointers.
                if (*f == 'd')
                    *static_cast<int*>(p) = Saturate(v);
                else
                    *static_cast<double*>(p) = v;
                ++slot;
                break;
            }
            case 's': {
                const char** p = va_arg(args, const char**);
                if (!p) {
                    result = 0;
                    break;
                }
                if (!lua_isstring(L, slot)) {
                    ScriptError(11);
                    result = 0;
                    break;
                }
                *p = lua_tostring(L, slot);
                ++slot;
                break;
            }
            default:
                break;
        }
    }
    va_end(args);
    return result;
}

int KLuaScript::PushNumber(double value) {
    if (!m_LuaState || !lua_checkstack(m_LuaState, 1)) return 0;
    lua_pushnumber(m_LuaState, value);
    return 1;
}

// Creating the string allocates memory, which may raise, so the push is guarded; PushNumber needs
// no such guard. Null text becomes nil.
int KLuaScript::PushString(const char* text) {
    if (!m_LuaState || !lua_checkstack(m_LuaState, 1)) return 0;
    lua_State* L = m_LuaState;
    return Guarded([&] {
        if (text)
            lua_pushstring(L, text);
        else
            lua_pushnil(L);
        return 1;
    }, 0);
}

// The value is pushed as a number, and in Lua 0 counts as true in a condition. Scripts must
// compare it with a number.
int KLuaScript::PushBool(int value) { return PushNumber(static_cast<double>(value)); }

int KLuaScript::PushTable() {
    if (!m_LuaState || !lua_checkstack(m_LuaState, 1)) return 0;
    lua_State* L = m_LuaState;
    return Guarded([&] {
        lua_newtable(L);
        return 1;
    }, 0);
}

// Returns the absolute index of the new table, or -1. Success is judged by the stack having grown
// by exactly one.
int KLuaScript::CreateTable() {
    if (!m_LuaState) return -1;
    int top = lua_gettop(m_LuaState);
    PushTable();
    int now = lua_gettop(m_LuaState);
    return now == top + 1 ? now : -1;
}

// Pushes an existing global and returns its absolute index for use with the SetTableMember
// functions. The type is not tested here: an undefined name leaves a nil at the returned index.
int KLuaScript::ModifyTable(const char* name) {
    if (!m_LuaState || !name || !*name) return -1;
    int top = lua_gettop(m_LuaState);
    GetGlobal(name);
    int now = lua_gettop(m_LuaState);
    return now == top + 1 ? now : -1;
}

int KLuaScript::GetGlobal(const char* name) {
    if (!m_LuaState || !name || !*name || !lua_checkstack(m_LuaState, 1)) return 0;
    lua_State* L = m_LuaState;
    return Guarded([&] {
        lua_getglobal(L, name);
        return 1;
    }, 0);
}

// Pops the top value and stores it in the named global, so a table from CreateTable is published
// by this call.
void KLuaScript::SetGlobalName(const char* name) {
    if (!m_LuaState || !name || lua_gettop(m_LuaState) < 1) return;
    lua_State* L = m_LuaState;
    Guarded([&] {
        lua_setglobal(L, name);
        return 1;
    }, 0);
}

// Pushes the i-th element without invoking metamethods. If the value is not a table, nil is pushed
// and 0 returned, so the caller still has one value to pop. Without a state or stack room nothing
// is pushed.
int KLuaScript::GetTableIndex(int table, int i) {
    if (!m_LuaState || !lua_checkstack(m_LuaState, 1)) return 0;
    if (GetType(table) != DATATYPE_TABLE) {
        lua_pushnil(m_LuaState);
        return 0;
    }
    lua_rawgeti(m_LuaState, table, i);
    return 1;
}

// Expects the value on top and its table directly below. The value is removed even when the table
// is missing; a table that is present stays for the next element.
int KLuaScript::SetTableIndex(int i) {
    if (!m_LuaState) return 0;
    lua_State* L = m_LuaState;
    int top = lua_gettop(L);
    if (top < 1) return 0;
    if (top < 2 || !lua_istable(L, -2)) {
        lua_pop(L, 1);
        return 0;
    }
    lua_rawseti(L, -2, i);
    return 1;
}

int KLuaScript::SetTableField(int table, const char* name, double value) {
    if (!m_LuaState || !name || GetType(table) != DATATYPE_TABLE || !lua_checkstack(m_LuaState, 2)) return 0;
    lua_State* L = m_LuaState;
    // The index must be resolved before the key and value are pushed. With top 3, -1 means slot 3
    // now, but after two pushes it would mean the value itself.
    int abs = AbsIndex(table);
    return Guarded([&] {
        lua_pushstring(L, name);
        lua_pushnumber(L, value);
        // This may run a metamethod of the table, which can raise an error.
        lua_settable(L, abs);
        return 1;
    }, 0);
}

// In this group of overloads the index is made absolute first, so it names the same table whatever
// the helper pushes. Without a state, or with a null key or text, nothing is stored.
void KLuaScript::SetTableMember(int table, int key, int value) {
    if (m_LuaState) Lua_SetTable_IntFromId(m_LuaState, AbsIndex(table), key, value);
}
void KLuaScript::SetTableMember(int table, int key, double value) {
    if (m_LuaState) Lua_SetTable_DoubleFromId(m_LuaState, AbsIndex(table), key, value);
}
void KLuaScript::SetTableMember(int table, int key, lua_CFunction value) {
    if (m_LuaState) Lua_SetTable_CFunFromId(m_LuaState, AbsIndex(table), key, value);
}
void KLuaScript::SetTableMember(int table, int key, const char* value) {
    if (m_LuaState && value) Lua_SetTable_StringFromId(m_LuaState, AbsIndex(table), key, value);
}
void KLuaScript::SetTableMember(int table, const char* key, int value) {
    if (m_LuaState && key) Lua_SetTable_IntFromName(m_LuaState, AbsIndex(table), key, value);
}
void KLuaScript::SetTableMember(int table, const char* key, double value) {
    if (m_LuaState && key) Lua_SetTable_DoubleFromName(m_LuaState, AbsIndex(table), key, value);
}
void KLuaScript::SetTableMember(int table, const char* key, lua_CFunction value) {
    if (m_LuaState && key) Lua_SetTable_CFunFromName(m_LuaState, AbsIndex(table), key, value);
}
void KLuaScript::SetTableMember(int table, const char* key, const char* value) {
    if (m_LuaState && key && value) Lua_SetTable_StringFromName(m_LuaState, AbsIndex(table), key, value);
}

// Makes a C function callable from scripts under a global name, replacing any earlier value of
// that global.
int KLuaScript::RegisterFunction(const char* name, lua_CFunction function) {
    if (!m_LuaState) return 0;
    if (!name || !*name || !function || !lua_checkstack(m_LuaState, 1)) return 0;
    lua_State* L = m_LuaState;
    return Guarded([&] {
        lua_pushcfunction(L, function);
        lua_setglobal(L, name);
        return 1;
    }, 0);
}

int KLuaScript::RegisterFunction(const char* name, void* function) {
    // The pointer must really refer to a function with the lua_CFunction signature, since the cast
    // removes all type checking.
    return RegisterFunction(name, reinterpret_cast<lua_CFunction>(function));
}

// Entries are registered in order, so a later duplicate name wins. The result does not reflect
// single entries that were refused. A null table is accepted only with a count of zero or less.
int KLuaScript::RegisterFunctions(const TLua_Funcs* table, int count) {
    if (!m_LuaState) return 0;
    if (!table) return count <= 0 ? 1 : 0;
    for (int i = 0; i < count; ++i) RegisterFunction(table[i].name, table[i].func);
    return 1;
}

// Records the stack height now, and the destructor puts it back. The script object must outlive
// this one. With a null script the height is -1 and nothing is restored.
KScriptSafeCall::KScriptSafeCall(KLuaScript* script)
    : m_pScript(script), m_nBeginTopIndex(script ? script->GetTopIndex() : -1) {}

KScriptSafeCall::~KScriptSafeCall() { Restore(); }

void KScriptSafeCall::Restore() {
    if (m_pScript && m_nBeginTopIndex >= 0) m_pScript->SetTopIndex(m_nBeginTopIndex);
    // Marks the work as done, so the destructor does nothing after an explicit Restore and leaves
    // values pushed since then alone.
    m_nBeginTopIndex = -1;
}
