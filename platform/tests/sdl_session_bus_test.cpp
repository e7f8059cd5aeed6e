// SDL is given no session bus when it does not answer at once (SDL would
// wait on it on the game's thread); the platform's own bus work and the
// programs the game starts still get the desktop's.  The platform's connects
// to it, and its greetings, wait on threads of their own, a few at most.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/Backend.h"
#include "platform/NotifyIcon.h"
#include "platform/Window.h"
#include "posix/NotifyBalloon.h"
#include "posix/SdlSessionBus.h"
#include "posix/SessionBus.h"
#include "support/TrayHost.h"
#include "support/XTestTray.h"

namespace {

using Clock = std::chrono::steady_clock;

TEST(SdlAndTheSessionBus, ABusThatNeverAnswersDoesNotHoldTheWindowBack) {
    vytest::Xvfb x;
    if (!x.Running()) GTEST_SKIP() << "Xvfb is not installed";
    vytest::SilentBus silent;
    ASSERT_TRUE(silent.Running());
    const std::string address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // A window on the X server, as a player's is (SDL greets the bus there).
    vytest::ScopedEnv driver("SDL_VIDEODRIVER", "x11");
    plat::SetBackend(plat::Backend::Real);
    plat::WindowOptions o;
    o.title = "bus test";
    const Clock::time_point start = Clock::now();
    // A window that waited for the bus would wait for good: the alarm ends
    // the test program instead.
    alarm(20);
    testing::internal::CaptureStderr();
    std::unique_ptr<plat::Window> window = plat::Window::Create(o);
    alarm(0);
    const auto took = Clock::now() - start;
    ASSERT_NE(window, nullptr) << plat::LastWindowError();
    EXPECT_LT(took, std::chrono::seconds(1));
    // SDL has no bus; standard error says so, once.
    EXPECT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), address);
    // The next window's start takes the first one's answer: the bus was
    // greeted once, and the start did not wait for it again.
    window.reset();
    window = plat::Window::Create(o);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(silent.Take(), 1u) << "connections to the bus";
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("session bus (" + address + ") did not answer"), std::string::npos) << said;
    EXPECT_EQ(said.find("did not answer"), said.rfind("did not answer")) << said;
    // The game runs: its input comes through.
    plat::InputEvent click;
    click.type = plat::InputEvent::MouseDown;
    click.button = 1;
    window->Inject(click);
    plat::WindowMessage m;
    bool clicked = false;
    for (const auto end = Clock::now() + std::chrono::seconds(5); !clicked && Clock::now() < end;)
        if (window->WaitMessage(100) && window->PeekMessage(m)) clicked = m.message == WM_LBUTTONDOWN;
    EXPECT_TRUE(clicked);

    // The desktop's bus is still the one the platform and started programs use.
    std::string kept;
    EXPECT_TRUE(plat::detail::DesktopBusVariable(&kept));
    EXPECT_EQ(kept, address);
    EXPECT_EQ(plat::detail::SessionBusAddress(), address);
    plat::detail::ChildEnvironment env;
    int found = 0;
    for (char** e = env.Get(); *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("DBUS_SESSION_BUS_ADDRESS=", 0) == 0) {
            ++found;
            EXPECT_EQ(entry, "DBUS_SESSION_BUS_ADDRESS=" + address);
        }
    }
    EXPECT_EQ(found, 1);
    window.reset();
    plat::SetBackend(plat::Backend::Null);
}

// A bus that did not answer the greeting at start: the notification icon
// (the game hidden to the notification area) is asked of the X tray at
// once, not after the bus's watcher has been waited for.
TEST(SdlAndTheSessionBus, TheIconOfAGameWhoseBusWasSilentGoesToTheXTrayAtOnce) {
    vytest::Xvfb x;
    if (!x.Running()) GTEST_SKIP() << "Xvfb is not installed";
    vytest::SilentBus silent;
    ASSERT_TRUE(silent.Running());
    vytest::ScopedEnv driver("SDL_VIDEODRIVER", "x11");
    plat::SetBackend(plat::Backend::Real);
    plat::WindowOptions o;
    o.title = "bus test";
    testing::internal::CaptureStderr();
    std::unique_ptr<plat::Window> window = plat::Window::Create(o);
    testing::internal::GetCapturedStderr();
    ASSERT_NE(window, nullptr) << plat::LastWindowError();
    ASSERT_TRUE(plat::detail::SessionBusFoundSilent());

    vytest::TestTray tray;
    ASSERT_NE(tray.d, nullptr);
    bool docked = false;
    std::thread docking([&] { docked = tray.Dock(); });
    plat::NotifyIconData data;
    data.id = "Veyra3";
    data.title = "Veyra3 Title";
    data.tip = "Anh";
    data.setUpMs = 3000;
    auto icon = plat::NotifyIcon::Add(*window, data);
    ASSERT_TRUE(icon);
    // Asked of the X tray first.
    EXPECT_EQ(icon->Area(), plat::NotifyArea::XTray);
    plat::WindowMessage m;
    for (const auto end = Clock::now() + std::chrono::seconds(5);
         icon->State() == plat::NotifyIconState::Pending && Clock::now() < end;) {
        while (window->PeekMessage(m)) {
        }
        window->WaitMessage(5);
    }
    docking.join();
    EXPECT_TRUE(docked);
    EXPECT_EQ(icon->State(), plat::NotifyIconState::Shown);
    EXPECT_EQ(icon->Area(), plat::NotifyArea::XTray);
    icon.reset();
    window.reset();
    plat::SetBackend(plat::Backend::Null);
}

