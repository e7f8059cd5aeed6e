#include "sdl/PixelConvert.h"

#include <algorithm>

#if defined(__SSE2__)
#include <immintrin.h>
#define VY_CONVERT_X86 1
#endif

namespace plat::detail {
namespace {

template <bool k555, bool kRedHigh>
inline uint32_t One(uint32_t p, uint32_t alpha) {
    const uint32_t r = k555 ? (p >> 10) & 31 : p >> 11;
    const uint32_t g = k555 ? ((p >> 5) & 31) << 3 | ((p >> 7) & 7) : ((p >> 5) & 63) << 2 | ((p >> 9) & 3);
    const uint32_t b = p & 31;
    const uint32_t r8 = r << 3 | r >> 2, b8 = b << 3 | b >> 2;
    return (kRedHigh ? r8 << 16 | b8 : b8 << 16 | r8) | g << 8 | alpha;
}

#if defined(VY_CONVERT_X86)
// Eight pixels in 16-bit lanes: each channel is masked in place and widened
// by one multiplication (x * 33 / 4 for five bits, x * 65 / 16 for six, taken
// from the high half of the product where the field sits high), then the low
// and high half-words of the eight results are interleaved.
//   red   5-6-5: (p & 0xF800) * 264 >> 16      5-5-5: (p & 0x7C00) * 528 >> 16
//   green 5-6-5: (p & 0x07E0) * 8320 >> 16     5-5-5: (p & 0x03E0) * 16896 >> 16
//   blue  both:  (p & 31) * 33 >> 2
// The constants of those products.
template <bool k555>
struct Widen {
    static constexpr short kRedMask = static_cast<short>(k555 ? 0x7C00 : 0xF800), kRedBy = k555 ? 528 : 264;
    static constexpr short kGreenMask = k555 ? 0x03E0 : 0x07E0, kGreenBy = k555 ? 16896 : 8320;
};

template <bool k555, bool kRedHigh>
inline void Eight(__m128i p, __m128i aHi, __m128i& lo, __m128i& hi) {
    using W = Widen<k555>;
    const __m128i r8 = _mm_mulhi_epu16(_mm_and_si128(p, _mm_set1_epi16(W::kRedMask)), _mm_set1_epi16(W::kRedBy));
    const __m128i g8 =
        _mm_mulhi_epu16(_mm_and_si128(p, _mm_set1_epi16(W::kGreenMask)), _mm_set1_epi16(W::kGreenBy));
    const __m128i b8 = _mm_srli_epi16(_mm_mullo_epi16(_mm_and_si128(p, _mm_set1_epi16(31)), _mm_set1_epi16(33)), 2);
    const __m128i low = _mm_or_si128(kRedHigh ? b8 : r8, _mm_slli_epi16(g8, 8));
    const __m128i high = _mm_or_si128(kRedHigh ? r8 : b8, aHi);
    lo = _mm_unpacklo_epi16(low, high);
    hi = _mm_unpackhi_epi16(low, high);
}

// Fewer than sixteen pixels in plain stores (a row's head before its first
// whole line and its tail after the last): eight and four at a time, the
// last three one by one.  The stores wait for their lines either way; one
// store a line instead of one a pixel waits once.
template <bool k555, bool kRedHigh>
inline void Part(const uint16_t* from, uint32_t* to, int n, __m128i aHi, uint32_t alpha) {
    int x = 0;
    if (n >= 8) {
        __m128i lo, hi;
        Eight<k555, kRedHigh>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from)), aHi, lo, hi);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), lo);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 4), hi);
        x = 8;
    }
    if (n - x >= 4) {
        __m128i lo, hi;
        Eight<k555, kRedHigh>(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(from + x)), aHi, lo, hi);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x), lo);
        x += 4;
    }
    for (; x < n; ++x) to[x] = One<k555, kRedHigh>(from[x], alpha);
}

// A destination that is not even on a pixel boundary: plain stores only.
template <bool k555, bool kRedHigh>
inline bool Unaligned(const uint16_t* from, uint32_t* to, int n, __m128i aHi, uint32_t alpha) {
    if ((reinterpret_cast<uintptr_t>(to) & 3) == 0) return false;
    for (int x = 0; x < n; x += 8) Part<k555, kRedHigh>(from + x, to + x, std::min(8, n - x), aHi, alpha);
    return true;
}

