// Compiles and runs arbitrary script text on a fresh state with a small
// allocation budget and an instruction budget.
#include <cstddef>
#include <cstdint>

#include "scriptrun/Scriptrun.h"

namespace {
int g_ticks = 0;

// Raised silently: hooks are off while an error from a hook is handled, so a
// looping _ERRORMESSAGE or xpcall handler would otherwise never be stopped.
void Budget(lua_State* L, lua_Debug*) {
    if (++g_ticks > 200) lua4_error(L, nullptr);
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
    g_ticks = 0;
    lua_sethook(L, Budget, LUA_MASKCOUNT, 1000);
    if (lua_compilebuffer(L, reinterpret_cast<const char*>(data), size, "fuzz") == LUA4_OK) lua_execute(L);
    lua_settop(L, 0);
    lua_close(L);
    return 0;
}
