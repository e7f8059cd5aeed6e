// The tip of the notification icon in the X system tray (internal to the
// platform layer): while the pointer is over the icon, a small window of the
// game's own beside it shows the tip text.  It lives on the icon's display
// connection and is driven by the icon's events, which the icon hands on;
// it never waits for the X server beyond what sending a request takes.
// Include it after the other headers: Xlib's macros come along.
#pragma once

#include <X11/Xlib.h>

#include <memory>
#include <string>

namespace plat::detail {

// The pixel bits of a colour channel (0 to 255) in a true-colour visual
// whose channel has the bits of `mask`.
unsigned long XChannelBits(unsigned long value, unsigned long mask);

class XTrayTip {
public:
    // The events of the icon window the tip needs, besides StructureNotify
    // (the icon's size): the icon selects them on its window.
    static constexpr long kIconEventMask = EnterWindowMask | LeaveWindowMask;

    // `icon`: the tray icon's window on `display`, `width` x `height` until a
    // ConfigureNotify tells otherwise; `text`: UTF-8 (no tip when empty).
    // The display must outlive the tip.
    XTrayTip(Display* display, ::Window icon, int width, int height, std::string text);
    // Takes the tip's window away.
    ~XTrayTip();
    XTrayTip(const XTrayTip&) = delete;
    XTrayTip& operator=(const XTrayTip&) = delete;

    // Every event read from the display goes here: the pointer entering or
    // leaving the icon shows or hides the tip, the icon's ConfigureNotify
    // gives its size, and the tip's own window is drawn.  True when the
    // event was the tip window's own (nothing else need look at it).
    bool HandleEvent(const XEvent& e);

    // The tip's window is mapped.
    bool Visible() const { return visible_; }

private:
    void Show(int iconX, int iconY);
    void Hide();
    bool Prepare();
    void Draw();

    Display* display_;
    ::Window icon_;
    int iconWidth_, iconHeight_;
    std::string text_;
    ::Window tip_ = 0;
    int width_ = 0, height_ = 0;
    bool visible_ = false;
    bool failed_ = false;  // no font: no tip
    struct Drawing;
    std::unique_ptr<Drawing> drawing_;
};

}  // namespace plat::detail
