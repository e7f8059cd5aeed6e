#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/Backend.h"
#include "platform/Display.h"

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
    EXPECT_TRUE(d->Restore());
    EXPECT_TRUE(d->Present(px.data(), 128, 64, 48));
    EXPECT_TRUE(d->Open({true, 64, 48}));
    EXPECT_TRUE(d->Present(px.data(), 128, 64, 48));
    d->Close();
    plat::SetBackend(plat::Backend::Null);
}
