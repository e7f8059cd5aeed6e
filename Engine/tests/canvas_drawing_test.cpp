#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <utility>
#include <vector>

#include "canvas_fixture.h"
#include "platform/MessageBox.h"

namespace {
// Channel model of a pixel, independent of the spread-mask arithmetic.
struct Ch {
    int r, g, b;
};
Ch Split(uint16_t p, bool is555) {
    return is555 ? Ch{(p >> 10) & 31, (p >> 5) & 31, p & 31} : Ch{p >> 11, (p >> 5) & 63, p & 31};
}
uint16_t Join(Ch c, bool is555) {
    return static_cast<uint16_t>(is555 ? (c.r << 10) | (c.g << 5) | c.b : (c.r << 11) | (c.g << 5) | c.b);
}
// floor((s * w + d * (32 - w)) / 32) per channel.
uint16_t RefMix(uint16_t s, uint16_t d, int w, bool is555) {
    Ch a = Split(s, is555), b = Split(d, is555);
    return Join({(a.r * w + b.r * (32 - w)) / 32, (a.g * w + b.g * (32 - w)) / 32, (a.b * w + b.b * (32 - w)) / 32},
                is555);
}
uint16_t RefFade(uint16_t p, int level, bool is555) {
    Ch c = Split(p, is555);
    return Join({c.r * level / 32, c.g * level / 32, c.b * level / 32}, is555);
}
}  // namespace

TEST(CanvasClip, MakeClipCutsEachSide) {
    CanvasEnv env(false, 64, 32);
    KCanvas& cv = *env.canvas;
    struct Case {
        int x, y, w, h;
        int visible;
        KClipper c;
    } cases[] = {
        {-3, 0, 10, 5, 1, {0, 0, 7, 5, 3, 0, 0, false}},
        {58, 0, 10, 5, 1, {58, 0, 6, 5, 0, 0, 4, false}},
        {-2, -4, 70, 40, 1, {0, 0, 64, 32, 2, 4, 4, true}},  // cut on both sides
        {5, -10, 4, 10, 0, {}},    // entirely above
        {5, 32, 4, 4, 0, {}},      // below
        {-4, 3, 4, 4, 0, {}},      // entirely left
        {64, 3, 4, 4, 0, {}},      // right
        {5, 5, -3, 4, 0, {}},      // negative sizes
        {5, 5, 3, -4, 0, {}},
        {2147483600, 5, 100, 4, 0, {}},
        {-2147483600, 5, 2147483647, 4, 1, {0, 5, 47, 4, 2147483600, 0, 0, false}},
    };
    for (const auto& t : cases) {
        KClipper c{};
        ASSERT_EQ(cv.MakeClip(t.x, t.y, t.w, t.h, &c), t.visible) << t.x << "," << t.y << "," << t.w << "," << t.h;
        if (!t.visible) continue;
        EXPECT_EQ(c.x, t.c.x);
        EXPECT_EQ(c.y, t.c.y);
        EXPECT_EQ(c.width, t.c.width);
        EXPECT_EQ(c.height, t.c.height);
        EXPECT_EQ(c.left, t.c.left);
        EXPECT_EQ(c.top, t.c.top);
        EXPECT_EQ(c.right, t.c.right);
        EXPECT_EQ(c.cutBoth, t.c.cutBoth) << t.x << "," << t.w;
    }
    // A narrower clip rectangle is honoured.
    const RECT clip{10, 4, 20, 8};
    cv.SetClipRect(&clip);
    KClipper c{};
    ASSERT_EQ(cv.MakeClip(8, 2, 20, 20, &c), 1);
    EXPECT_EQ(c.x, 10);
    EXPECT_EQ(c.y, 4);
    EXPECT_EQ(c.width, 10);
    EXPECT_EQ(c.height, 4);
    EXPECT_EQ(c.left, 2);
    EXPECT_EQ(c.top, 2);
    EXPECT_EQ(c.right, 8);
    RECT back;
    cv.GetClipRect(&back);
    EXPECT_EQ(back.right, 20);
    // A clip rectangle larger than the canvas is kept, but drawing stays on it.
    const RECT wide{-10, -10, 500, 500};
    cv.SetClipRect(&wide);
    ASSERT_EQ(cv.MakeClip(-5, -5, 100, 100, &c), 1);
    EXPECT_EQ(c.x, 0);
    EXPECT_EQ(c.width, 64);
    EXPECT_EQ(c.height, 32);
    EXPECT_EQ(c.left, 5);
    EXPECT_EQ(c.right, 31);
    cv.ClearAlpha(-5, -5, 100, 100, 0xFFFF, 0);
    cv.DrawPixel(64, 0, 0xFFFF);
}

