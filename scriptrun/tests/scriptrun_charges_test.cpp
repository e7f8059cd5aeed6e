// The library functions whose work grows with their arguments: charged to
// the work meter before they work, so that a call costing more than the
// meter has left ends with an error having done nothing; ordinary calls keep
// the library's results and errors.  The running thread's count hook fires
// as soon as the state makes a block larger than any it holds.
#include <string>
#include <vector>

#include "ScriptState.h"

namespace {

using Charges = ScriptState;

// Lets work go on up to its limit; records the charge it refused and
// refuses everything after it.
struct Meter {
    size_t limit = 0;
    size_t used = 0;
    size_t refused = 0;  // the first refused charge, 0 while none
    static int Charge(void* data, size_t units) {
        auto* m = static_cast<Meter*>(data);
        if (m->refused == 0 && m->used + units <= m->limit) {
            m->used += units;
            return 0;
        }
        if (m->refused == 0) m->refused = units;
        return 1;
    }
};

constexpr size_t kLimit = 20'000;

// Tables and strings the calls below work on, made before the meter is set.
constexpr const char* kFixtures = R"(
  big = ('x'):rep(100000)
  zeros = ('\0'):rep(50000)
  digits = ('1'):rep(50000)
  nums = {} for i = 1, 30000 do nums[i] = (i * 7919) % 30011 end
  few = {} for i = 1, 2000 do few[i] = (i * 7919) % 2003 end
  words = {} for i = 1, 30000 do words[i] = 'ab' end
  keyed = {} for i = 1, 30000 do keyed['k' .. i] = i end
  long = {} for i = 1, 50 do long[i] = ('y'):rep(8000) .. string.char(65 + i % 26) end
  counted = { n = 100000 }
)";

