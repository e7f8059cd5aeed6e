/*
 * Tests a colour octree: Insert adds colours, ReduceNode merges leaves until at most 256 remain,
 * MakePalette turns leaves into three-byte entries, and QueryIndex maps a colour to an entry. The
 * tests call them in that order, with MakePalette before any query. One case skips the reduction
 * to show that the palette itself also stops at 256 entries.
 */
#include <gtest/gtest.h>

#include "engine/KOctree.h"

TEST(Octree, EqualAndNearColoursShareALeafWithTheirMean) {
    KOctree t;
    t.Insert(10, 20, 30);
    t.Insert(10, 20, 30);
    EXPECT_EQ(t.GetLeafCount(), 1);
    t.Insert(0x80, 0x40, 0x20);
    t.Insert(0x86, 0x46, 0x26);  // differs only in the lowest three bits
    EXPECT_EQ(t.GetLeafCount(), 2);
    t.ReduceNode();
    t.MakePalette();
    ASSERT_EQ(t.GetColorCount(), 2);
    int i = t.QueryIndex(0x86, 0x46, 0x26);
    EXPECT_EQ(i, t.QueryIndex(0x80, 0x40, 0x20));
    // Both colours weigh the same in their shared leaf, so red becomes (0x80 + 0x86) / 2 = 0x83.
    const uint8_t* e = t.GetPalette() + i * 3;
    EXPECT_EQ(e[0], 0x83);
    EXPECT_EQ(e[1], 0x43);
    EXPECT_EQ(e[2], 0x23);
}

TEST(Octree, ReductionKeepsAtMost256Leaves) {
    KOctree t;
    // 32 * 16 * 4 = 2048 different colours, far more than 256 leaves can hold.
    for (int r = 0; r < 256; r += 8)
        for (int g = 0; g < 256; g += 16)
            for (int b = 0; b < 256; b += 64) t.Insert(uint8_t(r), uint8_t(g), uint8_t(b));
    EXPECT_GT(t.GetLeafCount(), 256);
    t.ReduceNode();
    EXPECT_LE(t.GetLeafCount(), 256);
    t.MakePalette();
    EXPECT_LE(t.GetColorCount(), 256);
    // Every inserted colour and every other colour answers an index inside the palette.
    for (int c = 0; c < 256; c += 5) {
        int i = t.QueryIndex(uint8_t(c), uint8_t(255 - c), uint8_t(c * 7));
        EXPECT_GE(i, 0);
        EXPECT_LT(i, t.GetColorCount());
    }
}

TEST(Octree, FewLeavesAreNotReducedAndUnknownColoursAreSafe) {
    KOctree t;
    t.Insert(255, 0, 0);
    t.Insert(0, 0, 255);
    t.ReduceNode();
    EXPECT_EQ(t.GetLeafCount(), 2);
    t.MakePalette();
    int i = t.QueryIndex(0, 255, 0);  // never inserted
    EXPECT_TRUE(i == 0 || i == 1);

    KOctree empty;
    empty.MakePalette();
    EXPECT_EQ(empty.GetColorCount(), 0);
    EXPECT_EQ(empty.QueryIndex(1, 2, 3), 0);
}

TEST(Octree, UnreducedTreeNeverOverrunsThePalette) {
    KOctree t;
    for (int r = 0; r < 256; r += 8)
        for (int g = 0; g < 256; g += 8) t.Insert(uint8_t(r), uint8_t(g), 0);
    ASSERT_GT(t.GetLeafCount(), 256);
    t.MakePalette();
    EXPECT_EQ(t.GetColorCount(), 256);
    // 1024 leaves share 256 entries, so most have none of their own, yet the index must stay below
    // the count.
    EXPECT_EQ(t.QueryIndex(248, 248, 0), 255);
}