TEST(CanvasClip, RectClipAndInit) {
    CanvasEnv env(false, 64, 32);
    RECT r{-5, -5, 5000, 5000};
    EXPECT_EQ(env.canvas->RectClip(&r), 1);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 1280);  // windowed: the screen is the desktop
    EXPECT_EQ(r.bottom, 1024);
    RECT empty{7, 7, 7, 7};
    EXPECT_EQ(env.canvas->RectClip(&empty), 1);
    RECT inverted{9, 0, 8, 5};
    EXPECT_EQ(env.canvas->RectClip(&inverted), 0);

    KCanvas other;
    EXPECT_FALSE(other.Init(802, 600));
    int pitch = 0;
    EXPECT_EQ(other.LockCanvas(pitch), nullptr);
    other.DrawPixel(1, 1, 0xFFFF);  // no surface: nothing happens
    other.ClearAlpha(0, 0, 10, 10, 0, 5);
}

class CanvasDraw : public testing::TestWithParam<bool> {
protected:
    bool is555 = GetParam();
    CanvasEnv env{GetParam(), 64, 32};
    KCanvas& cv = *env.canvas;
    uint16_t Pack(int r, int g, int b) { return g_RGB(r, g, b); }
    // Fills the canvas with a pattern of distinct pixels.
    void Pattern() {
        for (int y = 0; y < cv.GetHeight(); ++y)
            for (int x = 0; x < cv.GetWidth(); ++x)
                env.At(x, y) = Pack((x * 37 + y * 11) & 255, (x * 13 + y * 71) & 255, (x * 5 + y * 29) & 255);
    }
    std::vector<uint16_t> Snapshot() {
        std::vector<uint16_t> v;
        for (int y = 0; y < cv.GetHeight(); ++y)
            for (int x = 0; x < cv.GetWidth(); ++x) v.push_back(env.At(x, y));
        return v;
    }
};

TEST_P(CanvasDraw, PixelsHonourTheClipRectangle) {
    env.Fill(0);
    const RECT clip{4, 4, 20, 10};
    cv.SetClipRect(&clip);
    cv.DrawPixel(4, 4, 0x1234);
    cv.DrawPixel(19, 9, 0x4321);
    cv.DrawPixel(20, 5, 0xFFFF);  // right edge is exclusive
    cv.DrawPixel(5, 10, 0xFFFF);  // bottom too
    cv.DrawPixel(3, 5, 0xFFFF);
    cv.DrawPixel(-1, -1, 0xFFFF);
    EXPECT_EQ(env.At(4, 4), 0x1234);
    EXPECT_EQ(env.At(19, 9), 0x4321);
    EXPECT_EQ(env.At(20, 5), 0);
    EXPECT_EQ(env.At(5, 10), 0);
    EXPECT_EQ(env.At(3, 5), 0);

    const uint16_t under = Pack(200, 40, 100), col = Pack(16, 240, 8);
    for (int alpha : {0, 8, 16, 31, 32, -5, 40}) {
        env.At(6, 6) = under;
        cv.DrawPixelAlpha(6, 6, col, alpha);
        const int a = alpha < 0 ? 0 : (alpha > 32 ? 32 : alpha);
        EXPECT_EQ(env.At(6, 6), RefMix(col, under, 32 - a, is555)) << alpha;
    }
}

