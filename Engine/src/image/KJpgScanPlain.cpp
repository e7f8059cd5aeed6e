// The scan of the JPEG decoder on every processor: plain SIMD (SSE2 on x86)
// for the transform and the colour packing.
#include "KJpgScan.h"

namespace jpgscan {

void InverseDctPlain(const int32_t in[64], int last, uint8_t out[64]) {
    if (last == 0) {
        FillBlock(out, in[0]);
        return;
    }
    // Left and right halves of the block: the lanes are columns.
    Lanes32 l[8], r[8];
    for (int i = 0; i < 8; ++i) {
        std::memcpy(&l[i], in + i * 8, sizeof(Lanes32));
        std::memcpy(&r[i], in + i * 8 + 4, sizeof(Lanes32));
    }
    Transform8(l);
    Transform8(r);
    // Turned: top[u] holds column u of rows 0..3, bottom[u] of rows 4..7.
    Lanes32 top[8] = {l[0], l[1], l[2], l[3], r[0], r[1], r[2], r[3]};
    Lanes32 bottom[8] = {l[4], l[5], l[6], l[7], r[4], r[5], r[6], r[7]};
    Transpose4(top[0], top[1], top[2], top[3]);
    Transpose4(top[4], top[5], top[6], top[7]);
    Transpose4(bottom[0], bottom[1], bottom[2], bottom[3]);
    Transpose4(bottom[4], bottom[5], bottom[6], bottom[7]);
    top[0] += kRowBias;
    bottom[0] += kRowBias;
    Transform8(top);
    Transform8(bottom);
    // top[x] holds sample x of rows 0..3: scale, turn back, clamp to bytes.
    for (int x = 0; x < 8; ++x) {
        top[x] >>= kOutShift;
        bottom[x] >>= kOutShift;
    }
    Transpose4(top[0], top[1], top[2], top[3]);
    Transpose4(top[4], top[5], top[6], top[7]);
    Transpose4(bottom[0], bottom[1], bottom[2], bottom[3]);
    Transpose4(bottom[4], bottom[5], bottom[6], bottom[7]);
#if defined(__SSE2__)
    // Saturating narrowing clamps on the way.
    for (int y = 0; y < 4; ++y) {
        __m128i upper = _mm_packs_epi32(reinterpret_cast<__m128i>(top[y]), reinterpret_cast<__m128i>(top[y + 4]));
        __m128i lower = _mm_packs_epi32(reinterpret_cast<__m128i>(bottom[y]), reinterpret_cast<__m128i>(bottom[y + 4]));
        __m128i bytes = _mm_packus_epi16(upper, lower);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + y * 8), bytes);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + (y + 4) * 8), _mm_unpackhi_epi64(bytes, bytes));
    }
#else
    const Lanes32 zero = {}, max = zero + 255;
    auto clamp = [&](Lanes32 v) {
        v = v < zero ? zero : v;
        return v > max ? max : v;
    };
    auto narrow = [&](Lanes32 left, Lanes32 right, uint8_t* dst) {
        Lanes8 bytes = __builtin_convertvector(__builtin_shufflevector(clamp(left), clamp(right), 0, 1, 2, 3, 4, 5, 6, 7), Lanes8);
        std::memcpy(dst, &bytes, 8);
    };
    for (int y = 0; y < 4; ++y) {
        narrow(top[y], top[y + 4], out + y * 8);
        narrow(bottom[y], bottom[y + 4], out + (y + 4) * 8);
    }
#endif
}

}  // namespace jpgscan

bool KJpgDecoder::Scan::McuPlain(KJpgDecoder& d, BitReader& br, const int* ids, int count, uint8_t* const* samples,
                                 int32_t* coef) {
    return Mcu<false>(d, br, ids, count, samples, coef);
}

bool KJpgDecoder::Scan::Plain(KJpgDecoder& d, BitReader& br, uint16_t* pixels, size_t pitch, int W, int H) {
    return d.is555_ ? d.DecodeScan<true, false>(br, pixels, pitch, W, H)
                    : d.DecodeScan<false, false>(br, pixels, pitch, W, H);
}
