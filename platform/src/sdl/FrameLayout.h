// Where a presented frame lands in the window, and the way back from a
// pointer position in the window to a position in the frame.
//
// The game composes frames that may be wider than its window (in a window the
// frame also holds the room beside it, which the window does not show): the
// window shows the part of the frame as large as the game's client size, from
// the top left.  That part is scaled, with its aspect kept and centred, to the
// renderer's real output, which need not be the size asked for: an X server
// without a window manager, a desktop that scales, or a window made larger or
// smaller after it was opened.
//
// Pure arithmetic, no SDL: the display computes the layout at every present
// and publishes it for the window, which maps pointer events with it.
#pragma once

namespace plat::detail {

struct FrameRect {
    int x = 0, y = 0, w = 0, h = 0;
};

struct FrameLayout {
    FrameRect source;  // the part of the frame shown, in frame pixels
    FrameRect target;  // where it is drawn, in output pixels
    int outputW = 0, outputH = 0;  // renderer output, in pixels
    int windowW = 0, windowH = 0;  // window size, in the units of pointer events
    bool valid() const { return source.w > 0 && source.h > 0 && target.w > 0 && target.h > 0; }
};

// The layout of a frameW x frameH frame in a window whose game client size is
// clientW x clientH (<= 0: the whole frame), drawn on an output of
// outputW x outputH pixels; the window measures windowW x windowH in pointer
// units (<= 0: the same as the output).  Invalid (empty rectangles) when any
// size it needs is empty.
FrameLayout FitFrame(int frameW, int frameH, int clientW, int clientH, int outputW, int outputH, int windowW = 0,
                     int windowH = 0);

// A pointer position in window units to frame pixels; a position on the bars
// beside the picture is held to its nearest edge.  Unchanged when the layout
// is invalid.
void WindowToFrame(const FrameLayout& layout, int wx, int wy, int& fx, int& fy);
// The other way: the window point (window units) showing the frame pixel,
// picked so that WindowToFrame gives the pixel back wherever the picture is
// drawn at least 1:1.  Unchanged when the layout is invalid.
void FrameToWindow(const FrameLayout& layout, int fx, int fy, int& wx, int& wy);
// A pointer step (relative motion) in window units to frame pixels.
void WindowStepToFrame(const FrameLayout& layout, int dx, int dy, int& fdx, int& fdy);

// The layout last presented on a native window (any thread); invalid when none.
void PublishFrameLayout(const void* nativeWindow, const FrameLayout& layout);
void ForgetFrameLayout(const void* nativeWindow);
FrameLayout PublishedFrameLayout(const void* nativeWindow);

}  // namespace plat::detail
