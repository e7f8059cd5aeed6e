// The chat filter front: the scrambled expression list is read line by line.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/KChatFilter.h"
#include "app/KStartupError.h"
#include "context/KAppContext.h"
#include "chatsieve/ITextFilter.h"
#include "engine/KOneTimePad.h"
#include "support/TestGameFolder.h"

namespace {

// Takes the rule by value and enciphers that copy in place, so the length stays the same and the
// caller's text is untouched.
std::string Scramble(std::string rule) {
    EDOneTimePad_Encipher(rule.data(), static_cast<int>(rule.size()));
    return rule;
}

// Keeps the lines handed to AddRule in order, so a test can compare them with the plain rules. The
// reference counts are fixed at 1 and free nothing, which lets it live on the stack.
struct RuleRecorder : ITextFilter {
    HRESULT QueryInterface(REFIID, void**) override { return E_NOTIMPL; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    int AddRule(const char* line) override {
        rules.emplace_back(line);
        return 1;
    }
    int ClearRules() override { return 1; }
    int CheckText(const char*) override { return 1; }
    std::vector<std::string> rules;
};

TEST(ChatFilterLines, LineEndsEmptyLinesAndTheLastLine) {
    const std::string a = Scramble("+badword"), b = Scramble("=worse");
    const std::vector<std::string> expected = {"+badword", "=worse"};
    // The third layout mixes a leading empty line, empty lines with both kinds of line end, and a
    // last line with no end; none of them may add a rule.
    for (const std::string& file : {a + "\n" + b + "\n", a + "\r\n" + b + "\r\n", "\n" + a + "\r\n\r\n\n" + b,
                                    a + "\n" + b}) {
        // A new recorder for each layout, since the rules would otherwise pile up.
        RuleRecorder r;
        EXPECT_EQ(LoadChatFilterRules(&r, file.data(), file.size()), 2);
        EXPECT_EQ(r.rules, expected);
    }
    RuleRecorder r;
    // The explicit length 5 is needed because a string built from the bare literal would stop at
    // its leading NUL. The rule must end at that NUL, with the junk after it ignored.
    const std::string withNul = a + std::string("\0junk", 5) + "\n" + b;
    LoadChatFilterRules(&r, withNul.data(), withNul.size());
    EXPECT_EQ(r.rules, expected);
    // Null data yields no rules even when the length says 10.
    EXPECT_EQ(LoadChatFilterRules(&r, nullptr, 10), 0);
}

TEST(ChatFilterFront, LoadsOnceChecksAndReleases) {
    TestGameFolder folder;
    CChatFilter filter;
    SetErrorCode(0);
    EXPECT_FALSE(filter.Initialize());
    EXPECT_EQ(GetErrorCode(), 1);
    EXPECT_STREQ(GetErrorStep(), "\\settings\\chatsent.flt");

    folder.Write("\\settings\\chatsent.flt", Scramble("+badword") + "\r\n");
    SetErrorCode(0);
    ASSERT_TRUE(filter.Initialize());
    EXPECT_EQ(filter.CheckText("a badword here"), 0);
    EXPECT_EQ(filter.CheckText("all fine"), 1);
    folder.Remove("\\settings\\chatsent.flt");
    EXPECT_TRUE(filter.Initialize());  // already loaded: the file is not read again
    filter.Release();
    // Text that passed before is refused after Release, so a missing filter blocks instead of
    // letting everything through.
    EXPECT_EQ(filter.CheckText("all fine"), 0);
    // The error code and step outlive this test, so they are reset for the next one.
    SetErrorCode(0);
    SetErrorStep("");
}

// The windows check their texts through the context: the loaded filter
// stands there until it is released; without one no text passes.
TEST(ChatFilterFront, IsTheContextsCheckWhileLoaded) {
    TestGameFolder folder;
    folder.Write("\\settings\\chatsent.flt", Scramble("+badword") + "\n");
    EXPECT_EQ(App().ChatFilter().CheckText("all fine"), 0);
    EXPECT_FALSE(App().HasChatFilter());
    CChatFilter filter;
    ASSERT_TRUE(filter.Initialize());
    EXPECT_TRUE(App().HasChatFilter());
    // Comparing addresses proves that the context hands out this very object, not another check
    // that merely answers alike.
    EXPECT_EQ(&App().ChatFilter(), static_cast<KTextCheck*>(&filter));
    EXPECT_EQ(App().ChatFilter().CheckText("all fine"), 1);
    EXPECT_EQ(App().ChatFilter().CheckText("a badword here"), 0);
    filter.Release();
    // The filter object still exists here; only its registration with the context is gone.
    EXPECT_NE(&App().ChatFilter(), static_cast<KTextCheck*>(&filter));
    EXPECT_FALSE(App().HasChatFilter());
    EXPECT_EQ(App().ChatFilter().CheckText("all fine"), 0);
    SetErrorCode(0);
    SetErrorStep("");
}

}  // namespace
