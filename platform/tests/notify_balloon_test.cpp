// The notification icon's balloon: a desktop notification on the session
// bus, asked for and taken in without waiting (on a private bus with the
// test's notification server, on a bus that never answers, and with no bus),
// and closed when the balloon goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "posix/NotifyBalloon.h"
#include "support/TrayHost.h"

namespace {

using Clock = std::chrono::steady_clock;
using plat::detail::NotifyBalloon;
using State = NotifyBalloon::State;

// Waits (without pumping anything) until the condition holds or five
// seconds pass: the host answers on its own thread.
bool WaitFor(const std::function<bool()>& done) {
    const auto end = Clock::now() + std::chrono::seconds(5);
    while (!done() && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return done();
}

// The longest single call made through it.
struct LongestCall {
    Clock::duration longest{};
    template <typename F>
    void operator()(F&& f) {
        const auto start = Clock::now();
        f();
        longest = std::max(longest, Clock::now() - start);
    }
    long long Ms() const { return std::chrono::duration_cast<std::chrono::milliseconds>(longest).count(); }
};

// Pumps the balloon (each pump measured) until the condition holds or five
// seconds pass.
bool PumpUntil(NotifyBalloon& b, const std::function<bool()>& done, LongestCall* call = nullptr) {
    const auto end = Clock::now() + std::chrono::seconds(5);
    for (;;) {
        if (call)
            (*call)([&] { b.Pump(); });
        else
            b.Pump();
        if (done()) return true;
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

class OnTheBus : public ::testing::Test {
protected:
    void SetUp() override {
        if (!vytest::PrivateSessionBus::Installed()) GTEST_SKIP() << "dbus-daemon is not installed";
        bus = std::make_unique<vytest::PrivateSessionBus>();
        ASSERT_TRUE(bus->Running());
    }
    std::unique_ptr<vytest::PrivateSessionBus> bus;
    const vytest::FakeTrayHost::Options notificationsOnly{/*watcher=*/false, /*notifications=*/true,
                                                          /*hostRegistered=*/false};
};

TEST_F(OnTheBus, ShownByTheNotificationServerAndClosedWhenTheBalloonGoes) {
    vytest::FakeTrayHost host(notificationsOnly);
    ASSERT_TRUE(host.Running());
    auto balloon = std::make_unique<NotifyBalloon>("Veyra3 Title", "Veyra3 - www.veyra3.example",
                                                   "Click <here> & see Vi\xe1\xbb\x87t");
    EXPECT_EQ(balloon->GetState(), State::Idle);
    ASSERT_TRUE(balloon->Show());
    EXPECT_EQ(balloon->GetState(), State::Asking);
    ASSERT_TRUE(PumpUntil(*balloon, [&] { return balloon->GetState() != State::Asking; }));
    EXPECT_EQ(balloon->GetState(), State::Shown);
    const auto notes = host.Notifications();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].app, "Veyra3 Title");
    EXPECT_EQ(notes[0].summary, "Veyra3 - www.veyra3.example");
    // The body is taken literally.
    EXPECT_EQ(notes[0].body, "Click &lt;here&gt; &amp; see Vi\xe1\xbb\x87t");
    EXPECT_TRUE(host.ClosedNotifications().empty());

    balloon.reset();
    EXPECT_TRUE(WaitFor([&] { return !host.ClosedNotifications().empty(); }));
    EXPECT_EQ(host.ClosedNotifications(), std::vector<uint32_t>{notes[0].id});
}

// A balloon that goes before its notification went out (the game shown
// again at once) is never shown; one that goes after it went out takes it
// along.
TEST_F(OnTheBus, ABalloonThatGoesAtOnceIsNeverShownOrTakesItsNotificationAlong) {
    vytest::FakeTrayHost host(notificationsOnly);
    ASSERT_TRUE(host.Running());
    for (const int pumps : {0, 1, 3}) {
        SCOPED_TRACE(pumps);
        {
            NotifyBalloon balloon("Veyra3 Title", "Veyra3", "Anh");
            ASSERT_TRUE(balloon.Show());
            for (int i = 0; i < pumps; ++i) balloon.Pump();
            ASSERT_EQ(balloon.GetState(), State::Asking);
        }
        // Once its closing is over, what it sent is on the bus before what
        // a balloon made now sends: that one shown, the first would be too.
        ASSERT_TRUE(WaitFor([] { return NotifyBalloon::Closing() == 0; }));
        const size_t before = host.Notifications().size();
        NotifyBalloon next("Veyra3 Title", "Next", "Anh");
        ASSERT_TRUE(next.Show());
        ASSERT_TRUE(PumpUntil(next, [&] { return next.GetState() != State::Asking; }));
        ASSERT_EQ(next.GetState(), State::Shown);
        const auto notes = host.Notifications();
        ASSERT_FALSE(notes.empty());
        EXPECT_EQ(notes.back().summary, "Next");
        const auto closed = host.ClosedNotifications();
        for (size_t i = 0; i + 1 < notes.size(); ++i)
            EXPECT_NE(std::find(closed.begin(), closed.end(), notes[i].id), closed.end()) << "shown, not closed";
        // Not even asked for: its connection was not taken yet.
        if (pumps == 0) EXPECT_EQ(notes.size(), before + 1);
    }
}

// A notification server that takes the notification and never gives its
// number: the balloon's going waits for it on a thread of its own, within
// the closing time, and leaves nothing behind.
TEST_F(OnTheBus, TheClosingWaitsOnAThreadOfItsOwn) {
    vytest::FakeTrayHost silent({/*watcher=*/false, /*notifications=*/true, /*hostRegistered=*/false,
                                 /*answers=*/false});
    ASSERT_TRUE(silent.Running());
    constexpr auto kClose = std::chrono::seconds(2);
    auto balloon = std::make_unique<NotifyBalloon>("Veyra3 Title", "Veyra3", "Anh", NotifyBalloon::kAnswerTime, kClose);
    ASSERT_TRUE(balloon->Show());
    ASSERT_TRUE(PumpUntil(*balloon, [&] { return !silent.Notifications().empty(); }));
    EXPECT_EQ(balloon->GetState(), State::Asking);
    // The closing time counts from the balloon's going.
    const auto gone = Clock::now();
    balloon.reset();
    // The wait outlasts the destructor by far: it is the thread's.
    EXPECT_EQ(NotifyBalloon::Closing(), 1);
    // Looked at closely, so that its end is seen when it comes: it lasts
    // until the closing time is over, not a part of a millisecond less.
    const auto end = Clock::now() + std::chrono::seconds(5);
    while (NotifyBalloon::Closing() != 0 && Clock::now() < end)
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    const auto ended = Clock::now();
    EXPECT_EQ(NotifyBalloon::Closing(), 0);
    EXPECT_GE(ended - gone, kClose);
    EXPECT_TRUE(silent.ClosedNotifications().empty()) << "no number, nothing to close";
}

// A bus without a notification server: no balloon, and nothing waited for.
TEST_F(OnTheBus, NoBalloonWithoutANotificationServer) {
    vytest::FakeTrayHost watcherOnly({/*watcher=*/true, /*notifications=*/false, /*hostRegistered=*/true});
    ASSERT_TRUE(watcherOnly.Running());
    LongestCall call;
    auto balloon = std::make_unique<NotifyBalloon>("Veyra3 Title", "Veyra3", "Anh");
    bool shown = false;
    call([&] { shown = balloon->Show(); });
    ASSERT_TRUE(shown);
    EXPECT_TRUE(PumpUntil(*balloon, [&] { return balloon->GetState() != State::Asking; }, &call));
    EXPECT_EQ(balloon->GetState(), State::None);
    call([&] { balloon.reset(); });
    EXPECT_LT(call.Ms(), 500);
}

TEST(NotifyBalloonAlone, NoBalloonWithoutABus) {
    // An address where no bus listens, and no address at all.
    vytest::NoNotificationArea none;
    for (const char* address : {"unix:path=/nonexistent/vy-no-bus", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(address ? address : "none");
        vytest::ScopedEnv env("DBUS_SESSION_BUS_ADDRESS", address);
        NotifyBalloon balloon("Veyra3 Title", "Veyra3", "Anh");
        EXPECT_EQ(balloon.Show(), address != nullptr);
        EXPECT_TRUE(PumpUntil(balloon, [&] { return balloon.GetState() != State::Asking; }));
        EXPECT_EQ(balloon.GetState(), State::None);
    }
}

// A bus that never answers: it takes the connection in, or lets it wait for
// room in its queue, and never reads.
TEST(NotifyBalloonAlone, ABusThatNeverAnswersHoldsNothingUp) {
    const struct {
        const char* what;
        bool full;
    } cases[] = {{"takes the connection in", false}, {"lets the connection wait", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        vytest::SilentBus silent(c.full);
        ASSERT_TRUE(silent.Running());
        LongestCall call;
        // Past its answer time, no balloon.
        auto balloon = std::make_unique<NotifyBalloon>("Veyra3 Title", "Veyra3", "Anh", std::chrono::milliseconds(300));
        bool shown = false;
        call([&] { shown = balloon->Show(); });
        ASSERT_TRUE(shown);
        EXPECT_TRUE(PumpUntil(*balloon, [&] { return balloon->GetState() != State::Asking; }, &call));
        EXPECT_EQ(balloon->GetState(), State::None);
        call([&] { balloon.reset(); });
        // Going while it asks: within the closing time.
        balloon = std::make_unique<NotifyBalloon>("Veyra3 Title", "Veyra3", "Anh");
        call([&] { shown = balloon->Show(); });
        ASSERT_TRUE(shown);
        for (int i = 0; i < 20; ++i) {
            call([&] { balloon->Pump(); });
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_EQ(balloon->GetState(), State::Asking);
        call([&] { balloon.reset(); });
        // Nothing went out: nothing is left to close.
        EXPECT_EQ(NotifyBalloon::Closing(), 0);
        // A call that waited on the bus would have lasted until it went.
        EXPECT_LT(call.Ms(), 1000);
    }
}

}  // namespace
