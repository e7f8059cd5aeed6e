// Directions, their step tables and the frame animation counter.
#include <gtest/gtest.h>

#include <cmath>

#include "core/WorldModules.h"
#include "npc/KFrameAnim.h"
#include "npc/KNpcDir.h"
#include "npc/KNpcGridLink.h"
#include "support/ScopedOverride.h"

namespace {

// The angle of direction d is 2 * pi * d / 64, with the sine negated: direction 0 steps toward +y
// and 16 toward -x. Rounding is toward zero for both signs, so 1019.07 is stored as 1019.
TEST(NpcDirection, StepTablesFollowTheCosineAndSineOfEveryDirection) {
    for (int d = 0; d < 64; ++d) {
        const double a = 2 * M_PI * d / 64;
        EXPECT_EQ(g_DirCosTable[d], int(std::trunc(1024 * std::cos(a)))) << d;
        EXPECT_EQ(g_DirSinTable[d], int(std::trunc(-1024 * std::sin(a)))) << d;
    }
    // The four axes exactly.
    EXPECT_EQ(g_DirCosTable[0], 1024);
    EXPECT_EQ(g_DirSinTable[16], -1024);
    EXPECT_EQ(g_DirCosTable[32], -1024);
    EXPECT_EQ(g_DirSinTable[48], 1024);
    EXPECT_EQ(g_DirCosTable[16], 0);
    EXPECT_EQ(g_DirSinTable[32], 0);
}

TEST(NpcDirection, CurveValueIsRangeChecked) {
    EXPECT_EQ(g_NpcCurveValue(g_DirCosTable, 0), 1024);
    EXPECT_EQ(g_NpcCurveValue(g_DirCosTable, 63), 1019);
    // -1 can mark a bad index because no table entry has that value: the smallest nonzero step is
    // 100 in size.
    EXPECT_EQ(g_NpcCurveValue(g_DirCosTable, 64), -1);
    EXPECT_EQ(g_NpcCurveValue(g_DirCosTable, -1), -1);
    // With a count of 8 the index is scaled to the 64 entries: 4 * 64 / 8 = 32. A count of zero
    // gives -1 as well.
    EXPECT_EQ(g_NpcCurveValue(g_DirCosTable, 4, 8), g_DirCosTable[32]);
    EXPECT_EQ(g_NpcCurveValue(g_DirCosTable, 0, 0), -1);
    EXPECT_EQ(g_DirStepX(64), 0);
    EXPECT_EQ(g_DirStepY(-1), 0);
}

TEST(NpcDirection, DirectionIndexOnTheAxes) {
    // (100, 0) has s = 0, and the first entry below 0 is index 17, so n = 16 and the right half
    // gives 63 - 16 = 47, not 48.
    struct Case {
        int x2, y2, dir;
    } cases[] = {{0, 100, 0}, {100, 0, 47}, {-100, 0, 16}, {0, -100, 31}};
    for (const auto& c : cases) EXPECT_EQ(g_GetDirIndex(0, 0, c.x2, c.y2), c.dir) << c.x2 << "," << c.y2;
    EXPECT_EQ(g_GetDirIndex(5, 5, 5, 5), -1);
    // Far apart points do not overflow.
    EXPECT_EQ(g_GetDirIndex(-2000000000, 0, 2000000000, 0), 47);
}

TEST(NpcDirection, DirectionIndexFollowsTheFormulaEverywhere) {
    // For every direction, a point far along its step lands on that
    // direction (or its neighbour where the table's rounding falls between).
    for (int d = 0; d < 64; ++d) {
        const int x = g_DirSinTable[d] * 10, y = g_DirCosTable[d] * 10;
        const int got = g_GetDirIndex(0, 0, x, y);
        const int diff = std::abs(got - d);
        // A difference of 63 is the step between the neighbours 0 and 63 across the wrap.
        EXPECT_TRUE(diff <= 1 || diff == 63) << d << " -> " << got;
        // The formula: s = dy * 1024 / distance; n = first index whose y
        // step is below s, minus one; n on the left half, 63 - n otherwise.
        const int dist = int(std::sqrt(float(int64_t(x) * x + int64_t(y) * y)));
        // The limit keeps n from becoming -1: entry 0 is 1024, so with s at most 1024 the search
        // cannot stop at index 0.
        const int s = std::clamp(int(int64_t(y) * 1024 / dist), -1024, 1024);
        // Stays 31 when no entry is below s, as for s = -1024 straight toward -y.
        int n = 31;
        for (int i = 0; i < 32; ++i)
            if (g_DirCosTable[i] < s) {
                n = i - 1;
                break;
            }
        EXPECT_EQ(got, x < 1 ? n : 63 - n) << d;
    }
}

// The tests set link.frame by hand as the animation clock. link is declared before the override,
// so it exists before its address is put in the slot and outlives it.
class FrameAnim : public ::testing::Test {
protected:
    KNpcGridLink link;
    ScopedOverride<KNpcLink*> linkSlot_{g_Modules.mapView, &link};
};

TEST_F(FrameAnim, DirectionsPickTheirFramesAndLeaveTheRemainderAlone) {
    KFrameAnim a;
    // 10 / 4 leaves 2 frames for each direction, which start at 0, 2, 4 and 6.
    a.Set("\\spr\\a.spr", 10, 4, 12, 0);  // 2 frames a direction
    EXPECT_EQ(a.FramesPerDir(), 2);
    for (int d64 = 0; d64 < 64; ++d64) {
        a.SetDirection(d64);
        EXPECT_GE(a.m_nFrame, 0);
        EXPECT_LT(a.m_nFrame, 8) << "frames 8 and 9 belong to no direction";
    }
    // Eight directions: 60..63 and 0..3 give index 0.
    KFrameAnim b;
    b.Set("\\spr\\b.spr", 16, 8, 8, 0);
    for (int d64 : {60, 61, 62, 63, 0, 1, 2, 3}) {
        // Turns away first, so that the next call has to select index 0 itself.
        b.SetDirection(32);
        b.SetDirection(d64);
        EXPECT_EQ(b.m_nDir, 0) << d64;
    }
    // 4 is the first direction past index 0's range; index 1 starts at frame 1 * 2.
    b.SetDirection(4);
    EXPECT_EQ(b.m_nDir, 1);
    EXPECT_EQ(b.m_nFrame, 2);
    const int dir = b.m_nDir;
    EXPECT_EQ(b.SetDirection(64), 0);
    EXPECT_EQ(b.m_nDir, dir);
    EXPECT_EQ(b.SetDirection(5), 1) << "already selected";
}

TEST_F(FrameAnim, SameFileOnlyRestartsTheClock) {
    KFrameAnim a;
    link.frame = 100;
    a.Set("\\spr\\a.spr", 16, 8, 8, 0);
    link.frame = 150;
    // The name is unchanged, so the new counts are ignored and only the start time moves to 150.
    a.Set("\\spr\\a.spr", 40, 2, 3, 0);
    EXPECT_EQ(a.m_nFrames, 16);
    EXPECT_EQ(a.m_nDirs, 8);
    EXPECT_EQ(a.m_uStart, 150u);
    a.Set("", 1, 1, 1, 0);
    EXPECT_FALSE(a.IsValid());
    a.Set(nullptr, 1, 1, 1, 0);
    // Bad counts from data are brought into range.
    a.Set("\\spr\\c.spr", 0, 0, 0, 0);
    EXPECT_EQ(a.m_nDirs, 1);
    EXPECT_EQ(a.m_nFrames, 1);
    // 500 directions are cut to 64, then 3 frames are raised to 64 so that each direction has at
    // least one.
    a.Set("\\spr\\d.spr", 3, 500, 0, 0);
    EXPECT_EQ(a.m_nDirs, 64);
    EXPECT_EQ(a.m_nFrames, 64);
}

TEST_F(FrameAnim, TimedUpdateShowsTheFrameOfTheElapsedTime) {
    KFrameAnim a;
    link.frame = 10;
    a.Set("\\spr\\a.spr", 12, 2, 12, 0);  // 6 frames a direction
    a.SetDirIndex(1);
    // 5 of 12 ticks have passed: 5 * 6 / 12 gives 2, counted from direction 1's first frame, 6.
    link.frame = 15;
    EXPECT_EQ(a.Update(0), 1);
    EXPECT_EQ(a.m_nFrame, 6 + 2);
    link.frame = 40;
    a.Update(0);
    EXPECT_EQ(a.m_nFrame, 11) << "holds the last frame without loop";
    // The cycle is over: without loop nothing advances and the result is 0; with loop it restarts
    // at frame 6 and at the present time.
    EXPECT_EQ(a.UpdateTimed(0), 0);
    EXPECT_EQ(a.UpdateTimed(1), 1);
    EXPECT_EQ(a.m_nFrame, 6);
    EXPECT_EQ(a.m_uStart, 40u);
    // A zero cycle time is no division by zero.
    a.Set("\\spr\\z.spr", 4, 1, 0, 0);
    EXPECT_EQ(a.Update(1), 1);
    KFrameAnim none;
    none.m_szFile[0] = 0;
    EXPECT_EQ(none.Update(1), 0);
}

TEST_F(FrameAnim, StepForwardAndBackWrapInsideTheDirection) {
    KFrameAnim a;
    link.frame = 1;
    a.Set("\\spr\\a.spr", 8, 2, 2, 0);
    a.SetDirIndex(1);  // frames 4..7
    for (int i = 0; i < 3; ++i) {
        // The clock has to move before each step, since one tick counts for one step only.
        ++link.frame;
        a.StepForward(1);
    }
    EXPECT_EQ(a.m_nFrame, 7);
    EXPECT_TRUE(a.IsLastFrame());
    ++link.frame;
    EXPECT_EQ(a.StepForward(1), 1);
    EXPECT_EQ(a.m_nFrame, 4);
    EXPECT_EQ(a.StepForward(0), 1) << "same frame counted once";
    a.SetFrame(7);
    ++link.frame;
    // Without loop the last frame is held and 0 returned, where loop wrapped to 4.
    EXPECT_EQ(a.StepForward(0), 0);
    EXPECT_EQ(a.m_nFrame, 7);

    a.SetFrame(4);
    link.frame += 2;
    // Step goes backward: once the cycle time of 2 has passed, frame 4, the direction's first,
    // wraps to its last, 7.
    EXPECT_EQ(a.Step(1), 1);
    EXPECT_EQ(a.m_nFrame, 7);
    EXPECT_EQ(a.Step(1), 0) << "not before the cycle time";
    a.SetFrame(100);
    EXPECT_EQ(a.m_nFrame, 7) << "frames outside the sprite are ignored";
}

}  // namespace
