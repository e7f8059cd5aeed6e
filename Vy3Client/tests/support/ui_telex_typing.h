// Vietnamese typed in Telex through a real input method (ibus or fcitx5,
// each with Unikey) into a game edit box in a real window on the test's own
// X server and session bus.  One input method a test program: SDL looks for
// its input method once in a process.
#pragma once

#include <functional>
#include <string>

#include "support/InputMethodServer.h"
#include "ui/KWndEdit.h"

class UiHarness;
namespace plat {
class Window;
}

// The box's parent: keeps the box's text as the Enter key finds it.
class EnterProbe : public KWndWindow {
public:
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    KWndEdit* box = nullptr;
    std::string entered;
    int enters = 0;
};

// Pumps the window's messages into the interface until the sign shows (true)
// or `ms` milliseconds have passed (false).
bool PumpUntil(plat::Window& w, UiHarness& ui, const std::function<bool()>& sign, int ms = 5000);

// Whether the programs the row needs are installed (Xvfb, dbus-daemon, the
// input method with Unikey).
bool TelexRowInstalled(vytest::InputMethodServer::Kind kind);

// Types "Xin chaof, tooi laf nguwowif Vieejt" and Enter into a focused edit
// box through the input method, checking the box's text, the composition
// shown while a word is typed and the text the Enter key finds.
void TypeTelexIntoAnEditBox(vytest::InputMethodServer::Kind kind);
