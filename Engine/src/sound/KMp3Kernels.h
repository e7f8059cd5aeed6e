// The transforms' kernels, written once for vectors of any width: each
// processor kind's entry points instantiate them in a file of their own
// (KMp3Imdct*.cpp, KMp3Synth*.cpp), so every kind compiles apart from the
// others.  Internal to the transforms; only those files include it.
//
// Subbands of one block kind are transformed several at a time in the lanes
// of a vector, and the matrixing takes several time slots at a time the same
// way: eight on x86 processors with AVX2 (the same code compiled for it,
// chosen once at run time), four elsewhere.  Every lane goes through the
// same operations in the same order, so the results are the same bits
// either way.
#pragma once

#include <algorithm>
#include <cstring>

#include "KMp3Transforms.h"

// A file that includes this header for one processor kind defines
// MP3_KERNEL_TARGET first as that kind's target attribute: every kernel
// below then compiles for it (they all have internal linkage, so each file
// keeps its own copies).
#ifndef MP3_KERNEL_TARGET
#define MP3_KERNEL_TARGET
#endif
#if defined(__GNUC__) || defined(__clang__)
#define MP3_INLINE inline __attribute__((always_inline)) MP3_KERNEL_TARGET
#define MP3_HIDDEN __attribute__((visibility("hidden")))
#if defined(__x86_64__) || defined(__i386__)
#define MP3_AVX2_PATH 1
#define MP3_AVX2_TARGET __attribute__((target("avx2")))
#endif
#else
#define MP3_INLINE inline
#define MP3_HIDDEN
#endif

namespace mp3 {

// The constant tables of the transforms.
struct Consts {
    // 1 / (2 cos(pi (2k + 1) / 2N)) for N = 32, 16, 8, 4, 2 at offset 32 - N.
    float lee[31];
    // exp(-i pi k / 18), exp(-2 pi i k2 n1 / 9) for k2, n1 in 1..2, and
    // exp(-i pi (n + 1/4) / 18).
    float preC[9], preS[9];
    float twC[3][3], twS[3][3];
    float postC[9], postS[9];
    // The same for the DCT-IV of size 6: exp(-i pi k / 6), exp(-i pi (n + 1/4) / 6).
    float pre6C[3], pre6S[3], post6C[3], post6S[3];
    float window[4][36];
    alignas(32) float synthD[512];

