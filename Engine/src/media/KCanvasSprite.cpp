// Run-length sprite frames on the canvas.  A frame's runs are two bytes,
// length (1..255) and alpha, followed by length palette indices when the
// alpha is not 0; every row's runs add up to the frame width.  Frames are
// checked once when they are loaded (SprValidateFrame), so the walks below
// trust the run structure; a run longer than the rest of its row is cut at
// the row's end, so a caller's wrong width never draws outside the clip.
#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "CanvasBlend.h"
#include "SpriteSpans.h"
#include "engine/KCanvas.h"
#include "engine/KColors.h"

using canvas::Fold;
using canvas::Spread;

namespace {

// Cursor over the runs of a frame, one run at a time (the border outline).
struct RunCursor {
    const uint8_t* s;
    int remaining = 0;
    uint8_t alpha = 0;

    explicit RunCursor(const void* runs) : s(static_cast<const uint8_t*>(runs)) {}
    void Next() {
        remaining = s[0];
        alpha = s[1];
        s += 2;
        if (alpha) s += remaining;
    }
};

// Steps over one row of runs; returns where the next row starts.
const uint8_t* SkipRow(const uint8_t* s, int width) {
    for (int col = 0; col < width;) {
        const int n = s[0];
        if (n == 1 && s[1]) {
            s += 3;
            ++col;
            continue;
        }
        s += s[1] ? 2 + n : 2;
        col += n;
    }
    return s;
}

// Drawing modes that read the canvas ask for its rows a few rows ahead of
// the one being drawn: the pixels are loaded by the time the blends reach
// them instead of each soft-edge pixel waiting for its own.
constexpr int kAhead = 4;

inline void PrefetchRow(const uint8_t* row, const KClipper& c) {
#if defined(__GNUC__)
    const uint8_t* p = row + static_cast<size_t>(c.x) * 2;
    const size_t last = (static_cast<size_t>(c.width) - 1) * 2;
    for (size_t at = 0; at < last; at += 64) __builtin_prefetch(p + at, 1);
    __builtin_prefetch(p + last, 1);
#else
    (void)row;
    (void)c;
#endif
}

#if defined(__GNUC__)
#define VY_ALWAYS_INLINE __attribute__((always_inline)) inline
#else
#define VY_ALWAYS_INLINE inline
#endif

// Draws runs from s over the canvas pixels [p, end), the last run cut at
// end, and moves s past them; gives the frame columns the runs took.  Lone
// pixels (runs of one, as on every soft edge) go round an inner loop of
// their own: the next run's place is known without waiting for this one's
// length.  Where the count is not used the compiler drops it.
template <class Op>
VY_ALWAYS_INLINE int DrawRuns(const uint8_t*& s, uint16_t* p, uint16_t* const end, Op& op) {
    int cols = 0;
    while (p < end) {
        int n = s[0];
        uint8_t a = s[1];
        while (n == 1 && a) {
            op(p, 1, a, s + 2);
            s += 3;
            ++cols;
            if (++p == end) return cols;
            n = s[0];
            a = s[1];
        }
        s += 2;
        const int take = static_cast<int>(std::min<ptrdiff_t>(n, end - p));
        if (a) {
            op(p, take, a, s);
            s += n;
        }
        p += take;
        cols += n;
    }
    return cols;
}

// Calls op(dst, count, alpha, indices) for every visible piece of a run whose
// alpha is not 0.  A row cut on neither side is drawn run by run.  A row cut
// on a side goes in three steps: the runs left of the visible columns are
// stepped over (the one crossing the left edge is drawn from its first
// visible pixel), the visible columns are drawn run by run (the last run cut
// at the right edge), and the runs right of them are stepped over to the
// row's end; so no pixel is tested against the clip.  kBlends: the op reads
// the canvas.
template <bool kBlends = true, class Op>
void WalkFrame(KCanvas& cv, int x, int y, int width, int height, const void* runs, bool refuseBothCuts, Op op) {
    if (!runs) return;
    KClipper c;
    if (!cv.MakeClip(x, y, width, height, &c)) return;
    if (refuseBothCuts && c.cutBoth) return;
    int pitch = 0;
    auto* base = static_cast<uint8_t*>(cv.LockCanvas(pitch));
    if (!base) return;
    const auto* s = static_cast<const uint8_t*>(runs);
    for (int r = 0; r < c.top; ++r) s = SkipRow(s, width);
    uint8_t* row = base + static_cast<size_t>(c.y) * pitch;
    if (kBlends)
        for (int r = 0; r < kAhead && r < c.height; ++r) PrefetchRow(row + static_cast<ptrdiff_t>(r) * pitch, c);
    if (c.left == 0 && c.right == 0) {
        for (int r = 0; r < c.height; ++r, row += pitch) {
            uint16_t* const p = reinterpret_cast<uint16_t*>(row) + c.x;
            if (kBlends && r + kAhead < c.height) PrefetchRow(row + static_cast<ptrdiff_t>(kAhead) * pitch, c);
            DrawRuns(s, p, p + width, op);
        }
        cv.UnlockCanvas();
        return;
    }
    const int lo = c.left, hi = c.left + c.width;  // visible frame columns
    for (int r = 0; r < c.height; ++r, row += pitch) {
        uint16_t* p = reinterpret_cast<uint16_t*>(row) + c.x;
        uint16_t* const end = p + c.width;
        if (kBlends && r + kAhead < c.height) PrefetchRow(row + static_cast<ptrdiff_t>(kAhead) * pitch, c);
        int col = 0;  // the frame column where the run at s starts
        while (col < lo) {
            const int n = s[0];
            const uint8_t a = s[1];
            const uint8_t* idx = s + 2;
            s = a ? idx + n : idx;
            if (col + n > lo) {
                const int take = std::min(col + n, hi) - lo;
                if (a) op(p, take, a, idx + (lo - col));
                p += take;
            }
            col += n;
        }
        col += DrawRuns(s, p, end, op);
        while (col < width) {
            const int n = s[0];
            s += s[1] ? 2 + n : 2;
            col += n;
        }
    }
    cv.UnlockCanvas();
}

int ClampLevel(int level) { return level < 0 ? 0 : (level > 32 ? 32 : level); }

// The block of a frame kept in screen pixels: this head, the masks of the
// opaque pixels (chunks a row; bit i of chunk k is column 32 * k + i), and
// when the frame has soft pixels (alpha neither 0 nor 255) their masks; then
// the pixels (width a row, meaningful where a bit is set) and, with soft
// pixels, one alpha byte a pixel.
struct ScreenHead {
    int32_t width, height, chunks;
    uint32_t soft;  // 1: the soft masks and the alphas are there
};
struct ScreenLayout {
    size_t softMasks = 0, pixels = 0, alphas = 0, total = 0;  // byte offsets in the block, and its size
};
constexpr int64_t kMaxScreenPixels = int64_t{1} << 22;

ScreenLayout LayoutOf(int width, int height, bool soft) {
    const size_t cells = static_cast<size_t>(height) * static_cast<size_t>((width + 31) / 32);
    const size_t area = static_cast<size_t>(width) * static_cast<size_t>(height);
    ScreenLayout l;
    l.softMasks = sizeof(ScreenHead) + cells * 4;
    l.pixels = l.softMasks + (soft ? cells * 4 : 0);
    l.alphas = l.pixels + area * 2;
    l.total = l.alphas + (soft ? area : 0);
    return l;
}

// True when a run of the frame is soft.  Rows are walked as WalkFrame does:
// a run longer than the rest of its row ends the row.
bool HasSoftPixels(int width, int height, const uint8_t* s) {
    for (int r = 0; r < height; ++r)
        for (int col = 0; col < width;) {
            const int n = s[0];
            const uint8_t a = s[1];
            if (a != 0 && a != 255) return true;
            s += a ? 2 + n : 2;
            col += n;
        }
    return false;
}

}  // namespace

