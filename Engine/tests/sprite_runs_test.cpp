// Every sprite routine against a plain per-pixel model of it: frames of
// random runs (lone pixels of every kind, short runs, runs long enough for
// every wide step of the palette copies, up to 255), odd widths, drawn in
// every clip case with every global alpha and level, at every width of step
// the processor has, in both 16-bit layouts; and the same frames kept in
// screen pixels, which must draw as the frame's own alpha does.  The model decodes the frame to
// one alpha and one index a pixel and applies the routine's formula to each
// canvas pixel on its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "../src/media/SpriteSpans.h"
#include "canvas_fixture.h"
#include "engine/KSprite.h"

namespace {
constexpr int CW = 320, CH = 12;  // canvas
constexpr uint16_t kColour = 0x5AB3;

struct Frame {
    int width = 0, height = 0;
    std::vector<uint8_t> runs;
    std::vector<uint8_t> alpha, index;  // decoded, width * height
};

// Rows of random runs: lone pixels (clear, partial, opaque), short runs,
// runs of 8 to 63 and now and then a long one up to 255.
Frame MakeFrame(int width, int height, uint32_t seed) {
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    Frame f;
    f.width = width;
    f.height = height;
    for (int y = 0; y < height; ++y) {
        int x = 0;
        while (x < width) {
            // Rows start and end on lone pixels, so that one row's lone
            // pixels meet the next row's.
            const int kind = x == 0 || x >= width - 3 ? pick(0, 3) : pick(0, 8);
            const int size = pick(0, 9);
            int n = kind <= 3 ? 1 : (size == 0 ? pick(64, 255) : size <= 3 ? pick(8, 63) : pick(2, 12));
            n = std::min(n, width - x);
            int a = 0;
            switch (kind) {
                case 0:
                case 1: a = pick(1, 254); break;      // lone soft-edge pixel
                case 2: a = pick(0, 1) * 255; break;  // lone clear or opaque
                case 3: a = pick(1, 7); break;        // lone, nearly clear
                case 4:
                case 5: a = 255; break;
                case 6: a = pick(0, 1) ? pick(1, 254) : pick(199, 200); break;
                case 7: a = pick(200, 254); break;
                default: a = 0; break;
            }
            f.runs.push_back(static_cast<uint8_t>(n));
            f.runs.push_back(static_cast<uint8_t>(a));
            for (int i = 0; i < n; ++i) {
                const uint8_t idx = static_cast<uint8_t>(pick(0, 255));
                if (a) f.runs.push_back(idx);
                f.alpha.push_back(static_cast<uint8_t>(a));
                f.index.push_back(a ? idx : 0);
            }
            x += n;
        }
    }
    return f;
}

// The blends as defined on spread pixels.
struct Blend {
    uint32_t m;
    uint32_t Spread(uint32_t p) const { return ((p << 16) | p) & m; }
    static uint16_t Fold(uint32_t v) { return static_cast<uint16_t>((v & 0xFFFF) | (v >> 16)); }
    uint16_t Weighted(uint16_t s, uint16_t d, uint32_t w) const {
        return Fold(((Spread(s) * w + Spread(d) * (32 - w)) >> 5) & m);
    }
    uint16_t Difference(uint16_t s, uint16_t d, uint32_t a) const {
        return Fold((Spread(d) + (((Spread(s) - Spread(d)) * a) >> 5)) & m);
    }
};

struct Mode {
    std::string name;
    bool wide;  // takes the wide palette spans for some runs (tried at every step width)
    bool refusesBothCuts;
    std::function<void(KCanvas&, const Frame&, int, int, const uint16_t*)> draw;
    // The pixel for frame alpha r (not 0), palette pixel s, canvas pixel d.
    std::function<uint16_t(int r, uint16_t s, uint16_t d, const Blend&)> expect;
};

std::vector<Mode> Modes() {
    std::vector<Mode> modes = {
        {"plain", true, false, [](KCanvas& c, const Frame& f, int x, int y,
                     const uint16_t* pal) { c.DrawSprite(x, y, f.width, f.height, f.runs.data(), pal); },
         [](int, uint16_t s, uint16_t, const Blend&) { return s; }},
        {"3level", true, false,
         [](KCanvas& c, const Frame& f, int x, int y, const uint16_t* pal) {
             c.DrawSprite3LevelAlpha(x, y, f.width, f.height, f.runs.data(), pal);
         },
         [](int r, uint16_t s, uint16_t d, const Blend& b) {
             return r >= 200 ? s : Blend::Fold(((b.Spread(s) + 3 * b.Spread(d)) >> 2) & b.m);
         }},
    };
    // Global alpha: nothing at 0 or below, the frame's own alpha from 31 up,
    // a weighted mix of every covered pixel in between.
    for (int g : {-4, 0, 1, 2, 3, 7, 8, 15, 16, 17, 23, 29, 30, 31, 32, 200}) {
        modes.push_back({"alpha " + std::to_string(g), g >= 1, g >= 1 && g <= 30,
                         [g](KCanvas& c, const Frame& f, int x, int y, const uint16_t* pal) {
                             c.DrawSpriteAlpha(x, y, f.width, f.height, f.runs.data(), pal, g);
                         },
                         [g](int r, uint16_t s, uint16_t d, const Blend& b) -> uint16_t {
                             if (g <= 0) return d;
                             if (g >= 31) return r == 255 ? s : b.Difference(s, d, static_cast<uint32_t>(r) >> 3);
                             return b.Weighted(s, d, static_cast<uint32_t>(((g * r) >> 5) >> 3));
                         }});
    }
    // Kept in screen pixels, a frame draws as through its own alpha.
    modes.push_back({"screen frame", true, false,
                     [](KCanvas& c, const Frame& f, int x, int y, const uint16_t* pal) {
                         std::vector<uint8_t> block(KCanvas::ScreenFrameBytes(f.width, f.height, f.runs.data()));
                         ASSERT_FALSE(block.empty());
                         KCanvas::MakeScreenFrame(block.data(), f.width, f.height, f.runs.data(), pal);
                         c.DrawScreenFrame(x, y, block.data());
                     },
                     [](int r, uint16_t s, uint16_t d, const Blend& b) -> uint16_t {
                         return r == 255 ? s : b.Difference(s, d, static_cast<uint32_t>(r) >> 3);
                     }});
    // Levels outside 0..32 count as the nearest end.
    for (int level : {-3, 0, 12, 31, 32, 40}) {
        const uint32_t lv = static_cast<uint32_t>(std::clamp(level, 0, 32));
        modes.push_back({"mixcolor " + std::to_string(level), false, true,
                         [level](KCanvas& c, const Frame& f, int x, int y, const uint16_t* pal) {
                             c.DrawSpriteMixColor(x, y, f.width, f.height, f.runs.data(), pal, kColour, level);
                         },
                         [lv](int, uint16_t s, uint16_t, const Blend& b) {
                             return Blend::Fold(((b.Spread(s) * lv + b.Spread(kColour) * (32 - lv)) >> 5) & b.m);
                         }});
        modes.push_back({"withcolor " + std::to_string(level), false, true,
                         [level](KCanvas& c, const Frame& f, int x, int y, const uint16_t*) {
                             c.DrawSpriteWithColor(x, y, f.width, f.height, f.runs.data(), nullptr, kColour, level);
                         },
                         [lv](int, uint16_t, uint16_t, const Blend& b) {
                             return Blend::Fold(((b.Spread(kColour) * (32 - lv)) >> 5) & b.m);
                         }});
    }
    for (int rgb : {0, 0xC82864}) {
        const int red = rgb >> 16, green = (rgb >> 8) & 255, blue = rgb & 255;
        modes.push_back({"alphaex " + std::to_string(rgb), false, false,
                         [=](KCanvas& c, const Frame& f, int x, int y, const uint16_t* pal) {
                             c.DrawSpriteAlphaEx(x, y, f.width, f.height, f.runs.data(), pal, 99, red, green, blue);
                         },
                         [=](int, uint16_t s, uint16_t d, const Blend&) { return AlphaEx(s, d, red, green, blue); }});
    }
    return modes;
}

struct Placement {
    std::string name;
    int x, y;
    RECT clip;
};

// Placements of a frame of the given width on the canvas: whole, cut on
// each side and on both, and clip edges at many columns so that they land
// inside lone pixels, short runs and long runs.
std::vector<Placement> Placements(int width) {
    std::vector<Placement> p = {
        {"whole", 10, 2, {0, 0, CW, CH}},
        {"left", -width / 3 - 1, 1, {0, 0, CW, CH}},
        {"right", CW - width / 2, 1, {0, 0, CW, CH}},
        {"top and bottom", 5, -3, {0, 0, CW, CH}},
        {"bottom", 5, CH - 4, {0, 0, CW, CH}},
        {"both sides", 10, 1, {13, 0, 10 + width - 3, CH}},
        {"inner", 10, 2, {11, 4, 13, 6}},
        {"one column", 10, 0, {10 + width - 1, 0, 10 + width, CH}},
        {"outside", CW + 2, 0, {0, 0, CW, CH}},
    };
    for (int k = 0; k < 9; ++k) {
        const int l = 10 + (k * 7 * width) / 9 / 4, r = 10 + width - (k * 5 * width) / 9 / 4;
        if (l < r) p.push_back({"cut " + std::to_string(k), 10, 1, {l, 0, r, CH}});
        p.push_back({"left edge " + std::to_string(k), 10, 1, {l, 0, CW, CH}});
        p.push_back({"right edge " + std::to_string(k), 10, 1, {0, 0, r, CH}});
    }
    return p;
}

const sprite_spans::Level kLevels[] = {sprite_spans::Level::Plain, sprite_spans::Level::Gather,
                                        sprite_spans::Level::Lookup};

class SpriteRuns : public testing::TestWithParam<bool> {
protected:
    bool is555 = GetParam();
    Blend blend{is555 ? 0x03E07C1Fu : 0x07E0F81Fu};
    CanvasEnv env{GetParam(), CW, CH};
    std::vector<uint16_t> pal = std::vector<uint16_t>(256);

