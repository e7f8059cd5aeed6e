#include "SpriteSpans.h"

#include <bit>
#include <cstring>

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define VY_SPANS_X86 1
#include <immintrin.h>
#endif

namespace sprite_spans {

namespace {

// d[0..n) = s[0..n), n >= 1, in copies of fixed sizes that the compiler
// makes into register moves, the last one overlapping the one before it,
// rather than a library call for every short stretch.  d and s never
// overlap, so a pixel written twice gets the same value both times.
inline void CopyPixels(uint16_t* __restrict d, const uint16_t* __restrict s, int n) {
    if (n >= 16) {
        int i = 0;
        for (; i + 16 <= n; i += 16) std::memcpy(d + i, s + i, 32);
        if (i < n) std::memcpy(d + n - 16, s + n - 16, 32);
    } else if (n >= 8) {
        std::memcpy(d, s, 16);
        std::memcpy(d + n - 8, s + n - 8, 16);
    } else if (n >= 4) {
        std::memcpy(d, s, 8);
        std::memcpy(d + n - 4, s + n - 4, 8);
    } else if (n >= 2) {
        std::memcpy(d, s, 4);
        std::memcpy(d + n - 2, s + n - 2, 4);
    } else {
        d[0] = s[0];
    }
}

// One copy for each stretch of set bits in a row, a stretch running on from
// bit 31 of a chunk into bit 0 of the next.
void ScreenCopyPlain(const ScreenRows& rows) {
    const ScreenRows r = rows;  // a copy the stores cannot change: kept in registers
    const uint32_t* masks = r.masks;
    const uint16_t* src = r.src;
    uintptr_t dst = r.dst;
    for (int row = 0; row < r.rows; ++row, masks += r.chunks, src += r.srcPitch, dst += r.dstPitch) {
        auto copy = [src, dst](int from, int to) {
            CopyPixels(reinterpret_cast<uint16_t*>(dst + static_cast<uintptr_t>(from) * 2), src + from, to - from);
        };
        int open = -1;  // the first column of the stretch not yet copied
        for (int k = r.first; k <= r.last; ++k) {
            const uint32_t m = VisibleBits(r, masks, k);
            int bit = 0;
            while (bit < 32) {
                if (open < 0) {
                    if ((m >> bit) == 0) break;
                    bit += std::countr_zero(m >> bit);
                    open = 32 * k + bit;
                }
                // The set bits from bit on end at the lowest set bit of the
                // complement (at most bit 32 of the 64-bit value).
                bit += std::countr_zero(~(uint64_t{m} >> bit));
                if (bit < 32) {
                    copy(open, 32 * k + bit);
                    open = -1;
                }
            }
        }
        if (open >= 0) copy(open, 32 * r.last + 32);
    }
}

// Each soft pixel on its own.
void ScreenBlendPlain(const ScreenSoftRows& rows) {
    const ScreenSoftRows r = rows;
    const uint32_t* masks = r.masks;
    const uint16_t* src = r.src;
    const uint8_t* alphas = r.alphas;
    uintptr_t dst = r.dst;
    for (int row = 0; row < r.rows;
         ++row, masks += r.chunks, src += r.srcPitch, alphas += r.srcPitch, dst += r.dstPitch) {
        for (int k = r.first; k <= r.last; ++k) {
            for (uint32_t bits = VisibleBits(r, masks, k); bits; bits &= bits - 1) {
                const int col = 32 * k + std::countr_zero(bits);
                uint16_t* d = reinterpret_cast<uint16_t*>(dst + static_cast<uintptr_t>(col) * 2);
                *d = canvas::MixDiff(src[col], *d, alphas[col] >> 3u, r.mask);
            }
        }
    }
}

#if defined(VY_SPANS_X86)
#define VY_AVX2 __attribute__((target("avx2")))
#define VY_AVX512 __attribute__((target("avx2,bmi2,avx512f,avx512bw,avx512vl")))

VY_AVX2 void WidenAvx2(const uint16_t* pal, uint32_t* wide) {
    for (int i = 0; i < 256; i += 8)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(wide + i),
                            _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pal + i))));
}