void KCanvas::DrawSprite(int x, int y, int width, int height, const void* runs, const void* palette) {
    if (!palette) return;
    sprite_spans::PaletteSpans spans(static_cast<const uint16_t*>(palette));
    WalkFrame<false>(*this, x, y, width, height, runs, false,
                     [&spans](uint16_t* d, int n, uint8_t, const uint8_t* idx) { spans.Copy(d, idx, n); });
}

void KCanvas::DrawSpriteAlpha(int x, int y, int width, int height, const void* runs, const void* palette, int alpha) {
    if (!palette || alpha <= 0) return;
    const auto* pal = static_cast<const uint16_t*>(palette);
    const uint32_t m = m_dwMask32;
    if (alpha >= 31) {
        // The frame's own alpha alone decides.  Only the soft edges blend, a
        // few pixels a row: their sources are spread as they come rather
        // than the whole palette first (256 pixels for every sprite drawn).
        // No canvas rows are fetched ahead: most runs are opaque and never
        // read the canvas.
        sprite_spans::PaletteSpans spans(pal);
        WalkFrame<false>(*this, x, y, width, height, runs, false,
                         [m, &spans](uint16_t* d, int n, uint8_t r, const uint8_t* idx) {
                             if (r == 255) spans.Copy(d, idx, n);
                             else spans.MixDiff(d, idx, n, r >> 3u, m);
                         });
        return;
    }
    const uint32_t g = static_cast<uint32_t>(alpha);
    KClipper c;
    if (!runs || !MakeClip(x, y, width, height, &c) || c.cutBoth) return;
    const canvas::SpreadPalette spread(pal, m);
    const uint32_t* sp = spread.p;
    const sprite_spans::Kernels& wide = sprite_spans::Wide();
    WalkFrame(*this, x, y, width, height, runs, true,
              [sp, m, g, &wide](uint16_t* d, int n, uint8_t r, const uint8_t* idx) {
                  sprite_spans::Mix(wide, d, idx, n, sp, ((g * r) >> 5) >> 3, m);
              });
}

