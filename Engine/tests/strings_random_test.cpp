/*
 * Pins the exact results of the engine's random generator and its C string helpers, mostly through
 * tables that pair an input with its expected outcome. The random test keeps its own copy of the
 * recurrence and compares it with the engine step by step. The generator's seed is global state,
 * so that test reseeds before each sequence it checks. The string tests work on small stack
 * buffers and include null and empty arguments.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/KRandom.h"
#include "engine/KStrBase.h"

namespace {

uint32_t Next(uint32_t seed) { return seed * 3877u + 29573u; }

// The seed as the engine set it when it was loaded, read before any test runs
// (whatever order the tests run in, or how often).
const uint32_t kSeedAtLoad = g_GetRandomSeed();

TEST(RandomTest, SequenceFromLoadAndFromSeed) {
    EXPECT_EQ(kSeedAtLoad, 42u);
    g_RandomSeed(42);
    // The seed advances first and the result is the new seed modulo n: 42 * 3877 + 29573 = 192407,
    // and 192407 % 1000 = 407.
    EXPECT_EQ(g_Random(1000), 407u);
    EXPECT_EQ(g_GetRandomSeed(), 42u * 3877u + 29573u);

    g_RandomSeed(0);
    EXPECT_EQ(g_Random(100), 73u);
    EXPECT_EQ(g_GetRandomSeed(), 29573u);

    // n = 0 does not advance the seed.
    EXPECT_EQ(g_Random(0), 0u);
    EXPECT_EQ(g_GetRandomSeed(), 29573u);

    // A long run wraps around in 32 bits and matches the recurrence; a reseed
    // repeats it exactly.
    g_RandomSeed(0xDEADBEEFu);
    std::vector<uint32_t> first;
    uint32_t s = 0xDEADBEEFu;
    // Starting i at 1 keeps the modulus nonzero, which the % below needs; n = 0 would also leave
    // the engine's seed in place while s moved on.
    for (uint32_t i = 1; i <= 200; ++i) {
        s = Next(s);
        uint32_t r = g_Random(i * 7919u);
        EXPECT_EQ(r, s % (i * 7919u));
        first.push_back(r);
    }
    EXPECT_EQ(g_Random(1), 0u);
    g_RandomSeed(0xDEADBEEFu);
    for (uint32_t i = 1; i <= 200; ++i) ASSERT_EQ(g_Random(i * 7919u), first[i - 1]);
}

TEST(StrTest, SizedCopyAndConcatenation) {
    // size counts the terminator, so 4 lets three characters of "abcdef" through and 1 leaves an
    // empty string. A null source copies as empty.
    struct Case {
        const char* src;
        int size;
        const char* expect;  // null: destination untouched
    } cases[] = {
        {"abcdef", 4, "abc"}, {"abcdef", 7, "abcdef"}, {"abcdef", 100, "abcdef"},
        {"abcdef", 2, "a"},   {"abcdef", 1, ""},       {"abcdef", 0, nullptr},
        {"abcdef", -5, nullptr}, {"", 4, ""},          {nullptr, 4, ""},
    };
    for (const Case& c : cases) {
        char buf[16];
        std::memset(buf, 'X', sizeof buf);
        buf[15] = 0;
        g_StrCpyLen(buf, c.src, c.size);
        if (c.expect) {
            EXPECT_STREQ(buf, c.expect) << c.size;
        } else {
            EXPECT_EQ(buf[0], 'X') << c.size;
        }
        // The byte just past the allowed room must keep its fill. Size 100 lies outside buf and
        // index 15 holds the zero set above, hence the limit.
        if (c.size > 0 && c.size < 15) {
            EXPECT_EQ(buf[c.size], 'X') << "wrote past the room";
        }
    }
    g_StrCpyLen(nullptr, "abc", 4);

    char buf[8] = "ab";
    g_StrCatLen(buf, "cdefgh", 4);  // room left at the end: 3 bytes + terminator
    EXPECT_STREQ(buf, "abcde");
    g_StrCat(buf, "f");
    EXPECT_STREQ(buf, "abcdef");
    g_StrCpy(buf, "xyz");
    EXPECT_STREQ(buf, "xyz");
    g_StrCpy(buf, nullptr);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(g_StrEnd(buf), buf);
    EXPECT_EQ(g_StrEnd(nullptr), nullptr);
    EXPECT_EQ(g_StrLen("abcd"), 4);
    EXPECT_EQ(g_StrLen(nullptr), 0);
}

TEST(StrTest, Comparisons) {
    // Both functions answer 1 for equal and 0 for different, unlike strcmp. The sized form also
    // stops at the end of the shorter string, so "abc" matches "ab" even with n = 3. With n = 0
    // even "abc" and "xyz" match, and null equals the empty string.
    struct Case {
        const char* a;
        const char* b;
        int n;
        int cmpLen;
        int cmp;
    } cases[] = {
        {"abc", "ab", 3, 1, 0},  {"ab", "abc", 3, 1, 0},   {"abc", "abd", 3, 0, 0},
        {"abc", "abd", 2, 1, 0}, {"abc", "abc", 3, 1, 1},  {"", "", 5, 1, 1},
        {"abc", "ABC", 3, 0, 0}, {"abc", "xyz", 0, 1, 0},  {nullptr, "", 1, 1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(g_StrCmpLen(c.a, c.b, c.n), c.cmpLen) << (c.a ? c.a : "null") << "/" << c.b;
        EXPECT_EQ(g_StrCmp(c.a, c.b), c.cmp) << (c.a ? c.a : "null") << "/" << c.b;
    }
}

TEST(StrTest, CaseFoldingIsAsciiOnlyWhateverTheLocale) {
    std::setlocale(LC_ALL, "");  // whatever the machine has; must not matter
    char text[] = "Ab\xC0\xE0Z\xB8z9_";
    g_StrLower(text);
    EXPECT_STREQ(text, "ab\xC0\xE0z\xB8z9_");
    g_StrUpper(text);
    EXPECT_STREQ(text, "AB\xC0\xE0Z\xB8Z9_");
    g_StrLower(nullptr);
    g_StrUpper(nullptr);
    std::setlocale(LC_ALL, "C");
}

TEST(StrTest, ReplaceFirstOccurrence) {
    struct Case {
        const char* text;
        const char* searched;
        const char* replacement;
        const char* expect;
    } cases[] = {
        {"hello world", "world", "there", "hello there"},  // at the very end
        {"abc", "abc", "x", "x"},                          // the whole text
        {"abab", "ab", "X", "Xab"},                        // first only
        {"abc", "zz", "x", "abc"},                         // not found
        {"ab", "abc", "x", "ab"},                          // longer than the text
        {"abc", "b", "", "ac"},
        {"abc", "", "x", "abc"},
    };
    for (const Case& c : cases) {
        char buf[32];
        std::strcpy(buf, c.text);
        g_StrRep(buf, c.searched, c.replacement);
        EXPECT_STREQ(buf, c.expect) << c.text << " / " << c.searched;
    }
    // The sized form refuses a result that does not fit and changes nothing.
    char small[8] = "a-b";
    // "a1234b" takes 7 of the 8 bytes with its terminator. The next replacement would need 9, so
    // it is refused.
    EXPECT_EQ(g_StrRep(small, sizeof small, "-", "1234"), 1);
    EXPECT_STREQ(small, "a1234b");
    EXPECT_EQ(g_StrRep(small, sizeof small, "1", "xyz"), 0);
    EXPECT_STREQ(small, "a1234b");
    EXPECT_EQ(g_StrRep(small, sizeof small, "q", "x"), 0);
    EXPECT_EQ(g_StrRep(nullptr, 8, "q", "x"), 0);
    g_StrRep(nullptr, "q", "x");
}

TEST(StrTest, ValidInput) {
    // The length must stay below limit: four characters fail a limit of 4, three pass. High bytes
    // are judged by value: 0xA1 and 0xFF pass, 0x80 and 0xAF do not.
    struct Case {
        const char* text;
        int limit;
        int expect;
    } cases[] = {
        {"Player01", 32, 1}, {"Pl ayer", 32, 0},  {"Pl_ayer", 32, 0}, {"", 32, 0},
        {nullptr, 32, 0},    {"abcd", 4, 0},      {"abc", 4, 1},      {"\xA1\xB5\xC6\xFF", 32, 1},
        {"a\xAF", 32, 0},    {"a\x80", 32, 0},    {"abc!", 32, 0},    {"a.b", 32, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(g_IsValidInput(c.text, c.limit), c.expect) << (c.text ? c.text : "null");
}

}  // namespace
