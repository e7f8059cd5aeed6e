#include <gtest/gtest.h>

#include <string>

#include "chatsieve/RegExp.h"

namespace {

struct CompileCase {
    std::string pattern;
    const char* error;  // nullptr: compiles
};

std::string TenGroups() {
    std::string p;
    for (int i = 0; i < 10; ++i) p += "(a)";
    return p;
}

TEST(RegCompile, ErrorsAndTheirTexts) {
    const CompileCase cases[] = {
        {"a**", "nested *?+"},
        {"a+?", "nested *?+"},
        {"*a", "?+* follows nothing"},
        {"a|+b", "?+* follows nothing"},
        {"(a", "unterminated ()"},
        {"((a)", "unterminated ()"},
        {"a)", "unmatched ()"},
        {"[a", "unmatched []"},
        {"[^", "unmatched []"},
        {"[]", "unmatched []"},
        {"[z-a]", "invalid [] range"},
        // Range ends compare as signed bytes: a high byte sorts below ASCII.
        {"[a-\xff]", "invalid [] range"},
        {"[\x01-\x80]", "invalid [] range"},
        {"a\\", "trailing \\"},
        {"\\", "trailing \\"},
        {TenGroups(), "too many ()"},
        {"(a*)*", "*+ operand could be empty"},
        {"(a?)+", "*+ operand could be empty"},
        {"^*", "*+ operand could be empty"},
        {"\\<+", "*+ operand could be empty"},
        {"()*", "*+ operand could be empty"},
        {"(a|)+", "*+ operand could be empty"},
        // These compile.
        {"(a)(a)(a)(a)(a)(a)(a)(a)(a)", nullptr},
        {"", nullptr},
        {"a||b", nullptr},
        {"(a|b)*c", nullptr},
        {"(a?)?", nullptr},
        {"[\x80-\xff]", nullptr},
        {"[\x80-\x7f]", nullptr},
        {"[a-a]", nullptr},
        {"[-a]", nullptr},
        {"[a-]", nullptr},
        {"x\\<y\\>", nullptr},
    };
    for (const auto& c : cases) {
        CRegPattern p(c.pattern.c_str(), false);
        if (c.error) {
            EXPECT_FALSE(p.IsCompiled()) << c.pattern;
            EXPECT_EQ(p.ErrorText(), c.error) << c.pattern;
        } else {
            EXPECT_TRUE(p.IsCompiled()) << c.pattern << ": " << p.ErrorText();
            EXPECT_EQ(p.ErrorText(), "") << c.pattern;
        }
    }
}

TEST(RegCompile, NullPatternAndErrorTable) {
    CRegPattern p(nullptr, false);
    EXPECT_FALSE(p.IsCompiled());
    EXPECT_EQ(p.ErrorText(), "NULL argument to regcomp");
    EXPECT_STREQ(RegErrorText(REG_UNEXPECTED), "internal error: \\0|) unexpected");
    EXPECT_STREQ(RegErrorText(REG_NO_PROGRAM), "NULL regexp");
    EXPECT_STREQ(RegErrorText(0x77), "Unknown error");
    EXPECT_STREQ(RegErrorText(-1), "Unknown error");
}

TEST(RegCompile, ProgramSizeLimit) {
    // A literal of n bytes needs n + 11 program bytes: marker, branch node,
    // literal node with its zero, end node.
    std::string fits(32755, 'q');
    CRegPattern ok(fits.c_str(), false);
    ASSERT_TRUE(ok.IsCompiled());
    EXPECT_EQ(ok.Program()->ProgramSize(), 32766);
    EXPECT_TRUE(ok.Search(("xx" + fits).c_str()));

    std::string over(32756, 'q');
    CRegPattern big(over.c_str(), false);
    EXPECT_FALSE(big.IsCompiled());
    EXPECT_EQ(big.ErrorText(), "regexp too big");
    EXPECT_FALSE(big.Search("qqq"));
}

TEST(RegCompile, HugePatternsAreRefusedCleanly) {
    const size_t kLen = 32 * 1024;
    const std::string patterns[] = {
        std::string(kLen, 'a'),
        [&] {
            std::string s;
            while (s.size() < kLen) s += "a|";
            return s + "a";
        }(),
        [&] {
            std::string s;
            while (s.size() < kLen) s += "[\x01-\x7f]";
            return s;
        }(),
        std::string(kLen, '('),
        std::string(kLen, ')'),
        std::string(kLen, '['),
        std::string(kLen + 1, '\\'),
        std::string(kLen, '*'),
    };
    for (const auto& pat : patterns) {
        for (bool ci : {false, true}) {
            CRegPattern p(pat.c_str(), ci);
            EXPECT_FALSE(p.IsCompiled()) << pat.substr(0, 8);
            EXPECT_NE(p.ErrorText(), "") << pat.substr(0, 8);
            EXPECT_FALSE(p.Search("aaaa"));
        }
    }
}

TEST(RegCompile, ProgramLayout) {
    // marker; BRANCH -> END; LITERAL "ab" -> END; END
    const uint8_t ab[] = {0x9C, 6, 9, 0, 8, 6, 0, 'a', 'b', 0, 0, 0, 0};
    // marker; BRANCH -> END; STAR -> END with its operand LITERAL "x"; END
    const uint8_t xstar[] = {0x9C, 6, 11, 0, 10, 8, 0, 8, 0, 0, 'x', 0, 0, 0, 0};
    struct Case {
        const char* pattern;
        const uint8_t* bytes;
        size_t size;
    } cases[] = {{"ab", ab, sizeof(ab)}, {"x*", xstar, sizeof(xstar)}};
    for (const auto& c : cases) {
        CRegPattern p(c.pattern, false);
        ASSERT_TRUE(p.IsCompiled()) << c.pattern;
        ASSERT_EQ(p.Program()->ProgramSize(), static_cast<int32_t>(c.size)) << c.pattern;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(p.Program()->Program()), c.size),
                  std::string(reinterpret_cast<const char*>(c.bytes), c.size))
            << c.pattern;
    }
}

