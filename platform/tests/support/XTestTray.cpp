/*
 * Gives a test a private X display and plays the tray manager on it over its own Xlib connection.
 * Xvfb must come first, since TestTray opens whichever display DISPLAY names. Dock() then learns
 * the icon's window id, which Name() and Click() address, while Pixel() reads the tray's window.
 */
#include "support/XTestTray.h"

#include <X11/Xutil.h>

#include <chrono>
#include <thread>

// Fontconfig keeps a few bytes of the configuration it reads once a process
// where the leak checker does not find them; any test with an X server of its
// own may draw the tray icon's tip, and with it read that configuration.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace vytest {

Xvfb::Xvfb()
    : server_(FindProgram("Xvfb"), {"-displayfd", "3", "-screen", "0", "320x240x24", "-nolisten", "tcp", "-noreset"},
              3) {
    // Without a reported display number env_ stays null and Running() is false; a report of 99
    // gives DISPLAY=:99.
    if (!server_.Report().empty()) env_ = std::make_unique<ScopedEnv>("DISPLAY", (":" + server_.Report()).c_str());
}

Xvfb::~Xvfb() {
    // Left to member destruction, env_ would outlast the Stop() below.
    env_.reset();
    server_.Stop();
}

TestTray::TestTray(int x, int y) {
    if (!d) return;
    const int s = DefaultScreen(d);
    win = XCreateSimpleWindow(d, RootWindow(d, s), x, y, 64, 32, 0, 0, BlackPixel(d, s));
    XMapWindow(d, win);
    XSetSelectionOwner(d, XInternAtom(d, "_NET_SYSTEM_TRAY_S0", False), win, CurrentTime);
    // The server has handled the selection request once this returns, so an icon looking for a
    // tray next finds its owner.
    XSync(d, False);
}

TestTray::~TestTray() {
    if (d) XCloseDisplay(d);
}

bool TestTray::Dock() {
    const Atom opcode = XInternAtom(d, "_NET_SYSTEM_TRAY_OPCODE", False);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!icon && std::chrono::steady_clock::now() < end) {
        // XNextEvent blocks on an empty queue and would overrun the deadline.
        if (!XPending(d)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        XEvent e;
        XNextEvent(d, &e);
        // Opcode 0 asks for docking, with the icon's window id in the next slot.
        if (e.type == ClientMessage && e.xclient.message_type == opcode && e.xclient.data.l[1] == 0) {
            icon = static_cast<::Window>(e.xclient.data.l[2]);
            XReparentWindow(d, icon, win, 0, 0);
            XResizeWindow(d, icon, 24, 24);
            XMapWindow(d, icon);
            XSync(d, False);
        }
    }
    return icon != 0;
}

unsigned long TestTray::Pixel(int x, int y) {
    XImage* image = XGetImage(d, win, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return 0xDEAD;
    const unsigned long p = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return p;
}

std::string TestTray::Name() {
    Atom type = 0;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    std::string name;
    // The length counts 32-bit units, so at most 1024 bytes come back; a missing property leaves
    // data null and the name empty.
    if (XGetWindowProperty(d, icon, XInternAtom(d, "_NET_WM_NAME", False), 0, 256, False, AnyPropertyType, &type,
                           &format, &n, &after, &data) == Success &&
        data) {
        name.assign(reinterpret_cast<char*>(data), n);
        XFree(data);
    }
    return name;
}

void TestTray::Click(int button) {
    XEvent e{};
    e.xbutton.type = ButtonRelease;
    e.xbutton.window = icon;
    e.xbutton.button = static_cast<unsigned>(button);
    e.xbutton.same_screen = True;
    XSendEvent(d, icon, False, ButtonReleaseMask, &e);
    XSync(d, False);
}

}  // namespace vytest
