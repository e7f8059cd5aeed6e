/*
 * Checks how a script type behaves when its library can't be loaded, and how keyed script sets
 * store, find and drop their scripts. In the set tests the set builds its scripts through the
 * overridden creators, and those scripts append to a vector owned by the test when they are exited
 * or deleted. The tests compare that vector, the set's counters and the captured standard output.
 * The vector must therefore be declared before the set, and a capture must be open before the step
 * whose text is compared.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/KDebug.h"
#include "engine/KEicScript.h"
#include "engine/KScriptSet.h"
#include "platform/ScratchFolder.h"

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

TEST(EicScriptTest, MissingLibraryFailsInitAndNothingElse) {
    plat::ScratchFolder scratch("eic");  // removed at the end
    std::string log = scratch.Path() + "/eic_debug.log";
    // Set before the first Init so that its message lands in the scratch file; cleared again
    // before the file is read and the folder removed.
    g_SetDebugLogTarget(log.c_str());
    KEicScript s;
    EXPECT_EQ(s.Init(), 0);
    EXPECT_EQ(KEicScript::IsLibraryLoaded(), 0);
    EXPECT_EQ(s.Load("hello.c"), 0);
    EXPECT_STREQ(s.GetScriptName(), "");
    EXPECT_EQ(s.Compile("int main(){}"), 0);
    EXPECT_EQ(s.RegisterFunction("f", nullptr), 0);
    EXPECT_EQ(s.Execute(0, nullptr), 0);
    EXPECT_EQ(s.Execute(), 1);  // the base operation
    EXPECT_EQ(s.CallFunction("main", 0, ""), 1);
    s.Exit();
    KScript* base = new KEicScript;  // deleted through the base
    delete base;
    g_SetDebugLogTarget(nullptr);
    // Compares the whole file, so this one line also shows that the refused calls after Init and
    // the second, uninitialised object logged nothing.
    EXPECT_EQ(ReadFile(log), "Can't load Eiclib.dll!\n");
}

// A script that records its key and whether it was exited.
struct Probe : KScript {
    explicit Probe(std::vector<std::string>* log, std::string key) : log_(log), key_(std::move(key)) {}
    // Runs while the set is being destroyed too, so log_ has to be still alive then; the probe
    // does not own it.
    ~Probe() override { log_->push_back("delete " + key_); }
    void Exit() override { log_->push_back("exit " + key_); }
    std::vector<std::string>* log_;
    std::string key_;
};

// The scripts log into a vector that outlives the set.
class ProbeSet : public KEicScriptSet {
public:
    ProbeSet(std::vector<std::string>* log, int style = KEY_STRING) : KEicScriptSet(style), log_(log) {}
    KScript* CreateScript(uint32_t key, int) override {
        if (refuse) return nullptr;
        return new Probe(log_, std::to_string(key));
    }
    KScript* CreateScript(const char* key, int) override {
        if (refuse) return nullptr;
        return new Probe(log_, key);
    }
    bool refuse = false;

private:
    std::vector<std::string>* log_;
};

TEST(ScriptSetTest, StringKeysTreeAndRecentList) {
    testing::internal::CaptureStdout();
    std::vector<std::string> log;
    {
        ProbeSet set(&log);
        EXPECT_EQ(set.GetKeyStyle(), KEY_STRING);
        EXPECT_EQ(set.GetScript("m", 0, 1), nullptr);  // missing, not made
        KScript* m = set.GetScript("m", 1, 1);
        ASSERT_NE(m, nullptr);
        for (const char* k : {"c", "x", "a", "e", "d"}) ASSERT_NE(set.GetScript(k, 1, 1), nullptr);
        // The third argument 0 keeps the entry out of the recent list, though it goes into the
        // tree: seven nodes, six in the list.
        set.GetScript("untouched", 1, 0);
        EXPECT_EQ(set.ListScriptsKey(), 7);
        EXPECT_EQ(set.GetCount(), 6);  // the untouched one is not in the recent list
        EXPECT_EQ(set.ListRecent(1), 6);
        EXPECT_EQ(set.GetScript("m", 0, 1), m);  // moved to the newest end
        EXPECT_EQ(set.GetNewest()->pScript, m);
        EXPECT_STREQ(set.GetOldest()->szKey, "c");

        int found = 0;
        // A miss returns the last node visited: b goes left at m, left at c and right at a, which
        // has no right child.
        TScript* at = set.SearchScript("b", &found);
        EXPECT_EQ(found, 0);
        EXPECT_STREQ(at->szKey, "a");
        EXPECT_EQ(set.InsertScript("e"), nullptr);  // exists
        EXPECT_EQ(set.GetScript(7u, 1, 1), nullptr);  // wrong kind of key

        // "c" has two children: the rightmost of its left subtree replaces it.
        EXPECT_EQ(set.DeleteScript("c"), 1);
        EXPECT_EQ(set.DeleteScript("c"), 0);
        EXPECT_EQ(set.ListScriptsKey(), 6);
        EXPECT_EQ(set.GetCount(), 5);
        for (const char* k : {"a", "d", "e", "m", "x", "untouched"}) {
            set.SearchScript(k, &found);
            EXPECT_EQ(found, 1) << k;
        }
        EXPECT_STREQ(set.GetOldest()->szKey, "x");
        EXPECT_EQ(set.DeleteScript("m"), 1);  // the root
        EXPECT_EQ(set.ListScriptsKey(), 5);
        set.refuse = true;
        EXPECT_EQ(set.GetScript("new", 1, 1), nullptr);
        EXPECT_EQ(set.ListScriptsKey(), 5);
        // Exit comes before delete for both entries dropped; the duplicate insert, the wrong key
        // kind and the refusal add nothing.
        EXPECT_EQ(log, (std::vector<std::string>{"exit c", "delete c", "exit m", "delete m"}));
        // Emptied so that what follows comes from the set's destructor alone: five entries with
        // two lines make ten.
        log.clear();
    }
    EXPECT_EQ(log.size(), 10u);  // the five left, untouched one included, exited and deleted
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Have Exist This Key In TScript Sets\n"), std::string::npos);
    EXPECT_NE(out.find("The ScriptSet's Key Is Not a Number. So Can Not Find A CorrRespond Script.\n"),
              std::string::npos);
    EXPECT_NE(out.find("Can not Create Script Instance ,Mayby No Memorys.\n"), std::string::npos);
}

TEST(ScriptSetTest, NumberKeysAndDestructionOfEveryEntry) {
    testing::internal::CaptureStdout();
    std::vector<std::string> log;
    auto* set = new ProbeSet(&log, KEY_NUMBER);
    // The test k != 80u passes 0 for 80 alone, so the tree gets five entries and the recent list
    // four. 0 and 0xFFFFFFFF are the two ends of the key range.
    for (uint32_t k : {50u, 20u, 80u, 0xFFFFFFFFu, 0u}) ASSERT_NE(set->GetScript(k, 1, k != 80u), nullptr);
    EXPECT_EQ(set->ListScriptsKey(), 5);
    EXPECT_EQ(set->GetCount(), 4);
    EXPECT_EQ(set->GetScript("50", 1, 1), nullptr);  // wrong kind of key
    EXPECT_EQ(set->GetScriptFileNameFromKey(50u), nullptr);
    EXPECT_TRUE(log.empty());
    KScriptSet* base = set;
    delete base;  // every entry, touched or not, is exited and deleted
    EXPECT_EQ(log.size(), 10u);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("The ScriptSet's Key Is Not a String. So Can Not Find A CorrRespond Script.\n"),
              std::string::npos);

    // Must start before odd is constructed, since the constructor prints the message; the earlier
    // capture has ended by then, as gtest allows one at a time.
    testing::internal::CaptureStdout();
    ProbeSet odd(&log, 7);
    EXPECT_EQ(odd.GetKeyStyle(), KEY_STRING);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "UnKnown ScriptSet KeyStyle:[7]. So Set Key As Default KeyStyle KEY_STRING.\n");
    KScriptSet plain;
    EXPECT_STREQ(plain.GetScriptFileNameFromKey("k"), "k");
    EXPECT_EQ(plain.GetScript("k", 1, 1), nullptr);  // the base makes no scripts
}

}  // namespace