// Eight pixels: the indices widened to 32 bits, their palette entries
// gathered, and packed back to 16 bits (the entries are below 65536, so the
// saturating pack keeps them as they are).
VY_AVX2 inline void GatherEight(uint16_t* d, const uint8_t* idx, const int* pal) {
    const __m256i at = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(idx)));
    const __m256i px = _mm256_i32gather_epi32(pal, at, 4);
    const __m128i packed = _mm_packus_epi32(_mm256_castsi256_si128(px), _mm256_extracti128_si256(px, 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), packed);
}

// Sixteen pixels a step, then eight, then the last eight pixels of the run
// once more for what is left: a pixel is the same whichever step writes it,
// so the steps may overlap (the run has at least eight pixels).
VY_AVX2 void GatherAvx2(uint16_t* d, const uint8_t* idx, int n, const uint32_t* wide) {
    const int* pal = reinterpret_cast<const int*>(wide);
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m256i a = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(idx + i)));
        const __m256i b = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(idx + i + 8)));
        const __m256i pa = _mm256_i32gather_epi32(pal, a, 4);
        const __m256i pb = _mm256_i32gather_epi32(pal, b, 4);
        // The 256-bit pack works within each 128-bit half: a0-3 b0-3 a4-7
        // b4-7; the permute puts the quarters back in pixel order.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi32(pa, pb), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), packed);
    }
    if (i + 8 <= n) {
        GatherEight(d + i, idx + i, pal);
        i += 8;
    }
    if (i < n) GatherEight(d + n - 8, idx + n - 8, pal);
}

// Blends of eight pixels in 32-bit lanes, as CanvasBlend.h has them for one.
VY_AVX2 inline __m256i Spread8(__m256i p, __m256i mask) {
    return _mm256_and_si256(_mm256_or_si256(_mm256_slli_epi32(p, 16), p), mask);
}
VY_AVX2 inline __m256i LoadEight(const uint16_t* d) {
    return _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(d)));
}
VY_AVX2 inline __m256i GatherSources(const uint8_t* idx, const uint32_t* table) {
    const __m256i at = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(idx)));
    return _mm256_i32gather_epi32(reinterpret_cast<const int*>(table), at, 4);
}
// Folds eight spread pixels and stores them as 16 bits (a folded pixel is
// below 65536, so the saturating pack keeps it).
VY_AVX2 inline void FoldStore(uint16_t* d, __m256i v) {
    const __m256i f = _mm256_or_si256(_mm256_and_si256(v, _mm256_set1_epi32(0xFFFF)), _mm256_srli_epi32(v, 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d),
                     _mm_packus_epi32(_mm256_castsi256_si128(f), _mm256_extracti128_si256(f, 1)));
}

// The blends read the canvas, so the steps must not overlap: the last
// pixels (fewer than eight) take the plain loop.
VY_AVX2 void MixDiffAvx2(uint16_t* d, const uint8_t* idx, int n, const uint32_t* wide, uint32_t a, uint32_t mask) {
    const __m256i m = _mm256_set1_epi32(static_cast<int>(mask));
    const __m256i weight = _mm256_set1_epi32(static_cast<int>(a));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i s = Spread8(GatherSources(idx + i, wide), m);
        const __m256i t = Spread8(LoadEight(d + i), m);
        const __m256i diff = _mm256_srli_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(s, t), weight), 5);
        FoldStore(d + i, _mm256_and_si256(_mm256_add_epi32(t, diff), m));
    }
    for (; i < n; ++i) d[i] = canvas::MixDiff(wide[idx[i]], d[i], a, mask);
}

