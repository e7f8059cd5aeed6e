/*
 * Exercises the text filter through its public calls: a rule line goes in through AddRule, which
 * files it under one byte's bucket or in the general list, and CheckText then answers 1 for a text
 * that passes and 0 for a forbidden one. The tests first pin the reference counting and the filing
 * of rules, then the verdicts, the clearing of rules and the searches that are cut off. Apart from
 * the reference-count test, they get their filters from MakeFilter, so rules don't carry over
 * between cases.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "chatsieve/TextFilter.h"

namespace {

// The filter is reference counted, so the smart pointer gives back its one reference through
// Release and doesn't delete the object itself.
struct Releaser {
    void operator()(ITextFilter* f) const { f->Release(); }
};
using FilterPtr = std::unique_ptr<CTextFilter, Releaser>;

FilterPtr MakeFilter() {
    ITextFilter* f = nullptr;
    EXPECT_EQ(CreateTextFilter(&f), S_OK);
    // The cast to the concrete class is what gives the tests GeneralSize, BucketSize and
    // BucketRuleCount. If creation left f null, the smart pointer would hold null and not run
    // Releaser.
    return FilterPtr(static_cast<CTextFilter*>(f));
}

TEST(TextFilter, ComRules) {
    EXPECT_EQ(CreateTextFilter(nullptr), E_INVALIDARG);
    ITextFilter* f = nullptr;
    ASSERT_EQ(CreateTextFilter(&f), S_OK);
    ASSERT_NE(f, nullptr);
    // Starts as a non-null address, so that even a null stored by QueryInterface would show up
    // below.
    void* out = &f;
    EXPECT_EQ(f->QueryInterface(IID_ITextFilter, &out), E_NOTIMPL);
    EXPECT_EQ(out, static_cast<void*>(&f));  // nothing written
    // The answer 2 means that creation already handed out one reference, which the last Release
    // below gives back.
    EXPECT_EQ(f->AddRef(), 2u);
    EXPECT_EQ(f->AddRef(), 3u);
    EXPECT_EQ(f->Release(), 2u);
    EXPECT_EQ(f->Release(), 1u);
    EXPECT_EQ(f->AddRule("=abc"), 1);
    EXPECT_EQ(f->Release(), 0u);  // frees the filter and its rules
}

// Both values are negative so that they can't collide with a bucket byte, 0 to 255.
enum Where { kIgnored = -2, kGeneral = -1 };

struct RuleCase {
    std::string line;
    int result;
    int where;  // a bucket byte, kGeneral or kIgnored
};

TEST(TextFilter, RuleLines) {
    // The result and the filing are separate: "=" answers 1 yet stores nothing, while "=\\"
    // answers 0. A "=" rule goes under its first byte, after a backslash if there is one. With
    // "@", a letter has two possible first bytes, so "@=abc" becomes general, but "@=1abc" can
    // stay under '1'.
    const RuleCase cases[] = {
        {"-foo", 1, kIgnored},
        {"", 1, kIgnored},
        {"-", 1, kIgnored},
        {"xfoo", 0, kIgnored},
        {"@", 0, kIgnored},
        {"@xabc", 0, kIgnored},
        {"@-abc", 0, kIgnored},
        {"=", 1, kIgnored},
        {"@+", 1, kIgnored},
        {"=\\", 0, kIgnored},
        {"+\\", 0, kIgnored},
        {"=abc", 1, 'a'},
        {"+abc", 1, kGeneral},
        {"+\\abc", 1, 'a'},
        {"=\\.x", 1, '.'},
        {"@=abc", 1, kGeneral},
        {"@=1abc", 1, '1'},
        {"@+\\abc", 1, kGeneral},
        {"@=\\.x", 1, '.'},
        {"=\xb0\xa1", 1, 0xb0},
        {"=a(", 0, kIgnored},
        {"+[z-a]", 0, kIgnored},
        {"+*", 0, kIgnored},
        {"=" + std::string(32 * 1024, 'w'), 0, kIgnored},
        {"@+" + std::string(32 * 1024, 'w'), 0, kIgnored},
    };
    for (const auto& c : cases) {
        auto f = MakeFilter();
        EXPECT_EQ(f->AddRule(c.line.c_str()), c.result) << c.line;
        size_t total = f->GeneralSize();
        // Adding up all 256 buckets and the general list also catches a rule filed in a wrong or
        // second place.
        for (int b = 0; b < 256; ++b) total += f->BucketSize(static_cast<uint8_t>(b));
        if (c.where == kIgnored) {
            EXPECT_EQ(total, 0u) << c.line;
        } else if (c.where == kGeneral) {
            EXPECT_EQ(f->GeneralSize(), 1u) << c.line;
            EXPECT_EQ(total, 1u) << c.line;
            EXPECT_EQ(f->BucketRuleCount(), 0u) << c.line;
        } else {
            EXPECT_EQ(f->BucketSize(static_cast<uint8_t>(c.where)), 1u) << c.line;
            EXPECT_EQ(total, 1u) << c.line;
            EXPECT_EQ(f->BucketRuleCount(), 1u) << c.line;
        }
    }
    auto f = MakeFilter();
    EXPECT_EQ(f->AddRule(nullptr), 1);
}

struct CheckCase {
    std::string rule;
    std::string text;
    int result;  // 1: passes, 0: forbidden
};

TEST(TextFilter, RuleKindsAgainstTexts) {
    // In the "=^ab" rows the bucket is '^' itself: "ab" has no such byte and isn't searched, and
    // in "x^ab" the search starts at '^', where the anchor wants an 'a'. In "\xb0\xa1\xa1\xb0" the
    // first two bytes form one character, so the bucket byte 0xa1 counts from offset 2, where the
    // rule matches.
    const CheckCase cases[] = {
        {"=abc", "xxabcxx", 0},
        {"=abc", "xxabxcx", 1},
        {"=abc", "xxABCxx", 1},
        {"+abc", "xxabcxx", 0},
        {"+\\abc", "xxabcxx", 0},
        {"=\\.x", "a.x", 0},
        {"=\\.x", "aax", 1},
        // Case-insensitive rules.
        {"@=abc", "xxABCxx", 0},
        {"@=abc", "xxAbcxx", 0},
        {"@=1abc", "1AbC", 0},
        {"@=1abc", "1AbD", 1},
        {"@+bad word", "a BAD WORD!", 0},
        {"@+[x]yz", "XYZ", 1},  // set contents keep their case
        // A bucketed rule is searched once, from the first occurrence of its
        // byte to the end of the text.
        {"=ab", "xaxab", 0},
        {"=ab", "xaab", 0},
        // The first byte of the expression is the bucket, even for an anchor.
        {"=^ab", "ab", 1},
        {"=^ab", "x^ab", 1},
        {"+^ab", "ab", 0},
        {"+^ab", "xab", 1},
        {"=a\\>", "ba", 0},
        // A general rule is searched in the whole text.
        {"+b.*d", "abcde", 0},
        {"+^$", "x", 1},
        // Double-byte characters.
        {"=\xb0\xa1", "\xc4\xb0\xa1", 1},   // 0xb0 is a trail byte there
        {"=\xb0\xa1", "a\xb0\xa1", 0},
        {"+\xb0\xa1", "\xc4\xb0\xa1", 0},  // general rules see every byte
        {"=\xa1", "\xb0\xa1", 1},
        {"=\xa1", "a\xa1", 0},
        {"=\xa1\xb0", "\xb0\xa1\xa1\xb0", 0},
        {"+[\x80-\xff]+z", "ab\xc4\xe3z", 0},
        // Empty texts always pass.
        {"+a*", "", 1},
        {"+a*", "b", 0},
    };
    for (const auto& c : cases) {
        auto f = MakeFilter();
        // Stops here on failure, because a filter without the rule would let the text pass and
        // make the rows that expect 1 meaningless.
        ASSERT_EQ(f->AddRule(c.rule.c_str()), 1) << c.rule;
        EXPECT_EQ(f->CheckText(c.text.c_str()), c.result) << c.rule << " on " << c.text;
    }
    auto f = MakeFilter();
    EXPECT_EQ(f->CheckText(nullptr), 1);
}

TEST(TextFilter, ManyRulesAndBothPassOrders) {
    const char* words[] = {"=cheat", "=hack", "+go+ld\\>", "@+s[e3]ll", "=\\.com\\>"};
    // Three rules are bucketed and two general, so the extra ones turn 3 against 2 into 3 against
    // 5. The verdicts must not depend on which group is larger. Repeating the same line is
    // accepted each time.
    for (int extraGeneral : {0, 3}) {
        auto f = MakeFilter();
        for (const char* w : words) ASSERT_EQ(f->AddRule(w), 1) << w;
        for (int i = 0; i < extraGeneral; ++i) ASSERT_EQ(f->AddRule("+zzz[0-9]"), 1);
        EXPECT_EQ(f->BucketRuleCount(), 3u);
        EXPECT_EQ(f->CheckText("hello there"), 1);
        EXPECT_EQ(f->CheckText("want to cheat?"), 0);
        // The first 'h' is at offset 1, inside "cheap"; the search for "hack" runs on from there
        // and finds it at offset 6.
        EXPECT_EQ(f->CheckText("cheap hacks"), 0);
        EXPECT_EQ(f->CheckText("gooold"), 0);
        EXPECT_EQ(f->CheckText("golden"), 1);
        EXPECT_EQ(f->CheckText("S3LL stuff"), 0);
        EXPECT_EQ(f->CheckText("visit x.com now"), 0);
        EXPECT_EQ(f->CheckText("visit x.comma"), 1);
        EXPECT_EQ(f->CheckText("zzz7"), extraGeneral ? 0 : 1);
    }
}

TEST(TextFilter, ClearRules) {
    auto f = MakeFilter();
    ASSERT_EQ(f->AddRule("=abc"), 1);
    ASSERT_EQ(f->AddRule("+x"), 1);
    // This expression also matches an empty stretch, so if it survived ClearRules it would forbid
    // "x" and "anything" below.
    ASSERT_EQ(f->AddRule("+a*"), 1);
    EXPECT_EQ(f->CheckText("abc"), 0);
    EXPECT_EQ(f->ClearRules(), 1);
    EXPECT_EQ(f->BucketRuleCount(), 0u);
    EXPECT_EQ(f->GeneralSize(), 0u);
    EXPECT_EQ(f->BucketSize('a'), 0u);
    for (const char* t : {"abc", "x", "anything"}) EXPECT_EQ(f->CheckText(t), 1) << t;
    // A cleared filter takes new rules, and the old "=abc" must not come back with them.
    ASSERT_EQ(f->AddRule("=xyz"), 1);
    EXPECT_EQ(f->CheckText("axyz"), 0);
    EXPECT_EQ(f->CheckText("abc"), 1);
}

// A search cut off by its step budget or its nesting limit cannot rule a match
// out, so the text counts as forbidden, for bucketed and general rules alike.
TEST(TextFilter, CutOffSearchCountsAsForbidden) {
    struct Case {
        const char* rule;
        std::string text;
        int cutBy;  // the error the bare search ends with
    };
    // A run of 40 can be split into "a" and "aa" in over 165 million ways, and each fails because
    // 'c' follows the run, which uses up the step budget. The run of 3000 meets the nesting limit
    // first. Neither text holds a real match.
    const std::string manyA(40, 'a');
    const std::string deepA(3000, 'a');
    const Case cases[] = {
        {"+(a|aa)+b", manyA + "cb", REG_STEP_BUDGET},
        {"=a(a|aa)+b", "x" + manyA + "cb", REG_STEP_BUDGET},
        {"+(a|aa)+b", deepA + "cb", REG_TOO_DEEP},
        {"=a(a|aa)+b", "x" + deepA + "cb", REG_TOO_DEEP},
        {"@+(A|AA)+B", deepA + "cb", REG_TOO_DEEP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rule) + " on " + std::to_string(c.text.size()) + " bytes");
        // Skips the rule's prefix, two characters for "@+" and one otherwise, so "@+(A|AA)+B" is
        // compiled as "(A|AA)+B" with the case flag passed separately.
        const char* expr = c.rule + (c.rule[0] == '@' ? 2 : 1);
        CRegPattern bare(expr, c.rule[0] == '@');
        ASSERT_TRUE(bare.IsCompiled());
        EXPECT_FALSE(bare.Search(c.text.c_str()));
        // The false result alone doesn't tell a cut-off from a finished search without a match;
        // the error code does, and proves that the case reaches the intended limit.
        EXPECT_EQ(bare.ErrorCode(), c.cutBy);

        auto f = MakeFilter();
        ASSERT_EQ(f->AddRule(c.rule), 1);
        EXPECT_EQ(f->CheckText(c.text.c_str()), 0);
        // A text the rule searches to the end without a cut still passes.
        EXPECT_EQ(f->CheckText("xaacb"), 1);
    }
}

TEST(TextFilter, CutOffRuleStopsTheCheckInEitherPassOrder) {
    const std::string line = std::string(3000, 'a') + "cb";
    for (int generalFirst = 0; generalFirst < 2; ++generalFirst) {
        SCOPED_TRACE(generalFirst);
        auto f = MakeFilter();
        ASSERT_EQ(f->AddRule("+(a|aa)+b"), 1);
        ASSERT_EQ(f->AddRule("=qq"), 1);
        // Changes one general against one bucketed rule into one against two. The line has no 'q'
        // or 'z', so the verdict rests on the general rule in both rounds.
        if (generalFirst) ASSERT_EQ(f->AddRule("=zz"), 1);
        EXPECT_EQ(f->CheckText(line.c_str()), 0);
        EXPECT_EQ(f->CheckText("xaab"), 0);
        // The same filter was cut off two checks earlier, so this also shows that the cut-off
        // doesn't stick to the rule.
        EXPECT_EQ(f->CheckText("xaacb"), 1);
    }
}

}  // namespace
