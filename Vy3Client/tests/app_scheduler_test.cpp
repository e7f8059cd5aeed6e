// The main loop's pace on a fake clock: ticks with catch-up and skip-ahead,
// one frame in each paint period.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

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

TEST(PaintScheduler, PaintsOncePerPeriodOnTheExactGrid) {
    KFrameScheduler s;
    s.SetPaintFps(60);
    EXPECT_TRUE(s.PaintDue(0)) << "the first frame is due at once";
    EXPECT_EQ(s.GetLastPaintTime(), 0u);
    EXPECT_FALSE(s.PaintDue(16));  // 16 x 60 = 960: the first period has not ended
    EXPECT_TRUE(s.PaintDue(17));
    EXPECT_EQ(s.GetLastPaintTime(), 16u);  // floor(16.67)
    EXPECT_FALSE(s.PaintDue(18));
    // The second period ends at 33.33 ms: 33 is still inside it.
    EXPECT_FALSE(s.PaintDue(33));
    EXPECT_TRUE(s.PaintDue(34));
    EXPECT_EQ(s.GetLastPaintTime(), 33u);
    // A boundary reached exactly has not been passed.
    EXPECT_TRUE(s.PaintDue(1000));
    EXPECT_EQ(s.GetLastPaintTime(), 983u);  // floor(59 x 16.67)
    EXPECT_TRUE(s.PaintDue(1001));
    EXPECT_EQ(s.GetLastPaintTime(), 1000u);
}

// A simulated clock polled the way the main loop polls it (every millisecond,
// or in uneven steps shorter than a period): the count over a long run is the
// configured rate, with no paint lost or added however long it runs.
TEST(PaintScheduler, HoldsTheConfiguredRateWithoutDrift) {
    struct Case {
        int fps;
        uint32_t maxStepMs;
    };
    const Case cases[] = {{1, 1}, {24, 1}, {30, 7}, {60, 1}, {60, 16}, {75, 5}, {144, 6}, {1000, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fps << " fps, steps up to " << c.maxStepMs << " ms");
        KFrameScheduler s;
        s.SetPaintFps(c.fps);
        const uint32_t runMs = 200000;
        uint32_t now = 0, rng = 12345, paints = 0, lastPaintAt = 0;
        uint32_t shortestGap = 0xFFFFFFFFu;
        while (now < runMs) {
            rng = rng * 1103515245u + 12345u;
            now += 1 + (rng >> 16) % c.maxStepMs;
            if (!s.PaintDue(now)) continue;
            if (paints) shortestGap = std::min(shortestGap, now - lastPaintAt);
            lastPaintAt = now;
            ++paints;
        }
        // One at once, then one at the end of each period.
        const uint64_t expected = 1 + static_cast<uint64_t>(now) * static_cast<uint64_t>(c.fps) / 1000;
        EXPECT_LE(paints, expected);
        EXPECT_GE(paints + 1, expected);
        // Never two paints inside one period, even with a millisecond's jitter.
        if (c.maxStepMs == 1) EXPECT_GE(shortestGap, 1000u / static_cast<uint32_t>(c.fps));
    }
}

TEST(PaintScheduler, ALateFramePaintsOnceAndKeepsTheGrid) {
    KFrameScheduler s;
    s.SetPaintFps(60);
    EXPECT_TRUE(s.PaintDue(17));
    // The loop was held up for a quarter of a second: one paint, no burst.
    EXPECT_TRUE(s.PaintDue(270));
    EXPECT_EQ(s.GetLastPaintTime(), 266u);  // floor(16 x 16.67)
    for (uint32_t t = 271; t <= 283; ++t) EXPECT_FALSE(s.PaintDue(t)) << t;
    EXPECT_TRUE(s.PaintDue(284));  // the 17th period ended at 283.33
}

TEST(PaintScheduler, RateBelowOneCountsAsOneAndAClockWrapResumesPainting) {
    KFrameScheduler s;
    for (int fps : {0, -5}) {
        s.SetPaintFps(fps);
        EXPECT_EQ(s.GetPaintFps(), 1);
    }
    s.Reset();
    EXPECT_TRUE(s.PaintDue(0));
    EXPECT_FALSE(s.PaintDue(1000));
    EXPECT_TRUE(s.PaintDue(1001));
    EXPECT_EQ(s.GetLastPaintTime(), 1000u);

    s.SetPaintFps(60);
    s.Reset();
    EXPECT_TRUE(s.PaintDue(0xFFFFFFF0u));
    EXPECT_TRUE(s.PaintDue(20));  // the 32-bit millisecond clock wrapped
    EXPECT_FALSE(s.PaintDue(30));
    EXPECT_TRUE(s.PaintDue(34));
}

// The idle loop sleeps until the next tick or paint is due: woken at those
// moments only, it paints and ticks at exactly the milliseconds a loop that
// polls every millisecond does.
TEST(IdleWait, SleepingUntilDueMissesNothingAndWakesOnlyWhenDue) {
    for (int fps : {1, 24, 30, 60, 75, 144, 1000}) {
        SCOPED_TRACE(testing::Message() << fps << " fps");
        struct Run {
            std::vector<uint32_t> paints, ticks;
            uint32_t wakes = 0;
        };
        auto run = [&](bool sleep) {
            KFrameScheduler s;
            s.SetPaintFps(fps);
            CountingSink sink;
            Run r;
            for (uint32_t now = 0; now < 20000;) {
                const uint32_t before = s.GetTickCount();
                s.RunTicks(now, sink);
                for (uint32_t t = before; t < s.GetTickCount(); ++t) r.ticks.push_back(now);
                const bool paint = s.PaintDue(now);
                if (paint) r.paints.push_back(now);
                ++r.wakes;
                const uint32_t wait = s.MsUntilDue(now);
                if (paint || before != s.GetTickCount()) EXPECT_GT(wait, 0u) << now;  // all due work was done
                if (!sleep || wait == 0) {
                    ++now;
                    continue;
                }
                // Nothing is due before the moment the wait ends.
                for (uint32_t t = now + 1; t < now + wait; ++t) EXPECT_EQ(s.MsUntilDue(t), now + wait - t) << t;
                now += wait;
            }
            return r;
        };
        const Run polled = run(false), slept = run(true);
        EXPECT_EQ(slept.paints, polled.paints);
        EXPECT_EQ(slept.ticks, polled.ticks);
        // Woken once for each paint or tick moment (they may coincide).
        EXPECT_LE(slept.wakes, slept.paints.size() + slept.ticks.size() + 1);
    }
}

TEST(IdleWait, ADueTickOrPaintMeansNoWait) {
    KFrameScheduler s;
    s.SetPaintFps(60);
    EXPECT_EQ(s.MsUntilDue(0), 0u);  // the first frame is due at once
    EXPECT_TRUE(s.PaintDue(0));
    EXPECT_EQ(s.MsUntilDue(0), 17u);  // the first period ends at 16.67 ms
    EXPECT_EQ(s.MsUntilDue(17), 0u);  // painting is due
    EXPECT_TRUE(s.PaintDue(17));
    EXPECT_EQ(s.MsUntilDue(17), 17u);  // the second period ends at 33.33 ms
    EXPECT_EQ(s.MsUntilDue(56), 0u);   // the first tick is due at 55.56 ms
    CountingSink sink;
    s.RunTicks(56, sink);
    EXPECT_EQ(s.MsUntilDue(56), 0u);  // the paints of periods 2 and 3 still wait
    EXPECT_TRUE(s.PaintDue(56));
    EXPECT_EQ(s.MsUntilDue(56), 11u);  // period 4 ends at 66.67 ms
}

}  // namespace
