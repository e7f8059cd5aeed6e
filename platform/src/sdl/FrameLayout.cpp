/*
 * Fits a frame into a renderer's output and converts pointer positions and steps between window
 * units and frame pixels. FitFrame builds a layout, and the three conversions work only from the
 * layout handed to them, passing through output pixels on the way. Separately, a table under one
 * mutex keeps the latest layout for a window, so one thread can publish while another asks and
 * gets its own copy.
 */
#include "sdl/FrameLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <vector>

namespace plat::detail {
namespace {

std::mutex g_lock;
struct Published {
    const void* window;
    FrameLayout layout;
};
std::vector<Published> g_published;

// Window units to output pixels along one axis.
double UnitsToPixels(int v, int output, int window) {
    // With no usable size the value passes through unscaled, which also keeps the division away
    // from zero.
    if (window <= 0 || output <= 0) return v;
    return static_cast<double>(v) * output / window;
}

}  // namespace

FrameLayout FitFrame(int frameW, int frameH, int clientW, int clientH, int outputW, int outputH, int windowW,
                     int windowH) {
    FrameLayout l;
    if (frameW <= 0 || frameH <= 0 || outputW <= 0 || outputH <= 0) return l;
    l.outputW = outputW;
    l.outputH = outputH;
    l.windowW = windowW > 0 ? windowW : outputW;
    l.windowH = windowH > 0 ? windowH : outputH;
    l.source = {0, 0, clientW > 0 ? std::min(frameW, clientW) : frameW, clientH > 0 ? std::min(frameH, clientH) : frameH};
    const int64_t sw = l.source.w, sh = l.source.h;
    int64_t tw = outputW, th = outputH;
    // Compares the two aspects by cross-multiplying, in 64 bits so that large sizes cannot
    // overflow. A 640x480 source on 1920x1080 gives 921600 against 691200, so the height limits:
    // tw = (1080 * 640 + 240) / 480 = 1440, and the picture starts at x = 240.
    if (int64_t{outputW} * sh <= int64_t{outputH} * sw)
        th = (int64_t{outputW} * sh + sw / 2) / sw;  // bars above and below
    else
        tw = (int64_t{outputH} * sw + sh / 2) / sh;  // bars left and right
    // A very flat or narrow source can round to nothing: 1000x1 on 100x100 gives th = 600 / 1000 =
    // 0. One pixel keeps the layout valid and the later divisions by the target size defined.
    tw = std::max<int64_t>(tw, 1);
    th = std::max<int64_t>(th, 1);
    l.target = {static_cast<int>((outputW - tw) / 2), static_cast<int>((outputH - th) / 2), static_cast<int>(tw),
                static_cast<int>(th)};
    return l;
}

void WindowToFrame(const FrameLayout& l, int wx, int wy, int& fx, int& fy) {
    fx = wx;
    fy = wy;
    if (!l.valid()) return;
    const double px = UnitsToPixels(wx, l.outputW, l.windowW);
    const double py = UnitsToPixels(wy, l.outputH, l.windowH);
    const double x = std::floor((px - l.target.x) * l.source.w / l.target.w);
    const double y = std::floor((py - l.target.y) * l.source.h / l.target.h);
    fx = l.source.x + static_cast<int>(std::clamp(x, 0.0, l.source.w - 1.0));
    fy = l.source.y + static_cast<int>(std::clamp(y, 0.0, l.source.h - 1.0));
}

void FrameToWindow(const FrameLayout& l, int fx, int fy, int& wx, int& wy) {
    wx = fx;
    wy = fy;
    if (!l.valid()) return;
    // The first window point at or after the start of the frame pixel as
    // drawn: inside the pixel whenever it is drawn at least one unit wide.
    const double px = l.target.x + static_cast<double>(fx - l.source.x) * l.target.w / l.source.w;
    const double py = l.target.y + static_cast<double>(fy - l.source.y) * l.target.h / l.source.h;
    const double ux = l.windowW > 0 ? px * l.windowW / l.outputW : px;
    const double uy = l.windowH > 0 ? py * l.windowH / l.outputH : py;
    // The small allowance stops a whole result that floating point left slightly too high from
    // being rounded up to the next unit.
    wx = static_cast<int>(std::ceil(ux - 1e-9));
    wy = static_cast<int>(std::ceil(uy - 1e-9));
}

void WindowStepToFrame(const FrameLayout& l, int dx, int dy, int& fdx, int& fdy) {
    fdx = dx;
    fdy = dy;
    if (!l.valid() || l.windowW <= 0 || l.windowH <= 0) return;
    // A step is a difference, so only the scale applies and the target's offset plays no part.
    const double sx = static_cast<double>(l.outputW) / l.windowW * l.source.w / l.target.w;
    const double sy = static_cast<double>(l.outputH) / l.windowH * l.source.h / l.target.h;
    fdx = static_cast<int>(std::lround(dx * sx));
    fdy = static_cast<int>(std::lround(dy * sy));
}

void PublishFrameLayout(const void* window, const FrameLayout& layout) {
    if (!window) return;
    std::lock_guard<std::mutex> g(g_lock);
    // Replacing in place keeps one entry per window, so the lookup's first match is the latest
    // layout.
    for (auto& p : g_published)
        if (p.window == window) {
            p.layout = layout;
            return;
        }
    g_published.push_back({window, layout});
}

void ForgetFrameLayout(const void* window) {
    std::lock_guard<std::mutex> g(g_lock);
    g_published.erase(std::remove_if(g_published.begin(), g_published.end(),
                                     [window](const Published& p) { return p.window == window; }),
                      g_published.end());
}

FrameLayout PublishedFrameLayout(const void* window) {
    std::lock_guard<std::mutex> g(g_lock);
    for (const auto& p : g_published)
        if (p.window == window) return p.layout;
    return {};
}

}  // namespace plat::detail