    void SetUp() override {
        // Any 16-bit value, the top bit too: the copies take the palette as
        // it is.
        std::mt19937 rng(99);
        for (auto& p : pal) p = static_cast<uint16_t>(rng());
        pal[0] = 0;
        pal[255] = 0xFFFF;
    }
    void TearDown() override { sprite_spans::LimitLevel(sprite_spans::Level::Lookup); }

    // Fills the canvas with a pattern of any 16-bit values and gives it.
    std::vector<uint16_t> Pattern() {
        std::vector<uint16_t> before(CW * CH);
        for (int i = 0; i < CW * CH; ++i) before[i] = static_cast<uint16_t>((i * 2654435761u) >> 11);
        int pitch = 0;
        auto* p = static_cast<uint8_t*>(env.canvas->LockCanvas(pitch));
        for (int y = 0; y < CH; ++y) std::memcpy(p + static_cast<size_t>(y) * pitch, &before[y * CW], CW * 2);
        env.canvas->UnlockCanvas();
        return before;
    }
    std::vector<uint16_t> Canvas() {
        std::vector<uint16_t> now(CW * CH);
        int pitch = 0;
        const auto* p = static_cast<const uint8_t*>(env.canvas->LockCanvas(pitch));
        for (int y = 0; y < CH; ++y) std::memcpy(&now[y * CW], p + static_cast<size_t>(y) * pitch, CW * 2);
        env.canvas->UnlockCanvas();
        return now;
    }

