// Presenting only the changed rectangle of a frame: whatever happened to the
// window since the last frame, it shows afterwards exactly what a whole
// present of the same frame shows, on the window's own pixels and through a
// renderer alike.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Backend.h"
#include "platform/Display.h"
#include "platform/Window.h"

namespace {

constexpr int kW = 64, kH = 48;

std::vector<uint16_t> Pattern(int w, int h, int seed) {
    std::vector<uint16_t> px(size_t(w) * h);
    for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint16_t>(i * (37 + seed) + seed * 911 + (i >> 7));
    return px;
}

// The window's own pixels, row after row.
std::vector<uint32_t> WindowPixels(SDL_Window* window) {
    SDL_Surface* s = SDL_GetWindowSurface(window);
    std::vector<uint32_t> out;
    if (!s || s->format->BytesPerPixel != 4) return out;
    for (int y = 0; y < s->h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + size_t(y) * s->pitch);
        out.insert(out.end(), row, row + s->w);
    }
    return out;
}

enum class Between {
    Nothing,
    NoFrameYet,
    Resized,
    ResizedAndBack,
    Moved,
    Uncovered,
    OtherFrameSize,
    Restored,
    Reopened
};

// A window event as the desktop sends it.
void SendWindowEvent(SDL_Window* window, Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    e.window.windowID = SDL_GetWindowID(window);
    SDL_PushEvent(&e);
}

// The window's pixels all set to a value no frame converts to.
void FillWithMarker(SDL_Window* window) {
    SDL_Surface* s = SDL_GetWindowSurface(window);
    if (!s || s->format->BytesPerPixel != 4) return;
    for (int y = 0; y < s->h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + size_t(y) * s->pitch);
        std::fill(row, row + s->w, 0x12345678u);
    }
}

TEST(SdlDisplayArea, ShowsWhatAWholePresentShows) {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (!driver || std::string(driver) != "dummy") GTEST_SKIP() << "needs SDL_VIDEODRIVER=dummy";
    struct Case {
        const char* name;
        bool renderer;  // SDL's renderer (in software) instead of the window's pixels
        Between between;
        plat::FrameArea changed;
    };
    const plat::FrameArea bar{9, 30, 23, 5}, none{0, 0, 0, 0}, whole{0, 0, kW, kH}, over{50, 40, 40, 40};
    const Case cases[] = {
        {"a bar step", false, Between::Nothing, bar},
        {"nothing changed", false, Between::Nothing, none},
        {"all changed", false, Between::Nothing, whole},
        {"past the frame's edge", false, Between::Nothing, over},
        {"the first frame", false, Between::NoFrameYet, bar},
        {"after a resize", false, Between::Resized, bar},
        {"resized and back", false, Between::ResizedAndBack, bar},
        {"after the window moved", false, Between::Moved, bar},
        {"after the window was uncovered", false, Between::Uncovered, bar},
        {"a frame of another size", false, Between::OtherFrameSize, bar},
        {"after a restore", false, Between::Restored, bar},
        {"opened again, a frame, resized and back", false, Between::Reopened, bar},
        {"renderer: a bar step", true, Between::Nothing, bar},
        {"renderer: nothing changed", true, Between::Nothing, none},
        {"renderer: past the frame's edge", true, Between::Nothing, over},
        {"renderer: the first frame", true, Between::NoFrameYet, bar},
        {"renderer: after a resize", true, Between::Resized, bar},
        {"renderer: a frame of another size", true, Between::OtherFrameSize, bar},
        {"renderer: after a restore", true, Between::Restored, bar},
    };
    plat::SetBackend(plat::Backend::Real);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, c.renderer ? "software" : "");
        auto w = plat::Window::Create({});
        ASSERT_TRUE(w);
        auto* native = static_cast<SDL_Window*>(w->NativeHandle());
        auto d = plat::CreateDisplay();
        ASSERT_TRUE(d->Open({false, kW, kH}));
        int fw = kW;
        std::vector<uint16_t> frame = Pattern(kW, kH, 1);
        if (c.between != Between::NoFrameYet) ASSERT_TRUE(d->Present(frame.data(), kW * 2, kW, kH));
        switch (c.between) {
            case Between::Resized: SDL_SetWindowSize(native, kW + 16, kH + 12); break;
            case Between::ResizedAndBack:
                SDL_SetWindowSize(native, kW + 16, kH + 12);
                SDL_SetWindowSize(native, kW, kH);
                break;
            case Between::Moved:
                SDL_SetWindowPosition(native, 30, 40);
                SendWindowEvent(native, SDL_WINDOWEVENT_MOVED);
                break;
            case Between::Uncovered: SendWindowEvent(native, SDL_WINDOWEVENT_EXPOSED); break;
            case Between::OtherFrameSize:
                fw = kW + 8;
                frame = Pattern(fw, kH, 1);
                break;
            case Between::Restored: ASSERT_TRUE(d->Restore()); break;
            case Between::Reopened:
                d->Close();
                ASSERT_TRUE(d->Open({false, kW, kH}));
                ASSERT_TRUE(d->Present(frame.data(), kW * 2, kW, kH));
                SDL_SetWindowSize(native, kW + 16, kH + 12);
                SDL_SetWindowSize(native, kW, kH);
                break;
            default: break;
        }
        // Whatever the window's own pixels hold after such a change, the
        // next frame goes whole.
        if (!c.renderer && c.between != Between::Nothing) FillWithMarker(native);
        // The next frame: the same but inside the changed rectangle.
        const std::vector<uint16_t> other = Pattern(fw, kH, 2);
        for (int y = std::max(c.changed.y, 0); y < std::min(c.changed.y + c.changed.h, kH); ++y)
            for (int x = std::max(c.changed.x, 0); x < std::min(c.changed.x + c.changed.w, fw); ++x)
                frame[size_t(y) * fw + x] = other[size_t(y) * fw + x];
        ASSERT_TRUE(d->PresentArea(frame.data(), fw * 2, fw, kH, c.changed));
        const std::vector<uint32_t> area = WindowPixels(native);
        ASSERT_TRUE(d->Present(frame.data(), fw * 2, fw, kH));
        const std::vector<uint32_t> full = WindowPixels(native);
        ASSERT_FALSE(full.empty());
        EXPECT_TRUE(area == full);
        d->Close();
    }
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "");
    plat::SetBackend(plat::Backend::Null);
}

