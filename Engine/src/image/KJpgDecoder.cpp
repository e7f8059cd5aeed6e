#include "engine/KJpgDecoder.h"

#include <array>
#include <cmath>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "KJpgColour.h"
#include "platform/ByteReader.h"

namespace {

// Zig-zag index -> natural (row-major) position in the 8x8 block.
constexpr uint8_t kZigZag[64] = {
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
// term is one value.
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

#if defined(__x86_64__) && defined(__GNUC__)
#define JPG_AVX2_PATH 1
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
        else std::memcpy(&v[i], in + i * 8, sizeof(Lanes32x8));
    }
    Transform8(v);  // down the columns
    for (int i = 0; i < 8; ++i) m[i] = reinterpret_cast<__m256i>(v[i]);
    Transpose8(m);
    for (int i = 0; i < 8; ++i) v[i] = kLowQuarter && i >= 4 ? Lanes32x8{} : reinterpret_cast<Lanes32x8>(m[i]);
    v[0] += kRowBias;
    Transform8(v);  // along the rows: v[x] is sample x of every row
    for (int i = 0; i < 8; ++i) m[i] = _mm256_srai_epi32(reinterpret_cast<__m256i>(v[i]), kOutShift);
}

__attribute__((target("avx2"))) void InverseDctAvx2(const int32_t in[64], int last, uint8_t out[64]) {
    if (last == 0) {
        FillBlock(out, in[0]);
        return;
    }
    __m256i m[8];
    if (last <= 9) TransformRows<true>(in, m);
    else TransformRows<false>(in, m);
    Transpose8(m);
    // Saturating narrowing clamps on the way; the packs work within each
    // 128-bit half, the permute puts the rows' halves back together.
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    for (int y = 0; y < 8; y += 4) {
        const __m256i words01 = _mm256_packs_epi32(m[y], m[y + 1]);
        const __m256i words23 = _mm256_packs_epi32(m[y + 2], m[y + 3]);
        const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(words01, words23), order);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + y * 8), bytes);
    }
}
#endif

// The wide scan: AVX2 for the transform, BMI2's shifts for the bit reader.
bool HasWideScan() {
#if defined(JPG_AVX2_PATH)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
#else
    return false;
#endif
}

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

}  // namespace

// Reads the entropy-coded bits most significant first.  Past the end it
// yields zero bits; bits taken past the end are counted, so a truncated scan
// is noticed.  The data must be followed by KJpgDecoder::kScanPad readable
// zero bytes: the reader loads eight bytes at a time.
class KJpgDecoder::BitReader {
public:
    BitReader(const uint8_t* data, size_t size)
        : data_(data), size_(size), limitBits_(static_cast<uint64_t>(size) * 8 + 32) {}
    // At least 32 bits are waiting after this.
    [[gnu::always_inline]] void Ensure() {
        if (nbits_ < 32) Refill();
    }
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
        if (pos_ <= size_) {
            uint64_t word;
            std::memcpy(&word, data_ + pos_, 8);
            acc_ |= __builtin_bswap64(word) >> nbits_;
        }
        pos_ += static_cast<uint64_t>(take);
        nbits_ += take * 8;
    }
    const uint8_t* data_;
    uint64_t size_;
    uint64_t pos_ = 0;  // bytes loaded, counting the zeros past the end
    uint64_t acc_ = 0;
    int nbits_ = 0;
    uint64_t limitBits_;
};

KJpgDecoder::KJpgDecoder() {
    Init(0, 1);
    ResetTables();
}

int KJpgDecoder::Init(int is555, int vectorised) {
    is555_ = is555 != 0;
    wide_ = vectorised != 0;
    for (int i = 0; i < 64; ++i) {
        if (is555_) {
            uint16_t l = static_cast<uint16_t>(i >> 1);
            greyRamp_[i] = static_cast<uint16_t>((l << 10) | (l << 5) | l);
        } else {
            greyRamp_[i] = static_cast<uint16_t>(((i >> 1) << 11) | (i << 5) | (i >> 1));
        }
    }
    // Colour works on 7-bit channels: luma / 2 plus a chroma offset, clamped.
    for (int s = 0; s < 256; ++s) {
        redFromCr_[s] = jpgcolour::Offset(s, jpgcolour::kRedFromCr);
        greenFromCb_[s] = jpgcolour::Offset(s, jpgcolour::kGreenFromCb);
        greenFromCr_[s] = jpgcolour::Offset(s, jpgcolour::kGreenFromCr);
        blueFromCb_[s] = jpgcolour::Offset(s, jpgcolour::kBlueFromCb);
    }
    return 1;
}

