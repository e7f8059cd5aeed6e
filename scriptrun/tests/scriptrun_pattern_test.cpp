// The pattern functions: the 5.1 pattern language and results, and the
// bounds on their work (step limit, nesting, the state's work meter).
#include <chrono>
#include <string>

#include "ScriptState.h"

namespace {

using Pattern = ScriptState;

// Fixes the visible behaviour of find, match, gmatch and gsub, so that a change to the matcher's
// limits or charging cannot quietly change results.
TEST_F(Pattern, GivesTheResultsOfThePatternLanguage) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // Positions count from 1 and include both ends, so 'o w' in 'hello world' is 5,7 and an empty
    // match at the start is 1,0. A negative init counts from the end: -2 in the six characters of
    // abcabc starts at 5. The empty matches of x* in abc number four, one before each letter and
    // one at the end. A gsub function that returns false leaves the matched text as it was, hence
    // xbx. The error rows give the library function straight to pcall, so no script line calls it
    // and the messages carry no position.
    const Case cases[] = {
        // find: positions and captures, init, anchors, plain
        {"r = table.concat({('hello world'):find('o w')}, ',')", "5,7"},
        {"r = table.concat({('hello'):find('l+')}, ',')", "3,4"},
        {"r = table.concat({('key=val'):find('(%w+)=(%w+)')}, ',')", "1,7,key,val"},
        {"r = table.concat({('abcabc'):find('b', 3)}, ',')", "5,5"},
        {"r = table.concat({('abcabc'):find('b', -2)}, ',')", "5,5"},
        {"r = tostring(('abc'):find('b', 10))", "nil"},
        {"r = tostring(('abc'):find('^b')) .. ('abc'):find('^a')", "nil1"},
        {"r = table.concat({('a+b'):find('+', 1, true)}, ',')", "2,2"},
        {"r = table.concat({('abc'):find('')}, ',')", "1,0"},
        {"r = table.concat({('a.b'):find('%.')}, ',')", "2,2"},
        // match: classes, sets, quantifiers, position captures, back references
        {"r = ('  trim me  '):match('^%s*(.-)%s*$')", "trim me"},
        {"r = ('x=10, y=20'):match('y=(%d+)')", "20"},
        {"r = ('Hello'):match('%u%l+')", "Hello"},
        {"r = ('abc123'):match('[%a]+') .. ('abc123'):match('[^%a]+')", "abc123"},
        {"r = ('a-b'):match('[a%-]+') .. '|' .. ('x]y'):match('[]x]+')", "a-|x]"},
        {"r = ('2024-01-05'):match('(%d+)-(%d+)-(%d+)')", "2024"},
        {"r = table.concat({('hello'):match('()ll()')}, ',')", "3,5"},
        {"r = ('say \"hi\" now'):match('([\"\\'])(.-)%1')", "\""},
        {"r = select(2, ('say \"hi\" now'):match('([\"\\'])(.-)%1'))", "hi"},
        {"r = ('f(a(b)c)d'):match('%b()')", "(a(b)c)"},
        {"r = ('THE (quick) fox'):match('%f[%a]%a+', 5)", "quick"},
        {"r = tostring(('aaa'):match('a?a?a?a'))", "aaa"},
        {"r = ('ab'):match('a*b?$')", "ab"},
        {"r = tostring(('a$b'):match('a$b'))", "a$b"},
        {"r = ('\\0x'):match('%z') == '\\0' and 'zero' or 'no'", "zero"},
        {"r = ('AbC'):match('%U+')", "b"},
        // gmatch: every match, empty matches move on, captures
        {"local t = {} for w in ('one two  three'):gmatch('%a+') do t[#t + 1] = w end r = table.concat(t, ',')",
         "one,two,three"},
        {"local t = {} for k, v in ('a=1, b=2'):gmatch('(%w+)=(%w+)') do t[#t + 1] = k .. v end "
         "r = table.concat(t, ',')",
         "a1,b2"},
        {"local n = 0 for _ in ('abc'):gmatch('x*') do n = n + 1 end r = n", "4"},
        {"local t = {} for w in string.gfind('a b', '%a') do t[#t + 1] = w end r = table.concat(t)", "ab"},
        // gsub: text with captures, tables, functions, counts, anchors
        {"r = string.gsub('hello world', '(%w+)', '<%1>')", "<hello> <world>"},
        {"r = string.gsub('abc', '%w', '%0%0')", "aabbcc"},
        {"r = string.gsub('$name is $age', '%$(%w+)', {name = 'Bo', age = 7})", "Bo is 7"},
        {"r = string.gsub('abc', '%w', function(c) return c:upper() end)", "ABC"},
        {"r = string.gsub('abc', '%w', function(c) if c == 'b' then return false end return 'x' end)", "xbx"},
        {"r = select(2, string.gsub('aaa', 'a', 'b', 2))", "2"},
        {"r = string.gsub('aaa', '^a', 'b')", "baa"},
        {"r = string.gsub('abc', '', '-')", "-a-b-c-"},
        {"r = string.gsub('a%b', '%%', '%%%%')", "a%%b"},
        {"r = gsub('a1b2', '%d', function(d) if d == '1' then return 'X' end end)", "aXb"},
        {"r = strfind('xay', 'a')", "2"},
        // errors of a malformed pattern or replacement
        {"r = select(2, pcall(string.find, 'a', '%'))", "malformed pattern (ends with '%')"},
        {"r = select(2, pcall(string.find, 'a', '[a'))", "malformed pattern (missing ']')"},
        {"r = select(2, pcall(string.find, 'a', '(a'))", "unfinished capture"},
        {"r = select(2, pcall(string.match, 'a', 'a)'))", "invalid pattern capture"},
        {"r = select(2, pcall(string.find, 'a', '%1'))", "invalid capture index"},
        {"r = select(2, pcall(string.find, 'a', '%b'))", "unbalanced pattern"},
        {"r = select(2, pcall(string.find, 'a', '%fa'))", "missing '[' after '%f' in pattern"},
        {"r = select(2, pcall(string.gsub, 'a', 'a', true))",
         "bad argument #3 to '?' (string/function/table expected)"},
        {"r = select(2, pcall(string.gsub, 'a', 'a', function() return {} end))",
         "invalid replacement value (a table)"},
    };
    for (const Case& c : cases) {
        // r is cleared first so that an old answer cannot satisfy this row. A script that fails
        // ends the test here, naming its text.
        ASSERT_EQ(Run(std::string("r = nil ") + c.text), LUA4_OK) << c.text;
        EXPECT_EQ(Global("r"), c.expected) << c.text;
    }
}

