// A composed glyph line draws exactly the pixels of drawing its glyphs one by
// one with DrawFontWithBorder: over cell widths around the eight-pixel
// groups of the packed mask, overlapping and spread cells, lines touching
// each side of the canvas and of the clip rectangle, and cut rows; a line
// whose cell the clip rectangle cuts on the left or right draws nothing and
// says so.  Lines are wider than 16 pixels and narrower, so every group
// size of the packed mask is drawn whole and cut short.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "canvas_fixture.h"
#include "engine/KGlyphLine.h"

namespace {

constexpr int kW = 80;
constexpr int kH = 24;

// Glyph runs for a cell of w x h: every row a mix of levels 0 to 7 and
// lengths 1 to 9 (a row's last run may pass the row end, which cuts it),
// different for each seed.
std::vector<uint8_t> Runs(int w, int h, uint32_t seed) {
    std::vector<uint8_t> runs;
    for (int r = 0; r < h; ++r)
        for (int n = 0; n < w;) {
            seed = seed * 1103515245u + 12345u;
            const int len = 1 + int((seed >> 16) % 9);
            const int level = int((seed >> 24) % 8);
            runs.push_back(uint8_t(level << 5 | len));
            n += len;
        }
    return runs;
}

struct Line {
    int cellW, cellH;
    std::vector<std::vector<uint8_t>> runs;
    std::vector<KGlyphLine::Glyph> glyphs;
    std::vector<uint64_t> block;
    const KGlyphLine* line = nullptr;

    Line(int w, int h, const std::vector<int>& xs, uint32_t seed) : cellW(w), cellH(h) {
        for (size_t i = 0; i < xs.size(); ++i) runs.push_back(Runs(w, h, seed + uint32_t(i) * 7919u));
        for (size_t i = 0; i < xs.size(); ++i) glyphs.push_back({xs[i], runs[i].data()});
        const size_t bytes = KGlyphLine::SizeOf(w, h, glyphs.data(), int(glyphs.size()));
        EXPECT_EQ(bytes % KGlyphLine::kAlign, 0u);
        block.resize(bytes / sizeof(uint64_t));
        line = KGlyphLine::Compose(block.data(), w, h, glyphs.data(), int(glyphs.size()));
        EXPECT_EQ(line->Bytes(), bytes);
    }
};

// Every pixel different, so an untouched pixel shows.
void Background(CanvasEnv& env) {
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) env.At(x, y) = uint16_t((y * kW + x) * 40503u + 7);
}

std::vector<uint16_t> Pixels(CanvasEnv& env) {
    std::vector<uint16_t> px;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) px.push_back(env.At(x, y));
    return px;
}

// The line drawn at (x, y) against its glyphs drawn one by one; the first
// differing pixel is reported.
void Check(const std::string& what, const Line& l, int x, int y, const RECT& clip, uint16_t colour, uint16_t border) {
    CanvasEnv env(false, kW, kH);
    env.canvas->SetClipRect(&clip);
    Background(env);
    for (const KGlyphLine::Glyph& g : l.glyphs)
        env.canvas->DrawFontWithBorder(x + g.x, y, l.cellW, l.cellH, colour, 31, g.runs, border);
    const std::vector<uint16_t> want = Pixels(env);
    Background(env);
    const std::vector<uint16_t> before = Pixels(env);
    const bool drawn = l.line->Draw(*env.canvas, x, y, colour, border);
    const std::vector<uint16_t> got = Pixels(env);
    // Not drawn exactly when a cell sticks out of the clip rectangle (or
    // the canvas) on the left or the right while some row is inside.
    int left = l.glyphs.empty() ? 0 : l.glyphs[0].x, right = left;
    for (const KGlyphLine::Glyph& g : l.glyphs) {
        left = std::min(left, g.x);
        right = std::max(right, g.x + l.cellW);
    }
    const int L = std::max<int>(clip.left, 0), R = std::min<int>(clip.right, kW);
    const int T = std::max<int>(clip.top, 0), B = std::min<int>(clip.bottom, kH);
    const bool rowsIn = y < B && y + l.cellH > T;
    const bool cut = !l.glyphs.empty() && rowsIn && x + right > L && x + left < R && (x + left < L || x + right > R);
    EXPECT_EQ(drawn, !cut) << what;
    const std::vector<uint16_t>& expected = drawn ? want : before;
    for (size_t i = 0; i < got.size(); ++i)
        if (got[i] != expected[i]) {
            ADD_FAILURE() << what << ": pixel (" << i % kW << ", " << i / kW << ") is " << got[i] << ", should be "
                          << expected[i];
            return;
        }
}

// Both the processor's wide stores (where it has them) and the plain code.
class GlyphLine : public testing::TestWithParam<bool> {
protected:
    void SetUp() override { KGlyphLine::UseWideStores(GetParam()); }
    void TearDown() override { KGlyphLine::UseWideStores(true); }
};