void KJpgDecoder::ResetTables() {
    for (int i = 0; i < 4; ++i) {
        quantDefined_[i] = false;
        dc_[i].defined = false;
        ac_[i].defined = false;
    }
    parsed_ = false;
    // A small buffer is kept for the next picture; a big one goes.
    if (scanCapacity_ > kKeptScanBytes) {
        scan_.reset();
        scanCapacity_ = 0;
    }
    scanBytes_ = 0;
}

bool KJpgDecoder::ReadSOF0(const uint8_t* seg, size_t len) {
    plat::ByteReader r(seg, len);
    r.u8();  // precision: 8 bits assumed
    int height = r.u16be();
    int width = r.u16be();
    int count = r.u8();
    if (!r.ok() || count < 1 || count > 3 || width == 0 || height == 0) return false;
    for (auto& c : comp_) c = Component{};
    for (int i = 0; i < count; ++i) {
        int id = r.u8();
        int samp = r.u8();
        int tq = r.u8();
        if (!r.ok() || id < 1 || id > 3) return false;
        int h = samp >> 4, v = samp & 15;
        if (h < 1 || h > 2 || v < 1 || v > 2) return false;
        comp_[id].h = h;
        comp_[id].v = v;
        comp_[id].tq = tq & 3;
        comp_[id].present = true;
    }
    width_ = width;
    height_ = height;
    compCount_ = count;
    haveFrame_ = true;
    return true;
}

bool KJpgDecoder::ReadDHT(const uint8_t* seg, size_t len) {
    plat::ByteReader r(seg, len);
    while (r.ok() && !r.atEnd()) {
        int tc = r.u8();
        uint8_t counts[16];
        if (!r.bytes(counts, 16)) return false;
        int total = 0;
        for (int i = 0; i < 16; ++i) total += counts[i];
        if (total > 256) return false;
        Huffman& h = (tc & 0x10) ? ac_[tc & 3] : dc_[tc & 3];
        if (h.defined) return false;  // each table once per file
        if (!r.bytes(h.symbols, static_cast<size_t>(total))) return false;
        // Canonical codes, shortest first.
        int code = 0, k = 0;
        for (int l = 1; l <= 16; ++l) {
            if (counts[l - 1]) {
                h.valptr[l] = k;
                h.mincode[l] = code;
                code += counts[l - 1];
                k += counts[l - 1];
                if (code > (1 << l)) return false;  // more codes than the length holds
                h.maxcode[l] = code - 1;
            } else {
                h.maxcode[l] = -1;
            }
            code <<= 1;
        }
        h.maxcode[17] = 0x7FFFFFFF;
        // Codes of up to kLookupBits bits are found with one table look-up:
        // entry = length << 8 | symbol, 0 for a longer code.
        std::memset(h.lookup, 0, sizeof(h.lookup));
        for (int l = 1; l <= Huffman::kLookupBits; ++l) {
            if (h.maxcode[l] < 0) continue;
            for (int code = h.mincode[l]; code <= h.maxcode[l]; ++code) {
                uint16_t entry = static_cast<uint16_t>((l << 8) | h.symbols[(h.valptr[l] + code - h.mincode[l]) & 0xFF]);
                int shift = Huffman::kLookupBits - l;
                for (int fill = 0; fill < (1 << shift); ++fill) h.lookup[(code << shift) | fill] = entry;
            }
        }
        // The fast entries: a DC symbol is a magnitude size of at most 11,
        // an AC symbol is run << 4 | size.  An AC entry holds the run rather
        // than the symbol, for a coefficient (size not 0) and for the end of
        // block (as a run of kEndOfBlockRun, past any block's end); the run
        // of sixteen zeros takes the look-up.
        const bool dcTable = (tc & 0x10) == 0;
        std::memset(h.fast, 0, sizeof(h.fast));
        for (int i = 0; i < (1 << Huffman::kLookupBits); ++i) {
            uint16_t entry = h.lookup[i];
            if (!entry) continue;
            int len = entry >> 8, symbol = entry & 0xFF;
            if (dcTable && symbol > 11) continue;
            int size = dcTable ? symbol : (symbol & 15);
            if (!dcTable && symbol == 0) {
                h.fast[i] = (Huffman::kEndOfBlockRun << 8) | len;
                continue;
            }
            if (!dcTable && size == 0) continue;
            if (len + size > Huffman::kLookupBits) continue;
            int value = 0;
            if (size) {
                int bits = (i >> (Huffman::kLookupBits - len - size)) & ((1 << size) - 1);
                value = Extend(bits, size);
            }
            const int middle = dcTable ? symbol : symbol >> 4;
            h.fast[i] = static_cast<int32_t>(static_cast<uint32_t>(value) << 16) | (middle << 8) | (len + size);
        }
        h.defined = true;
    }
    return r.ok();
}