TEST_P(CanvasDraw, LinesPlotTheirPointsOnce) {
    std::set<std::pair<int, int>> got;
    auto plotted = [&](int x1, int y1, int x2, int y2) {
        env.Fill(0);
        cv.DrawLine(x1, y1, x2, y2, 0xFFFF);
        std::vector<std::pair<int, int>> pts;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x)
                if (env.At(x, y)) pts.emplace_back(x, y);
        return pts;
    };
    using P = std::vector<std::pair<int, int>>;
    EXPECT_EQ(plotted(0, 0, 3, 3), (P{{0, 0}, {1, 1}, {2, 2}, {3, 3}}));
    EXPECT_EQ(plotted(5, 5, 5, 5), (P{{5, 5}}));
    EXPECT_EQ(plotted(0, 0, 4, 2), (P{{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}));
    EXPECT_EQ(plotted(4, 2, 0, 0), (P{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}));  // not the same pixels backwards
    EXPECT_EQ(plotted(2, 0, 3, 4), (P{{2, 0}, {2, 1}, {3, 2}, {3, 3}, {3, 4}}));
    EXPECT_EQ(plotted(10, 3, 6, 3), (P{{6, 3}, {7, 3}, {8, 3}, {9, 3}, {10, 3}}));
    // A line leaving the canvas keeps only its visible pixels.
    EXPECT_EQ(plotted(-2, 1, 1, 1), (P{{0, 1}, {1, 1}}));
    // Along a column, backwards; rows and columns from far outside, cut to
    // the canvas without overflow.
    EXPECT_EQ(plotted(3, 4, 3, 1), (P{{3, 1}, {3, 2}, {3, 3}, {3, 4}}));
    EXPECT_EQ(plotted(INT_MIN, 31, INT_MAX, 31).size(), 64u);
    EXPECT_EQ(plotted(63, INT_MAX, 63, INT_MIN).size(), 32u);
    // Cut by the clip rectangle and by the paint window, as pixels are.
    RECT saved;
    cv.GetClipRect(&saved);
    const RECT clip{1, 0, 62, 30};
    cv.SetClipRect(&clip);
    const RECT window{2, 1, 5, 3};
    cv.SetPaintWindow(&window);
    EXPECT_EQ(plotted(0, 2, 10, 2), (P{{2, 2}, {3, 2}, {4, 2}}));
    EXPECT_EQ(plotted(4, 0, 4, 9), (P{{4, 1}, {4, 2}}));
    cv.SetPaintWindow(nullptr);
    EXPECT_EQ(plotted(0, 29, 0, 31), (P{}));
    EXPECT_EQ(plotted(60, 29, 63, 29), (P{{60, 29}, {61, 29}}));
    cv.SetClipRect(&saved);

    const uint16_t under = Pack(100, 100, 100), col = Pack(255, 0, 255);
    env.Fill(under);
    cv.DrawLineAlpha(0, 0, 2, 0, col, 12);
    for (int x = 0; x < 3; ++x) EXPECT_EQ(env.At(x, 0), RefMix(col, under, 20, is555));
    EXPECT_EQ(env.At(3, 0), under);
}

TEST_P(CanvasDraw, FillsAlphaClearsAndCheckerboard) {
    const uint16_t col = Pack(255, 128, 0);
    cv.FillCanvas(col);
    EXPECT_EQ(env.At(0, 0), col);
    EXPECT_EQ(env.At(63, 31), col);
    cv.Clear(5, 5, 1, 1, 0x0001);  // the rectangle is not consulted
    EXPECT_EQ(env.At(63, 31), 0x0001);

    // Cut on the left and at the bottom; wide rows from an odd column, cut
    // on the right (their middles go several pixels at a time).
    const RECT rects[] = {{-2, 30, 8, 9}, {3, 1, 70, 5}, {0, 10, 64, 3}};
    for (const uint16_t paint : {Pack(40, 200, 250), uint16_t{0xFFFF}, uint16_t{0}})
        for (const RECT& rc : rects)
            for (int alpha : {0, 1, 16, 31, 32, -7, 99}) {
                Pattern();
                const std::vector<uint16_t> before = Snapshot();
                cv.ClearAlpha(rc.left, rc.top, rc.right, rc.bottom, paint, alpha);
                const int a = alpha < 0 ? 0 : (alpha > 32 ? 32 : alpha);
                for (int y = 0; y < 32; ++y)
                    for (int x = 0; x < 64; ++x) {
                        const uint16_t old = before[y * 64 + x];
                        const bool inside =
                            x >= rc.left && x < rc.left + rc.right && y >= rc.top && y < rc.top + rc.bottom;
                        ASSERT_EQ(env.At(x, y), inside ? RefMix(paint, old, 32 - a, is555) : old)
                            << "alpha " << alpha << " paint " << paint << " at " << x << "," << y;
                    }
            }

    env.Fill(0);
    cv.DotClear(-1, 2, 6, 3, 0xFFFF);  // one column cut: the pattern starts at the clipped corner
    const char* rows[] = {"X.X.X.", ".X.X.X", "X.X.X."};
    for (int r = 0; r < 3; ++r)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(env.At(x, 2 + r), (x < 5 && rows[r][x] == 'X') ? 0xFFFF : 0) << x << "," << r;
}

