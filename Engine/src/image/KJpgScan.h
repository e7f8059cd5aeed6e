// The scan of the JPEG decoder, shared by the files that compile it for each
// processor kind (KJpgScanPlain.cpp, KJpgScanWide.cpp) and by the decoder's
// own file: the bit reader, the block decoding, the MCU loop with the colour
// packing, and what they use.  Internal to the decoder.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "KJpgColour.h"
#include "memory/KWriteBack.h"
#include "engine/KJpgDecoder.h"

#if defined(__x86_64__) && defined(__GNUC__)
#define JPG_AVX2_PATH 1
// The wide scan: AVX2 for the transform, BMI2's shifts for the bit reader.
#define JPG_WIDE_TARGET __attribute__((target("avx2,bmi,bmi2")))
#else
#define JPG_WIDE_TARGET
#endif

namespace jpgscan {

// Zig-zag index -> natural (row-major) position in the 8x8 block.  A copy in
// each file (static): the hot loop then reads it directly, not through the
// shared library's address table.
static constexpr uint8_t kZigZag[64] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63,
};

// Lanes for the block transform and the colour packing (the compiler's
// generic vectors: SIMD registers where the machine has them, plain code
// elsewhere).
typedef int32_t Lanes32 __attribute__((vector_size(16)));
// Everything taking or giving 32-byte vectors is inlined, so their calling
// convention without AVX does not matter.
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wunknown-warning-option"
#endif
#pragma GCC diagnostic ignored "-Wpsabi"
typedef int16_t Lanes16 __attribute__((vector_size(16)));
typedef uint8_t Lanes8 __attribute__((vector_size(8)));

// The block transform is the scaled 8-point factorisation with five
// multiplications per pass: the per-frequency scale factors are folded into
// the quantisation table, so a coefficient enters already multiplied by
// S(u) * S(v) * 2^kScaleBits, S(0) = 1, S(k) = sqrt(2) cos(k pi / 16).  The
// two passes then leave 8 * 2^kScaleBits times the sample.  Four columns (or
// rows) go through a pass at once.
constexpr int kScaleBits = 3;
constexpr int kOutShift = kScaleBits + 3;
constexpr int kFracBits = 9;  // of the constants below
constexpr int32_t kSqrt2 = 724;      // sqrt(2)
constexpr int32_t kTwoC2 = 946;      // 2 cos(2 pi / 16)
constexpr int32_t kC2MinusC6 = 554;  // 2 (cos(2 pi / 16) - cos(6 pi / 16))
constexpr int32_t kC2PlusC6 = 1338;  // 2 (cos(2 pi / 16) + cos(6 pi / 16))
// Scaled coefficients are held within this bound.  Real pictures stay below
// 1448 * 1.93 * 8 < 22400; the bound keeps every value and product of the
// two passes inside 32 bits (the largest product is under 119 * bound * 2^9).
constexpr int32_t kCoefLimit = 30000;
// Added to the DC term of every row of the second pass: the level shift and
// the rounding of the final shift.
constexpr int32_t kRowBias = (128 << kOutShift) + (1 << (kOutShift - 1));

// Quantisation entries keep this many more fraction bits, so that small
// entries of high-quality pictures keep their scale factors exactly enough.
constexpr int kQuantFracBits = 8;

// A coefficient (|v| <= 2^17) times its scaled entry (< 2^28), in range.
inline int32_t Dequantise(int32_t v, int32_t q) {
    int64_t c = (static_cast<int64_t>(v) * q + (1 << (kQuantFracBits - 1))) >> kQuantFracBits;
    return static_cast<int32_t>(c < -kCoefLimit ? -kCoefLimit : (c > kCoefLimit ? kCoefLimit : c));
}