bool KJpgDecoder::ReadDQT(const uint8_t* seg, size_t len) {
    plat::ByteReader r(seg, len);
    while (r.ok() && !r.atEnd()) {
        int pq = r.u8();
        int n = pq & 3;
        // Stored in zig-zag order; each entry takes the transform's scale
        // factors of its position.
        static const auto scale = [] {
            std::array<double, 64> t{};
            const double pi = 3.14159265358979323846;
            for (int k = 0; k < 64; ++k) {
                int u = kZigZag[k] & 7, v = kZigZag[k] >> 3;
                double su = u ? std::sqrt(2.0) * std::cos(u * pi / 16) : 1.0;
                double sv = v ? std::sqrt(2.0) * std::cos(v * pi / 16) : 1.0;
                t[k] = su * sv * (1 << (kScaleBits + kQuantFracBits));
            }
            return t;
        }();
        for (int k = 0; k < 64; ++k) {
            int v = (pq & 0x10) ? r.u16be() : r.u8();
            // At most 65535 * 1.93 * 2^11 < 2^28.
            quant_[n][k] = static_cast<int32_t>(std::lround(v * scale[k]));
        }
        if (!r.ok()) return false;
        quantDefined_[n] = true;
    }
    return r.ok();
}

bool KJpgDecoder::ReadSOS(const uint8_t* seg, size_t len) {
    plat::ByteReader r(seg, len);
    int count = r.u8();
    if (!r.ok() || !haveFrame_ || count != compCount_) return false;
    for (int i = 0; i < count; ++i) {
        int id = r.u8();
        int tables = r.u8();
        if (!r.ok() || id < 1 || id > 3 || !comp_[id].present) return false;
        comp_[id].td = (tables >> 4) & 3;
        comp_[id].ta = tables & 3;
    }
    return true;
}

int KJpgDecoder::ParseHeader(const uint8_t* data, size_t size, JPG_IMAGE_DESC* desc) {
    ResetTables();
    haveFrame_ = false;
    if (!data || !desc || size < 2 || data[0] != 0xFF || data[1] != 0xD8) return 0;
    size_t pos = 2;
    for (;;) {
        while (pos < size && data[pos] != 0xFF) ++pos;
        while (pos < size && data[pos] == 0xFF) ++pos;
        if (pos >= size) return 0;
        uint8_t marker = data[pos++];
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0xD8) continue;
        if (marker == 0xD9 || marker == 0xDD) return 0;
        if (size - pos < 2) return 0;
        size_t segLen = (static_cast<size_t>(data[pos]) << 8) | data[pos + 1];
        if (segLen < 2 || segLen > size - pos) return 0;
        const uint8_t* seg = data + pos + 2;
        size_t body = segLen - 2;
        pos += segLen;
        bool ok = true;
        switch (marker) {
            case 0xC0: ok = ReadSOF0(seg, body); break;
            case 0xC4: ok = ReadDHT(seg, body); break;
            case 0xDB: ok = ReadDQT(seg, body); break;
            case 0xDA: ok = ReadSOS(seg, body); break;
            default: break;  // APPn, COM and every other frame kind are skipped
        }
        if (!ok) return 0;
        if (marker == 0xDA) break;
    }

    const Component& y = comp_[1];
    if (!y.present) return 0;
    if (compCount_ == 1) {
        // One component: the scan holds one block per 8x8 pixels whatever the
        // sampling factors say.
        layout_ = 0;
    } else if (compCount_ == 3) {
        if (y.h != y.v) return 0;
        if (comp_[2].h != 1 || comp_[2].v != 1 || comp_[3].h != 1 || comp_[3].v != 1) return 0;
        layout_ = (y.h == 2) ? 1 : 2;
    } else {
        return 0;
    }
    // Every table the scan refers to must exist.
    for (int id = 1; id <= compCount_; ++id) {
        const Component& c = comp_[id];
        if (!quantDefined_[c.tq] || !dc_[c.td].defined || !ac_[c.ta].defined) return 0;
    }
    int mcu = (layout_ == 1) ? 16 : 8;
    int64_t w = (static_cast<int64_t>(width_) + mcu - 1) / mcu * mcu;
    int64_t h = (static_cast<int64_t>(height_) + mcu - 1) / mcu * mcu;
    if (w * h > kMaxPixels) return 0;

    // The entropy-coded data with the byte stuffing removed, up to the
    // first marker, then the zero padding the bit reader relies on.
    const size_t need = size - pos + kScanPad;
    if (scanCapacity_ < need) {
        scan_.reset();
        scanCapacity_ = 0;
        scan_.reset(new (std::nothrow) uint8_t[need]);
        if (!scan_) return 0;
        scanCapacity_ = need;
    }
    uint8_t* out = scan_.get();
    size_t n = 0;
    while (pos < size) {
        const void* ff = std::memchr(data + pos, 0xFF, size - pos);
        size_t run = ff ? static_cast<size_t>(static_cast<const uint8_t*>(ff) - (data + pos)) : size - pos;
        std::memcpy(out + n, data + pos, run);
        n += run;
        pos += run;
        if (pos >= size || pos + 1 >= size) break;
        uint8_t next = data[pos + 1];
        if (next == 0x00) {
            out[n++] = 0xFF;
            pos += 2;
        } else if (next == 0xFF) {
            pos += 2;
        } else {
            break;
        }
    }
    std::memset(out + n, 0, kScanPad);
    scanBytes_ = n;
    desc->layout = layout_;
    desc->width = static_cast<int32_t>(w);
    desc->height = static_cast<int32_t>(h);
    parsed_ = true;
    return 1;
}

