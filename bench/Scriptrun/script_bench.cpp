// Compiling and running a small script, calling a script function, and the
// table setters.
#include <benchmark/benchmark.h>

#include <cstring>

#include "scriptrun/Scriptrun.h"

namespace {

lua_State* OpenState() {
    lua_State* L = lua_open(100);
    lua_baselibopen(L);
    lua_strlibopen(L);
    // The script's floor and mod are globals of this library; without it damage() fails when
    // called.
    lua_mathlibopen(L);
    return L;
}

// With base 100, level 7 gives 100 + floor(10.5) = 110; level 10 gives 115, doubled to 230.
const char kScript[] =
    "function damage(level, base)\n"
    "  local d = base + floor(level * 1.5)\n"
    "  if mod(level, 10) == 0 then d = d * 2 end\n"
    "  return d\n"
    "end\n";

void BM_CompileAndExecute(benchmark::State& state) {
    lua_State* L = OpenState();
    for (auto _ : state) {
        // The chunk only defines damage(), so its body is compiled here but not run.
        if (lua_dobuffer(L, kScript, sizeof kScript - 1, "bench") != 0) state.SkipWithError("script failed");
    }
    lua_close(L);
}

void BM_CallScriptFunction(benchmark::State& state) {
    lua_State* L = OpenState();
    // Run once, untimed, to define the global that the loop looks up.
    lua_dobuffer(L, kScript, sizeof kScript - 1, "bench");
    int level = 0;
    for (auto _ : state) {
        lua_getglobal(L, "damage");
        lua_pushnumber(L, ++level);
        lua_pushnumber(L, 100);
        if (lua4_call(L, 2, 1) != 0) state.SkipWithError("call failed");
        benchmark::DoNotOptimize(lua_tonumber(L, -1));
        // The call replaced function and arguments with one result; left there, results would fill
        // the stack.
        lua_pop(L, 1);
    }
    lua_close(L);
}

void BM_TableSetters(benchmark::State& state) {
    lua_State* L = OpenState();
    lua_newtable(L);
    int i = 0;
    for (auto _ : state) {
        Lua_SetTable_IntFromName(L, 1, "hp", ++i);
        // Ids stay within 0..63, so after 64 rounds both setters overwrite existing entries and
        // the table stops growing.
        Lua_SetTable_StringFromId(L, 1, i & 63, "name");
    }
    lua_close(L);
}

}  // namespace

BENCHMARK(BM_CompileAndExecute);
BENCHMARK(BM_CallScriptFunction);
BENCHMARK(BM_TableSetters);
BENCHMARK_MAIN();
