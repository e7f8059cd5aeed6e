// Fast transforms of Layer III decoding.
//
// The inverse MDCT of 18 lines into 36 samples is a DCT-IV of size 18 read
// out with sign and order changes; the DCT-IV goes through a complex
// 9-point DFT (3 x 3) between two twiddle passes.  The short blocks use a
// direct DCT-IV of size 6.  The synthesis matrixing is a DCT-II of size 32
// by the recursive even/odd split (halves of sums and of scaled differences),
// followed by the windowing as 16 contiguous multiply-adds per value.
#include "KMp3Transforms.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "KMp3Tables.h"

namespace mp3 {
namespace {

constexpr double kPi = 3.14159265358979323846;

struct Consts {
    // 1 / (2 cos(pi (2k + 1) / 2N)) for N = 32, 16, 8, 4, 2 at offset 32 - N.
    float lee[31];
    // exp(-i pi k / 18), exp(-2 pi i k2 n1 / 9) for k2, n1 in 1..2, and
    // exp(-i pi (n + 1/4) / 18).
    float preC[9], preS[9];
    float twC[3][3], twS[3][3];
    float postC[9], postS[9];
    // cos(pi / 6 (n + 1/2)(k + 1/2)) with the short window folded in per
    // output sample: short[i][k] for the 12 samples of a short block.
    float shortK[12][6];
    float window[4][36];
    float synthD[512];

