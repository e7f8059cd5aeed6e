// Script errors never end the process: exit, the error break, hostile scripts.
#include <cstdio>
#include <string>

#include "ScriptState.h"

using Errors = ScriptState;

namespace {
// Held as std::string so that the tests can join copies with + and compare them whole.
const std::string kBreak = LUA4_BREAKRUN_LINE;
const std::string kExit = LUA4_EXIT_LINE;

// Shows whether lua4_error comes back to its caller. With no protected call around it, it does,
// and the string "returned" becomes the result; inside one, the lines after it are not reached.
int RaiseOldStyle(lua_State* L) {
    lua4_error(L, "native failure");
    lua_pushstring(L, "returned");
    return 1;
}
}  // namespace

// The length adds up as 9 for LUA ERROR, 26 exclamation marks and 10 for the rest with its line
// end, 45 in all. Together with the match at position 0 this fixes the whole text.
TEST_F(Errors, BreakLineIsFortyFiveCharacters) {
    EXPECT_EQ(kBreak.size(), 45u);
    EXPECT_EQ(kBreak.find("LUA ERROR" + std::string(26, '!') + " breakrun\n"), 0u);
}

// Neither exit(1) nor os.exit() ends the script: the assignments behind them still run and the
// status is LUA4_OK. The two calls together print the line six times.
TEST_F(Errors, ExitKeepsTheScriptRunning) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(Run("before = 1 exit(1) after = 2 os.exit() last = 3"), LUA4_OK);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), kExit + kExit + kExit + kExit + kExit + kExit);
    EXPECT_EQ(Global("after"), "2");
    EXPECT_EQ(Global("last"), "3");
}

TEST_F(Errors, OldStyleErrorWithNoProtectedCallReportsAndReturns) {
    lua_pushcfunction(L, RaiseOldStyle);
    testing::internal::CaptureStdout();
    lua_call(L, 0, 1);  // deliberately unprotected
    EXPECT_EQ(testing::internal::GetCapturedStdout(), kBreak);
    EXPECT_STREQ(lua_tostring(L, -1), "returned");
    // The error file receives the same text as standard output.
    EXPECT_EQ(ErrorFileText(), kBreak);
    auto alerts = Alerts();
    // Two alerts in a fixed order: first the message itself, then the notice that there is nothing
    // to recover to.
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[0], "error: native failure\n");
    EXPECT_EQ(alerts[1], "error: unable to recover; exiting\n\n");

    // A second break appends.
    lua_settop(L, 0);
    lua_pushcfunction(L, RaiseOldStyle);
    testing::internal::CaptureStdout();
    lua_call(L, 0, 1);
    // The capture has to be ended even though its text is not needed here.
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(ErrorFileText(), kBreak + kBreak);
}

// The same C function as in the unprotected test, now under Run: the script stops at raise(), so b
// stays nil, and no break line is printed.
TEST_F(Errors, OldStyleErrorInsideAProtectedCallStopsTheScript) {
    lua_register(L, "raise", RaiseOldStyle);
    testing::internal::CaptureStdout();
    EXPECT_EQ(Run("a = 1 raise() b = 2"), LUA4_ERRRUN);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(Global("a"), "1");
    EXPECT_EQ(Global("b"), "nil");
    auto alerts = Alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0], "error: native failure\n");
    // Inside a coroutine the resume catches it.
    EXPECT_EQ(Run("ok = tostring(coroutine.resume(coroutine.create(function() raise() end)))"), LUA4_OK);
    // The resume turns the error into a false result, so the script around it finishes normally.
    EXPECT_EQ(Global("ok"), "false");
}

