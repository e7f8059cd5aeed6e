#include "services/UiScript.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>

#include "engine/KIniFile.h"
#include "engine/KLuaScript.h"
#include "engine/KScopedFile.h"
#include "platform/CRuntime.h"
#include "platform/Memory.h"
#include "services/KClientCallback.h"
#include "services/KUiContext.h"
#include "services/UiScriptFunctions.h"
#include "services/UiScriptText.h"
#include "services/UiShortcutKeys.h"
#include "services/UiWindowRegistry.h"

namespace {

// Work one line may do before it is stopped: script instructions, plus what
// the runtime and the host functions report of the work they do for it.
constexpr int64_t kWorkBudget = 2'000'000;
// Some work is not seen as it is done (two long strings compared or joined
// by one instruction, a long chain of strings walked as one is stored): a
// line also stops once it has run this long.
constexpr int64_t kLineTimeUs = 250'000;
// Once the main loop paints, all lines between two frames share one frame's
// budget, so that no stream of lines holds the frames up.  An add-in line
// waits for the next frame when it is spent; a line of the player's own
// (a key, a chat command) still runs, on a small budget of its own.
constexpr int64_t kFrameTimeUs = 8'000;
constexpr int64_t kFrameWork = 1'000'000;
constexpr int64_t kOwnLineTimeUs = 2'000;
constexpr int64_t kOwnLineWork = 250'000;
constexpr size_t kStateMemory = 32u << 20;
// A collection walks every block the state holds (each closure, upvalue,
// string and table is one): small ones fill its memory by the hundred
// thousand, so their count is capped as well, to what one full collection
// walks well within a frame.  A line that would make more fails as out of
// memory.
constexpr size_t kStateBlocks = 192u << 10;
// The collector is paced by the bytes allocated, not by blocks, and by
// growth to twice what it kept last time: a state filled with garbage would
// fail the next lines, however little they do, and garbage left when the
// lines stop would stay.  So after lines have run the state is collected
// in steps of at most kCollectStepUs at the start of each frame (the whole
// frame's time while add-in lines wait for it), charged to the frame's
// budget, until two whole cycles have ended since the last line
// (the one under way may not reach what the line left); it is never
// collected whole at once.  Once a line ends with the state holding more
// than this (room is left for the most blocks a line's budget buys, at 16
// units each), add-in lines wait until a cycle has ended.
constexpr size_t kCollectAtBlocks = 64u << 10;
constexpr size_t kCollectAtMemory = kStateMemory / 2;
// Room a small line needs (one that drops what the state keeps).
constexpr size_t kSmallLineBlocks = 4096;
constexpr size_t kSmallLineBytes = 1u << 20;
constexpr int64_t kCollectStepUs = 2'000;
// The runtime's steps between two readings of the clock.
constexpr int kCollectStepsPerClockRead = 8;
// Memory the process keeps free after collections that gave back this much
// is handed back to the system.
constexpr size_t kReturnFreedAtBytes = 4u << 20;
// An add-in line's error text is kept up to this size, on one line.
constexpr size_t kErrorTextMax = 240;
// What one instruction does out of sight grows with the blocks it works on
// (comparing two strings of zero bytes takes some 10 ns a byte): no block
// is larger than this, and the clock is read every kHookStep instructions,
// or more often while the state holds large blocks, so that the
// instructions between two readings touch at most about kHookBytes.  The
// runtime makes the count hook fire at once when a larger block appears.
constexpr size_t kBlockLimit = 1u << 20;
constexpr size_t kHookBytes = 1u << 20;
constexpr int kHookStep = 100;
constexpr int64_t kUnitsPerClockCheck = 10'000;
constexpr int64_t kHostCallCost = 100;
// Saved lines are read up to this size (escaped names need room).
constexpr int kSavedLineSize = 2048;
constexpr size_t kSlashExpansionMax = 511;
// The start-up script is read whole; a larger file is refused.
constexpr unsigned int kScriptFileMax = 1u << 20;

struct CaseLess {
    bool operator()(const std::string& a, const std::string& b) const {
        return plat::CompareNoCase(a.c_str(), b.c_str()) < 0;
    }
};

struct KAlias {
    std::string function;
    int count = 0;
    std::vector<std::string> defaults;
};

enum KEnvKind { ENV_UI = 0, ENV_REPLAY = 1, ENV_ADDIN = 2 };

struct KUiScriptState {
    KLuaScript* script = nullptr;
    int envRefs[3] = {LUA_NOREF, LUA_NOREF, LUA_NOREF};
    // The budget of the running line (or group of lines): work charged so
    // far, whether it is spent, and how many lines and groups are open.
    int64_t used = 0;
    int64_t limit = kWorkBudget;
    int64_t clockCheckAt = 0;
    int64_t startUs = 0;
    int64_t deadlineUs = 0;
    bool spent = false;
    // The open line was stopped, and whether its owner reports that (an
    // add-in connection counts its own).
    bool stopped = false;
    bool quiet = false;
    bool framed = false;  // the open line draws on the frame's budget
    int open = 0;
    // The frame's budget: time and work of the lines run since it began.
    bool frames = false;  // the main loop has begun a frame
    int64_t frameUs = 0;
    int64_t frameWork = 0;
    // Whole collection cycles still owed since the last line ended (the
    // one under way when it ended may not reach what it left), and whether
    // add-in lines wait for them (the line left the state full).
    int cyclesOwed = 0;
    bool linesWait = false;
    // What the state held when the last owed cycle ended, and whether that
    // was full: what its lines keep.
    size_t keptBlocks = 0;
    size_t keptBytes = 0;
    bool keptFull = false;
    // The most the state held since memory was last handed back.
    size_t heldMost = 0;
    // An add-in line whose caller reports its error: the error's text is
    // kept instead of written.
    bool captureError = false;
    bool errorCaught = false;
    std::string errorText;
};

int64_t (*g_pClock)() = nullptr;

int64_t NowUs() {
    if (g_pClock) return g_pClock();
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

KUiScriptState g_State;
std::vector<KShortcutCommand> g_Commands;
std::map<std::string, KAlias, CaseLess> g_Aliases;
uint32_t g_uContext = 4;
bool g_bMouseBusy = false;
int g_nMouseX = 0;
int g_nMouseY = 0;
intptr_t g_nAddinConnection = 0;

// Globals of the UI environment that could reach files, processes, modules
// or the running environments; removed after the libraries are opened.
constexpr const char* kRemovedGlobals[] = {
    "dofile",  "loadfile", "load",     "loadstring", "dostring", "dobuffer", "require", "module",
    "package", "io",       "os",       "debug",      "readfrom", "writeto",  "appendto", "openfile",
    "closefile", "read",   "write",    "seek",       "remove",   "rename",   "tmpname", "execute",
    "getenv",  "exit",     "setfenv",  "getfenv",    "newproxy", "collectgarbage", "gcinfo", "flush",
    "date",    "clock",    "call",     "foreach",    "foreachi", "rawset",   "setmetatable", "getmetatable",
    "xpcall",  "newtag",   "settag",   "settagmethod", "gettagmethod", "copytagmethods",
};

bool Charge(int64_t units);

// Instructions between two readings of the clock.
int HookStep(lua_State* L) {
    const size_t largest = lua4_largestblock(L);
    return static_cast<int>(std::clamp<size_t>(largest ? kHookBytes / largest : kHookStep, 1, kHookStep));
}

// Hooks are off while an error raised here is being handled, so the script's
// own _ERRORMESSAGE must not run for it: it could loop with nothing to stop
// it.  The line is reported once and the error propagates silently.  Once the
// budget is spent the hook fires on every instruction, so whatever catches
// the error (pcall, a coroutine's resume) fails again at its next
// instruction, until the line has returned to the host.
void CountHook(lua_State* L, lua_Debug* /*ar*/) {
    const int step = lua_gethookcount(L);
    // Every hook looks at the clock: instructions may hide work.
    g_State.clockCheckAt = 0;
    if (Charge(step)) {
        const int next = HookStep(L);
        if (step != next) lua_sethook(L, CountHook, LUA_MASKCOUNT, next);
        return;
    }
    if (step != 1) lua_sethook(L, CountHook, LUA_MASKCOUNT, 1);
    lua4_error(L, nullptr);
}

bool Charge(int64_t units) {
    if (g_State.spent) return false;
    if (units > 0) g_State.used += units < kWorkBudget ? units : kWorkBudget;
    bool late = false;
    if (g_State.used >= g_State.clockCheckAt) {
        g_State.clockCheckAt = g_State.used + kUnitsPerClockCheck;
        late = NowUs() > g_State.deadlineUs;
    }
    if (g_State.used <= g_State.limit && !late) return true;
    g_State.spent = true;
    g_State.stopped = true;
    if (!g_State.quiet) lua_outerrmsg("script line ran too long\n");
    if (g_State.script) lua_sethook(g_State.script->GetLuaState(), CountHook, LUA_MASKCOUNT, 1);
    return false;
}

// Native work of the runtime (pattern matching, allocations) while a line runs.
int MeterWork(void* /*data*/, size_t units) {
    if (g_State.open == 0) return 0;
    return Charge(static_cast<int64_t>(units < static_cast<size_t>(kWorkBudget) ? units : kWorkBudget)) ? 0 : 1;
}

// Who a budget is for: a script file or the saved lines, run once when
// chosen or at login (their own budget), a line of the player's own, or an
// add-in's line.
enum class KLineKind { Group, Own, Addin };

void ResetBudget(KLineKind kind) {
    int64_t time = kLineTimeUs;
    int64_t work = kWorkBudget;
    g_State.framed = g_State.frames && kind != KLineKind::Group;
    if (g_State.framed) {
        if (kind == KLineKind::Addin) {
            // An add-in line starts only while the frame has room, and then
            // gets a whole frame's budget of its own: whether it runs to its
            // end depends on its own work only, never on what the lines
            // before it in the frame left over.
            time = std::min(time, kFrameTimeUs);
            work = std::min(work, kFrameWork);
        } else {
            time = std::min(time, std::max<int64_t>(0, kFrameTimeUs - g_State.frameUs));
            work = std::min(work, std::max<int64_t>(0, kFrameWork - g_State.frameWork));
            time = std::max(time, kOwnLineTimeUs);
            work = std::max(work, kOwnLineWork);
        }
    }
    g_State.used = 0;
    g_State.limit = work;
    g_State.clockCheckAt = 0;
    g_State.startUs = NowUs();
    g_State.deadlineUs = g_State.startUs + time;
    g_State.spent = false;
    if (g_State.script) {
        lua_State* L = g_State.script->GetLuaState();
        lua_sethook(L, CountHook, LUA_MASKCOUNT, HookStep(L));
    }
}

int64_t CollectSteps(int64_t us, bool untilLinesGo = false);

bool IsFull(size_t blocks, size_t bytes) { return blocks > kCollectAtBlocks || bytes > kCollectAtMemory; }

// A line ended: the state owes the collector a cycle from here on.  A state
// left full makes add-in lines wait for a cycle, unless the last cycle found
// it full already, it has hardly grown since (it holds what its lines keep:
// waiting would free little) and a small line still fits.  Before the main
// loop paints there are no frames to spread the collection over: a full
// state is collected at once.
void OweCollection() {
    if (!g_State.script) return;
    const size_t held = UiScript_MemoryInUse();
    const size_t blocks = lua4_stateblockcount(g_State.script->GetLuaState());
    g_State.heldMost = std::max(g_State.heldMost, held);
    g_State.cyclesOwed = 2;
    const bool kept = g_State.keptFull && blocks < g_State.keptBlocks + kCollectAtBlocks / 8 &&
                      held < g_State.keptBytes + kCollectAtMemory / 8 && blocks + kSmallLineBlocks < kStateBlocks &&
                      held + kSmallLineBytes < kStateMemory;
    if (!IsFull(blocks, held)) return;
    if (!g_State.frames) {
        while (g_State.cyclesOwed > 0) CollectSteps(kCollectStepUs);
        return;
    }
    if (!kept) g_State.linesWait = true;
}

void EndBudget() {
    OweCollection();
    if (g_State.framed) {
        g_State.frameUs += std::max<int64_t>(0, NowUs() - g_State.startUs);
        g_State.frameWork += g_State.used;
    }
    ResetBudget(KLineKind::Group);
}

// A line, or a group of lines that share one budget.  Lines run while one is
// open (a host function that runs a line, or the lines of a group) draw on
// the budget of the outermost.
class KBudgetScope {
public:
    explicit KBudgetScope(KLineKind kind) {
        if (g_State.open++ != 0) return;
        g_State.stopped = false;
        ResetBudget(kind);
    }
    ~KBudgetScope() {
        if (--g_State.open == 0) EndBudget();
    }
    KBudgetScope(const KBudgetScope&) = delete;
    KBudgetScope& operator=(const KBudgetScope&) = delete;
};

// Every host function call costs its share of the budget before it runs;
// functions whose work grows with a table charge for that too.
int ChargedCall(lua_State* L) {
    UiScript_Charge(L, kHostCallCost);
    const auto function = reinterpret_cast<lua_CFunction>(lua_touserdata(L, lua_upvalueindex(1)));
    return function(L);
}

void PushCharged(lua_State* L, lua_CFunction function) {
    lua_pushlightuserdata(L, reinterpret_cast<void*>(function));
    lua_pushcclosure(L, ChargedCall, 1);
}

// Sets the functions into the table at the top of the stack.
void SetFunctions(lua_State* L, const TLua_Funcs* funcs, int count) {
    for (int i = 0; i < count; ++i) {
        PushCharged(L, funcs[i].func);
        lua_setfield(L, -2, funcs[i].name);
    }
}

// The state's _ERRORMESSAGE: keeps the first error of an add-in line whose
// caller reports it (cut to one line of kErrorTextMax bytes), else passes
// the error to the runtime's own, which writes it.
int ErrorMessage(lua_State* L) {
    if (g_State.captureError) {
        if (!g_State.errorCaught) {
            g_State.errorCaught = true;
            size_t length = 0;
            const char* text = lua_type(L, 1) == LUA_TSTRING || lua_type(L, 1) == LUA_TNUMBER
                                   ? lua_tolstring(L, 1, &length)
                                   : nullptr;
            g_State.errorText = text ? std::string(text, std::min(length, kErrorTextMax)) : "(an error that is no text)";
            if (length > kErrorTextMax) g_State.errorText += "...";
            for (char& c : g_State.errorText)
                if (c == '\n' || c == '\r' || c == '\0') c = ' ';
        }
        return 0;
    }
    lua_pushvalue(L, lua_upvalueindex(1));
    if (!lua_isfunction(L, -1)) return 0;
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, 0);
    return 0;
}

int MakeEnv(lua_State* L, const TLua_Funcs* funcs, int count) {
    lua_newtable(L);
    SetFunctions(L, funcs, count);
    return luaL_ref(L, LUA_REGISTRYINDEX);
}

bool EnsureState() {
    if (g_State.script) return true;
    auto* script = new KLuaScript();
    lua_State* L = script->GetLuaState();
    if (!L) {
        delete script;
        return false;
    }
    lua_baselibopen(L);
    lua_strlibopen(L);
    lua_mathlibopen(L);
    for (const char* name : kRemovedGlobals) {
        lua_pushnil(L);
        lua_setglobal(L, name);
    }
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    SetFunctions(L, UiScriptFunctions(), UiScriptFunctionCount());
    g_State.envRefs[ENV_UI] = luaL_ref(L, LUA_REGISTRYINDEX);
    g_State.envRefs[ENV_REPLAY] = MakeEnv(L, UiReplayFunctions(), UiReplayFunctionCount());
    g_State.envRefs[ENV_ADDIN] = MakeEnv(L, UiAddinFunctions(), UiAddinFunctionCount());
    lua_sethook(L, CountHook, LUA_MASKCOUNT, HookStep(L));
    lua4_setworkmeter(L, MeterWork, nullptr);
    lua4_setstatememorylimit(L, kStateMemory);
    lua4_setstateblocklimit(L, kBlockLimit);
    lua4_setstateblockcountlimit(L, kStateBlocks);
    lua4_sethostcollects(L, 1);
    // Errors of add-in lines whose caller reports them are kept for it.
    lua_getglobal(L, "_ERRORMESSAGE");
    lua_pushcclosure(L, ErrorMessage, 1);
    lua_setglobal(L, "_ERRORMESSAGE");
    g_State.script = script;
    return true;
}

// 1 when the line ran to its end; else 0, with the runtime's status of its
// compile or its run in `status` when given.
int RunInEnv(const char* text, size_t length, KEnvKind env, KLineKind kind, int* status = nullptr) {
    if (status) *status = LUA4_ERRRUN;
    if (!text || length == 0 || !EnsureState()) return 0;
    // Precompiled chunks are never loaded.
    if (static_cast<unsigned char>(text[0]) == 27) return 0;
    lua_State* L = g_State.script->GetLuaState();
    KBudgetScope budget(kind);
    const int top = lua_gettop(L);
    const int compiled = lua_compilebuffer(L, text, length, "=ui");
    if (compiled != 0) {
        lua_settop(L, top);
        if (status) *status = compiled;
        return 0;
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, g_State.envRefs[env]);
    lua_setfenv(L, -2);
    const int ran = lua4_call(L, 0, 0);
    lua_settop(L, top);
    if (status) *status = ran;
    return ran == 0 ? 1 : 0;
}

// Runs the owed collection in the runtime's own steps until the cycles owed
// end (or, `untilLinesGo`, the one add-in lines wait for) or about `us` has
// gone.  Gives the time taken.
int64_t CollectSteps(int64_t us, bool untilLinesGo) {
    if (g_State.cyclesOwed == 0 || !g_State.script || g_State.open != 0) return 0;
    lua_State* L = g_State.script->GetLuaState();
    const int64_t start = NowUs();
    int64_t now = start;
    try {
        for (int step = 1;; ++step) {
            if (lua_gc(L, LUA_GCSTEP, 0) != 0) {
                // A whole cycle ran: add-in lines go on (the next cycle, if
                // owed, takes what this one could not reach).
                g_State.linesWait = false;
                g_State.keptBlocks = lua4_stateblockcount(L);
                g_State.keptBytes = UiScript_MemoryInUse();
                g_State.keptFull = IsFull(g_State.keptBlocks, g_State.keptBytes);
                if (--g_State.cyclesOwed == 0 || untilLinesGo) break;
            }
            if (step % kCollectStepsPerClockRead == 0 && (now = NowUs()) - start >= us) return now - start;
        }
    } catch (const scriptrun::BreakRun&) {
        // A finaliser that failed outside a protected call: the cycle goes on
        // at the next step.
        return NowUs() - start;
    }
    // What the lines held is free again: past a few megabytes it goes back
    // to the system, which keeps it otherwise.
    const size_t held = UiScript_MemoryInUse();
    if (g_State.heldMost > held + kReturnFreedAtBytes) plat::ReturnFreeMemory();
    g_State.heldMost = held;
    return NowUs() - start;
}

// The record a slash command of the name runs: the first of the name,
// whatever its context.
const KShortcutCommand* FirstNamed(const char* name) {
    for (const KShortcutCommand& command : g_Commands)
        if (plat::CompareNoCase(command.szName, name) == 0) return &command;
    return nullptr;
}

bool IsWordByte(unsigned char byte) { return (byte >= 0x21 && byte <= 0x7E) || byte >= 0x80; }

}  // namespace

