// Sprite frames with long runs (up to 255), lone pixels of every kind and
// rows that start and end on lone pixels, drawn in every clip case and
// compared pixel by pixel with the frame decoded by hand.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

#include "canvas_fixture.h"
#include "engine/KSprite.h"

namespace {
constexpr int CW = 320, CH = 12;  // canvas

struct Frame {
    int width = 0, height = 0;
    std::vector<uint8_t> runs;
    std::vector<uint8_t> alpha, index;  // decoded, width * height
};

// Rows of random runs: lone pixels (clear, partial, opaque), short runs and
// now and then a long one up to 255.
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
            const int kind = x == 0 || x >= width - 3 ? pick(0, 3) : pick(0, 7);
            int n = kind <= 3 ? 1 : (pick(0, 9) == 0 ? pick(13, 255) : pick(2, 12));
            n = std::min(n, width - x);
            int a = 0;
            switch (kind) {
                case 0:
                case 1: a = pick(1, 254); break;      // lone soft-edge pixel
                case 2: a = pick(0, 1) * 255; break;  // lone clear or opaque
                case 3: a = pick(1, 7); break;        // lone, nearly clear
                case 4:
                case 5: a = 255; break;
                case 6: a = pick(1, 254); break;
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

uint16_t Difference(uint16_t s, uint16_t d, uint32_t a, bool is555) {
    const uint32_t m = is555 ? 0x03E07C1F : 0x07E0F81F;
    auto spread = [m](uint32_t p) { return ((p << 16) | p) & m; };
    const uint32_t v = (spread(d) + (((spread(s) - spread(d)) * a) >> 5)) & m;
    return static_cast<uint16_t>((v & 0xFFFF) | (v >> 16));
}

struct Mode {
    const char* name;
    bool refusesBothCuts;
    std::function<void(KCanvas&, const Frame&, int, int, const uint16_t*)> draw;
    std::function<uint16_t(int r, uint16_t s, uint16_t d, bool is555)> expect;
};

std::vector<Mode> Modes() {
    return {
        {"plain", false, [](KCanvas& c, const Frame& f, int x, int y,
                     const uint16_t* pal) { c.DrawSprite(x, y, f.width, f.height, f.runs.data(), pal); },
         [](int, uint16_t s, uint16_t, bool) { return s; }},
        {"own alpha", false,
         [](KCanvas& c, const Frame& f, int x, int y, const uint16_t* pal) {
             c.DrawSpriteAlpha(x, y, f.width, f.height, f.runs.data(), pal, 31);
         },
         [](int r, uint16_t s, uint16_t d, bool l) {
             return r == 255 ? s : Difference(s, d, static_cast<uint32_t>(r) >> 3, l);
         }},
        {"global alpha", true,
         [](KCanvas& c, const Frame& f, int x, int y, const uint16_t* pal) {
             c.DrawSpriteAlpha(x, y, f.width, f.height, f.runs.data(), pal, 16);
         },
         [](int r, uint16_t s, uint16_t d, bool l) { return ChannelMix(s, d, ((16 * r) >> 5) >> 3, l); }},
    };
}

class SpriteRuns : public testing::TestWithParam<bool> {
protected:
    bool is555 = GetParam();
    CanvasEnv env{GetParam(), CW, CH};
    std::vector<uint16_t> pal = std::vector<uint16_t>(256);

    void SetUp() override {
        for (int i = 0; i < 256; ++i) pal[i] = g_RGB((i * 53) & 255, (i * 101 + 7) & 255, (i * 29 + 200) & 255);
    }
    std::vector<uint16_t> Pattern() {
        std::vector<uint16_t> before(CW * CH);
        for (int y = 0; y < CH; ++y)
            for (int x = 0; x < CW; ++x) {
                env.At(x, y) = g_RGB((x * 37 + y * 11) & 255, (x * 13) & 255, (y * 29) & 255);
                before[y * CW + x] = env.At(x, y);
            }
        return before;
    }
};

TEST_P(SpriteRuns, LongAndLoneRunsInEveryClip) {
    const Frame f = MakeFrame(300, 9, 7);
    ASSERT_EQ(f.alpha.size(), static_cast<size_t>(300 * 9));
    std::vector<uint8_t> whole = {300 & 255, 300 >> 8, 9, 0, 0, 0, 0, 0};  // width, height, offsets
    whole.insert(whole.end(), f.runs.begin(), f.runs.end());
    ASSERT_TRUE(SprValidateFrame(whole.data(), whole.size()));
    struct Placement {
        const char* name;
        int x, y;
        RECT clip;
    };
    std::vector<Placement> placements = {
        {"whole", 10, 2, {0, 0, CW, CH}},          {"left", -37, 1, {0, 0, CW, CH}},
        {"right", 101, 1, {0, 0, CW, CH}},         {"top and bottom", 5, -3, {0, 0, CW, CH}},
        {"both sides", 10, 1, {40, 0, 251, CH}},   {"inner", 10, 2, {11, 4, 13, 6}},
        {"one column", 10, 0, {309, 0, 310, CH}},
    };
    // Clip edges at many columns, to land on lone pixels and run ends.
    for (int k = 0; k < 24; ++k) placements.push_back({"cut", 10, 1, {11 + k * 5, 0, 60 + k * 11, CH}});
    for (const Mode& mode : Modes())
        for (const Placement& pl : placements) {
            const std::vector<uint16_t> before = Pattern();
            env.canvas->SetClipRect(&pl.clip);
            mode.draw(*env.canvas, f, pl.x, pl.y, pal.data());
            const bool refused = mode.refusesBothCuts && pl.x < pl.clip.left && pl.x + f.width > pl.clip.right;
            for (int y = 0; y < CH; ++y)
                for (int x = 0; x < CW; ++x) {
                    const uint16_t d = before[y * CW + x];
                    uint16_t want = d;
                    const int fx = x - pl.x, fy = y - pl.y;
                    const bool inClip =
                        x >= pl.clip.left && x < pl.clip.right && y >= pl.clip.top && y < pl.clip.bottom;
                    if (!refused && inClip && fx >= 0 && fx < f.width && fy >= 0 && fy < f.height) {
                        const size_t at = static_cast<size_t>(fy) * f.width + fx;
                        if (f.alpha[at]) want = mode.expect(f.alpha[at], pal[f.index[at]], d, is555);
                    }
                    ASSERT_EQ(env.At(x, y), want) << mode.name << " " << pl.name << " at " << x << "," << y;
                }
        }
}

TEST_P(SpriteRuns, RunsLongerThanTheGivenWidthStayInsideTheFrame) {
    // Rows of 10 drawn as a frame of 4 x 3: every run is cut at the end of
    // the row it starts in, and nothing outside the 4 x 3 box changes.
    const std::vector<uint8_t> runs = {10, 255, 1, 2, 3,  4,  5, 6,   7, 8, 9, 10, 10, 0,
                                       1,  0,   1, 128, 11, 8, 255, 1, 2, 3, 4, 5,  6,  7, 8};
    for (int mode = 0; mode < 3; ++mode) {
        const std::vector<uint16_t> before = Pattern();
        const RECT all{0, 0, CW, CH};
        env.canvas->SetClipRect(&all);
        if (mode == 0) env.canvas->DrawSprite(20, 3, 4, 3, runs.data(), pal.data());
        if (mode == 1) env.canvas->DrawSpriteAlpha(20, 3, 4, 3, runs.data(), pal.data(), 31);
        if (mode == 2) env.canvas->DrawSpriteAlpha(18, 3, 4, 3, runs.data(), pal.data(), 16);
        const int left = mode == 2 ? 18 : 20;
        for (int y = 0; y < CH; ++y)
            for (int x = 0; x < CW; ++x) {
                if (x < left || x >= left + 4 || y < 3 || y >= 6) {
                    ASSERT_EQ(env.At(x, y), before[y * CW + x]) << "mode " << mode << " at " << x << "," << y;
                }
            }
        if (mode == 0) {
            EXPECT_EQ(env.At(23, 3), pal[4]);
            EXPECT_EQ(env.At(22, 5), pal[1]);
            EXPECT_EQ(env.At(20, 4), before[4 * CW + 20]);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, SpriteRuns, testing::Bool(), LayoutName);

}  // namespace
