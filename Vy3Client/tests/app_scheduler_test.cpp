// The main loop's pace on a fake clock: ticks with catch-up and skip-ahead,
// frames aligned to whole paint periods.
#include <gtest/gtest.h>

#include "app/KFrameScheduler.h"

namespace {

struct CountingSink : KFrameScheduler::Sink {
    bool Tick() override {
        ++ticks;
        return ticks <= stopAfter;
    }
    int ticks = 0;
    int stopAfter = 1 << 30;
};

TEST(TickScheduler, RunsEveryMissedTickUpTo1800Behind) {
    KFrameScheduler s;
    CountingSink sink;
    EXPECT_TRUE(s.RunTicks(0, sink));
    EXPECT_EQ(sink.ticks, 0);
    EXPECT_TRUE(s.RunTicks(1000, sink));
    EXPECT_EQ(sink.ticks, 18);
    EXPECT_EQ(s.GetTickCount(), 18u);
    // A 50-second pause: every one of the 900 ticks runs in one call.
    EXPECT_TRUE(s.RunTicks(51000, sink));
    EXPECT_EQ(sink.ticks, 918);
    EXPECT_EQ(s.GetTickCount(), 918u);
}

TEST(TickScheduler, SkipsAheadWhenFarBehind) {
    KFrameScheduler s;
    CountingSink sink;
    // 200 seconds: 3600 ticks due, more than 1800 behind: one tick, then the jump.
    EXPECT_TRUE(s.RunTicks(200000, sink));
    EXPECT_EQ(sink.ticks, 1);
    EXPECT_EQ(s.GetTickCount(), 3600u);
    // Exactly 1800 behind still catches up tick by tick.
    CountingSink sink2;
    EXPECT_TRUE(s.RunTicks(300000, sink2));
    EXPECT_EQ(s.GetTickCount(), 5400u);
    EXPECT_EQ(sink2.ticks, 1800);
}

TEST(TickScheduler, DueTicksUseSixtyFourBitProductsAndStopWithoutAWorld) {
    EXPECT_EQ(KFrameScheduler::DueTicks(0xFFFFFFFFu), static_cast<uint32_t>(0xFFFFFFFFull * 18 / 1000));
    EXPECT_EQ(KFrameScheduler::DueTicks(55), 0u);
    EXPECT_EQ(KFrameScheduler::DueTicks(56), 1u);
    KFrameScheduler s;
    CountingSink sink;
    sink.stopAfter = 2;
    EXPECT_FALSE(s.RunTicks(1000, sink));
    EXPECT_EQ(s.GetTickCount(), 2u);
}

TEST(PaintScheduler, PaintsWhenMoreThanAPeriodPassedAndAlignsToPeriods) {
    KFrameScheduler s;
    s.SetPaintFps(60);
    EXPECT_FALSE(s.PaintDue(16));  // 16 x 60 = 960
    EXPECT_TRUE(s.PaintDue(17));   // 17 x 60 = 1020
    EXPECT_EQ(s.GetLastPaintTime(), 16u);  // floor(1 x 16.67)
    EXPECT_FALSE(s.PaintDue(32));
    EXPECT_TRUE(s.PaintDue(40));
    EXPECT_EQ(s.GetLastPaintTime(), 33u);  // floor(2 x 16.67)
    EXPECT_TRUE(s.PaintDue(1000));
    // 60 periods of the single-precision 16.666666 ms fall just short of 1000.
    EXPECT_EQ(s.GetLastPaintTime(), 999u);
}

TEST(PaintScheduler, RateBelowOneCountsAsOne) {
    KFrameScheduler s;
    for (int fps : {0, -5}) {
        s.SetPaintFps(fps);
        EXPECT_EQ(s.GetPaintFps(), 1);
    }
    s.Reset();
    EXPECT_FALSE(s.PaintDue(1000));
    EXPECT_TRUE(s.PaintDue(1001));
    EXPECT_EQ(s.GetLastPaintTime(), 1000u);
}

}  // namespace