struct MatchCase {
    std::string pattern;
    std::string text;
    int start;   // -1: no match
    int length;
};

TEST(RegMatch, LeftmostFirstSearch) {
    const MatchCase cases[] = {
        // A repetition sign takes the last byte of a literal alone.
        {"ab*", "a", 0, 1},
        {"ab*", "xabbbc", 1, 4},
        {"ab+c", "abbc", 0, 4},
        {"ab+c", "ac", -1, 0},
        {"ab?c", "ac", 0, 2},
        {"colou?r", "my color", 3, 5},
        // Sets.
        {"[]a]", "]", 0, 1},
        {"[]a]", "b", -1, 0},
        {"[^]a]+", "]ab]", 2, 1},
        {"[-a]+", "x-a-", 1, 3},
        {"[a-]", "-", 0, 1},
        {"[a-c]+", "xxbcay", 2, 3},
        {"[a-cx-z]+", "wcxz", 1, 3},
        {"[^a]", "", -1, 0},
        {"[^a]", "a", -1, 0},
        {"[^a]", "ab", 1, 1},
        // Escapes and the any byte.
        {"a\\.b", "a.b", 0, 3},
        {"a\\.b", "axb", -1, 0},
        {"a\\*b", "a*b", 0, 3},
        {"a\\\\b", "a\\b", 0, 3},
        {"\\(x\\)", "f(x)", 1, 3},
        {"a\\.*b", "a...b", 0, 5},
        {"a.c", "a\nc", 0, 3},
        {".", "", -1, 0},
        {"x.*", "axbc", 1, 3},
        // Anchors and word boundaries.
        {"^ab", "ab", 0, 2},
        {"^ab", "cab", -1, 0},
        {"ab$", "cab", 1, 2},
        {"ab$", "abc", -1, 0},
        {"$", "", 0, 0},
        {"^$", "", 0, 0},
        {"^$", "x", -1, 0},
        {"\\<ab", "x ab", 2, 2},
        {"\\<ab", "xab", -1, 0},
        {"\\<ab", "ab", 0, 2},
        {"\\<ab", "_ab", -1, 0},
        {"ab\\>", "ab c", 0, 2},
        {"ab\\>", "abc", -1, 0},
        {"ab\\>", "ab", 0, 2},
        {"ab\\>", "ab_", -1, 0},
        {"\\<[0-9]+\\>", "a1 22 b3", 3, 2},
        {"\\<", "  x", 2, 0},
        // Alternatives are tried in order: the first that leads to a match wins.
        {"a|ab", "ab", 0, 1},
        {"ab|a", "ab", 0, 2},
        {"(a|ab)(c|bcd)", "abcd", 0, 4},
        {"x(a|b)*y", "xababy", 0, 6},
        {"(ab)+c", "abababc", 0, 7},
        {"(ab)*c", "c", 0, 1},
        {"(ab)*c", "abac", 3, 1},
        {"(a|b)*abb", "babb", 0, 4},
        {"a*ab", "aaab", 0, 4},
        {"a*", "bbb", 0, 0},
        {"x*y", "xxxy", 0, 4},
        {"(x|y)?z", "yz", 0, 2},
        {"", "abc", 0, 0},
        {"a||b", "c", 0, 0},
        // High bytes are single bytes to the engine.
        {"[\x80-\xff]", "ab\xc3\xa1", 2, 1},
        {"[\x80-\xff]+", "ab\xc3\xa1x", 2, 2},
        {"[^\x80-\xff]+", "\xc3\xa1xy", 2, 2},
        {"[\xa1\xb0]*z", "\xb0\xa1\xa1z", 0, 4},
        {"\xb0\xa1+", "x\xb0\xa1\xa1", 1, 3},
        {"[\x80-\xff][\x80-\xff]", "a\xb0" "b\xc1\xc2", 3, 2},
        {"\xc4\xe3.\xba\xc3", "1\xc4\xe3\xa1\xba\xc3", 1, 5},
    };
    for (const auto& c : cases) {
        CRegPattern p(c.pattern.c_str(), false);
        ASSERT_TRUE(p.IsCompiled()) << c.pattern << ": " << p.ErrorText();
        bool found = p.Search(c.text.c_str());
        EXPECT_EQ(found, c.start >= 0) << c.pattern << " in " << c.text;
        if (found && c.start >= 0) {
            EXPECT_EQ(p.GroupStart(0), c.start) << c.pattern << " in " << c.text;
            EXPECT_EQ(p.GroupLength(0), c.length) << c.pattern << " in " << c.text;
        }
        EXPECT_FALSE(p.Program()->LastSearchAborted()) << c.pattern;
    }
}

