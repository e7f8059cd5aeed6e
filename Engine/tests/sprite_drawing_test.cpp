/*
 * Draws a small run-length frame with the canvas's sprite routines and compares the whole canvas
 * with a simple per-pixel model. Decode expands the runs to one alpha and one palette index a
 * pixel, Modes pairs each draw call with the formula for the pixel it should leave, and
 * kPlacements supplies positions and clip rectangles. The big test multiplies modes by placements,
 * repainting the background before each draw. Further tests pin exact values, the outline routine
 * and the refusal of malformed frames. The SpriteDraw tests run once for each 16-bit layout.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "canvas_fixture.h"
#include "engine/KSprite.h"

namespace {
// A 7 x 4 frame with known runs: opaque, partial, transparent, runs that are
// cut by every clip edge.  Row lengths: 7 each.
const std::vector<uint8_t> kRuns = {
    2, 255, 1, 2,   3, 0,   2, 128, 3, 4,                 // row 0
    7, 199, 5, 6, 7, 8, 9, 10, 11,                        // row 1: one run across the row
    1, 0,   3, 200, 12, 13, 14,   1, 255, 15,   2, 40, 16, 17,  // row 2
    4, 255, 18, 19, 20, 21,   3, 8, 22, 23, 24,           // row 3
};
// Passed to the draw calls beside kRuns, which holds bare runs with no frame header. They must
// agree with the runs: row 2, for instance, is 1 + 3 + 1 + 2 = 7 pixels.
constexpr int FW = 7, FH = 4;

struct Px {
    uint8_t alpha;
    uint8_t index;
};
// The frame decoded pixel by pixel.
std::vector<Px> Decode() {
    // A run is a count, an alpha and, only if the alpha is not 0, that many index bytes. So 2,
    // 255, 1, 2 gives two opaque pixels with indices 1 and 2, while 3, 0 gives three clear pixels
    // and uses two bytes.
    std::vector<Px> out;
    size_t p = 0;
    while (p < kRuns.size()) {
        const int n = kRuns[p], a = kRuns[p + 1];
        p += 2;
        for (int i = 0; i < n; ++i) out.push_back({static_cast<uint8_t>(a), a ? kRuns[p + i] : uint8_t(0)});
        // A clear run has no index bytes to step over; advancing here regardless would read the
        // next run's count and alpha as indices.
        if (a) p += n;
    }
    return out;
}

struct Ch {
    int r, g, b;
};
// 5-5-5 masks red because bit 15 is spare; in 5-6-5 red is the top five bits, so the shift alone
// isolates it.
Ch Split(uint16_t p, bool is555) {
    return is555 ? Ch{(p >> 10) & 31, (p >> 5) & 31, p & 31} : Ch{p >> 11, (p >> 5) & 63, p & 31};
}
uint16_t Join(Ch c, bool is555) {
    return static_cast<uint16_t>(is555 ? (c.r << 10) | (c.g << 5) | c.b : (c.r << 11) | (c.g << 5) | c.b);
}
// Works on each channel as a plain integer, so nothing can carry into a neighbour. f must return a
// value that fits its channel, because Join does not mask.
uint16_t PerChannel(uint16_t s, uint16_t d, bool is555, const std::function<int(int, int)>& f) {
    Ch a = Split(s, is555), b = Split(d, is555);
    return Join({f(a.r, b.r), f(a.g, b.g), f(a.b, b.b)}, is555);
}
// w runs from 0 (all d) to 32 (all s), and the division rounds down: x = 31, y = 0, w = 29 gives
// 899 / 32 = 28.
uint16_t Weighted(uint16_t s, uint16_t d, int w, bool is555) {
    return PerChannel(s, d, is555, [w](int x, int y) { return (x * w + y * (32 - w)) / 32; });
}
// The difference form, written on spread pixels as defined.
uint16_t Difference(uint16_t s, uint16_t d, uint32_t a, bool is555) {
    // The mask keeps green in the upper half and red and blue in the lower, which leaves at least
    // five empty bits above each channel for the product with a weight of up to 32.
    const uint32_t m = is555 ? 0x03E07C1F : 0x07E0F81F;
    auto spread = [m](uint32_t p) { return ((p << 16) | p) & m; };
    // Where d exceeds s the subtraction wraps, which does no harm: after the shift bits 0 to 26
    // are still right and the mask keeps nothing higher. With blue 0 over blue 1 and a = 16, the
    // shifted term is 0x07FFFFFF; adding 1 gives 0x08000000, which masks to 0.
    const uint32_t v = (spread(d) + (((spread(s) - spread(d)) * a) >> 5)) & m;
    return static_cast<uint16_t>((v & 0xFFFF) | (v >> 16));
}

// One routine under test with fixed extra arguments, together with the model of its result.
struct Mode {
    const char* name;
    // True if the routine must leave the canvas untouched when the clip cuts the frame on the left
    // and on the right at once.
    bool refusesBothCuts;
    std::function<void(KCanvas&, int, int, const uint16_t*)> draw;
    // Expected pixel for frame alpha r (not 0), palette pixel s, canvas d.
    std::function<uint16_t(int r, uint16_t s, uint16_t d, bool is555)> expect;
};

std::vector<Mode> Modes() {
    const uint8_t* runs = kRuns.data();
    auto alpha = [runs](int g, bool refuses) {
        return Mode{"alpha",
                    refuses,
                    [runs, g](KCanvas& c, int x, int y, const uint16_t* pal) {
                        c.DrawSpriteAlpha(x, y, FW, FH, runs, pal, g);
                    },
                    [g](int r, uint16_t s, uint16_t d, bool l) -> uint16_t {
                        // Three ranges of the global alpha: nothing is drawn at 0 or below, the
                        // frame's own alpha rules from 31 up, and in between the two are
                        // multiplied.
                        if (g <= 0) return d;
                        if (g >= 31) return r == 255 ? s : Difference(s, d, static_cast<uint32_t>(r) >> 3, l);
                        // For g = 16 and r = 255 the weight is (4080 >> 5) >> 3 = 15. For g = 1 it
                        // is (255 >> 5) >> 3 = 0, so even an opaque pixel leaves the canvas as it
                        // was.
                        return Weighted(s, d, ((g * r) >> 5) >> 3, l);
                    }};
    };
    // A const integer with a constant initialiser can be read by value in the lambdas below
    // without being captured.
    const uint16_t colour = 0x5AB3;
    std::vector<Mode> modes = {
        {"plain", false, [runs](KCanvas& c, int x, int y, const uint16_t* pal) { c.DrawSprite(x, y, FW, FH, runs, pal); },
         [](int, uint16_t s, uint16_t, bool) { return s; }},
        alpha(31, false), alpha(200, false), alpha(16, true), alpha(30, true), alpha(1, true), alpha(0, false),
        alpha(-4, false),
        {"3level", false,
         [runs](KCanvas& c, int x, int y, const uint16_t* pal) { c.DrawSprite3LevelAlpha(x, y, FW, FH, runs, pal); },
         [](int r, uint16_t s, uint16_t d, bool l) {
             // The runs of alpha 199 and 200 in kRuns sit on either side of this limit: 199 takes
             // a quarter of the sprite pixel, 200 copies it whole.
             return r >= 200 ? s : PerChannel(s, d, l, [](int a, int b) { return (a + 3 * b) / 4; });
         }},
        {"mixcolor", true,
         [runs](KCanvas& c, int x, int y, const uint16_t* pal) {
             // The last argument weights the palette pixel: 12 parts of it to 20 of the colour.
             // The canvas pixel has no share in the result.
             c.DrawSpriteMixColor(x, y, FW, FH, runs, pal, colour, 12);
         },
         [](int, uint16_t s, uint16_t, bool l) { return Weighted(s, colour, 12, l); }},
        {"withcolor", true,
         [runs](KCanvas& c, int x, int y, const uint16_t* pal) {
             // Here the weight belongs to black, so level 10 leaves 22 parts in 32 of the colour,
             // whatever the palette holds.
             c.DrawSpriteWithColor(x, y, FW, FH, runs, pal, colour, 10);
         },
         [](int, uint16_t, uint16_t, bool l) { return Weighted(0, colour, 10, l); }},
        {"alphaex", false,
         [runs](KCanvas& c, int x, int y, const uint16_t* pal) {
             // The expected pixel depends neither on the 99 nor on the run's own alpha; any
             // covered pixel gets the same rule.
             c.DrawSpriteAlphaEx(x, y, FW, FH, runs, pal, 99, 200, 40, 90);
         },
         [](int, uint16_t s, uint16_t d, bool) { return AlphaEx(s, d, 200, 40, 90); }},
        {"alphaex-black", false,
         [runs](KCanvas& c, int x, int y, const uint16_t* pal) {
             c.DrawSpriteAlphaEx(x, y, FW, FH, runs, pal, 0, 0, 0, 0);
         },
         [](int, uint16_t s, uint16_t d, bool) { return AlphaEx(s, d, 0, 0, 0); }},
    };
    return modes;
}

struct Placement {
    const char* name;
    int x, y;
    // Right and bottom are exclusive, so the clip {12, 6, 15, 8} lets through columns 12 to 14 and
    // rows 6 and 7.
    RECT clip;
};
const Placement kPlacements[] = {
    {"whole", 10, 5, {0, 0, 64, 32}},        {"left", -3, 5, {0, 0, 64, 32}},
    {"right", 60, 5, {0, 0, 64, 32}},        {"top", 10, -2, {0, 0, 64, 32}},
    {"bottom", 10, 30, {0, 0, 64, 32}},      {"inner clip", 10, 5, {12, 6, 15, 8}},
    {"left+right", 10, 5, {12, 0, 15, 32}},  {"corner", 20, 20, {22, 21, 64, 32}},
    {"outside", 70, 5, {0, 0, 64, 32}},
};
}  // namespace

class SpriteDraw : public testing::TestWithParam<bool> {
protected:
    bool is555 = GetParam();
    CanvasEnv env{GetParam(), 64, 32};
    std::vector<uint16_t> pal = std::vector<uint16_t>(256);

    void SetUp() override {
        // The factors are odd, so modulo 256 each channel takes every value once over the 256
        // entries and a wrong index is likely to show. Entries 5 and 6 are then overwritten with
        // black and white, on which DocumentedValues relies.
        for (int i = 0; i < 256; ++i) pal[i] = g_RGB((i * 53) & 255, (i * 101 + 7) & 255, (i * 29 + 200) & 255);
        pal[5] = g_RGB(0, 0, 0);
        pal[6] = g_RGB(255, 255, 255);
    }
    void Pattern() {
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x) env.At(x, y) = g_RGB((x * 37 + y * 11) & 255, (x * 13) & 255, (y * 29) & 255);
    }
};

TEST_P(SpriteDraw, EveryModeInEveryClipCase) {
    // A header for 7 x 4 with no runs behind it must be refused, since its rows are missing.
    ASSERT_TRUE(SprValidateFrame(std::vector<uint8_t>({7, 0, 4, 0, 0, 0, 0, 0}).data(), 8) == false);
    const std::vector<Px> frame = Decode();
    ASSERT_EQ(frame.size(), static_cast<size_t>(FW * FH));
    for (const Mode& mode : Modes()) {
        for (const Placement& pl : kPlacements) {
            Pattern();
            std::vector<uint16_t> before(64 * 32);
            // The blends need the canvas as it was before the draw, so it is copied first;
            // afterwards the old pixel is gone.
            for (int i = 0; i < 64 * 32; ++i) before[i] = env.At(i % 64, i / 64);
            env.canvas->SetClipRect(&pl.clip);
            mode.draw(*env.canvas, pl.x, pl.y, pal.data());
            // For "inner clip" the frame spans columns 10 to 16 and the clip 12 to 14, so both
            // flags are true and the refusing modes must draw nothing.
            const bool cutLeft = pl.x < pl.clip.left, cutRight = pl.x + FW > pl.clip.right;
            const bool refused = mode.refusesBothCuts && cutLeft && cutRight;
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 64; ++x) {
                    const uint16_t d = before[y * 64 + x];
                    // Starting from the old pixel makes any write outside the clip, outside the
                    // frame or on a clear pixel fail the comparison.
                    uint16_t want = d;
                    const int fx = x - pl.x, fy = y - pl.y;
                    const bool inClip = x >= pl.clip.left && x < pl.clip.right && y >= pl.clip.top && y < pl.clip.bottom;
                    if (!refused && inClip && fx >= 0 && fx < FW && fy >= 0 && fy < FH) {
                        const Px p = frame[fy * FW + fx];
                        if (p.alpha) want = mode.expect(p.alpha, pal[p.index], d, is555);
                    }
                    ASSERT_EQ(env.At(x, y), want) << mode.name << " " << pl.name << " at " << x << "," << y;
                }
        }
    }
}

TEST_P(SpriteDraw, DocumentedValues) {
    // White (31, 63, 31 as 5-6-5, whatever the layout) over black through
    // the overlay-and-screen rule: 30, 62, 30.
    const uint8_t one[] = {1, 255, 6};
    const uint8_t white[] = {1, 255, 7};
    // Set as a raw value, not through g_RGB, so that all sixteen bits are on in both layouts.
    pal[7] = 0xFFFF;
    env.Fill(0);
    env.canvas->DrawSpriteAlphaEx(0, 0, 1, 1, white, pal.data(), 0, 0, 0, 0);
    EXPECT_EQ(env.At(0, 0), (30 << 11) | (62 << 5) | 30);
    env.At(0, 0) = 0x0841;  // every 5-6-5 channel above 0
    env.canvas->DrawSpriteAlphaEx(0, 0, 1, 1, white, pal.data(), 0, 0, 0, 0);
    EXPECT_EQ(env.At(0, 0), 0xFFFF);
    const uint8_t black[] = {1, 255, 5};
    env.At(0, 0) = 0x1234;
    env.canvas->DrawSpriteAlphaEx(0, 0, 1, 1, black, pal.data(), 0, 0, 0, 0);
    EXPECT_EQ(env.At(0, 0), 0x1234);
    // A silhouette of level 0 is the colour, of level 32 black.
    env.canvas->DrawSpriteWithColor(0, 0, 1, 1, one, nullptr, 0x1234, 0);
    // 0x1234 has bit 15 clear, so the mask changes nothing and both layouts expect the same value.
    EXPECT_EQ(env.At(0, 0), 0x1234 & (is555 ? 0x7FFF : 0xFFFF));
    env.canvas->DrawSpriteWithColor(0, 0, 1, 1, one, nullptr, 0x1234, 32);
    EXPECT_EQ(env.At(0, 0), 0);
    // Global alpha 30 on an opaque run still blends, with weight 29.
    env.At(0, 0) = g_RGB(0, 0, 0);
    env.canvas->DrawSpriteAlpha(0, 0, 1, 1, one, pal.data(), 30);
    // The weight is (30 * 255 >> 5) >> 3 = 239 >> 3 = 29, so white over black ends at 31 * 29 / 32
    // = 28 in a five-bit channel.
    EXPECT_EQ(env.At(0, 0), Weighted(pal[6], 0, 29, is555));
}

TEST_P(SpriteDraw, BorderOutlinesTheSolidPart) {
    // 3 x 3 with only the centre solid: its four neighbours get the colour.
    const uint8_t centre[] = {3, 0, 1, 0, 1, 255, 9, 1, 0, 3, 0};
    env.Fill(0);
    env.canvas->DrawSpriteBorder(10, 10, 3, 3, 0x7777, centre);
    std::vector<std::pair<int, int>> got;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            if (env.At(x, y)) got.emplace_back(x, y);
    // The scan goes row by row, so the list must read top, left, right, bottom. The centre (11,
    // 11) is not in it: the outline leaves the solid pixel alone.
    EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{11, 10}, {10, 11}, {12, 11}, {11, 12}}));
    EXPECT_EQ(env.At(11, 10), 0x7777);

    // Partial alpha below 200 is no part of the shape; a shape reaching the
    // last column gets no closing pixel there.
    const uint8_t edge[] = {1, 199, 1, 2, 255, 2, 3};  // 3 x 1
    // Alpha 199 makes column 0 count as clear, so the shape is columns 1 and 2, drawn at x = 11
    // and 12.
    env.Fill(0);
    env.canvas->DrawSpriteBorder(10, 10, 3, 1, 0x7777, edge);
    EXPECT_EQ(env.At(10, 10), 0x7777);  // 0 -> 1 at column 1 marks column 0
    EXPECT_EQ(env.At(11, 9), 0x7777);   // columns: above (row -1) ...
    EXPECT_EQ(env.At(11, 10), 0);
    EXPECT_EQ(env.At(13, 10), 0);
    // Clipped outline pixels go through the pixel clip; both cuts: nothing.
    const RECT clip{11, 0, 12, 32};
    // The frame spans columns 10 to 12 and the clip lets through only column 11, so it is cut on
    // both sides.
    env.canvas->SetClipRect(&clip);
    env.Fill(0);
    env.canvas->DrawSpriteBorder(10, 10, 3, 3, 0x7777, centre);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) EXPECT_EQ(env.At(x, y), 0);
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, SpriteDraw, testing::Bool(), LayoutName);

TEST(SpriteFrames, ValidationRefusesBrokenRuns) {
    // Frames here carry their 8-byte header, width and height first with the low byte leading,
    // then the runs. "good" is 2 x 2: one opaque run of two, then a clear pixel and one of alpha
    // 9. "rows missing" declares three rows but holds runs for two.
    struct Case {
        const char* what;
        std::vector<uint8_t> frame;
        bool ok;
    } cases[] = {
        {"good", {2, 0, 2, 0, 0, 0, 0, 0, 2, 255, 1, 2, 1, 0, 1, 9, 7}, true},
        {"empty frame", {0, 0, 0, 0, 0, 0, 0, 0}, true},
        {"short header", {2, 0, 2, 0, 0, 0}, false},
        {"run crosses the row", {2, 0, 2, 0, 0, 0, 0, 0, 3, 0, 1, 0}, false},
        {"zero-length run", {2, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2, 0}, false},
        {"indices past the end", {2, 0, 1, 0, 0, 0, 0, 0, 2, 255, 1}, false},
        {"rows missing", {2, 0, 3, 0, 0, 0, 0, 0, 2, 0, 2, 0}, false},
        {"half a run", {2, 0, 1, 0, 0, 0, 0, 0, 2}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(SprValidateFrame(c.frame.data(), c.frame.size()), c.ok) << c.what;
    EXPECT_FALSE(SprValidateFrame(nullptr, 8));
}
