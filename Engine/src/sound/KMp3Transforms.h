// The transforms of MPEG audio Layer III decoding: the inverse MDCT of a
// subband (long and short blocks, with window and overlap-add) and the
// polyphase synthesis filter bank, both through fast factorisations.
#pragma once

#include <cstdint>

namespace mp3 {

// Inverse MDCT of one granule of one channel with window, overlap-add and
// frequency inversion of the odd subbands.  xr: 576 lines; windowType: the
// window of the long blocks (0 normal, 1 start, 3 stop); the lowest
// longSubbands subbands are long blocks, the rest three short blocks each
// (lines interleaved); subbands from `used` on are all 0.  overlap and out
// hold 18 x 32 values, out[slot * 32 + subband], and start at multiples of
// 32 bytes.
void Imdct(const float* xr, int windowType, int longSubbands, int used, float* overlap, float* out);

// Polyphase synthesis state of one channel: 16 vectors of 64 values in a
// ring.
struct SynthState {
    alignas(32) float v[1024];
    int offset;
};

// Turns `slots` time slots of 32 subband samples (in[slot * 32 + subband])
// into 32 PCM values each, scaled to 16-bit full scale (pcm[slot * 32 + j]).
void Synthesise(SynthState& st, const float* in, int slots, float* pcm);

// Requantisation of lines [from, to): xr[i] = pow43[c + kPowBias] * gain
// with c = is[i] clamped to +-kPowBias; pow43 holds 2 kPowBias + 1 values.
constexpr int kPowBias = 8206;
void Scale(const float* pow43, const int* is, float* xr, int from, int to, float gain);

// Tests and the benchmark: true runs all three on the plain path (SSE2 on x86)
// even where the processor has AVX2; false goes back to the widest path.
// Gives true when the path asked for is the one in use.
bool UsePlainPath(bool plain);

}  // namespace mp3
