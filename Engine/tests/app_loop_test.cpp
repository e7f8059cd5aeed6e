// The application loop: messages first, the game's frame hook when none
// waits, hover messages after the delay, and the game's veto on closing.  The
// same scenarios run on the null window and on SDL's dummy video driver with
// real SDL events.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

#include "engine/KDirectDraw.h"
#include "engine/KWin32App.h"
#include "platform/Backend.h"
#include "platform/MessageBox.h"
#include "platform/NotifyIcon.h"
#include "platform/Window.h"
#include "support/TrayHost.h"

using plat::InputEvent;

namespace {

uint32_t g_now = 1000;
uint32_t FakeNow() { return g_now; }

struct Seen {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Seen& o) const {
        return message == o.message && wParam == o.wParam && lParam == o.lParam;
    }
};
std::ostream& operator<<(std::ostream& os, const Seen& m) {
    return os << "{0x" << std::hex << m.message << ", 0x" << m.wParam << ", 0x" << m.lParam << std::dec << "}";
}

class TestApp : public KWin32App {
public:
    int GameInit() override {
        ++inits;
        return 1;
    }
    int GameLoop() override {
        const int pass = loops++;
        if (pass < static_cast<int>(script.size()) && script[pass]) return script[pass]();
        if (pass >= 1000) return 0;  // a scenario that forgot to end
        return 1;
    }
    int GameExit() override {
        ++exits;
        exitSawWindow = g_GetMainHWnd() != nullptr;
        return 1;
    }
    int HandleInput(UINT message, WPARAM wParam, LPARAM lParam) override {
        seen.push_back({message, wParam, lParam});
        if (message == WM_CLOSE && vetoes > 0) {
            --vetoes;
            return 1;
        }
        return 0;
    }
    plat::Window* Win() const { return static_cast<plat::Window*>(m_hWnd); }
    void Inject(const InputEvent& e) { Win()->Inject(e); }
    std::vector<Seen> Only(UINT message) const {
        std::vector<Seen> out;
        for (const Seen& s : seen)
            if (s.message == message) out.push_back(s);
        return out;
    }

    int inits = 0, loops = 0, exits = 0, vetoes = 0;
    bool exitSawWindow = false;
    std::vector<std::function<int()>> script;
    std::vector<Seen> seen;
};

InputEvent Ev(InputEvent::Type t, int x = 0, int y = 0, int button = 0) {
    InputEvent e;
    e.type = t;
    e.x = x;
    e.y = y;
    e.button = button;
    return e;
}
InputEvent Key(int sc, bool down) {
    InputEvent e;
    e.type = down ? InputEvent::KeyDown : InputEvent::KeyUp;
    e.scancode = sc;
    return e;
}
InputEvent Text(const char* s) {
    InputEvent e;
    e.type = InputEvent::Text;
    e.text = s;
    return e;
}

class AppLoop : public ::testing::TestWithParam<plat::Backend> {
protected:
    void SetUp() override {
        plat::SetBackend(GetParam());
        g_now = 1000;
        KWin32App::SetTimeSource(FakeNow);
        if (!app.Init(nullptr, "Veyra3")) GTEST_SKIP() << "no video: " << plat::LastWindowError();
        // Drop what the backend reports on opening (activation and the like).
        app.seen.clear();
    }
    void TearDown() override {
        KWin32App::SetTimeSource(nullptr);
        plat::SetBackend(plat::Backend::Null);
    }
    TestApp app;
};