intptr_t UiScript_CurrentAddinConnection() { return g_nAddinConnection; }

void UiScript_Charge(lua_State* L, int64_t units) {
    if (g_State.open > 0 && !Charge(units)) lua4_error(L, nullptr);
}

int UiScript_Init() {
    if (!EnsureState()) return 0;
    return Shortcut_LoadScript("\\ui\\autoexec.lua");
}

void UiScript_Exit() {
    delete g_State.script;
    g_State = KUiScriptState{};
}

bool UiScript_BeginFrame() {
    g_State.frames = true;
    g_State.frameWork = 0;
    // While add-in lines wait for it, the collection takes the time they
    // would have had, until the cycle they wait for ends: the rest is theirs.
    const bool waited = g_State.linesWait;
    g_State.frameUs = waited ? CollectSteps(kFrameTimeUs, true) : CollectSteps(kCollectStepUs);
    return waited;
}

bool UiScript_CollectForWaitingLines() {
    if (g_State.linesWait && g_State.frames && g_State.frameUs < kFrameTimeUs)
        g_State.frameUs += CollectSteps(kFrameTimeUs - g_State.frameUs, true);
    return UiScript_FrameHasRoom();
}

bool UiScript_FrameHasRoom() {
    if (g_State.linesWait) return false;
    return !g_State.frames || (g_State.frameUs < kFrameTimeUs && g_State.frameWork < kFrameWork);
}

