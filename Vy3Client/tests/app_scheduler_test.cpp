// The main loop's pace on a fake clock: ticks with catch-up and skip-ahead,
// one frame in each paint period.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/KFrameScheduler.h"

namespace {

// Each tick takes tickMs of the fake timer (0: ticks take no time).
struct CountingSink : KFrameScheduler::Sink {
    bool Tick() override {
        ++ticks;
        clock += tickMs;
        return ticks <= stopAfter;
    }
    uint32_t Now() override { return clock; }
    int ticks = 0;
    int stopAfter = 1 << 30;
    uint32_t clock = 0;
    uint32_t tickMs = 0;
};

// A pass of the loop starting at `now` on the sink's timer.
bool RunAt(KFrameScheduler& s, CountingSink& sink, uint32_t now) {
    sink.clock = now;
    return s.RunTicks(now, sink);
}

TEST(TickScheduler, RunsEveryMissedTickUpTo1800Behind) {
    KFrameScheduler s;
    CountingSink sink;
    EXPECT_TRUE(RunAt(s, sink, 0));
    EXPECT_EQ(sink.ticks, 0);
    EXPECT_TRUE(RunAt(s, sink, 1000));
    EXPECT_EQ(sink.ticks, 18);
    EXPECT_EQ(s.GetTickCount(), 18u);
    // A 50-second pause: every one of the 900 ticks runs in one call.
    EXPECT_TRUE(RunAt(s, sink, 51000));
    EXPECT_EQ(sink.ticks, 918);
    EXPECT_EQ(s.GetTickCount(), 918u);
}

TEST(TickScheduler, SkipsAheadWhenFarBehind) {
    KFrameScheduler s;
    CountingSink sink;
    // 200 seconds: 3600 ticks due, more than 1800 behind: one tick, then the jump.
    EXPECT_TRUE(RunAt(s, sink, 200000));
    EXPECT_EQ(sink.ticks, 1);
    EXPECT_EQ(s.GetTickCount(), 3600u);
    // Exactly 1800 behind still catches up tick by tick.
    CountingSink sink2;
    EXPECT_TRUE(RunAt(s, sink2, 300000));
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
    EXPECT_FALSE(RunAt(s, sink, 1000));
    EXPECT_EQ(s.GetTickCount(), 2u);
}

// The main loop on the fake timer: ticks, then the paint if one is due.
// Returns the longest time between two paints.
uint32_t LongestPaintGap(KFrameScheduler& s, CountingSink& sink, uint32_t untilMs) {
    uint32_t lastPaint = sink.clock, longest = 0;
    while (sink.clock < untilMs) {
        const uint32_t passStart = sink.clock;
        EXPECT_TRUE(s.RunTicks(passStart, sink));
        if (s.PaintDue(sink.clock)) {
            longest = std::max(longest, sink.clock - lastPaint);
            lastPaint = sink.clock;
        }
        if (sink.clock == passStart) ++sink.clock;  // idle: the timer moves on
    }
    return longest;
}

TEST(TickScheduler, LongTicksCatchUpOverSeveralFramesAndEveryTickRuns) {
    struct Case {
        int fps;
        uint32_t tickMs;
        uint32_t stallMs;  // the loop was held up this long before
    };
    // Ticks shorter than their 55.6 ms: the backlog of a stall is worked
    // off between frames; ticks of 40 ms cannot leave room for a frame
    // every period, but one frame still follows every tick.
    const Case cases[] = {{60, 10, 5000}, {60, 20, 2000}, {30, 40, 3000}, {60, 0, 50000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fps << " fps, ticks of " << c.tickMs << " ms, stall " << c.stallMs);
        KFrameScheduler s;
        s.SetPaintFps(c.fps);
        CountingSink sink;
        sink.tickMs = c.tickMs;
        sink.clock = c.stallMs;
        const uint32_t period = 1000u / static_cast<uint32_t>(c.fps);
        const uint32_t gap = LongestPaintGap(s, sink, c.stallMs + 60000);
        // A frame at least every period plus the tick that crossed it.
        EXPECT_LE(gap, period + 1 + std::max(c.tickMs, period));
        // No tick was dropped: the world is where the timer says (but for
        // one that fell due while the last ran).
        EXPECT_GE(s.GetTickCount() + 1, KFrameScheduler::DueTicks(sink.clock));
        EXPECT_EQ(sink.ticks, static_cast<int>(s.GetTickCount()));
    }
}

TEST(TickScheduler, ABacklogFallsBehindOnlyWhileTicksAreSlowerThanTheTimer) {
    KFrameScheduler s;
    s.SetPaintFps(60);
    CountingSink sink;
    sink.tickMs = 80;  // slower than the 55.6 ms a tick may take
    const uint32_t gap = LongestPaintGap(s, sink, 20000);
    EXPECT_LE(gap, 80u + 17u);
    EXPECT_LT(s.GetTickCount(), KFrameScheduler::DueTicks(sink.clock));
    // Quick ticks again: the backlog is worked off and the count is exact.
    sink.tickMs = 1;
    LongestPaintGap(s, sink, sink.clock + 60000);
    EXPECT_GE(s.GetTickCount() + 1, KFrameScheduler::DueTicks(sink.clock));
    EXPECT_EQ(sink.ticks, static_cast<int>(s.GetTickCount()));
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
                RunAt(s, sink, now);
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

// Sleeping until the next paint (at most 20 ms): every paint comes at the
// millisecond a polling loop paints it, every tick runs, none later than the
// bound or the next frame, and the loop wakes no more than once a frame (or
// once per bound at low rates), not for the ticks between frames.
TEST(IdleWait, SleepingUntilThePaintRunsTheTicksWithTheFrames) {
    for (int fps : {1, 24, 60, 144}) {
        SCOPED_TRACE(testing::Message() << fps << " fps");
        auto run = [&](bool frameWaits, std::vector<uint32_t>* paints, std::vector<uint32_t>* ticks) {
            KFrameScheduler s;
            s.SetPaintFps(fps);
            CountingSink sink;
            uint32_t wakes = 0;
            for (uint32_t now = 0; now < 20000;) {
                const uint32_t before = s.GetTickCount();
                RunAt(s, sink, now);
                for (uint32_t t = before; t < s.GetTickCount(); ++t) ticks->push_back(now);
                const bool paint = s.PaintDue(now);
                if (paint) paints->push_back(now);
                ++wakes;
                const uint32_t wait = frameWaits ? std::min(s.MsUntilPaint(now), 20u) : 1;
                if (frameWaits && (paint || before != s.GetTickCount())) EXPECT_GT(wait, 0u) << now;
                now += std::max(wait, 1u);
            }
            return wakes;
        };
        std::vector<uint32_t> polledPaints, polledTicks, paints, ticks;
        run(false, &polledPaints, &polledTicks);
        const uint32_t wakes = run(true, &paints, &ticks);
        EXPECT_EQ(paints, polledPaints);
        ASSERT_EQ(ticks.size(), polledTicks.size());
        for (size_t i = 0; i < ticks.size(); ++i) {
            EXPECT_GE(ticks[i], polledTicks[i]) << i;
            EXPECT_LE(ticks[i], polledTicks[i] + 20) << i;
        }
        EXPECT_LE(wakes, paints.size() + (fps >= 50 ? 1 : 20000 / 20 + 1));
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
    RunAt(s, sink, 56);
    EXPECT_EQ(s.MsUntilDue(56), 0u);  // the paints of periods 2 and 3 still wait
    EXPECT_TRUE(s.PaintDue(56));
    EXPECT_EQ(s.MsUntilDue(56), 11u);  // period 4 ends at 66.67 ms
    // The wait for the paint passes over the tick due at 111.11 ms.
    EXPECT_TRUE(s.PaintDue(101));
    EXPECT_EQ(s.MsUntilDue(101), 11u);
    EXPECT_EQ(s.MsUntilPaint(101), 16u);  // period 7 ends at 116.67 ms
    EXPECT_EQ(s.MsUntilPaint(117), 0u);
}

}  // namespace
