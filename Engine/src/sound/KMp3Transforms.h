// The transforms of MPEG audio Layer III decoding: the inverse MDCT of a
// subband (long and short blocks, with window and overlap-add) and the
// polyphase synthesis filter bank, both through fast factorisations.
#pragma once

#include <cstdint>

namespace mp3 {

// Windows of the inverse MDCT by block type (0 normal, 1 start, 2 short,
// 3 stop), 36 values each.
const float (&ImdctWindows())[4][36];

// Inverse MDCT of the 18 lines x of one subband with a long window
// (win: 36 values): adds the first half to overlap and writes those 18
// samples to out[0], out[stride], ...; keeps the second half in overlap.
// Odd subbands are frequency-inverted when invert is set.
void ImdctLong(const float* x, const float* win, float* overlap, float* out, int stride, bool invert);

// The same for three short blocks, their lines interleaved (x[3k + w]).
void ImdctShort(const float* x, float* overlap, float* out, int stride, bool invert);

// Polyphase synthesis state of one channel: 16 vectors of 64 values in a
// ring.
struct SynthState {
    float v[1024];
    int offset;
};

// Turns `slots` time slots of 32 subband samples (in[slot * 32 + subband])
// into 32 PCM values each, scaled to 16-bit full scale (pcm[slot * 32 + j]).
void Synthesise(SynthState& st, const float* in, int slots, float* pcm);

}  // namespace mp3