bool UiScript_CollectionOwed() { return g_State.cyclesOwed > 0; }

void UiScript_SetClock(int64_t (*nowUs)()) { g_pClock = nowUs; }

int Shortcut_LoadScript(const char* file) {
    Shortcut_ClearAll();
    if (!file || !EnsureState()) return 0;
    KScopedFile in;
    if (!in.Open(file)) return 0;
    const unsigned int size = in.Size();
    if (size == 0 || size > kScriptFileMax) return 0;
    std::string text(size, '\0');
    if (in.Read(text.data(), size) != size) return 0;
    // A whole script file, run once when it is chosen: its own budget.
    return RunInEnv(text.data(), text.size(), ENV_UI, KLineKind::Group);
}

int RunUiScript(const char* text) {
    return text ? RunInEnv(text, std::strlen(text), ENV_UI, KLineKind::Own) : 0;
}

int RunAddinLine(const char* text, intptr_t connection, KAddinLineEnd* end) {
    if (end) *end = KAddinLineEnd{};
    if (!text) return 0;
    const intptr_t saved = g_nAddinConnection;
    const bool savedQuiet = g_State.quiet;
    const bool savedCapture = g_State.captureError;
    g_nAddinConnection = connection;
    // The caller that asks how the line ended reports it.
    const bool outermost = g_State.open == 0;
    if (outermost) {
        g_State.quiet = end != nullptr;
        g_State.captureError = end != nullptr;
        g_State.errorCaught = false;
        g_State.errorText.clear();
    }
    int status = 0;
    const int result = RunInEnv(text, std::strlen(text), ENV_ADDIN, KLineKind::Addin, &status);
    if (end) end->stopped = g_State.stopped;
    if (end && outermost && !result && !end->stopped) {
        end->failure = status == LUA4_ERRSYNTAX ? KLineFailure::Syntax
                       : status == LUA4_ERRMEM  ? KLineFailure::Memory
                                                : KLineFailure::Run;
        // Memory errors reach no _ERRORMESSAGE.
        end->message = g_State.errorCaught                  ? g_State.errorText
                       : end->failure == KLineFailure::Memory ? "not enough memory"
                                                              : "(no error text)";
    }
    g_State.quiet = savedQuiet;
    g_State.captureError = savedCapture;
    g_nAddinConnection = saved;
    return result;
}

