// The tip of the icon in the X system tray: on an Xvfb server with a tray of
// the test's own, the pointer coming over the docked icon shows the tip text
// in a window beside the icon, inside the screen; leaving hides it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/TrayHost.h"

// Last: Xlib's macros stay out of the headers above.
#include "posix/XTrayTip.h"
#include "support/XTestTray.h"

#include <X11/Xutil.h>

namespace {

using Clock = std::chrono::steady_clock;
using plat::detail::XTrayTip;

constexpr int kScreenW = 320, kScreenH = 240;  // the test server's screen

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

// The icon as the tray icon makes it: a window of its own display
// connection, docked in the tray.
struct DockedIcon {
    Display* d = XOpenDisplay(nullptr);
    ::Window win = 0;
    bool entered = false;  // the tip was handed the pointer's coming over the icon
    explicit DockedIcon(vytest::TestTray& tray) {
        if (!d) return;
        const int s = DefaultScreen(d);
        XSetWindowAttributes a{};
        a.background_pixel = BlackPixel(d, s);
        a.event_mask = StructureNotifyMask | XTrayTip::kIconEventMask;
        win = XCreateWindow(d, RootWindow(d, s), 0, 0, 22, 22, 0, CopyFromParent, InputOutput, CopyFromParent,
                            CWBackPixel | CWEventMask, &a);
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = tray.win;
        e.xclient.message_type = XInternAtom(d, "_NET_SYSTEM_TRAY_OPCODE", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = CurrentTime;
        e.xclient.data.l[1] = 0;  // dock
        e.xclient.data.l[2] = static_cast<long>(win);
        XSendEvent(d, tray.win, False, NoEventMask, &e);
        XSync(d, False);
        if (!tray.Dock()) win = 0;
    }
    ~DockedIcon() {
        if (d) XCloseDisplay(d);
    }
    // Hands the icon connection's events to the tip until the condition
    // holds or five seconds pass.
    bool PumpUntil(XTrayTip& tip, const std::function<bool()>& done) {
        const auto end = Clock::now() + std::chrono::seconds(5);
        for (;;) {
            while (XPending(d) > 0) {
                XEvent e;
                XNextEvent(d, &e);
                tip.HandleEvent(e);
                if (e.type == EnterNotify && e.xcrossing.window == win) entered = true;
            }
            if (done()) return true;
            if (Clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
};

// What another client sees: the mapped override-redirect windows on the
// screen, with their borders.
std::vector<Rect> ShownTips(Display* d) {
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned n = 0;
    std::vector<Rect> out;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n)) return out;
    for (unsigned i = 0; i < n; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(d, children[i], &a) && a.override_redirect && a.map_state == IsViewable)
            out.push_back({a.x, a.y, a.width + 2 * a.border_width, a.height + 2 * a.border_width});
    }
    if (children) XFree(children);
    return out;
}

// Pixels of the screen's rectangle (inside the border, and inside the
// screen) that are dark: the text on the tip's light ground.
int DarkPixels(Display* d, const Rect& r) {
    const int x0 = std::max(r.x + 1, 0), y0 = std::max(r.y + 1, 0);
    const int x1 = std::min(r.x + r.w - 1, kScreenW), y1 = std::min(r.y + r.h - 1, kScreenH);
    if (x1 <= x0 || y1 <= y0) return 0;
    XImage* image = XGetImage(d, DefaultRootWindow(d), x0, y0, static_cast<unsigned>(x1 - x0),
                              static_cast<unsigned>(y1 - y0), AllPlanes, ZPixmap);
    if (!image) return -1;
    int dark = 0;
    for (int y = 0; y < y1 - y0; ++y)
        for (int x = 0; x < x1 - x0; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 0x80) ++dark;
        }
    XDestroyImage(image);
    return dark;
}

void MovePointer(vytest::TestTray& tray, int x, int y) {
    XWarpPointer(tray.d, 0, DefaultRootWindow(tray.d), 0, 0, 0, 0, x, y);
    XSync(tray.d, False);
}

// One server for the tests.
class TrayTip : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!vytest::FindProgram("Xvfb").empty()) server = new vytest::Xvfb;
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        if (!server) GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_TRUE(server->Running());
    }
    static vytest::Xvfb* server;
};
vytest::Xvfb* TrayTip::server = nullptr;

