// The game's screen: a window (or the whole desktop) showing frames of 16-bit
// pixels.  The game composes every frame in memory and hands it over whole;
// the real backend uploads it into a texture and shows it, scaled with its
// aspect kept when the desktop is larger (without an accelerated renderer it
// converts the frame straight into the window's own pixels); the null backend
// keeps the last frame in memory for tests.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace plat {

// The 16-bit layouts a frame can be in.
enum class PixelLayout { RGB565, RGB555 };

// A rectangle of frame pixels: columns x .. x + w - 1, rows y .. y + h - 1.
struct FrameArea {
    int x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
};

struct DisplayMode {
    bool fullScreen = false;
    int width = 800;   // size of the frames the game presents
    int height = 600;
};

class Display {
public:
    virtual ~Display() = default;
    // Opens (or re-opens) the screen in the mode.  False when no screen can be
    // had; the display is then closed.
    virtual bool Open(const DisplayMode& mode) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // The layout that presented pixels must be in (fixed while open).
    virtual PixelLayout Layout() const = 0;
    // Size of the desktop in pixels.
    virtual void DesktopSize(int& width, int& height) const = 0;
    // Shows a frame of width x height pixels whose rows lie pitch bytes apart.
    // The pixels are read during the call only.
    virtual bool Present(const uint16_t* pixels, int pitch, int width, int height) = 0;
    // Shows a frame that differs from the last one presented here (of the
    // same size) only inside `changed`: the caller vouches that every pixel
    // outside it is the same.  The display converts and updates only that
    // rectangle (nothing for an empty one) while it still shows the last
    // frame as it was presented, and presents the whole frame otherwise (the
    // window was resized, moved or uncovered, its pixels or the texture made
    // anew, another size of frame).  The same pixels are on the screen
    // afterwards either way.
    virtual bool PresentArea(const uint16_t* pixels, int pitch, int width, int height, const FrameArea& changed) {
        (void)changed;
        return Present(pixels, pitch, width, height);
    }
    // PresentArea for a frame that differs only inside the given rectangles
    // (none: nothing to do): each is converted and updated alone.  By
    // default, the rectangle around them all.
    virtual bool PresentAreas(const uint16_t* pixels, int pitch, int width, int height, const FrameArea* changed,
                              int count) {
        FrameArea all;
        for (int i = 0; i < count; ++i) {
            const FrameArea& c = changed[i];
            if (c.empty()) continue;
            if (all.empty()) {
                all = c;
                continue;
            }
            const int x0 = c.x < all.x ? c.x : all.x, y0 = c.y < all.y ? c.y : all.y;
            const int x1 = c.x + c.w > all.x + all.w ? c.x + c.w : all.x + all.w;
            const int y1 = c.y + c.h > all.y + all.h ? c.y + c.h : all.y + all.h;
            all = FrameArea{x0, y0, x1 - x0, y1 - y0};
        }
        return PresentArea(pixels, pitch, width, height, all);
    }
    // The last frame presented, read back from what the display shows, into
    // width x height pixels whose rows lie pitch bytes apart.  False (out
    // untouched) when the display cannot give it back exactly: another size,
    // nothing presented, a scaled picture or a device that keeps no copy.
    virtual bool ReadFrame(uint16_t* out, int pitch, int width, int height) const = 0;
    // Re-creates what a lost device took away (the texture); true when the
    // display can present again.
    virtual bool Restore() = 0;
};

// A display of the current backend.
std::unique_ptr<Display> CreateDisplay();

namespace null {
// What null displays created from now on report.
struct DisplayOptions {
    int desktopWidth = 1280;
    int desktopHeight = 1024;
    PixelLayout layout = PixelLayout::RGB565;
    bool failOpen = false;
    bool readBack = true;  // false: ReadFrame fails, as on a device that keeps no copy
};
void SetDisplayOptions(const DisplayOptions& options);
DisplayOptions GetDisplayOptions();
// The last frame any null display was given (width x height pixels, packed
// rows) and how many frames were presented and restores made in all.  A
// present of a changed area copies only that area when the same display
// presented the last frame, of the same size, since the last reset.
struct PresentedFrame {
    int width = 0;
    int height = 0;
    std::vector<uint16_t> pixels;
    int presentCount = 0;
    int restoreCount = 0;
    int areaCount = 0;  // presents of which only the changed rectangle was copied
    int64_t lastCopied = 0;  // pixels the last present copied
};
PresentedFrame LastPresentedFrame();
void ResetPresentedFrame();
}  // namespace null

}  // namespace plat