// The greeting's outcomes, each within the time given.
TEST(SessionBusGreeting, AnsweredUnreachableOrSilentWithinItsTime) {
    using plat::detail::BusGreeting;
    using plat::detail::GreetSessionBus;
    constexpr auto kBudget = std::chrono::milliseconds(300);
    {
        vytest::PrivateSessionBus bus;
        if (!vytest::PrivateSessionBus::Installed()) GTEST_SKIP() << "dbus-daemon is not installed";
        ASSERT_TRUE(bus.Running());
        EXPECT_EQ(GreetSessionBus(bus.Address(), std::chrono::seconds(5)), BusGreeting::Answered);
    }
    EXPECT_EQ(GreetSessionBus("unix:path=/nonexistent/vy-no-bus", kBudget), BusGreeting::Unreachable);
    for (bool full : {false, true}) {
        vytest::SilentBus silent(full);
        ASSERT_TRUE(silent.Running());
        const Clock::time_point start = Clock::now();
        EXPECT_EQ(GreetSessionBus(std::getenv("DBUS_SESSION_BUS_ADDRESS"), kBudget), BusGreeting::Silent) << full;
        EXPECT_LT(Clock::now() - start, kBudget + std::chrono::milliseconds(200)) << full;
    }
}

TEST(SdlAndTheSessionBus, StartedProgramsGetNoBusWhereTheDesktopGaveNone) {
    vytest::ScopedEnv none("DBUS_SESSION_BUS_ADDRESS", nullptr);
    plat::detail::KeepSessionBusFromSdl();
    std::string kept;
    EXPECT_FALSE(plat::detail::DesktopBusVariable(&kept));
    plat::detail::ChildEnvironment env;
    for (char** e = env.Get(); *e; ++e)
        EXPECT_NE(std::string(*e).rfind("DBUS_SESSION_BUS_ADDRESS=", 0), 0u) << *e;
}

// Connects to a bus that never takes them in each hold a thread: only a few
// wait at a time, and once the bus goes they come back, failed, and new ones
// start again.
TEST(SessionBusOpening, ConnectsWaitingForABusAreBounded) {
    using plat::detail::BusOpening;
    auto full = std::make_unique<vytest::SilentBus>(/*full=*/true);
    ASSERT_TRUE(full->Running());
    const std::string address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    std::vector<std::unique_ptr<BusOpening>> waiting;
    for (int i = 0; i < BusOpening::kMaxWaiting; ++i) {
        waiting.push_back(std::make_unique<BusOpening>(address));
        EXPECT_TRUE(waiting.back()->Started()) << i;
    }
    EXPECT_FALSE(BusOpening(address).Started()) << "one more would wait too";
    DBusConnection* conn = nullptr;
    EXPECT_FALSE(waiting[0]->Take(&conn, Clock::now() + std::chrono::milliseconds(100)));
    // An opening given up on still holds its place until its connect ends.
    waiting.pop_back();
    EXPECT_FALSE(BusOpening(address).Started());

    full.reset();
    for (auto& opening : waiting) {
        ASSERT_TRUE(opening->Take(&conn, Clock::now() + std::chrono::seconds(5)));
        EXPECT_EQ(conn, nullptr);
    }
    // The one given up on ends on its own.
    const auto end = Clock::now() + std::chrono::seconds(5);
    bool started = false;
    while (!started && Clock::now() < end) {
        started = BusOpening("unix:path=/nonexistent/vy-no-bus").Started();
        if (!started) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(started);
}

}  // namespace