TEST(RegMatch, GroupsAndSubstitution) {
    CRegPattern p("([a-z]+)@([a-z]+)", false);
    ASSERT_TRUE(p.IsCompiled());
    const char* text = "mail bob@host now";
    ASSERT_TRUE(p.Search(text));
    EXPECT_EQ(p.GroupCount(), 2);
    EXPECT_EQ(p.GroupText(0), "bob@host");
    EXPECT_EQ(p.GroupText(1), "bob");
    EXPECT_EQ(p.GroupStart(1), 5);
    EXPECT_EQ(p.GroupText(2), "host");
    EXPECT_EQ(p.GroupLength(2), 4);
    EXPECT_EQ(p.GroupStart(3), -1);
    EXPECT_EQ(p.GroupStart(10), -1);
    EXPECT_EQ(p.GroupStart(-1), -1);
    EXPECT_EQ(p.regsub("\\2 at \\1 [&] [\\0] \\\\ \\& \\x \\3."), "host at bob [bob@host] [bob@host] \\ & \\x .");
    EXPECT_EQ(p.ErrorText(), "");

    EXPECT_EQ(p.regsub(nullptr), "");
    EXPECT_EQ(p.ErrorText(), "NULL parm to regsub");

    // A failed search leaves no positions behind, not even the earlier text's.
    EXPECT_FALSE(p.Search("no at sign"));
    EXPECT_EQ(p.GroupCount(), -1);
    EXPECT_EQ(p.GroupLength(0), -1);
    EXPECT_EQ(p.GroupText(1), "");
    EXPECT_EQ(p.regsub("[&\\1]"), "[]");
    // So does a text that lacks a required literal (no try at all).
    CRegPattern q("x*(yz)", false);
    ASSERT_TRUE(q.Search("ayz"));
    EXPECT_FALSE(q.Search("abc"));
    EXPECT_EQ(q.GroupLength(1), -1);
}