    // Fills every table.
    void Build();
};

// The tables: built when the kernels are first chosen, which every transform
// does before its kernel runs; read only after that.  Hidden from outside
// the library, so that the kernels reach it at a fixed distance rather than
// through a pointer.
extern MP3_HIDDEN Consts g_consts;

// The kernels of each processor kind, plain (SSE2 on x86) and AVX2, each
// set in the file that compiles it.
using ImdctFn = void (*)(const float* xr, int windowType, int longSubbands, int used, float* overlap, float* out);
using SynthFn = void (*)(SynthState& st, const float* in, int slots, float* pcm);
extern const ImdctFn kImdctPlain;
extern const SynthFn kSynthesisePlain;
#ifdef MP3_AVX2_PATH
extern const ImdctFn kImdctAvx2;
extern const SynthFn kSynthesiseAvx2;
#endif

// Subbands [sb0, sb0 + count) of a granule whose long blocks end among
// them, one at a time: the same code for every kind (mixed blocks are rare).
void MixedSubbands(const float* xr, int sb0, int count, int longSubbands, const float* win, float* overlap,
                   float* out);

namespace {

// Vectors of eight and of four floats, one subband (or one time slot) a
// lane: the wide path takes eight lanes, the plain one four (whole SSE2
// registers; eight-float vectors there would go in pairs and spill).
#if defined(__GNUC__) || defined(__clang__)
// Every function taking or giving a V8 is inlined, so the calling convention
// of 32-byte vectors without AVX does not matter here.
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wunknown-warning-option"
#endif
#pragma GCC diagnostic ignored "-Wpsabi"
typedef float V8 __attribute__((vector_size(32)));
typedef float V4 __attribute__((vector_size(16)));
// Loads and stores at an address that is a multiple of the vector's size.
template <class V>
MP3_INLINE V LoadA(const float* p) {
    V v;
    std::memcpy(&v, __builtin_assume_aligned(p, sizeof(V)), sizeof v);
    return v;
}
template <class V>
MP3_INLINE void StoreA(float* p, const V& v) {
    std::memcpy(__builtin_assume_aligned(p, sizeof(V)), &v, sizeof v);
}
// The 4 x 4 block of a[0..3] turned: o[i] lane j = a[j] lane i.
MP3_INLINE void Turn4(const V4* a, V4* o) {
    const V4 t0 = __builtin_shufflevector(a[0], a[1], 0, 4, 1, 5);
    const V4 t1 = __builtin_shufflevector(a[0], a[1], 2, 6, 3, 7);
    const V4 t2 = __builtin_shufflevector(a[2], a[3], 0, 4, 1, 5);
    const V4 t3 = __builtin_shufflevector(a[2], a[3], 2, 6, 3, 7);
    o[0] = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
    o[1] = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
    o[2] = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
    o[3] = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
}
// Four columns of eight rows: out[i] lane j = rows[j][i].  Each row is read
// whole and the 4 x 4 blocks turned with shuffles: filling a vector lane by
// lane through memory would stall every load behind eight narrow stores.
MP3_INLINE void Columns4(const float* const* rows, V8* out) {
    V4 r[8];
    for (int j = 0; j < 8; ++j) std::memcpy(&r[j], rows[j], sizeof r[j]);
    V4 lo[4], hi[4];
    Turn4(r, lo);
    Turn4(r + 4, hi);
    // The halves joined as bytes: a shuffle to eight lanes would go lane by
    // lane on a processor without 32-byte vectors.
    for (int i = 0; i < 4; ++i) {
        std::memcpy(&out[i], &lo[i], sizeof lo[i]);
        std::memcpy(reinterpret_cast<char*>(&out[i]) + sizeof lo[i], &hi[i], sizeof hi[i]);
    }
}
// The same for four rows.
MP3_INLINE void Columns4(const float* const* rows, V4* out) {
    V4 r[4];
    for (int j = 0; j < 4; ++j) std::memcpy(&r[j], rows[j], sizeof r[j]);
    Turn4(r, out);
}
#else
template <int N>
struct VecN {
    float f[N];
    VecN operator+(const VecN& o) const { VecN r; for (int i = 0; i < N; ++i) r.f[i] = f[i] + o.f[i]; return r; }
    VecN operator-(const VecN& o) const { VecN r; for (int i = 0; i < N; ++i) r.f[i] = f[i] - o.f[i]; return r; }
    VecN operator*(const VecN& o) const { VecN r; for (int i = 0; i < N; ++i) r.f[i] = f[i] * o.f[i]; return r; }
    VecN operator*(float k) const { VecN r; for (int i = 0; i < N; ++i) r.f[i] = f[i] * k; return r; }
    VecN operator-() const { VecN r; for (int i = 0; i < N; ++i) r.f[i] = -f[i]; return r; }
    VecN& operator+=(const VecN& o) { return *this = *this + o; }
    VecN& operator-=(const VecN& o) { return *this = *this - o; }
};
using V8 = VecN<8>;
using V4 = VecN<4>;
template <class V>
inline V LoadA(const float* p) { V v; std::memcpy(v.f, p, sizeof v.f); return v; }
template <class V>
inline void StoreA(float* p, const V& v) { std::memcpy(p, v.f, sizeof v.f); }
template <int N>
inline void Columns4(const float* const* rows, VecN<N>* out) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < N; ++j) out[i].f[j] = rows[j][i];
}
#endif

// Lanes of a vector.
template <class V>
constexpr int kLanes = static_cast<int>(sizeof(V) / sizeof(float));

// A vector of 1, -1, 1, -1, ...: the sign change of the odd subbands.
template <class V>
MP3_INLINE V Flip() {
    static constexpr float kSigns[8] = {1.0f, -1.0f, 1.0f, -1.0f, 1.0f, -1.0f, 1.0f, -1.0f};
    V v;
    std::memcpy(&v, kSigns, sizeof v);
    return v;
}

