// The library functions whose work grows with their arguments, charged to
// the state's work meter before they work (lua4_setworkmeter): a call whose
// charge the meter refuses stops with an error before it has done anything.
// The stock function then does the work itself, so results and error
// messages stay the library's; a cost reads the arguments with the checks
// the stock function makes, in the same order, and leaves the stack as it
// found it.
//
// A unit is about the work of one script instruction: a byte handled on its
// own (repeated, changed, escaped, parsed, written out), a value pushed,
// moved or looked at, one comparison or call.  Bytes copied or compared as a
// block cost one unit per 16, the rate of the growth of the state.
#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "Internal.h"

using namespace scriptrun::detail;

namespace {

constexpr size_t kBlockBytesPerUnit = 16;
// A formatted item (the C library's printf): an integer or a short string;
// a number with a fraction or an exponent; each digit before the point of
// a fixed-point one (1e308 has 309, some 20 us).
constexpr size_t kUnitsPerFormatItem = 64;
constexpr size_t kUnitsPerFormatFloat = 512;
constexpr size_t kUnitsPerFixedDigit = 8;
// Values a native function may push: a call that would push more fails at
// once, having done nothing.
constexpr size_t kMostValues = LUAI_MAXCSTACK;
// Table entries looked at between two charges where their count is not
// known beforehand.
constexpr size_t kScanChunk = 256;

size_t Add(size_t a, size_t b) { return a > SIZE_MAX - b ? SIZE_MAX : a + b; }
size_t Mul(size_t a, size_t b) { return b != 0 && a > SIZE_MAX / b ? SIZE_MAX : a * b; }
// Count of the whole numbers first..last.
size_t Span(long long first, long long last) { return last < first ? 0 : static_cast<size_t>(last - first) + 1; }

// The length of the string at idx; 0 for any other value.
size_t StringLength(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TSTRING ? lua_objlen(L, idx) : 0; }

// A position counted from the end when negative, as the string library reads it.
ptrdiff_t Position(ptrdiff_t pos, size_t length) {
    if (pos < 0) pos += static_cast<ptrdiff_t>(length) + 1;
    return pos >= 0 ? pos : 0;
}

using CostFn = size_t (*)(lua_State* L);

// Upvalues: the stock function and its cost.  The stock functions put behind
// it use no upvalues of their own.  Without a meter the stock function runs
// at once.
int Charged(lua_State* L) {
    const lua_CFunction stock = lua_tocfunction(L, lua_upvalueindex(1));
    const auto cost = reinterpret_cast<CostFn>(lua_touserdata(L, lua_upvalueindex(2)));
    if (HasWorkMeter(L)) ChargeOrStop(L, cost(L));
    return stock(L);
}

// Replaces the native function table[name] (table an absolute index) by the
// charged one, or by wrapper(stock) when a wrapper is given.
void Put(lua_State* L, int table, const char* name, CostFn cost, lua_CFunction wrapper = nullptr) {
    lua_getfield(L, table, name);
    if (!lua_tocfunction(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    if (wrapper) {
        lua_pushcclosure(L, wrapper, 1);
    } else {
        lua_pushlightuserdata(L, reinterpret_cast<void*>(cost));
        lua_pushcclosure(L, Charged, 2);
    }
    lua_setfield(L, table, name);
}

size_t OneUnit(lua_State*) { return 1; }
// One unit for each argument: the call reads or returns each.
size_t ArgumentsCost(lua_State* L) { return 1 + static_cast<size_t>(lua_gettop(L)); }

// ---- string --------------------------------------------------------------

// string.rep(s, n): n copies of s, each a step even when s is empty.
size_t RepCost(lua_State* L) {
    size_t length = 0;
    luaL_checklstring(L, 1, &length);
    const int n = luaL_checkint(L, 2);
    return n <= 0 ? 1 : Mul(static_cast<size_t>(n), std::max<size_t>(length, 1));
}

// lower, upper, reverse: every byte of s on its own.
size_t EachByteCost(lua_State* L) {
    size_t length = 0;
    luaL_checklstring(L, 1, &length);
    return Add(1, length);
}

// string.sub(s, i, j): the piece is copied.
size_t SubCost(lua_State* L) {
    size_t length = 0;
    luaL_checklstring(L, 1, &length);
    ptrdiff_t start = Position(luaL_checkinteger(L, 2), length);
    ptrdiff_t end = Position(luaL_optinteger(L, 3, -1), length);
    if (start < 1) start = 1;
    if (end > static_cast<ptrdiff_t>(length)) end = static_cast<ptrdiff_t>(length);
    return 1 + Span(start, end) / kBlockBytesPerUnit;
}

// string.byte(s, i, j): one value for each byte of the piece.
size_t ByteCost(lua_State* L) {
    size_t length = 0;
    luaL_checklstring(L, 1, &length);
    ptrdiff_t first = Position(luaL_optinteger(L, 2, 1), length);
    ptrdiff_t last = Position(luaL_optinteger(L, 3, first), length);
    if (first <= 0) first = 1;
    if (static_cast<size_t>(last) > length) last = static_cast<ptrdiff_t>(length);
    return 1 + std::min(Span(first, last), kMostValues);
}

// string.format(f, ...): every byte of f, each item (numbers with a
// fraction by their size), the strings quoted byte by byte (%q) or copied
// whole (%s).
size_t FormatCost(lua_State* L) {
    size_t length = 0;
    const char* p = luaL_checklstring(L, 1, &length);
    const char* const end = p + length;
    const int top = lua_gettop(L);
    size_t units = Add(1, length);
    int arg = 1;
    while (p < end) {
        if (*p++ != '%') continue;
        if (p < end && *p == '%') {
            ++p;
            continue;
        }
        // Flags, width and precision (the library refuses long ones), then
        // the conversion.
        while (p < end && *p != '\0' &&
               (std::strchr("-+ #0.", *p) || std::isdigit(static_cast<unsigned char>(*p))))
            ++p;
        if (p == end || ++arg > top) break;  // the library's own error
        const char conversion = *p++;
        units = Add(units, kUnitsPerFormatItem);
        if (conversion == 'q') {
            units = Add(units, StringLength(L, arg));
        } else if (conversion == 's') {
            units = Add(units, StringLength(L, arg) / kBlockBytesPerUnit);
        } else {
            // Every other conversion takes a number: a string given for it
            // is read whole (as tonumber reads it), and is not read here.
            const bool text = lua_type(L, arg) == LUA_TSTRING;
            units = Add(units, StringLength(L, arg));
            if (conversion != '\0' && std::strchr("eEfgG", conversion)) {
                units = Add(units, kUnitsPerFormatFloat);
                if (conversion == 'f') {
                    // The digits before the point, at most those of the
                    // largest double (309); a string's value is not known
                    // before it is read.
                    const double v = text ? DBL_MAX : std::fabs(lua_tonumber(L, arg));
                    if (v >= 1 && std::isfinite(v))
                        units = Add(units, kUnitsPerFixedDigit * (static_cast<size_t>(std::log10(v)) + 1));
                }
            }
        }
    }
    return units;
}

// ---- base ----------------------------------------------------------------

// tonumber(e [, base]): a string is read byte by byte.
size_t ToNumberCost(lua_State* L) { return 1 + StringLength(L, 1); }

// unpack(t, i, j): one value for each index.
size_t UnpackCost(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    const int first = luaL_optint(L, 2, 1);
    const int last = luaL_opt(L, luaL_checkint, 3, luaL_getn(L, 1));
    return 1 + std::min(Span(first, last), kMostValues);
}

// print(...): every value, and every byte written.
size_t PrintCost(lua_State* L) {
    const int top = lua_gettop(L);
    size_t units = ArgumentsCost(L);
    for (int i = 1; i <= top; ++i) units = Add(units, StringLength(L, i));
    return units;
}

// ---- coroutines ------------------------------------------------------------
// resume and the functions of wrap, as the library has them, with the
// resumed thread known as the running one while it runs.

enum { kRunning, kSuspended, kNormal, kDead };
const char* const kStatusNames[] = {"running", "suspended", "normal", "dead"};

int CoStatus(lua_State* L, lua_State* co) {
    if (L == co) return kRunning;
    switch (lua_status(co)) {
    case LUA_YIELD: return kSuspended;
    case 0: {
        lua_Debug ar;
        if (lua_getstack(co, 0, &ar) > 0) return kNormal;  // it resumed another
        return lua_gettop(co) == 0 ? kDead : kSuspended;
    }
    default: return kDead;  // ended by an error
    }
}

// Resumes co with the top narg values of L: the count of values moved back,
// or -1 with the error value on L.
int Resume(lua_State* L, lua_State* co, int narg) {
    const int status = CoStatus(L, co);
    if (!lua_checkstack(co, narg)) luaL_error(L, "too many arguments to resume");
    if (status != kSuspended) {
        lua_pushfstring(L, "cannot resume %s coroutine", kStatusNames[status]);
        return -1;
    }
    ChargeOrStop(L, 1);
    lua_xmove(L, co, narg);
    lua_setlevel(L, co);
    int result;
    {
        RunningScope running(co);
        result = lua_resume(co, narg);
    }
    if (result == 0 || result == LUA_YIELD) {
        const int nres = lua_gettop(co);
        if (!lua_checkstack(L, nres + 1)) luaL_error(L, "too many results to resume");
        lua_xmove(co, L, nres);
        return nres;
    }
    lua_xmove(co, L, 1);
    return -1;
}

int CoResume(lua_State* L) {
    lua_State* co = lua_tothread(L, 1);
    luaL_argcheck(L, co, 1, "coroutine expected");
    const int r = Resume(L, co, lua_gettop(L) - 1);
    if (r < 0) {
        lua_pushboolean(L, 0);
        lua_insert(L, -2);
        return 2;
    }
    lua_pushboolean(L, 1);
    lua_insert(L, -(r + 1));
    return r + 1;
}

int CoWrapped(lua_State* L) {
    lua_State* co = lua_tothread(L, lua_upvalueindex(1));
    const int r = Resume(L, co, lua_gettop(L));
    if (r < 0) {
        if (lua_isstring(L, -1)) {  // where the call was
            luaL_where(L, 1);
            lua_insert(L, -2);
            lua_concat(L, 2);
        }
        lua_error(L);
    }
    return r;
}

int CoWrap(lua_State* L) {
    lua_State* co = lua_newthread(L);
    luaL_argcheck(L, lua_isfunction(L, 1) && !lua_iscfunction(L, 1), 1, "Lua function expected");
    lua_pushvalue(L, 1);
    lua_xmove(L, co, 1);
    lua_pushcclosure(L, CoWrapped, 1);
    return 1;
}

// ---- table -------------------------------------------------------------------

// table.concat(t, sep, i, j): each value looked at, each byte of the
// separator added on its own, the values' bytes copied.  The values are
// looked at as the join will, up to the first that is neither a string nor a
// number, where the join fails.
size_t ConcatCost(lua_State* L) {
    size_t separator = 0;
    luaL_optlstring(L, 2, "", &separator);
    luaL_checktype(L, 1, LUA_TTABLE);
    const int first = luaL_optint(L, 3, 1);
    const int last = luaL_opt(L, luaL_checkint, 4, luaL_getn(L, 1));
    size_t values = 0;
    size_t bytes = 0;
    for (long long i = first; i <= last; ++i) {
        if (values % kScanChunk == 0) ChargeOrStop(L, std::min(kScanChunk, Span(i, last)));
        lua_rawgeti(L, 1, static_cast<int>(i));
        const int type = lua_type(L, -1);
        bytes = Add(bytes, StringLength(L, -1));
        lua_pop(L, 1);
        if (type != LUA_TSTRING && type != LUA_TNUMBER) break;
        ++values;
    }
    return Add(1 + Mul(values, separator), bytes / kBlockBytesPerUnit);
}

// table.insert(t, [pos,] v): the values above pos move up.
size_t InsertCost(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    const long long end = static_cast<long long>(luaL_getn(L, 1)) + 1;
    if (lua_gettop(L) != 3) return 1;
    const int pos = luaL_checkint(L, 2);
    return 1 + Span(pos + 1LL, end);
}

// table.remove(t [, pos]): the values above pos move down.
size_t RemoveCost(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    const int end = luaL_getn(L, 1);
    const int pos = luaL_optint(L, 2, end);
    return 1 + (pos >= 1 && pos <= end ? Span(pos + 1LL, end) : 0);
}

// The order of sort without a function of its own: each comparison charged
// before it runs, two strings by their length.
int ChargedLessThan(lua_State* L) {
    size_t units = 1;
    if (lua_type(L, 1) == LUA_TSTRING && lua_type(L, 2) == LUA_TSTRING)
        units += std::min(lua_objlen(L, 1), lua_objlen(L, 2)) / kBlockBytesPerUnit;
    ChargeOrStop(L, units);
    lua_pushboolean(L, lua_lessthan(L, 1, 2));
    return 1;
}

// Upvalue: a script's function that sort, foreach or foreachi call for each
// comparison or entry; each call is charged before it runs.
int ChargedCallback(lua_State* L) {
    ChargeOrStop(L, 1);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, 1);
    return 1;
}

// Puts the charged callback for the function at index 2 in its place.
void ChargeCallback(lua_State* L) {
    lua_settop(L, 2);
    lua_pushvalue(L, 2);
    lua_pushcclosure(L, ChargedCallback, 1);
    lua_replace(L, 2);
}

// table.sort(t [, comp]): the entries, then each comparison.  Upvalue: the
// stock sort.
int ChargedSort(lua_State* L) {
    const lua_CFunction stock = lua_tocfunction(L, lua_upvalueindex(1));
    if (!HasWorkMeter(L)) return stock(L);
    luaL_checktype(L, 1, LUA_TTABLE);
    const size_t n = lua_objlen(L, 1);
    if (!lua_isnoneornil(L, 2)) luaL_checktype(L, 2, LUA_TFUNCTION);
    ChargeOrStop(L, Add(1, n));
    if (lua_isnoneornil(L, 2)) {
        lua_settop(L, 1);
        lua_pushcfunction(L, ChargedLessThan);
    } else {
        ChargeCallback(L);
    }
    return stock(L);
}

// table.foreach(t, f) and table.foreachi(t, f): each call of f.  Upvalue:
// the stock function.
int ChargedForeach(lua_State* L) {
    const lua_CFunction stock = lua_tocfunction(L, lua_upvalueindex(1));
    if (!HasWorkMeter(L)) return stock(L);
    luaL_checktype(L, 1, LUA_TTABLE);
    luaL_checktype(L, 2, LUA_TFUNCTION);
    ChargeOrStop(L, 1);
    ChargeCallback(L);
    return stock(L);
}

// table.maxn(t): the largest positive numeric key; every entry is looked at.
int ChargedMaxn(lua_State* L) {
    lua_Number max = 0;
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_pushnil(L);
    for (size_t seen = 1; lua_next(L, 1); ++seen) {
        // Charged by the batch: at most one batch goes uncharged.
        if (seen % kScanChunk == 0) ChargeOrStop(L, kScanChunk);
        lua_pop(L, 1);
        if (lua_type(L, -1) == LUA_TNUMBER) max = std::max(max, lua_tonumber(L, -1));
    }
    lua_pushnumber(L, max);
    return 1;
}

}  // namespace

namespace scriptrun::detail {

void ChargeStringFunctions(lua_State* L, int table) {
    Put(L, table, "rep", RepCost);
    Put(L, table, "lower", EachByteCost);
    Put(L, table, "upper", EachByteCost);
    Put(L, table, "reverse", EachByteCost);
    Put(L, table, "sub", SubCost);
    Put(L, table, "byte", ByteCost);
    Put(L, table, "char", ArgumentsCost);
    Put(L, table, "format", FormatCost);
}

void ChargeTableFunctions(lua_State* L) {
    lua_getglobal(L, LUA_TABLIBNAME);
    const int table = lua_gettop(L);
    Put(L, table, "concat", ConcatCost);
    Put(L, table, "insert", InsertCost);
    Put(L, table, "remove", RemoveCost);
    Put(L, table, "sort", nullptr, ChargedSort);
    Put(L, table, "foreach", nullptr, ChargedForeach);
    Put(L, table, "foreachi", nullptr, ChargedForeach);
    lua_pushcfunction(L, ChargedMaxn);
    lua_setfield(L, table, "maxn");
    lua_pop(L, 1);
}

void ChargeBaseFunctions(lua_State* L) {
    Put(L, LUA_GLOBALSINDEX, "tostring", OneUnit);
    Put(L, LUA_GLOBALSINDEX, "tonumber", ToNumberCost);
    Put(L, LUA_GLOBALSINDEX, "unpack", UnpackCost);
    Put(L, LUA_GLOBALSINDEX, "select", ArgumentsCost);
    Put(L, LUA_GLOBALSINDEX, "print", PrintCost);
    lua_getglobal(L, "coroutine");
    if (lua_istable(L, -1)) {
        const int table = lua_gettop(L);
        lua_pushcfunction(L, CoResume);
        lua_setfield(L, table, "resume");
        lua_pushcfunction(L, CoWrap);
        lua_setfield(L, table, "wrap");
    }
    lua_pop(L, 1);
}

void ChargeMathFunctions(lua_State* L) {
    lua_getglobal(L, LUA_MATHLIBNAME);
    const int table = lua_gettop(L);
    Put(L, table, "min", ArgumentsCost);
    Put(L, table, "max", ArgumentsCost);
    lua_pop(L, 1);
}

}  // namespace scriptrun::detail