TEST_P(CanvasDraw, FadeDarkensPairsOfPixels) {
    for (int level : {0, 1, 16, 31}) {
        Pattern();
        const std::vector<uint16_t> before = Snapshot();
        cv.DrawFade(1, 1, 7, 2, level);  // odd width: the last column keeps its value
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x) {
                const uint16_t old = before[y * 64 + x];
                const bool faded = y >= 1 && y < 3 && x >= 1 && x < 7;
                EXPECT_EQ(env.At(x, y), faded ? RefFade(old, level, is555) : old)
                    << "level " << level << " at " << x << "," << y;
            }
    }
    Pattern();
    const std::vector<uint16_t> before = Snapshot();
    cv.DrawFade(0, 0, 64, 32, 32);
    cv.DrawFade(0, 0, 64, 32, -1);
    cv.DrawFade(3, 3, 1, 5, 8);  // a visible width of 1 changes nothing
    EXPECT_EQ(Snapshot(), before);
    // Fading a white pixel by half halves every channel, remainder dropped.
    env.At(10, 10) = 0xFFFF & (is555 ? 0x7FFF : 0xFFFF);
    env.At(11, 10) = 0;
    cv.DrawFade(10, 10, 2, 1, 16);
    EXPECT_EQ(env.At(10, 10), is555 ? Join({15, 15, 15}, true) : Join({15, 31, 15}, false));
}

TEST_P(CanvasDraw, BitmapsAreCopiedFromTheirVisiblePart) {
    // A 6 x 4 picture: index = 10 * row + column.
    std::vector<uint8_t> idx;
    std::vector<uint16_t> pal(256), px;
    for (int i = 0; i < 256; ++i) pal[i] = static_cast<uint16_t>(i * 3 + 1);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 6; ++c) {
            idx.push_back(static_cast<uint8_t>(10 * r + c));
            px.push_back(static_cast<uint16_t>(1000 + 10 * r + c));
        }
    const RECT clip{0, 0, 64, 32};
    cv.SetClipRect(&clip);
    env.Fill(0);
    cv.DrawBitmap(-2, -1, 6, 4, idx.data(), pal.data());
    cv.DrawBitmap16(61, 30, 6, 4, px.data());
    cv.DrawBitmap16win(20, -1, 6, 4, px.data());
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(env.At(c, r), pal[10 * (r + 1) + c + 2]);
    EXPECT_EQ(env.At(4, 0), 0);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(env.At(61 + c, 30 + r), 1000 + 10 * r + c);
    // Bottom-up source: the first stored row is the bottom row.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 6; ++c) EXPECT_EQ(env.At(20 + c, r), 1000 + 10 * (4 - 1 - 1 - r) + c);
    env.Fill(0);
    cv.DrawBitmap16mmx(0, 0, 6, 4, px.data());
    EXPECT_EQ(env.At(5, 3), 1035);
}

TEST_P(CanvasDraw, GlyphRunsBlendByLevel) {
    // A 5 x 3 glyph: rows of runs (length | level << 5).
    const uint8_t glyph[] = {
        (1 | 0 << 5), (3 | 7 << 5), (1 | 0 << 5),  // row 0: transparent, level 7, transparent
        (2 | 3 << 5), (3 | 1 << 5),                // row 1
        (5 | 7 << 5),                              // row 2
    };
    const uint16_t col = Pack(255, 255, 255), border = Pack(255, 0, 0), under = Pack(32, 64, 96);
    for (int alpha : {31, 16, 0, 63}) {
        env.Fill(under);
        cv.DrawFont(10, 10, 5, 3, col, alpha, glyph);
        const int a = alpha & 31;
        auto t = [&](int level) { return (a * 4 * level) >> 5; };
        EXPECT_EQ(env.At(10, 10), under);
        EXPECT_EQ(env.At(11, 10), RefMix(col, under, t(7), is555)) << alpha;
        EXPECT_EQ(env.At(13, 10), RefMix(col, under, t(7), is555));
        EXPECT_EQ(env.At(14, 10), under);
        EXPECT_EQ(env.At(10, 11), RefMix(col, under, t(3), is555));
        EXPECT_EQ(env.At(12, 11), RefMix(col, under, t(1), is555));
        EXPECT_EQ(env.At(14, 12), RefMix(col, under, t(7), is555));
        EXPECT_EQ(env.At(15, 12), under);

        env.Fill(under);
        cv.DrawFontSolid(10, 10, 5, 3, col, alpha, glyph);
        EXPECT_EQ(env.At(10, 11), RefMix(col, under, a, is555));
        EXPECT_EQ(env.At(12, 11), RefMix(col, under, a, is555));
        EXPECT_EQ(env.At(10, 10), under);
    }
    EXPECT_EQ((31 * 4 * 7) >> 5, 27);

    env.Fill(under);
    cv.DrawFontWithBorder(10, 10, 5, 3, col, 0, glyph, border);
    EXPECT_EQ(env.At(11, 10), col);
    EXPECT_EQ(env.At(10, 11), border);  // level 3 is rim: exactly the border colour
    EXPECT_EQ(env.At(13, 11), border);
    EXPECT_EQ(env.At(10, 10), under);

    // Cut at the top: drawn from the first visible row.
    env.Fill(under);
    cv.DrawFontWithBorder(10, -1, 5, 3, col, 0, glyph, border);
    EXPECT_EQ(env.At(10, 0), border);
    EXPECT_EQ(env.At(10, 1), col);
    // Cut on the left or on the right: not drawn at all.
    env.Fill(under);
    const std::vector<uint16_t> before = Snapshot();
    cv.DrawFontWithBorder(-1, 5, 5, 3, col, 0, glyph, border);
    cv.DrawFontWithBorder(60, 5, 5, 3, col, 0, glyph, border);
    cv.DrawFont(61, 5, 5, 3, col, 31, glyph);
    EXPECT_EQ(Snapshot(), before);
}