namespace {

// A symbol whose code is longer than the look-up: codes of each length are
// compared in turn.  Given the next 16 bits: length << 8 | symbol, or 0 when
// no code matches.
template <typename Huffman>
int SlowSymbol(const Huffman& h, int bits) {
    uint16_t entry = h.lookup[bits >> (16 - Huffman::kLookupBits)];
    if (entry) return entry;
    for (int l = Huffman::kLookupBits + 1; l <= 16; ++l) {
        int code = bits >> (16 - l);
        if (h.maxcode[l] >= 0 && code <= h.maxcode[l] && code >= h.mincode[l])
            return (l << 8) | h.symbols[(h.valptr[l] + code - h.mincode[l]) & 0xFF];
    }
    return 0;
}

}  // namespace

[[gnu::always_inline]] inline int KJpgDecoder::DecodeBlock(BitReader& reader, int id, int32_t out[64]) {
    // The reader's state lives in registers for the block.
    BitReader br = reader;
    struct WriteBack {
        BitReader& to;
        const BitReader& from;
        ~WriteBack() { to = from; }
    } writeBack{reader, br};
    const Component& c = comp_[id];
    const int32_t* q = quant_[c.tq];
    const Huffman& dc = dc_[c.td];
    const Huffman& ac = ac_[c.ta];

    br.Ensure();
    int diff;
    int32_t e = dc.fast[br.Peek(Huffman::kLookupBits)];
    if (e) {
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
    for (int k = 1; k < 64;) {
        br.Ensure();
        e = ac.fast[br.Peek(Huffman::kLookupBits)];
        if (e) {
            // A coefficient whose code and magnitude bits both fit the
            // look-up (its size is below 10), or the end of the block.
            br.Skip(e & 0xFF);
            const int run = (e >> 8) & 0xFF;
            k += run;
            if (k > 63) {
                if (run == Huffman::kEndOfBlockRun) break;
                return -1;
            }
            out[kZigZag[k]] = Dequantise(e >> 16, q[k]);
            last = k;
            ++k;
            continue;
        }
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
// kind's instructions.
#if defined(JPG_AVX2_PATH)
#define JPG_WIDE_TARGET __attribute__((target("avx2,bmi,bmi2")))
#else
#define JPG_WIDE_TARGET
#endif
struct KJpgDecoder::Scan {
    static bool Plain(KJpgDecoder& d, BitReader& br, uint16_t* pixels, size_t pitch, int W, int H);
    JPG_WIDE_TARGET static bool Wide(KJpgDecoder& d, BitReader& br, uint16_t* pixels, size_t pitch, int W, int H);
    // The blocks of one MCU (count of them, of components ids[i]) decoded
    // and transformed into samples[i]; coef is all zero before and after.
    // false when the data is broken.
    template <bool kWide>
    [[gnu::always_inline]] static bool Mcu(KJpgDecoder& d, BitReader& reader, const int* ids, int count,
                                           uint8_t* const* samples, int32_t* coef) {
        // The reader's state lives in registers for the MCU.
        BitReader br = reader;
        struct WriteBack {
            BitReader& to;
            const BitReader& from;
            ~WriteBack() { to = from; }
        } writeBack{reader, br};
        for (int i = 0; i < count; ++i) {
            int last = d.DecodeBlock(br, ids[i], coef);
            if (last < 0) return false;
#if defined(JPG_AVX2_PATH)
            if (kWide) InverseDctAvx2(coef, last, samples[i]);
            else
#endif
                InverseDctPlain(coef, last, samples[i]);
            const Lanes32 zero = {};
            for (int k = 0; k < 64; k += 4) std::memcpy(coef + k, &zero, sizeof(zero));
        }
        return true;
    }
    static bool McuPlain(KJpgDecoder& d, BitReader& br, const int* ids, int count, uint8_t* const* samples,
                         int32_t* coef) {
        return Mcu<false>(d, br, ids, count, samples, coef);
    }
    JPG_WIDE_TARGET static bool McuWide(KJpgDecoder& d, BitReader& br, const int* ids, int count,
                                        uint8_t* const* samples, int32_t* coef) {
        return Mcu<true>(d, br, ids, count, samples, coef);
    }
};

template <bool k555, bool kWide>
[[gnu::always_inline]] inline bool KJpgDecoder::DecodeScan(BitReader& br, uint16_t* pixels, size_t pitch, int W,
                                                           int H) {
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
            if (!(kWide ? Scan::McuWide(*this, br, ids, count, samples, coef)
                        : Scan::McuPlain(*this, br, ids, count, samples, coef)))
                return false;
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

bool KJpgDecoder::Scan::Plain(KJpgDecoder& d, BitReader& br, uint16_t* pixels, size_t pitch, int W, int H) {
    return d.is555_ ? d.DecodeScan<true, false>(br, pixels, pitch, W, H)
                    : d.DecodeScan<false, false>(br, pixels, pitch, W, H);
}

JPG_WIDE_TARGET bool KJpgDecoder::Scan::Wide(KJpgDecoder& d, BitReader& br, uint16_t* pixels, size_t pitch, int W,
                                             int H) {
    return d.is555_ ? d.DecodeScan<true, true>(br, pixels, pitch, W, H)
                    : d.DecodeScan<false, true>(br, pixels, pitch, W, H);
}

int KJpgDecoder::Decode(uint16_t* pixels, size_t pixelCount, int pitchBytes, const JPG_IMAGE_DESC* desc) {
    if (!parsed_) return 0;
    parsed_ = false;  // the decode uses up the parse, whatever happens
    struct Release {
        KJpgDecoder* d;
        ~Release() { d->ResetTables(); }
    } release{this};
    if (!pixels || !desc || desc->width <= 0 || desc->height <= 0) return 0;
    const int W = desc->width, H = desc->height;
    const size_t pitch = pitchBytes > 0 ? static_cast<size_t>(pitchBytes) / 2 : static_cast<size_t>(W);
    if (pitch < static_cast<size_t>(W) || pitch * (H - 1) + W > pixelCount) return 0;
    if (desc->layout != layout_) return 0;

    predictor_[1] = predictor_[2] = predictor_[3] = 0;
    BitReader br(scan_.get(), scanBytes_);
    static const bool wideScan = HasWideScan();
    const bool ok = wide_ && wideScan ? Scan::Wide(*this, br, pixels, pitch, W, H)
                                      : Scan::Plain(*this, br, pixels, pitch, W, H);
    return ok ? 1 : 0;
}

namespace {
KJpgDecoder& ProcessDecoder() {
    static KJpgDecoder decoder;
    return decoder;
}
}  // namespace

int jpg_decoder_init(int is555, int vectorised) { return ProcessDecoder().Init(is555, vectorised); }

int jpg_parse_header(const uint8_t* data, size_t size, JPG_IMAGE_DESC* desc) {
    return ProcessDecoder().ParseHeader(data, size, desc);
}

int jpg_decode_image(uint16_t* pixels, size_t pixelCount, JPG_IMAGE_DESC* desc) {
    return ProcessDecoder().Decode(pixels, pixelCount, 0, desc);
}

int jpg_decode_image_pitch(uint16_t* pixels, size_t pixelCount, int pitchBytes, JPG_IMAGE_DESC* desc) {
    return ProcessDecoder().Decode(pixels, pixelCount, pitchBytes, desc);
}
