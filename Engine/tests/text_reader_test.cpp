/*
 * Checks the two cursor-based readers that pick integers and separators out of text. Both take the
 * address of a pointer and move it, so a caller alternates them to walk a list, and each test
 * compares the returned value and the place where the cursor stops.
 */
#include <gtest/gtest.h>

#include "engine/KTextReader.h"

namespace {

TEST(TextReader, ReadsAList) {
    const char* text = "12, -3,4";
    const char* p = text;
    EXPECT_EQ(KVD_StringGetInt(&p, 99), 12);
    EXPECT_TRUE(KVD_StringSkipSymbol(&p, ','));
    EXPECT_EQ(KVD_StringGetInt(&p, 99), -3);
    EXPECT_TRUE(KVD_StringSkipSymbol(&p, ','));
    EXPECT_EQ(KVD_StringGetInt(&p, 99), 4);
    EXPECT_EQ(*p, 0);
    EXPECT_FALSE(KVD_StringSkipSymbol(&p, ','));
    // At the terminator there are no digits, so the caller's default 99 comes back and the cursor
    // stays.
    EXPECT_EQ(KVD_StringGetInt(&p, 99), 99);
    EXPECT_FALSE(KVD_StringSkipSymbol(&p, 0)) << "never steps past the end";
    EXPECT_EQ(*p, 0);
}

TEST(TextReader, GetIntCases) {
    // A lone "-" gives the default, yet the sign stays consumed (rest 1). 99999999999 less 23 *
    // 2^32 is 1215752191.
    const struct {
        const char* text;
        int value;
        int rest;  // where the cursor stops
    } cases[] = {
        {"  -  7x", -7, 6}, {"x", 5, 0},         {"-", 5, 1},         {"  ", 5, 2},
        {"0", 0, 1},        {"007,", 7, 3},      {"\t\n42 ", 42, 4},  {"+3", 5, 0},
        {"2147483647", 2147483647, 10},          {"-2147483648", -2147483647 - 1, 11},
        {"99999999999", 1215752191, 11},  // wraps around; no overflow trap
    };
    for (const auto& c : cases) {
        const char* p = c.text;
        EXPECT_EQ(KVD_StringGetInt(&p, 5), c.value) << c.text;
        EXPECT_EQ(p - c.text, c.rest) << c.text;
    }
    const char* null = nullptr;
    EXPECT_EQ(KVD_StringGetInt(&null, 8), 8);
    EXPECT_EQ(KVD_StringGetInt(static_cast<const char**>(nullptr), 8), 8);

    char writable[] = " 31 ;";
    char* w = writable;
    EXPECT_EQ(KVD_StringGetInt(&w, 0), 31);
    EXPECT_TRUE(KVD_StringSkipSymbol(&w, ';'));
}

TEST(TextReader, SkipSymbolLeavesTheCursorOnAnOtherCharacter) {
    const char* text = "   ; x";
    const char* p = text;
    EXPECT_FALSE(KVD_StringSkipSymbol(&p, ','));
    // Leading blanks are consumed even when the symbol does not match.
    EXPECT_EQ(p, text + 3);
    EXPECT_TRUE(KVD_StringSkipSymbol(&p, ';'));
    EXPECT_EQ(p, text + 4);
    const char* null = nullptr;
    EXPECT_FALSE(KVD_StringSkipSymbol(&null, ','));
    EXPECT_FALSE(KVD_StringSkipSymbol(static_cast<const char**>(nullptr), ','));
}

}  // namespace
