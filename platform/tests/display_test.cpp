#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/Backend.h"
#include "platform/Display.h"
#include "platform/Window.h"

TEST(NullDisplay, KeepsTheLastFrameAndReportsItsOptions) {
    plat::SetBackend(plat::Backend::Null);
    plat::null::DisplayOptions o;
    o.desktopWidth = 1920;
    o.desktopHeight = 1080;
    o.layout = plat::PixelLayout::RGB555;
    plat::null::SetDisplayOptions(o);
    plat::null::ResetPresentedFrame();
    auto d = plat::CreateDisplay();
    ASSERT_TRUE(d);
    uint16_t px[2 * 3] = {1, 2, 99, 3, 4, 99};  // 2 x 2 frame, rows 6 bytes apart
    EXPECT_FALSE(d->Present(px, 6, 2, 2));      // not open yet
    ASSERT_TRUE(d->Open({false, 2, 2}));
    EXPECT_EQ(d->Layout(), plat::PixelLayout::RGB555);
    int w = 0, h = 0;
    d->DesktopSize(w, h);
    EXPECT_EQ(w, 1920);
    EXPECT_EQ(h, 1080);
    ASSERT_TRUE(d->Present(px, 6, 2, 2));
    EXPECT_FALSE(d->Present(px, 2, 2, 2));  // pitch shorter than a row
    EXPECT_FALSE(d->Present(nullptr, 4, 2, 2));
    const auto f = plat::null::LastPresentedFrame();
    EXPECT_EQ(f.width, 2);
    EXPECT_EQ(f.height, 2);
    EXPECT_EQ(f.pixels, (std::vector<uint16_t>{1, 2, 3, 4}));
    EXPECT_EQ(f.presentCount, 1);
    EXPECT_TRUE(d->Restore());
    d->Close();
    EXPECT_FALSE(d->IsOpen());

    o.failOpen = true;
    plat::null::SetDisplayOptions(o);
    EXPECT_FALSE(plat::CreateDisplay()->Open({false, 2, 2}));
    plat::null::SetDisplayOptions({});
}

// The real backend on SDL's dummy video driver: opens, presents in both
// windowed and full-screen modes, and survives losing its texture.
TEST(SdlDisplay, PresentsOnTheDummyDriver) {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (!driver || std::string(driver) != "dummy") GTEST_SKIP() << "needs SDL_VIDEODRIVER=dummy";
    plat::SetBackend(plat::Backend::Real);
    auto d = plat::CreateDisplay();
    ASSERT_TRUE(d->Open({false, 64, 48}));
    std::vector<uint16_t> px(64 * 48, 0xF800);
    EXPECT_TRUE(d->Present(px.data(), 128, 64, 48));
    // Without an accelerated renderer the frame goes into the window's own
    // pixels, converted, and comes back exactly (every channel's extremes and
    // steps in between), within a wider pitch too.
    std::vector<uint16_t> pattern(64 * 48);
    for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<uint16_t>(i * 21 + (i & 1 ? 0xFFFF : 0));
    EXPECT_TRUE(d->Present(pattern.data(), 128, 64, 48));
    std::vector<uint16_t> back(80 * 48, 0x1111);
    ASSERT_TRUE(d->ReadFrame(back.data(), 160, 64, 48));
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) ASSERT_EQ(back[size_t(y) * 80 + x], pattern[size_t(y) * 64 + x]) << x << "," << y;
    EXPECT_EQ(back[64], 0x1111);  // the pitch's spare pixels are left alone
    EXPECT_FALSE(d->ReadFrame(back.data(), 128, 32, 48));  // not the size presented
    EXPECT_TRUE(d->Restore());
    EXPECT_TRUE(d->Present(px.data(), 128, 64, 48));
    EXPECT_TRUE(d->Open({true, 64, 48}));
    EXPECT_TRUE(d->Present(px.data(), 128, 64, 48));
    d->Close();
    plat::SetBackend(plat::Backend::Null);
}

// The game opens the display as wide as its frames and then narrows its main
// window to the client size before the first frame: the window's pixels,
// asked for at that first present, are the final size's and show the frame's
// client part exactly.
TEST(SdlDisplay, TheFirstFrameAfterTheWindowNarrowedComesBackExactly) {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (!driver || std::string(driver) != "dummy") GTEST_SKIP() << "needs SDL_VIDEODRIVER=dummy";
    plat::SetBackend(plat::Backend::Real);
    {
        auto w = plat::Window::Create({});
        ASSERT_TRUE(w);
        auto d = plat::CreateDisplay();
        ASSERT_TRUE(d->Open({false, 1060, 600}));
        EXPECT_TRUE(d->IsOpen());
        EXPECT_EQ(w->ClientSize().cx, 1060);
        w->SetClientSize(800, 600);
        std::vector<uint16_t> frame(1060 * 600);
        for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint16_t>(i * 37 + (i >> 9));
        ASSERT_TRUE(d->Present(frame.data(), 1060 * 2, 1060, 600));
        std::vector<uint16_t> back(800 * 600);
        ASSERT_TRUE(d->ReadFrame(back.data(), 800 * 2, 800, 600));
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x)
                ASSERT_EQ(back[size_t(y) * 800 + x], frame[size_t(y) * 1060 + x]) << x << "," << y;
        d->Close();
    }
    plat::SetBackend(plat::Backend::Null);
}
