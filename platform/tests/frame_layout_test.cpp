// Where frames land in a window of whatever size the desktop gave it, and
// how pointer positions come back to frame positions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/Backend.h"
#include "platform/Display.h"
#include "platform/Window.h"
#include "sdl/FrameLayout.h"

using plat::detail::FitFrame;
using plat::detail::FrameLayout;
using plat::detail::FrameRect;
using plat::detail::WindowStepToFrame;
using plat::detail::WindowToFrame;

namespace {

bool Same(const FrameRect& a, const FrameRect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

std::string Show(const FrameRect& r) {
    return "{" + std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.w) + "," +
           std::to_string(r.h) + "}";
}

}  // namespace

TEST(FrameLayout, ShowsTheClientPartScaledWithItsAspectToTheRealOutput) {
    struct Case {
        const char* what;
        int frameW, frameH, clientW, clientH, outW, outH;
        FrameRect source, target;
    } cases[] = {
        {"window as asked", 800, 600, 800, 600, 800, 600, {0, 0, 800, 600}, {0, 0, 800, 600}},
        // The frame holds the room beside the window: the window shows its
        // client part 1:1, not the whole frame squeezed in.
        {"frame wider than the window", 1060, 600, 800, 600, 800, 600, {0, 0, 800, 600}, {0, 0, 800, 600}},
        {"full screen on a wide desktop", 800, 600, 0, 0, 1920, 1080, {0, 0, 800, 600}, {240, 0, 1440, 1080}},
        {"full screen on a tall desktop", 800, 600, 0, 0, 1280, 1024, {0, 0, 800, 600}, {0, 32, 1280, 960}},
        {"window made smaller", 1060, 600, 800, 600, 400, 300, {0, 0, 800, 600}, {0, 0, 400, 300}},
        {"window made taller", 800, 600, 800, 600, 800, 700, {0, 0, 800, 600}, {0, 50, 800, 600}},
        {"high-density output", 800, 600, 800, 600, 1600, 1200, {0, 0, 800, 600}, {0, 0, 1600, 1200}},
        {"client larger than the frame", 640, 480, 800, 600, 640, 480, {0, 0, 640, 480}, {0, 0, 640, 480}},
        {"one-pixel output", 800, 600, 800, 600, 1, 1, {0, 0, 800, 600}, {0, 0, 1, 1}},
    };
    for (const auto& c : cases) {
        const FrameLayout l = FitFrame(c.frameW, c.frameH, c.clientW, c.clientH, c.outW, c.outH);
        ASSERT_TRUE(l.valid()) << c.what;
        EXPECT_TRUE(Same(l.source, c.source)) << c.what << ": " << Show(l.source);
        EXPECT_TRUE(Same(l.target, c.target)) << c.what << ": " << Show(l.target);
    }
    for (const auto& bad : {FitFrame(0, 600, 800, 600, 800, 600), FitFrame(800, 600, 800, 600, 0, 600),
                            FitFrame(800, -1, 800, 600, 800, 600)})
        EXPECT_FALSE(bad.valid());
}

TEST(FrameLayout, PointerPositionsComeBackToFramePositions) {
    struct Case {
        const char* what;
        FrameLayout layout;
        int wx, wy, fx, fy;
    } cases[] = {
        {"1:1 keeps the position", FitFrame(1060, 600, 800, 600, 800, 600), 799, 599, 799, 599},
        {"1:1 origin", FitFrame(1060, 600, 800, 600, 800, 600), 0, 0, 0, 0},
        {"half-size window", FitFrame(800, 600, 800, 600, 400, 300), 200, 150, 400, 300},
        {"letterboxed full screen", FitFrame(800, 600, 0, 0, 1920, 1080), 240 + 720, 540, 400, 300},
        {"bar left of the picture", FitFrame(800, 600, 0, 0, 1920, 1080), 10, 540, 0, 300},
        {"bar right of the picture", FitFrame(800, 600, 0, 0, 1920, 1080), 1919, 1079, 799, 599},
        {"outside the window", FitFrame(800, 600, 800, 600, 800, 600), -5, 900, 0, 599},
        // Pointer units are half the output pixels (a high-density desktop).
        {"points to pixels", FitFrame(800, 600, 800, 600, 1600, 1200, 800, 600), 400, 300, 400, 300},
        {"no layout yet", FrameLayout{}, 123, 45, 123, 45},
    };
    for (const auto& c : cases) {
        int fx = -1, fy = -1;
        WindowToFrame(c.layout, c.wx, c.wy, fx, fy);
        EXPECT_EQ(fx, c.fx) << c.what;
        EXPECT_EQ(fy, c.fy) << c.what;
    }
    // Back and forth: a frame pixel's window point maps to the pixel again
    // wherever the picture is drawn at least 1:1.
    for (const FrameLayout& l : {FitFrame(1060, 600, 800, 600, 800, 600), FitFrame(800, 600, 0, 0, 1920, 1080),
                                 FitFrame(800, 600, 0, 0, 1280, 1024), FitFrame(800, 600, 800, 600, 1600, 1200, 800, 600),
                                 FitFrame(640, 480, 0, 0, 1000, 700)}) {
        for (const auto& [x, y] : {std::pair{0, 0}, {1, 1}, {399, 299}, {400, 416}, {639, 479}, {123, 457}}) {
            int wx = 0, wy = 0, fx = -1, fy = -1;
            plat::detail::FrameToWindow(l, x, y, wx, wy);
            WindowToFrame(l, wx, wy, fx, fy);
            EXPECT_EQ(fx, x) << Show(l.target) << " " << x << "," << y;
            EXPECT_EQ(fy, y) << Show(l.target) << " " << x << "," << y;
        }
    }
    int dx = 0, dy = 0;
    WindowStepToFrame(FitFrame(800, 600, 800, 600, 400, 300), 3, -2, dx, dy);
    EXPECT_EQ(dx, 6);
    EXPECT_EQ(dy, -4);
    WindowStepToFrame(FitFrame(1060, 600, 800, 600, 800, 600), 3, -2, dx, dy);
    EXPECT_EQ(dx, 3);
    EXPECT_EQ(dy, -2);
}

// The real display on SDL's dummy driver, opened the way the game opens it in
// a window: frames as wide as the window plus the room beside it, on a main
// window of the game's client size.  The window shows its client part 1:1.
TEST(FrameLayout, TheDisplayShowsTheClientPartOfAWiderFrame) {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (!driver || std::string(driver) != "dummy") GTEST_SKIP() << "needs SDL_VIDEODRIVER=dummy";
    plat::SetBackend(plat::Backend::Real);
    {
        auto w = plat::Window::Create({});
        ASSERT_TRUE(w);
        auto d = plat::CreateDisplay();
        if (!d->Open({false, 1060, 600})) GTEST_SKIP() << "no renderer";
        w->SetClientSize(800, 600);
        std::vector<uint16_t> px(1060 * 600, 0x07E0);
        ASSERT_TRUE(d->Present(px.data(), 1060 * 2, 1060, 600));
        const FrameLayout l = plat::detail::PublishedFrameLayout(w->NativeHandle());
        ASSERT_TRUE(l.valid());
        EXPECT_TRUE(Same(l.source, {0, 0, 800, 600})) << Show(l.source);
        EXPECT_TRUE(Same(l.target, {0, 0, 800, 600})) << Show(l.target);
        d->Close();
        EXPECT_FALSE(plat::detail::PublishedFrameLayout(w->NativeHandle()).valid());
    }
    plat::SetBackend(plat::Backend::Null);
}
