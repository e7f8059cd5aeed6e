// The old global function names, called from script text.
#include <fstream>
#include <string>

#include "ScriptState.h"

using OldNames = ScriptState;

namespace {
// One row of the table: a script that leaves its answer in the global r, and the text that r must
// read as. Answers are compared as text, so a row can check several values at once by joining
// them.
struct Case {
    const char* text;  // sets r
    const char* expected;
};
}  // namespace

// The rows run in order on one state, and globals such as gx and zzvar stay set for the rows after
// them. A new row that needs a clean name should use locals, as the table rows do.
TEST_F(OldNames, ScriptsGetTheOldSemantics) {
    // The table rows pin down the count kept in field n. Three tinsert calls leave t.n at 3, and
    // tremove(t, 1) on three items moves the others down and leaves 2. With n = 2, sort orders
    // just the first two of {3, 1, 2}, giving 132. Without n, getn takes the largest numeric
    // index, so {[10] = 1, [2] = 1} gives 10. In the math rows mod keeps the sign of its first
    // argument: mod(-7, 3) is -1.
    const Case cases[] = {
        // tables
        {"r = getn({1, 2, 3})", "3"},
        {"r = getn({1, 2, 3; n = 5})", "5"},
        {"r = getn({[10] = 1, [2] = 1, x = 1})", "10"},
        {"local t = {} tinsert(t, 'a') tinsert(t, 'c') tinsert(t, 2, 'b') r = t[1]..t[2]..t[3]..t.n", "abc3"},
        {"local t = {'a', 'b', 'c'} local x = tremove(t, 1) r = x..t[1]..t[2]..tostring(t[3])..t.n", "abcnil2"},
        {"local t = {'a', 'b'} r = tremove(t)..getn(t)..tostring((tremove({})))", "b1nil"},
        {"r = foreach({x = 5}, function(k, v) return k..v end)", "x5"},
        {"local s = '' foreachi({1, 2, 3}, function(i, v) s = s..v if i == 2 then return 1 end end) r = s", "12"},
        {"local t = {3, 1, 2; n = 2} sort(t) r = t[1]..t[2]..t[3]", "132"},
        {"local t = {3, 1, 2} sort(t, function(a, b) return a > b end) r = t[1]..t[2]..t[3]", "321"},
        {"local t = {} rawsettable(t, 'k', 1) r = rawgettable(t, 'k')", "1"},
        // globals
        {"setglobal('gx', 9) r = getglobal('gx') + gx", "18"},
        {"r = type(globals()) .. tostring(globals() == _G)", "tabletrue"},
        {"zzvar = 1 r = foreachvar(function(k, v) if k == 'zzvar' then return 'found' end end)", "found"},
        {"r = dostring('return 1 + 1')", "2"},
        {"local ok, why = dostring('x = = 1') r = tostring(ok) .. why", "nilsyntax error"},
        {"local ok, why = dostring('error(1)') r = tostring(ok) .. why", "nilrun-time error"},
        {"r = type(dostring('x = 1'))", "userdata"},
        {"collectgarbage(100) r = type(collectgarbage('count'))", "number"},
        // call
        {"r = call(function(a, b) return a .. b end, {'x', 'y'})", "xy"},
        {"r = tostring(call(error, {'boom'}, 'x', function() end))", "nil"},
        // strings
        {"r = strlen('hello') .. strsub('hello', 2, 3) .. strupper('ab') .. strlower('CD')", "5elABcd"},
        {"r = strfind('a.b', '.', 1, 1) .. strbyte('A') .. strchar(66, 67) .. strrep('z', 3)", "265BCzzz"},
        {"r = format('%d-%s-%5.2f', 3, 'x', 1.5)", "3-x- 1.50"},
        {"r = gsub('a1b2', '%d', function(d) if d == '1' then return 'X' end end)", "aXb"},
        {"r = gsub('hello world', 'o', '0')", "hell0 w0rld"},
        {"r = tostring(strfind('xyz', string.rep('a?', 2000), 1, 1)) .. ('ab'):match('(b)')", "nilb"},
        // math in degrees
        {"r = sin(90) .. cos(0) .. floor(tan(45) + 0.5)", "111"},
        {"r = asin(1) .. ',' .. acos(1) .. ',' .. atan(1) .. ',' .. atan2(1, 1)", "90,0,45,45"},
        {"r = mod(7, 3) .. mod(-7, 3) .. floor(-1.5) .. ceil(1.2) .. abs(-3)", "1-1-223"},
        {"r = min(3, 1, 2) .. max(3, 1, 2) .. sqrt(16) .. floor(PI * 100)", "134314"},
        {"r = deg(PI) .. rad(180) == 180 .. PI and 'ok' or 'no'", "ok"},
        {"randomseed(5) local x = random(3, 4) r = (x == 3 or x == 4) and 'ok' or x", "ok"},
        {"local m, e = frexp(8) r = m .. e .. ldexp(1, 3) .. floor(log10(1000)) .. floor(exp(0))", "0.54831"},
        // unsafe things are absent
        {"r = tostring(io.popen) .. tostring(os.execute) .. tostring(os.setlocale) .. tostring(execute)",
         "nilnilnilnil"},
        {"r = tostring(pcall(openfile, 'x', 'r,ccs=UTF-8'))", "false"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Run(std::string("r = nil ") + c.text), LUA4_OK) << c.text;
        EXPECT_EQ(Global("r"), c.expected) << c.text;
    }
}