    // Draws the frame with every mode at every placement and compares the
    // whole canvas with the model.
    void CheckAll(const Frame& f, bool wideOnly, const std::string& what) {
        for (const Mode& mode : Modes()) {
            if (wideOnly && !mode.wide) continue;
            for (const Placement& pl : Placements(f.width)) {
                const std::vector<uint16_t> before = Pattern();
                env.canvas->SetClipRect(&pl.clip);
                mode.draw(*env.canvas, f, pl.x, pl.y, pal.data());
                const bool refused = mode.refusesBothCuts && pl.x < pl.clip.left && pl.x + f.width > pl.clip.right;
                std::vector<uint16_t> want = before;
                for (int y = std::max(0, pl.y); y < std::min(CH, pl.y + f.height); ++y)
                    for (int x = std::max(0, pl.x); x < std::min(CW, pl.x + f.width); ++x) {
                        const bool inClip =
                            x >= pl.clip.left && x < pl.clip.right && y >= pl.clip.top && y < pl.clip.bottom;
                        const size_t at = static_cast<size_t>(y - pl.y) * f.width + (x - pl.x);
                        if (refused || !inClip || !f.alpha[at]) continue;
                        want[y * CW + x] = mode.expect(f.alpha[at], pal[f.index[at]], before[y * CW + x], blend);
                    }
                const std::vector<uint16_t> got = Canvas();
                if (got == want) continue;
                for (size_t i = 0; i < got.size(); ++i)
                    if (got[i] != want[i]) {
                        FAIL() << what << ", " << mode.name << ", " << pl.name << ": pixel " << i % CW << ","
                               << i / CW << " is " << got[i] << ", want " << want[i];
                    }
            }
        }
    }
};

TEST_P(SpriteRuns, EveryRoutineMatchesThePlainModelInEveryClipAndStep) {
    struct Shape {
        int width, height;
        uint32_t seed;
    };
    // Odd and even widths, one of whole 32-column chunks; the widest holds
    // runs of up to 255.
    const Shape shapes[] = {{300, 9, 7}, {77, 8, 11}, {64, 6, 13}, {33, 5, 3}, {1, 4, 5}};
    for (const Shape& s : shapes) {
        const Frame f = MakeFrame(s.width, s.height, s.seed);
        ASSERT_EQ(f.alpha.size(), static_cast<size_t>(s.width * s.height));
        std::vector<uint8_t> whole = {static_cast<uint8_t>(s.width & 255), static_cast<uint8_t>(s.width >> 8),
                                      static_cast<uint8_t>(s.height), 0, 0, 0, 0, 0};
        whole.insert(whole.end(), f.runs.begin(), f.runs.end());
        ASSERT_TRUE(SprValidateFrame(whole.data(), whole.size()));
        const sprite_spans::Level widest = sprite_spans::LimitLevel(sprite_spans::Level::Lookup);
        for (sprite_spans::Level level : kLevels) {
            // A processor without the step tests the narrower ones only.
            // The routines without wide spans are the same at every step:
            // they are tried at the widest the processor has.
            if (level > widest || sprite_spans::LimitLevel(level) != level) continue;
            CheckAll(f, level != widest,
                     "width " + std::to_string(s.width) + " step " + std::to_string(static_cast<int>(level)));
            if (HasFatalFailure()) return;
        }
    }
}

TEST_P(SpriteRuns, RunsLongerThanTheGivenWidthStayInsideTheFrame) {
    // Rows of 10 drawn as a frame of 4 x 3: every run is cut at the end of
    // the row it starts in, and nothing outside the 4 x 3 box changes.
    const std::vector<uint8_t> runs = {10, 255, 1, 2, 3,  4,  5, 6,   7, 8, 9, 10, 10, 0,
                                       1,  0,   1, 128, 11, 8, 255, 1, 2, 3, 4, 5,  6,  7, 8};
    std::vector<uint8_t> block(KCanvas::ScreenFrameBytes(4, 3, runs.data()));
    KCanvas::MakeScreenFrame(block.data(), 4, 3, runs.data(), pal.data());
    for (int mode = 0; mode < 4; ++mode) {
        const std::vector<uint16_t> before = Pattern();
        const RECT all{0, 0, CW, CH};
        env.canvas->SetClipRect(&all);
        if (mode == 0) env.canvas->DrawSprite(20, 3, 4, 3, runs.data(), pal.data());
        if (mode == 1) env.canvas->DrawSpriteAlpha(20, 3, 4, 3, runs.data(), pal.data(), 31);
        if (mode == 2) env.canvas->DrawSpriteAlpha(18, 3, 4, 3, runs.data(), pal.data(), 16);
        if (mode == 3) env.canvas->DrawScreenFrame(20, 3, block.data());
        const int left = mode == 2 ? 18 : 20;
        for (int y = 0; y < CH; ++y)
            for (int x = 0; x < CW; ++x) {
                if (x < left || x >= left + 4 || y < 3 || y >= 6) {
                    ASSERT_EQ(env.At(x, y), before[y * CW + x]) << "mode " << mode << " at " << x << "," << y;
                }
            }
        if (mode == 0 || mode == 3) {
            EXPECT_EQ(env.At(23, 3), pal[4]);
            EXPECT_EQ(env.At(22, 5), pal[1]);
            EXPECT_EQ(env.At(20, 4), before[4 * CW + 20]);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, SpriteRuns, testing::Bool(), LayoutName);

}  // namespace
