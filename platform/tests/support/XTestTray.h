// The X side of the notification area, for tests: an Xvfb server of the
// test's own, and a system tray on it that docks the icon that asks.
// Include it after the project's headers: Xlib's macros come along.
#pragma once

#include <X11/Xlib.h>

#include <memory>
#include <string>

#include "support/TrayHost.h"

namespace vytest {

// An Xvfb server of the test's own, with DISPLAY pointing at it.  It does
// not reset when its last client leaves (it would turn the next away).
class Xvfb {
public:
    Xvfb();
    ~Xvfb();
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;
    bool Running() const { return env_ != nullptr; }

private:
    ServerProcess server_;
    std::unique_ptr<ScopedEnv> env_;
};

// A tray of the test's own: it owns the screen's tray selection, and docks
// the icon that asks into its window (64 x 32, its top left corner at x, y
// on the screen), 24 x 24 at its top left corner.
struct TestTray {
    Display* d = XOpenDisplay(nullptr);
    ::Window win = 0;
    ::Window icon = 0;
    explicit TestTray(int x = 0, int y = 0);
    ~TestTray();
    TestTray(const TestTray&) = delete;
    TestTray& operator=(const TestTray&) = delete;
    // Takes the dock request (within five seconds).
    bool Dock();
    // The tray window's pixel (0xRRGGBB).
    unsigned long Pixel(int x, int y);
    // The docked icon's _NET_WM_NAME.
    std::string Name();
    // A button's release on the docked icon.
    void Click(int button);
};

}  // namespace vytest
