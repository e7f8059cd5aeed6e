// The notification-area icon in the X system tray, where no watcher
// answers: a tray of the test's own on an Xvfb server docks it, draws it,
// clicks it and shows its tip; a tray that restarts takes it in again.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "platform/NotifyIcon.h"
#include "support/NotifyIconTesting.h"
#include "support/TrayHost.h"

// Last: Xlib's macros stay out of the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "support/XTestTray.h"

namespace {

using namespace notifytest;
using vytest::TestTray;
using vytest::Xvfb;

// The mapped windows of our own on the screen beside the tray's (the tip).
int ShownTips(Display* d) {
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned n = 0;
    int shown = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n)) return -1;
    for (unsigned i = 0; i < n; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(d, children[i], &a) && a.override_redirect && a.map_state == IsViewable) ++shown;
    }
    if (children) XFree(children);
    return shown;
}

TEST_F(RealWindow, DocksInTheXTrayWhereNoWatcherAnswers) {
    if (vytest::FindProgram("Xvfb").empty()) GTEST_SKIP() << "Xvfb is not installed";
    vytest::NoNotificationArea none;
    Xvfb server;
    ASSERT_TRUE(server.Running());
    // A display but no tray yet: no icon.
    {
        auto icon = plat::NotifyIcon::Add(*window, IconData("Anh"));
        ASSERT_TRUE(icon);
        EXPECT_TRUE(PumpUntil(*window, seen, [&] { return !Answers(seen).empty(); }));
        EXPECT_EQ(Answers(seen), std::vector<LPARAM>{plat::kNotifyIconFailed});
        seen.clear();
    }

    // A tray that never takes the icon in: none either, and nothing waits
    // for it.
    {
        TestTray deaf;
        ASSERT_NE(deaf.d, nullptr);
        ExpectFailedWithoutWaiting();
        seen.clear();
    }

    TestTray tray;
    ASSERT_NE(tray.d, nullptr);
    // The icon is shown once the tray has taken it in.
    bool docked = false;
    std::thread docking([&] { docked = tray.Dock(); });
    plat::NotifyIconData data = IconData("Anh Vi\xd6t");
    data.setUpMs = 2000;
    auto icon = plat::NotifyIcon::Add(*window, data);
    ASSERT_TRUE(icon);
    EXPECT_TRUE(PumpUntil(*window, seen, [&] { return !Answers(seen).empty(); }));
    docking.join();
    ASSERT_TRUE(docked);
    EXPECT_EQ(Answers(seen), std::vector<LPARAM>{plat::kNotifyIconShown});
    EXPECT_EQ(icon->Area(), plat::NotifyArea::XTray);
    EXPECT_EQ(tray.Name(), "Anh Vi\xe1\xbb\x87t");
    // Its size in its hints, for trays that size its place from them (one
    // pixel wide without).
    XSizeHints hints{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(tray.d, tray.icon, &hints, &supplied));
    EXPECT_TRUE(hints.flags & PMinSize);
    EXPECT_GE(hints.min_width, 16);
    EXPECT_GE(hints.min_height, 16);

    // Drawn when shown, scaled to the tray's size: red where the picture is,
    // the tray's black where it is transparent.
    EXPECT_TRUE(PumpUntil(*window, seen, [&] { return tray.Pixel(2, 20) == 0xFF0000; }));
    EXPECT_EQ(tray.Pixel(20, 20), 0x000000u);
    EXPECT_EQ(tray.Pixel(23, 0), 0x00FF00u);

    seen.clear();
    tray.Click(Button1);
    tray.Click(Button3);
    EXPECT_TRUE(PumpUntil(*window, seen, [&] { return Clicks(seen).size() == 2; }));
    EXPECT_EQ(Clicks(seen), (std::vector<LPARAM>{WM_LBUTTONUP, WM_RBUTTONUP}));

    // The tip shows beside the icon while the pointer is over it.
    const auto point = [&](int x, int y) {
        XWarpPointer(tray.d, 0, DefaultRootWindow(tray.d), 0, 0, 0, 0, x, y);
        XSync(tray.d, False);
    };
    point(200, 200);
    EXPECT_TRUE(PumpUntil(*window, seen, [&] { return true; }));
    EXPECT_EQ(ShownTips(tray.d), 0);
    point(10, 10);
    EXPECT_TRUE(PumpUntil(*window, seen, [&] { return ShownTips(tray.d) == 1; }));
    point(200, 200);
    EXPECT_TRUE(PumpUntil(*window, seen, [&] { return ShownTips(tray.d) == 0; }));

    // The tray restarts: the icon docks in the new one, and the game stays
    // hidden.
    seen.clear();
    XDestroyWindow(tray.d, tray.win);
    XSync(tray.d, False);
    EXPECT_TRUE(PumpUntil(*window, seen, [&] { return icon->State() != plat::NotifyIconState::Shown; }));
    // Gone for a while, the window pumped meanwhile (the icon asked for
    // again a few times, in vain), then back.
    const auto back = Clock::now() + 3 * plat::NotifyIcon::kRetryEvery;
    PumpUntil(*window, seen, [&] { return Clock::now() >= back; });
    TestTray next;
    ASSERT_NE(next.d, nullptr);
    docked = false;
    std::thread redocking([&] { docked = next.Dock(); });
    EXPECT_TRUE(PumpUntil(*window, seen, [&] { return icon->State() == plat::NotifyIconState::Shown; }));
    redocking.join();
    EXPECT_TRUE(docked);
    EXPECT_TRUE(Clicks(seen).empty()) << "the game stays hidden";
    EXPECT_TRUE(Answers(seen).empty()) << "nothing new for the window";
    next.Click(Button1);
    EXPECT_TRUE(PumpUntil(*window, seen, [&] { return !Clicks(seen).empty(); }));

    // The tray ends and none comes: the window gets its click.
    seen.clear();
    XDestroyWindow(next.d, next.win);
    XSync(next.d, False);
    EXPECT_TRUE(PumpUntil(*window, seen, [&] { return !Clicks(seen).empty(); }));
    EXPECT_EQ(Clicks(seen), std::vector<LPARAM>{WM_LBUTTONUP});
    EXPECT_EQ(icon->State(), plat::NotifyIconState::Failed);
    icon.reset();
}

}  // namespace