size_t UiScript_MemoryInUse() {
    if (!g_State.script) return 0;
    lua_State* L = g_State.script->GetLuaState();
    return static_cast<size_t>(lua_gc(L, LUA_GCCOUNT, 0)) * 1024 + static_cast<size_t>(lua_gc(L, LUA_GCCOUNTB, 0));
}

int RunScriptLine(const char* text) { return RunAddinLine(text, 0); }

int RouteChatCommand(const char* line) {
    if (!line) return 0;
    if (line[0] == '?') return RunUiScript(line + 1);
    if (line[0] == '/') return RunSlashCommand(line + 1);
    return 0;
}

std::string ExpandSlashCommand(const char* text) {
    if (!text) return {};
    std::vector<std::string> words;
    for (const char* p = text; *p;) {
        while (*p && !IsWordByte(static_cast<unsigned char>(*p))) ++p;
        const char* start = p;
        while (*p && IsWordByte(static_cast<unsigned char>(*p))) ++p;
        if (p > start) words.emplace_back(start, p);
    }
    if (words.empty()) return {};
    const auto alias = g_Aliases.find(words[0]);
    std::string out = alias != g_Aliases.end() ? alias->second.function : words[0];
    // The function name is a name, never code.
    for (const char ch : out)
        if (!(std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '.')) return {};
    out += " ( ";
    for (size_t i = 1; i < words.size(); ++i) {
        if (i > 1) out += ", ";
        out += ScriptQuote(words[i]);
    }
    if (alias != g_Aliases.end()) {
        const int given = static_cast<int>(words.size()) - 1;
        for (int pos = given; pos < alias->second.count; ++pos) {
            if (pos > 0) out += ", ";
            out += pos < static_cast<int>(alias->second.defaults.size()) ? alias->second.defaults[pos] : "\"\"";
        }
    }
    out += " ) ";
    if (out.size() > kSlashExpansionMax) return {};
    return out;
}