size_t KCanvas::ScreenFrameBytes(int width, int height, const void* runs) {
    if (!runs || width <= 0 || height <= 0 || int64_t{width} * height > kMaxScreenPixels) return 0;
    return LayoutOf(width, height, HasSoftPixels(width, height, static_cast<const uint8_t*>(runs))).total;
}

size_t KCanvas::ScreenFrameLeastBytes(int width, int height) {
    if (width <= 0 || height <= 0 || int64_t{width} * height > kMaxScreenPixels) return 0;
    return LayoutOf(width, height, false).total;
}

void KCanvas::MakeScreenFrame(void* block, int width, int height, const void* runs, const void* palette) {
    if (!block || !runs || !palette || width <= 0 || height <= 0 || int64_t{width} * height > kMaxScreenPixels)
        return;
    const auto* pal = static_cast<const uint16_t*>(palette);
    const auto* s = static_cast<const uint8_t*>(runs);
    const bool soft = HasSoftPixels(width, height, s);
    const ScreenLayout l = LayoutOf(width, height, soft);
    auto* b = static_cast<uint8_t*>(block);
    std::memset(b, 0, l.total);
    const int chunks = (width + 31) / 32;
    const ScreenHead head{width, height, chunks, soft ? 1u : 0u};
    std::memcpy(b, &head, sizeof head);
    auto* masks = reinterpret_cast<uint32_t*>(b + sizeof(ScreenHead));
    auto* softMasks = reinterpret_cast<uint32_t*>(b + l.softMasks);
    auto* pixels = reinterpret_cast<uint16_t*>(b + l.pixels);
    uint8_t* alphas = b + l.alphas;
    for (int r = 0; r < height; ++r) {
        for (int col = 0; col < width;) {
            const int n = s[0];
            const uint8_t a = s[1];
            s += 2;
            if (a) {
                const int take = std::min(n, width - col);
                for (int i = 0; i < take; ++i) {
                    const size_t at = static_cast<size_t>(r) * width + col + i;
                    const size_t cell = static_cast<size_t>(r) * chunks + (col + i) / 32;
                    const uint32_t bit = 1u << ((col + i) % 32);
                    pixels[at] = pal[s[i]];
                    if (a == 255) {
                        masks[cell] |= bit;
                    } else {
                        softMasks[cell] |= bit;
                        alphas[at] = a;
                    }
                }
                s += n;
            }
            col += n;
        }
    }
}

