// Compile, execute, stack reads and table setters.
#include <cstdio>
#include <fstream>

#include "ScriptState.h"

using Api = ScriptState;

TEST_F(Api, CompileLeavesTheChunkUnrunAndExecuteRunsItOnceAndPopsIt) {
    lua_pushnumber(L, 7);
    // The 7 below marks the caller's part of the stack. The counter starts from nil, so its value
    // tells how often the chunk ran: "nil" after compiling, "1" after one execute, "2" if it ran
    // again.
    const char text[] = "count = (count or 0) + 1 return 'a', 'b'";
    // The size leaves out the array's closing zero byte, which would otherwise be handed over as
    // part of the script text.
    ASSERT_EQ(lua_compilebuffer(L, text, sizeof text - 1, "chunk"), LUA4_OK);
    EXPECT_EQ(lua_gettop(L), 2);
    EXPECT_EQ(lua4_type(L, -1), LUA4_TFUNCTION);
    EXPECT_EQ(Global("count"), "nil");

    ASSERT_EQ(lua_execute(L), LUA4_OK);
    EXPECT_EQ(Global("count"), "1");
    // The chunk is gone, its two results kept above the 7.
    ASSERT_EQ(lua_gettop(L), 3);
    EXPECT_EQ(lua_tonumber(L, 1), 7);
    EXPECT_STREQ(lua_tostring(L, 2), "a");
    EXPECT_STREQ(lua_tostring(L, 3), "b");
}

TEST_F(Api, SyntaxErrorGivesThreeReportsTheMessageAndKeepsTheStack) {
    lua_pushstring(L, "keep");
    lua_pushnumber(L, 1);
    const char bad[] = "x = = 1";
    EXPECT_EQ(lua_compilebuffer(L, bad, sizeof bad - 1, nullptr), LUA4_ERRSYNTAX);
    // A failed compile leaves neither a chunk nor a message on the stack, just the two values
    // pushed before it.
    EXPECT_EQ(lua_gettop(L), 2);
    EXPECT_STREQ(lua_tostring(L, 1), "keep");
    auto alerts = Alerts();
    ASSERT_EQ(alerts.size(), 1u);
    // Null chunk name stands for "?".
    EXPECT_EQ(alerts[0].rfind("error: [string \"?\"]:1:", 0), 0u) << alerts[0];
    EXPECT_EQ(alerts[0].back(), '\n');
}

TEST_F(Api, PrecompiledChunksAreRefused) {
    lua_pushstring(L, "f");
    ASSERT_EQ(Run("code = string.dump(function() return 1 end)"), 0);
    lua_getglobal(L, "code");
    size_t len = 0;
    const char* code = lua_tolstring(L, -1, &len);
    // The bytes are copied with their explicit length because a dumped function contains zero
    // bytes, and because the script global that holds the string is cleared further down.
    std::string bytes(code, len);
    lua_pop(L, 1);
    EXPECT_EQ(lua_compilebuffer(L, bytes.data(), bytes.size(), "bin"), LUA4_ERRSYNTAX);
    EXPECT_EQ(lua_gettop(L), 1);

    std::string path = WorkDir() + "/bin.lua";
    {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the file is compiled. Binary mode keeps the bytes from being changed by newline
        // translation.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    EXPECT_EQ(lua_compilefile(L, path.c_str()), LUA4_ERRSYNTAX);
    EXPECT_EQ(lua_gettop(L), 1);
    // Script-side loaders refuse them too.
    EXPECT_EQ(Run("a = loadstring(code) b = dostring(code) c = loadfile('" + path + "')"), 0);
    // Run returned 0 above, so the loaders gave back nil instead of raising an error.
    EXPECT_EQ(Global("a"), "nil");
    EXPECT_EQ(Global("b"), "nil");
    EXPECT_EQ(Global("c"), "nil");
    // The reader hands over all the bytes on its first call and clears the global, so a second
    // call would return nil, which ends the input. This has to come last, since code is gone
    // afterwards.
    EXPECT_EQ(Run("d = load(function() local p = code code = nil return p end)"), 0);
    EXPECT_EQ(Global("d"), "nil");
}

TEST_F(Api, CompileFile) {
    lua_pushnumber(L, 1);
    std::string missing = WorkDir() + "/no/such/file.lua";
    EXPECT_EQ(lua_compilefile(L, missing.c_str()), LUA4_ERRFILE);
    EXPECT_EQ(lua_gettop(L), 1);
    EXPECT_EQ(lua_dofile(L, missing.c_str()), LUA4_ERRFILE);

    // A first line starting with '#' is skipped; line numbers still count it.
    std::string path = WorkDir() + "/script.lua";
    {
        std::ofstream(path, std::ios::binary) << "#!/bin/game\nx = 5\nerror('boom')\n";
    }
    ASSERT_EQ(lua_compilefile(L, path.c_str()), LUA4_OK);
    EXPECT_EQ(lua_gettop(L), 2);
    EXPECT_EQ(lua_execute(L), LUA4_ERRRUN);
    EXPECT_EQ(lua_gettop(L), 1);
    // The assignment made before the error stays in effect.
    EXPECT_EQ(Global("x"), "5");
    auto alerts = Alerts();
    // One alert for the whole test so far: the two failed opens of the missing file returned
    // LUA4_ERRFILE without adding any.
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].find("script.lua:3: boom"), std::string::npos) << alerts[0];

    // A folder opens but cannot be read.
    EXPECT_EQ(lua_compilefile(L, WorkDir().c_str()), LUA4_ERRFILE);
    EXPECT_EQ(lua_gettop(L), 1);
}