int RunSlashCommand(const char* text) {
    if (!text || !*text) return 0;
    if (const KShortcutCommand* command = FirstNamed(text)) {
        // A copy: the script may change the table.
        const std::string script = command->szScript;
        return script.empty() ? 0 : RunUiScript(script.c_str());
    }
    const std::string call = ExpandSlashCommand(text);
    return call.empty() ? 0 : RunUiScript(call.c_str());
}

int Shortcut_Execute(int key, int modifiers) {
    const uint32_t combination = (static_cast<uint32_t>(modifiers) << 16) | (static_cast<uint32_t>(key) & 0xFFFF);
    const int index = Shortcut_FindByKeyInContext(combination);
    if (index < 0) return 0;
    const std::string script = g_Commands[index].szScript;
    return RunUiScript(script.c_str());
}

int Shortcut_ExecuteWithArgs(int key, int modifiers, int x, int y) {
    if (g_bMouseBusy) return 0;
    g_bMouseBusy = true;
    g_nMouseX = x;
    g_nMouseY = y;
    const int result = Shortcut_Execute(key, modifiers);
    g_bMouseBusy = false;
    if (key == 1 || key == 256) UiScript_SetFreeHandRun(false);
    return result;
}

bool Shortcut_GetMousePos(int* x, int* y) {
    if (!g_bMouseBusy) return false;
    if (x) *x = g_nMouseX;
    if (y) *y = g_nMouseY;
    return true;
}