void KCanvas::DrawScreenFrame(int x, int y, const void* block) {
    if (!block) return;
    const auto* b = static_cast<const uint8_t*>(block);
    ScreenHead head;
    std::memcpy(&head, b, sizeof head);
    KClipper c;
    if (!MakeClip(x, y, head.width, head.height, &c)) return;
    int pitch = 0;
    auto* base = static_cast<uint8_t*>(LockCanvas(pitch));
    if (!base) return;
    const ScreenLayout l = LayoutOf(head.width, head.height, head.soft != 0);
    const auto* pixels = reinterpret_cast<const uint16_t*>(b + l.pixels);
    sprite_spans::ScreenRows r;
    r.chunks = head.chunks;
    r.masks = reinterpret_cast<const uint32_t*>(b + sizeof(ScreenHead)) + static_cast<size_t>(c.top) * head.chunks;
    r.src = pixels + static_cast<size_t>(c.top) * head.width;
    r.srcPitch = head.width;
    // Frame column 0 lies c.left columns left of the first visible one.
    r.dst = reinterpret_cast<uintptr_t>(base + static_cast<size_t>(c.y) * pitch + static_cast<size_t>(c.x) * 2) -
            static_cast<uintptr_t>(c.left) * 2;
    r.dstPitch = pitch;
    r.rows = c.height;
    const int end = c.left + c.width;  // the first frame column right of the visible ones
    r.first = c.left / 32;
    r.last = (end - 1) / 32;
    r.firstMask = ~0u << (c.left % 32);
    r.lastMask = end % 32 ? ~0u >> (32 - end % 32) : ~0u;
    sprite_spans::Wide().screenCopy(r);
    if (head.soft) {
        // The soft pixels, a few on the edges, under their own masks.
        sprite_spans::ScreenSoftRows soft;
        static_cast<sprite_spans::ScreenRows&>(soft) = r;
        soft.masks = reinterpret_cast<const uint32_t*>(b + l.softMasks) + static_cast<size_t>(c.top) * head.chunks;
        soft.alphas = b + l.alphas + static_cast<size_t>(c.top) * head.width;
        soft.mask = m_dwMask32;
        sprite_spans::Wide().screenBlend(soft);
    }
    UnlockCanvas();
}

void KCanvas::DrawSpriteAlphaEx(int x, int y, int width, int height, const void* runs, const void* palette, int,
                                int red, int green, int blue) {
    if (!palette) return;
    const auto* pal = static_cast<const uint16_t*>(palette);
    // Channels are taken as 5-6-5 whatever the display's layout.
    const unsigned col = g_RGB565(red, green, blue);
    const int cr = col >> 11, cg = (col >> 5) & 63, cb = col & 31;
    auto channel = [](int s, int c, int d, int m, int h, bool overlay) {
        int x1 = s;
        if (overlay) x1 = s >= h ? m - ((m - s) * (m - c) * 2) / m : (s * c * 2) / m;
        const int xp = x1 > 0 ? x1 - 1 : 0;
        return m - ((m - xp) * (m - d)) / m;
    };
    const bool overlay = col != 0;
    WalkFrame(*this, x, y, width, height, runs, false,
              [=](uint16_t* d, int n, uint8_t, const uint8_t* idx) {
                  for (int i = 0; i < n; ++i) {
                      const unsigned s = pal[idx[i]], dd = d[i];
                      const int r = channel(static_cast<int>(s >> 11), cr, static_cast<int>(dd >> 11), 31, 16, overlay);
                      const int g = channel(static_cast<int>((s >> 5) & 63), cg, static_cast<int>((dd >> 5) & 63), 63,
                                            32, overlay);
                      const int b = channel(static_cast<int>(s & 31), cb, static_cast<int>(dd & 31), 31, 16, overlay);
                      d[i] = static_cast<uint16_t>((r << 11) | (g << 5) | b);
                  }
              });
}