TEST_F(TrayTip, ShownBesideTheIconWhileThePointerIsOverItInsideTheScreen) {
    const struct {
        const char* what;
        int trayX, trayY;
        std::string text;
        bool below;  // the tip's side of the icon
    } cases[] = {
        {"a tray at the top left", 0, 0, "Anh Vi\xe1\xbb\x87t", true},
        {"a tray at the bottom right", kScreenW - 64, kScreenH - 32, "Anh Vi\xe1\xbb\x87t", false},
        {"a tip wider than the screen", kScreenW - 64, 0, std::string(127, 'W'), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        vytest::TestTray tray(c.trayX, c.trayY);
        ASSERT_NE(tray.d, nullptr);
        DockedIcon icon(tray);
        ASSERT_NE(icon.win, 0u);
        const Rect at{c.trayX, c.trayY, 24, 24};  // the docked icon on the screen
        MovePointer(tray, kScreenW / 2, kScreenH / 2);
        auto tip = std::make_unique<XTrayTip>(icon.d, icon.win, 22, 22, c.text);
        EXPECT_TRUE(icon.PumpUntil(*tip, [] { return true; }));
        EXPECT_TRUE(ShownTips(tray.d).empty());

        MovePointer(tray, at.x + 10, at.y + 10);
        ASSERT_TRUE(icon.PumpUntil(*tip, [&] { return ShownTips(tray.d).size() == 1; }));
        EXPECT_TRUE(tip->Visible());
        const Rect r = ShownTips(tray.d)[0];
        EXPECT_GE(r.x, 0);
        EXPECT_GE(r.y, 0);
        EXPECT_LE(r.x + r.w, kScreenW);
        EXPECT_LE(r.y + r.h, kScreenH);
        // Beside the icon: above or below it, a few pixels away, and over
        // the same columns.
        if (c.below) {
            EXPECT_GE(r.y, at.y + at.h);
            EXPECT_LE(r.y, at.y + at.h + 6);
        } else {
            EXPECT_LE(r.y + r.h, at.y);
            EXPECT_GE(r.y + r.h, at.y - 6);
        }
        EXPECT_LT(r.x, at.x + at.w);
        EXPECT_GT(r.x + r.w, at.x);
        // The text is drawn.
        EXPECT_TRUE(icon.PumpUntil(*tip, [&] { return DarkPixels(tray.d, r) > 20; }));

        // Leaving the icon hides it; coming back shows it again.
        MovePointer(tray, kScreenW / 2, kScreenH / 2);
        EXPECT_TRUE(icon.PumpUntil(*tip, [&] { return ShownTips(tray.d).empty(); }));
        EXPECT_FALSE(tip->Visible());
        MovePointer(tray, at.x + 5, at.y + 5);
        EXPECT_TRUE(icon.PumpUntil(*tip, [&] { return ShownTips(tray.d).size() == 1; }));

        // A tip that goes takes its window along.
        tip.reset();
        XSync(icon.d, False);
        EXPECT_TRUE(ShownTips(tray.d).empty());
    }
}

// Vietnamese shows as its letters: as wide as the same text without its
// marks (not as the bytes of its UTF-8), with the marks drawn.
TEST_F(TrayTip, VietnameseTextShowsItsLetters) {
    vytest::TestTray tray;
    ASSERT_NE(tray.d, nullptr);
    DockedIcon icon(tray);
    ASSERT_NE(icon.win, 0u);
    const auto shown = [&](const std::string& text, Rect& r, int& dark) {
        MovePointer(tray, kScreenW / 2, kScreenH / 2);
        XTrayTip tip(icon.d, icon.win, 24, 24, text);
        MovePointer(tray, 10, 10);
        if (!icon.PumpUntil(tip, [&] { return ShownTips(tray.d).size() == 1; })) return false;
        r = ShownTips(tray.d)[0];
        icon.PumpUntil(tip, [&] { return DarkPixels(tray.d, r) > 20; });
        // Drawn whole: the count stays.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        icon.PumpUntil(tip, [] { return true; });
        dark = DarkPixels(tray.d, r);
        return true;
    };
    Rect plain, marked;
    int plainDark = 0, markedDark = 0;
    ASSERT_TRUE(shown("Ti\xe1\xba\xbfng Vi\xe1\xbb\x87t", marked, markedDark));
    ASSERT_TRUE(shown("Tieng Viet", plain, plainDark));
    EXPECT_NEAR(marked.w, plain.w, 2);
    EXPECT_EQ(marked.h, plain.h);
    EXPECT_GT(markedDark, plainDark + 5);
}

// No text: no tip.
TEST_F(TrayTip, NoTipWithoutText) {
    vytest::TestTray tray;
    ASSERT_NE(tray.d, nullptr);
    DockedIcon icon(tray);
    ASSERT_NE(icon.win, 0u);
    XTrayTip tip(icon.d, icon.win, 24, 24, "");
    MovePointer(tray, 10, 10);
    // The tip was handed the pointer's coming, and what it asked of the
    // server is done.
    ASSERT_TRUE(icon.PumpUntil(tip, [&] { return icon.entered; }));
    XSync(icon.d, False);
    EXPECT_FALSE(tip.Visible());
    EXPECT_TRUE(ShownTips(tray.d).empty());
}

}  // namespace