VY_AVX2 void MixAvx2(uint16_t* d, const uint8_t* idx, int n, const uint32_t* spread, uint32_t w, uint32_t mask) {
    const __m256i m = _mm256_set1_epi32(static_cast<int>(mask));
    const __m256i ws = _mm256_set1_epi32(static_cast<int>(w)), wd = _mm256_set1_epi32(static_cast<int>(32 - w));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i s = GatherSources(idx + i, spread);
        const __m256i t = Spread8(LoadEight(d + i), m);
        const __m256i sum = _mm256_add_epi32(_mm256_mullo_epi32(s, ws), _mm256_mullo_epi32(t, wd));
        FoldStore(d + i, _mm256_and_si256(_mm256_srli_epi32(sum, 5), m));
    }
    canvas::MixSpan(d + i, idx + i, n - i, spread, w, mask);
}

// 32 indices (16 bits each) looked up in the palette held as eight registers
// of 32 entries: each permute picks from a pair of registers (a quarter of
// the palette) by the index's low six bits, and bits 6 and 7 choose among
// the four quarters.
VY_AVX512 inline __m512i LookupThirtyTwo(__m512i at, const __m512i* q) {
    const __m512i a = _mm512_permutex2var_epi16(q[0], at, q[1]);
    const __m512i b = _mm512_permutex2var_epi16(q[2], at, q[3]);
    const __m512i c = _mm512_permutex2var_epi16(q[4], at, q[5]);
    const __m512i e = _mm512_permutex2var_epi16(q[6], at, q[7]);
    const __mmask32 bit6 = _mm512_test_epi16_mask(at, _mm512_set1_epi16(64));
    const __mmask32 bit7 = _mm512_test_epi16_mask(at, _mm512_set1_epi16(128));
    return _mm512_mask_blend_epi16(bit7, _mm512_mask_blend_epi16(bit6, a, b), _mm512_mask_blend_epi16(bit6, c, e));
}

// 32 pixels a step; the last, shorter step reads and writes only its own
// pixels through a mask.
VY_AVX512 void LookupAvx512(uint16_t* d, const uint8_t* idx, int n, const uint16_t* pal) {
    __m512i q[8];
    for (int k = 0; k < 8; ++k) q[k] = _mm512_loadu_si512(pal + 32 * k);
    int i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m512i at = _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(idx + i)));
        _mm512_storeu_si512(d + i, LookupThirtyTwo(at, q));
    }
    if (i < n) {
        const __mmask32 m = _bzhi_u32(~0u, static_cast<unsigned>(n - i));
        const __m512i at = _mm512_cvtepu8_epi16(_mm256_maskz_loadu_epi8(m, idx + i));
        _mm512_mask_storeu_epi16(d + i, m, LookupThirtyTwo(at, q));
    }
}

// One masked load and store of 32 pixels a chunk: lanes whose bit is clear
// are neither read nor written (nor can they fault), so the chunk may reach
// past the frame's row or left of the canvas.
VY_AVX512 void ScreenCopyAvx512(const ScreenRows& rows) {
    const ScreenRows r = rows;  // a copy the stores cannot change: kept in registers
    const uint32_t* masks = r.masks;
    const uint16_t* src = r.src;
    uintptr_t dst = r.dst;
    for (int row = 0; row < r.rows; ++row, masks += r.chunks, src += r.srcPitch, dst += r.dstPitch) {
        for (int k = r.first; k <= r.last; ++k) {
            const __mmask32 m = VisibleBits(r, masks, k);
            const __m512i v = _mm512_maskz_loadu_epi16(m, src + 32 * k);
            _mm512_mask_storeu_epi16(reinterpret_cast<void*>(dst + 64 * static_cast<uintptr_t>(k)), m, v);
        }
    }
}