int Shortcut_Add(const KShortcutCommand& record) {
    if (record.uKey == 0 && record.szName[0] == '\0') return -1;
    KShortcutCommand copy = record;
    copy.szName[sizeof(copy.szName) - 1] = '\0';
    copy.szScript[sizeof(copy.szScript) - 1] = '\0';
    // A record without a context is reached by its name only (slash
    // commands run the first record of a name): one that could never run
    // is not kept.
    if (record.uMask == 0 &&
        (copy.szName[0] == '\0' || copy.szScript[0] == '\0' || FirstNamed(copy.szName)))
        return -1;
    for (size_t i = 0; i < g_Commands.size(); ++i) {
        const KShortcutCommand& old = g_Commands[i];
        if (!(old.uMask & record.uMask)) continue;
        const bool same = record.uKey ? old.uKey == record.uKey : plat::CompareNoCase(old.szName, copy.szName) == 0;
        if (same) {
            g_Commands[i] = copy;
            return static_cast<int>(i);
        }
    }
    if (g_Commands.size() >= SHORTCUT_COMMANDS_MAX) return -1;
    g_Commands.push_back(copy);
    return static_cast<int>(g_Commands.size() - 1);
}

int Shortcut_Remove(int index) {
    if (index >= 0 && index < static_cast<int>(g_Commands.size())) g_Commands.erase(g_Commands.begin() + index);
    return static_cast<int>(g_Commands.size());
}

