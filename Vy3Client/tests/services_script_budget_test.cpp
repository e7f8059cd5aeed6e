// The UI script's work budget against lines that try to outlast it: each
// runs as a key binding, as "\ui\autoexec.lua" and as an add-in line, ends
// within its budget, leaves the tables within their caps, and the state runs
// the next line as before.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/KIniFile.h"
#include "services/KAddinServer.h"
#include "services/KClientCallback.h"
#include "services/KUiContext.h"
#include "services/UiScript.h"
#include "services/UiScriptText.h"
#include "support/TestGameFolder.h"
#include "support/services_recording_windows.h"

namespace {

using Clock = std::chrono::steady_clock;

// Lines that ran for seconds to forever, or grew the process without bound.
const char* const kHostileLines[] = {
    "while 1 do pcall(function() while 1 do end end) end",
    "local s=(\"a\"):rep(200) s:find((\"a*\"):rep(4)..\"b\")",
    "(\"a\"):rep(40):find((\"a*\"):rep(40)..\"b\")",
    "local s=(\"a\"):rep(5000) s:find((\"a-\"):rep(150)..\"b\")",
    "local s=(\"a\"):rep(5000) s:find((\"a-\"):rep(1000)..\"b\")",
    "(\"a\"):rep(1e6):find((\"a\"):rep(5e5)..\"b\", 1, 1)",
    "for i=1,150000 do RegisterEvent(\"e\"..i, 1) end",
    "while 1 do AddCommand(\"\", \"n\", \"\", 0) end",
    "local i=0 while 1 do i=i+1 AddCommand(\"\", \"n\"..i, \"x\", 1) end",
    "local i=0 while 1 do i=i+1 RegisterFunctionAlias(\"a\"..i, \"f\") AddBlackList(\"b\"..i) end",
    "while 1 do coroutine.resume(coroutine.create(function() while 1 do end end)) end",
    "local s=(\"x\"):rep(1e7) while 1 do local t=s..s end",
    "local s=(\"ab\"):rep(2e4) while 1 do pcall(string.gsub, s, \"(a-)(b-)\", \"%2%1\") end",
    // Library calls whose work grows with their arguments: each is charged
    // more than any budget before it starts.
    "while true do local s=(\"\"):rep(2147483647) end",
    "(\"\"):rep(2147483647)",
    "local t={} t.n=2^31-3 tinsert(t,1,0)",
};

constexpr intptr_t kAddin = 9;

class ScriptBudget : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        Shortcut_ClearAll();
        Blacklist_Clear();
        App().UiContext().ForgetConnection(kAddin);
        Shortcut_SetContext(4);
    }
    // The tables lines fill stay within their caps, and the state still runs
    // ordinary lines (pcall included) in full.
    static void ExpectUsable(const std::string& line) {
        EXPECT_LE(static_cast<size_t>(Shortcut_GetCount()), SHORTCUT_COMMANDS_MAX) << line;
        Reset();
        ASSERT_EQ(RunUiScript("local ok = pcall(error, 'x') local n = 0 for i = 1, 100000 do n = n + 1 end "
                              "if not ok and n == 100000 and ('ab'):find('b') == 2 then "
                              "AddCommand(\"F1\", \"after\", \"\", 4) end"),
                  1)
            << line;
        EXPECT_EQ(Shortcut_FindByName("after", 4), 0) << line;
        EXPECT_EQ(RunAddinLine("RegisterEvent(\"after\", 1)", kAddin), 1) << line;
        EXPECT_EQ(App().UiContext().GetEventConnection("after"), kAddin) << line;
        Reset();
    }
    RecordingWindowSet windows{{"KUiEmoteTable", "KUiChatCentre"}};
};