// Here the error starts in the runtime, from a lua_getfield made directly by C++ code. It cannot
// return to its caller as lua4_error does, so it arrives as a BreakRun that carries the status.
TEST_F(Errors, ErrorRaisedByTheRuntimeOutsideAProtectedCallLeavesByException) {
    // The table is empty, so reading any field runs the __index function, which raises.
    ASSERT_EQ(Run("trap = setmetatable({}, {__index = function() error('no such field') end})"), 0);
    lua_getglobal(L, "trap");
    testing::internal::CaptureStdout();
    // The status check sits inside the catch block and would be skipped if nothing were thrown;
    // the flag makes that case fail.
    bool thrown = false;
    try {
        lua_getfield(L, -1, "x");
    } catch (const scriptrun::BreakRun& e) {
        thrown = true;
        EXPECT_EQ(e.status, LUA4_ERRRUN);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), kBreak);
    EXPECT_TRUE(thrown);
    EXPECT_EQ(ErrorFileText(), kBreak);
    // The state goes on working.
    lua_settop(L, 0);
    EXPECT_EQ(Run("z = 1 + 1"), LUA4_OK);
    EXPECT_EQ(Global("z"), "2");
}

TEST_F(Errors, BreakWithAnUnwritableErrorFileWritesNothing) {
    // The folder does not exist, so the file cannot be opened. The break line is then missing from
    // standard output as well, yet the call still returns its value.
    lua4_seterrorfile((WorkDir() + "/missing-folder/luaerror.txt").c_str());
    lua_pushcfunction(L, RaiseOldStyle);
    testing::internal::CaptureStdout();
    lua_call(L, 0, 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_STREQ(lua_tostring(L, -1), "returned");
}

// A file that opens but takes nothing (a full disk) is told of on standard
// error, once until a break line is taken again.
TEST_F(Errors, ABreakLineTheErrorFileRefusesIsToldOnce) {
    // On Linux this device opens normally but fails each write with "no space left"; where it is
    // absent the test is skipped.
    if (FILE* probe = std::fopen("/dev/full", "a")) {
        std::fclose(probe);
    } else {
        GTEST_SKIP() << "no /dev/full";
    }
    // Raises one unprotected error on an empty stack and returns what went to standard error.
    // Standard output is captured too, to keep the break line out of the test's own output.
    const auto breakRun = [&] {
        lua_settop(L, 0);
        lua_pushcfunction(L, RaiseOldStyle);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        lua_call(L, 0, 1);
        testing::internal::GetCapturedStdout();
        return testing::internal::GetCapturedStderr();
    };
    lua4_seterrorfile("/dev/full");
    EXPECT_EQ(breakRun(), "Could not append the break line to /dev/full: No space left on device\n");
    EXPECT_EQ(breakRun(), "") << "told once";
    lua4_seterrorfile((WorkDir() + "/luaerror.txt").c_str());
    EXPECT_EQ(breakRun(), "");
    // Exactly one line: the two that /dev/full refused were not kept and written later.
    EXPECT_EQ(ErrorFileText(), kBreak);
    lua4_seterrorfile("/dev/full");
    EXPECT_EQ(breakRun(), "Could not append the break line to /dev/full: No space left on device\n")
        << "told again after a line was taken";
}

TEST_F(Errors, MemoryErrorOutsideAProtectedCallSkipsTheExitMessage) {
    // The limit has to be set before lua_open so that the small state gets it, and is raised again
    // right after for states opened later.
    lua4_setmemorylimit(1 << 20);
    lua_State* small = lua_open(100);
    lua4_setmemorylimit(size_t(256) << 20);
    ASSERT_NE(small, nullptr);
    lua_baselibopen(small);
    // This handler counts its own calls, so reported staying at 0 shows that a memory error does
    // not run it.
    lua_dostring(small, "reported = 0 function _ERRORMESSAGE() reported = reported + 1 end");
    // Two MiB, twice the small state's limit, so the copy cannot fit.
    std::string big(2 << 20, 'x');
    testing::internal::CaptureStdout();
    // Starts at a value that differs from LUA4_ERRMEM, so a push that throws nothing fails the
    // check.
    int status = -1;
    try {
        lua_pushlstring(small, big.data(), big.size());
    } catch (const scriptrun::BreakRun& e) {
        status = e.status;
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), kBreak);
    EXPECT_EQ(status, LUA4_ERRMEM);
    lua_settop(small, 0);
    lua_getglobal(small, "reported");
    EXPECT_EQ(lua_tonumber(small, -1), 0);
    lua_close(small);
}