void Shortcut_ClearCommands() { g_Commands.clear(); }

void Shortcut_ClearAll() {
    g_Commands.clear();
    g_Aliases.clear();
    UiCall<UIOP(KUiEmoteTable, ClearPhrases)>();
}

int Shortcut_GetCount() { return static_cast<int>(g_Commands.size()); }

const KShortcutCommand* Shortcut_Get(int index) {
    return index >= 0 && index < static_cast<int>(g_Commands.size()) ? &g_Commands[index] : nullptr;
}

int Shortcut_FindByKey(uint32_t combination, uint32_t mask) {
    for (size_t i = 0; i < g_Commands.size(); ++i)
        if (g_Commands[i].uKey == combination && (g_Commands[i].uMask & mask)) return static_cast<int>(i);
    return -1;
}

int Shortcut_FindByKeyInContext(uint32_t combination) { return Shortcut_FindByKey(combination, g_uContext); }

int Shortcut_FindByName(const char* name, uint32_t mask) {
    if (!name) return -1;
    for (size_t i = 0; i < g_Commands.size(); ++i)
        if ((g_Commands[i].uMask & mask) && plat::CompareNoCase(g_Commands[i].szName, name) == 0)
            return static_cast<int>(i);
    return -1;
}

int Shortcut_FindByKeyText(const char* name) { return Shortcut_FindByName(name, 0xFFFFFFFFu); }

int Shortcut_FindCommand(const char* script) {
    if (!script) return -1;
    for (size_t i = 0; i < g_Commands.size(); ++i)
        if (plat::CompareNoCase(g_Commands[i].szScript, script) == 0) return static_cast<int>(i);
    return -1;
}

uint32_t Shortcut_GetKey(int index) {
    const KShortcutCommand* command = Shortcut_Get(index);
    return command ? command->uKey : 0;
}

const char* Shortcut_GetKeyText(int index) {
    static std::string s_Text;
    s_Text = Shortcut_KeyText(Shortcut_GetKey(index));
    return s_Text.c_str();
}

