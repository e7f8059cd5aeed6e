// Shared by the notification icon's tests: a window of the real backend, a
// private session bus with its desktop, and what the window hears of its
// icon.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/Backend.h"
#include "platform/NotifyIcon.h"
#include "platform/Window.h"
#include "support/TrayHost.h"

namespace notifytest {

using Clock = std::chrono::steady_clock;
constexpr UINT kCallback = WM_APP + 1;

// Pumps the window's messages (keeping them) until the condition holds or
// five seconds pass.
inline bool PumpUntil(plat::Window& w, std::vector<plat::WindowMessage>& seen, const std::function<bool()>& done) {
    const auto end = Clock::now() + std::chrono::seconds(5);
    for (;;) {
        plat::WindowMessage m;
        while (w.PeekMessage(m)) seen.push_back(m);
        if (done()) return true;
        if (Clock::now() > end) return false;
        w.WaitMessage(5);
    }
}

// Waits (pumping nothing) until the condition holds or five seconds pass:
// for what a thread does.
inline bool WaitFor(const std::function<bool()>& done) {
    const auto end = Clock::now() + std::chrono::seconds(5);
    while (!done() && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return done();
}

// The mouse messages of the callback messages seen.
inline std::vector<LPARAM> Clicks(const std::vector<plat::WindowMessage>& seen) {
    std::vector<LPARAM> out;
    for (const auto& m : seen)
        if (m.message == kCallback && m.lParam != plat::kNotifyIconShown && m.lParam != plat::kNotifyIconFailed)
            out.push_back(m.lParam);
    return out;
}

// The answers about the icon (kNotifyIconShown, kNotifyIconFailed) seen.
inline std::vector<LPARAM> Answers(const std::vector<plat::WindowMessage>& seen) {
    std::vector<LPARAM> out;
    for (const auto& m : seen)
        if (m.message == kCallback && (m.lParam == plat::kNotifyIconShown || m.lParam == plat::kNotifyIconFailed))
            out.push_back(m.lParam);
    return out;
}

// The time the longest call took.
struct Longest {
    Clock::duration longest{};
    void operator()(const std::function<void()>& call) {
        const auto start = Clock::now();
        call();
        longest = std::max(longest, Clock::now() - start);
    }
};
// Far below the set-up time a call that waited would take, whatever the
// machine's load.
constexpr auto kNoWait = std::chrono::milliseconds(300);

// Pumps the window (timing each look at its queue) until the icon's answer
// comes or five seconds pass.
inline void PumpForAnswer(plat::Window& w, std::vector<plat::WindowMessage>& seen, Longest& timed) {
    const auto end = Clock::now() + std::chrono::seconds(5);
    while (Answers(seen).empty() && Clock::now() < end) {
        plat::WindowMessage m;
        bool got = false;
        timed([&] { got = w.PeekMessage(m); });
        if (got) seen.push_back(m);
        else std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Red on the left half, transparent on the right, one green pixel at the top
// right corner.
inline plat::NotifyIconData IconData(const std::string& tip) {
    plat::NotifyIconData d;
    d.id = "Veyra3";
    d.title = "Veyra3 Title";
    d.tip = tip;
    d.balloonTitle = "Veyra3 - www.veyra3.example";
    d.balloonText = "Click <here> & see";
    d.iconWidth = d.iconHeight = 16;
    d.iconArgb.assign(16 * 16, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) d.iconArgb[size_t(y * 16 + x)] = 0xFFFF0000u;
    d.iconArgb[15] = 0x8000FF00u;
    d.callbackMessage = kCallback;
    return d;
}

class RealWindow : public ::testing::Test {
protected:
    void SetUp() override {
        plat::SetBackend(plat::Backend::Real);
        plat::WindowOptions o;
        o.title = "icon test";
        window = plat::Window::Create(o);
        if (!window) GTEST_SKIP() << "no video: " << plat::LastWindowError();
        plat::WindowMessage m;
        while (window->PeekMessage(m)) {
        }
    }
    void TearDown() override {
        window.reset();
        plat::SetBackend(plat::Backend::Null);
    }
    // An icon asked of a desktop that never answers: Add, every pump and the
    // icon's removal return at once, and the window hears that no area
    // showed it once the set-up time (half a second) is over.
    void ExpectFailedWithoutWaiting() {
        plat::NotifyIconData data = IconData("Anh");
        data.setUpMs = 500;
        Longest timed;
        std::unique_ptr<plat::NotifyIcon> icon;
        timed([&] { icon = plat::NotifyIcon::Add(*window, data); });
        ASSERT_TRUE(icon);
        EXPECT_EQ(icon->State(), plat::NotifyIconState::Pending);
        PumpForAnswer(*window, seen, timed);
        EXPECT_EQ(Answers(seen), std::vector<LPARAM>{plat::kNotifyIconFailed});
        EXPECT_EQ(icon->State(), plat::NotifyIconState::Failed);
        timed([&] { icon.reset(); });
        EXPECT_LT(timed.longest, kNoWait);
    }
    std::unique_ptr<plat::Window> window;
    std::vector<plat::WindowMessage> seen;
};

class OnTheBus : public RealWindow {
protected:
    void SetUp() override {
        if (!vytest::PrivateSessionBus::Installed()) GTEST_SKIP() << "dbus-daemon is not installed";
        RealWindow::SetUp();
        bus = std::make_unique<vytest::PrivateSessionBus>();
        ASSERT_TRUE(bus->Running());
    }
    void TearDown() override {
        bus.reset();
        RealWindow::TearDown();
    }
    // The icon added, shown and its properties read by the host.
    vytest::TrayItem AddAndRead(vytest::FakeTrayHost& host, std::unique_ptr<plat::NotifyIcon>& icon,
                                const std::string& tip = "Anh", int setUpMs = 3000) {
        plat::NotifyIconData data = IconData(tip);
        data.setUpMs = setUpMs;
        icon = plat::NotifyIcon::Add(*window, data);
        if (!icon) return {};
        EXPECT_EQ(icon->Area(), plat::NotifyArea::StatusNotifier);
        EXPECT_TRUE(PumpUntil(*window, seen, [&] {
            const auto items = host.Items();
            return !items.empty() && items[0].read && !Answers(seen).empty();
        }));
        EXPECT_EQ(Answers(seen), std::vector<LPARAM>{plat::kNotifyIconShown});
        EXPECT_EQ(icon->State(), plat::NotifyIconState::Shown);
        const auto items = host.Items();
        return items.empty() ? vytest::TrayItem{} : items[0];
    }
    // The icon, whose first item was `first`, came back as a second item on
    // a connection of its own: the window heard nothing (the game stays
    // hidden), and a click on the new item brings the game back.
    void ExpectBackAsANewItem(vytest::FakeTrayHost& host, plat::NotifyIcon& icon, const std::string& first) {
        EXPECT_TRUE(PumpUntil(*window, seen, [&] {
            const auto items = host.Items();
            return items.size() == 2 && items[1].read && icon.State() == plat::NotifyIconState::Shown;
        }));
        EXPECT_EQ(host.ItemsGone(), std::vector<std::string>{first});
        EXPECT_TRUE(Clicks(seen).empty()) << "the game stays hidden";
        EXPECT_TRUE(Answers(seen).empty()) << "nothing new for the window";
        const auto items = host.Items();
        ASSERT_EQ(items.size(), 2u);
        host.Click(items[1].service);
        EXPECT_TRUE(PumpUntil(*window, seen, [&] { return !Clicks(seen).empty(); }));
        EXPECT_EQ(Clicks(seen), std::vector<LPARAM>{WM_LBUTTONUP});
    }
    vytest::ScopedEnv noDisplay{"DISPLAY", nullptr};
    std::unique_ptr<vytest::PrivateSessionBus> bus;
};

}  // namespace notifytest
