#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "engine/KEvent.h"
#include "engine/KMutex.h"
#include "engine/KThread.h"
#include "engine/KTimer.h"

namespace {

struct Handshake {
    KEvent started;
    KEvent proceed;
    std::atomic<int> value{0};
};

void SignalAndWait(void* arg) {
    auto* h = static_cast<Handshake*>(arg);
    h->value = 1;
    h->started.Signal();
    h->proceed.Wait();
    h->value = 2;
}

TEST(ThreadTest, StartsSignalsAndIsJoined) {
    Handshake h;
    KThread t;
    EXPECT_EQ(t.IsRunning(), 0);
    EXPECT_EQ(t.Create(nullptr, &h), 0);
    ASSERT_EQ(t.Create(SignalAndWait, &h), 1);
    h.started.Wait();
    EXPECT_EQ(h.value.load(), 1);
    EXPECT_EQ(t.IsRunning(), 1);                  // the function is running
    EXPECT_EQ(t.Create(SignalAndWait, &h), 0);    // one thread at a time
    h.proceed.Signal();
    t.WaitForExit();
    EXPECT_EQ(t.IsRunning(), 0);
    EXPECT_EQ(h.value.load(), 2);

    // The object can run a thread again once the first has returned.
    h.value = 0;
    ASSERT_EQ(t.Create(SignalAndWait, &h), 1);
    h.started.Wait();
    h.proceed.Signal();
    t.WaitForExit();
    EXPECT_EQ(h.value.load(), 2);
}

void RunUntilStopped(void* arg) {
    auto* self = static_cast<KThread*>(arg);
    while (!self->StopRequested()) std::this_thread::yield();
}

TEST(ThreadTest, DestroyStopsCooperativelyAndDestructorJoins) {
    KThread t;
    ASSERT_EQ(t.Create(RunUntilStopped, &t), 1);
    t.Destroy();
    EXPECT_EQ(t.IsRunning(), 0);
    {
        KThread scoped;
        ASSERT_EQ(scoped.Create(RunUntilStopped, &scoped), 1);
    }  // the destructor asks it to stop and joins; no crash, no leaked thread
}

TEST(EventTest, AutoResetEvent) {
    KEvent e;
    EXPECT_FALSE(e.TimedWait(0));
    EXPECT_FALSE(e.TimedWait(5));
    e.Signal();
    EXPECT_TRUE(e.TimedWait(0));
    EXPECT_FALSE(e.TimedWait(0));  // a successful wait reset it
    e.Signal();
    e.Wait();
    EXPECT_FALSE(e.TimedWait(0));
    e.Signal();
    e.Reset();
    EXPECT_FALSE(e.TimedWait(0));
}

TEST(EventTest, ManualResetEventStaysSignalled) {
    KEvent e(true);
    EXPECT_FALSE(e.TimedWait(0));
    e.Signal();
    EXPECT_TRUE(e.TimedWait(0));
    EXPECT_TRUE(e.TimedWait(0));
    e.Wait();
    e.Reset();
    EXPECT_FALSE(e.TimedWait(0));
    KEvent initially(true, true);
    EXPECT_TRUE(initially.TimedWait(0));
}

TEST(EventTest, WaitWakesOnSignalFromAnotherThread) {
    KEvent e;
    std::thread t([&] { e.Signal(); });
    e.Wait();  // does not return before the signal
    t.join();
    KEvent timed;
    std::thread t2([&] { timed.Signal(); });
    EXPECT_TRUE(timed.TimedWait(60000));
    t2.join();
}

TEST(MutexTest, ReentrantAndScoped) {
    KMutex m;
    EXPECT_EQ(m.Lock(), 1);
    EXPECT_EQ(m.Lock(), 1);  // the holder takes it again
    {
        KAutoMutex inner(&m);
    }
    EXPECT_EQ(m.Unlock(), 1);
    EXPECT_EQ(m.Unlock(), 1);
    KAutoMutex none(nullptr);  // does nothing

    int counter = 0;
    auto work = [&] {
        for (int i = 0; i < 10000; ++i) {
            KAutoMutex lock(&m);
            ++counter;
        }
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    EXPECT_EQ(counter, 20000);
}

class FakeClock : public KTimerClock {
public:
    explicit FakeClock(int64_t frequency) : frequency_(frequency) {}
    int64_t GetCounter() override { return now; }
    int64_t GetFrequency() override { return frequency_; }
    int64_t now = 0;

private:
    int64_t frequency_;
};

TEST(TimerTest, ElapseIntervalAndPassed) {
    FakeClock clock(10000000);  // 10 MHz
    KTimer t(&clock);
    clock.now = 12345678;
    EXPECT_EQ(t.GetElapse(), 1234u);  // before any start: from count 0
    t.Start();
    clock.now += 15999;  // 1.5999 ms: truncated
    EXPECT_EQ(t.GetElapse(), 1u);
    EXPECT_EQ(t.GetElapseFrequency(), 15999u);
    t.Stop();
    clock.now += 1000000;
    EXPECT_EQ(t.GetInterval(), 1u);
    EXPECT_EQ(t.GetElapse(), 101u);

    EXPECT_EQ(t.Passed(0), 1);  // always, and restarts
    EXPECT_EQ(t.GetElapse(), 0u);
    EXPECT_EQ(t.Passed(0), 1);
    clock.now += 49 * 10000;
    EXPECT_EQ(t.Passed(50), 0);
    clock.now += 10000;
    EXPECT_EQ(t.Passed(50), 1);
    EXPECT_EQ(t.GetElapse(), 0u);
}

TEST(TimerTest, ElapseAcrossTheLow32BitsWrapping) {
    FakeClock clock(10000000);
    KTimer t(&clock);
    clock.now = 0xFFFFFF00LL;
    t.Start();
    clock.now = 0x100000000LL + 0xFFFFFF00LL;  // 2^32 counts later
    EXPECT_EQ(t.GetElapse(), 429496u);
    EXPECT_EQ(t.GetElapseFrequency(), 0u);  // raw low words only
    // A counter that has run for a very long time still converts exactly.
    clock.now = INT64_C(0x7FFF000000000000);
    t.Start();
    clock.now += 10000 * 3;
    EXPECT_EQ(t.GetElapse(), 3u);
}

TEST(TimerTest, CountsConvertExactlyOnBothSidesOfTheShortProduct) {
    // Counts whose product by 1000 fits in 64 bits take the short way; the
    // others the wide one.  Both give the true quotient's low 32 bits.
    struct Case {
        int64_t frequency, counts;
        uint32_t ms;
    };
    const Case cases[] = {
        {1000000000, 1999999, 1u},                       // truncated
        {1000000000, -1999999, 0xFFFFFFFFu},             // a clock gone back: toward zero, as before
        {1000000000, INT64_C(9223372036854775), 633437444u},  // the last count of the short way
        {1000000000, INT64_C(9223372036854776), 633437444u},  // the first of the wide one
        {1000000000, INT64_C(4611686018427387904), 3186109819u},
        {3, INT64_C(9223372036854775807), 2863311197u},  // the product far past 64 bits
    };
    for (const Case& c : cases) {
        FakeClock clock(c.frequency);
        KTimer t(&clock);
        t.Start();
        clock.now = c.counts;
        EXPECT_EQ(t.GetElapse(), c.ms) << c.counts << " / " << c.frequency;
    }
}

TEST(TimerTest, FrameRateBookkeeping) {
    FakeClock clock(1000);  // counts are milliseconds
    KTimer t(&clock);
    t.Start();
    int fps = -1;
    for (int i = 0; i < 60; ++i) {
        EXPECT_EQ(t.GetFPS(&fps), 0);
        clock.now += 16;  // 60 frames within 960 ms
    }
    EXPECT_EQ(fps, -1);
    clock.now += 40;  // the second is complete
    EXPECT_EQ(t.GetFPS(&fps), 1);
    EXPECT_EQ(fps, 60);
    EXPECT_EQ(t.GetElapse(), 0u);  // restarted
    EXPECT_EQ(t.GetFPS(&fps), 0);  // counting starts again
    clock.now += 1000;
    EXPECT_EQ(t.GetFPS(nullptr), 1);
    clock.now += 1000;
    EXPECT_EQ(t.GetFPS(&fps), 1);
    EXPECT_EQ(fps, 0);
}

// The system clock moves: a sleep shows in the elapsed time, the interval
// stays as Stop left it.  Only lower bounds, so a busy machine cannot fail it.
TEST(TimerTest, DefaultClockAdvances) {
    KTimer t;
    t.Start();
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    EXPECT_GE(t.GetElapse(), 25u);
    EXPECT_GT(t.GetElapseFrequency(), 0u);
    t.Stop();
    const uint32_t interval = t.GetInterval();
    EXPECT_GE(interval, 25u);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(t.GetInterval(), interval);
    EXPECT_GE(t.GetElapse(), interval + 10);
    EXPECT_EQ(t.Passed(5), 1);
}

}  // namespace
