// The runtime's own entry points: states, compile and execute, the error
// break, the stack helpers and the table setters.
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <atomic>
#include <bit>
#include <mutex>
#include <string>
#include <vector>

#include "Internal.h"

using scriptrun::BreakRun;

namespace scriptrun::detail {

int ToOldStatus(int status51) {
    switch (status51) {
    case 0: return LUA4_OK;
    case LUA_ERRRUN: return LUA4_ERRRUN;
    case LUA_ERRSYNTAX: return LUA4_ERRSYNTAX;
    case LUA_ERRMEM: return LUA4_ERRMEM;
    case LUA_ERRERR: return LUA4_ERRERR;
    case kFileError: return LUA4_ERRFILE;
    default: return LUA4_ERRRUN;
    }
}

namespace {
// Every thread, then every state (identified by its registry, which all
// coroutines of a state share), is used by one thread at a time, so a list per
// thread of the states inside our protected calls is enough.
thread_local std::vector<const void*> t_protected;
char g_silentKey;

const void* StateKey(lua_State* L) { return lua_topointer(L, LUA_REGISTRYINDEX); }
}  // namespace

ProtectedScope::ProtectedScope(lua_State* L) : key_(StateKey(L)) { t_protected.push_back(key_); }
ProtectedScope::~ProtectedScope() {
    for (size_t i = t_protected.size(); i-- > 0;) {
        if (t_protected[i] == key_) {
            t_protected.erase(t_protected.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
}

bool IsProtected(lua_State* L) {
    const void* key = StateKey(L);
    for (const void* k : t_protected)
        if (k == key) return true;
    return false;
}

void PushSilentError(lua_State* L) { lua_pushlightuserdata(L, &g_silentKey); }
bool IsSilentError(lua_State* L, int idx) {
    return lua_type(L, idx) == LUA_TLIGHTUSERDATA && lua_touserdata(L, idx) == &g_silentKey;
}

namespace {
int ErrorMessageCall(lua_State* L) {
    auto* msg = static_cast<const char*>(lua_touserdata(L, 1));
    lua_getglobal(L, "_ERRORMESSAGE");
    if (lua_isfunction(L, -1)) {
        lua_pushstring(L, msg);
        lua_call(L, 1, 0);
    }
    return 0;
}
}  // namespace

void CallErrorMessage(lua_State* L, const char* msg) {
    if (!L || !msg) return;
    ProtectedScope scope(L);
    // lua_cpcall creates its closure inside the protected call, so nothing
    // here can raise.  The message is a C string anchored by the caller.
    int st = lua_cpcall(L, ErrorMessageCall, const_cast<char*>(msg));
    if (st != 0) lua_pop(L, 1);
}

void OpenLibrary(lua_State* L, lua_CFunction opener, const char* name) {
    lua_pushcfunction(L, opener);
    lua_pushstring(L, name);
    lua_call(L, 1, 0);
}

// The collector does not run when an allocation fails; run it after a memory
// error, or the state would stay at its budget (unless its host collects in
// steps of its own).  A finaliser that raises during the collection ends it
// early.
void CollectAfterMemoryError(lua_State* L) {
    if (HostCollects(L)) return;
    try {
        lua_gc(L, LUA_GCCOLLECT, 0);
    } catch (const BreakRun&) {
    }
}

// ---- chunk loading -------------------------------------------------------

namespace {
constexpr const char* kBinaryRefused = "precompiled chunks are not accepted";

struct BufferReader {
    const char* data;
    size_t size;
};
const char* ReadBuffer(lua_State*, void* ud, size_t* size) {
    auto* r = static_cast<BufferReader*>(ud);
    if (r->size == 0) return nullptr;
    *size = r->size;
    r->size = 0;
    return r->data;
}

struct FileReader {
    FILE* f;
    bool extraLine;  // feed a newline for a skipped '#' line
    char buf[4096];
};
const char* ReadFile(lua_State*, void* ud, size_t* size) {
    auto* r = static_cast<FileReader*>(ud);
    if (r->extraLine) {
        r->extraLine = false;
        *size = 1;
        return "\n";
    }
    if (feof(r->f)) return nullptr;
    *size = fread(r->buf, 1, sizeof r->buf, r->f);
    return *size > 0 ? r->buf : nullptr;
}
}  // namespace

int LoadBufferChunk(lua_State* L, const char* buff, size_t size, const char* name) {
    if (!name) name = "?";
    if (size > 0 && (!buff || buff[0] == LUA_SIGNATURE[0])) {
        lua_pushfstring(L, "%s: %s", name, kBinaryRefused);
        return LUA_ERRSYNTAX;
    }
    BufferReader r{buff, size};
    return lua_load(L, ReadBuffer, &r, name);
}

int LoadFileChunk(lua_State* L, const char* filename) {
    std::string chunk = std::string("@") + (filename ? filename : "(stdin)");
    FILE* f = filename ? std::fopen(filename, "rb") : stdin;
    if (!f) {
        lua_pushfstring(L, "cannot open %s", filename);
        return kFileError;
    }
    FileReader r{};
    r.f = f;
    int c = getc(f);
    if (c == '#') {  // first line of an executable script file
        r.extraLine = true;
        while ((c = getc(f)) != EOF && c != '\n') {
        }
        if (c == '\n') c = getc(f);
    }
    int status;
    if (c == LUA_SIGNATURE[0]) {
        lua_pushfstring(L, "%s: %s", chunk.c_str() + 1, kBinaryRefused);
        status = LUA_ERRSYNTAX;
    } else {
        if (c != EOF) ungetc(c, f);
        status = lua_load(L, ReadFile, &r, chunk.c_str());
        if (ferror(f)) {
            lua_pop(L, 1);
            lua_pushfstring(L, "cannot read %s", chunk.c_str() + 1);
            status = kFileError;
        }
    }
    if (filename) std::fclose(f);
    return status;
}

// ---- error break ---------------------------------------------------------

namespace {
std::mutex g_fileMutex;
std::string g_errorFile;
bool g_errorFileSet = false;

std::string ErrorFilePath() {
    std::lock_guard<std::mutex> lock(g_fileMutex);
    if (g_errorFileSet) return g_errorFile;
    const char* env = std::getenv("SCRIPTRUN_ERROR_FILE");
    return env && *env ? env : "luaerror.txt";
}

// A break line the error file did not take is told on standard error, once
// until one is taken again.
std::atomic<bool> g_errorFileFailed{false};

// The routine run for an error that no protected call catches.
void BreakRoutine(lua_State* L, bool memoryError) {
    if (!memoryError) CallErrorMessage(L, "unable to recover; exiting\n");
    std::string path = ErrorFilePath();
    FILE* f = std::fopen(path.c_str(), "a");
    if (!f) return;
    std::fputs(LUA4_BREAKRUN_LINE, stdout);
    std::fflush(stdout);
    bool written = std::fputs(LUA4_BREAKRUN_LINE, f) >= 0;
    written = std::fflush(f) == 0 && written;
    const int error = written ? 0 : errno;
    const bool closed = std::fclose(f) == 0;
    if (written && closed) {
        g_errorFileFailed = false;
    } else if (!g_errorFileFailed.exchange(true)) {
        std::fprintf(stderr, "Could not append the break line to %s: %s\n", path.c_str(),
                     std::strerror(error ? error : errno));
    }
}

thread_local int t_inPanic = 0;

// Lua 5.1 calls this for an error with no protected call active, then ends
// the process if it returns.  It has already emptied the state's stack down
// to the error value; leave the failing API call by an exception.
int Panic(lua_State* L) {
    int status = ToOldStatus(lua_status(L));
    if (t_inPanic == 0) {
        ++t_inPanic;
        try {
            BreakRoutine(L, status == LUA4_ERRMEM);
        } catch (...) {
        }
        --t_inPanic;
    }
    throw BreakRun(status);
}

// ---- allocation budget ---------------------------------------------------
std::atomic<size_t> g_memoryLimit{size_t(256) << 20};

// Blocks from 1 KB up are counted by their size class (the power of two at
// or below their size), so that the largest the state holds is known.
constexpr int kFirstClass = 10;
constexpr int kClasses = 64;

int SizeClass(size_t size) { return static_cast<int>(std::bit_width(size)) - 1; }

struct Budget {
    size_t used = 0;
    size_t limit = 0;
    size_t blockLimit = 0;
    // Blocks held (every object, string, table part and stack is one) and
    // the most a state may hold: what its collector must walk.
    size_t blocks = 0;
    size_t blocksLimit = 0;
    lua4_WorkMeter meter = nullptr;
    void* meterData = nullptr;
    // The thread running a script function now, while one does (a thread of
    // this state): lua4_call, a resumed coroutine, a script hook function.
    lua_State* running = nullptr;
    size_t classCount[kClasses] = {};
    int topClass = -1;  // the largest class counted, -1 for none
    // The host runs the collector in steps of its own (lua4_sethostcollects).
    bool hostCollects = false;
};
thread_local Budget* t_opening = nullptr;
// Growth is charged by what it costs next to a script instruction: the call
// into the allocator (and the free and the collector's visit that follow
// it), and writing the new bytes, which an instruction like string.rep or a
// concatenation does without further instructions.
constexpr size_t kWorkPerAllocation = 16;
constexpr size_t kBytesPerWorkUnit = 16;

size_t GrowthWork(size_t grownBy) { return kWorkPerAllocation + grownBy / kBytesPerWorkUnit; }

void Uncount(Budget* b, size_t size) {
    if (size < (size_t(1) << kFirstClass)) return;
    const int c = SizeClass(size);
    if (--b->classCount[c] != 0 || c != b->topClass) return;
    while (b->topClass >= kFirstClass && b->classCount[b->topClass] == 0) --b->topClass;
    if (b->topClass < kFirstClass) b->topClass = -1;
}

// A block larger than any the state holds: one instruction can now do more
// work out of sight (compare or join the strings, walk the table), so a
// count hook set on the running thread fires before its next instruction,
// and its host can read the clock more often from there on.
void Count(Budget* b, size_t size) {
    if (size < (size_t(1) << kFirstClass)) return;
    const int c = SizeClass(size);
    ++b->classCount[c];
    if (c <= b->topClass) return;
    b->topClass = c;
    lua_State* L = b->running;
    if (L && (lua_gethookmask(L) & LUA_MASKCOUNT)) lua_sethook(L, lua_gethook(L), lua_gethookmask(L), 1);
}

void* BudgetAlloc(void* ud, void* ptr, size_t osize, size_t nsize) {
    auto* b = static_cast<Budget*>(ud);
    if (nsize == 0) {
        std::free(ptr);
        if (ptr) {
            b->used -= osize;
            --b->blocks;
            Uncount(b, osize);
            // The state's own block is the first allocated and the last freed.
            if (b->used == 0) {
                if (t_opening == b) t_opening = nullptr;
                delete b;
            }
        }
        return nullptr;
    }
    size_t old = ptr ? osize : 0;
    if (nsize > old && b->blockLimit && nsize > b->blockLimit) return nullptr;
    if (nsize > old && b->limit && b->used - old + nsize > b->limit) return nullptr;
    if (!ptr && b->blocksLimit && b->blocks >= b->blocksLimit) return nullptr;
    // Growth is work the state does: past its meter's budget it fails.
    if (nsize > old && b->meter && b->meter(b->meterData, GrowthWork(nsize - old)) != 0) return nullptr;
    void* p = std::realloc(ptr, nsize);
    if (!p) return nullptr;
    b->used = b->used - old + nsize;
    if (!ptr) ++b->blocks;
    Uncount(b, old);
    Count(b, nsize);
    return p;
}
Budget* BudgetOf(lua_State* L) {
    void* ud = nullptr;
    return lua_getallocf(L, &ud) == BudgetAlloc ? static_cast<Budget*>(ud) : nullptr;
}
}  // namespace

bool HostCollects(lua_State* L) {
    const Budget* b = BudgetOf(L);
    return b && b->hostCollects;
}

bool ChargeWork(lua_State* L, size_t units) {
    const Budget* b = BudgetOf(L);
    return !b || !b->meter || b->meter(b->meterData, units) == 0;
}

bool HasWorkMeter(lua_State* L) {
    const Budget* b = BudgetOf(L);
    return b && b->meter;
}

void StopWork(lua_State* L, const char* message) {
    // Past a meter's budget the error is passed on silently, as the budget's
    // own stop is: the owner of the budget has reported it.
    if (IsProtected(L)) {
        PushSilentError(L);
        lua_error(L);
    }
    luaL_error(L, "%s", message);
    std::abort();
}

void ChargeOrStop(lua_State* L, size_t units) {
    if (!ChargeWork(L, units)) StopWork(L, "work budget spent");
}

RunningScope::RunningScope(lua_State* L) {
    Budget* b = BudgetOf(L);
    if (!b) return;
    budget_ = b;
    saved_ = b->running;
    b->running = L;
}
RunningScope::~RunningScope() {
    if (budget_) static_cast<Budget*>(budget_)->running = saved_;
}

}  // namespace scriptrun::detail

using namespace scriptrun::detail;

extern "C" {

// ---- state ---------------------------------------------------------------

void lua4_setmemorylimit(size_t bytes) { g_memoryLimit = bytes; }

int lua4_setstatememorylimit(lua_State* L, size_t bytes) {
    Budget* b = L ? BudgetOf(L) : nullptr;
    if (!b) return 0;
    b->limit = bytes;
    return 1;
}

int lua4_setstateblocklimit(lua_State* L, size_t bytes) {
    Budget* b = L ? BudgetOf(L) : nullptr;
    if (!b) return 0;
    b->blockLimit = bytes;
    return 1;
}

int lua4_setstateblockcountlimit(lua_State* L, size_t blocks) {
    Budget* b = L ? BudgetOf(L) : nullptr;
    if (!b) return 0;
    b->blocksLimit = blocks;
    return 1;
}

size_t lua4_stateblockcount(lua_State* L) {
    const Budget* b = L ? BudgetOf(L) : nullptr;
    return b ? b->blocks : 0;
}

int lua4_sethostcollects(lua_State* L, int on) {
    Budget* b = L ? BudgetOf(L) : nullptr;
    if (!b) return 0;
    b->hostCollects = on != 0;
    return 1;
}

size_t lua4_largestblock(lua_State* L) {
    const Budget* b = L ? BudgetOf(L) : nullptr;
    if (!b) return 0;
    return b->topClass < 0 ? (size_t(1) << kFirstClass) - 1 : (size_t(2) << b->topClass) - 1;
}

int lua4_setworkmeter(lua_State* L, lua4_WorkMeter meter, void* data) {
    Budget* b = L ? BudgetOf(L) : nullptr;
    if (!b) return 0;
    b->meter = meter;
    b->meterData = data;
    return 1;
}

void lua4_seterrorfile(const char* path) {
    std::lock_guard<std::mutex> lock(g_fileMutex);
    g_errorFileSet = path != nullptr;
    g_errorFile = path ? path : "";
}

const char* lua4_geterrorfile(void) {
    thread_local std::string copy;
    copy = ErrorFilePath();
    return copy.c_str();
}

void lua4_installbreak(lua_State* L) {
    if (L) lua_atpanic(L, Panic);
}

lua_State* lua_open(int /*stacksize*/) {
    auto* b = new Budget;
    b->limit = g_memoryLimit;
    t_opening = b;
    lua_State* L = lua_newstate(BudgetAlloc, b);
    if (!L && t_opening == b) delete b;  // not freed by a failed open
    t_opening = nullptr;
    if (L) lua4_installbreak(L);
    return L;
}

// ---- the additions ---------------------------------------------------------

void lua_gettopindex(lua_State* L, int* pindex) {
    if (L && pindex) *pindex = lua_gettop(L);
}

int lua_compilebuffer(lua_State* L, const char* buff, size_t size, const char* name) {
    if (!L) return LUA4_ERRRUN;
    int top = lua_gettop(L);
    try {
        if (!lua_checkstack(L, 2)) return LUA4_ERRMEM;
        int st = LoadBufferChunk(L, buff, size, name);
        if (st == 0) return LUA4_OK;
        if (st != LUA_ERRMEM) CallErrorMessage(L, lua_tostring(L, -1));
        lua_settop(L, top);
        if (st == LUA_ERRMEM) CollectAfterMemoryError(L);
        return st == LUA_ERRMEM ? LUA4_ERRMEM : LUA4_ERRSYNTAX;
    } catch (const BreakRun& e) {
        return e.status;
    }
}

int lua_compilefile(lua_State* L, const char* filename) {
    if (!L) return LUA4_ERRRUN;
    int top = lua_gettop(L);
    try {
        if (!lua_checkstack(L, 2)) return LUA4_ERRMEM;
        int st = LoadFileChunk(L, filename);
        if (st == 0) return LUA4_OK;
        int result = st == kFileError ? LUA4_ERRFILE : st == LUA_ERRMEM ? LUA4_ERRMEM : LUA4_ERRSYNTAX;
        if (result == LUA4_ERRSYNTAX) CallErrorMessage(L, lua_tostring(L, -1));
        lua_settop(L, top);
        if (result == LUA4_ERRMEM) CollectAfterMemoryError(L);
        return result;
    } catch (const BreakRun& e) {
        return e.status;
    }
}

namespace {
// Message handler of our protected calls: the error goes to _ERRORMESSAGE at
// the point where it was raised.  An error inside _ERRORMESSAGE re-enters the
// handler and ends as "error in error handling".
int MessageHandler(lua_State* L) {
    if (IsSilentError(L, 1)) return 1;
    lua_getglobal(L, "_ERRORMESSAGE");
    if (lua_isfunction(L, -1)) {
        lua_pushvalue(L, 1);
        lua_call(L, 1, 0);
    }
    lua_settop(L, 1);
    return 1;
}
}  // namespace

int lua4_call(lua_State* L, int nargs, int nresults) {
    if (!L || nargs < 0) return LUA4_ERRRUN;
    int fn = lua_gettop(L) - nargs;
    if (fn < 1) return LUA4_ERRRUN;
    try {
        if (!lua_checkstack(L, 2)) return LUA4_ERRMEM;
        lua_pushcfunction(L, MessageHandler);
        lua_insert(L, fn);
    } catch (const BreakRun& e) {
        return e.status;
    }
    KeepScriptHooks(L);
    int st;
    {
        ProtectedScope scope(L);
        RunningScope running(L);
        st = lua_pcall(L, nargs, nresults, fn);
    }
    lua_remove(L, fn);
    if (st != 0) lua_pop(L, 1);
    if (st == LUA_ERRMEM) CollectAfterMemoryError(L);
    return ToOldStatus(st);
}

int lua_execute(lua_State* L) { return lua4_call(L, 0, LUA_MULTRET); }

void lua4_error(lua_State* L, const char* msg) {
    if (!L) return;
    if (IsProtected(L)) {
        if (msg)
            lua_pushstring(L, msg);
        else
            PushSilentError(L);
        lua_error(L);
        return;
    }
    if (msg) CallErrorMessage(L, msg);
    BreakRoutine(L, false);
}

int lua_outerrmsg(const char* msg) {
    if (!msg) return 0;
    size_t n = std::fwrite(msg, 1, std::strlen(msg), stderr);
    std::fflush(stderr);
    return static_cast<int>(n);
}

int lua_outoutmsg(const char* msg) {
    if (!msg) return 0;
    size_t n = std::fwrite(msg, 1, std::strlen(msg), stdout);
    std::fflush(stdout);
    return static_cast<int>(n);
}

int lua_setdebugout(void) { return 1; }

int lua4_type(lua_State* L, int idx) {
    if (!L) return LUA4_TNONE;
    switch (lua_type(L, idx)) {
    case LUA_TNIL: return LUA4_TNIL;
    case LUA_TBOOLEAN: return lua_toboolean(L, idx) ? LUA4_TNUMBER : LUA4_TNIL;
    case LUA_TNUMBER: return LUA4_TNUMBER;
    case LUA_TSTRING: return LUA4_TSTRING;
    case LUA_TTABLE: return LUA4_TTABLE;
    case LUA_TFUNCTION: return LUA4_TFUNCTION;
    case LUA_TLIGHTUSERDATA:
    case LUA_TUSERDATA:
    case LUA_TTHREAD: return LUA4_TUSERDATA;
    default: return LUA4_TNONE;
    }
}

int lua4_isnumber(lua_State* L, int idx) {
    if (!L) return 0;
    if (lua_type(L, idx) == LUA_TBOOLEAN) return lua_toboolean(L, idx);
    return lua_isnumber(L, idx);
}

lua_Number lua4_tonumber(lua_State* L, int idx) {
    if (!L) return 0;
    if (lua_type(L, idx) == LUA_TBOOLEAN) return lua_toboolean(L, idx) ? 1 : 0;
    return lua_tonumber(L, idx);
}

int Lua_GetValuesFromStack(lua_State* L, const char* format, ...) {
    if (!L || !format) return 0;
    int t = lua_gettop(L);
    int n = static_cast<int>(std::strlen(format));
    if (t == 0 || n == 0) return 0;
    int slot = t < n ? 1 : t - n + 1;
    va_list ap;
    va_start(ap, format);
    int result = 1;
    try {
        for (const char* c = format; *c && result; ++c) {
            if (*c == 'n') {
                double* p = va_arg(ap, double*);
                if (!p || slot > t || !lua4_isnumber(L, slot))
                    result = 0;
                else
                    *p = lua4_tonumber(L, slot);
                ++slot;
            } else if (*c == 's') {
                const char** p = va_arg(ap, const char**);
                if (!p || slot > t || !lua_isstring(L, slot))
                    result = 0;
                else
                    *p = lua_tostring(L, slot);
                ++slot;
            }
        }
    } catch (const BreakRun&) {
        result = 0;
    }
    va_end(ap);
    return result;
}

}  // extern "C"

// ---- table setters ---------------------------------------------------------

namespace {
int SetTableCall(lua_State* L) {
    lua_settable(L, 1);
    return 0;
}

// Stores t[key] = value through a protected call, so that a failing
// metamethod or allocation gives 0 instead of raising.
template <typename PushKey, typename PushValue>
int SetTable(lua_State* L, int index, PushKey pushKey, PushValue pushValue) {
    if (!L) return 0;
    int top = lua_gettop(L);
    // Stack slots and the two state-wide tables; other pseudo-indices need a
    // running native function.
    if (index < 0 && index > LUA_REGISTRYINDEX) {
        if (-index > top) return 0;
        index = top + index + 1;
    } else if (index != LUA_REGISTRYINDEX && index != LUA_GLOBALSINDEX && (index < 1 || index > top)) {
        return 0;
    }
    if (lua_type(L, index) != LUA_TTABLE) return 0;
    try {
        if (!lua_checkstack(L, 5)) return 0;
        lua_pushcfunction(L, MessageHandler);
        lua_pushcfunction(L, SetTableCall);
        lua_pushvalue(L, index);
        pushKey();
        pushValue();
        int st;
        {
            ProtectedScope scope(L);
            st = lua_pcall(L, 3, 0, top + 1);
        }
        lua_settop(L, top);
        return st == 0 ? 1 : 0;
    } catch (const BreakRun&) {
        return 0;
    }
}
}  // namespace

extern "C" {

int Lua_SetTable_IntFromId(lua_State* L, int index, int id, int value) {
    return SetTable(L, index, [&] { lua_pushnumber(L, id); }, [&] { lua_pushnumber(L, value); });
}
int Lua_SetTable_IntFromName(lua_State* L, int index, const char* name, int value) {
    return SetTable(L, index, [&] { lua_pushstring(L, name); }, [&] { lua_pushnumber(L, value); });
}
int Lua_SetTable_DoubleFromId(lua_State* L, int index, int id, double value) {
    return SetTable(L, index, [&] { lua_pushnumber(L, id); }, [&] { lua_pushnumber(L, value); });
}
int Lua_SetTable_DoubleFromName(lua_State* L, int index, const char* name, double value) {
    return SetTable(L, index, [&] { lua_pushstring(L, name); }, [&] { lua_pushnumber(L, value); });
}
int Lua_SetTable_StringFromId(lua_State* L, int index, int id, const char* value) {
    return SetTable(L, index, [&] { lua_pushnumber(L, id); }, [&] { lua_pushstring(L, value); });
}
int Lua_SetTable_StringFromName(lua_State* L, int index, const char* name, const char* value) {
    return SetTable(L, index, [&] { lua_pushstring(L, name); }, [&] { lua_pushstring(L, value); });
}
int Lua_SetTable_CFunFromId(lua_State* L, int index, int id, lua_CFunction value) {
    return SetTable(L, index, [&] { lua_pushnumber(L, id); }, [&] { lua_pushcfunction(L, value); });
}
int Lua_SetTable_CFunFromName(lua_State* L, int index, const char* name, lua_CFunction value) {
    return SetTable(L, index, [&] { lua_pushstring(L, name); }, [&] { lua_pushcfunction(L, value); });
}

// ---- compile and run ---------------------------------------------------------

int lua_dobuffer(lua_State* L, const char* buff, size_t size, const char* name) {
    int st = lua_compilebuffer(L, buff, size, name);
    return st == 0 ? lua_execute(L) : st;
}

int lua_dofile(lua_State* L, const char* filename) {
    int st = lua_compilefile(L, filename);
    return st == 0 ? lua_execute(L) : st;
}

int lua_dostring(lua_State* L, const char* str) {
    if (!str) return LUA4_ERRRUN;
    return lua_dobuffer(L, str, std::strlen(str), str);
}

}  // extern "C"