// Small rectangles at the frame's edges and of odd widths, in frames whose
// rows carry bytes beyond the frame, on windows whose rows do and do not all
// start at the same place in a cache line and with the frame between black
// bars: the window then shows what a whole present shows.
TEST(SdlDisplayArea, SmallRectanglesShowWhatAWholePresentShows) {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (!driver || std::string(driver) != "dummy") GTEST_SKIP() << "needs SDL_VIDEODRIVER=dummy";
    struct Window {
        const char* name;
        int frameW, windowW;  // the window as wide as the frame, or wider (bars left and right)
    };
    const Window windows[] = {{"rows on line starts", 64, 64}, {"rows off line starts", 50, 50},
                              {"between bars", 64, 80}};
    struct Areas {
        const char* name;
        std::vector<plat::FrameArea> areas;  // x < 0: from the right edge
    };
    const Areas cases[] = {
        {"one pixel", {{20, 20, 1, 1}}},
        {"the left edge", {{0, 3, 5, 4}}},
        {"the right edge", {{-7, 10, 7, 3}}},
        {"the last pixel of a row", {{-1, 0, 1, 1}}},
        {"odd widths across lines", {{13, 20, 19, 5}, {5, 33, 33, 2}}},
        {"whole rows", {{0, 40, 0, 2}}},
        {"two in one line", {{2, 6, 3, 3}, {9, 7, 3, 3}}},
        {"all but the edge columns", {{1, 44, -2, 4}}},
    };
    plat::SetBackend(plat::Backend::Real);
    for (const Window& win : windows)
        for (const Areas& c : cases) {
            SCOPED_TRACE(std::string(win.name) + ": " + c.name);
            auto w = plat::Window::Create({});
            ASSERT_TRUE(w);
            auto* native = static_cast<SDL_Window*>(w->NativeHandle());
            auto d = plat::CreateDisplay();
            const int fw = win.frameW, pitchPx = fw + 6;
            ASSERT_TRUE(d->Open({false, fw, kH}));
            if (win.windowW != fw) SDL_SetWindowSize(native, win.windowW, kH);
            // Beyond each row other pixels than the row's own.
            std::vector<uint16_t> frame = Pattern(pitchPx, kH, 1);
            ASSERT_TRUE(d->Present(frame.data(), pitchPx * 2, fw, kH));
            std::vector<plat::FrameArea> areas = c.areas;
            const std::vector<uint16_t> other = Pattern(pitchPx, kH, 2);
            for (plat::FrameArea& a : areas) {
                if (a.x < 0) a.x += fw;
                if (a.w <= 0) a.w += fw - a.x;
                for (int y = a.y; y < a.y + a.h; ++y)
                    for (int x = a.x; x < a.x + a.w; ++x)
                        frame[size_t(y) * pitchPx + x] = other[size_t(y) * pitchPx + x];
            }
            ASSERT_TRUE(d->PresentAreas(frame.data(), pitchPx * 2, fw, kH, areas.data(), int(areas.size())));
            const std::vector<uint32_t> area = WindowPixels(native);
            ASSERT_TRUE(d->Present(frame.data(), pitchPx * 2, fw, kH));
            const std::vector<uint32_t> full = WindowPixels(native);
            ASSERT_EQ(full.size(), size_t(win.windowW) * kH);
            EXPECT_TRUE(area == full);
            d->Close();
        }
    plat::SetBackend(plat::Backend::Null);
}