TEST_F(Api, ExecuteErrorRemovesTheChunkAndReportsThroughErrorMessage) {
    lua_pushnumber(L, 1);
    const char text[] = "local t = nil\nreturn t.x";
    ASSERT_EQ(lua_compilebuffer(L, text, sizeof text - 1, "=mine"), LUA4_OK);
    EXPECT_EQ(lua_execute(L), LUA4_ERRRUN);
    EXPECT_EQ(lua_gettop(L), 1);
    auto alerts = Alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].rfind("error: mine:2:", 0), 0u) << alerts[0];
    // Nothing to run.
    lua_settop(L, 0);
    // With an empty stack there is no chunk to pop, so the call reports a run error and the stack
    // stays at 0.
    EXPECT_EQ(lua_execute(L), LUA4_ERRRUN);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(Api, DoStringAndDoBufferRunTheText) {
    EXPECT_EQ(lua_dostring(L, "y = 40 + 2"), LUA4_OK);
    EXPECT_EQ(Global("y"), "42");
    EXPECT_EQ(lua_dostring(L, "y = "), LUA4_ERRSYNTAX);
    EXPECT_EQ(lua_dostring(L, "error('x')"), LUA4_ERRRUN);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(Api, GetValuesFromStack) {
    lua_pushnumber(L, 7);
    lua_pushstring(L, "a");
    lua_pushnumber(L, 3.5);
    lua_pushstring(L, "x");

    double d = 0;
    const char* s = nullptr;
    // Two letters read the two top slots.
    EXPECT_EQ(Lua_GetValuesFromStack(L, "ns", &d, &s), 1);
    // Four values and two letters: the walk starts at slot 4 - 2 + 1 = 3, so n reads 3.5 and s
    // reads "x".
    EXPECT_EQ(d, 3.5);
    EXPECT_STREQ(s, "x");
    // A skipped letter still counts in the length: the walk starts at slot 2,
    // where a string stands for the number.
    d = -1;
    EXPECT_EQ(Lua_GetValuesFromStack(L, "nxs", &d, &s), 0);
    // The walk fails on its first letter, at "a", so nothing has been written through the pointer.
    EXPECT_EQ(d, -1);
    // Letters other than n and s take no pointer.
    EXPECT_EQ(Lua_GetValuesFromStack(L, "zn", &d), 1);
    // The start is again slot 3. The z moves past no slot, so n reads the 3.5 there and not the
    // "x" in slot 4.
    EXPECT_EQ(d, 3.5);
    // More letters than values: start at slot 1 and fail past the top.
    EXPECT_EQ(Lua_GetValuesFromStack(L, "nsnsn", &d, &s, &d, &s, &d), 0);
    EXPECT_EQ(Lua_GetValuesFromStack(L, "n", nullptr), 0);
    EXPECT_EQ(Lua_GetValuesFromStack(L, "", &d), 0);
    EXPECT_EQ(Lua_GetValuesFromStack(nullptr, "n", &d), 0);
    // Reading pops nothing, whether it succeeds or fails.
    EXPECT_EQ(lua_gettop(L), 4);
    lua_settop(L, 0);
    EXPECT_EQ(Lua_GetValuesFromStack(L, "n", &d), 0);
    // Numeric strings read as numbers, numbers as strings.
    lua_pushstring(L, " 12 ");
    lua_pushnumber(L, 5);
    EXPECT_EQ(Lua_GetValuesFromStack(L, "ns", &d, &s), 1);
    EXPECT_EQ(d, 12);
    EXPECT_STREQ(s, "5");
}

TEST_F(Api, TableSettersStoreThroughTheTableAndRefuseOtherValues) {
    lua_newtable(L);
    lua_pushnumber(L, 99);  // a value above the table
    EXPECT_EQ(Lua_SetTable_IntFromId(L, 1, 1, 10), 1);
    EXPECT_EQ(Lua_SetTable_IntFromName(L, 1, "i", 11), 1);
    EXPECT_EQ(Lua_SetTable_DoubleFromId(L, 1, 2, 2.5), 1);
    EXPECT_EQ(Lua_SetTable_DoubleFromName(L, 1, "d", -0.25), 1);
    EXPECT_EQ(Lua_SetTable_StringFromId(L, 1, 3, "three"), 1);
    // Two values are on the stack, so -2 means slot 1, the same table as in the other calls.
    EXPECT_EQ(Lua_SetTable_StringFromName(L, -2, "s", "ess"), 1);  // relative index
    EXPECT_EQ(Lua_SetTable_CFunFromId(L, 1, 4, [](lua_State* S) { lua_pushnumber(S, 4); return 1; }), 1);
    EXPECT_EQ(Lua_SetTable_CFunFromName(L, 1, "f", [](lua_State* S) { lua_pushnumber(S, 5); return 1; }), 1);
    ASSERT_EQ(lua_gettop(L), 2);
    lua_pushvalue(L, 1);
    lua_setglobal(L, "t");
    // Reading every field back in one string checks the keys and values together; t[4]() and t.f()
    // also call the stored C functions.
    ASSERT_EQ(Run("r = t[1]..','..t.i..','..t[2]..','..t.d..','..t[3]..','..t.s..','..t[4]()..','..t.f()"), 0);
    EXPECT_EQ(Global("r"), "10,11,2.5,-0.25,three,ess,4,5");

    // Not a table: 0, nothing pushed.
    for (int idx : {2, 3, 50, -3, -50}) {
        // Slot 2 holds the 99, 3 and 50 lie above the top, and -3 and -50 reach below the bottom.
        EXPECT_EQ(Lua_SetTable_StringFromName(L, idx, "k", "v"), 0) << idx;
        EXPECT_EQ(lua_gettop(L), 2);
    }
    EXPECT_EQ(Lua_SetTable_IntFromId(nullptr, 1, 1, 1), 0);
}

TEST_F(Api, TableSettersApplyMetamethodsAndTurnTheirErrorsIntoZero) {
    ASSERT_EQ(Run("log = {} proxy = setmetatable({}, {__newindex = function(t, k, v) log[k] = v end})\n"
                  "locked = setmetatable({}, {__newindex = function() error('locked') end})"),
              0);
    lua_getglobal(L, "proxy");
    lua_getglobal(L, "locked");
    EXPECT_EQ(Lua_SetTable_IntFromName(L, 1, "hp", 3), 1);
    // The value 3 arrived in log while proxy itself has no raw hp field, so the setter went
    // through __newindex.
    ASSERT_EQ(Run("r = log.hp .. tostring(rawget(proxy, 'hp'))"), 0);
    EXPECT_EQ(Global("r"), "3nil");

    EXPECT_EQ(Lua_SetTable_IntFromName(L, 2, "hp", 3), 0);
    // The error raised by the handler is caught, and neither its message nor the key and value
    // stay behind.
    EXPECT_EQ(lua_gettop(L), 2);
    // A nil key cannot be stored.
    EXPECT_EQ(Lua_SetTable_IntFromName(L, 1, nullptr, 3), 0);
    EXPECT_EQ(lua_gettop(L), 2);
}

TEST_F(Api, TypeCodesAndSmallHelpers) {
    lua_pushnil(L);
    lua_pushnumber(L, 1);
    lua_pushstring(L, "s");
    lua_newtable(L);
    lua_pushcfunction(L, [](lua_State*) { return 0; });
    lua_newuserdata(L, 4);
    lua_pushlightuserdata(L, nullptr);
    lua_pushboolean(L, 1);
    lua_pushboolean(L, 0);
    const int expected[] = {LUA4_TNIL,      LUA4_TNUMBER,   LUA4_TSTRING,   LUA4_TTABLE, LUA4_TFUNCTION,
                            LUA4_TUSERDATA, LUA4_TUSERDATA, LUA4_TNUMBER, LUA4_TNIL};
    // The table follows the push order: full and light userdata share one code, true counts as a
    // number and false as nil.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(lua4_type(L, i + 1), expected[i]) << i + 1;
    EXPECT_EQ(lua4_type(L, 10), LUA4_TNONE);
    EXPECT_TRUE(lua4_isnumber(L, 8));
    EXPECT_EQ(lua4_tonumber(L, 8), 1);
    EXPECT_FALSE(lua4_isnumber(L, 9));

    int top = -1;
    lua_gettopindex(L, &top);
    // Starting from -1 shows that the 9 was really written by the call.
    EXPECT_EQ(top, 9);
    lua_gettopindex(L, nullptr);
    EXPECT_EQ(lua_setdebugout(), 1);

    testing::internal::CaptureStdout();
    // The result is the number of characters written: 6 here, counting the newline, and 0 for a
    // null message below.
    EXPECT_EQ(lua_outoutmsg("hello\n"), 6);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "hello\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(lua_outerrmsg("oops"), 4);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "oops");
    EXPECT_EQ(lua_outerrmsg(nullptr), 0);
}

TEST_F(Api, DefaultAlertWritesToStandardError) {
    ASSERT_EQ(Run("_ALERT = nil"), 0);
    lua_baselibopen(L);  // restores the defaults
    testing::internal::CaptureStderr();
    // Level 0 keeps Lua from putting a position before the message, so the whole output can be
    // compared exactly.
    EXPECT_EQ(lua_dostring(L, "error('visible', 0)"), LUA4_ERRRUN);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "error: visible\n");
}