// An error inside call must stop the calling script too, so the assignment after it does not run
// and after stays 0.
TEST_F(OldNames, CallPassesErrorsOnWithoutReportingThemTwice) {
    EXPECT_EQ(Run("after = 0 call(function() error('inner', 0) end, {}) after = 1"), LUA4_ERRRUN);
    EXPECT_EQ(Global("after"), "0");
    auto alerts = Alerts();
    // The error passes through both call and the run around it; a single alert shows that just one
    // of them reported it.
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0], "error: inner\n");

    // The handler stands in for _ERRORMESSAGE during the call only.
    ASSERT_EQ(Run("seen = nil r = call(error, {'bad', 0}, 'x', function(m) seen = m end)"), LUA4_OK);
    EXPECT_EQ(Global("seen"), "bad");
    // With 'x' as its mode, call hands back nil in place of raising, which is why the run above
    // ends with LUA4_OK.
    EXPECT_EQ(Global("r"), "nil");
    // Still one alert: the handler took the message instead of the usual report.
    EXPECT_EQ(Alerts().size(), 1u);
    // An error after call has returned raises the alert count to two, so the handler did not stay
    // installed.
    EXPECT_EQ(Run("error('later', 0)"), LUA4_ERRRUN);
    EXPECT_EQ(Alerts().size(), 2u);
}

// The steps share one file and build on each other: write, append, read back, seek, remove. Moving
// one changes what the later ones find.
TEST_F(OldNames, FileFunctions) {
    std::string path = WorkDir() + "/io.txt";
    // The path goes into script text between single quotes, so it must hold no quote or backslash.
    std::string q = "'" + path + "'";
    // The closing writeto() without arguments ends the output to the file, so the bytes are there
    // when the stream below reads them. The number 12 is written as the text 12.
    ASSERT_EQ(Run("assert(writeto(" + q + ")) write('alpha beta\\n', 12, '\\n') writeto()"), LUA4_OK);
    {
        // Binary mode keeps line ends as they were written, so the comparison is byte for byte.
        std::ifstream in(path, std::ios::binary);
        std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(all, "alpha beta\n12\n");
    }
    ASSERT_EQ(Run("assert(appendto(" + q + ")) write('tail') writeto()"), LUA4_OK);
    // Each read starts where the last one stopped. After the word alpha, the line read is expected
    // to give beta without the blank between them. The number read stops right behind 12, so that
    // line's end comes back at the head of the final read, before tail.
    ASSERT_EQ(Run("assert(readfrom(" + q + ")) a = read('*w') b = read() c = read('*n') d = read('*a') "
                  "readfrom()"),
              LUA4_OK);
    EXPECT_EQ(Global("a"), "alpha");
    EXPECT_EQ(Global("b"), "beta");
    EXPECT_EQ(Global("c"), "12");
    EXPECT_EQ(Global("d"), "\ntail");
    // The text "alpha " is six bytes long, so offset 6 is the b of beta.
    ASSERT_EQ(Run("local f = openfile(" + q + ", 'r') seek(f, 'set', 6) e = read(f, '*l') closefile(f)"),
              LUA4_OK);
    EXPECT_EQ(Global("e"), "beta");
    // Opening a missing path gives nil and a second value, not an error, so the script goes on to
    // the remove.
    ASSERT_EQ(Run("x, y = readfrom('" + WorkDir() + "/none/such') r = remove(" + q + ")"), LUA4_OK);
    EXPECT_EQ(Global("x"), "nil");
    EXPECT_NE(Global("y"), "nil");
    EXPECT_FALSE(std::ifstream(path).good());
    // This needs PATH to be set in the environment, or getenv would give nil and the joined type
    // names would differ.
    ASSERT_EQ(Run("r = type(clock()) .. type(date('%Y')) .. type(getenv('PATH')) .. type(tmpname())"), LUA4_OK);
    EXPECT_EQ(Global("r"), "numberstringstringstring");
}

TEST_F(OldNames, DebugLibraryAddsATraceback) {
    lua_dblibopen(L);
    EXPECT_EQ(Run("function f() error('deep', 0) end f()"), LUA4_ERRRUN);
    auto alerts = Alerts();
    ASSERT_EQ(alerts.size(), 1u);
    // rfind with position 0 matches at the start alone, so this checks the beginning of the report
    // and leaves the traceback's own lines open.
    EXPECT_EQ(alerts[0].rfind("error: deep\nstack traceback:", 0), 0u) << alerts[0];
    // Level 1 is the function that called getinfo, here the chunk itself, whose text is a single
    // line.
    EXPECT_EQ(Run("r = getinfo(1).currentline"), LUA4_OK);
    EXPECT_EQ(Global("r"), "1");
}