// On the window's own pixels only the rectangle's rows are written (each
// within the cache lines it touches): a pixel outside them keeps whatever the
// window holds.
TEST(SdlDisplayArea, WritesOnlyTheRectangle) {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (!driver || std::string(driver) != "dummy") GTEST_SKIP() << "needs SDL_VIDEODRIVER=dummy";
    plat::SetBackend(plat::Backend::Real);
    {
        auto w = plat::Window::Create({});
        ASSERT_TRUE(w);
        auto* native = static_cast<SDL_Window*>(w->NativeHandle());
        auto d = plat::CreateDisplay();
        ASSERT_TRUE(d->Open({false, kW, kH}));
        std::vector<uint16_t> frame = Pattern(kW, kH, 1);
        ASSERT_TRUE(d->Present(frame.data(), kW * 2, kW, kH));
        SDL_Surface* s = SDL_GetWindowSurface(native);
        ASSERT_TRUE(s);
        auto* first = static_cast<uint32_t*>(s->pixels);
        *first = 0x12345678u;
        frame[size_t(20) * kW + 20] ^= 0xFFFF;
        ASSERT_TRUE(d->PresentArea(frame.data(), kW * 2, kW, kH, {20, 20, 1, 1}));
        EXPECT_EQ(*first, 0x12345678u);
        std::vector<uint16_t> back(size_t(kW) * kH);
        ASSERT_TRUE(d->ReadFrame(back.data(), kW * 2, kW, kH));
        EXPECT_EQ(back[size_t(20) * kW + 20], frame[size_t(20) * kW + 20]);
        d->Close();
    }
    plat::SetBackend(plat::Backend::Null);
}

// The null display keeps only the changed rectangle of a frame that follows
// its own last frame of the same size, and the whole frame otherwise.
TEST(NullDisplayArea, CopiesTheRectangleAfterItsOwnFrameOnly) {
    plat::SetBackend(plat::Backend::Null);
    plat::null::ResetPresentedFrame();
    auto a = plat::CreateDisplay();
    auto b = plat::CreateDisplay();
    ASSERT_TRUE(a->Open({false, 4, 2}));
    ASSERT_TRUE(b->Open({false, 4, 2}));
    uint16_t one[8] = {1, 1, 1, 1, 1, 1, 1, 1}, two[8] = {2, 2, 2, 2, 2, 2, 2, 2};
    ASSERT_TRUE(a->PresentArea(one, 8, 4, 2, {1, 0, 1, 1}));  // nothing kept yet: whole
    EXPECT_EQ(plat::null::LastPresentedFrame().pixels, std::vector<uint16_t>(8, 1));
    ASSERT_TRUE(a->PresentArea(two, 8, 4, 2, {1, 0, 2, 1}));
    auto f = plat::null::LastPresentedFrame();
    EXPECT_EQ(f.pixels, (std::vector<uint16_t>{1, 2, 2, 1, 1, 1, 1, 1}));
    EXPECT_EQ(f.areaCount, 1);
    ASSERT_TRUE(b->PresentArea(one, 8, 4, 2, {0, 0, 1, 1}));  // another display's frame: whole
    EXPECT_EQ(plat::null::LastPresentedFrame().pixels, std::vector<uint16_t>(8, 1));
    ASSERT_TRUE(b->Restore());
    ASSERT_TRUE(b->PresentArea(two, 8, 4, 2, {0, 0, 1, 1}));  // after a restore: whole
    EXPECT_EQ(plat::null::LastPresentedFrame().pixels, std::vector<uint16_t>(8, 2));
    EXPECT_EQ(plat::null::LastPresentedFrame().areaCount, 1);
    plat::null::ResetPresentedFrame();
}

}  // namespace
