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

// A balloon that goes before its number came (the game shown again at once,
// before a pump or after a few) still takes its notification along.
TEST_F(OnTheBus, ABalloonThatGoesAtOnceTakesItsNotificationAlong) {
    vytest::FakeTrayHost host(notificationsOnly);
    ASSERT_TRUE(host.Running());
    for (const int pumps : {0, 1, 3}) {
        SCOPED_TRACE(pumps);
        const size_t before = host.Notifications().size();
        {
            NotifyBalloon balloon("Veyra3 Title", "Veyra3", "Anh");
            ASSERT_TRUE(balloon.Show());
            for (int i = 0; i < pumps; ++i) balloon.Pump();
            ASSERT_EQ(balloon.GetState(), State::Asking);
        }
        ASSERT_TRUE(WaitFor([&] { return host.ClosedNotifications().size() > before; }));
        const auto notes = host.Notifications();
        ASSERT_EQ(notes.size(), before + 1);
        EXPECT_EQ(host.ClosedNotifications().back(), notes.back().id);
    }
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
        LongestCall going;
        going([&] { balloon.reset(); });
        // Its closing time is waited for on a thread of its own.
        EXPECT_LT(going.longest, NotifyBalloon::kCloseTime / 2);
        // A call that waited on the bus would have lasted until it went.
        EXPECT_LT(call.Ms(), 1000);
    }
}

}  // namespace