// Hostile scripts end with a status and leave the state usable.
TEST_F(Errors, HostileScriptsGiveAStatus) {
    lua4_setmemorylimit(32 << 20);  // reach the budget quickly
    // The fixture's state was opened under the earlier limit; opening again gives one held to 32
    // MiB.
    Open();
    lua4_setmemorylimit(size_t(256) << 20);
    struct Case {
        const char* text;
        int status;
    };
    // The memory rows go past 32 MiB in different ways: rep asks for 2^30 bytes at once, while s
    // .. s doubles from one byte and reaches 2^25, the whole budget, after 25 rounds. A handler
    // that fails itself gives LUA4_ERRERR. In the row of 100000 parentheses, loadstring returns
    // nil for the overly nested source, and calling that nil is the run-time error.
    const Case cases[] = {
        {"local function f() return f() + 1 end f()", LUA4_ERRRUN},
        {"local t = setmetatable({}, {}) getmetatable(t).__index = function(s, k) return s[k] end return t.x",
         LUA4_ERRRUN},
        {"local s = string.rep('x', 2^30)", LUA4_ERRMEM},
        {"local s = 'x' while true do s = s .. s end", LUA4_ERRMEM},
        {"_ERRORMESSAGE = function(m) error('again') end error('first')", LUA4_ERRERR},
        {"_ERRORMESSAGE = function(m) local function f() return f() + 1 end f() end error('first')",
         LUA4_ERRERR},
        {"local t = {} for i = 1, 1e9 do t[i] = {} end", LUA4_ERRMEM},
        {"local s = string.rep('(', 100000) loadstring('return ' .. s)()", LUA4_ERRRUN},
        // Patterns deep enough to exhaust the native stack while matching.
        {"local s = string.rep('a', 200000) return s:find(string.rep('a?', 200000))", LUA4_ERRRUN},
        {"return gsub(string.rep('a', 200000), string.rep('a-', 50000), '')", LUA4_ERRRUN},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.text), c.status) << c.text;
        EXPECT_EQ(lua_gettop(L), 0);
        // Removing the handler matters because a failing one left by a row would turn later errors
        // into LUA4_ERRERR. The collection gives the next row its memory back.
        ASSERT_EQ(Run("_ERRORMESSAGE = nil collectgarbage() probe = 6 * 7"), LUA4_OK) << c.text;
        EXPECT_EQ(Global("probe"), "42");
    }
}

TEST_F(Errors, ProtectedCallWithArgumentsAndResults) {
    ASSERT_EQ(Run("function add(a, b) return a + b, 'ok' end"), 0);
    // A value below the call that must stay in place, so the stack checks show what the call took
    // and left.
    lua_pushnumber(L, 100);
    lua_getglobal(L, "add");
    lua_pushnumber(L, 2);
    lua_pushnumber(L, 3);
    EXPECT_EQ(lua4_call(L, 2, 1), LUA4_OK);
    // The function and its arguments are replaced by the one result asked for; the second, 'ok',
    // is dropped.
    ASSERT_EQ(lua_gettop(L), 2);
    EXPECT_EQ(lua_tonumber(L, 2), 5);
    lua_getglobal(L, "add");
    lua_pushnumber(L, 2);
    lua_newtable(L);
    // Adding a number to a table fails. The function and its arguments are taken off and no result
    // is left, so the top goes back to 2.
    EXPECT_EQ(lua4_call(L, 2, 1), LUA4_ERRRUN);
    EXPECT_EQ(lua_gettop(L), 2);
    // Five arguments are asked for with two values on the stack; the call is refused and both
    // values stay.
    EXPECT_EQ(lua4_call(L, 5, 0), LUA4_ERRRUN);  // not that many values
    EXPECT_EQ(lua_gettop(L), 2);
}