inline uint8_t ClampSample(int32_t v) {
    v >>= kOutShift;
    return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// A block holding only its DC term: 64 equal samples, stored in place (a
// call to memset costs more than the stores).
inline void FillBlock(uint8_t out[64], int32_t dc) {
    typedef uint8_t Bytes16 __attribute__((vector_size(16)));
    Bytes16 v = {};
    v += ClampSample(dc + kRowBias);
    for (int i = 0; i < 64; i += 16) std::memcpy(out + i, &v, sizeof v);
}

// One 8-point pass over v[0..7], in place, four or eight lanes at once.
template <class L>
[[gnu::always_inline]] inline void Transform8(L v[8]) {
    // Products by the constants are (a * k) >> kFracBits, written out: a
    // helper returning eight lanes would change the calling convention.
    // Even frequencies.
    L s04 = v[0] + v[4], d04 = v[0] - v[4], s26 = v[2] + v[6];
    L d26 = (((v[2] - v[6]) * kSqrt2) >> kFracBits) - s26;
    L a0 = s04 + s26, a3 = s04 - s26, a1 = d04 + d26, a2 = d04 - d26;
    // Odd frequencies.
    L z13 = v[5] + v[3], z10 = v[5] - v[3], z11 = v[1] + v[7], z12 = v[1] - v[7];
    L b7 = z11 + z13;
    L t11 = ((z11 - z13) * kSqrt2) >> kFracBits;
    L z5 = ((z10 + z12) * kTwoC2) >> kFracBits;
    L t10 = z5 - ((z12 * kC2MinusC6) >> kFracBits);
    L t12 = z5 - ((z10 * kC2PlusC6) >> kFracBits);
    L b6 = t12 - b7, b5 = t11 - b6, b4 = t10 - b5;
    v[0] = a0 + b7;
    v[7] = a0 - b7;
    v[1] = a1 + b6;
    v[6] = a1 - b6;
    v[2] = a2 + b5;
    v[5] = a2 - b5;
    v[3] = a3 + b4;
    v[4] = a3 - b4;
}

// Rows become columns in a 4x4 square of lanes.
inline void Transpose4(Lanes32& a, Lanes32& b, Lanes32& c, Lanes32& d) {
    Lanes32 t0 = __builtin_shufflevector(a, b, 0, 4, 1, 5);
    Lanes32 t1 = __builtin_shufflevector(a, b, 2, 6, 3, 7);
    Lanes32 t2 = __builtin_shufflevector(c, d, 0, 4, 1, 5);
    Lanes32 t3 = __builtin_shufflevector(c, d, 2, 6, 3, 7);
    a = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
    b = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
    c = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
    d = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
}

// Scaled coefficients (natural order) -> 64 samples 0..255.  `last` is the
// highest zig-zag position that may be non-zero; a block holding only its DC
// term is one value.  Each is defined in the file of its processor kind.
void InverseDctPlain(const int32_t in[64], int last, uint8_t out[64]);
#if defined(JPG_AVX2_PATH)
JPG_WIDE_TARGET void InverseDctAvx2(const int32_t in[64], int last, uint8_t out[64]);
#endif

// Whether the processor runs the wide scan.
bool HasWideScan();

template <class L>
[[gnu::always_inline]] inline L Clamp127(L v) {
    const L zero = {}, top = zero + 127;
    v = v < zero ? zero : v;
    return v > top ? top : v;
}

// The chroma offsets of eight output pixels.
struct ChromaSpan {
    Lanes16 red, green, blue;
};

// Eight pixels from eight luma samples and their chroma offsets.
// Pixels from luma samples (widened to 16 bits) and their chroma offsets,
// as many as the lanes of L.
template <bool k555, class L>
[[gnu::always_inline]] inline void PackPixels(uint16_t* dst, L l, const L& red, const L& green, const L& blue) {
    constexpr int kRedShift = k555 ? 10 : 11;
    constexpr int kGreenDrop = k555 ? 2 : 1;
    l >>= 1;
    L r = Clamp127(l + red), g = Clamp127(l + green), b = Clamp127(l + blue);
    L px = ((r >> 2) << kRedShift) | ((g >> kGreenDrop) << 5) | (b >> 2);
    std::memcpy(dst, &px, sizeof(px));
}

template <bool k555>
inline void PackEight(uint16_t* dst, const uint8_t* luma, const ChromaSpan& c) {
    Lanes8 raw;
    std::memcpy(&raw, luma, sizeof(raw));
    PackPixels<k555>(dst, __builtin_convertvector(raw, Lanes16), c.red, c.green, c.blue);
}

// Sixteen pixels of a 4:2:0 row: eight luma samples from each of two blocks
// side by side, each chroma offset serving two pixels.
typedef int16_t Lanes16x16 __attribute__((vector_size(32)));
typedef uint8_t Lanes8x16 __attribute__((vector_size(16)));
template <bool k555>
[[gnu::always_inline]] inline void PackSixteen(uint16_t* dst, const uint8_t* left, const uint8_t* right, const ChromaSpan& c) {
    Lanes8 a, b;
    std::memcpy(&a, left, sizeof(a));
    std::memcpy(&b, right, sizeof(b));
    const Lanes8x16 raw = __builtin_shufflevector(a, b, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    auto twice = [](const Lanes16& v) __attribute__((always_inline)) {
        return __builtin_shufflevector(v, v, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7);
    };
    PackPixels<k555>(dst, __builtin_convertvector(raw, Lanes16x16), twice(c.red), twice(c.green), twice(c.blue));
}

inline int Extend(int v, int t) { return v < (1 << (t - 1)) ? v - (1 << t) + 1 : v; }

}  // namespace jpgscan

// Reads the entropy-coded bits most significant first.  Past the end it
// yields zero bits; bits taken past the end are counted, so a truncated scan
// is noticed.  The data must be followed by KJpgDecoder::kScanPad readable
// zero bytes: the reader loads eight bytes at a time, and past the end loads
// the padding, so whoever reads must check Exhausted() at least once a block.
class KJpgDecoder::BitReader {
public:
    BitReader(const uint8_t* data, size_t size)
        : data_(data), limitBits_(static_cast<uint64_t>(size) * 8 + 32) {}
    // At least 32 bits are waiting after this.
    [[gnu::always_inline]] void Ensure() {
        if (nbits_ < 32) Refill();
    }
    // At least 56 bits are waiting after this, whatever were before.
    [[gnu::always_inline]] void Fill() { Refill(); }
    // The next n (1..32) bits without taking them; Ensure first.
    uint32_t Peek(int n) const { return static_cast<uint32_t>(acc_ >> (64 - n)); }
    void Skip(int n) {
        acc_ <<= n;
        nbits_ -= n;
    }
    int Bits(int n) {
        if (n == 0) return 0;
        int v = static_cast<int>(Peek(n));
        Skip(n);
        return v;
    }
    bool Exhausted() const { return pos_ * 8 - static_cast<uint64_t>(nbits_) > limitBits_; }

private:
    [[gnu::always_inline]] void Refill() {
        // Whole bytes that fit; the bits below them are the stream's next
        // bits too, so loading them again later changes nothing.
        int take = (63 - nbits_) >> 3;
        uint64_t word;
        std::memcpy(&word, data_ + pos_, 8);
        acc_ |= __builtin_bswap64(word) >> nbits_;
        pos_ += static_cast<uint64_t>(take);
        nbits_ += take * 8;
    }
    const uint8_t* data_;
    uint64_t pos_ = 0;  // bytes loaded, counting the zeros past the end
    uint64_t acc_ = 0;
    int nbits_ = 0;
    uint64_t limitBits_;
};

namespace jpgscan {

// A symbol without a whole result in the look-up: its code and symbol from
// there, or, for a longer code, codes of each length compared in turn.
// Given the next 16 bits: length << 8 | symbol, or 0 when no code matches.
template <typename Huffman>
int SlowSymbol(const Huffman& h, int bits) {
    const int32_t entry = h.fast[bits >> (16 - Huffman::kLookupBits)];
    if (entry) return (entry & 0xFF00) | ((entry >> 16) & 0xFF);
    for (int l = Huffman::kLookupBits + 1; l <= 16; ++l) {
        int code = bits >> (16 - l);
        if (h.maxcode[l] >= 0 && code <= h.maxcode[l] && code >= h.mincode[l])
            return (l << 8) | h.symbols[(h.valptr[l] + code - h.mincode[l]) & 0xFF];
    }
    return 0;
}

}  // namespace jpgscan

[[gnu::always_inline]] inline int KJpgDecoder::DecodeBlock(BitReader& reader, int id, int32_t out[64]) {
    using namespace jpgscan;
    // The reader's state lives in registers for the block.
    BitReader br = reader;
    KWriteBack<BitReader> writeBack(reader, br);
    const Component& c = comp_[id];
    const int32_t* q = quant_[c.tq];
    const Huffman& dc = dc_[c.td];
    const Huffman& ac = ac_[c.ta];

    br.Ensure();
    int diff;
    int32_t e = dc.fast[br.Peek(Huffman::kLookupBits)];
    if (e & 0xFF) {
        br.Skip(e & 0xFF);
        diff = e >> 16;
    } else {
        int entry = SlowSymbol(dc, static_cast<int>(br.Peek(16)));
        int t = entry & 0xFF;
        if (!entry || t > 11) return -1;
        br.Skip(entry >> 8);
        br.Ensure();
        diff = t ? Extend(br.Bits(t), t) : 0;
    }
    // Real predictors stay small; a hostile stream cannot push them far.
    int p = predictor_[id] + diff;
    predictor_[id] = p < -65536 ? -65536 : (p > 65536 ? 65536 : p);
    out[0] = Dequantise(predictor_[id], q[0]);

    int last = 0;
    // A coefficient whose code and magnitude bits both fit the look-up, or
    // the end of the block: 1 to go on, 0 at the end, -1 when broken.
    auto fastCode = [&](int32_t entry, int& k) __attribute__((always_inline)) {
        br.Skip(entry & 0xFF);
        const int run = (entry >> 8) & 0xFF;
        k += run;
        if (k > 63) return run == Huffman::kEndOfBlockRun ? 0 : -1;
        out[kZigZag[k]] = Dequantise(entry >> 16, q[k]);
        last = k;
        ++k;
        return 1;
    };
    for (int k = 1; k < 64;) {
        // A refill on every round, without a test (a mispredicted test costs
        // more): the 56 bits it leaves cover kCodesPerFill look-ups of at
        // most kLookupBits each, and, after all but the last, the 16 bits
        // the long-code path peeks at.
        br.Fill();
        constexpr int kCodesPerFill = 4;
        static_assert(56 - (kCodesPerFill - 1) * Huffman::kLookupBits >= 16);
        int go = 1, n = 0;
#pragma GCC unroll 4
        for (; n < kCodesPerFill; ++n) {
            e = ac.fast[br.Peek(Huffman::kLookupBits)];
            if (!(e & 0xFF)) break;
            go = fastCode(e, k);
            if (go <= 0 || k > 63) break;
        }
        if (go < 0) return -1;
        if (go == 0 || k > 63) break;
        if (n == kCodesPerFill) continue;
        int entry = SlowSymbol(ac, static_cast<int>(br.Peek(16)));
        if (!entry) return -1;
        br.Skip(entry >> 8);
        int r = (entry >> 4) & 15, s = entry & 15;
        if (s == 0) {
            if (r != 15) break;  // end of block
            k += 16;
            if (k > 64) return -1;
            continue;
        }
        k += r;
        if (k > 63 || s > 10) return -1;
        br.Ensure();
        out[kZigZag[k]] = Dequantise(Extend(br.Bits(s), s), q[k]);
        last = k;
        ++k;
    }
    return br.Exhausted() ? -1 : last;
}

// The scan's entry points.  The MCU loop and the colour packing are compiled
// into each whole, the block decoding into one function a kind, each with its
// kind's instructions: the plain ones in KJpgScanPlain.cpp, the wide ones in
// KJpgScanWide.cpp.
struct KJpgDecoder::Scan {
    static bool Plain(KJpgDecoder& d, BitReader& br, uint16_t* pixels, size_t pitch, int W, int H);
    JPG_WIDE_TARGET static bool Wide(KJpgDecoder& d, BitReader& br, uint16_t* pixels, size_t pitch, int W, int H);
    // The blocks of one MCU (count of them, of components ids[i]) decoded
    // and transformed into samples[i]; coef is all zero before and after.
    // false when the data is broken.
    template <bool kWide>
    [[gnu::always_inline]] static bool Mcu(KJpgDecoder& d, BitReader& reader, const int* ids, int count,
                                           uint8_t* const* samples, int32_t* coef) {
        using namespace jpgscan;
        // The reader's state lives in registers for the MCU.
        BitReader br = reader;
        KWriteBack<BitReader> writeBack(reader, br);
        for (int i = 0; i < count; ++i) {
            int last = d.DecodeBlock(br, ids[i], coef);
            if (last < 0) return false;
#if defined(JPG_AVX2_PATH)
            if constexpr (kWide) jpgscan::InverseDctAvx2(coef, last, samples[i]);
            else
#endif
                jpgscan::InverseDctPlain(coef, last, samples[i]);
            const Lanes32 zero = {};
            for (int k = 0; k < 64; k += 4) std::memcpy(coef + k, &zero, sizeof(zero));
        }
        return true;
    }
    static bool McuPlain(KJpgDecoder& d, BitReader& br, const int* ids, int count, uint8_t* const* samples,
                         int32_t* coef);
    JPG_WIDE_TARGET static bool McuWide(KJpgDecoder& d, BitReader& br, const int* ids, int count,
                                        uint8_t* const* samples, int32_t* coef);
};

template <bool k555, bool kWide>
[[gnu::always_inline]] inline bool KJpgDecoder::DecodeScan(BitReader& br, uint16_t* pixels, size_t pitch, int W,
                                                           int H) {
    using namespace jpgscan;
    alignas(32) int32_t coef[64];
    alignas(32) uint8_t ys[4][64], cbs[64], crs[64];
    // The offsets of eight chroma samples of each component.
    auto ChromaRow = [&](const uint8_t* cb, const uint8_t* cr) __attribute__((always_inline)) {
#if defined(__SSE2__)
        const jpgcolour::Chroma8 c = jpgcolour::Offsets(cb, cr);
        return ChromaSpan{c.red, c.green, c.blue};
#else
        ChromaSpan c;
        for (int x = 0; x < 8; ++x) {
            c.red[x] = redFromCr_[cr[x]];
            c.green[x] = static_cast<int16_t>(greenFromCb_[cb[x]] + greenFromCr_[cr[x]]);
            c.blue[x] = blueFromCb_[cb[x]];
        }
        return c;
#endif
    };
    // Decodes and transforms one block of component id into samples.
    for (int32_t& c : coef) c = 0;
    // The blocks of an MCU and where their samples go, by layout.
    static constexpr int kIds[3][6] = {{1}, {1, 1, 1, 1, 2, 3}, {1, 2, 3}};
    static constexpr int kCounts[3] = {1, 6, 3};
    uint8_t* const targets[3][6] = {{ys[0]}, {ys[0], ys[1], ys[2], ys[3], cbs, crs}, {ys[0], cbs, crs}};
    const int* ids = kIds[layout_];
    const int count = kCounts[layout_];
    uint8_t* const* samples = targets[layout_];
    ChromaSpan span{};
    const int mcu = (layout_ == 1) ? 16 : 8;
    for (int my = 0; my < H; my += mcu) {
        uint16_t* mcuRow = pixels + static_cast<size_t>(my) * pitch;
        for (int mx = 0; mx < W; mx += mcu) {
            bool decoded;
            if constexpr (kWide) decoded = Scan::McuWide(*this, br, ids, count, samples, coef);
            else decoded = Scan::McuPlain(*this, br, ids, count, samples, coef);
            if (!decoded) return false;
            if (layout_ == 0) {
                for (int y = 0; y < 8; ++y) {
                    uint16_t* row = mcuRow + y * pitch + mx;
                    const uint8_t* src = ys[0] + y * 8;
                    for (int x = 0; x < 8; ++x) row[x] = greyRamp_[src[x] >> 2];
                }
                continue;
            }
            if (layout_ == 2) {
                for (int y = 0; y < 8; ++y) {
                    const uint8_t* cb = cbs + y * 8;
                    const uint8_t* cr = crs + y * 8;
                    span = ChromaRow(cb, cr);
                    PackEight<k555>(mcuRow + y * pitch + mx, ys[0] + y * 8, span);
                }
                continue;
            }
            // 4:2:0: each chroma sample colours a 2x2 square of luma.  One
            // row of chroma serves two rows of pixels.
            for (int cy = 0; cy < 8; ++cy) {
                const uint8_t* cb = cbs + cy * 8;
                const uint8_t* cr = crs + cy * 8;
                // The row's eight offsets of each kind, each then spread
                // over the two pixels it colours.
                const ChromaSpan row = ChromaRow(cb, cr);
                const int y0 = cy * 2;
                const uint8_t* left = ys[(y0 >> 3) * 2];
                const uint8_t* right = ys[(y0 >> 3) * 2 + 1];
                for (int y = y0; y < y0 + 2; ++y)
                    PackSixteen<k555>(mcuRow + y * pitch + mx, left + (y & 7) * 8, right + (y & 7) * 8, row);
            }
        }
    }
    return true;
}
