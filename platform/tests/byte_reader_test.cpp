/*
 * Checks that ByteReader gives back what ByteWriter wrote, that a read or count beyond the data
 * yields zeros and a lasting failure instead of stray bytes, and that the Win32 position macros
 * keep signs.
 */
#include <gtest/gtest.h>

#include "platform/ByteReader.h"
#include "platform/Win32Defs.h"

using plat::ByteReader;
using plat::ByteWriter;

TEST(ByteReader, ReadsLittleEndianFieldsAndStopsAtTheEnd) {
    ByteWriter w;
    w.u8(0xAB).u16(0x1234).u32(0xDEADBEEF).i32(-2).fixedString("abc", 6);
    ByteReader r(w.buffer());
    EXPECT_EQ(r.u8(), 0xAB);
    EXPECT_EQ(r.u16(), 0x1234);
    EXPECT_EQ(r.u32(), 0xDEADBEEFu);
    EXPECT_EQ(r.i32(), -2);
    EXPECT_EQ(r.fixedString(6), "abc");
    EXPECT_TRUE(r.ok());
    EXPECT_TRUE(r.atEnd());
    // Past the end: zero and failed, and failure sticks.
    EXPECT_EQ(r.u8(), 0);
    EXPECT_FALSE(r.ok());
    EXPECT_FALSE(r.seek(0));
}

TEST(ByteReader, PartialFieldFailsWithoutReadingPastTheData) {
    const uint8_t three[3] = {1, 2, 3};
    ByteReader r(three, 3);
    EXPECT_EQ(r.u32(), 0u);
    EXPECT_FALSE(r.ok());
    ByteReader r2(three, 3);
    uint8_t out[4] = {9, 9, 9, 9};
    EXPECT_FALSE(r2.bytes(out, 4));
    EXPECT_EQ(out[0], 0);  // zero-filled on failure
}

TEST(ByteReader, SubReadersAndCountsAreBounded) {
    std::vector<uint8_t> d(16, 7);
    ByteReader r(d);
    EXPECT_TRUE(r.sub(8, 8).ok());
    EXPECT_FALSE(r.sub(8, 9).ok());
    // Offset plus length would wrap around to 1 here and in the next line, so a bounds check that
    // simply added them would accept both.
    EXPECT_FALSE(r.sub(SIZE_MAX, 2).ok());
    EXPECT_FALSE(r.sub(2, SIZE_MAX).ok());

    ByteWriter w;
    w.u32(0xFFFFFFFF).zeros(8);
    ByteReader c(w.buffer());
    uint32_t n = 1;
    // A refused count also resets n, here from 1 to 0, so a loop over n does nothing. The count of
    // 2 below fits exactly: two items of 4 bytes in the 8 that follow.
    EXPECT_FALSE(c.count32(n, 4, 1000));
    EXPECT_EQ(n, 0u);

    ByteWriter w2;
    w2.u32(2).zeros(8);
    ByteReader c2(w2.buffer());
    EXPECT_TRUE(c2.count32(n, 4, 1000));
    EXPECT_EQ(n, 2u);
}

TEST(ByteReader, NullDataIsEmpty) {
    ByteReader r(nullptr, 100);
    EXPECT_EQ(r.size(), 0u);
    EXPECT_EQ(r.view(1), nullptr);
    EXPECT_FALSE(r.ok());
}

TEST(Win32Defs, PackedMousePositionsKeepTheirSign) {
    // -5 is stored in 16 bits as 0xFFFB, so reading it back must extend the sign.
    LPARAM lp = MAKE_POS_LPARAM(-5, 700);
    EXPECT_EQ(GET_X_LPARAM(lp), -5);
    EXPECT_EQ(GET_Y_LPARAM(lp), 700);
    EXPECT_EQ(LOWORD(0x12345678u), 0x5678);
    EXPECT_EQ(HIWORD(0x12345678u), 0x1234);
}
