// Fast transforms of Layer III decoding.
//
// The inverse MDCT of 18 lines into 36 samples is a DCT-IV of size 18 read
// out with sign and order changes; the DCT-IV goes through a complex
// 9-point DFT (3 x 3) between two twiddle passes; the 12-point transform of
// a short block is a DCT-IV of size 6 around a 3-point DFT in the same way.
// The synthesis matrixing is a DCT-II of size 32 by the recursive even/odd
// split (halves of sums and of scaled differences), followed by the
// windowing as 16 contiguous multiply-adds per value.
//
// This file builds the tables, chooses the kernels of the processor and
// holds the requantisation; the transforms' kernels are in KMp3Kernels.h.
#include "KMp3Transforms.h"

#include <algorithm>
#include <cmath>

#include "KMp3Kernels.h"
#include "KMp3Tables.h"

#ifdef MP3_AVX2_PATH
#include <immintrin.h>
#endif

namespace mp3 {

namespace {
constexpr double kPi = 3.14159265358979323846;
}  // namespace

Consts g_consts;

void Consts::Build() {
    for (int n = 32, off = 0; n >= 2; off += n / 2, n /= 2)
        for (int k = 0; k < n / 2; ++k)
            lee[off + k] = static_cast<float>(1.0 / (2.0 * std::cos(kPi * (2 * k + 1) / (2.0 * n))));
    for (int k = 0; k < 9; ++k) {
        preC[k] = static_cast<float>(std::cos(kPi * k / 18));
        preS[k] = static_cast<float>(std::sin(kPi * k / 18));
        postC[k] = static_cast<float>(std::cos(kPi * (k + 0.25) / 18));
        postS[k] = static_cast<float>(std::sin(kPi * (k + 0.25) / 18));
    }
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) {
            twC[a][b] = static_cast<float>(std::cos(2 * kPi * a * b / 9));
            twS[a][b] = static_cast<float>(std::sin(2 * kPi * a * b / 9));
        }
    for (int i = 0; i < 36; ++i) window[0][i] = static_cast<float>(std::sin(kPi / 36 * (i + 0.5)));
    for (int i = 0; i < 18; ++i) window[1][i] = window[0][i];
    for (int i = 18; i < 24; ++i) window[1][i] = 1.0f;
    for (int i = 24; i < 30; ++i) window[1][i] = static_cast<float>(std::sin(kPi / 12 * (i - 18 + 0.5)));
    for (int i = 30; i < 36; ++i) window[1][i] = 0.0f;
    for (int i = 0; i < 12; ++i) window[2][i] = static_cast<float>(std::sin(kPi / 12 * (i + 0.5)));
    for (int i = 12; i < 36; ++i) window[2][i] = 0.0f;
    for (int i = 0; i < 6; ++i) window[3][i] = 0.0f;
    for (int i = 6; i < 12; ++i) window[3][i] = static_cast<float>(std::sin(kPi / 12 * (i - 6 + 0.5)));
    for (int i = 12; i < 18; ++i) window[3][i] = 1.0f;
    for (int i = 18; i < 36; ++i) window[3][i] = window[0][i];
    for (int k = 0; k < 3; ++k) {
        pre6C[k] = static_cast<float>(std::cos(kPi * k / 6));
        pre6S[k] = static_cast<float>(std::sin(kPi * k / 6));
        post6C[k] = static_cast<float>(std::cos(kPi * (k + 0.25) / 6));
        post6S[k] = static_cast<float>(std::sin(kPi * (k + 0.25) / 6));
    }
    for (int i = 0; i < 512; ++i) {
        const int h = kWindowBase[std::min(i, 512 - i)];
        synthD[i] = static_cast<float>(((i / 64) & 1 ? -h : h) / 65536.0 * 32768.0);
    }
}

void MixedSubbands(const float* xr, int sb0, int count, int longSubbands, const float* win, float* overlap,
                   float* out) {
    const Consts& c = g_consts;
    for (int sb = sb0; sb < sb0 + count; ++sb) {
        if (sb < longSubbands)
            LongBlock(xr + 18 * sb, win, overlap + sb, out + sb, (sb & 1) != 0, c);
        else
            ShortBlock(xr + 18 * sb, overlap + sb, out + sb, (sb & 1) != 0, c);
    }
}

namespace {

// xr[i] = pow43[clamp(is[i]) + kPowBias] * gain.
MP3_INLINE void ScaleOne(const float* pow43, const int* is, float* xr, int i, float gain) {
    xr[i] = pow43[std::clamp(is[i], -kPowBias, kPowBias) + kPowBias] * gain;
}

void ScalePlain(const float* pow43, const int* is, float* xr, int from, int to, float gain) {
    for (int i = from; i < to; ++i) ScaleOne(pow43, is, xr, i, gain);
}

#ifdef MP3_AVX2_PATH
// Eight lines a step, their powers gathered.
__attribute__((target("avx2"))) void ScaleAvx2(const float* pow43, const int* is, float* xr, int from, int to,
                                               float gain) {
    const __m256i lo = _mm256_set1_epi32(-kPowBias), hi = _mm256_set1_epi32(kPowBias);
    const __m256 g = _mm256_set1_ps(gain);
    int i = from;
    for (; i + 8 <= to; i += 8) {
        __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(is + i));
        v = _mm256_add_epi32(_mm256_min_epi32(_mm256_max_epi32(v, lo), hi), hi);
        _mm256_storeu_ps(xr + i, _mm256_mul_ps(_mm256_i32gather_ps(pow43, v, 4), g));
    }
    for (; i < to; ++i) ScaleOne(pow43, is, xr, i, gain);
}
bool HasAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}
#endif

using ScaleFn = void (*)(const float*, const int*, float*, int, int, float);

struct Kernels {
    ImdctFn imdct = kImdctPlain;
    SynthFn synth = kSynthesisePlain;
    ScaleFn scale = ScalePlain;
    Kernels() {
#ifdef MP3_AVX2_PATH
        if (HasAvx2()) {
            imdct = kImdctAvx2;
            synth = kSynthesiseAvx2;
            scale = ScaleAvx2;
        }
#endif
    }
};

Kernels& Pick() {
    static Kernels k = [] {
        g_consts.Build();
        return Kernels();
    }();
    return k;
}

}  // namespace

void Imdct(const float* xr, int windowType, int longSubbands, int used, float* overlap, float* out) {
    Pick().imdct(xr, windowType, longSubbands, used, overlap, out);
}

void Synthesise(SynthState& st, const float* in, int slots, float* pcm) { Pick().synth(st, in, slots, pcm); }

void Scale(const float* pow43, const int* is, float* xr, int from, int to, float gain) {
    Pick().scale(pow43, is, xr, from, to, gain);
}

bool UsePlainPath(bool plain) {
    Kernels& k = Pick();
    if (plain) {
        k.imdct = kImdctPlain;
        k.synth = kSynthesisePlain;
        k.scale = ScalePlain;
        return true;
    }
    k = Kernels();
    return k.imdct != kImdctPlain;
}

}  // namespace mp3