void KCanvas::DrawSprite3LevelAlpha(int x, int y, int width, int height, const void* runs, const void* palette) {
    if (!palette) return;
    const auto* pal = static_cast<const uint16_t*>(palette);
    const uint32_t m = m_dwMask32;
    sprite_spans::PaletteSpans spans(pal);
    WalkFrame(*this, x, y, width, height, runs, false,
              [pal, m, &spans](uint16_t* d, int n, uint8_t r, const uint8_t* idx) {
                  if (r >= 200) {
                      spans.Copy(d, idx, n);
                  } else {
                      for (int i = 0; i < n; ++i)
                          d[i] = Fold(((Spread(pal[idx[i]], m) + 3 * Spread(d[i], m)) >> 2) & m);
                  }
              });
}

void KCanvas::DrawSpriteMixColor(int x, int y, int width, int height, const void* runs, const void* palette,
                                 int colour, int level) {
    if (!palette) return;
    const auto* pal = static_cast<const uint16_t*>(palette);
    const uint32_t m = m_dwMask32;
    const uint32_t lv = static_cast<uint32_t>(ClampLevel(level));
    const uint32_t sc = Spread(static_cast<uint16_t>(colour), m) * (32 - lv);
    WalkFrame(*this, x, y, width, height, runs, true, [pal, m, lv, sc](uint16_t* d, int n, uint8_t, const uint8_t* idx) {
        for (int i = 0; i < n; ++i) d[i] = Fold((((Spread(pal[idx[i]], m) * lv) + sc) >> 5) & m);
    });
}

void KCanvas::DrawSpriteWithColor(int x, int y, int width, int height, const void* runs, const void*, int colour,
                                  int level) {
    const uint32_t m = m_dwMask32;
    const uint32_t lv = static_cast<uint32_t>(ClampLevel(level));
    const uint16_t v = Fold(((Spread(static_cast<uint16_t>(colour), m) * (32 - lv)) >> 5) & m);
    WalkFrame<false>(*this, x, y, width, height, runs, true, [v](uint16_t* d, int n, uint8_t, const uint8_t*) {
        std::fill(d, d + n, v);
    });
}

void KCanvas::DrawSpriteBorder(int x, int y, int width, int height, int colour, const void* runs) {
    if (!runs) return;
    KClipper c;
    if (!MakeClip(x, y, width, height, &c)) return;
    if (c.cutBoth) return;
    // The coverage map of the whole frame in one reused scratch block.
    constexpr int64_t kMaxMap = int64_t(1) << 24;
    if (static_cast<int64_t>(width) * height > kMaxMap) return;
    static thread_local std::vector<uint8_t> map;
    map.assign(static_cast<size_t>(width) * height, 0);
    RunCursor cur(runs);
    for (int j = 0; j < height; ++j) {
        int i = 0;
        while (i < width) {
            cur.Next();
            const int n = std::min(cur.remaining, width - i);
            if (cur.alpha >= 200) std::fill_n(&map[static_cast<size_t>(j) * width + i], n, 1);
            i += n;
        }
    }
    for (int j = 0; j < height; ++j) {
        uint8_t state = 0;
        for (int i = 0; i < width; ++i) {
            const uint8_t v = map[static_cast<size_t>(j) * width + i];
            if (v != state) {
                DrawPixel(v ? x + i - 1 : x + i, y + j, colour);
                state = v;
            }
        }
    }
    for (int i = 0; i < width; ++i) {
        uint8_t state = 0;
        for (int j = 0; j < height; ++j) {
            const uint8_t v = map[static_cast<size_t>(j) * width + i];
            if (v != state) {
                DrawPixel(x + i, v ? y + j - 1 : y + j, colour);
                state = v;
            }
        }
    }
}