template <bool k555, bool kRedHigh>
void RowSse2(const uint16_t* __restrict from, uint32_t* __restrict to, int n, uint32_t alpha) {
    const __m128i aHi = _mm_set1_epi16(static_cast<short>(alpha >> 16));
    if (Unaligned<k555, kRedHigh>(from, to, n, aHi, alpha)) return;
    // Up to a 16-byte boundary of the destination in plain stores.
    int x = std::min(n, static_cast<int>((16 - (reinterpret_cast<uintptr_t>(to) & 15)) / 4 & 3));
    Part<k555, kRedHigh>(from, to, x, aHi, alpha);
    for (; x + 8 <= n; x += 8) {
        __m128i lo, hi;
        Eight<k555, kRedHigh>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x)), aHi, lo, hi);
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + x), lo);
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + x + 4), hi);
    }
    Part<k555, kRedHigh>(from + x, to + x, n - x, aHi, alpha);
}

#if defined(__GNUC__)
#define VY_AVX2 __attribute__((target("avx2")))
// As Eight, on sixteen pixels in two independent 128-bit halves.
template <bool k555, bool kRedHigh>
VY_AVX2 inline void Sixteen(__m256i p, __m256i aHi, __m256i& lo, __m256i& hi) {
    using W = Widen<k555>;
    const __m256i r8 =
        _mm256_mulhi_epu16(_mm256_and_si256(p, _mm256_set1_epi16(W::kRedMask)), _mm256_set1_epi16(W::kRedBy));
    const __m256i g8 =
        _mm256_mulhi_epu16(_mm256_and_si256(p, _mm256_set1_epi16(W::kGreenMask)), _mm256_set1_epi16(W::kGreenBy));
    const __m256i b8 =
        _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_and_si256(p, _mm256_set1_epi16(31)), _mm256_set1_epi16(33)), 2);
    const __m256i low = _mm256_or_si256(kRedHigh ? b8 : r8, _mm256_slli_epi16(g8, 8));
    const __m256i high = _mm256_or_si256(kRedHigh ? r8 : b8, aHi);
    lo = _mm256_unpacklo_epi16(low, high);
    hi = _mm256_unpackhi_epi16(low, high);
}

// Sixteen pixels a step.  The 256-bit unpacks work within each 128-bit
// half, so the input's 64-bit quarters are put in the order 0, 2, 1, 3
// first: the low results then hold pixels 0-7 and the high ones 8-15.
template <bool k555, bool kRedHigh>
VY_AVX2 void RowAvx2(const uint16_t* __restrict from, uint32_t* __restrict to, int n, uint32_t alpha) {
    // Up to a 64-byte boundary: each step then fills one whole cache line,
    // as stores past the caches want (half lines cost twice as much).
    const __m128i aHi4 = _mm_set1_epi16(static_cast<short>(alpha >> 16));
    if (Unaligned<k555, kRedHigh>(from, to, n, aHi4, alpha)) return;
    int x = std::min(n, static_cast<int>((64 - (reinterpret_cast<uintptr_t>(to) & 63)) / 4 & 15));
    Part<k555, kRedHigh>(from, to, x, aHi4, alpha);
    const __m256i aHi = _mm256_set1_epi16(static_cast<short>(alpha >> 16));
    for (; x + 16 <= n; x += 16) {
        const __m256i p =
            _mm256_permute4x64_epi64(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + x)), 0xD8);
        __m256i lo, hi;
        Sixteen<k555, kRedHigh>(p, aHi, lo, hi);
        _mm256_stream_si256(reinterpret_cast<__m256i*>(to + x), lo);
        _mm256_stream_si256(reinterpret_cast<__m256i*>(to + x + 8), hi);
    }
    Part<k555, kRedHigh>(from + x, to + x, n - x, aHi4, alpha);
}

bool& WideAllowed() {
    static bool allowed = true;
    return allowed;
}

bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has && WideAllowed();
}
#endif
#endif