// The 18 lines of as many subbands from p as V has lanes (18 floats a
// subband), one subband a lane: x[k] lane j = p[18 j + k].
template <class V>
MP3_INLINE void Lines(const float* p, V* x) {
    constexpr int L = kLanes<V>;
    const float* rows[L];
    for (int j = 0; j < L; ++j) rows[j] = p + 18 * j;
    for (int k = 0; k < 16; k += 4) {
        Columns4(rows, x + k);
        for (int j = 0; j < L; ++j) rows[j] += 4;
    }
    // Lines 14..17 again, of which 16 and 17 are kept.
    V last[4];
    for (int j = 0; j < L; ++j) rows[j] -= 2;
    Columns4(rows, last);
    x[16] = last[2];
    x[17] = last[3];
}

// ------------------------------------------------------------ DCT-IV 18 ----

template <class T>
struct Cx {
    T r, i;
};

template <class T>
MP3_INLINE void Dft3(const Cx<T>& a0, const Cx<T>& a1, const Cx<T>& a2, Cx<T>& x0, Cx<T>& x1, Cx<T>& x2) {
    constexpr float h = 0.86602540378443865f;  // sqrt(3) / 2
    const T sr = a1.r + a2.r, si = a1.i + a2.i;
    const T dr = a1.r - a2.r, di = a1.i - a2.i;
    const T mr = a0.r - sr * 0.5f, mi = a0.i - si * 0.5f;
    x0 = {a0.r + sr, a0.i + si};
    x1 = {mr + di * h, mi - dr * h};
    x2 = {mr - di * h, mi + dr * h};
}

// z[n] = sum x[k] cos(pi / 18 (n + 1/2)(k + 1/2)), n, k < 18.
template <class T>
MP3_INLINE void Dct4x18(const T* x, T* z, const Consts& c) {
    Cx<T> u[9];
    for (int k = 0; k < 9; ++k) {
        const T re = x[2 * k], im = x[17 - 2 * k];
        u[k] = {re * c.preC[k] + im * c.preS[k], im * c.preC[k] - re * c.preS[k]};
    }
    Cx<T> a[3][3];  // [k2][n1]
    for (int k2 = 0; k2 < 3; ++k2) Dft3(u[k2], u[3 + k2], u[6 + k2], a[k2][0], a[k2][1], a[k2][2]);
    for (int k2 = 1; k2 < 3; ++k2)
        for (int n1 = 1; n1 < 3; ++n1) {
            const Cx<T> v = a[k2][n1];
            const float C = c.twC[k2][n1], S = c.twS[k2][n1];
            a[k2][n1] = {v.r * C + v.i * S, v.i * C - v.r * S};
        }
    Cx<T> X[9];
    for (int n1 = 0; n1 < 3; ++n1) Dft3(a[0][n1], a[1][n1], a[2][n1], X[n1], X[n1 + 3], X[n1 + 6]);
    for (int n = 0; n < 9; ++n) {
        const float C = c.postC[n], S = c.postS[n];
        z[2 * n] = X[n].r * C + X[n].i * S;
        z[17 - 2 * n] = X[n].r * S - X[n].i * C;
    }
}

// z[n] = sum x[k] cos(pi / 6 (n + 1/2)(k + 1/2)), n, k < 6: the same scheme
// around a 3-point DFT.
template <class T>
MP3_INLINE void Dct4x6(const T* x, T* z, const Consts& c) {
    Cx<T> u[3];
    for (int k = 0; k < 3; ++k) {
        const T re = x[2 * k], im = x[5 - 2 * k];
        u[k] = {re * c.pre6C[k] + im * c.pre6S[k], im * c.pre6C[k] - re * c.pre6S[k]};
    }
    Cx<T> X[3];
    Dft3(u[0], u[1], u[2], X[0], X[1], X[2]);
    for (int n = 0; n < 3; ++n) {
        const float C = c.post6C[n], S = c.post6S[n];
        z[2 * n] = X[n].r * C + X[n].i * S;
        z[5 - 2 * n] = X[n].r * S - X[n].i * C;
    }
}

// ------------------------------------------------------------ DCT-II 32 ----

// out[m] = sum in[k] cos(pi m (2k + 1) / 2N), for floats or for the lanes
// of a vector (the same operations in the same order in every lane).
template <int N, class T>
struct Dct2 {
    MP3_INLINE static void Run(const T* in, T* out, const float* lee) {
        constexpr int H = N / 2;
        T a[H], b[H], A[H], B[H];
        const float* c = lee + (32 - N);
        for (int k = 0; k < H; ++k) {
            a[k] = in[k] + in[N - 1 - k];
            b[k] = (in[k] - in[N - 1 - k]) * c[k];
        }
        Dct2<H, T>::Run(a, A, lee);
        Dct2<H, T>::Run(b, B, lee);
        for (int m = 0; m < H - 1; ++m) {
            out[2 * m] = A[m];
            out[2 * m + 1] = B[m] + B[m + 1];
        }
        out[N - 2] = A[H - 1];
        out[N - 1] = B[H - 1];
    }
};

