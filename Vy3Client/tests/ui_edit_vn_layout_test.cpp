// Vietnamese typed with the XKB vn layout and no input method into a game
// edit box in a real window on the test's own X server: the layout's tone
// keys give the combining marks alone, after the letter.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/KIme.h"
#include "platform/Backend.h"
#include "platform/TextEncoding.h"
#include "platform/Window.h"
#include "support/InputMethodServer.h"
#include "support/ui_harness.h"
#include "support/ui_telex_typing.h"
#include "ui/KWndEdit.h"
// Xlib's macros come along: after the project's headers.
#include "support/XTestTray.h"

namespace {

// The keysyms the sentence needs beyond plain ASCII: the hatted e and the
// vn layout's grave and dot-below keys.
constexpr KeySym kNeeded[] = {0x00EA /* ecircumflex */, 0x1000300, 0x1000323};

// Puts the vn layout on the X server.  Where it cannot be had there, each
// keysym the sentence needs gets a free key of its own instead (the
// layout's keys give one character each all the same); false when neither.
bool UseVnLayout(std::string* how) {
    if (!vytest::FindProgram("setxkbmap").empty()) std::system("timeout 10 setxkbmap vn >/dev/null 2>&1");
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    std::vector<KeySym> missing;
    for (KeySym sym : kNeeded)
        if (!XKeysymToKeycode(d, sym)) missing.push_back(sym);
    *how = missing.empty() ? "the vn layout" : "a key of its own for each character";
    int low = 0, high = 0;
    XDisplayKeycodes(d, &low, &high);
    int per = 0;
    KeySym* map = missing.empty() ? nullptr : XGetKeyboardMapping(d, static_cast<KeyCode>(low), high - low + 1, &per);
    for (int code = high; code >= low && !missing.empty() && map; --code) {
        bool free = true;
        for (int i = 0; i < per; ++i) free = free && map[(code - low) * per + i] == NoSymbol;
        if (!free) continue;
        XChangeKeyboardMapping(d, code, 1, &missing.back(), 1);
        missing.pop_back();
    }
    if (map) XFree(map);
    XSync(d, False);
    XCloseDisplay(d);
    return missing.empty();
}

}  // namespace

TEST(EditBoxWithTheVnLayout, ToneKeysComposeWithTheLetterBeforeThem) {
    if (vytest::FindProgram("Xvfb").empty()) GTEST_SKIP() << "Xvfb missing";
    vytest::Xvfb x;
    ASSERT_TRUE(x.Running());
    // No input method: the keys' own characters.
    vytest::ScopedEnv noIbus("IBUS_ADDRESS", "unix:path=/nonexistent/vy-no-ibus");
    vytest::ScopedEnv noBus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vy-no-bus");
    vytest::ScopedEnv noModule("SDL_IM_MODULE", nullptr);
    vytest::ScopedEnv noModifiers("XMODIFIERS", nullptr);
    std::string how;
    ASSERT_TRUE(UseVnLayout(&how));
    RecordProperty("keys", how);
    vytest::ScopedEnv driver("SDL_VIDEODRIVER", "x11");
    plat::SetBackend(plat::Backend::Real);
    plat::WindowOptions o;
    o.title = "vn layout typing";
    o.width = 300;
    o.height = 200;
    std::unique_ptr<plat::Window> w = plat::Window::Create(o);
    ASSERT_NE(w, nullptr) << plat::LastWindowError();

    UiHarness ui;
    KIme ime;
    ime.DisableLanguageChange();
    ime.CloseIME();
    EnterProbe parent;
    KWndEdit256 box;
    parent.box = &box;
    parent.AppendChild(&box);
    WndRoot_AddWindow(&parent, 1);
    ASSERT_TRUE(ui.Layout("[P]\nWidth=300\nHeight=200\n[Box]\nLeft=10\nTop=10\nWidth=280\nHeight=13\nType=2\n",
                          {{&parent, "P"}, {&box, "Box"}}));
    ui.Click("Box");
    ASSERT_TRUE(box.HasFocus());
    ASSERT_TRUE(w->TextInput());

    vytest::XKeyboard keys;
    ASSERT_TRUE(keys.Focus(o.title));
    auto text = [&] { return std::string(box.GetTextBuffer(), static_cast<size_t>(box.GetLength())); };
    auto waitFor = [&](const std::function<bool()>& sign) { return PumpUntil(*w, ui, sign); };
    auto game = [](const char* utf8) { return plat::Utf8ToGame(utf8, plat::CodePage::Tcvn3); };

    // "Việt Nam, chào bạn": the dot-below key after the hatted e and after
    // the a, the grave key after the a; each key waited for, as typed by hand.
    struct Step {
        std::function<void()> press;
        const char* soFar;
    } steps[] = {
        {[&] { keys.Type("Vi"); }, "Vi"},
        {[&] { keys.Key("ecircumflex"); }, "Viê"},
        {[&] { keys.Key("U0323"); }, "Việ"},
        {[&] { keys.Type("t Nam, cha"); }, "Việt Nam, cha"},
        {[&] { keys.Key("U0300"); }, "Việt Nam, chà"},
        {[&] { keys.Type("o ba"); }, "Việt Nam, chào ba"},
        {[&] { keys.Key("U0323"); }, "Việt Nam, chào bạ"},
        {[&] { keys.Type("n"); }, "Việt Nam, chào bạn"},
    };
    for (const Step& s : steps) {
        s.press();
        ASSERT_TRUE(waitFor([&] { return text() == game(s.soFar); }))
            << how << ": \"" << plat::GameToUtf8(text(), plat::CodePage::Tcvn3) << "\" for \"" << s.soFar << "\"";
    }
    keys.Key("Return");
    ASSERT_TRUE(waitFor([&] { return !parent.entered.empty(); }));
    EXPECT_EQ(parent.entered, game("Việt Nam, chào bạn")) << how;

    parent.Hide();
    w.reset();
    plat::SetBackend(plat::Backend::Null);
}