// The columns [x0, x1) of a row whose column 0 is at `to`, widened to whole
// lines of the destination where the columns [lo, hi) reach the lines' ends
// (each row by itself: rows whose pitch is not a multiple of a line start at
// different places in one).
inline void WidenRow(const uint32_t* to, int lo, int hi, int& x0, int& x1) {
    const auto at = reinterpret_cast<uintptr_t>(to);
    if (at % 4 != 0 || x1 <= x0) return;
    constexpr uintptr_t kMask = kLineBytes - 1;
    const int head = static_cast<int>(((at + uintptr_t(intptr_t(x0) * 4)) & kMask) / 4);
    const int tail = static_cast<int>((kLineBytes - ((at + uintptr_t(intptr_t(x1) * 4)) & kMask)) % kLineBytes / 4);
    if (x0 - head >= lo) x0 -= head;
    if (x1 + tail <= hi) x1 += tail;
}

// Rows of a frame, the columns [0, width) of each widened within [lo, hi);
// the streamed stores are fenced once, at the end (a fence waits for the
// stores in flight to drain: one a row costs as much as the conversion
// itself).
template <bool k555, bool kRedHigh>
void Rows(const uint8_t* from, size_t fromPitch, uint8_t* to, size_t toPitch, int width, int height, int lo, int hi,
          uint32_t alpha) {
#if defined(VY_CONVERT_X86)
#if defined(__GNUC__)
    const bool wide = HasAvx2();
#endif
    for (int y = 0; y < height; ++y, from += fromPitch, to += toPitch) {
        const auto* f = reinterpret_cast<const uint16_t*>(from);
        auto* t = reinterpret_cast<uint32_t*>(to);
        int x0 = 0, x1 = width;
        WidenRow(t, lo, hi, x0, x1);
#if defined(__GNUC__)
        if (wide) {
            RowAvx2<k555, kRedHigh>(f + x0, t + x0, x1 - x0, alpha);
            continue;
        }
#endif
        RowSse2<k555, kRedHigh>(f + x0, t + x0, x1 - x0, alpha);
    }
    _mm_sfence();
#else
    (void)lo;
    (void)hi;
    for (int y = 0; y < height; ++y, from += fromPitch, to += toPitch) {
        const auto* f = reinterpret_cast<const uint16_t*>(from);
        auto* t = reinterpret_cast<uint32_t*>(to);
        for (int x = 0; x < width; ++x) t[x] = One<k555, kRedHigh>(f[x], alpha);
    }
#endif
}

void AnyRows(const void* from, size_t fromPitch, void* to, size_t toPitch, int width, int height, int lo, int hi,
             bool is555, bool redHigh, uint32_t alpha) {
    const auto* f = static_cast<const uint8_t*>(from);
    auto* t = static_cast<uint8_t*>(to);
    if (is555 && redHigh) Rows<true, true>(f, fromPitch, t, toPitch, width, height, lo, hi, alpha);
    else if (is555) Rows<true, false>(f, fromPitch, t, toPitch, width, height, lo, hi, alpha);
    else if (redHigh) Rows<false, true>(f, fromPitch, t, toPitch, width, height, lo, hi, alpha);
    else Rows<false, false>(f, fromPitch, t, toPitch, width, height, lo, hi, alpha);
}

}  // namespace

bool AllowWideConvert(bool allow) {
#if defined(VY_CONVERT_X86) && defined(__GNUC__)
    WideAllowed() = allow;
    return HasAvx2() == allow;
#else
    return !allow;
#endif
}

void ConvertFrame16To32(const void* from, size_t fromPitch, void* to, size_t toPitch, int width, int height,
                        bool is555, bool redHigh, uint32_t alpha) {
    AnyRows(from, fromPitch, to, toPitch, width, height, 0, width, is555, redHigh, alpha);
}

void ConvertInWholeLines(const void* from, size_t fromPitch, void* to, size_t toPitch, int width, int height, int lo,
                         int hi, bool is555, bool redHigh, uint32_t alpha) {
    AnyRows(from, fromPitch, to, toPitch, width, height, std::min(lo, 0), std::max(hi, width), is555, redHigh, alpha);
}

}  // namespace plat::detail