TEST(RegMatch, GroupCountStopsAtFirstUnsetGroup) {
    CRegPattern p("(a)|(b)", false);
    ASSERT_TRUE(p.Search("xb"));
    EXPECT_EQ(p.GroupCount(), 0);  // group 1 is unset, so only the whole match counts
    EXPECT_EQ(p.GroupLength(1), -1);
    EXPECT_EQ(p.GroupText(2), "b");
    EXPECT_EQ(p.regsub("[\\1][\\2]"), "[][b]");
}

TEST(RegMatch, RepeatedGroupKeepsLastIteration) {
    CRegPattern p("x(a|b)+y", false);
    ASSERT_TRUE(p.Search("xaby"));
    EXPECT_EQ(p.GroupText(1), "b");
    CRegPattern nested("((a)b)+", false);
    ASSERT_TRUE(nested.Search("abab"));
    EXPECT_EQ(nested.GroupText(0), "abab");
    EXPECT_EQ(nested.GroupText(1), "ab");
    EXPECT_EQ(nested.GroupStart(1), 2);
    EXPECT_EQ(nested.GroupStart(2), 2);
}

TEST(RegMatch, CaseInsensitiveRewrite) {
    EXPECT_EQ(RegCaseInsensitive("ab[c]"), "[Aa][Bb][c]");
    EXPECT_EQ(RegCaseInsensitive("x1\\.[a-z]Q"), "[Xx]1\\.[a-z][Qq]");
    EXPECT_EQ(RegCaseInsensitive("\xc4\xe3z"), "\xc4\xe3[Zz]");
    CRegPattern p("ab[c]", true);
    ASSERT_TRUE(p.IsCompiled());
    EXPECT_TRUE(p.Search("xABc"));
    EXPECT_TRUE(p.Search("aBc"));
    EXPECT_FALSE(p.Search("ABC"));
    CRegPattern q("^hello w+", true);
    EXPECT_TRUE(q.Search("HeLLo WwW"));
    EXPECT_FALSE(q.Search(" hello"));
}

TEST(RegMatch, OptimisationData) {
    CRegPattern lit("abc", false);
    EXPECT_EQ(lit.Program()->StartByte(), 'a');
    EXPECT_FALSE(lit.Program()->IsAnchored());
    EXPECT_EQ(lit.Program()->RequiredLiteral(), nullptr);

    CRegPattern anchored("^ab", false);
    EXPECT_TRUE(anchored.Program()->IsAnchored());

    CRegPattern alt("ab|cd", false);
    EXPECT_EQ(alt.Program()->StartByte(), 0);

    // A pattern that begins with a repetition names the longest literal that
    // every match holds (the later one on a tie).
    CRegPattern loop("x*abc.de+fgh", false);
    ASSERT_NE(loop.Program()->RequiredLiteral(), nullptr);
    EXPECT_STREQ(loop.Program()->RequiredLiteral(), "fgh");
    EXPECT_EQ(loop.Program()->RequiredLength(), 3);
    // A text without it is refused before any try.
    EXPECT_FALSE(loop.Search("xxabcxdeefg"));
    EXPECT_EQ(loop.Program()->LastSteps(), 0u);
    EXPECT_TRUE(loop.Search("xxabcxdeefgh"));
    EXPECT_GT(loop.Program()->LastSteps(), 0u);

    // A first node that must consume a byte limits the tries to the
    // positions holding a byte it accepts.
    std::string text(1000, 'x');
    for (const char* pattern : {"[0-9]+x", "[0-9]x", "[^x]", "8+x"}) {
        CRegPattern p(pattern, false);
        EXPECT_FALSE(p.Search(text.c_str())) << pattern;
        EXPECT_EQ(p.Program()->LastSteps(), 0u) << pattern;
    }
    CRegPattern digits("[0-9]+x", false);
    EXPECT_TRUE(digits.Search((text + "12x").c_str()));
    EXPECT_EQ(digits.GroupStart(0), 1000);
    EXPECT_LT(digits.Program()->LastSteps(), 20u);
}

