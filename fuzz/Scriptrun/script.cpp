// Compiles and runs arbitrary script text on a fresh state with a small
// allocation budget and a work budget (instructions, native work reported to
// the work meter, and time).
#include <chrono>
#include <cstddef>
#include <cstdint>

#include "scriptrun/Scriptrun.h"

namespace {
size_t g_work = 0;
constexpr size_t kWorkMax = 200'000;
std::chrono::steady_clock::time_point g_deadline;

bool Spent() { return g_work > kWorkMax || std::chrono::steady_clock::now() > g_deadline; }

// Raised silently: hooks are off while an error from a hook is handled, so a
// looping _ERRORMESSAGE or xpcall handler would otherwise never be stopped.
// Once spent, the hook fires on every instruction, so whatever catches the
// error fails again at once.
void Budget(lua_State* L, lua_Debug*) {
    g_work += static_cast<size_t>(lua_gethookcount(L));
    if (!Spent()) return;
    lua_sethook(L, Budget, LUA_MASKCOUNT, 1);
    lua4_error(L, nullptr);
}

int Meter(void*, size_t units) {
    g_work += units;
    return Spent() ? 1 : 0;
}

int Discard(lua_State*) { return 0; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool once = [] {
        lua4_setmemorylimit(16 << 20);
        lua4_seterrorfile("/dev/null");
        return true;
    }();
    (void)once;
    lua_State* L = lua_open(100);
    if (!L) return 0;
    lua_baselibopen(L);
    lua_strlibopen(L);
    lua_mathlibopen(L);
    lua_register(L, "_ALERT", Discard);
    lua_register(L, "print", Discard);
    lua_register(L, "dofile", Discard);  // no reading of standard input or files
    lua_register(L, "loadfile", Discard);
    lua_pushnil(L);
    lua_setglobal(L, "xpcall");
    g_work = 0;
    g_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    lua_sethook(L, Budget, LUA_MASKCOUNT, 100);
    lua4_setworkmeter(L, Meter, nullptr);
    if (lua_compilebuffer(L, reinterpret_cast<const char*>(data), size, "fuzz") == LUA4_OK) lua_execute(L);
    lua_settop(L, 0);
    lua_close(L);
    return 0;
}