TEST_P(CanvasDraw, PresentShowsTheCanvasOnTheDisplay) {
    plat::null::ResetPresentedFrame();
    Pattern();
    cv.UpdateScreen();
    const plat::null::PresentedFrame f = plat::null::LastPresentedFrame();
    ASSERT_EQ(f.width, 64);
    ASSERT_EQ(f.height, 32);
    EXPECT_EQ(f.presentCount, 1);
    EXPECT_EQ(f.pixels, Snapshot());
    env.dd->RestoreSurface();
    EXPECT_EQ(plat::null::LastPresentedFrame().restoreCount, 1);
}

// A whole frame goes to the display straight from the canvas, and drawing the
// next frame copies nothing back: the primary and back buffers still hold the
// presented frame whenever they are used next (taken from the canvas while it
// holds the frame, else read back from the display), whatever is drawn on the
// canvas or happens to it afterwards.
TEST_P(CanvasDraw, BuffersHoldThePresentedFrameWithoutACopyBack) {
    auto buffer = [&](void* base, int pitch) {
        std::vector<uint16_t> px;
        for (int y = 0; y < 32; ++y) {
            const auto* row = reinterpret_cast<const uint16_t*>(static_cast<uint8_t*>(base) + y * pitch);
            px.insert(px.end(), row, row + 64);
        }
        return px;
    };
    auto primary = [&] {
        int pitch = 0;
        void* base = env.dd->LockPrimaryBuffer(&pitch);
        return buffer(base, pitch);
    };
    auto back = [&] {
        int pitch = 0;
        void* base = env.dd->LockBackBuffer(&pitch);
        return buffer(base, pitch);
    };
    const std::vector<uint16_t> blue(64 * 32, 0x1234);
    Pattern();
    const std::vector<uint16_t> shown = Snapshot();  // reading the canvas counts as drawing: before the present
    cv.UpdateScreen();
    EXPECT_EQ(primary(), shown);
    EXPECT_EQ(back(), shown);

    env.Fill(0x1234);
    cv.UpdateScreen();
    env.Fill(0x5678);  // the next frame starts
    EXPECT_EQ(primary(), blue);
    EXPECT_EQ(back(), blue);
    EXPECT_EQ(Snapshot(), std::vector<uint16_t>(64 * 32, 0x5678));

    // A display that keeps no copy: nothing was copied back either, so the
    // buffers keep the frame they last received.
    plat::null::DisplayOptions o = plat::null::GetDisplayOptions();
    o.readBack = false;
    plat::null::SetDisplayOptions(o);
    env.Fill(0x0F0F);
    cv.UpdateScreen();
    env.Fill(0x7777);
    EXPECT_EQ(primary(), blue);
    o.readBack = true;
    plat::null::SetDisplayOptions(o);

    // A canvas that goes away after its present leaves nothing pointing at it.
    Pattern();
    cv.UpdateScreen();
    env.canvas.reset();
    EXPECT_EQ(primary(), shown);
    plat::null::ResetPresentedFrame();
    const RECT corner{0, 0, 2, 2};
    env.dd->UpdateScreenZoom(&corner);  // reads the back buffer
    EXPECT_EQ(plat::null::LastPresentedFrame().pixels[0], shown[0]);
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, CanvasDraw, testing::Bool(), LayoutName);

