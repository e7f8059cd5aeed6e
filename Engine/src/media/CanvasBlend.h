// Blending of 16-bit pixels in spread form: green moved into the upper half
// word, red and blue kept in the lower, each with at least five free bits
// above it, so one multiplication weighs all three channels.
#pragma once

#include <cstdint>

namespace canvas {

inline uint32_t Spread(uint32_t p, uint32_t mask) { return ((p << 16) | p) & mask; }
inline uint16_t Fold(uint32_t v) { return static_cast<uint16_t>((v & 0xFFFF) | (v >> 16)); }

// Per channel floor((s * w + d * (32 - w)) / 32), w in 0..32.
inline uint16_t Mix(uint32_t s, uint32_t d, uint32_t w, uint32_t mask) {
    return Fold((((Spread(s, mask) * w) + (Spread(d, mask) * (32 - w))) >> 5) & mask);
}

// d + (s - d) * a / 32 in wrapping unsigned arithmetic, a in 0..31.
inline uint16_t MixDiff(uint32_t s, uint32_t d, uint32_t a, uint32_t mask) {
    const uint32_t sd = Spread(d, mask);
    return Fold((sd + (((Spread(s, mask) - sd) * a) >> 5)) & mask);
}

// Spans of palette pixels: d[i] from pal[idx[i]] for i in 0..n-1.  The
// destination never overlaps the indices or the palette.

// A palette of 256 pixels in spread form, made once per drawing call so the
// blends of its pixels skip the spreading of the source.
struct SpreadPalette {
    uint32_t p[256];
    SpreadPalette(const uint16_t* pal, uint32_t mask) {
        for (int i = 0; i < 256; ++i) p[i] = Spread(pal[i], mask);
    }
};

// d[i] = Mix(pal[idx[i]], d[i], w, mask), given the palette spread.
inline void MixSpan(uint16_t* __restrict d, const uint8_t* __restrict idx, int n, const uint32_t* __restrict spread,
                    uint32_t w, uint32_t mask) {
    const uint32_t v = 32 - w;
    for (int i = 0; i < n; ++i) d[i] = Fold(((spread[idx[i]] * w + Spread(d[i], mask) * v) >> 5) & mask);
}

inline int ClampAlpha(int a) { return a < 0 ? 0 : (a > 32 ? 32 : a); }

}  // namespace canvas