TEST_F(ScriptBudget, HostileLinesEndWithinTheBudgetWhereverTheyRun) {
    TestGameFolder folder;
    for (const char* line : kHostileLines) {
        const auto start = Clock::now();
        // A key binding (the line fits a binding's script).
        ASSERT_LT(std::strlen(line), sizeof(KShortcutCommand::szScript)) << line;
        ASSERT_EQ(RunUiScript(("AddCommand(\"F2\", \"k\", " + ScriptQuote(line) + ", 4)").c_str()), 1);
        ASSERT_EQ(Shortcut_FindByKeyInContext(0x71), 0) << line;
        EXPECT_EQ(Shortcut_Execute(0x71, 0), 0) << line;
        ExpectUsable(line);
        // The start-up script.
        folder.Write("\\ui\\autoexec.lua", std::string("AddCommand(\"F3\", \"first\", \"\", 4);\n") + line);
        EXPECT_EQ(Shortcut_LoadScript("\\ui\\autoexec.lua"), 0) << line;
        EXPECT_EQ(Shortcut_FindByName("first", 4), 0) << line;
        ExpectUsable(line);
        // An add-in line.
        RunAddinLine(line, kAddin);
        EXPECT_EQ(App().UiContext().GetEventConnection(("e" + std::to_string(ADDIN_EVENTS_MAX + 1)).c_str()), 0) << line;
        ExpectUsable(line);
        // Three runs of at most a budget each, and the checks.
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(10)) << line;
    }
}

int64_t StoppedClock() { return 0; }

// With the clock stopped, only the work budget ends a line that allocates:
// what it builds is charged by its size, so its budget buys a few megabytes
// of strings, not the state's whole memory.
TEST_F(ScriptBudget, AllocationIsChargedByWhatItCosts) {
    UiScript_SetClock(&StoppedClock);
    EXPECT_EQ(RunUiScript("p = 0 local t = {} for i = 1, 1e9 do t[i] = ('x'):rep(1000)..i p = i end"), 0);
    // About 2 million units at 16 units and one per 16 bytes an allocation
    // (the repeated string is shared, each joined one is new): some 18000
    // strings of a kilobyte, where growth charged at one unit per 256 bytes
    // ran on to the state's memory limit (over 31000).
    EXPECT_EQ(RunUiScript("if p > 1000 and p < 24000 then AddCommand(\"F1\", \"bounded\", \"\", 4) end"), 1);
    EXPECT_EQ(Shortcut_FindByName("bounded", 4), 0);
    UiScript_SetClock(nullptr);
}

// Closures and their upvalues are small blocks: lines that keep building
// them filled the state's 32 MB with some 700000 blocks, which every full
// collection (one follows each line stopped at an allocation) walked for
// hundreds of milliseconds.  The state holds a bounded count of blocks: the
// lines are refused well before, and what they built is collected.
TEST_F(ScriptBudget, LinesThatKeepBuildingClosuresAreRefusedBeforeTheStateFills) {
    UiScript_SetClock(&StoppedClock);
    const char* kKeep = "K=K or {} local t={} K[#K+1]=t for i=1,1e9 do local x=i t[i]=function() return x end end";
    for (int i = 0; i < 10; ++i) EXPECT_EQ(RunAddinLine(kKeep, kAddin), 0) << i;
    // Some 47000 closures a line: without a cap on blocks, 10 lines keep
    // over 20 MB.
    EXPECT_LT(UiScript_MemoryInUse(), size_t(12) << 20);
    // What the lines kept goes, and an ordinary line runs in full.
    EXPECT_EQ(RunAddinLine("K=nil", kAddin), 1);
    EXPECT_EQ(RunAddinLine("local t={} for i=1,1000 do local x=i t[i]=function() return x end end "
                           "RegisterEvent(\"after\", 1)",
                           kAddin),
              1);
    EXPECT_EQ(App().UiContext().GetEventConnection("after"), kAddin);
    UiScript_SetClock(nullptr);
}

int g_ClockReads = 0;
int64_t CountedClock() {
    ++g_ClockReads;
    return 0;
}

// Two strings of zero bytes are compared at some 10 ns a byte, in one
// instruction: while the state holds a large block the clock is read every
// few instructions, from the moment it is made, in a coroutine too.  No
// block is larger than a megabyte.
TEST_F(ScriptBudget, LargeBlocksAreCappedAndTheClockIsReadEveryFewInstructionsOnThem) {
    // 300 KB, made by joining (the line's budget is 2 million units).
    ASSERT_EQ(RunUiScript("big = (\"\\0\"):rep(75000) big = big .. big big = big .. big"), 1);
    const char* const kLines[] = {
        "for i = 1, 10 do local b = big < big end",
        "local z = big .. \"\\1\" for i = 1, 10 do local b = z < z end",
        "coroutine.wrap(function() local z = big .. \"\\2\" for i = 1, 10 do local b = z < z end end)()",
    };
    UiScript_SetClock(&CountedClock);
    for (const char* line : kLines) {
        g_ClockReads = 0;
        EXPECT_EQ(RunUiScript(line), 1) << line;
        EXPECT_GE(g_ClockReads, 10) << line;  // at least once for each comparison
    }
    EXPECT_EQ(RunUiScript("local s = big .. big .. big"), 1);
    EXPECT_EQ(RunUiScript("local s = big .. big .. big .. big"), 0);
    UiScript_SetClock(nullptr);
}