TEST_P(AppLoop, DeliversInputInOrderAndClosesUnlessVetoed) {
    EXPECT_EQ(app.inits, 1);
    EXPECT_STREQ(app.GetClassName(), "Veyra3 Class");
    EXPECT_STREQ(app.GetTitle(), "Veyra3 Title");
    EXPECT_EQ(g_GetMainHWnd(), app.GetHWnd());
    EXPECT_EQ(g_GetDrawHWnd(), app.GetHWnd());

    app.Win()->SetTextInput(true);
    app.Inject(Ev(InputEvent::MouseMove, 30, 40));
    app.Inject(Ev(InputEvent::MouseDown, 30, 40, 1));
    app.Inject(Key(plat::kScanA, true));
    app.Inject(Text("Việt"));
    app.Inject(Key(plat::kScanA, false));
    app.Inject(Ev(InputEvent::MouseUp, 30, 40, 1));
    app.vetoes = 1;
    app.script = {[&] {
                      app.Inject(Ev(InputEvent::CloseRequested));  // vetoed
                      return 1;
                  },
                  [&] {
                      app.Inject(Ev(InputEvent::CloseRequested));  // accepted
                      // Input arriving while the window goes away is dropped.
                      app.Inject(Key(plat::kScanA, true));
                      return 1;
                  }};
    app.Run();

    const LPARAM pos = MAKE_POS_LPARAM(30, 40);
    const LPARAM keyA = 1 | (0x1E << 16);
    EXPECT_EQ(app.seen, (std::vector<Seen>{{WM_MOUSEMOVE, 0, pos},
                                           {WM_LBUTTONDOWN, MK_LBUTTON, pos},
                                           {WM_KEYDOWN, 'A', keyA},
                                           {WM_CHAR, 'V', 1},
                                           {WM_CHAR, 'i', 1},
                                           {WM_CHAR, 0xD6, 1},
                                           {WM_CHAR, 't', 1},
                                           {WM_KEYUP, 'A', keyA | (LPARAM{3} << 30)},
                                           {WM_LBUTTONUP, 0, pos},
                                           {WM_CLOSE, 0, 0},
                                           {WM_CLOSE, 0, 0}}));
    // All the input came before the first idle pass; the loop went on idling
    // after the veto and ended after the accepted close.
    EXPECT_GE(app.loops, 2);
    EXPECT_EQ(app.exits, 1);
    EXPECT_TRUE(app.exitSawWindow);
    EXPECT_EQ(g_GetMainHWnd(), nullptr);
    EXPECT_EQ(plat::MainWindow(), nullptr);
}

TEST_P(AppLoop, HoverAfterTheDelayThenEverySeventhIdlePass) {
    app.SetMouseHoverTime(400);
    app.Inject(Ev(InputEvent::MouseMove, 5, 6));
    std::vector<int> hoverPasses;
    app.script.resize(40);
    for (int i = 0; i < 40; ++i) {
        app.script[i] = [&, i] {
            hoverPasses.push_back(static_cast<int>(app.Only(WM_MOUSEHOVER).size()));
            if (i == 2) g_now += 399;  // not yet
            if (i == 3) g_now += 1;    // the delay has passed
            if (i == 20) app.Inject(Ev(InputEvent::MouseMove, 7, 8));  // restarts the timing
            if (i == 39) app.Win()->PostMessage(WM_CLOSE);
            return 1;
        };
    }
    app.Run();
    // Pass 0 clears the "mouse just moved" state, pass 1 stamps the time, and
    // the hover message comes in the first pass after the clock reached the
    // delay (the clock moves at the end of passes 2 and 3).
    ASSERT_GE(hoverPasses.size(), 40u);
    EXPECT_EQ(hoverPasses[3], 0);
    EXPECT_EQ(hoverPasses[4], 1);
    // Then one in every seven passes.
    EXPECT_EQ(hoverPasses[11], 2);
    EXPECT_EQ(hoverPasses[18], 3);
    const auto hovers = app.Only(WM_MOUSEHOVER);
    ASSERT_FALSE(hovers.empty());
    EXPECT_EQ(hovers[0], (Seen{WM_MOUSEHOVER, 0, MAKE_POS_LPARAM(5, 6)}));
    // After the new move the clock must pass the delay again: no more hovers.
    EXPECT_EQ(hoverPasses[39], hoverPasses[20]);
}

TEST_P(AppLoop, ZeroFromGameLoopAsksToCloseAndTheGameCanRefuse) {
    app.vetoes = 1;
    app.script = {[] { return 0; }, [] { return 1; }, [] { return 0; }};
    app.Run();
    EXPECT_EQ(app.Only(WM_CLOSE).size(), 2u);
    EXPECT_GE(app.loops, 3);
    EXPECT_EQ(app.exits, 1);
}