// A surface starts all zero; one of no size has no pixels, and filling or
// copying it does nothing.
TEST(DisplaySurface, StartsZeroAndAnEmptyOneTakesNothing) {
    KDDSurface s(7, 5);
    ASSERT_NE(s.Pixels(), nullptr);
    for (int i = 0; i < 7 * 5; ++i) EXPECT_EQ(s.Pixels()[i], 0) << i;
    s.Fill(0x1234);
    KDDSurface noWidth(0, 5), negative(-3, -3);
    for (KDDSurface* e : {&noWidth, &negative}) {
        EXPECT_EQ(e->Pixels(), nullptr);
        EXPECT_EQ(e->Lock(), nullptr);
        e->Fill(0xFFFF);
        EXPECT_FALSE(e->Blt(nullptr, &s, nullptr));
        EXPECT_FALSE(s.Blt(nullptr, e, nullptr));
    }
    EXPECT_EQ(s.Pixels()[34], 0x1234);
}

TEST(DisplayObject, ModeInitExitAndMasks) {
    plat::SetBackend(plat::Backend::Null);
    plat::null::DisplayOptions o;
    o.desktopWidth = 1600;
    o.desktopHeight = 900;
    o.layout = plat::PixelLayout::RGB555;
    plat::null::SetDisplayOptions(o);
    {
        KDirectDraw dd;
        EXPECT_EQ(g_pDirectDraw, &dd);
        EXPECT_EQ(dd.CreateSurface(16, 16), nullptr);  // before Init
        dd.Mode(0, 1024, 768);
        ASSERT_EQ(dd.Init(), 1);
        EXPECT_EQ(dd.GetScreenMode(), 1u);
        EXPECT_EQ(dd.GetScreenWidth(), 1600u);  // windowed: the desktop's size
        EXPECT_EQ(dd.GetScreenHeight(), 900u);
        EXPECT_EQ(dd.GetBackBuffer()->GetWidth(), 1600);
        EXPECT_EQ(dd.GetRGBBitMask16(), 0x7FFFu);
        EXPECT_EQ(dd.GetRGBBitMask32(), 0x03E07C1Fu);
        EXPECT_EQ(g_RGB, &g_RGB555);
        dd.Exit();
        dd.Exit();
        EXPECT_EQ(dd.GetBackBuffer(), nullptr);

        o.layout = plat::PixelLayout::RGB565;
        plat::null::SetDisplayOptions(o);
        dd.Mode(1, 640, 480);
        ASSERT_EQ(dd.Init(), 1);
        EXPECT_EQ(dd.GetScreenMode(), 0u);
        EXPECT_EQ(dd.GetScreenWidth(), 640u);
        EXPECT_EQ(dd.GetRGBBitMask16(), 0xFFFFu);
        EXPECT_EQ(dd.GetRGBBitMask32(), 0x07E0F81Fu);
        EXPECT_EQ(g_RGB, &g_RGB565);
        std::unique_ptr<KDDSurface> s(dd.CreateSurface(8, 8));
        ASSERT_NE(s, nullptr);
        // Zoom: a 2 x 2 corner of the back buffer stretched over the frame.
        dd.FillBackBuffer(0x0F0F);
        int pitch = 0;
        auto* back = static_cast<uint16_t*>(dd.LockBackBuffer(&pitch));
        back[1] = 0x1111;
        plat::null::ResetPresentedFrame();
        const RECT corner{0, 0, 2, 2};
        dd.UpdateScreenZoom(&corner);
        const plat::null::PresentedFrame f = plat::null::LastPresentedFrame();
        ASSERT_EQ(f.width, 640);
        ASSERT_EQ(f.height, 480);
        EXPECT_EQ(f.pixels[0], 0x0F0F);
        EXPECT_EQ(f.pixels[319], 0x0F0F);
        EXPECT_EQ(f.pixels[320], 0x1111);
        EXPECT_EQ(f.pixels[639], 0x1111);
        EXPECT_EQ(f.pixels[640 * 479 + 639], 0x0F0F);
    }
    {
        o.failOpen = true;
        plat::null::SetDisplayOptions(o);
        plat::null::TakeMessageBoxes();
        KDirectDraw dd;
        EXPECT_EQ(dd.Init(), 0);
        const auto boxes = plat::null::TakeMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], "DirectDraw : CreateDirectDraw() Failed");
        KCanvas cv;
        EXPECT_FALSE(cv.Init(64, 64));  // no display: no surface
    }
    g_RGB = g_RGB565;
    plat::null::SetDisplayOptions({});
}
