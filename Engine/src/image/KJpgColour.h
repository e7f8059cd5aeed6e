// The JPEG decoder's colour conversion: a pixel's 7-bit channels are its
// 7-bit luma plus offsets from its chroma samples, each offset
// (int)((s - 128) * k + 1) >> 1 for the sample s, with k = 1.402 (red from
// Cr), -0.34414 and -0.71414 (green from Cb and Cr) and 1.772 (blue from Cb).
#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace jpgcolour {

constexpr double kRedFromCr = 1.402, kGreenFromCb = -0.34414, kGreenFromCr = -0.71414, kBlueFromCb = 1.772;

// One offset as defined.
inline int16_t Offset(int sample, double k) {
    return static_cast<int16_t>(static_cast<int>((sample - 128) * k + 1) >> 1);
}

typedef int16_t Offsets8 __attribute__((vector_size(16)));

// The offsets of eight samples of each chroma component.
struct Chroma8 {
    Offsets8 red, green, blue;
};

#if defined(__SSE2__)
// The same values in the lanes of SSE2 registers, without tables.  With
// x = s - 128 and a factor F = k 2^14 (chosen so that the results are those
// of the definition for every sample), floor(x F / 2^14) is the high half of
// the product 4x F, and (int)(y) for y = x F / 2^14 + 1 is floor(y), plus 1
// when y < 0 (y is never a whole negative number: F / 2^14 times a non-zero
// x within +-128 never is).
inline __m128i OffsetLanes(__m128i x4, int16_t factor) {
    const __m128i floorY = _mm_add_epi16(_mm_mulhi_epi16(x4, _mm_set1_epi16(factor)), _mm_set1_epi16(1));
    const __m128i truncY = _mm_sub_epi16(floorY, _mm_srai_epi16(floorY, 15));
    return _mm_srai_epi16(truncY, 1);
}
constexpr int16_t kRedFactor = 22970, kGreenCbFactor = -5640, kGreenCrFactor = -11702, kBlueFactor = 29032;

inline Chroma8 Offsets(const uint8_t* cb, const uint8_t* cr) {
    // 4 (s - 128) in 16-bit lanes.
    auto lanes = [](const uint8_t* s) {
        const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s));
        const __m128i words = _mm_unpacklo_epi8(bytes, _mm_setzero_si128());
        return _mm_sub_epi16(_mm_slli_epi16(words, 2), _mm_set1_epi16(512));
    };
    const __m128i b = lanes(cb), r = lanes(cr);
    Chroma8 out;
    out.red = reinterpret_cast<Offsets8>(OffsetLanes(r, kRedFactor));
    out.green = reinterpret_cast<Offsets8>(
        _mm_add_epi16(OffsetLanes(b, kGreenCbFactor), OffsetLanes(r, kGreenCrFactor)));
    out.blue = reinterpret_cast<Offsets8>(OffsetLanes(b, kBlueFactor));
    return out;
}
#endif

}  // namespace jpgcolour