TEST_P(AppLoop, HoverOffWhenTheDelayIsZero) {
    app.Inject(Ev(InputEvent::MouseMove, 5, 6));
    app.script.resize(30);
    for (int i = 0; i < 30; ++i)
        app.script[i] = [&, i] {
            g_now += 1000;
            if (i == 29) app.Win()->PostMessage(WM_CLOSE);
            return 1;
        };
    app.Run();
    EXPECT_TRUE(app.Only(WM_MOUSEHOVER).empty());
}

TEST_P(AppLoop, InactiveWithoutMultiGameWaitsForMessages) {
    app.SetMultiGame(0);
    app.Inject(Ev(InputEvent::FocusLost));
    app.Inject(Ev(InputEvent::MouseMove, 1, 1));
    // The injected input joins the queue now, ahead of the message posted
    // below, however slowly the loop starts.
    app.Win()->WaitMessage(0);
    // The loop blocks until this message arrives; whenever that is, the game's
    // frame hook must not have run.
    std::thread poster([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        app.Win()->PostMessage(WM_CLOSE);
    });
    app.Run();
    poster.join();
    EXPECT_EQ(app.loops, 0);
    EXPECT_EQ(app.Only(WM_ACTIVATEAPP), (std::vector<Seen>{{WM_ACTIVATEAPP, 0, 0}}));
    EXPECT_EQ(app.IsActive(), 0);
}

TEST_P(AppLoop, InactiveWithMultiGameKeepsRunningTheGame) {
    app.Inject(Ev(InputEvent::FocusLost));
    app.script.resize(5);
    app.script[4] = [&] {
        app.Win()->PostMessage(WM_CLOSE);
        return 1;
    };
    app.Run();
    EXPECT_GE(app.loops, 5);
    EXPECT_EQ(app.IsActive(), 0);
}