uint32_t Shortcut_GetContext() { return g_uContext; }
void Shortcut_SetContext(uint32_t value) { g_uContext = value; }

int Shortcut_RegisterAlias(const char* alias, const char* function, int count,
                           const std::vector<std::string>& defaults) {
    if (!alias || !*alias || !function || !*function) return 0;
    if (g_Aliases.size() >= SHORTCUT_ALIASES_MAX && g_Aliases.find(alias) == g_Aliases.end()) return 0;
    KAlias& entry = g_Aliases[alias];
    entry.function = function;
    entry.count = count < 0 ? 0 : count;
    entry.defaults = defaults;
    for (std::string& value : entry.defaults)
        if (value.empty()) value = "\"\"";
    return 1;
}

bool Shortcut_GetAlias(const char* alias, std::string* function, int* count, std::vector<std::string>* defaults) {
    if (!alias) return false;
    const auto it = g_Aliases.find(alias);
    if (it == g_Aliases.end()) return false;
    if (function) *function = it->second.function;
    if (count) *count = it->second.count;
    if (defaults) *defaults = it->second.defaults;
    return true;
}

namespace {

int SettingVersion() {
    int version = 1;
    if (IIniFile* ui = App().UiContext().GetSettingIni()) ui->GetInteger("ShortcutSet", "Version", 1, &version);
    return version;
}

void WriteLine(IIniFile* settings, int* number, const std::string& line) {
    char key[16];
    std::snprintf(key, sizeof(key), "%d", (*number)++);
    settings->WriteString("ScriptAuto", key, line.c_str());
}

}  // namespace

int Shortcut_Save(IIniFile* settings) {
    if (!settings) return 0;
    settings->EraseSection("ScriptAuto");
    settings->WriteInteger("ScriptAuto", "Version", SettingVersion());
    int number = 0;
    for (const KShortcutCommand& command : g_Commands) {
        WriteLine(settings, &number,
                  "AddCommand(" + ScriptQuote(Shortcut_KeyText(command.uKey)) + ", " + ScriptQuote(command.szName) +
                      ", " + ScriptQuote(command.szScript) + ", " + std::to_string(command.uMask) + ")");
    }
    for (const auto& [alias, entry] : g_Aliases) {
        std::string line = "RegisterFunctionAlias(" + ScriptQuote(alias) + ", " + ScriptQuote(entry.function) +
                           ", " + std::to_string(entry.count);
        for (const std::string& value : entry.defaults) line += ", " + ScriptQuote(value == "\"\"" ? "" : value);
        WriteLine(settings, &number, line + ")");
    }
    for (int n = 0; n < 10; ++n) {
        char phrase[256] = {};
        if (UiCall<UIOP(KUiEmoteTable, GetPhrase)>(n, phrase) > 0 && phrase[0]) {
            phrase[sizeof(phrase) - 1] = '\0';
            WriteLine(settings, &number, "SetPhrase(" + std::to_string(n) + ", " + ScriptQuote(phrase) + ")");
        }
    }
    number = Blacklist_Save(settings, "ScriptAuto", number);
    return number;
}

int Shortcut_LoadSaved(IIniFile* settings) {
    if (!settings) return 0;
    int saved = 0;
    settings->GetInteger("ScriptAuto", "Version", 0, &saved);
    if (saved < SettingVersion()) return 0;
    // The saved lines share one budget: together they hold no more than
    // the tables they rebuild.
    KBudgetScope budget(KLineKind::Group);
    std::vector<char> line(kSavedLineSize);
    for (int n = 0;; ++n) {
        char key[16];
        std::snprintf(key, sizeof(key), "%d", n);
        line[0] = '\0';
        settings->GetString("ScriptAuto", key, "", line.data(), static_cast<unsigned int>(line.size()));
        line.back() = '\0';
        if (!line[0]) break;
        RunInEnv(line.data(), std::strlen(line.data()), ENV_REPLAY, KLineKind::Group);
    }
    return 1;
}

int IsSelfPlayerName(const char* name) {
    if (!name) return 0;
    char own[64] = {};
    if (UiCall<UIOP(KUiPlayerBar, GetPlayerName)>(own, sizeof(own)) <= 0) return 0;
    own[sizeof(own) - 1] = '\0';
    return std::strcmp(own, name) == 0 ? 1 : 0;
}