TEST_F(ScriptBudget, SavedLinesShareOneBudgetAndAddNoRecordThatCannotRun) {
    IIniFile* ini = g_CreateIniFile();
    ASSERT_NE(ini, nullptr);
    ini->WriteInteger("ScriptAuto", "Version", 1);
    ini->WriteString("ScriptAuto", "0", "AddCommand(\"F4\", \"kept\", \"x\", 4)");
    for (int n = 1; n <= 50; ++n)
        ini->WriteString("ScriptAuto", std::to_string(n).c_str(), "while 1 do AddCommand(\"\", \"n\", \"\", 0) end");
    const auto start = Clock::now();
    EXPECT_EQ(Shortcut_LoadSaved(ini), 1);
    // Fifty looping lines cost one budget, not fifty.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(6));
    EXPECT_EQ(Shortcut_GetCount(), 1);
    EXPECT_EQ(Shortcut_FindByName("kept", 4), 0);
    ini->Release();
}

TEST_F(ScriptBudget, TablesAreCappedAndRecordsWithoutAContextMustBeReachable) {
    KShortcutCommand record;
    record.uMask = 0;
    std::snprintf(record.szName, sizeof(record.szName), "%s", "wave");
    EXPECT_EQ(Shortcut_Add(record), -1);  // nothing to run
    std::snprintf(record.szScript, sizeof(record.szScript), "%s", "x()");
    EXPECT_EQ(Shortcut_Add(record), 0);  // a slash command runs it
    EXPECT_EQ(Shortcut_Add(record), -1);  // a second of the name never would
    record.uKey = 0x70;
    record.szName[0] = '\0';
    EXPECT_EQ(Shortcut_Add(record), -1);  // a key without a context never fires

    record.uMask = 4;
    for (size_t i = 1; i < SHORTCUT_COMMANDS_MAX; ++i) {
        record.uKey = static_cast<uint32_t>(0x10000 + i);
        ASSERT_EQ(Shortcut_Add(record), static_cast<int>(i));
    }
    record.uKey = 0x30041;
    EXPECT_EQ(Shortcut_Add(record), -1);
    record.uKey = 0x10001;  // replacing still works when full
    EXPECT_EQ(Shortcut_Add(record), 1);

    for (size_t i = 0; i < SHORTCUT_ALIASES_MAX; ++i)
        ASSERT_EQ(Shortcut_RegisterAlias(("a" + std::to_string(i)).c_str(), "f", 0, {}), 1);
    EXPECT_EQ(Shortcut_RegisterAlias("new", "f", 0, {}), 0);
    EXPECT_EQ(Shortcut_RegisterAlias("a0", "g", 0, {}), 1);

    for (size_t i = 0; i < BLACKLIST_MAX + 5; ++i) Blacklist_Add(("b" + std::to_string(i)).c_str(), "");
    EXPECT_TRUE(Blacklist_Contains("b0"));
    EXPECT_FALSE(Blacklist_Contains(("b" + std::to_string(BLACKLIST_MAX)).c_str()));

    for (size_t i = 0; i < ADDIN_EVENTS_MAX; ++i)
        ASSERT_TRUE(App().UiContext().RegisterEvent(("e" + std::to_string(i)).c_str(), kAddin));
    EXPECT_FALSE(App().UiContext().RegisterEvent("over", kAddin));
    EXPECT_TRUE(App().UiContext().RegisterEvent("other", kAddin + 1));  // each connection has its own
    App().UiContext().UnregisterEvent("e0", kAddin);
    EXPECT_TRUE(App().UiContext().RegisterEvent("over", kAddin));
    App().UiContext().ForgetConnection(kAddin + 1);
}

}  // namespace