template <class T>
struct Dct2<1, T> {
    MP3_INLINE static void Run(const T* in, T* out, const float*) { out[0] = in[0]; }
};

// One subband with a long window; overlap and out with a stride of 32.
MP3_INLINE void LongBlock(const float* x, const float* win, float* overlap, float* out, bool invert, const Consts& c) {
    float z[18];
    Dct4x18(x, z, c);
    // The 36 outputs are z[9..17], -z[17..0], -z[0..8].
    float y[18];
    for (int i = 0; i < 9; ++i) y[i] = z[9 + i] * win[i] + overlap[i * 32];
    for (int i = 9; i < 18; ++i) y[i] = overlap[i * 32] - z[26 - i] * win[i];
    for (int i = 0; i < 9; ++i) overlap[i * 32] = -z[8 - i] * win[18 + i];
    for (int i = 9; i < 18; ++i) overlap[i * 32] = -z[i - 9] * win[18 + i];
    if (invert)
        for (int i = 1; i < 18; i += 2) y[i] = -y[i];
    for (int i = 0; i < 18; ++i) out[i * 32] = y[i];
}

// A lane's worth of subbands from sb0 (a multiple of the lanes) with a long
// window.
template <class V>
MP3_INLINE void LongBlocksN(const float* xr, int sb0, const float* win, float* overlap, float* out) {
    const Consts& c = g_consts;
    V x[18];
    Lines(xr + 18 * sb0, x);
    V z[18];
    Dct4x18(x, z, c);
    const V flip = Flip<V>();
    float* o = overlap + sb0;
    float* q = out + sb0;
    for (int i = 0; i < 18; ++i) {
        const V prev = LoadA<V>(o + i * 32);
        V y = i < 9 ? z[9 + i] * win[i] + prev : prev - z[26 - i] * win[i];
        StoreA<V>(o + i * 32, i < 9 ? -z[8 - i] * win[18 + i] : -z[i - 9] * win[18 + i]);
        if (i & 1) y = y * flip;
        StoreA<V>(q + i * 32, y);
    }
}

// Three short blocks (lines interleaved x[3k + w]) after the samples prev
// kept from the last granule: y gets the 18 samples, next those to keep.
template <class T>
MP3_INLINE void ShortBlocks(const T* x, const T* prev, T* y, T* next, const Consts& c) {
    T acc[36] = {};
    const float* win = c.window[2];
    for (int w = 0; w < 3; ++w) {
        T in[6], z[6];
        for (int k = 0; k < 6; ++k) in[k] = x[3 * k + w];
        Dct4x6(in, z, c);
        // The 12 outputs are z[3..5], -z[5..0], -z[0..2].
        T* aw = acc + 6 + 6 * w;
        for (int i = 0; i < 3; ++i) aw[i] += z[3 + i] * win[i];
        for (int i = 3; i < 9; ++i) aw[i] -= z[8 - i] * win[i];
        for (int i = 9; i < 12; ++i) aw[i] -= z[i - 9] * win[i];
    }
    for (int i = 0; i < 18; ++i) {
        y[i] = acc[i] + prev[i];
        next[i] = acc[18 + i];
    }
}

// One subband of short blocks; overlap and out with a stride of 32.
MP3_INLINE void ShortBlock(const float* x, float* overlap, float* out, bool invert, const Consts& c) {
    float prev[18], y[18], next[18];
    for (int i = 0; i < 18; ++i) prev[i] = overlap[i * 32];
    ShortBlocks(x, prev, y, next, c);
    for (int i = 0; i < 18; ++i) {
        overlap[i * 32] = next[i];
        out[i * 32] = (invert && (i & 1)) ? -y[i] : y[i];
    }
}