    Consts() {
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
        for (int i = 0; i < 12; ++i)
            for (int k = 0; k < 6; ++k)
                shortK[i][k] = static_cast<float>(std::cos(kPi / 24 * (2 * i + 1 + 6) * (2 * k + 1)) *
                                                  std::sin(kPi / 12 * (i + 0.5)));
        for (int i = 0; i < 512; ++i) {
            const int h = kWindowBase[std::min(i, 512 - i)];
            synthD[i] = static_cast<float>(((i / 64) & 1 ? -h : h) / 65536.0 * 32768.0);
        }
    }
};

const Consts& K() {
    static const Consts c;
    return c;
}

// ------------------------------------------------------------ DCT-IV 18 ----

struct Cx {
    float r, i;
};

inline void Dft3(Cx a0, Cx a1, Cx a2, Cx& x0, Cx& x1, Cx& x2) {
    constexpr float h = 0.86602540378443865f;  // sqrt(3) / 2
    const float sr = a1.r + a2.r, si = a1.i + a2.i;
    const float dr = a1.r - a2.r, di = a1.i - a2.i;
    const float mr = a0.r - 0.5f * sr, mi = a0.i - 0.5f * si;
    x0 = {a0.r + sr, a0.i + si};
    x1 = {mr + h * di, mi - h * dr};
    x2 = {mr - h * di, mi + h * dr};
}

// z[n] = sum x[k] cos(pi / 18 (n + 1/2)(k + 1/2)), n, k < 18.
void Dct4x18(const float* x, float* z, const Consts& c) {
    Cx u[9];
    for (int k = 0; k < 9; ++k) {
        const float re = x[2 * k], im = x[17 - 2 * k];
        u[k] = {re * c.preC[k] + im * c.preS[k], im * c.preC[k] - re * c.preS[k]};
    }
    Cx a[3][3];  // [k2][n1]
    for (int k2 = 0; k2 < 3; ++k2) Dft3(u[k2], u[3 + k2], u[6 + k2], a[k2][0], a[k2][1], a[k2][2]);
    for (int k2 = 1; k2 < 3; ++k2)
        for (int n1 = 1; n1 < 3; ++n1) {
            const Cx v = a[k2][n1];
            const float C = c.twC[k2][n1], S = c.twS[k2][n1];
            a[k2][n1] = {v.r * C + v.i * S, v.i * C - v.r * S};
        }
    Cx X[9];
    for (int n1 = 0; n1 < 3; ++n1) Dft3(a[0][n1], a[1][n1], a[2][n1], X[n1], X[n1 + 3], X[n1 + 6]);
    for (int n = 0; n < 9; ++n) {
        const float C = c.postC[n], S = c.postS[n];
        z[2 * n] = X[n].r * C + X[n].i * S;
        z[17 - 2 * n] = X[n].r * S - X[n].i * C;
    }
}

// ------------------------------------------------------------ DCT-II 32 ----

// out[m] = sum in[k] cos(pi m (2k + 1) / 2N).
template <int N>
struct Dct2 {
    static void Run(const float* in, float* out, const float* lee) {
        constexpr int H = N / 2;
        float a[H], b[H], A[H], B[H];
        const float* c = lee + (32 - N);
        for (int k = 0; k < H; ++k) {
            a[k] = in[k] + in[N - 1 - k];
            b[k] = (in[k] - in[N - 1 - k]) * c[k];
        }
        Dct2<H>::Run(a, A, lee);
        Dct2<H>::Run(b, B, lee);
        for (int m = 0; m < H - 1; ++m) {
            out[2 * m] = A[m];
            out[2 * m + 1] = B[m] + B[m + 1];
        }
        out[N - 2] = A[H - 1];
        out[N - 1] = B[H - 1];
    }
};

template <>
struct Dct2<1> {
    static void Run(const float* in, float* out, const float*) { out[0] = in[0]; }
};

}  // namespace

const float (&ImdctWindows())[4][36] { return K().window; }

void ImdctLong(const float* x, const float* win, float* overlap, float* out, int stride, bool invert) {
    const Consts& c = K();
    float z[18];
    Dct4x18(x, z, c);
    // The 36 outputs are z[9..17], -z[17..0], -z[0..8].
    float y[18];
    for (int i = 0; i < 9; ++i) y[i] = z[9 + i] * win[i] + overlap[i];
    for (int i = 9; i < 18; ++i) y[i] = overlap[i] - z[26 - i] * win[i];
    for (int i = 0; i < 9; ++i) overlap[i] = -z[8 - i] * win[18 + i];
    for (int i = 9; i < 18; ++i) overlap[i] = -z[i - 9] * win[18 + i];
    if (invert)
        for (int i = 1; i < 18; i += 2) y[i] = -y[i];
    for (int i = 0; i < 18; ++i) out[i * stride] = y[i];
}

void ImdctShort(const float* x, float* overlap, float* out, int stride, bool invert) {
    const Consts& c = K();
    float y[36] = {};
    for (int w = 0; w < 3; ++w) {
        float* yw = y + 6 + 6 * w;
        for (int i = 0; i < 12; ++i) {
            float sum = 0;
            for (int k = 0; k < 6; ++k) sum += x[3 * k + w] * c.shortK[i][k];
            yw[i] += sum;
        }
    }
    for (int i = 0; i < 18; ++i) {
        float v = y[i] + overlap[i];
        overlap[i] = y[18 + i];
        if (invert && (i & 1)) v = -v;
        out[i * stride] = v;
    }
}

void Synthesise(SynthState& st, const float* in, int slots, float* pcm) {
    const Consts& c = K();
    for (int slot = 0; slot < slots; ++slot) {
        float X[32];
        Dct2<32>::Run(in + slot * 32, X, c.lee);
        st.offset = (st.offset - 64) & 1023;
        float* v = st.v + st.offset;
        for (int i = 0; i < 16; ++i) v[i] = X[16 + i];
        v[16] = 0.0f;
        for (int i = 17; i < 49; ++i) v[i] = -X[48 - i];
        for (int i = 49; i < 64; ++i) v[i] = -X[i - 48];
        float acc[32] = {};
        for (int i = 0; i < 8; ++i) {
            const float* a = st.v + ((st.offset + 128 * i) & 1023);
            const float* b = st.v + ((st.offset + 128 * i + 96) & 1023);
            const float* da = c.synthD + 64 * i;
            const float* db = da + 32;
            for (int j = 0; j < 32; ++j) acc[j] += a[j] * da[j] + b[j] * db[j];
        }
        std::memcpy(pcm + slot * 32, acc, sizeof acc);
    }
}

}  // namespace mp3
