#include "support/ui_telex_typing.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "engine/KIme.h"
#include "platform/Backend.h"
#include "platform/TextEncoding.h"
#include "platform/Window.h"
#include "support/ui_harness.h"
#include "ui/KWndEdit.h"
// Xlib's macros come along: after the project's headers.
#include "support/XTestTray.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string Game(const char* utf8) { return plat::Utf8ToGame(utf8, plat::CodePage::Tcvn3); }

}  // namespace

int EnterProbe::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    if (uMsg == WND_NOTIFY_EDIT_KEY && nParam == VK_RETURN && box) {
        entered = std::string(box->GetTextBuffer(), static_cast<size_t>(box->GetLength()));
        ++enters;
        return 1;
    }
    return KWndWindow::WndProc(uMsg, uParam, nParam);
}

bool PumpUntil(plat::Window& w, UiHarness& ui, const std::function<bool()>& sign, int ms) {
    for (const auto end = Clock::now() + std::chrono::milliseconds(ms); Clock::now() < end;) {
        plat::WindowMessage m;
        while (w.PeekMessage(m)) ui.Send(m.message, m.wParam, m.lParam);
        if (sign()) return true;
        w.WaitMessage(20);
    }
    return false;
}

bool TelexRowInstalled(vytest::InputMethodServer::Kind kind) {
    return !vytest::FindProgram("Xvfb").empty() && vytest::PrivateSessionBus::Installed() &&
           vytest::InputMethodServer::Installed(kind);
}

void TypeTelexIntoAnEditBox(vytest::InputMethodServer::Kind kind) {
    vytest::Xvfb x;
    ASSERT_TRUE(x.Running());
    vytest::PrivateSessionBus bus;
    ASSERT_TRUE(bus.Running());
    vytest::InputMethodServer im(kind);
    ASSERT_TRUE(im.Running());
    vytest::ScopedEnv driver("SDL_VIDEODRIVER", "x11");
    plat::SetBackend(plat::Backend::Real);
    plat::WindowOptions o;
    o.title = "telex typing";
    o.width = 300;  // within the test's X screen, where the clicks land
    o.height = 200;
    std::unique_ptr<plat::Window> w = plat::Window::Create(o);
    ASSERT_NE(w, nullptr) << plat::LastWindowError();

    UiHarness ui;
    KIme ime;
    ime.DisableLanguageChange();
    ime.CloseIME();
    EnterProbe parent;
    KWndEdit256 box;
    KWndEdit32 account;  // a box for plain ASCII
    parent.box = &box;
    parent.AppendChild(&box);
    parent.AppendChild(&account);
    WndRoot_AddWindow(&parent, 1);
    ASSERT_TRUE(ui.Layout("[P]\nWidth=300\nHeight=200\n[Box]\nLeft=10\nTop=10\nWidth=280\nHeight=13\nType=2\n"
                          "MaxLen=200\n[Account]\nLeft=10\nTop=150\nWidth=200\nHeight=13\nType=1\n",
                          {{&parent, "P"}, {&box, "Box"}, {&account, "Account"}}));
    ui.Click("Box");
    ASSERT_TRUE(box.HasFocus());
    ASSERT_TRUE(w->TextInput());

    vytest::XKeyboard keys;
    ASSERT_TRUE(keys.Focus(o.title));
    auto text = [&] { return std::string(box.GetTextBuffer(), static_cast<size_t>(box.GetLength())); };
    auto waitFor = [&](const std::function<bool()>& sign, int ms = 5000) { return PumpUntil(*w, ui, sign, ms); };
    // The input method is ready once a word composes: its engine may start
    // after it answers on the bus.
    bool ready = false;
    for (const auto end = Clock::now() + std::chrono::seconds(5); !ready && Clock::now() < end;) {
        keys.Type("aa");
        ready = waitFor([&] { return w->Composition() == Game("â"); }, 500);
        if (!ready) {
            waitFor([] { return false; }, 100);
            box.ClearText(false);
        }
    }
    ASSERT_TRUE(ready) << "nothing composed; typed: " << text();
    keys.Key("Escape");
    ASSERT_TRUE(waitFor([&] { return w->Composition().empty(); }));
    waitFor([] { return false; }, 100);
    box.ClearText(false);

    // A word being composed is shown, underlined, not typed yet.
    keys.Type("Xin chaof, tooi laf nguwowif Vieej");
    ASSERT_TRUE(waitFor([&] { return w->Composition() == Game("Việ"); })) << w->Composition();
    EXPECT_EQ(text(), Game("Xin chào, tôi là người "));
    ui.shell.ClearDrawn();
    ui.Advance(10);
    box.PaintWindow();
    bool shown = false;
    for (const auto& t : ui.shell.texts) shown = shown || t.text == Game("Việ");
    EXPECT_TRUE(shown);
    int underlines = 0;
    for (const auto& b : ui.shell.batches) underlines += b.kind == DRAW_KIND_LINES ? 1 : 0;
    EXPECT_EQ(underlines, 1);
    keys.Type("t");
    ASSERT_TRUE(waitFor([&] { return w->Composition() == Game("Việt"); })) << w->Composition();

    // Enter finds the last word typed.
    keys.Key("Return");
    ASSERT_TRUE(waitFor([&] { return parent.enters > 0; }));
    EXPECT_EQ(parent.entered, Game("Xin chào, tôi là người Việt"));
    EXPECT_EQ(parent.enters, 1);
    EXPECT_EQ(w->Composition(), "");

    // A click elsewhere while a word is composed: the word is typed before
    // the box loses the focus, and the input method forgets it (no second
    // commit comes once the box has the focus again).
    box.ClearText(false);
    keys.Type("tooi");
    ASSERT_TRUE(waitFor([&] { return w->Composition() == Game("tôi"); })) << w->Composition();
    keys.Click(50, 155);
    ASSERT_TRUE(waitFor([&] { return account.HasFocus(); }));
    EXPECT_EQ(text(), Game("tôi"));
    EXPECT_FALSE(w->TextInput());
    // The account box takes the keys as typed, with no composing.
    keys.Type("tester");
    ASSERT_TRUE(waitFor([&] { return account.GetLength() == 6; }));
    EXPECT_EQ(std::string(account.GetTextBuffer(), 6), "tester");
    EXPECT_EQ(w->Composition(), "");
    ui.Click("Box");
    EXPECT_TRUE(w->TextInput());
    waitFor([] { return false; }, 300);
    EXPECT_EQ(text(), Game("tôi"));
    EXPECT_EQ(w->Composition(), "");

    parent.Hide();
    w.reset();
    plat::SetBackend(plat::Backend::Null);
}