// A lane's worth of subbands of short blocks from sb0 (a multiple of the
// lanes).
template <class V>
MP3_INLINE void ShortBlocksN(const float* xr, int sb0, float* overlap, float* out) {
    const Consts& c = g_consts;
    V x[18], prev[18], y[18], next[18];
    Lines(xr + 18 * sb0, x);
    for (int i = 0; i < 18; ++i) prev[i] = LoadA<V>(overlap + i * 32 + sb0);
    ShortBlocks(x, prev, y, next, c);
    const V flip = Flip<V>();
    for (int i = 0; i < 18; ++i) {
        StoreA<V>(overlap + i * 32 + sb0, next[i]);
        StoreA<V>(out + i * 32 + sb0, (i & 1) ? y[i] * flip : y[i]);
    }
}

// Subbands as many at a time as V has lanes.  The entry point itself (its
// address is the kind's kernel), so that no caller optimises it again.
template <class V>
MP3_KERNEL_TARGET void ImdctBody(const float* xr, int windowType, int longSubbands, int used, float* overlap, float* out) {
    constexpr int L = kLanes<V>;
    const Consts& c = g_consts;
    const float* win = c.window[windowType & 3];
    // Silent subbands are transformed up to the next multiple of 8 on every
    // path, so that even the signs of the zeros kept are those of the
    // widest.
    const int transformed = (used + 7) & ~7;
    for (int sb0 = 0; sb0 < 32; sb0 += L) {
        if (sb0 >= transformed) {
            // Only the tails of the previous granule are left.
            const V flip = Flip<V>();
            const V zero = {};
            for (int i = 0; i < 18; ++i) {
                V y = LoadA<V>(overlap + i * 32 + sb0);
                if (i & 1) y = y * flip;
                StoreA<V>(out + i * 32 + sb0, y);
                StoreA<V>(overlap + i * 32 + sb0, zero);
            }
            continue;
        }
        if (sb0 + L <= longSubbands) {
            LongBlocksN<V>(xr, sb0, win, overlap, out);
            continue;
        }
        if (sb0 >= longSubbands) {
            ShortBlocksN<V>(xr, sb0, overlap, out);
            continue;
        }
        MixedSubbands(xr, sb0, L, longSubbands, win, overlap, out);
    }
}

// The matrixing takes as many slots at once as V has lanes, the windowing
// as many values; the values are the same for every V.
template <class V>
MP3_KERNEL_TARGET void SynthesiseBody(SynthState& st, const float* in, int slots, float* pcm) {
    constexpr int L = kLanes<V>;
    const Consts& c = g_consts;
    alignas(32) float X[32][8];
    for (int slot = 0; slot < slots; ++slot) {
        const int lane = slot % L;
        if (lane == 0) {
            // The matrixing of the next slots, one a lane: X[k][j] is value
            // k of slot j.  Lanes past the last slot repeat it and are not
            // used.
            const float* rows[L];
            for (int j = 0; j < L; ++j) rows[j] = in + 32 * (slot + std::min(j, slots - slot - 1));
            V x[32], y[32];
            for (int k = 0; k < 32; k += 4) {
                Columns4(rows, x + k);
                for (int j = 0; j < L; ++j) rows[j] += 4;
            }
            Dct2<32, V>::Run(x, y, c.lee);
            for (int k = 0; k < 32; ++k) StoreA<V>(X[k], y[k]);
        }
        st.offset = (st.offset - 64) & 1023;
        float* v = st.v + st.offset;
        for (int i = 0; i < 16; ++i) v[i] = X[16 + i][lane];
        v[16] = 0.0f;
        for (int i = 17; i < 49; ++i) v[i] = -X[48 - i][lane];
        for (int i = 49; i < 64; ++i) v[i] = -X[i - 48][lane];
        V acc[32 / L] = {};
        for (int i = 0; i < 8; ++i) {
            const float* a = st.v + ((st.offset + 128 * i) & 1023);
            const float* b = st.v + ((st.offset + 128 * i + 96) & 1023);
            const float* da = c.synthD + 64 * i;
            const float* db = da + 32;
            for (int q = 0; q < 32 / L; ++q)
                acc[q] += LoadA<V>(a + L * q) * LoadA<V>(da + L * q) + LoadA<V>(b + L * q) * LoadA<V>(db + L * q);
        }
        for (int q = 0; q < 32 / L; ++q) std::memcpy(pcm + slot * 32 + L * q, &acc[q], sizeof acc[q]);
    }
}

}  // namespace
}  // namespace mp3