TEST_P(AppLoop, CursorHiddenOnlyOverTheClientWhileActive) {
    plat::Window* w = app.Win();
    app.ShowMouse(0);
    app.MsgProc(w, WM_SETCURSOR, 0, MAKELONG(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_FALSE(w->CursorVisible());
    app.MsgProc(w, WM_SETCURSOR, 0, MAKELONG(2, WM_MOUSEMOVE));  // the caption
    EXPECT_TRUE(w->CursorVisible());
    app.MsgProc(w, WM_ACTIVATEAPP, 0, 0);
    app.MsgProc(w, WM_SETCURSOR, 0, MAKELONG(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_TRUE(w->CursorVisible());
    app.MsgProc(w, WM_ACTIVATEAPP, 1, 0);
    app.ShowMouse(1);
    EXPECT_EQ(app.MsgProc(w, WM_SETCURSOR, 0, MAKELONG(HTCLIENT, WM_MOUSEMOVE)), 1);
    EXPECT_TRUE(w->CursorVisible());
    EXPECT_TRUE(app.seen.size() == 2u && app.seen[0].message == WM_ACTIVATEAPP);  // cursor requests stay inside
}

TEST_P(AppLoop, SystemCommandsAndTheNotificationIcon) {
    plat::Window* w = app.Win();
    // The window carries the game's icon, as the notification area does.
    EXPECT_EQ(w->IconSize().cx, 32);
    EXPECT_EQ(w->IconSize().cy, 32);
    ASSERT_EQ(w->IconPixels().size(), 32u * 32u);
    EXPECT_EQ(w->IconPixels()[0], 0u) << "the corners are see-through";
    EXPECT_EQ(w->IconPixels()[16 * 32 + 3] >> 24, 0xFFu) << "the shield is opaque";
    app.MsgProc(w, WM_SYSCOMMAND, SC_KEYMENU, 0);  // Alt alone opens no menu
    app.MsgProc(w, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_EQ(app.seen, (std::vector<Seen>{{WM_SYSCOMMAND, SC_MINIMIZE, 0}}));

    // The null backend has a notification area; the real one has none here
    // (no session bus, no display), and knows it at once (no bus is named).
    vytest::NoNotificationArea none;
    vytest::ScopedEnv noBus("DBUS_SESSION_BUS_ADDRESS", nullptr);
    const bool area = GetParam() == plat::Backend::Null;
    EXPECT_EQ(app.DeleteNotificationIcon(), 0);  // no icon yet
    app.HideWindow("Chua ket noi");
    EXPECT_EQ(w->IsHidden(), area);
    if (area) {
        const plat::null::NotifyIconState icon = plat::null::CurrentNotifyIcon();
        EXPECT_TRUE(icon.shown);
        EXPECT_EQ(icon.tip, "Chua ket noi");
        EXPECT_EQ(icon.balloonText, "Da an TSN, ban click vao bieu tuong TSN duoi traybar (canh dong ho) de mo lai!");
        EXPECT_EQ(icon.balloonTitle, "Veyra3 - www.veyra3.example");
        EXPECT_EQ(icon.id, "Veyra3");
        EXPECT_EQ(icon.iconWidth, 32);
        EXPECT_EQ(icon.iconHeight, 32);
    } else {
        // Without an icon to come back by, the window only goes down.
        EXPECT_EQ(app.AddNotificationIcon("Chua ket noi"), 0);
    }
    app.MsgProc(w, KWin32App::WM_NOTIFYICON, 0, WM_LBUTTONDOWN);
    EXPECT_EQ(w->IsHidden(), area);  // not before the button comes up
    EXPECT_EQ(plat::null::CurrentNotifyIcon().shown, area);
    app.MsgProc(w, KWin32App::WM_NOTIFYICON, 0, WM_LBUTTONUP);
    EXPECT_FALSE(w->IsHidden());
    EXPECT_FALSE(w->IsMinimized());
    EXPECT_FALSE(plat::null::CurrentNotifyIcon().shown);
    EXPECT_EQ(app.DeleteNotificationIcon(), 0);  // the click removed it
}

TEST(AppNotificationIcon, WithoutANotificationAreaHidingMinimises) {
    plat::SetBackend(plat::Backend::Null);
    plat::null::SetNotifyAreaMissing(true);
    TestApp app;
    ASSERT_EQ(app.Init(nullptr, "Veyra3"), 1);
    EXPECT_EQ(app.AddNotificationIcon("Anh"), 0);
    app.HideWindow("Anh");
    EXPECT_FALSE(app.Win()->IsHidden());
    EXPECT_TRUE(app.Win()->IsMinimized());
    EXPECT_EQ(app.DeleteNotificationIcon(), 0);
    plat::null::SetNotifyAreaMissing(false);
    app.Win()->PostMessage(WM_CLOSE);
    app.Run();
}

// Hiding again while hidden: a failed new icon leaves the old one (the way
// back stays); a hidden window with no icon left is shown and minimised,
// never left out of reach.
TEST(AppNotificationIcon, HidingAgainNeverLeavesTheGameOutOfReach) {
    plat::SetBackend(plat::Backend::Null);
    TestApp app;
    ASSERT_EQ(app.Init(nullptr, "Veyra3"), 1);
    app.HideWindow("Anh");
    ASSERT_TRUE(app.Win()->IsHidden());
    plat::null::SetNotifyAreaMissing(true);
    app.HideWindow("Anh");
    EXPECT_TRUE(app.Win()->IsHidden());
    EXPECT_TRUE(plat::null::CurrentNotifyIcon().shown) << "the old icon stays";
    EXPECT_EQ(app.DeleteNotificationIcon(), 1);
    app.HideWindow("Anh");
    EXPECT_FALSE(app.Win()->IsHidden());
    EXPECT_TRUE(app.Win()->IsMinimized());
    plat::null::SetNotifyAreaMissing(false);
    app.Win()->PostMessage(WM_CLOSE);
    app.Run();
}

// The game on the real backend with a private session bus and its desktop,
// its frame hook run by `each`.
struct BusApp : TestApp {
    std::function<int()> each;
    std::vector<LPARAM> iconMessages;  // what the notification icon sent
    int GameLoop() override { return each(); }
    LRESULT MsgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_NOTIFYICON) iconMessages.push_back(lParam);
        return KWin32App::MsgProc(window, message, wParam, lParam);
    }
};

// The whole way on a private session bus: the game hides once its icon is
// registered with the panel's watcher, with the player's name as tip and the
// balloon on the bus; the panel's click comes through the message loop and
// brings the window back, and the icon leaves the bus while the game still
// runs.
TEST(AppNotificationIcon, HiddenToTheBusAndBackWithTheClick) {
    if (!vytest::PrivateSessionBus::Installed()) GTEST_SKIP() << "dbus-daemon is not installed";
    vytest::ScopedEnv noDisplay{"DISPLAY", nullptr};
    vytest::PrivateSessionBus bus;
    ASSERT_TRUE(bus.Running());
    vytest::FakeTrayHost host;
    ASSERT_TRUE(host.Running());
    plat::SetBackend(plat::Backend::Real);
    BusApp app;
    if (!app.Init(nullptr, "Veyra3")) {
        plat::SetBackend(plat::Backend::Null);
        GTEST_SKIP() << "no video: " << plat::LastWindowError();
    }
    plat::Window* w = app.Win();
    bool asked = false, hidden = false, clicked = false, shown = false, goneWhileRunning = false;
    vytest::TrayItem item;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    app.each = [&] {
        if (std::chrono::steady_clock::now() > end) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!asked) {
            app.HideWindow("Anh Vi\xd6t");  // TCVN3
            asked = true;
            return 1;
        }
        if (!hidden) {
            hidden = w->IsHidden();
            if (!hidden) app.HideWindow("Anh Vi\xd6t");  // the key again: no second icon
            return 1;
        }
        if (!clicked) {
            // Clicked once the panel shows the icon and the balloon is up.
            const auto items = host.Items();
            if (items.empty() || !items[0].read || host.Notifications().empty()) return 1;
            item = items[0];
            host.Click(item.service);
            clicked = true;
            return 1;
        }
        if (!shown) {
            shown = !w->IsHidden();
            return 1;
        }
        // Shown again, the icon leaves the bus at once, not when the game ends.
        goneWhileRunning = !host.ItemsGone().empty();
        return goneWhileRunning ? 0 : 1;
    };
    app.Run();
    plat::SetBackend(plat::Backend::Null);
    EXPECT_TRUE(hidden);
    EXPECT_EQ(app.iconMessages, (std::vector<LPARAM>{plat::kNotifyIconShown, WM_LBUTTONUP}));
    EXPECT_EQ(host.Items().size(), 1u);
    EXPECT_EQ(item.tipTitle, "Anh Vi\xe1\xbb\x87t");
    EXPECT_EQ(item.iconWidth, 32);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(goneWhileRunning);
    EXPECT_EQ(host.ItemsGone(), std::vector<std::string>{item.service});
    const auto notes = host.Notifications();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].summary, "Veyra3 - www.veyra3.example");
    EXPECT_EQ(notes[0].body, "Da an TSN, ban click vao bieu tuong TSN duoi traybar (canh dong ho) de mo lai!");
    // The balloon went with the icon (closed on a thread of its own).
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (host.ClosedNotifications().empty() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(host.ClosedNotifications(), std::vector<uint32_t>{notes[0].id});
}

// A watcher that never answers: the game runs on while it is asked, never
// leaves the screen without its icon, and goes down once the set-up time is
// over.
TEST(AppNotificationIcon, AWatcherThatNeverAnswersHoldsNoFrame) {
    if (!vytest::PrivateSessionBus::Installed()) GTEST_SKIP() << "dbus-daemon is not installed";
    vytest::ScopedEnv noDisplay{"DISPLAY", nullptr};
    vytest::PrivateSessionBus bus;
    ASSERT_TRUE(bus.Running());
    vytest::FakeTrayHost host({/*watcher=*/true, /*notifications=*/true, /*hostRegistered=*/true, /*answers=*/false});
    ASSERT_TRUE(host.Running());
    plat::SetBackend(plat::Backend::Real);
    BusApp app;
    if (!app.Init(nullptr, "Veyra3")) {
        plat::SetBackend(plat::Backend::Null);
        GTEST_SKIP() << "no video: " << plat::LastWindowError();
    }
    plat::Window* w = app.Win();
    using Clock = std::chrono::steady_clock;
    bool asked = false, everHidden = false;
    int framesWhileAsked = 0;  // frames run while the watcher had the question
    const auto end = Clock::now() + std::chrono::seconds(8);
    app.each = [&] {
        if (Clock::now() > end) return 0;
        everHidden = everHidden || w->IsHidden();
        if (!asked) {
            asked = true;
            app.HideWindow("Anh");
            return 1;
        }
        if (host.WatcherCalls() > 0 && app.iconMessages.empty()) ++framesWhileAsked;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return app.iconMessages.empty() ? 1 : 0;
    };
    app.Run();
    plat::SetBackend(plat::Backend::Null);
    EXPECT_FALSE(everHidden);
    EXPECT_EQ(app.iconMessages, std::vector<LPARAM>{plat::kNotifyIconFailed});
    // A frame that waited for the answer would have lasted until the set-up
    // time was over: the game would have run one frame, or none, meanwhile.
    EXPECT_GT(framesWhileAsked, 10);
}

TEST_P(AppLoop, CoordinatesOfTheDrawingWindow) {
    plat::Window* w = app.Win();
    w->SetPosition(100, 50);
    const POINT at = w->Position();
    RECT r{10, 20, 30, 40};
    g_ClientToScreen(&r);
    EXPECT_EQ(r.left, 10 + at.x);
    EXPECT_EQ(r.bottom, 40 + at.y);
    g_ScreenToClient(&r);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    POINT p{at.x + 5, at.y + 6};
    g_ScreenToClient(&p);
    EXPECT_EQ(p.x, 5);
    EXPECT_EQ(p.y, 6);
    g_GetClientRect(&r);
    EXPECT_EQ(r.right, 800);
    EXPECT_EQ(r.bottom, 600);
    // With a display object its screen mode decides.
    {
        KDirectDraw display;
        display.Mode(1, 1024, 768);
        g_GetClientRect(&r);
        EXPECT_EQ(r.right, 1024);
        EXPECT_EQ(r.bottom, 768);
        RECT unchanged{1, 2, 3, 4};
        g_ClientToScreen(&unchanged);
        EXPECT_EQ(unchanged.left, 1);
        EXPECT_EQ(unchanged.bottom, 4);
        display.Mode(0, 1024, 768);
        g_GetClientRect(&r);
        EXPECT_EQ(r.right, 800);
    }
    int dw = 0, dh = 0;
    g_GetDesktopResolution(&dw, &dh);
    EXPECT_GT(dw, 0);
    EXPECT_GT(dh, 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, AppLoop, ::testing::Values(plat::Backend::Null, plat::Backend::Real),
                         [](const auto& info) { return info.param == plat::Backend::Null ? "Null" : "Sdl"; });

TEST(AppInit, FailsWithoutAWindowOrWithAnOverlongName) {
    plat::SetBackend(plat::Backend::Null);
    TestApp longName;
    EXPECT_EQ(longName.Init(nullptr, "AnApplicationNameOfTwentySix"), 0);
    EXPECT_EQ(longName.inits, 0);
    TestApp fits;
    EXPECT_EQ(fits.Init(nullptr, "AnApplicationNameOfTwenty"), 1);
    EXPECT_STREQ(fits.GetTitle(), "AnApplicationNameOfTwenty Title");

    // A machine without any video device.
    const char* old = std::getenv("SDL_VIDEODRIVER");
    const std::string saved = old ? old : "";
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    plat::SetBackend(plat::Backend::Real);
    TestApp noVideo;
    EXPECT_EQ(noVideo.Init(nullptr, "Veyra3"), 0);
    EXPECT_EQ(noVideo.inits, 0);
    noVideo.Run();  // nothing to run
    EXPECT_EQ(noVideo.exits, 0);
    plat::SetBackend(plat::Backend::Null);
    if (old)
        setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_VIDEODRIVER");
}

TEST(AppInit, BaseGameLoopWaitsForMessagesAndStillReacts) {
    plat::SetBackend(plat::Backend::Null);
    KWin32App app;
    ASSERT_EQ(app.Init(nullptr, "Veyra3"), 1);
    plat::Window* w = plat::MainWindow();
    std::thread closer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        w->PostMessage(WM_CLOSE);
    });
    app.Run();  // returns only because the close got through
    closer.join();
    EXPECT_EQ(g_GetMainHWnd(), nullptr);
}

}  // namespace
