/*
 * Keeps presented 16-bit frames in memory instead of showing them, and counts presents and copied
 * pixels for a caller to inspect. One frame is shared by all displays, and a marker tells which
 * display presented it last. The three present calls end in one copy routine, which updates just
 * the changed rectangle while that marker and the frame size still match, and otherwise takes the
 * whole picture. Options have to be set before a display opens to affect its layout and desktop
 * size, because opening takes a snapshot of them.
 */
#include <algorithm>
#include <cstring>
#include <mutex>

#include "DisplayNull.h"

namespace plat {
namespace null {
namespace {
std::mutex g_lock;
DisplayOptions g_options;
PresentedFrame g_frame;
// Compared with this but not dereferenced. Null makes the next present copy the whole frame.
const void* g_presenter = nullptr;  // the display that presented g_frame

class NullDisplay final : public Display {
public:
    bool Open(const DisplayMode& mode) override {
        // GetDisplayOptions and Forget both take g_lock, which is not recursive, so this method
        // must not hold it itself.
        const DisplayOptions o = GetDisplayOptions();
        if (o.failOpen || mode.width <= 0 || mode.height <= 0) {
            open_ = false;
            return false;
        }
        options_ = o;
        open_ = true;
        Forget();
        return true;
    }
    void Close() override {
        open_ = false;
        Forget();
    }
    bool IsOpen() const override { return open_; }
    PixelLayout Layout() const override { return open_ ? options_.layout : GetDisplayOptions().layout; }
    void DesktopSize(int& width, int& height) const override {
        const DisplayOptions o = open_ ? options_ : GetDisplayOptions();
        width = o.desktopWidth;
        height = o.desktopHeight;
    }
    bool Present(const uint16_t* pixels, int pitch, int width, int height) override {
        return Keep(pixels, pitch, width, height, nullptr);
    }
    bool PresentArea(const uint16_t* pixels, int pitch, int width, int height, const FrameArea& changed) override {
        return Keep(pixels, pitch, width, height, &changed);
    }
    bool PresentAreas(const uint16_t* pixels, int pitch, int width, int height, const FrameArea* changed,
                      int count) override {
        // An empty rectangle still counts as a present, and still brings the whole frame when this
        // display is not the last presenter.
        if (count <= 0) return Keep(pixels, pitch, width, height, &kNothing);
        bool ok = true;
        int64_t copied = 0;
        for (int i = 0; i < count; ++i) {
            // Keep stands before ok so that the remaining rectangles are copied even after one has
            // failed.
            ok = Keep(pixels, pitch, width, height, &changed[i]) && ok;
            std::lock_guard<std::mutex> g(g_lock);
            copied += g_frame.lastCopied;
        }
        std::lock_guard<std::mutex> g(g_lock);
        // One present, of several rectangles.
        g_frame.presentCount -= count - 1;
        // With 3 rectangles on a frame already kept, Keep adds 3 and 2 are taken off, leaving 1.
        // If the first had to go whole, Keep adds 2 and the count ends unchanged.
        g_frame.areaCount -= count - 1;
        g_frame.lastCopied = copied;
        return ok;
    }
    static constexpr FrameArea kNothing{0, 0, 0, 0};
    // Keeps the frame: only the changed rectangle (when given) while the frame
    // kept is this display's last one of the same size.
    bool Keep(const uint16_t* pixels, int pitch, int width, int height, const FrameArea* changed) {
        // The pitch is in bytes and a pixel takes two, so a row needs at least width * 2.
        if (!open_ || !pixels || width <= 0 || height <= 0 || pitch < width * 2) return false;
        std::lock_guard<std::mutex> g(g_lock);
        FrameArea a{0, 0, width, height};
        if (changed && g_presenter == this && g_frame.width == width && g_frame.height == height) {
            const FrameArea& c = *changed;
            a.x = std::max(c.x, 0);
            a.y = std::max(c.y, 0);
            // Clipped to the frame: x -5 with w 20 becomes x 0 with w 15. A rectangle wholly
            // outside, such as x 120 with w 10 on a width of 100, gives w -20 and copies nothing.
            a.w = std::min(c.x + c.w, width) - a.x;
            a.h = std::min(c.y + c.h, height) - a.y;
            ++g_frame.areaCount;
        }
        g_frame.width = width;
        g_frame.height = height;
        g_frame.pixels.resize(static_cast<size_t>(width) * height);
        // A negative height ends the loop at once; a negative width has to be tested, as the cast
        // to size_t would make it huge.
        for (int y = a.y; y < a.y + a.h && a.w > 0; ++y)
            std::memcpy(&g_frame.pixels[static_cast<size_t>(y) * width + a.x],
                        reinterpret_cast<const uint8_t*>(pixels) + static_cast<size_t>(y) * pitch + a.x * 2,
                        static_cast<size_t>(a.w) * 2);
        g_presenter = this;
        ++g_frame.presentCount;
        g_frame.lastCopied = a.w > 0 && a.h > 0 ? int64_t{a.w} * a.h : 0;
        return true;
    }
    // A later display may get the same address and would otherwise pass for the presenter of the
    // old frame.
    ~NullDisplay() override { Forget(); }
    bool ReadFrame(uint16_t* out, int pitch, int width, int height) const override {
        std::lock_guard<std::mutex> g(g_lock);
        // readBack is taken from the current options, not from the snapshot made at Open. The size
        // must match exactly; who presented the frame does not matter.
        if (!open_ || !g_options.readBack || !out || width <= 0 || height <= 0 || pitch < width * 2 ||
            g_frame.width != width || g_frame.height != height)
            return false;
        for (int y = 0; y < height; ++y)
            std::memcpy(reinterpret_cast<uint8_t*>(out) + static_cast<size_t>(y) * pitch,
                        &g_frame.pixels[static_cast<size_t>(y) * width], static_cast<size_t>(width) * 2);
        return true;
    }
    bool Restore() override {
        std::lock_guard<std::mutex> g(g_lock);
        ++g_frame.restoreCount;
        // As a device that lost its texture: the next frame goes whole.
        if (g_presenter == this) g_presenter = nullptr;
        return open_;
    }

private:
    // The frame kept is no longer one this display shows.
    void Forget() {
        // Pixels and counters stay, so the last frame can still be inspected after a Close.
        std::lock_guard<std::mutex> g(g_lock);
        if (g_presenter == this) g_presenter = nullptr;
    }
    bool open_ = false;
    DisplayOptions options_;
};
}  // namespace

void SetDisplayOptions(const DisplayOptions& options) {
    std::lock_guard<std::mutex> g(g_lock);
    g_options = options;
}
DisplayOptions GetDisplayOptions() {
    std::lock_guard<std::mutex> g(g_lock);
    return g_options;
}
PresentedFrame LastPresentedFrame() {
    std::lock_guard<std::mutex> g(g_lock);
    return g_frame;
}
void ResetPresentedFrame() {
    std::lock_guard<std::mutex> g(g_lock);
    g_frame = PresentedFrame{};
    // The pixels are gone, so a partial update would have nothing to build on.
    g_presenter = nullptr;
}

std::unique_ptr<Display> CreateNullDisplay() { return std::make_unique<NullDisplay>(); }
}  // namespace null
}  // namespace plat
