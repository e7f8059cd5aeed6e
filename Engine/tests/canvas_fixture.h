// A display and canvas on the null platform display, in either 16-bit layout.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/KCanvas.h"
#include "engine/KColors.h"
#include "engine/KDirectDraw.h"
#include "platform/Backend.h"
#include "platform/Display.h"

struct CanvasEnv {
    std::unique_ptr<KDirectDraw> dd;
    std::unique_ptr<KCanvas> canvas;

    explicit CanvasEnv(bool is555, int width = 64, int height = 32) {
        plat::SetBackend(plat::Backend::Null);
        plat::null::DisplayOptions o;
        o.layout = is555 ? plat::PixelLayout::RGB555 : plat::PixelLayout::RGB565;
        plat::null::SetDisplayOptions(o);
        dd = std::make_unique<KDirectDraw>();
        dd->Mode(0, width, height);
        EXPECT_EQ(dd->Init(), 1);
        canvas = std::make_unique<KCanvas>();
        EXPECT_TRUE(canvas->Init(width, height));
    }
    ~CanvasEnv() {
        canvas.reset();
        dd.reset();
        g_RGB = g_RGB565;
        plat::null::SetDisplayOptions({});
    }
    uint16_t& At(int x, int y) {
        int pitch = 0;
        auto* p = static_cast<uint8_t*>(canvas->LockCanvas(pitch));
        return reinterpret_cast<uint16_t*>(p + static_cast<size_t>(y) * pitch)[x];
    }
    void Fill(uint16_t c) { canvas->FillCanvas(c); }
};

// The layout parameter of the tests that run in both layouts.
inline std::string LayoutName(const testing::TestParamInfo<bool>& info) { return info.param ? "L555" : "L565"; }

// Per channel floor((s * w + d * (32 - w)) / 32), computed channel by channel.
inline uint16_t ChannelMix(uint16_t s, uint16_t d, int w, bool is555) {
    auto mix = [w](int a, int b) { return (a * w + b * (32 - w)) / 32; };
    if (is555)
        return static_cast<uint16_t>((mix((s >> 10) & 31, (d >> 10) & 31) << 10) |
                                     (mix((s >> 5) & 31, (d >> 5) & 31) << 5) | mix(s & 31, d & 31));
    return static_cast<uint16_t>((mix(s >> 11, d >> 11) << 11) | (mix((s >> 5) & 63, (d >> 5) & 63) << 5) |
                                 mix(s & 31, d & 31));
}

// The sprite overlay of the colour red, green, blue (as g_RGB565 packs it)
// followed by a screen over the canvas pixel d, channel by channel in 5-6-5
// whatever the layout.
inline uint16_t AlphaEx(uint16_t s, uint16_t d, int red, int green, int blue) {
    const uint16_t c = g_RGB565(red, green, blue);
    auto ch = [&](int sv, int cv, int dv, int m, int h) {
        int x = sv;
        if (c) x = sv >= h ? m - ((m - sv) * (m - cv) * 2) / m : (sv * cv * 2) / m;
        const int xp = x > 0 ? x - 1 : 0;
        return m - ((m - xp) * (m - dv)) / m;
    };
    return static_cast<uint16_t>((ch(s >> 11, c >> 11, d >> 11, 31, 16) << 11) |
                                 (ch((s >> 5) & 63, (c >> 5) & 63, (d >> 5) & 63, 63, 32) << 5) |
                                 ch(s & 31, c & 31, d & 31, 31, 16));
}
