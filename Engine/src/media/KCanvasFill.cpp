// Fills, alpha clears, checkerboards and the fade.
#include <algorithm>

#include "CanvasBlend.h"
#include "engine/KCanvas.h"
#include "engine/KDirectDraw.h"

using canvas::Mix;

void KCanvas::Clear(int, int, int, int, int colour) { FillCanvas(colour); }

void KCanvas::FillCanvas(int colour) {
    if (!m_pSurface) return;
    if (m_pTouched) Touch(0, 0, m_nWidth, m_nHeight);
    if (!m_bDraw) return;
    if (g_pDirectDraw) g_pDirectDraw->SurfaceChanging(m_pSurface.get());
    m_pSurface->Fill(static_cast<uint16_t>(colour));
}

namespace {

// Mix (colour, p[i], w) over a row, one channel at a time in 16-bit
// arithmetic: a channel's s x w + d x (32 - w) stays below 2048, so the
// compiler works on eight pixels at a time.  The same values as Mix: each
// channel is floor((s x w + d x (32 - w)) / 32), the top bit of a 5-5-5
// pixel dropped.
template <bool k555>
[[gnu::always_inline]] inline void MixRowBody(uint16_t* __restrict p, int n, uint16_t colour, uint16_t w) {
    constexpr int kRedShift = k555 ? 10 : 11;
    constexpr uint16_t kGreenMax = k555 ? 31 : 63;
    const uint16_t v = static_cast<uint16_t>(32 - w);
    const uint16_t sr = static_cast<uint16_t>(((colour >> kRedShift) & 31) * w);
    const uint16_t sg = static_cast<uint16_t>(((colour >> 5) & kGreenMax) * w);
    const uint16_t sb = static_cast<uint16_t>((colour & 31) * w);
    for (int i = 0; i < n; ++i) {
        // Each sum cut to 16 bits before its shift, so that the compiler
        // keeps every lane 16 bits wide.
        const uint16_t d = p[i];
        const uint16_t r = static_cast<uint16_t>(((d >> kRedShift) & 31) * v + sr);
        const uint16_t g = static_cast<uint16_t>(((d >> 5) & kGreenMax) * v + sg);
        const uint16_t b = static_cast<uint16_t>((d & 31) * v + sb);
        p[i] = static_cast<uint16_t>((r >> 5) << kRedShift | (g >> 5) << 5 | b >> 5);
    }
}

// The row as the plain build compiles it, and sixteen pixels at a time
// where the processor has AVX2.
template <bool k555>
void MixRowPlain(uint16_t* __restrict p, int n, uint16_t colour, uint16_t w) {
    MixRowBody<k555>(p, n, colour, w);
}
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
template <bool k555>
__attribute__((target("avx2"))) void MixRowAvx2(uint16_t* __restrict p, int n, uint16_t colour, uint16_t w) {
    MixRowBody<k555>(p, n, colour, w);
}
#endif

using MixRowFn = void (*)(uint16_t* __restrict p, int n, uint16_t colour, uint16_t w);
template <bool k555>
MixRowFn MixRow() {
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
    static const MixRowFn fn = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") ? MixRowAvx2<k555> : MixRowPlain<k555>;
    }();
    return fn;
#else
    return MixRowPlain<k555>;
#endif
}

// How many rows ahead ClearAlpha asks for the canvas's lines.
constexpr int kRowsAhead = 2;

}  // namespace

void KCanvas::ClearAlpha(int x, int y, int width, int height, int colour, int alpha) {
    KClipper c;
    if (!MakeClip(x, y, width, height, &c)) return;
    int pitch = 0;
    auto* base = static_cast<uint8_t*>(LockCanvas(pitch));
    if (!base) return;
    const uint32_t w = static_cast<uint32_t>(32 - canvas::ClampAlpha(alpha));
    const uint32_t col = static_cast<uint16_t>(colour);
    // The two pixel layouts go channel by channel; any other mask by Mix.
    const bool is565 = m_dwMask32 == 0x07E0F81Fu, is555 = m_dwMask32 == 0x03E07C1Fu;
    const MixRowFn mix = is565 ? MixRow<false>() : is555 ? MixRow<true>() : nullptr;
    for (int r = 0; r < c.height; ++r) {
        uint16_t* p = reinterpret_cast<uint16_t*>(base + static_cast<size_t>(c.y + r) * pitch) + c.x;
        // The canvas under a box is seldom in the cache, and a short row
        // ends before the processor's own look-ahead has learnt it: the
        // lines of a row a few rows on are asked for while this one blends.
        if (r + kRowsAhead < c.height) {
            const uint8_t* ahead = reinterpret_cast<const uint8_t*>(p) + static_cast<ptrdiff_t>(kRowsAhead) * pitch;
            for (int b = 0; b < c.width * 2; b += 64) __builtin_prefetch(ahead + b, 1);
            __builtin_prefetch(ahead + c.width * 2 - 1, 1);
        }
        if (mix) mix(p, c.width, static_cast<uint16_t>(col), static_cast<uint16_t>(w));
        else
            for (int i = 0; i < c.width; ++i) p[i] = Mix(col, p[i], w, m_dwMask32);
    }
    UnlockCanvas();
}

void KCanvas::DotClear(int x, int y, int width, int height, int colour) {
    KClipper c;
    if (!MakeClip(x, y, width, height, &c)) return;
    int pitch = 0;
    auto* base = static_cast<uint8_t*>(LockCanvas(pitch));
    if (!base) return;
    const uint16_t col = static_cast<uint16_t>(colour);
    for (int r = 0; r < c.height; ++r) {
        uint16_t* p = reinterpret_cast<uint16_t*>(base + static_cast<size_t>(c.y + r) * pitch) + c.x;
        for (int i = r & 1; i < c.width; i += 2) p[i] = col;
    }
    UnlockCanvas();
}

void KCanvas::DrawFade(int x, int y, int width, int height, int level) {
    if (level < 0 || level > 31) return;
    KClipper c;
    if (!MakeClip(x, y, width, height, &c)) return;
    int pitch = 0;
    auto* base = static_cast<uint8_t*>(LockCanvas(pitch));
    if (!base) return;
    uint32_t m1, m2;
    if (m_dwMask16 == 0x7FFF) {
        m1 = 0x03E07C1F;
        m2 = 0xFC1F03E0;
    } else {
        m1 = 0x07E0F81F;
        m2 = 0xF81F07E0;
    }
    const uint32_t lv = static_cast<uint32_t>(level);
    const int pairs = c.width / 2;
    for (int r = 0; r < c.height; ++r) {
        uint16_t* p = reinterpret_cast<uint16_t*>(base + static_cast<size_t>(c.y + r) * pitch) + c.x;
        for (int i = 0; i < pairs; ++i, p += 2) {
            // Two pixels as one little-endian word: the first in the low half.
            const uint32_t w = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 16);
            const uint32_t o = ((((w & m1) * lv) >> 5) & m1) | ((((w & m2) >> 5) * lv) & m2);
            p[0] = static_cast<uint16_t>(o);
            p[1] = static_cast<uint16_t>(o >> 16);
        }
    }
    UnlockCanvas();
}