TEST_F(Charges, AHostileCallIsRefusedWithAnErrorBeforeItsWork) {
    struct Case {
        const char* call;
        // The least the call is charged in one go, before any of its work;
        // 0 where its entries or comparisons are charged as they come.
        size_t charge;
    };
    // Each runs without a meter in a few milliseconds to a few hundred, and
    // gives its result.
    const Case cases[] = {
        {"return (''):rep(1e6)", 1'000'000},
        {"return ('ab'):rep(1e5)", 200'000},
        {"return strrep('ab', 1e5)", 200'000},
        {"return big:upper()", 100'000},
        {"return strlower(big)", 100'000},
        {"return big:reverse()", 100'000},
        {"return ('%q'):format(zeros)", 50'000},
        {"return ('%d'):rep(500):format(unpack(nums, 1, 500))", 500 * 64},
        {"return tonumber(digits)", 50'000},
        {"return ('%d'):format(digits)", 50'000},
        {"return ('%f'):format(digits)", 50'000},
        {"return table.concat(words)", 0},
        {"return table.concat({'a', 'b'}, big)", 200'000},
        {"table.sort(nums)", 30'000},
        {"table.sort(few, function(a, b) return a < b end)", 0},
        {"table.sort(long)", 0},
        {"table.insert(words, -1e5, 'x')", 100'000},
        {"table.remove(nums, 1)", 30'000},
        {"return table.maxn(keyed)", 0},
        {"table.foreach(keyed, function() end)", 0},
        {"tinsert(counted, 1, 'x')", 100'000},
        {"return getn(keyed)", 0},
        {"print(big)", 100'000},
    };
    ASSERT_EQ(Run(kFixtures), LUA4_OK);
    for (const Case& c : cases) {
        Meter meter;
        meter.limit = kLimit;
        ASSERT_EQ(lua4_setworkmeter(L, &Meter::Charge, &meter), 1);
        // A refused charge stops the call with a run-time error, not a
        // failed allocation part way through.
        EXPECT_EQ(Run(c.call), LUA4_ERRRUN) << c.call;
        EXPECT_GT(meter.refused, 0u) << c.call;
        EXPECT_GE(meter.refused, c.charge) << c.call;
        ASSERT_EQ(lua4_setworkmeter(L, nullptr, nullptr), 1);
    }
    // The fixtures are as they were: nothing moved before the refusal.
    ASSERT_EQ(Run("r = #words .. ',' .. #nums .. ',' .. nums[1] .. ',' .. tostring(words[-1e5]) .. ',' .. "
                  "tostring(counted[1])"),
              LUA4_OK);
    EXPECT_EQ(Global("r"), "30000,30000,7919,nil,nil");
}

// Where the library's errors point: the test chunk's line.
#define AT_TEST_LINE "[string \"test\"]:1: "

TEST_F(Charges, OrdinaryCallsKeepTheLibrarysResultsAndErrors) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"r = ('ab'):rep(3) .. ('x'):rep(0) .. ('x'):rep(-1) .. (''):rep(5)", "ababab"},
        {"r = ('aBc'):upper() .. ('aBc'):lower() .. ('abc'):reverse()", "ABCabccba"},
        {"r = ('hello'):sub(2, -2) .. ('hello'):sub(-3) .. ('hello'):sub(4, 2) .. ('hello'):sub(0)", "ellllohello"},
        {"r = table.concat({('abc'):byte(1, -1)}, ',') .. ';' .. tostring((('abc'):byte(10)))", "97,98,99;nil"},
        {"r = string.char(104, 105) .. strchar()", "hi"},
        {"r = ('%5.2f|%-3d|%s|%q|%%|%x'):format(3.14159, 7, 'ok', 'a\\n\"b', 255)", " 3.14|7  |ok|\"a\\\n\\\"b\"|%|ff"},
        {"r = ('%s'):format(('z'):rep(150)):len()", "150"},
        {"r = tostring(12) .. tostring(nil) .. tostring(true)", "12niltrue"},
        {"r = tonumber('0x1F') + tonumber('ff', 16) + tonumber(' 10 ') .. tostring(tonumber('1e'))", "296nil"},
        {"r = table.concat({unpack({1, 2, 3})}, ',') .. ';' .. table.concat({unpack({1, 2, 3}, 2)}, ',') .. ';' .. "
         "select('#', unpack({}, 1, 3))",
         "1,2,3;2,3;3"},
        {"r = select('#', 1, nil, 3) .. select(2, 'a', 'b', 'c') .. select(-1, 'a', 'b')", "3bb"},
        {"r = math.max(3, 9, 2) .. math.min(3, 9, 2)", "92"},
        {"r = table.concat({1, 'b', 3}, '-') .. table.concat({1, 2, 3, 4}, '', 2, 3) .. table.concat({}, 'x')",
         "1-b-323"},
        {"local t = {1, 2} table.insert(t, 3) table.insert(t, 1, 0) table.insert(t, 9, 'n') "
         "r = table.concat(t, ',', 1, 4) .. ';' .. t[9]",
         "0,1,2,3;n"},
        {"local t = {1, 2, 3} local a = table.remove(t) local b = table.remove(t, 1) "
         "r = a .. b .. table.concat(t) .. tostring((table.remove({}, 1))) .. tostring((table.remove(t, 5)))",
         "312nilnil"},
        {"local t = {5, 2, 8, 1} table.sort(t) local u = {'b', 'c', 'a'} table.sort(u, function(x, y) return x > y "
         "end) r = table.concat(t, ',') .. ';' .. table.concat(u)",
         "1,2,5,8;cba"},
        {"local t = {3, 1, 2} sort(t) r = table.concat(t)", "123"},
        {"r = table.maxn({1, 2, [10] = 'x', [2.5] = 'y', k = 1}) .. table.maxn({})", "100"},
        {"local s = '' table.foreachi({'a', 'b'}, function(i, v) s = s .. i .. v end) "
         "r = s .. table.foreach({k = 'v'}, function(k, v) return k .. v end)",
         "1a2bkv"},
        {"local t = {1, 2} tinsert(t, 3) tinsert(t, 1, 0) r = table.concat(t, ',') .. ';' .. tremove(t, 1) .. "
         "tremove(t) .. getn({1, 2, n = 7}) .. getn({1, 2, [5] = 1})",
         "0,1,2,3;0375"},
        {"local co = coroutine.create(function(a) local b = coroutine.yield(a + 1) return b * 2 end) "
         "local _, x = coroutine.resume(co, 1) local _, y = coroutine.resume(co, 10) "
         "r = x .. y .. coroutine.status(co) .. select(2, coroutine.resume(co))",
         "220deadcannot resume dead coroutine"},
        {"local f = coroutine.wrap(function(a) coroutine.yield(a) error('stop') end) "
         "r = f(4) .. select(2, pcall(f))",
         "4[string \"test\"]:1: stop"},
        {"r = select(2, pcall(coroutine.resume, 1))", "bad argument #1 to '?' (coroutine expected)"},
        {"r = select(2, pcall(function() return coroutine.wrap(print) end))",
         AT_TEST_LINE "bad argument #1 to 'wrap' (Lua function expected)"},
        {"r = select(2, pcall(function() return ('x'):rep() end))", AT_TEST_LINE "bad argument #1 to 'rep' (number expected, got no value)"},
        {"r = select(2, pcall(function() return table.concat({1, {}}) end))",
         AT_TEST_LINE "invalid value (table) at index 2 in table for 'concat'"},
        {"r = select(2, pcall(function() return table.insert({}, 'x', 1) end))",
         AT_TEST_LINE "bad argument #2 to 'insert' (number expected, got string)"},
        {"r = select(2, pcall(function() table.sort({1, 'x'}) end))", "attempt to compare string with number"},
        {"r = select(2, pcall(function() table.sort({}, 1) end))", AT_TEST_LINE "bad argument #2 to 'sort' (function expected, got number)"},
        {"r = select(2, pcall(function() return unpack({}, 1, 1e8) end))", AT_TEST_LINE "too many results to unpack"},
        {"r = select(2, pcall(function() return ('%d'):format() end))", AT_TEST_LINE "bad argument #1 to 'format' (no value)"},
    };
    Meter meter;
    meter.limit = 100'000'000;
    ASSERT_EQ(lua4_setworkmeter(L, &Meter::Charge, &meter), 1);
    for (const Case& c : cases) {
        ASSERT_EQ(Run(std::string("r = nil ") + c.text), LUA4_OK) << c.text;
        EXPECT_EQ(Global("r"), c.expected) << c.text;
    }
    EXPECT_EQ(meter.refused, 0u);
    ASSERT_EQ(lua4_setworkmeter(L, nullptr, nullptr), 1);
}

std::vector<lua_State*> g_Hooked;
void RecordingHook(lua_State* L, lua_Debug*) {
    g_Hooked.push_back(L);
    lua_sethook(L, RecordingHook, LUA_MASKCOUNT, 1'000'000);
}

TEST_F(Charges, ALargerBlockThanAnyHeldFiresTheRunningThreadsCountHook) {
    ASSERT_EQ(lua4_setstateblocklimit(L, 1 << 20), 1);
    lua_sethook(L, RecordingHook, LUA_MASKCOUNT, 1'000'000);
    struct Case {
        const char* text;
        bool inCoroutine;  // the hook fires in a thread of its own
    };
    const Case cases[] = {
        // A joined string (no library call), a repeated one.
        {"local a = ('x'):rep(20000) local b = a .. a .. a .. a .. a", false},
        {"local s = ('x'):rep(200000)", false},
        {"coroutine.wrap(function() local s = ('y'):rep(400000) end)()", true},
        {"local co = coroutine.create(function() local s = ('z'):rep(800000) coroutine.yield() end) "
         "coroutine.resume(co)",
         true},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Run("collectgarbage()"), LUA4_OK);
        const size_t before = lua4_largestblock(L);
        g_Hooked.clear();
        ASSERT_EQ(Run(c.text), LUA4_OK) << c.text;
        EXPECT_GT(lua4_largestblock(L), before) << c.text;
        ASSERT_FALSE(g_Hooked.empty()) << c.text;
        EXPECT_EQ(g_Hooked[0] != L, c.inCoroutine) << c.text;
    }
    // Once the blocks are collected (the buffer that joins strings shrinks
    // by half each collection) the bound comes down again, and with no
    // script running a new block sets no thread's hook (the coroutines that
    // ran are gone).
    ASSERT_EQ(Run("for i = 1, 12 do collectgarbage() end"), LUA4_OK);
    EXPECT_LT(lua4_largestblock(L), size_t(100'000));
    lua_pushstring(L, std::string(300'000, 'q').c_str());
    lua_pop(L, 1);
    EXPECT_EQ(lua_gethookcount(L), 1'000'000);
    // No block past the limit.
    EXPECT_EQ(Run("local s = ('x'):rep(2e6)"), LUA4_ERRMEM);
    EXPECT_EQ(Run("local s = ('x'):rep(1e6)"), LUA4_OK);
    lua_sethook(L, nullptr, 0, 0);
}

}  // namespace

// Every object is a block that a full collection walks: a state holds at
// most its count of blocks, at the edge exactly, and a collection gives the
// room back.
TEST_F(Charges, AStateHoldsAtMostItsCountOfBlocks) {
    lua_gc(L, LUA_GCCOLLECT, 0);
    const size_t base = lua4_stateblockcount(L);
    ASSERT_GT(base, 0u);
    lua_gc(L, LUA_GCSTOP, 0);
    ASSERT_EQ(lua4_setstateblockcountlimit(L, base + 1000), 1);
    // Closures with an upvalue each: two blocks an iteration, more than
    // the limit leaves room for.
    EXPECT_EQ(Run("local t = {} for i = 1, 1e6 do local x = i t[i] = function() return x end end"), LUA4_ERRMEM);
    EXPECT_LE(lua4_stateblockcount(L), base + 1000);
    lua_gc(L, LUA_GCRESTART, 0);
    lua_gc(L, LUA_GCCOLLECT, 0);
    EXPECT_LE(lua4_stateblockcount(L), base + 10);
    EXPECT_EQ(Run("local t = {} for i = 1, 100 do local x = i t[i] = function() return x end end n = #t"), 0);
    EXPECT_EQ(Global("n"), "100");
    // Not a state of this library: nothing to set or count.
    lua_State* other = luaL_newstate();
    EXPECT_EQ(lua4_setstateblockcountlimit(other, 10), 0);
    EXPECT_EQ(lua4_stateblockcount(other), 0u);
    lua_close(other);
}

// After a memory error the state is collected whole, as the collector does
// not run when an allocation fails; a host that collects in steps of its own
// (a whole collection walks every block at once) is left to do it.
TEST_F(Charges, AHostThatCollectsItselfGetsNoWholeCollectionAfterAMemoryError) {
    const char* kFill = "local t = {} for i = 1, 1e6 do t[i] = {} end";
    for (const int hostCollects : {0, 1}) {
        SCOPED_TRACE(hostCollects);
        Open();
        lua_gc(L, LUA_GCCOLLECT, 0);
        const size_t base = lua4_stateblockcount(L);
        ASSERT_EQ(lua4_setstateblockcountlimit(L, base + 5000), 1);
        ASSERT_EQ(lua4_sethostcollects(L, hostCollects), 1);
        EXPECT_EQ(Run(kFill), LUA4_ERRMEM);
        if (hostCollects) {
            EXPECT_GT(lua4_stateblockcount(L), base + 4000);
            lua_gc(L, LUA_GCCOLLECT, 0);
        }
        EXPECT_LT(lua4_stateblockcount(L), base + 100);
    }
    lua_State* other = luaL_newstate();
    EXPECT_EQ(lua4_sethostcollects(other, 1), 0);
    lua_close(other);
}
