// The old tag functions (tags as metatables) and the old call and line hooks,
// which share the debug hook with the host's instruction budget.
#include <chrono>
#include <string>

#include "ScriptState.h"

using TagsAndHooks = ScriptState;

namespace {

struct Case {
    const char* text;  // sets r
    const char* expected;
};

TEST_F(TagsAndHooks, TagMethodsActThroughTheTablesTag) {
    const Case cases[] = {
        {"local a, b = newtag(), newtag() r = tostring(a > 5 and b == a + 1)", "true"},
        {"local t = settag({}, newtag()) r = tostring(tag(t) > 5)", "true"},
        {"r = tag(nil) .. tag(1) .. tag('s') .. tag({}) .. tag(print) .. tag(true) .. tag(false)", "1234521"},
        // index (and gettable) see the keys the table does not hold
        {"local g = newtag() settagmethod(g, 'index', function(t, k) return k .. '!' end) "
         "local t = settag({x = 1}, g) r = t.x .. t.y",
         "1y!"},
        {"local g = newtag() settagmethod(g, 'gettable', function(t, k) return 'g' end) "
         "settagmethod(g, 'index', function(t, k) return 'i' end) r = settag({}, g).q",
         "g"},
        {"local g = newtag() settagmethod(g, 'gettable', function() return 'g' end) "
         "settagmethod(g, 'index', function() return 'i' end) settagmethod(g, 'gettable', nil) "
         "r = settag({}, g).q",
         "i"},
        {"local g = newtag() local seen = '' settagmethod(g, 'settable', function(t, k, v) seen = k .. v end) "
         "local t = settag({}, g) t.a = 5 r = seen .. tostring(rawget(t, 'a'))",
         "a5nil"},
        {"local g = newtag() settagmethod(g, 'add', function(a, b) return 40 + b end) r = settag({}, g) + 2", "42"},
        {"local g = newtag() settagmethod(g, 'concat', function(a, b) return 'c' .. b end) r = settag({}, g) .. 'x'",
         "cx"},
        {"local g = newtag() settagmethod(g, 'function', function(f, a) return a * 2 end) r = settag({}, g)(21)",
         "42"},
        {"local g = newtag() settagmethod(g, 'unm', function(a, b) return tostring(b) end) r = -settag({}, g)",
         "nil"},
        {"local g = newtag() settagmethod(g, 'lt', function(a, b) return a.v < b.v end) "
         "r = tostring(settag({v = 1}, g) < settag({v = 2}, g))",
         "true"},
        // the old method comes back, and gettagmethod reads it
        {"local g = newtag() local f = function() end settagmethod(g, 'index', f) "
         "r = tostring(settagmethod(g, 'index', nil) == f) .. tostring(gettagmethod(g, 'index'))",
         "truenil"},
        {"local a, b = newtag(), newtag() settagmethod(a, 'add', function() return 7 end) "
         "r = copytagmethods(b, a) == b and settag({}, b) + 1",
         "7"},
        // the plain table tag takes the tag away
        {"local g = newtag() settagmethod(g, 'index', function() return 1 end) local t = settag({}, g) "
         "settag(t, tag({})) r = tostring(t.x) .. tag(t)",
         "nil4"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Run(std::string("r = nil ") + c.text), LUA4_OK) << c.text;
        EXPECT_EQ(Global("r"), c.expected) << c.text;
    }
}

TEST_F(TagsAndHooks, WrongTagsEventsAndMethodsAreErrors) {
    const Case cases[] = {
        {"settag({}, 99)", "invalid tag 99"},
        {"settag({}, tag(1))", "invalid tag 2"},
        {"settag(5, newtag())", "table expected"},
        {"settagmethod(newtag(), 'frobnicate', print)", "not a valid event name"},
        {"settagmethod(newtag(), 'gc', print)", "`gc' tag methods are not supported"},
        {"settagmethod(tag(nil), 'getglobal', print)", "invalid tag 1"},
        {"settagmethod(newtag(), 'index', 5)", "function or nil expected"},
        {"copytagmethods(newtag(), 77)", "invalid tag 77"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Run(std::string("ok, why = pcall(function() ") + c.text + " end) ok = tostring(ok)"), LUA4_OK)
            << c.text;
        EXPECT_EQ(Global("ok"), "false") << c.text;
        EXPECT_NE(Global("why").find(c.expected), std::string::npos) << c.text << ": " << Global("why");
    }
}

TEST_F(TagsAndHooks, LineAndCallHooksSeeTheScriptButNotThemselves) {
    ASSERT_EQ(Run("lines = ''\n"
                  "setlinehook(function(n) lines = lines .. n .. ';' end)\n"
                  "local a = 1\n"
                  "local b = 2\n"
                  "setlinehook(nil)\n"
                  "local c = 3\n"),
              LUA4_OK);
    EXPECT_EQ(Global("lines"), "3;4;5;");
    ASSERT_EQ(Run("events = ''\n"
                  "local function f() end\n"
                  "setcallhook(function(e) events = events .. e .. ';' end)\n"
                  "f()\n"
                  "old = setcallhook(nil)\n"),
              LUA4_OK);
    // the return from setcallhook, the call and return of f, the call of setcallhook
    EXPECT_EQ(Global("events"), "return;call;return;call;");
    ASSERT_EQ(Run("r = type(old)"), LUA4_OK);
    EXPECT_EQ(Global("r"), "function");
    // Not a function: an error, and the hook stays off.
    ASSERT_EQ(Run("r = tostring(pcall(setlinehook, 5)) n = 0 local x = 1"), LUA4_OK);
    EXPECT_EQ(Global("r"), "false");
    // An error inside a hook function is an error of the script it watches.
    EXPECT_EQ(Run("setlinehook(function(n) setlinehook(nil) error('hook broke') end)\nlocal a = 1\nreached = 1"),
              LUA4_ERRRUN);
    EXPECT_EQ(Global("reached"), "nil");
    ASSERT_FALSE(Alerts().empty());
    EXPECT_NE(Alerts().back().find("hook broke"), std::string::npos);
}

// The host's budget: an instruction count on the debug hook, as the game's
// script hosts set it before each run.
struct HostBudget {
    static inline long used = 0;
    static inline long limit = 0;
    static void Hook(lua_State* L, lua_Debug*) {
        used += lua_gethookcount(L);
        if (used <= limit) return;
        lua_sethook(L, Hook, LUA_MASKCOUNT, 1);
        lua4_error(L, nullptr);
    }
    static void Start(lua_State* L, long budget) {
        used = 0;
        limit = budget;
        lua_sethook(L, Hook, LUA_MASKCOUNT, 100);
    }
};

TEST_F(TagsAndHooks, HookFunctionsRunUnderTheHostsBudget) {
    const auto start = std::chrono::steady_clock::now();
    HostBudget::Start(L, 100000);
    EXPECT_EQ(Run("loop = 1 setlinehook(function() if loop then while 1 do end end end)\nlocal a = 1\nreached = 1"),
              LUA4_ERRRUN);
    EXPECT_EQ(Global("reached"), "nil");
    EXPECT_GT(HostBudget::used, HostBudget::limit);
    // The host sets its hook anew for the next run: the script's hook stays,
    // and a call hook that loops is stopped the same way.
    lua_pushnil(L);
    lua_setglobal(L, "loop");
    HostBudget::Start(L, 100000);
    EXPECT_EQ(Run("setlinehook(nil) loop = 1 setcallhook(function() if loop then while 1 do end end end) "
                  "print('x') reached = 1"),
              LUA4_ERRRUN);
    EXPECT_EQ(Global("reached"), "nil");
    EXPECT_GT(HostBudget::used, HostBudget::limit);
    // With a budget to spare, the hook runs and the host still counts.
    lua_pushnil(L);
    lua_setglobal(L, "loop");
    HostBudget::Start(L, 100000);
    ASSERT_EQ(Run("setcallhook(nil) hits = 0 setlinehook(function() hits = hits + 1 end)"), LUA4_OK);
    HostBudget::Start(L, 100000);
    ASSERT_EQ(Run("local a = 1\nlocal b = 2"), LUA4_OK);
    EXPECT_EQ(Global("hits"), "2");
    HostBudget::used = 0;
    ASSERT_EQ(Run("for i = 1, 20000 do end"), LUA4_OK);
    EXPECT_GE(HostBudget::used, 20000);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    lua_sethook(L, nullptr, 0, 0);
}

// Without a host hook, a line hook on a loop that does no other work is still
// stopped: each hook call is work.
TEST_F(TagsAndHooks, EachHookCallIsChargedToTheWorkMeter) {
    struct Meter {
        size_t used = 0;
        static int Charge(void* data, size_t units) {
            auto* m = static_cast<Meter*>(data);
            m->used += units;
            return m->used > 10000 ? 1 : 0;
        }
    } meter;
    ASSERT_EQ(lua4_setworkmeter(L, &Meter::Charge, &meter), 1);
    // A line hook on an empty loop: the loop does no other native work.
    EXPECT_NE(Run("setlinehook(function() end)\nfor i = 1, 1e9 do\nend"), LUA4_OK);
    EXPECT_GT(meter.used, 10000u);
    lua4_setworkmeter(L, nullptr, nullptr);
}

}  // namespace
