#include <cstring>
#include <mutex>

#include "DisplayNull.h"

namespace plat {
namespace null {
namespace {
std::mutex g_lock;
DisplayOptions g_options;
PresentedFrame g_frame;

class NullDisplay final : public Display {
public:
    bool Open(const DisplayMode& mode) override {
        const DisplayOptions o = GetDisplayOptions();
        if (o.failOpen || mode.width <= 0 || mode.height <= 0) {
            open_ = false;
            return false;
        }
        options_ = o;
        open_ = true;
        return true;
    }
    void Close() override { open_ = false; }
    bool IsOpen() const override { return open_; }
    PixelLayout Layout() const override { return open_ ? options_.layout : GetDisplayOptions().layout; }
    void DesktopSize(int& width, int& height) const override {
        const DisplayOptions o = open_ ? options_ : GetDisplayOptions();
        width = o.desktopWidth;
        height = o.desktopHeight;
    }
    bool Present(const uint16_t* pixels, int pitch, int width, int height) override {
        if (!open_ || !pixels || width <= 0 || height <= 0 || pitch < width * 2) return false;
        std::lock_guard<std::mutex> g(g_lock);
        g_frame.width = width;
        g_frame.height = height;
        g_frame.pixels.resize(static_cast<size_t>(width) * height);
        for (int y = 0; y < height; ++y)
            std::memcpy(&g_frame.pixels[static_cast<size_t>(y) * width],
                        reinterpret_cast<const uint8_t*>(pixels) + static_cast<size_t>(y) * pitch,
                        static_cast<size_t>(width) * 2);
        ++g_frame.presentCount;
        return true;
    }
    bool ReadFrame(uint16_t* out, int pitch, int width, int height) const override {
        std::lock_guard<std::mutex> g(g_lock);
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
        return open_;
    }

private:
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
}

std::unique_ptr<Display> CreateNullDisplay() { return std::make_unique<NullDisplay>(); }
}  // namespace null
}  // namespace plat