TEST(RegPattern, CopiesShareUntilSearched) {
    CRegPattern a("b+", false);
    CRegPattern b = a;
    EXPECT_EQ(a.Program(), b.Program());
    ASSERT_TRUE(a.Search("abbb"));
    ASSERT_TRUE(b.Search("bc"));
    EXPECT_NE(a.Program(), b.Program());
    EXPECT_EQ(a.GroupLength(0), 3);
    EXPECT_EQ(b.GroupLength(0), 1);

    CRegPattern c;
    c = b;
    CRegPattern& same = c;
    c = same;  // self-assignment keeps the program
    ASSERT_TRUE(c.IsCompiled());
    CRegPattern d(std::move(c));
    EXPECT_TRUE(d.Search("bbbb"));
    EXPECT_EQ(d.GroupLength(0), 4);
    EXPECT_EQ(b.GroupLength(0), 1);  // b kept its own result
}

TEST(RegPattern, WithoutProgram) {
    CRegPattern p;
    EXPECT_FALSE(p.IsCompiled());
    EXPECT_FALSE(p.Search("abc"));
    EXPECT_EQ(p.ErrorText(), "NULL regexp");
    EXPECT_EQ(p.GroupStart(0), -1);
    EXPECT_EQ(p.GroupLength(0), -1);
    EXPECT_EQ(p.GroupCount(), -1);
    EXPECT_EQ(p.regsub("&"), "");
    EXPECT_EQ(p.ErrorText(), "NULL regexp");

    // A pattern that did not compile matches nothing and keeps its error.
    CRegPattern bad("a(", false);
    EXPECT_FALSE(bad.Search("a("));
    EXPECT_EQ(bad.ErrorText(), "unterminated ()");
    EXPECT_EQ(bad.regsub("&"), "");

    CRegPattern ok("a", false);
    EXPECT_FALSE(ok.Search(nullptr));
    EXPECT_EQ(ok.ErrorText(), "NULL argument to regexec");
}

TEST(RegLimits, PathologicalSearchStopsAtItsStepBudget) {
    // Each 'a' can be taken alone or in a pair: the ways to split a run of n
    // grow like the Fibonacci numbers, and the 'c' makes every way fail.
    CRegPattern p("(a|aa)+b", false);
    ASSERT_TRUE(p.IsCompiled());
    std::string text(80, 'a');
    text += "cb";
    CRegProgram* prog = p.Program();
    EXPECT_FALSE(p.Search(text.c_str()));
    EXPECT_TRUE(prog->LastSearchAborted());
    EXPECT_EQ(prog->LastSteps(), CRegProgram::kDefaultStepBudget);
    EXPECT_EQ(p.ErrorText(), "search step budget exceeded");

    prog->SetStepBudget(5000);
    EXPECT_FALSE(p.Search(text.c_str()));
    EXPECT_LE(prog->LastSteps(), 5000u);
    EXPECT_TRUE(prog->LastSearchAborted());

    // The same pattern still works on ordinary texts.
    prog->SetStepBudget(CRegProgram::kDefaultStepBudget);
    EXPECT_TRUE(p.Search("xaaab"));
    EXPECT_FALSE(prog->LastSearchAborted());
    EXPECT_EQ(p.ErrorText(), "");
    EXPECT_EQ(p.GroupLength(0), 4);
}

TEST(RegLimits, QuadraticScansAreBounded) {
    // A repetition scans to the end of the text at every start position.
    CRegPattern p("[a-z]*[0-9]", false);
    std::string text(100000, 'x');
    EXPECT_FALSE(p.Search(text.c_str()));
    EXPECT_TRUE(p.Program()->LastSearchAborted());
    EXPECT_LE(p.Program()->LastSteps(), CRegProgram::kDefaultStepBudget);
    text += '7';
    p.Program()->SetStepBudget(UINT32_MAX / 2);
    // With room enough the match is found: one scan, then one step back.
    EXPECT_TRUE(p.Search(text.c_str()));
    EXPECT_EQ(p.GroupLength(0), 100001);
}

TEST(RegLimits, DeepRecursionStops) {
    // A repeated group recurses once per iteration.
    CRegPattern p("(ab)*c", false);
    p.Program()->SetStepBudget(UINT32_MAX / 2);
    std::string text;
    for (int i = 0; i < 20000; ++i) text += "ab";
    text += "c";
    EXPECT_FALSE(p.Search(text.c_str()));
    EXPECT_TRUE(p.Program()->LastSearchAborted());
    EXPECT_EQ(p.ErrorText(), "search nested too deep");
    // Short repeats are fine.
    EXPECT_TRUE(p.Search("xxababc"));
    EXPECT_EQ(p.GroupStart(0), 2);
}

}  // namespace