// GCC warns of the undefined lanes its headers start the masked loads'
// widenings from; every lane is written before it is read.
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
// Sixteen soft pixels under mask m: MixDiff in 32-bit lanes, as
// CanvasBlend.h has it for one; lanes whose bit is clear are neither read
// nor written.
VY_AVX512 inline void BlendSixteen(__mmask16 m, const uint16_t* src, const uint8_t* alphas, uint16_t* d,
                                   __m512i mask) {
    const __m512i s = _mm512_cvtepu16_epi32(_mm256_maskz_loadu_epi16(m, src));
    const __m512i t = _mm512_cvtepu16_epi32(_mm256_maskz_loadu_epi16(m, d));
    const __m512i a = _mm512_srli_epi32(_mm512_cvtepu8_epi32(_mm_maskz_loadu_epi8(m, alphas)), 3);
    const __m512i ss = _mm512_and_si512(_mm512_or_si512(_mm512_slli_epi32(s, 16), s), mask);
    const __m512i st = _mm512_and_si512(_mm512_or_si512(_mm512_slli_epi32(t, 16), t), mask);
    const __m512i diff = _mm512_srli_epi32(_mm512_mullo_epi32(_mm512_sub_epi32(ss, st), a), 5);
    const __m512i v = _mm512_and_si512(_mm512_add_epi32(st, diff), mask);
    const __m512i f = _mm512_or_si512(_mm512_and_si512(v, _mm512_set1_epi32(0xFFFF)), _mm512_srli_epi32(v, 16));
    _mm256_mask_storeu_epi16(d, m, _mm512_cvtepi32_epi16(f));
}

VY_AVX512 void ScreenBlendAvx512(const ScreenSoftRows& rows) {
    const ScreenSoftRows r = rows;
    const __m512i mask = _mm512_set1_epi32(static_cast<int>(r.mask));
    const uint32_t* masks = r.masks;
    const uint16_t* src = r.src;
    const uint8_t* alphas = r.alphas;
    uintptr_t dst = r.dst;
    for (int row = 0; row < r.rows;
         ++row, masks += r.chunks, src += r.srcPitch, alphas += r.srcPitch, dst += r.dstPitch) {
        for (int k = r.first; k <= r.last; ++k) {
            const uint32_t bits = VisibleBits(r, masks, k);
            if (!bits) continue;
            auto* d = reinterpret_cast<uint16_t*>(dst + 64 * static_cast<uintptr_t>(k));
            if (bits & 0xFFFFu) BlendSixteen(static_cast<__mmask16>(bits), src + 32 * k, alphas + 32 * k, d, mask);
            if (bits >> 16)
                BlendSixteen(static_cast<__mmask16>(bits >> 16), src + 32 * k + 16, alphas + 32 * k + 16, d + 16,
                             mask);
        }
    }
}

#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif

Level Supported() {
    static const Level level = [] {
        __builtin_cpu_init();
        if (!__builtin_cpu_supports("avx2")) return Level::Plain;
        const bool has512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                            __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("bmi2");
        return has512 ? Level::Lookup : Level::Gather;
    }();
    return level;
}
#else
Level Supported() { return Level::Plain; }
#endif

Kernels For(Level level) {
    Kernels k;
    k.screenCopy = ScreenCopyPlain;
    k.screenBlend = ScreenBlendPlain;
#if defined(VY_SPANS_X86)
    if (level >= Level::Gather) {
        k.widen = WidenAvx2;
        k.gather = GatherAvx2;
        k.mixDiff = MixDiffAvx2;
        k.mix = MixAvx2;
    }
    if (level >= Level::Lookup) {
        k.lookup = LookupAvx512;
        k.screenCopy = ScreenCopyAvx512;
        k.screenBlend = ScreenBlendAvx512;
    }
#else
    (void)level;
#endif
    return k;
}

Kernels& Current() {
    static Kernels k = For(Supported());
    return k;
}

}  // namespace

const Kernels& Wide() { return Current(); }

Level LimitLevel(Level most) {
    const Level level = most < Supported() ? most : Supported();
    Current() = For(level);
    return level;
}

}  // namespace sprite_spans
