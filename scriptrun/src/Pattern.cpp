// The string library's pattern functions (find, match, gmatch, gsub), with
// the 5.1 pattern language and results, run by a matcher of our own that
// counts its work: every step goes to the state's work meter, one call stops
// after kMaxSteps steps, and items nest at most kMaxDepth deep, so no
// pattern can hold the caller for long or exhaust the native stack.
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "Internal.h"

using namespace scriptrun::detail;

namespace {

constexpr char kEsc = '%';
constexpr const char* kSpecials = "^$*+?.([%-";
// Size of the capture array, so StartCapture has to refuse a further capture before it writes to
// the array.
constexpr int kMaxCaptures = 32;
// Both markers are negative, so they cannot be mistaken for a real capture length, which is zero
// or more.
constexpr ptrdiff_t kCapUnfinished = -1;
constexpr ptrdiff_t kCapPosition = -2;
// Steps one call may take whatever the meter says, and nested items.
constexpr size_t kMaxSteps = 5'000'000;
// The first Match call already counts as one level. A pattern of 200 "a?" items on a long run of
// "a" therefore reaches level 201 and raises.
constexpr int kMaxDepth = 200;
// Steps between two reports to the meter.
constexpr size_t kReportEvery = 4096;

// State of one library call, shared by the matching functions. MatchItems walks the pattern and
// calls Match again for whatever follows a capture or a repeat. A null result makes the caller
// undo its change or try another length, which is how backtracking works. The source and pattern
// pointers are borrowed from Lua strings, which must stay reachable while this is in use.
struct MatchState {
    const char* srcInit;
    const char* srcEnd;
    const char* patEnd;
    lua_State* L;
    // Captures opened so far, finished or not; entries of capture at or above this index hold
    // stale data.
    int level;
    int depth;
    size_t steps;
    size_t unreported;
    struct {
        const char* init;
        ptrdiff_t len;
    } capture[kMaxCaptures];
};

// Hands the steps gathered since the last report to the meter. When the budget is spent StopWork
// raises, so control does not come back here.
void Report(MatchState* ms) {
    const size_t units = ms->unreported;
    ms->unreported = 0;
    if (!ChargeWork(ms->L, units)) StopWork(ms->L, "pattern too complex");
}

inline void Step(MatchState* ms, size_t n = 1) {
    ms->steps += n;
    ms->unreported += n;
    // This limit holds even for a state without a meter, where ChargeWork accepts any amount.
    if (ms->steps > kMaxSteps) luaL_error(ms->L, "pattern too complex");
    if (ms->unreported >= kReportEvery) Report(ms);
}

// Call this once per library call, before the first Match. A search that tries several start
// positions resets only level between them, so the step count adds up over the whole call.
void Begin(MatchState* ms, lua_State* L, const char* s, size_t ls, const char* p) {
    ms->L = L;
    ms->srcInit = s;
    ms->srcEnd = s + ls;
    // A pattern ends at its first zero byte.
    ms->patEnd = p + std::strlen(p);
    ms->level = 0;
    ms->depth = 0;
    ms->steps = 0;
    ms->unreported = 0;
}

// Charges the remainder below kReportEvery. Without it, many short calls would run without the
// meter hearing of them.
void End(MatchState* ms) {
    if (ms->unreported) Report(ms);
}

// Turns the digit of a back reference into an index: '1' gives 0. '0' gives -1 and raises, as does
// a capture that is not open yet or not closed yet, such as "(%1)".
int CheckCapture(MatchState* ms, int l) {
    l -= '1';
    if (l < 0 || l >= ms->level || ms->capture[l].len == kCapUnfinished)
        return luaL_error(ms->L, "invalid capture index");
    return l;
}

// Searches from the newest capture down, so ")" closes the innermost open one. Position captures
// carry another marker and are passed over.
int CaptureToClose(MatchState* ms) {
    int level = ms->level;
    for (level--; level >= 0; level--)
        if (ms->capture[level].len == kCapUnfinished) return level;
    return luaL_error(ms->L, "invalid pattern capture");
}

// Returns the place just after one single-character item, where a repeat suffix may stand. For
// "%d+" that is the "+", for "[a-z]*" the "*". The caller makes sure that p is before patEnd.
const char* ClassEnd(MatchState* ms, const char* p) {
    switch (*p++) {
    case kEsc:
        if (p == ms->patEnd) luaL_error(ms->L, "malformed pattern (ends with '%%')");
        return p + 1;
    case '[':
        if (*p == '^') p++;
        // The body runs before the first test for ']', so a ']' directly after "[" or "[^" is a
        // member of the set: "[]]" matches one ']'.
        do {
            if (p >= ms->patEnd) luaL_error(ms->L, "malformed pattern (missing ']')");
            // Skipping the escaped character keeps "%]" from closing the set.
            if (*(p++) == kEsc && p < ms->patEnd) p++;
        } while (*p != ']');
        return p + 1;
    default:
        return p;
    }
}

// c must be in the unsigned char range, as the ctype functions require; callers cast before they
// pass it.
bool MatchClass(int c, int cl) {
    bool res;
    switch (std::tolower(cl)) {
    case 'a': res = std::isalpha(c); break;
    case 'c': res = std::iscntrl(c); break;
    case 'd': res = std::isdigit(c); break;
    case 'l': res = std::islower(c); break;
    case 'p': res = std::ispunct(c); break;
    case 's': res = std::isspace(c); break;
    case 'u': res = std::isupper(c); break;
    case 'w': res = std::isalnum(c); break;
    case 'x': res = std::isxdigit(c); break;
    // A pattern ends at its first zero byte, so "%z" is the way to name that byte in one.
    case 'z': res = c == 0; break;
    // Not a class letter, so the escaped character stands for itself: "%." matches a dot. This
    // returns early to stay clear of the upper-case negation below.
    default: return cl == c;
    }
    return std::isupper(cl) ? !res : res;
}

// p points at the '[' and ec at the closing ']', which is why callers pass ep - 1. sig is the
// answer for a member of the set, and "[^" flips it.
bool MatchBracketClass(int c, const char* p, const char* ec) {
    bool sig = true;
    if (*(p + 1) == '^') {
        sig = false;
        p++;
    }
    while (++p < ec) {
        if (*p == kEsc) {
            p++;
            if (MatchClass(c, static_cast<unsigned char>(*p))) return sig;
        } else if (*(p + 1) == '-' && p + 2 < ec) {
            p += 2;
            if (static_cast<unsigned char>(*(p - 2)) <= c && c <= static_cast<unsigned char>(*p)) return sig;
        } else if (static_cast<unsigned char>(*p) == c) {
            return sig;
        }
    }
    return !sig;
}

bool SingleMatch(int c, const char* p, const char* ep) {
    switch (*p) {
    case '.': return true;
    case kEsc: return MatchClass(c, static_cast<unsigned char>(*(p + 1)));
    case '[': return MatchBracketClass(c, p, ep - 1);
    default: return static_cast<unsigned char>(*p) == c;
    }
}

const char* Match(MatchState* ms, const char* s, const char* p);

// Matches "%bxy", with p at the x. For "%b()" on "(a(b)c)" the count goes 1, 2, 1, 0 and the
// result is the place after the last ")".
const char* MatchBalance(MatchState* ms, const char* s, const char* p) {
    if (p + 1 >= ms->patEnd) luaL_error(ms->L, "unbalanced pattern");
    if (s >= ms->srcEnd || *s != *p) return nullptr;
    const char b = *p;
    const char e = *(p + 1);
    int cont = 1;
    while (++s < ms->srcEnd) {
        Step(ms);
        // The closing character is tested first, so with two equal delimiters the next occurrence
        // closes the match instead of nesting deeper.
        if (*s == e) {
            if (--cont == 0) return s + 1;
        } else if (*s == b) {
            cont++;
        }
    }
    return nullptr;
}

// Greedy repeat: counts how many characters fit, then tries the rest of the pattern from the
// longest run down to none. "a*ab" on "aaab" takes three, fails on the "a", gives one back and
// matches.
const char* MaxExpand(MatchState* ms, const char* s, const char* p, const char* ep) {
    ptrdiff_t i = 0;
    while (s + i < ms->srcEnd && SingleMatch(static_cast<unsigned char>(*(s + i)), p, ep)) {
        Step(ms);
        i++;
    }
    while (i >= 0) {
        if (const char* res = Match(ms, s + i, ep + 1)) return res;
        i--;
    }
    return nullptr;
}

// Lazy repeat: tries the rest of the pattern first and takes one more character only after that
// fails. The loop needs no step of its own, because each Match call charges at least one.
const char* MinExpand(MatchState* ms, const char* s, const char* p, const char* ep) {
    for (;;) {
        if (const char* res = Match(ms, s, ep + 1)) return res;
        if (s < ms->srcEnd && SingleMatch(static_cast<unsigned char>(*s), p, ep))
            s++;
        else
            return nullptr;
    }
}

const char* StartCapture(MatchState* ms, const char* s, const char* p, ptrdiff_t what) {
    const int level = ms->level;
    if (level >= kMaxCaptures) luaL_error(ms->L, "too many captures");
    ms->capture[level].init = s;
    ms->capture[level].len = what;
    ms->level = level + 1;
    const char* res = Match(ms, s, p);
    // Drops the capture again, so the caller's next attempt reuses its slot.
    if (!res) ms->level--;
    return res;
}

const char* EndCapture(MatchState* ms, const char* s, const char* p) {
    const int l = CaptureToClose(ms);
    ms->capture[l].len = s - ms->capture[l].init;
    const char* res = Match(ms, s, p);
    // Reopens the capture, since a shorter or longer attempt further up may reach this ")" again
    // and needs to find it open.
    if (!res) ms->capture[l].len = kCapUnfinished;
    return res;
}

const char* MatchCapture(MatchState* ms, const char* s, int l) {
    l = CheckCapture(ms, l);
    const size_t len = static_cast<size_t>(ms->capture[l].len);
    // Short comparisons are covered by the step of the item itself; a capture of 640 bytes adds
    // ten.
    Step(ms, len / 64);
    // The remaining length is checked first, so memcmp cannot read past the end of the source.
    if (static_cast<size_t>(ms->srcEnd - s) >= len && std::memcmp(ms->capture[l].init, s, len) == 0) return s + len;
    return nullptr;
}

// Matches the pattern from p at s and returns the end of the match, or null. Plain items, "%b",
// "%f" and back references advance in the loop without using native stack; captures and repeats go
// through Match.
const char* MatchItems(MatchState* ms, const char* s, const char* p) {
    for (;;) {
        Step(ms);
        if (p == ms->patEnd) return s;
        switch (*p) {
        case '(':
            if (p + 1 < ms->patEnd && *(p + 1) == ')') return StartCapture(ms, s, p + 2, kCapPosition);
            return StartCapture(ms, s, p + 1, kCapUnfinished);
        case ')':
            return EndCapture(ms, s, p + 1);
        case '$':
            // '$' is an anchor only as the last pattern character; elsewhere it falls through to
            // an ordinary literal.
            if (p + 1 == ms->patEnd) return s == ms->srcEnd ? s : nullptr;
            break;
        case kEsc:
            if (p + 1 < ms->patEnd && *(p + 1) == 'b') {
                s = MatchBalance(ms, s, p + 2);
                if (!s) return nullptr;
                // Passes "%b" and its two delimiters.
                p += 4;
                continue;
            }
            if (p + 1 < ms->patEnd && *(p + 1) == 'f') {
                p += 2;
                if (p >= ms->patEnd || *p != '[') luaL_error(ms->L, "missing '[' after '%%f' in pattern");
                const char* ep = ClassEnd(ms, p);
                // The start of the source counts as preceded by a zero byte, so "%f[%a]" can match
                // before a word at the very beginning.
                const char previous = s == ms->srcInit ? '\0' : *(s - 1);
                // Strings end with a zero byte, so *s can be read at the end.
                if (MatchBracketClass(static_cast<unsigned char>(previous), p, ep - 1) ||
                    !MatchBracketClass(static_cast<unsigned char>(*s), p, ep - 1))
                    return nullptr;
                p = ep;
                continue;
            }
            if (p + 1 < ms->patEnd && std::isdigit(static_cast<unsigned char>(*(p + 1)))) {
                s = MatchCapture(ms, s, static_cast<unsigned char>(*(p + 1)));
                if (!s) return nullptr;
                p += 2;
                continue;
            }
            break;
        default:
            break;
        }
        const char* ep = ClassEnd(ms, p);
        // Tested before the suffix is known. At the end of the source m is false, which still lets
        // '?', '*' and '-' match nothing.
        const bool m = s < ms->srcEnd && SingleMatch(static_cast<unsigned char>(*s), p, ep);
        switch (ep < ms->patEnd ? *ep : '\0') {
        case '?':
            if (m) {
                // Taking the character is tried first; if the rest then fails, the loop goes on
                // from the same s without it.
                if (const char* res = Match(ms, s + 1, ep + 1)) return res;
            }
            p = ep + 1;
            continue;
        case '*':
            return MaxExpand(ms, s, p, ep);
        case '+':
            // One character is required, and the remainder is then handled as '*'.
            return m ? MaxExpand(ms, s + 1, p, ep) : nullptr;
        case '-':
            return MinExpand(ms, s, p, ep);
        default:
            if (!m) return nullptr;
            s++;
            p = ep;
            continue;
        }
    }
}

// One level deeper: a pattern's items nest at most kMaxDepth deep.
const char* Match(MatchState* ms, const char* s, const char* p) {
    // The matching decrement is skipped when an error is raised, which does no harm because the
    // MatchState is abandoned with the call.
    if (++ms->depth > kMaxDepth) luaL_error(ms->L, "pattern too complex");
    const char* res = MatchItems(ms, s, p);
    --ms->depth;
    return res;
}

void PushOneCapture(MatchState* ms, int i, const char* s, const char* e) {
    if (i >= ms->level) {
        // Without captures, index 0 means the whole match. This serves "%1" in a replacement and
        // the lookup key of a replacement table.
        if (i == 0)
            lua_pushlstring(ms->L, s, static_cast<size_t>(e - s));
        else
            luaL_error(ms->L, "invalid capture index");
        return;
    }
    const ptrdiff_t l = ms->capture[i].len;
    // Reached by a pattern such as "(a", which matches to its end with the capture still open.
    if (l == kCapUnfinished) luaL_error(ms->L, "unfinished capture");
    if (l == kCapPosition)
        lua_pushinteger(ms->L, ms->capture[i].init - ms->srcInit + 1);
    else
        lua_pushlstring(ms->L, ms->capture[i].init, static_cast<size_t>(l));
}

int PushCaptures(MatchState* ms, const char* s, const char* e) {
    // A null s asks for explicit captures only. FindAux uses that for find, which has already
    // pushed the match's bounds.
    const int levels = (ms->level == 0 && s) ? 1 : ms->level;
    luaL_checkstack(ms->L, levels, "too many captures");
    for (int i = 0; i < levels; i++) PushOneCapture(ms, i, s, e);
    return levels;
}

// Turns a negative position into one counted from the start: -2 in a string of 5 gives 4. One that
// lies before the start becomes 0, which FindAux then clamps to the first character.
ptrdiff_t PosRelative(ptrdiff_t pos, size_t len) {
    if (pos < 0) pos += static_cast<ptrdiff_t>(len) + 1;
    return pos >= 0 ? pos : 0;
}

// Plain search, charged for each place the first byte matches.
const char* FindPlain(MatchState* ms, const char* s1, size_t l1, const char* s2, size_t l2) {
    if (l2 == 0) return s1;
    if (l2 > l1) return nullptr;
    const char* init;
    l2--;
    // Leaves the number of possible start places. For lengths 5 and 2 that is 4, so the memcmp
    // below stays inside the source.
    l1 -= l2;
    while (l1 > 0 && (init = static_cast<const char*>(std::memchr(s1, *s2, l1))) != nullptr) {
        Step(ms, 1 + l2 / 64);
        init++;
        if (std::memcmp(init, s2 + 1, l2) == 0) return init - 1;
        l1 -= static_cast<size_t>(init - s1);
        s1 = init;
    }
    return nullptr;
}

int FindAux(lua_State* L, bool find) {
    size_t l1 = 0;
    size_t l2 = 0;
    const char* s = luaL_checklstring(L, 1, &l1);
    const char* p = luaL_checklstring(L, 2, &l2);
    ptrdiff_t init = PosRelative(luaL_optinteger(L, 3, 1), l1) - 1;
    if (init < 0)
        init = 0;
    else if (static_cast<size_t>(init) > l1)
        init = static_cast<ptrdiff_t>(l1);
    MatchState ms;
    Begin(&ms, L, s, l1, p);
    // A pattern without special characters takes the plain search even if the caller did not ask
    // for it. Only that path uses l2, so zero bytes in the text are searched for as well.
    if (find && (lua_toboolean(L, 4) || std::strpbrk(p, kSpecials) == nullptr)) {
        const char* found = FindPlain(&ms, s + init, l1 - static_cast<size_t>(init), p, l2);
        End(&ms);
        if (found) {
            lua_pushinteger(L, found - s + 1);
            // Lua positions start at 1 and the end is inclusive: "ll" in "hello" is found at
            // offset 2 and gives 3 and 4.
            lua_pushinteger(L, static_cast<lua_Integer>(found - s + static_cast<ptrdiff_t>(l2)));
            return 2;
        }
    } else {
        const bool anchor = *p == '^';
        if (anchor) p++;
        const char* s1 = s + init;
        do {
            ms.level = 0;
            if (const char* res = Match(&ms, s1, p)) {
                End(&ms);
                if (find) {
                    lua_pushinteger(L, s1 - s + 1);
                    lua_pushinteger(L, res - s);
                    return PushCaptures(&ms, nullptr, nullptr) + 2;
                }
                return PushCaptures(&ms, s1, res);
            }
        } while (s1++ < ms.srcEnd && !anchor);
        End(&ms);
    }
    lua_pushnil(L);
    return 1;
}

int Find(lua_State* L) { return FindAux(L, true); }
int MatchFn(lua_State* L) { return FindAux(L, false); }

// One round of the iterator. Its upvalues are the source, the pattern and the offset to resume
// from. The MatchState is new each round, so the step limit applies per round. A leading '^' is
// not handled here and matches as a literal character.
int GmatchStep(lua_State* L) {
    size_t ls = 0;
    const char* s = lua_tolstring(L, lua_upvalueindex(1), &ls);
    const char* p = lua_tostring(L, lua_upvalueindex(2));
    MatchState ms;
    Begin(&ms, L, s, ls, p);
    for (const char* src = s + lua_tointeger(L, lua_upvalueindex(3)); src <= ms.srcEnd; src++) {
        ms.level = 0;
        if (const char* e = Match(&ms, src, p)) {
            End(&ms);
            // On "ab", the pattern "x*" matches empty at offsets 0, 1 and 2. The stored offset is
            // then 3, past the end, and the next round returns nothing, which ends the loop.
            lua_Integer start = e - s;
            if (e == src) start++;  // an empty match moves on by one
            lua_pushinteger(L, start);
            lua_replace(L, lua_upvalueindex(3));
            return PushCaptures(&ms, src, e);
        }
    }
    End(&ms);
    return 0;
}

int Gmatch(lua_State* L) {
    luaL_checkstring(L, 1);
    luaL_checkstring(L, 2);
    // Drops extra arguments, so the closure takes exactly the two strings and the offset.
    lua_settop(L, 2);
    lua_pushinteger(L, 0);
    lua_pushcclosure(L, GmatchStep, 3);
    return 1;
}

// Appends the replacement string, expanding "%0" to the whole match and "%1" to "%9" to captures.
// An escape before any other character yields that character, so "%%" gives one "%".
void AddText(MatchState* ms, luaL_Buffer* b, const char* s, const char* e) {
    size_t l = 0;
    const char* news = lua_tolstring(ms->L, 3, &l);
    Step(ms, 1 + l / 64);
    for (size_t i = 0; i < l; i++) {
        if (news[i] != kEsc) {
            luaL_addchar(b, news[i]);
            continue;
        }
        i++;  // the string's zero byte ends a trailing escape
        if (!std::isdigit(static_cast<unsigned char>(news[i]))) {
            luaL_addchar(b, news[i]);
        } else if (news[i] == '0') {
            luaL_addlstring(b, s, static_cast<size_t>(e - s));
        } else {
            PushOneCapture(ms, news[i] - '1', s, e);
            luaL_addvalue(b);
        }
    }
}

// Appends the replacement for one match. The function and table cases leave one result on the
// stack, which luaL_addvalue consumes; the buffer may keep pieces on the stack too, so nothing
// extra may be left there.
void AddValue(MatchState* ms, luaL_Buffer* b, const char* s, const char* e) {
    lua_State* L = ms->L;
    switch (lua_type(L, 3)) {
    case LUA_TNUMBER:
    case LUA_TSTRING:
        AddText(ms, b, s, e);
        return;
    case LUA_TFUNCTION: {
        lua_pushvalue(L, 3);
        const int n = PushCaptures(ms, s, e);
        lua_call(L, n, 1);
        break;
    }
    case LUA_TTABLE:
        PushOneCapture(ms, 0, s, e);
        lua_gettable(L, 3);
        break;
    default:
        break;
    }
    // False or nil from the function or table keeps the matched text as it was.
    if (!lua_toboolean(L, -1)) {
        lua_pop(L, 1);
        lua_pushlstring(L, s, static_cast<size_t>(e - s));
    } else if (!lua_isstring(L, -1)) {
        luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
    }
    luaL_addvalue(b);
}

int Gsub(lua_State* L) {
    size_t srcl = 0;
    const char* src = luaL_checklstring(L, 1, &srcl);
    const char* p = luaL_checkstring(L, 2);
    const int tr = lua_type(L, 3);
    // The default allows one match per character plus an empty one at the end, capped to what an
    // int holds.
    const int maxS = luaL_optint(L, 4, static_cast<int>(srcl + 1 > 0x7FFFFFFF ? 0x7FFFFFFF : srcl + 1));
    luaL_argcheck(L, tr == LUA_TNUMBER || tr == LUA_TSTRING || tr == LUA_TFUNCTION || tr == LUA_TTABLE, 3,
                  "string/function/table expected");
    const bool anchor = *p == '^';
    if (anchor) p++;
    MatchState ms;
    Begin(&ms, L, src, srcl, p);
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    int n = 0;
    while (n < maxS) {
        ms.level = 0;
        const char* e = Match(&ms, src, p);
        if (e) {
            n++;
            AddValue(&ms, &b, src, e);
        }
        // A non-empty match continues at its end; otherwise one character is copied so that the
        // loop moves on. Replacing "%w*" in "abc" by "x" matches "abc", then the empty end, and
        // gives "xx" with a count of 2.
        if (e && e > src)
            src = e;
        else if (src < ms.srcEnd)
            luaL_addchar(&b, *src++);
        else
            break;
        if (anchor) break;
    }
    End(&ms);
    // Copies what was not examined, after an anchored attempt or once maxS is reached.
    luaL_addlstring(&b, src, static_cast<size_t>(ms.srcEnd - src));
    luaL_pushresult(&b);
    lua_pushinteger(L, n);
    return 2;
}

}  // namespace

namespace scriptrun::detail {

// table must be an absolute or pseudo-index: it is used with a function already pushed, which
// would shift a relative one.
void ReplacePatternFunctions(lua_State* L, int table) {
    const luaL_Reg functions[] = {{"find", Find}, {"match", MatchFn}, {"gmatch", Gmatch}, {"gsub", Gsub}};
    for (const luaL_Reg& f : functions) {
        lua_pushcfunction(L, f.func);
        lua_setfield(L, table, f.name);
    }
    // The older name of gmatch, where the library has it.
    lua_getfield(L, table, "gfind");
    const bool hasGfind = !lua_isnil(L, -1);
    lua_pop(L, 1);
    // Left alone, the entry would go on calling the library's own function instead of this
    // matcher.
    if (hasGfind) {
        lua_pushcfunction(L, Gmatch);
        lua_setfield(L, table, "gfind");
    }
}

}  // namespace scriptrun::detail
