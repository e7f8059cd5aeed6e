/*
 * Drives a Lua script host from both sides: C++ loads source, calls Lua functions and moves values
 * over the stack, and the Lua code calls back into native functions. Source enters as a buffer, a
 * loose file or a package element, and results are mostly read back from Lua globals, so a call
 * that asks for no results can be checked too. Stack height is the state the tests share with the
 * host: they note it, run a step and expect it back. Report lines are captured for a stretch of
 * calls and compared once the capture has been finished.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/KDebug.h"
#include "engine/KLuaScript.h"
#include "support/PakFixture.h"
#include "platform/ScratchFolder.h"

namespace {

std::string Slurp(const std::string& path) {
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Runs a chunk of source in the script and expects it to succeed.
void RunCode(KLuaScript& s, const std::string& code) {
    // ASSERT leaves RunCode but not the calling test, which goes on after a failure here. Loading
    // has to come first: it supplies the chunk that ExecuteCode runs.
    ASSERT_EQ(s.LoadBuffer(code.data(), code.size()), 1) << code;
    ASSERT_EQ(s.ExecuteCode(), 1) << code;
}

double GlobalNumber(KLuaScript& s, const char* name) {
    KScriptSafeCall guard(s);
    s.GetGlobal(name);
    return s.GetNum(-1);
}

std::string GlobalString(KLuaScript& s, const char* name) {
    KScriptSafeCall guard(s);
    s.GetGlobal(name);
    const char* v = s.IsString(-1) ? s.GetStr(-1) : nullptr;
    // v is copied into the returned string before the guard drops the value it was read from.
    return v ? v : "<not a string>";
}

// Captures the standard error stream and the debug log of one scope.
class Reports {
public:
    Reports() {
        log_ = scratch_.Path() + "/script_host_debug.log";
        g_SetDebugLogTarget(log_.c_str());
        testing::internal::CaptureStderr();
    }
    // Ends the capture when a failed ASSERT leaves the test before Finish; otherwise standard
    // error would stay redirected for the tests after it.
    ~Reports() {
        if (!done_) Finish();
    }
    // Fills err and log, which are empty until then. To be called once at most: it ends the one
    // capture the constructor began.
    void Finish() {
        err = testing::internal::GetCapturedStderr();
        g_SetDebugLogTarget(nullptr);
        log = Slurp(log_);
        done_ = true;
    }
    std::string err, log;

private:
    // Destroyed after the destructor body has run, so the log file still exists when Finish reads
    // it.
    plat::ScratchFolder scratch_{"script-host"};  // removed with the capture
    std::string log_;
    bool done_ = false;
};

class ScriptHostTest : public PakFixture {
protected:
    void SetUp() override {
        PakFixture::SetUp();
        ASSERT_EQ(script.Init(), 1);
        script.SetScriptName("host");
    }
    KLuaScript script;
};

// Native functions are plain function pointers without an object, so what they saw goes into
// globals, which a test resets before the calls it checks.
int g_nativeCalls = 0;
void* g_seenPointer = nullptr;

int NativeAdd(lua_State* L) {
    ++g_nativeCalls;
    lua_pushnumber(L, lua_tonumber(L, 1) + lua_tonumber(L, 2));
    return 1;
}

int NativeTakePointer(lua_State* L) {
    g_seenPointer = lua_touserdata(L, 1);
    return 0;
}

TEST_F(ScriptHostTest, CallsWithEachFormatLetter) {
    // probe leaves what it got in globals that outlive the call. It counts with select and not
    // with #a, since a nil among the arguments makes the length of a unreliable.
    RunCode(script,
        "function probe(...)\n"
        "  count = select('#', ...)\n"
        "  local a = {...}\n"
        "  kinds = ''\n"
        "  for i = 1, count do kinds = kinds .. type(a[i]) .. ',' end\n"
        "  first, second = a[1], a[2]\n"
        "  return count\n"
        "end\n"
        "function callit(f, x, y) return f(x, y) end\n"
        "function keep(p) kept = p; passp(p) end\n");
    ASSERT_EQ(script.RegisterFunction("passp", &NativeTakePointer), 1);

    int top = script.GetTopIndex();
    // N pushes a nil and takes no C++ argument: three letters, two values, and probe counts 3.
    ASSERT_EQ(script.CallGlobalFunction("probe", 1, "dsN", 5, "text"), 1);
    EXPECT_EQ(script.GetTopIndex(), top + 1);  // the result stays
    EXPECT_EQ(script.GetInt(-1), 3);
    EXPECT_EQ(GlobalString(script, "kinds"), "number,string,nil,");
    EXPECT_EQ(GlobalNumber(script, "first"), 5);
    script.SetTopIndex(top);

    // An unknown letter is skipped and takes no argument.
    ASSERT_EQ(script.CallGlobalFunction("probe", 0, "dzd", 1, 2), 1);
    EXPECT_EQ(GlobalNumber(script, "count"), 2);
    EXPECT_EQ(GlobalNumber(script, "second"), 2);

    ASSERT_EQ(script.CallFunction("probe", 0, "n", 2.5), 1);
    EXPECT_EQ(GlobalNumber(script, "first"), 2.5);

    // v copies a stack value.
    script.PushString("copied");
    ASSERT_EQ(script.CallGlobalFunction("probe", 0, "v", script.GetTopIndex()), 1);
    EXPECT_EQ(GlobalString(script, "first"), "copied");
    // The call used up its copy alone; the original is still on the stack and has to be popped
    // here.
    script.PopStack(1);
    EXPECT_EQ(script.GetTopIndex(), top);

    // f pushes a native function; the script calls it.
    g_nativeCalls = 0;
    ASSERT_EQ(script.CallGlobalFunction("callit", 1, "fdd", &NativeAdd, 40, 2), 1);
    EXPECT_EQ(script.GetInt(-1), 42);
    EXPECT_EQ(g_nativeCalls, 1);
    script.SetTopIndex(top);

    // p passes a pointer that comes back unchanged.
    int object = 0;
    g_seenPointer = nullptr;
    // keep stores the pointer in kept and hands it to passp, so one call checks both its value and
    // its Lua type.
    ASSERT_EQ(script.CallGlobalFunction("keep", 0, "p", &object), 1);
    EXPECT_EQ(g_seenPointer, &object);
    {
        KScriptSafeCall guard(script);
        script.GetGlobal("kept");
        EXPECT_EQ(script.GetType(-1), KLuaScript::DATATYPE_USER);
    }

    // The table name is not used: the global function is called.
    ASSERT_EQ(script.CallTableFunction("NoSuchTable", "probe", 0, "d", 9), 1);
    EXPECT_EQ(GlobalNumber(script, "first"), 9);
    EXPECT_EQ(script.GetTopIndex(), top);
}

const TLua_Funcs kFuncs[] = {
    {"Add", &NativeAdd},
    {"TakePointer", &NativeTakePointer},
};

TEST_F(ScriptHostTest, RegisteredTablesAreCalledFromScript) {
    ASSERT_EQ(script.RegisterFunctions(kFuncs), 1);
    g_nativeCalls = 0;
    RunCode(script, "sum = Add(Add(1, 2), 4)");
    EXPECT_EQ(g_nativeCalls, 2);
    EXPECT_EQ(GlobalNumber(script, "sum"), 7);
    // An empty table is a success, while an empty name or a script without a state is refused.
    EXPECT_EQ(script.RegisterFunctions(nullptr, 0), 1);
    EXPECT_EQ(script.RegisterFunction("", &NativeAdd), 0);
    KLuaScript closed;
    closed.Exit();
    EXPECT_EQ(closed.RegisterFunctions(kFuncs), 0);
}

TEST_F(ScriptHostTest, ScriptsRunFromLooseFilesAndPackageElements) {
    // The same name exists loose and in the package with different contents, so the value of where
    // shows which copy ran.
    WriteFile("script/loose.lua", "where = 'loose'\n");
    ASSERT_EQ(Load({{"s.pak", paktest::PakWriter()
                                  .Plain("\\script\\packed.lua", paktest::Bytes("where = 'package'\n"))
                                  .Plain("\\script\\loose.lua", paktest::Bytes("where = 'package copy'\n"))
                                  .Build()}}),
              1);
    int top = script.GetTopIndex();
    EXPECT_EQ(script.DoFile("\\script\\loose.lua"), 1);
    EXPECT_EQ(GlobalString(script, "where"), "loose");  // the loose file first
    EXPECT_EQ(script.DoFile("\\SCRIPT\\Packed.lua"), 1);
    EXPECT_EQ(GlobalString(script, "where"), "package");
    EXPECT_EQ(script.DoFile("\\script\\loose.lua", 1), 1);  // packages only
    EXPECT_EQ(GlobalString(script, "where"), "package copy");
    EXPECT_EQ(script.GetTopIndex(), top);

    testing::internal::CaptureStdout();
    EXPECT_EQ(script.DoFile("\\script\\missing.lua"), 0);
    EXPECT_EQ(script.DoFile("\\script\\packed.lua", 0), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[Script] file \\script\\missing.lua read failed!\n");

    // Including into any state.
    KLuaScript other;
    other.Init();
    EXPECT_EQ(KLuaScript::IncludeFile(other.GetLuaState(), "\\script\\packed.lua", 0), 1);
    EXPECT_EQ(GlobalString(other, "where"), "package");
    EXPECT_EQ(other.GetTopIndex(), 0);
}

TEST_F(ScriptHostTest, ReportLines) {
    WriteFile("script/syntax.lua", "this is not lua (\n");
    WriteFile("script/runtime.lua", "local x = nil\nx.field = 1\n");
    // error runs when fails is called and not when it is defined, so this chunk itself succeeds.
    RunCode(script,
        "function fails() error('deliberate') end\n"
        "function ok() return 1 end\n");
    int top = script.GetTopIndex();
    Reports r;
    EXPECT_EQ(script.DoFile("\\script\\syntax.lua"), 0);
    EXPECT_EQ(script.GetTopIndex(), top);
    EXPECT_EQ(script.DoFile("\\script\\runtime.lua"), 0);
    EXPECT_EQ(script.GetTopIndex(), top);
    EXPECT_EQ(script.CallGlobalFunction("fails", 1, "d", 1), 0);
    EXPECT_EQ(script.GetTopIndex(), top);  // function and arguments are gone
    EXPECT_EQ(script.CallGlobalFunction("nothing_of_that_name", 0, ""), 0);
    // While stopped, calls, files and Execute are refused with 0, even for the existing function
    // ok. Its definition survives the stop, so after Resume it runs without being loaded again.
    EXPECT_EQ(script.Stop(), 1);
    EXPECT_EQ(script.CallGlobalFunction("ok", 0, ""), 0);
    EXPECT_EQ(script.DoFile("\\script\\runtime.lua"), 0);
    EXPECT_EQ(script.Execute(), 0);
    EXPECT_EQ(script.Resume(), 1);
    // Resume succeeds from the stopped state alone; a script that is already running gives 0.
    EXPECT_EQ(script.Resume(), 0);
    EXPECT_EQ(script.CallGlobalFunction("ok", 0, ""), 1);
    r.Finish();

    auto has = [&](const std::string& text, const std::string& line) { return text.find(line) != std::string::npos; };
    EXPECT_TRUE(has(r.err, "_ScriptError 3. (host) \n")) << r.err;
    EXPECT_TRUE(has(r.err, "_ScriptError 1. (host) \n")) << r.err;
    EXPECT_TRUE(has(r.err, "_ScriptError 4:[1] (host) \n")) << r.err;
    EXPECT_TRUE(has(r.err, "_ScriptError 20. (host) \n")) << r.err;
    EXPECT_TRUE(has(r.err, "deliberate")) << r.err;
    // The one-code form also goes to the debug log; the two-number form not.
    EXPECT_TRUE(has(r.log, "_ScriptError 3. (host) \n")) << r.log;
    EXPECT_TRUE(has(r.log, "_ScriptError 20. (host) \n")) << r.log;
    EXPECT_FALSE(has(r.log, "_ScriptError 4:[")) << r.log;
}

TEST_F(ScriptHostTest, ErrorInsideTheErrorHandlerAndRepeatedFailures) {
    // The handler raises an error of its own, so a failure happens while another is being
    // reported. In deep the + 1 after the inner call rules out a tail call: deep(150) has 151
    // frames open when it raises.
    RunCode(script,
        "function _ERRORMESSAGE(m) error('the handler fails too') end\n"
        "function fails() error('first') end\n"
        "function deep(n) if n > 0 then return deep(n - 1) + 1 end error('bottom') end\n");
    int top = script.GetTopIndex();
    Reports r;
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(script.CallGlobalFunction("fails", 2, "dd", 1, 2), 0);
        // Checked in each round, so a single slot left behind by a failed call stops the test at
        // once.
        ASSERT_EQ(script.GetTopIndex(), top);
    }
    EXPECT_EQ(script.CallGlobalFunction("deep", 1, "d", 150), 0);
    EXPECT_EQ(script.GetTopIndex(), top);
    r.Finish();
    EXPECT_NE(r.err.find("_ScriptError 4:["), std::string::npos);
    // The state still works.
    RunCode(script, "function ok() return 5 end");
    ASSERT_EQ(script.CallGlobalFunction("ok", 1, ""), 1);
    EXPECT_EQ(script.GetInt(-1), 5);
}

TEST_F(ScriptHostTest, StackAccess) {
    // The host reports true as a number and false as nil, so GetType can't tell off from none,
    // which is not set at all.
    RunCode(script, "t = {1, 2}; flag = (1 == 1); off = (1 == 2); s = 'x'; f = print");
    struct Case {
        const char* global;
        int type;
    } cases[] = {
        {"t", KLuaScript::DATATYPE_TABLE},   {"flag", KLuaScript::DATATYPE_NUMBER},
        {"off", KLuaScript::DATATYPE_NIL},   {"s", KLuaScript::DATATYPE_STRING},
        {"f", KLuaScript::DATATYPE_FUNCTION}, {"none", KLuaScript::DATATYPE_NIL},
    };
    for (const Case& c : cases) {
        KScriptSafeCall guard(script);
        script.GetGlobal(c.global);
        EXPECT_EQ(script.GetType(-1), c.type) << c.global;
    }
    EXPECT_EQ(script.GetType(50), KLuaScript::DATATYPE_NONE);
    EXPECT_TRUE(script.IsNone(-1));

    {
        KScriptSafeCall guard(script);
        script.GetGlobal("flag");
        EXPECT_EQ(script.GetBool(-1), 1);  // true reads as 1
    }

    // Five values; PopStack(2) leaves three.
    script.SetTopIndex(0);
    script.PushNumber(7);
    script.PushString("a");
    script.PushNumber(3.5);
    script.PushString("x");
    script.PushBool(1);
    EXPECT_EQ(script.GetTopIndex(), 5);
    script.PopStack(2);
    EXPECT_EQ(script.GetTopIndex(), 3);

    int d = 0;
    double n = 0;
    const char* s = nullptr;
    // Letters read upward from slot 1: 7, then "a", then 3.5. Each pointer has to match its
    // letter's type.
    EXPECT_EQ(script.GetValuesFromStack("dsn", &d, &s, &n), 1);
    EXPECT_EQ(d, 7);
    EXPECT_STREQ(s, "a");
    EXPECT_EQ(n, 3.5);
    // Too many letters for the stack, or a null pointer: 0, nothing stored.
    d = -1;
    // Four letters against three values: the length is checked before anything is stored, so d
    // keeps its -1.
    EXPECT_EQ(script.GetValuesFromStack("dddd", &d, &d, &d, &d), 0);
    EXPECT_EQ(d, -1);
    EXPECT_EQ(script.GetValuesFromStack("d", nullptr), 0);

    Reports r;
    EXPECT_EQ(script.GetValuesFromStack("dd", &d, &d), 0);  // "a" is no number
    // A skipped letter counts in the length but takes no slot: d reads slot 1,
    // n then finds "a" in slot 2.
    EXPECT_EQ(script.GetValuesFromStack("dxn", &d, &n), 0);
    // A failure part way does not undo earlier stores: slot 1 was written to d although both calls
    // returned 0.
    EXPECT_EQ(d, 7);
    EXPECT_EQ(script.GetInt(2), 0);
    EXPECT_EQ(script.GetStr(50), nullptr);
    r.Finish();
    EXPECT_NE(r.err.find("_ScriptError 10. (host) \n"), std::string::npos);
    EXPECT_NE(r.err.find("_ScriptError 11. (host) \n"), std::string::npos);

    // Tables.
    script.SetTopIndex(0);
    int t = script.CreateTable();
    EXPECT_EQ(t, 1);
    script.SetTableMember(t, 1, 10);
    script.SetTableMember(t, "name", "value");
    script.SetTableMember(-1, "half", 0.5);  // relative index works too
    EXPECT_EQ(script.SetTableField(t, "n", 4), 1);
    script.PushString("second");
    // Takes the value on top, stores it under 2 in the table just below, and removes it, which
    // leaves the table on top for SetGlobalName.
    EXPECT_EQ(script.SetTableIndex(2), 1);
    script.SetGlobalName("made");
    EXPECT_EQ(script.GetTopIndex(), 0);
    RunCode(script, "check = made[1] + made.n + made.half .. made.name .. made[2]");
    // + binds tighter than .., so 10 + 4 + 0.5 is summed first and the two strings are appended to
    // 14.5.
    EXPECT_EQ(GlobalString(script, "check"), "14.5valuesecond");
    int m = script.ModifyTable("made");
    EXPECT_EQ(m, 1);
    EXPECT_EQ(script.GetTableIndex(m, 1), 1);
    EXPECT_EQ(script.GetInt(-1), 10);
    EXPECT_EQ(script.ModifyTable(""), -1);
    script.PushNumber(1);
    EXPECT_EQ(script.GetTableIndex(-1, 1), 0);  // no table there: nil, 0
    EXPECT_TRUE(script.IsNil(-1));
    // -2 is the number 1 pushed above, since the failed read left a nil on top of it.
    EXPECT_EQ(script.SetTableField(-2, "x", 1), 0);
    int before = script.GetTopIndex();
    EXPECT_EQ(script.SetTableIndex(1), 0);  // no table below: the value goes
    EXPECT_EQ(script.GetTopIndex(), before - 1);
}

TEST_F(ScriptHostTest, SafeCallAndLifecycle) {
    script.PushNumber(1);
    {
        KScriptSafeCall guard(&script);
        EXPECT_EQ(guard.GetBeginTopIndex(), 1);
        script.PushNumber(2);
        script.PushNumber(3);
        guard.Restore();
        // After Restore the index is -1, so the destructor leaves the stack alone and the 4 pushed
        // next survives: the height ends at 2.
        EXPECT_EQ(guard.GetBeginTopIndex(), -1);
        EXPECT_EQ(script.GetTopIndex(), 1);
        script.PushNumber(4);
    }
    EXPECT_EQ(script.GetTopIndex(), 2);  // restored once only

    KLuaScript s;
    EXPECT_EQ(s.IsRunning(), 1);
    s.Exit();
    EXPECT_EQ(s.GetLuaState(), nullptr);
    Reports r;
    EXPECT_EQ(s.Stop(), 1);
    EXPECT_EQ(s.Resume(), 0);  // no state
    EXPECT_EQ(s.LoadBuffer("x = 1", 5), 0);
    EXPECT_EQ(s.ExecuteCode(), 0);
    EXPECT_EQ(s.PushNumber(1), 0);
    EXPECT_EQ(s.GetGlobal("x"), 0);
    EXPECT_EQ(s.GetType(1), KLuaScript::DATATYPE_NONE);
    s.SafeCallEnd(0);
    KScriptSafeCall guard(s);
    r.Finish();
    EXPECT_NE(r.err.find("_ScriptError 3. () \n"), std::string::npos);
    EXPECT_NE(r.err.find("_ScriptError 4. () \n"), std::string::npos);
    ASSERT_EQ(s.Init(), 1);  // a new state
    RunCode(s, "function main() ran = 1 end");
    // RunCode defined main without calling it; ran is set because Activate calls it.
    EXPECT_EQ(s.Activate(), 1);
    EXPECT_EQ(GlobalNumber(s, "ran"), 1);

    // Long names are cut to 99 bytes.
    std::string longName(150, 'n');
    s.SetScriptName(longName.c_str());
    EXPECT_EQ(std::string(s.GetScriptName()).size(), 99u);
}

}  // namespace
