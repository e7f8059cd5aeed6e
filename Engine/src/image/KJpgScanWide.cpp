// The scan of the JPEG decoder for processors with AVX2 and BMI2: the
// transform a whole row at a time, the colour packing sixteen pixels at a
// time, and the bit reader with BMI2's shifts.
#include "KJpgScan.h"

#if defined(JPG_AVX2_PATH)
#include <immintrin.h>

namespace jpgscan {
namespace {

typedef int32_t Lanes32x8 __attribute__((vector_size(32)));

// Rows become columns in an 8x8 square of lanes.
__attribute__((target("avx2"))) inline void Transpose8(__m256i r[8]) {
    __m256i t[8], u[8];
    for (int i = 0; i < 8; i += 2) {
        t[i] = _mm256_unpacklo_epi32(r[i], r[i + 1]);
        t[i + 1] = _mm256_unpackhi_epi32(r[i], r[i + 1]);
    }
    for (int i = 0; i < 8; i += 4) {
        u[i] = _mm256_unpacklo_epi64(t[i], t[i + 2]);
        u[i + 1] = _mm256_unpackhi_epi64(t[i], t[i + 2]);
        u[i + 2] = _mm256_unpacklo_epi64(t[i + 1], t[i + 3]);
        u[i + 3] = _mm256_unpackhi_epi64(t[i + 1], t[i + 3]);
    }
    for (int i = 0; i < 4; ++i) {
        r[i] = _mm256_permute2x128_si256(u[i], u[i + 4], 0x20);
        r[i + 4] = _mm256_permute2x128_si256(u[i], u[i + 4], 0x31);
    }
}

// The same transform with a whole row in the lanes: the same arithmetic on
// every value, so the same samples.  kLowQuarter: every coefficient but
// those of rows and columns 0..3 is 0 (zig-zag positions up to 9), so rows
// 4..7 enter the first pass as 0 and columns 4..7 the second; the compiler
// drops what adds or multiplies those zeros.
template <bool kLowQuarter>
__attribute__((target("avx2"), always_inline)) inline void TransformRows(const int32_t in[64], __m256i m[8]) {
    Lanes32x8 v[8];
    for (int i = 0; i < 8; ++i) {
        if (kLowQuarter && i >= 4) v[i] = Lanes32x8{};
        else v[i] = reinterpret_cast<Lanes32x8>(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i * 8)));
    }
    Transform8(v);  // down the columns
    for (int i = 0; i < 8; ++i) m[i] = reinterpret_cast<__m256i>(v[i]);
    Transpose8(m);
    for (int i = 0; i < 8; ++i) v[i] = kLowQuarter && i >= 4 ? Lanes32x8{} : reinterpret_cast<Lanes32x8>(m[i]);
    v[0] += kRowBias;
    Transform8(v);  // along the rows: v[x] is sample x of every row
    for (int i = 0; i < 8; ++i) m[i] = _mm256_srai_epi32(reinterpret_cast<__m256i>(v[i]), kOutShift);
}

}  // namespace

JPG_WIDE_TARGET void InverseDctAvx2(const int32_t in[64], int last, uint8_t out[64]) {
    if (last == 0) {
        FillBlock(out, in[0]);
        return;
    }
    __m256i m[8];
    if (last <= 9) TransformRows<true>(in, m);
    else TransformRows<false>(in, m);
    // m[x] holds sample x of every row.  Saturating narrowing clamps on the
    // way to bytes, and the bytes are turned back to rows, which is cheaper
    // than turning the 32-bit lanes.  The packs work within each 128-bit
    // half: after them, the low half of quad[0] holds columns 0..3 of rows
    // 0..3 (column-major), its high half those of rows 4..7; quad[1] the
    // same for columns 4..7.
    __m256i quad[2];
    for (int i = 0; i < 2; ++i) {
        const __m256i words01 = _mm256_packs_epi32(m[i * 4], m[i * 4 + 1]);
        const __m256i words23 = _mm256_packs_epi32(m[i * 4 + 2], m[i * 4 + 3]);
        quad[i] = _mm256_packus_epi16(words01, words23);
    }
    // Each 4x4 square of bytes turned to row-major.
    const __m256i turn = _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15,  //
                                          0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
    const __m256i left = _mm256_shuffle_epi8(quad[0], turn), right = _mm256_shuffle_epi8(quad[1], turn);
    // Rows 0, 1 | 4, 5 and rows 2, 3 | 6, 7, whole.
    const __m256i rowsA = _mm256_unpacklo_epi32(left, right), rowsB = _mm256_unpackhi_epi32(left, right);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_permute2x128_si256(rowsA, rowsB, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32), _mm256_permute2x128_si256(rowsA, rowsB, 0x31));
}

}  // namespace jpgscan

JPG_WIDE_TARGET bool KJpgDecoder::Scan::McuWide(KJpgDecoder& d, BitReader& br, const int* ids, int count,
                                                uint8_t* const* samples, int32_t* coef) {
    return Mcu<true>(d, br, ids, count, samples, coef);
}

JPG_WIDE_TARGET bool KJpgDecoder::Scan::Wide(KJpgDecoder& d, BitReader& br, uint16_t* pixels, size_t pitch, int W,
                                             int H) {
    return d.is555_ ? d.DecodeScan<true, true>(br, pixels, pitch, W, H)
                    : d.DecodeScan<false, true>(br, pixels, pitch, W, H);
}

#else

// Never chosen here (jpgscan::HasWideScan() is false): the plain scan.
bool KJpgDecoder::Scan::Wide(KJpgDecoder& d, BitReader& br, uint16_t* pixels, size_t pitch, int W, int H) {
    return Plain(d, br, pixels, pitch, W, H);
}

#endif