TEST_P(GlyphLine, SamePixelsAsGlyphByGlyph) {
    const RECT all{0, 0, kW, kH};
    struct Case {
        const char* what;
        int cellW, cellH;
        std::vector<int> xs;
        int x, y;
        RECT clip;
    } cases[] = {
        {"one glyph narrower than a group", 5, 7, {0}, 3, 2, all},
        {"one glyph of exactly a group", 8, 7, {0}, 3, 2, all},
        {"one glyph past a group", 9, 7, {0}, 3, 2, all},
        {"one glyph of two half groups", 16, 7, {0}, 3, 2, all},
        {"one glyph past two half groups", 17, 7, {0}, 3, 2, all},
        {"line of exactly two groups", 16, 5, {0, 8, 16}, 3, 2, all},
        {"half-cell advances", 7, 12, {0, 3, 7, 10, 14, 17, 21}, 1, 1, all},
        {"cells side by side", 8, 9, {0, 8, 16, 24}, 5, 5, all},
        {"heavy overlap", 13, 10, {0, 2, 4, 6, 8}, 9, 3, all},
        {"gaps between cells", 4, 6, {0, 11, 30}, 2, 2, all},
        {"cells out of order", 6, 8, {12, 0, 6, 3}, 20, 4, all},
        {"cells left of the line start", 6, 8, {5, -3, 0}, 20, 4, all},
        {"wide cells", 19, 11, {0, 9, 19, 28}, 0, 0, all},
        {"ends on the canvas right edge", 7, 9, {0, 3, 7}, kW - 14, 5, all},
        {"ends on the canvas's last pixel", 7, 9, {0, 3, 7}, kW - 14, kH - 9, all},
        {"group-sized, ends on the canvas edge", 8, 9, {0, 8}, kW - 16, kH - 9, all},
        {"a group and a half, ends on the canvas's last pixel", 8, 9, {0, 8, 16}, kW - 24, kH - 9, all},
        {"fills the canvas width", 10, 4, {0, 10, 20, 30, 40, 50, 60, 70}, 0, 10, all},
        {"cut at the canvas top", 7, 12, {0, 3, 7}, 10, -5, all},
        {"cut at the canvas bottom", 7, 12, {0, 3, 7}, 10, kH - 4, all},
        {"cut at the clip top and bottom", 7, 12, {0, 3, 7}, 10, 3, {0, 6, kW, 11}},
        {"inside a narrow clip", 7, 12, {0, 3, 7}, 10, 3, {10, 0, 24, kH}},
        {"cut by the clip left", 7, 12, {0, 3, 7}, 10, 3, {12, 0, kW, kH}},
        {"cut by the clip right", 7, 12, {0, 3, 7}, 10, 3, {0, 0, 20, kH}},
        {"cut by the canvas left", 7, 12, {0, 3, 7}, -2, 3, all},
        {"cut by the canvas right", 7, 12, {0, 3, 7}, kW - 10, 3, all},
        {"left of the canvas", 7, 12, {0, 3, 7}, -40, 3, all},
        {"right of the canvas", 7, 12, {0, 3, 7}, kW, 3, all},
        {"above the canvas", 7, 12, {0, 3, 7}, 10, -12, all},
        {"below the canvas", 7, 12, {0, 3, 7}, 10, kH, all},
        {"cut left but above the clip", 7, 12, {0, 3, 7}, -3, 3, {0, 20, kW, kH}},
        {"no glyph", 7, 12, {}, 10, 3, all},
    };
    uint32_t seed = 1;
    for (const Case& c : cases) {
        const Line line(c.cellW, c.cellH, c.xs, seed++);
        Check(c.what, line, c.x, c.y, c.clip, 0xFFE0, 0x001F);
        Check(std::string(c.what) + ", colour equals border", line, c.x, c.y, c.clip, 0x7BEF, 0x7BEF);
        Check(std::string(c.what) + ", black on white", line, c.x, c.y, c.clip, 0x0000, 0xFFFF);
    }
}

TEST_P(GlyphLine, SamePixelsOverManyShapes) {
    // Cell widths 1 to 24 with advances of half a cell and more, at every
    // column offset modulo eight, with random clips.
    uint32_t seed = 99;
    for (int w = 1; w <= 24; ++w)
        for (int shift = 0; shift < 8; ++shift) {
            seed = seed * 1664525u + 1013904223u;
            const int h = 1 + int(seed >> 28);
            const int count = 1 + int((seed >> 8) % 6);
            std::vector<int> xs;
            for (int i = 0; i < count; ++i) xs.push_back(i * std::max(1, (w + i % 2) / 2) + int(seed >> (i + 3) & 1));
            const Line line(w, h, xs, seed);
            const RECT clip{int(seed >> 4 & 7), int(seed >> 7 & 3), kW - int(seed >> 10 & 7), kH - int(seed >> 13 & 3)};
            const std::string what = "cell " + std::to_string(w) + "x" + std::to_string(h) + " at +" +
                                     std::to_string(shift);
            Check(what, line, 8 + shift, 2, clip, 0xF800, 0x07E0);
            Check(what + " at the right", line, clip.right - (xs.back() + w) - shift % 2, kH - h - 1, clip, 0xF800,
                  0x07E0);
        }
}

INSTANTIATE_TEST_SUITE_P(Stores, GlyphLine, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Wide" : "Plain"; });

}  // namespace
