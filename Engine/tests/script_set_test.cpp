/*
 * Tests a script set that loads Lua files from a loose folder or a package, one Lua state per
 * script, into a number of elements fixed by Init. A script is found again by an id made from its
 * path, by position or through a visiting callback; a preload callback can touch the new state
 * before the file's code runs. The fixture keeps standard output captured during a test, and the
 * tests take out the text step by step. A short test at the end covers a cache and a group that
 * use the same kind of script.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/KLuaScript.h"
#include "engine/KQzScriptSet.h"
#include "engine/KScriptCache.h"
#include "engine/KScriptGroup.h"
#include "support/PakFixture.h"

namespace {

std::string GlobalString(KLuaScript* s, const char* name) {
    if (!s) return "<no script>";
    KScriptSafeCall guard(s);
    s->GetGlobal(name);
    const char* v = s->IsString(-1) ? s->GetStr(-1) : nullptr;
    return v ? v : "<not a string>";
}

// The callback is a plain function pointer with no context argument, so it records into globals.
// SetUp clears this one; g_cwdSeen is cleared by the test that reads it.
std::vector<std::string> g_preloaded;
std::filesystem::path g_cwdSeen;

int RegisterTag(KLuaScript* script, const char* path) {
    g_preloaded.push_back(path);
    g_cwdSeen = std::filesystem::current_path();
    // Must run before the file's code: uses.lua reads PRELOADED while it runs. SetGlobalName takes
    // the pushed value off, so the stack is left as it was.
    script->PushString(path);
    script->SetGlobalName("PRELOADED");
    return 0;
}

class ScriptSetTest : public PakFixture {
protected:
    void SetUp() override {
        PakFixture::SetUp();
        g_preloaded.clear();
        testing::internal::CaptureStdout();
        captured_ = true;
    }
    void TearDown() override {
        // Ends the open capture and drops its text; gtest aborts if the next SetUp starts a second
        // one.
        if (captured_) testing::internal::GetCapturedStdout();
        PakFixture::TearDown();
    }
    // Returns the text printed since SetUp or the last call and opens a new capture, so that an
    // exact comparison sees one step's output.
    std::string Out() {
        captured_ = false;
        std::string out = testing::internal::GetCapturedStdout();
        testing::internal::CaptureStdout();
        captured_ = true;
        return out;
    }
    bool captured_ = false;
};

TEST_F(ScriptSetTest, LoadsOnceByCaseFoldedPath) {
    WriteFile("script/one.lua", "name = 'one'\n");
    WriteFile("script/two.lua", "name = 'two'\n");
    WriteFile("script/three.lua", "name = 'three'\n");
    KQzScriptSet set;
    EXPECT_EQ(set.Init(0), 0);
    ASSERT_EQ(set.Init(2), 1);
    EXPECT_EQ(set.LoadScript(nullptr), 0);
    EXPECT_EQ(set.LoadScript(""), 0);
    EXPECT_EQ(set.LoadScript("\\script\\one.lua"), 1);
    Out();
    EXPECT_EQ(set.LoadScript("\\SCRIPT\\One.lua"), 1);  // the same id: nothing added
    EXPECT_EQ(Out(), "\nScript File \\SCRIPT\\One.lua Was Loaded!\n");
    EXPECT_EQ(set.GetScriptCount(), 1u);
    // A full path under the root counts as its relative path.
    std::string full = root.string() + "\\script\\two.lua";
    EXPECT_EQ(set.LoadScript(full.c_str()), 1);
    EXPECT_EQ(set.LoadScript("\\script\\three.lua"), 0);  // over capacity
    EXPECT_EQ(Out(), "The number of script file is overflow!\n");
    EXPECT_EQ(set.GetScriptCount(), 2u);

    uint32_t id = KQzScriptSet::ScriptId("\\script\\two.lua");
    EXPECT_EQ(id, KQzScriptSet::ScriptId("\\Script\\TWO.lua"));
    EXPECT_EQ(GlobalString(set.GetScript(id), "name"), "two");
    EXPECT_EQ(GlobalString(set.GetScript("\\SCRIPT\\ONE.LUA"), "name"), "one");
    EXPECT_STREQ(set.FindFile(id), "\\script\\two.lua");
    EXPECT_EQ(set.FindFile(12345), nullptr);
    EXPECT_EQ(set.GetScript(12345u), nullptr);
    EXPECT_EQ(GlobalString(set.GetFirstScript(), "name"), "one");
    // The argument is the position to go on from: 0 gives the second script, and 1, the last of
    // two, gives null.
    EXPECT_EQ(GlobalString(set.GetNextScript(0), "name"), "two");
    EXPECT_EQ(set.GetNextScript(1), nullptr);

    // Frees the places but keeps the capacity of 2, so the load below works without another Init.
    set.ClearAll();
    EXPECT_EQ(set.GetScriptCount(), 0u);
    EXPECT_EQ(set.GetScript(id), nullptr);
    EXPECT_EQ(set.GetFirstScript(), nullptr);
    EXPECT_EQ(set.LoadScript("\\script\\three.lua"), 1);  // the elements stay
    EXPECT_EQ(GlobalString(set.GetFirstScript(), "name"), "three");
}

TEST_F(ScriptSetTest, FailedLoadsDoNotTakeAnElement) {
    WriteFile("script/bad.lua", "this is ( not lua\n");
    WriteFile("script/good.lua", "name = 'good'\n");
    KQzScriptSet set;
    // With a single element, one failed load that held on to it would make the load of good.lua
    // overflow.
    ASSERT_EQ(set.Init(1), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(set.LoadScript("\\script\\bad.lua"), 0);
    EXPECT_EQ(set.LoadScript("\\script\\missing.lua"), 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("_ScriptError 3."), std::string::npos);
    std::string out = Out();
    EXPECT_NE(out.find("\nCann't load file \\script\\bad.lua, please check it!\n"), std::string::npos);
    EXPECT_NE(out.find("[Script] file \\script\\missing.lua read failed!\n"), std::string::npos);
    EXPECT_EQ(set.GetFailedScriptCount(), 2u);
    EXPECT_EQ(set.GetScriptCount(), 0u);
    EXPECT_EQ(set.LoadScript("\\script\\good.lua"), 1);  // the same element, a new state
    EXPECT_EQ(GlobalString(set.GetFirstScript(), "name"), "good");
    EXPECT_EQ(set.GetFirstScript()->GetTopIndex(), 0);
}

TEST_F(ScriptSetTest, PreloadCallbackAndForEach) {
    WriteFile("script/uses.lua", "seen = PRELOADED\n");
    WriteFile("script/other.lua", "seen = 'other'\n");
    KQzScriptSet set;
    ASSERT_EQ(set.Init(4), 1);
    set.SetPreLoadCallBack(&RegisterTag);
    EXPECT_EQ(set.LoadScript("\\script\\uses.lua"), 1);
    EXPECT_EQ(set.LoadScript("\\script\\other.lua"), 1);
    EXPECT_EQ(GlobalString(set.GetFirstScript(), "seen"), "\\script\\uses.lua");
    EXPECT_EQ(g_preloaded, (std::vector<std::string>{"\\script\\uses.lua", "\\script\\other.lua"}));

    // A static can be used by the lambdas without a capture, which keeps them convertible to plain
    // function pointers; it is cleared because it outlives the test.
    static std::vector<std::string> visited;
    visited.clear();
    set.ForEach([](KLuaScript*, const char* path) {
        visited.push_back(path);
        return 0;  // stops after the first
    });
    EXPECT_EQ(visited, (std::vector<std::string>{"\\script\\uses.lua"}));
    set.ForEach([](KLuaScript*, const char* path) {
        visited.push_back(path);
        return 1;
    });
    EXPECT_EQ(visited.size(), 3u);
}

TEST_F(ScriptSetTest, FolderLoadInFixedOrderWithoutChangingTheWorkingFolder) {
    // b.lua is written before a.lua, so the order expected below can't come from the order of
    // creation.
    WriteFile("script/folder/b.lua", "order = (order or '') .. 'b'\n");
    WriteFile("script/folder/a.lua", "x = 1\n");
    WriteFile("script/folder/sub/c.lua", "x = 1\n");
    WriteFile("script/folder/UPPER.LUA", "x = 1\n");  // the extension must be exactly ".lua"
    WriteFile("script/folder/notes.txt", "not a script\n");
    WriteFile("script/folder/zz/.lua", "x = 1\n");
    auto cwd = std::filesystem::current_path();
    g_cwdSeen.clear();
    KQzScriptSet set;
    ASSERT_EQ(set.Init(10), 1);
    set.SetPreLoadCallBack(&RegisterTag);
    EXPECT_EQ(set.LoadScriptInDirectory("\\script\\folder"), 1);
    // Four of the six files: UPPER.LUA and notes.txt are left out, while a name that is nothing
    // but the extension counts.
    EXPECT_EQ(g_preloaded, (std::vector<std::string>{"\\script\\folder\\a.lua", "\\script\\folder\\b.lua",
                                                     "\\script\\folder\\sub\\c.lua",
                                                     "\\script\\folder\\zz\\.lua"}));
    EXPECT_EQ(std::filesystem::current_path(), cwd);
    EXPECT_EQ(g_cwdSeen, cwd);  // also while the scripts ran
    EXPECT_EQ(set.LoadScriptInDirectory(""), 0);
    EXPECT_EQ(set.LoadScriptInDirectory("\\no\\such\\folder"), 1);  // nothing to load
    EXPECT_EQ(set.GetScriptCount(), 4u);
}

TEST_F(ScriptSetTest, FolderLoadStopsAtTheFirstFailingScript) {
    WriteFile("script/mixed/1.lua", "x = 1\n");
    // This file compiles and fails when run, which counts as a failed load too.
    WriteFile("script/mixed/2.lua", "error('fails while running')\n");
    WriteFile("script/mixed/3.lua", "x = 3\n");
    KQzScriptSet set;
    ASSERT_EQ(set.Init(10), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(set.LoadScriptInDirectory("\\script\\mixed"), 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("fails while running"), std::string::npos);
    EXPECT_EQ(set.GetScriptCount(), 1u);  // the one before stays loaded
    EXPECT_EQ(set.GetFailedScriptCount(), 1u);
    EXPECT_EQ(set.GetScript("\\script\\mixed\\3.lua"), nullptr);
}

TEST_F(ScriptSetTest, ListedInATable) {
    WriteFile("script/l1.lua", "x = 1\n");
    WriteFile("script/l2.lua", "error('second fails')\n");
    WriteFile("script/l3.lua", "x = 3\n");
    WriteFile("script/l4.lua", "x = 4\n");
    // The first tab-separated cell is the path and the rest of a row is ignored. The second row
    // has an empty first cell, and both CRLF and LF end a row.
    WriteFile("settings/list.txt",
              "\\script\\l1.lua\tfirst\r\n\tempty cell\r\n\\script\\l2.lua\r\n\\script\\l3.lua\n"
              "\\script\\l4.lua\textra\n");
    KQzScriptSet set;
    ASSERT_EQ(set.Init(10), 1);
    EXPECT_EQ(set.LoadScriptInPackPartnerFile("\\settings\\missing.txt"), 0);
    EXPECT_EQ(set.LoadScriptInPackPartnerFile(nullptr), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(set.LoadScriptInPackPartnerFile("\\settings\\list.txt"), 1);
    testing::internal::GetCapturedStderr();
    // The empty cell is skipped; a failing script does not stop the list.
    EXPECT_EQ(set.GetScriptCount(), 3u);
    // Four paths are tried: l1, l3 and l4 load and l2 fails, yet the call returned 1.
    EXPECT_EQ(set.GetFailedScriptCount(), 1u);
    EXPECT_NE(set.GetScript("\\script\\l1.lua"), nullptr);
    EXPECT_NE(set.GetScript("\\script\\l3.lua"), nullptr);
    EXPECT_NE(set.GetScript("\\script\\l4.lua"), nullptr);
    EXPECT_EQ(set.GetScript("\\script\\l2.lua"), nullptr);
}

TEST_F(ScriptSetTest, PackageElementsWhenLooseFilesAreNotAllowed) {
    WriteFile("script/p.lua", "from = 'loose'\n");
    ASSERT_EQ(Load({{"s.pak", paktest::PakWriter()
                                  .Plain("\\script\\p.lua", paktest::Bytes("from = 'package'\n"))
                                  .Plain("\\script\\inc.lua", paktest::Bytes("included = 'yes'\n"))
                                  .Build()}}),
              1);
    KQzScriptSet set;
    ASSERT_EQ(set.Init(2), 1);
    // Comes before the load: with loose files allowed, the loose copy could be taken. The value of
    // from tells the copies apart.
    set.SetCanUseUnpackFile(0);
    EXPECT_EQ(set.LoadScript("\\script\\p.lua"), 1);
    KLuaScript* s = set.GetFirstScript();
    EXPECT_EQ(GlobalString(s, "from"), "package");
    EXPECT_EQ(set.LuaInclude(s->GetLuaState(), "\\SCRIPT\\INC.LUA"), 1);
    EXPECT_EQ(GlobalString(s, "included"), "yes");
    EXPECT_EQ(set.LuaInclude(nullptr, "\\script\\inc.lua"), 0);
    EXPECT_EQ(set.LuaInclude(s->GetLuaState(), ""), 0);
    EXPECT_EQ(s->GetTopIndex(), 0);
}

TEST_F(ScriptSetTest, Reload) {
    WriteFile("script/r.lua", "version = 'first'\n");
    KQzScriptSet set;
    ASSERT_EQ(set.Init(3), 1);
    ASSERT_EQ(set.LoadScript("\\script\\r.lua"), 1);
    KLuaScript* s = set.GetScript("\\script\\r.lua");
    lua_State* old = s->GetLuaState();
    Out();
    // The second argument is the state that asks for the reload. Here it is the script's own, so
    // the set refuses and leaves the script in place.
    EXPECT_EQ(set.ReloadScript("\\script\\r.lua", old), 0);  // by itself
    EXPECT_EQ(Out(), "Cant not reload by self: \\script\\r.lua\n");

    WriteFile("script/r.lua", "version = 'second'\n");
    EXPECT_EQ(set.ReloadScript("\\script\\r.lua", nullptr), 1);
    // Looked up again by path, since a reload may replace the script's state and s or old should
    // not be relied on.
    EXPECT_EQ(GlobalString(set.GetScript("\\script\\r.lua"), "version"), "second");
    EXPECT_EQ(set.GetScriptCount(), 1u);

    // A failing reload leaves an empty state behind the same id.
    WriteFile("script/r.lua", "broken (\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(set.ReloadScript("\\script\\r.lua", nullptr), 0);
    testing::internal::GetCapturedStderr();
    KLuaScript* again = set.GetScript("\\script\\r.lua");
    ASSERT_NE(again, nullptr);
    // The lookup by path still succeeds, but version is no longer set: the values from before the
    // failed reload are gone.
    EXPECT_EQ(GlobalString(again, "version"), "<not a string>");

    // An unknown path is loaded.
    WriteFile("script/new.lua", "version = 'new'\n");
    EXPECT_EQ(set.ReloadScript("\\script\\new.lua", nullptr), 1);
    EXPECT_EQ(set.GetScriptCount(), 2u);
}

TEST_F(ScriptSetTest, ScriptCacheAndGroup) {
    KScriptCache cache;
    cache.Init(2);
    KCacheNode* n = cache.NewNode("\\script\\anything.lua");
    ASSERT_NE(n->m_lpData, nullptr);  // a fresh state; its Load reads nothing
    // static_cast checks nothing at run time, so this holds as long as the cache puts KLuaScript
    // objects into m_lpData.
    auto* s = static_cast<KLuaScript*>(n->m_lpData);
    EXPECT_NE(s->GetLuaState(), nullptr);
    // Removes the node, so n and s are not to be used past this point.
    cache.ClearNode("\\script\\anything.lua");
    EXPECT_EQ(cache.GetNodeCount(), 0);

    KScriptGroup group("\\script");
    EXPECT_STREQ(group.GetFolder(), "\\script");
    EXPECT_NE(group.GetScript()->GetLuaState(), nullptr);
    // No script file is written in this test, and an empty folder counts as a success with a count
    // of 0.
    EXPECT_EQ(group.LoadAllScript(), 1);
    EXPECT_EQ(group.GetFileCount(), 0);
}

}  // namespace