// Each of these runs for minutes, or exhausts the native stack, with a
// matcher that neither counts nor limits its work.
const char* const kHostile[] = {
    "local s = ('a'):rep(200) return s:find(('a*'):rep(4) .. 'b')",
    "return ('a'):rep(40):find(('a*'):rep(40) .. 'b')",
    "return ('a'):rep(5000):find(('a-'):rep(150) .. 'b')",
    "return ('a'):rep(5000):find(('a-'):rep(1000) .. 'b')",
    "return string.gsub(('a'):rep(200000), ('a-'):rep(50000), '')",
    "return ('a'):rep(3000):match(('(a*)'):rep(30) .. '%1b')",
    "for w in ('a'):rep(3000):gmatch(('a?'):rep(100) .. ('a'):rep(100) .. 'b') do end",
    "return (('('):rep(20000)):find('%b()')",
};

// With no meter set, the matcher's own bounds have to stop these patterns. The last one shows why
// scans count as well: %b() tried from each of 20000 open brackets runs to the end of the text
// each time, about 200 million steps in all.
TEST_F(Pattern, AHostilePatternStopsWithAnErrorWithoutAMeter) {
    // Too many steps, nested too deep, a quadratic scan.
    for (const char* text : {kHostile[1], kHostile[3], kHostile[7]}) {
        const auto start = std::chrono::steady_clock::now();
        // The pcall catches the error inside the script, so the run itself succeeds and the
        // message is left in why.
        EXPECT_EQ(Run(std::string("ok, why = pcall(function() ") + text + " end) ok = tostring(ok)"), LUA4_OK)
            << text;
        EXPECT_EQ(Global("ok"), "false") << text;
        // Searched for rather than compared whole, since a script position may stand in front of
        // the message.
        EXPECT_NE(Global("why").find("pattern too complex"), std::string::npos) << text;
        // A loose ceiling that tells a bounded matcher from one running for minutes, with room for
        // slow machines.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << text;
    }
}

// Adds up the work reported to it and refuses once the total passes the limit. Refused units stay
// counted, so it goes on refusing until used is set back. With a limit of 200000 and 199990 used,
// a charge of 10 is accepted, and one more unit after that is refused.
struct Meter {
    size_t used = 0;
    size_t limit = 0;
    // Static, so it can be passed as a plain function pointer; data is the Meter given along with
    // it to lua4_setworkmeter.
    static int Charge(void* data, size_t units) {
        auto* m = static_cast<Meter*>(data);
        m->used += units;
        return m->used > m->limit ? 1 : 0;
    }
};

// One meter serves the whole test, and used is set to 0 before each part that needs a fresh
// budget.
TEST_F(Pattern, TheMeterHearsTheWorkAndStopsMatchingAndGrowth) {
    Meter meter;
    meter.limit = 200000;
    ASSERT_EQ(lua4_setworkmeter(L, &Meter::Charge, &meter), 1);
    // Ordinary work is charged and goes on.
    ASSERT_EQ(Run("r = select(2, string.gsub(('ab'):rep(1000), 'b', 'c'))"), LUA4_OK);
    // The text holds one b in each of its 1000 pairs, so the count also shows that the meter did
    // not cut the work short.
    EXPECT_EQ(Global("r"), "1000");
    // The subject is 2000 characters long, so a total this low would mean that the matching was
    // hardly charged.
    EXPECT_GT(meter.used, 1000u);
    for (const char* text : kHostile) {
        // Without this, the units of the row before would still count and the next script could be
        // refused before its pattern did any work.
        meter.used = 0;
        const auto start = std::chrono::steady_clock::now();
        // Any failure will do here: the test does not fix which status a refused match ends with.
        EXPECT_NE(Run(text), LUA4_OK) << text;
        // The meter stopped it long before the matcher's own limit.
        EXPECT_LT(meter.used, meter.limit + 100000) << text;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << text;
    }
    // Past the meter's budget the state cannot grow...
    meter.used = 0;
    // This loop calls no library function, so it is the table's growth that runs into the meter,
    // and the refusal shows up as a failed allocation.
    EXPECT_EQ(Run("local t = {} for i = 1, 1e7 do t[i] = i end"), LUA4_ERRMEM);
    // ...until the meter lets it again.
    meter.used = 0;
    // Setting used back to 0 is enough to make the same state usable again; it need not be
    // reopened.
    ASSERT_EQ(Run("r = ('x'):rep(1000):len()"), LUA4_OK);
    EXPECT_EQ(Global("r"), "1000");
    // The meter is a local of this test while the state belongs to the fixture, so it is taken off
    // before the test ends and the state is left with no pointer to it.
    ASSERT_EQ(lua4_setworkmeter(L, nullptr, nullptr), 1);
}

}  // namespace
