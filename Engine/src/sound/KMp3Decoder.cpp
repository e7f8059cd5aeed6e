// MPEG audio Layer III decoding: side information, main data through the bit
// reservoir, scale factors, Huffman decoding, requantisation, MS and
// intensity stereo, reordering, alias reduction, IMDCT with overlap-add,
// frequency inversion and polyphase synthesis.  Every count, index and
// length read from a frame is checked or clamped before use, and all reads
// of main data go through a bounded bit reader (bits past the end read 0).
#include "engine/KMp3Decoder.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

#include "KMp3BitReader.h"
#include "memory/KWriteBack.h"
#include "KMp3Huffman.h"
#include "KMp3Tables.h"
#include "KMp3Transforms.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Bit rates in kbit/s by [id][layer I, II, III][index].
const int kBitRate[2][3][16] = {
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}},
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}}};
// Sampling frequencies in units of 50 Hz by [id][index].
const int kSampleRate50[2][4] = {{441, 480, 320, -999}, {882, 960, 640, -999}};

// Scale-factor band widths: long and short, by rate (44.1, 48, 32, 22.05,
// 24, 16, 11.025, 12, 8 kHz).
const uint8_t kLongWidths[9][22] = {
    {4, 4, 4, 4, 4, 4, 6, 6, 8, 8, 10, 12, 16, 20, 24, 28, 34, 42, 50, 54, 76, 158},
    {4, 4, 4, 4, 4, 4, 6, 6, 6, 8, 10, 12, 16, 18, 22, 28, 34, 40, 46, 54, 54, 192},
    {4, 4, 4, 4, 4, 4, 6, 6, 8, 10, 12, 16, 20, 24, 30, 38, 46, 56, 68, 84, 102, 26},
    {6, 6, 6, 6, 6, 6, 8, 10, 12, 14, 16, 20, 24, 28, 32, 38, 46, 52, 60, 68, 58, 54},
    {6, 6, 6, 6, 6, 6, 8, 10, 12, 14, 16, 18, 22, 26, 32, 38, 46, 54, 62, 70, 76, 36},
    {6, 6, 6, 6, 6, 6, 8, 10, 12, 14, 16, 20, 24, 28, 32, 38, 46, 52, 60, 68, 58, 54},
    {6, 6, 6, 6, 6, 6, 8, 10, 12, 14, 16, 20, 24, 28, 32, 38, 46, 52, 60, 68, 58, 54},
    {6, 6, 6, 6, 6, 6, 8, 10, 12, 14, 16, 20, 24, 28, 32, 38, 46, 52, 60, 68, 58, 54},
    {12, 12, 12, 12, 12, 12, 16, 20, 24, 28, 32, 40, 48, 56, 64, 76, 90, 2, 2, 2, 2, 2}};
// Each row adds up to 192, the lines of one short window, so three windows fill the 576 lines of a
// granule. Tables relies on this sum: the last start offset times 3 must be exactly 576.
const uint8_t kShortWidths[9][13] = {
    {4, 4, 4, 4, 6, 8, 10, 12, 14, 18, 22, 30, 56}, {4, 4, 4, 4, 6, 6, 10, 12, 14, 16, 20, 26, 66},
    {4, 4, 4, 4, 6, 8, 12, 16, 20, 26, 34, 42, 12}, {4, 4, 4, 6, 6, 8, 10, 14, 18, 26, 32, 42, 18},
    {4, 4, 4, 6, 8, 10, 12, 14, 18, 24, 32, 44, 12}, {4, 4, 4, 6, 8, 10, 12, 14, 18, 24, 30, 40, 18},
    {4, 4, 4, 6, 8, 10, 12, 14, 18, 24, 30, 40, 18}, {4, 4, 4, 6, 8, 10, 12, 14, 18, 24, 30, 40, 18},
    {8, 8, 8, 12, 16, 20, 24, 28, 36, 2, 2, 2, 26}};
// Extra attenuation per long band, added to the scale factors by Requantise when preflag is set.
// Short bands do not use it.
const uint8_t kPretab[22] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 3, 3, 3, 2, 0};
// Bit lengths of the MPEG-1 scale factors by scalefacCompress: the first row serves the lower
// bands, the second the upper ones. Index 4, for example, gives 3 bits and 0 bits.
const uint8_t kSlen[2][16] = {{0, 0, 0, 0, 3, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4},
                              {0, 1, 2, 3, 0, 1, 2, 3, 1, 2, 3, 1, 2, 3, 2, 3}};
// Scale factors per slen group for the lower sampling frequencies, by
// [table][block kind: long, short, mixed][group].
const uint8_t kNrOfSfb[6][3][4] = {{{6, 5, 5, 5}, {9, 9, 9, 9}, {6, 9, 9, 9}},
                                   {{6, 5, 7, 3}, {9, 9, 12, 6}, {6, 9, 12, 6}},
                                   {{11, 10, 0, 0}, {18, 18, 0, 0}, {15, 18, 0, 0}},
                                   {{7, 7, 7, 0}, {12, 12, 12, 0}, {6, 15, 12, 0}},
                                   {{6, 6, 6, 3}, {12, 9, 9, 6}, {6, 12, 9, 6}},
                                   {{8, 8, 5, 0}, {15, 12, 9, 0}, {6, 18, 9, 0}}};

using mp3::BitReader;

// Side information for one granule of one channel, filled by ReadGranule. ReadScalefactorsMpeg2
// may still set preflag later, because the lower-rate format has no bit for it.
struct GranuleInfo {
    // Bits taken by scale factors and spectrum together. DecodeFrame uses it to find where the
    // next channel or granule starts, whatever the decoding in between consumed.
    int part23Length = 0;
    // Counts pairs of lines, so 288 already covers all 576 lines.
    int bigValues = 0;
    int globalGain = 0;
    int scalefacCompress = 0;
    int windowSwitching = 0;
    int blockType = 0;
    int mixed = 0;
    int tableSelect[3] = {0, 0, 0};
    int subblockGain[3] = {0, 0, 0};
    int region0Count = 0;
    int region1Count = 0;
    int preflag = 0;
    int scalefacScale = 0;
    int count1Table = 0;
    // When false, DecodeFrame leaves the spectrum undecoded and the granule is requantised as
    // zeros, but its bits are still stepped over.
    bool valid = true;
};

}  // namespace

// Everything one decoding carries from frame to frame.
struct KMp3Decoder::State {
    // Set at the very end of a successful Init. While it is false, DecodeFrame answers {0, 0}.
    bool ready = false;
    int id = 1;
    bool lowFreqSync = false;  // 0xFFE
    int srIndex = 0;
    int rateIndex = 0;  // into the band tables
    int streamChannels = 2;
    int outChannels = 2;
    // Channel choice for a two-channel stream: 0 keeps both, 1 averages them, 2 takes the left and
    // 3 the right. A mono stream ignores it.
    int convert = 0;
    // A shift from 0 to 2: the output keeps every sample, every second or every fourth.
    int reduction = 0;
    bool eightBit = false;
    int subbands = 31;
    // Spectral values from this index up are dropped before requantisation. It is 18 lines per
    // kept subband, so 31 subbands give 558.
    int maxLine = 558;
    // The size given to Init, used for frames whose bitrate index is 0 and which therefore do not
    // tell their own size.
    int frameSize = 0;
    MPEG_AUDIO_INFO info{};

    // Main data of past frames, which later frames may refer back to. At most 6692 bytes are held
    // before an append of at most 8192, so the fill peaks at 14884 and fits.
    uint8_t reservoir[16384] = {};
    int resLen = 0;

    alignas(32) float overlap[2][576] = {};  // per channel [slot][subband]
    mp3::SynthState synth[2] = {};

    // These persist between calls because granule 1 of an MPEG-1 frame may reuse the values of
    // granule 0 instead of sending its own.
    int scfL[2][22] = {};
    int scfS[2][13][3] = {};
    int isMax[2][22] = {};  // for MPEG-2 intensity: the illegal position of each band
};

namespace {

using State = KMp3Decoder::State;

// 2^(q / 4) for q from kPow2Min to kPow2Max: the gain of a band in quarter
// steps.  Smaller gains give 0 in float anyway.
constexpr int kPow2Min = -1024, kPow2Max = 64;

// Read-only lookup data shared by every decoder, built once by Tab().
struct Tables {
    mp3::HuffLookup huff[17];
    // v * |v|^(1/3) for v from -8206 to 8206 at [v + 8206].
    float pow43[2 * mp3::kPowBias + 1];
    // Indexed by q - kPow2Min; go through Gain(), which clamps q into the table.
    float pow2q[kPow2Max - kPow2Min + 1];
    float cs[8], ca[8];
    // Running sums of the band widths, with one extra entry so that [b + 1] is the end of band b.
    // The short starts count lines within one window.
    int longStart[9][23];
    int shortStart[9][14];
    Tables() {
        struct Src {
            const uint16_t* c;
            const uint8_t* l;
            int n, xlen;
        };
        using namespace mp3;
        // Each row holds codes, code lengths, the number of symbols and the row length of the code
        // square. The order must match the indices in BigTable, with the two quadruple tables at
        // 15 and 16, where ReadSpectrum expects them.
        const Src src[17] = {{kHuffCode1, kHuffLen1, 4, 2},      {kHuffCode2, kHuffLen2, 9, 3},
                             {kHuffCode3, kHuffLen3, 9, 3},      {kHuffCode5, kHuffLen5, 16, 4},
                             {kHuffCode6, kHuffLen6, 16, 4},     {kHuffCode7, kHuffLen7, 36, 6},
                             {kHuffCode8, kHuffLen8, 36, 6},     {kHuffCode9, kHuffLen9, 36, 6},
                             {kHuffCode10, kHuffLen10, 64, 8},   {kHuffCode11, kHuffLen11, 64, 8},
                             {kHuffCode12, kHuffLen12, 64, 8},   {kHuffCode13, kHuffLen13, 256, 16},
                             {kHuffCode15, kHuffLen15, 256, 16}, {kHuffCode16, kHuffLen16, 256, 16},
                             {kHuffCode24, kHuffLen24, 256, 16}, {kHuffCodeA, kHuffLenA, 16, 16},
                             {kHuffCodeB, kHuffLenB, 16, 16}};
        // Tables 16 to 31 (the last two) code 15 and more as 15 and linbits.
        for (int i = 0; i < 17; ++i)
            huff[i].Build(src[i].c, src[i].l, src[i].n, src[i].xlen,
                          i >= 15   ? HuffLookup::Kind::kQuads
                          : i >= 13 ? HuffLookup::Kind::kPairsWithLinbits
                                    : HuffLookup::Kind::kPairs);
        // The limit is the largest value a pair can hold: 15 plus 13 linbits, 15 + 8191 = 8206.
        // Storing negative entries too lets Requantise look up the signed power directly. At i = 0
        // both writes hit the middle entry, leaving -0, which still compares equal to 0.
        for (int i = 0; i <= 8206; ++i) {
            const auto m = static_cast<float>(std::pow(static_cast<double>(i), 4.0 / 3.0));
            pow43[mp3::kPowBias + i] = m;
            pow43[mp3::kPowBias - i] = -m;
        }
        for (int q = kPow2Min; q <= kPow2Max; ++q) pow2q[q - kPow2Min] = static_cast<float>(std::pow(2.0, q / 4.0));
        // Each coefficient becomes a rotation, cs * cs + ca * ca = 1, so the alias butterflies
        // keep the energy of a pair. For -0.6 the root is about 1.166, giving cs of about 0.857
        // and ca of about -0.514.
        const double c[8] = {-0.6, -0.535, -0.33, -0.185, -0.095, -0.041, -0.0142, -0.0037};
        for (int i = 0; i < 8; ++i) {
            const double sq = std::sqrt(1.0 + c[i] * c[i]);
            cs[i] = static_cast<float>(1.0 / sq);
            ca[i] = static_cast<float>(c[i] / sq);
        }
        for (int r = 0; r < 9; ++r) {
            longStart[r][0] = 0;
            for (int b = 0; b < 22; ++b) longStart[r][b + 1] = longStart[r][b] + kLongWidths[r][b];
            shortStart[r][0] = 0;
            for (int b = 0; b < 13; ++b) shortStart[r][b + 1] = shortStart[r][b] + kShortWidths[r][b];
        }
    }
    // 2^(q / 4), q clamped to the table.
    float Gain(int q) const { return pow2q[std::clamp(q, kPow2Min, kPow2Max) - kPow2Min]; }
};

// The function-local static is built on the first call, and the language makes that construction
// thread-safe.
const Tables& Tab() {
    static const Tables t;
    return t;
}


// ---------------------------------------------------------- the header ----

int ParseHeaderBits(const uint8_t* p, MPEG_AUDIO_HEADER* h) {
    // The widths below add up to the 32 bits of the header, so p needs four readable bytes. Sync
    // is read as 12 bits, which makes the low-rate streams show up as 0xFFE. Nothing is validated
    // here; the callers test the fields.
    BitReader br(p, 4);
    h->sync = static_cast<int32_t>(br.Get(12));
    h->id = static_cast<int32_t>(br.Get(1));
    h->layer = static_cast<int32_t>(br.Get(2));
    h->protection = static_cast<int32_t>(br.Get(1));
    h->bitrate_index = static_cast<int32_t>(br.Get(4));
    h->sampling_frequency = static_cast<int32_t>(br.Get(2));
    h->padding = static_cast<int32_t>(br.Get(1));
    h->private_bit = static_cast<int32_t>(br.Get(1));
    h->mode = static_cast<int32_t>(br.Get(2));
    h->mode_extension = static_cast<int32_t>(br.Get(2));
    h->rights = static_cast<int32_t>(br.Get(1));
    h->original = static_cast<int32_t>(br.Get(1));
    h->emphasis = static_cast<int32_t>(br.Get(2));
    return 1;
}

int FrameSize(const MPEG_AUDIO_HEADER& h) {
    if (h.layer < 1 || h.layer > 3 || h.sampling_frequency == 3 || h.id < 0 || h.id > 1) return 0;
    const int br = kBitRate[h.id][3 - h.layer][h.bitrate_index & 15];
    const int f = kSampleRate50[h.id][h.sampling_frequency];
    // A free-format frame (index 0) has no computable size and answers 0, as do invalid indices.
    if (br == 0 || f <= 0) return 0;
    switch (h.layer) {
        case 3: return 4 * (240 * br / f);
        // With the rate in kbit/s and f in units of 50 Hz, 144 * 1000 / 50 gives the factor 2880.
        // At 128 kbit/s and 44.1 kHz this is 2880 * 128 / 882 = 417 bytes, rounded down.
        case 2: return 2880 * br / f;
        // The lower rates carry half as many samples per frame, hence 1440. For sync 0xFFE the
        // true sampling rate is half the table's, which doubles the factor back to 2880.
        default: return (h.id == 1 || h.sync == 0xFFE) ? 2880 * br / f : 1440 * br / f;
    }
}

// ----------------------------------------------------- side information ----

struct SideInfo {
    int mainDataBegin = 0;
    int scfsi[2][4] = {};
    GranuleInfo gr[2][2];
};

// Reads 59 bits for MPEG-1 and 63 otherwise. Both branches on windowSwitching take 22 bits, so the
// fields after them stay aligned even when the granule turns out invalid; for that reason errors
// set a flag instead of returning early.
void ReadGranule(BitReader& br, GranuleInfo& g, bool mpeg1) {
    g.part23Length = static_cast<int>(br.Get(12));
    g.bigValues = static_cast<int>(br.Get(9));
    g.globalGain = static_cast<int>(br.Get(8));
    g.scalefacCompress = static_cast<int>(br.Get(mpeg1 ? 4 : 9));
    g.windowSwitching = static_cast<int>(br.Get(1));
    if (g.windowSwitching) {
        g.blockType = static_cast<int>(br.Get(2));
        g.mixed = static_cast<int>(br.Get(1));
        for (int i = 0; i < 2; ++i) g.tableSelect[i] = static_cast<int>(br.Get(5));
        g.tableSelect[2] = 0;
        for (int i = 0; i < 3; ++i) g.subblockGain[i] = static_cast<int>(br.Get(3));
        // A switched window of type 0 is not a valid granule.
        if (g.blockType == 0) g.valid = false;
        g.region0Count = (g.blockType == 2 && !g.mixed) ? 8 : 7;
        g.region1Count = 20 - g.region0Count;
    } else {
        g.blockType = 0;
        g.mixed = 0;
        for (int i = 0; i < 3; ++i) g.tableSelect[i] = static_cast<int>(br.Get(5));
        g.region0Count = static_cast<int>(br.Get(4));
        g.region1Count = static_cast<int>(br.Get(3));
    }
    g.preflag = mpeg1 ? static_cast<int>(br.Get(1)) : 0;
    g.scalefacScale = static_cast<int>(br.Get(1));
    g.count1Table = static_cast<int>(br.Get(1));
    // More than 288 pairs would exceed 576 lines, and tables 4 and 14 do not exist.
    if (g.bigValues > 288) g.valid = false;
    for (int t : g.tableSelect)
        if (t == 4 || t == 14) g.valid = false;
}

// ------------------------------------------------------- scale factors ----

void ReadScalefactorsMpeg1(State& s, BitReader& br, const GranuleInfo& g, int ch, int gr, const SideInfo& si) {
    // A length of 0 is normal: Get(0) consumes nothing and answers 0, so those factors become 0.
    const int slen1 = kSlen[0][g.scalefacCompress & 15];
    const int slen2 = kSlen[1][g.scalefacCompress & 15];
    if (g.blockType == 2) {
        int sfb = 0;
        if (g.mixed) {
            for (; sfb < 8; ++sfb) s.scfL[ch][sfb] = static_cast<int>(br.Get(slen1));
            sfb = 3;
        }
        for (; sfb < 12; ++sfb)
            for (int w = 0; w < 3; ++w) s.scfS[ch][sfb][w] = static_cast<int>(br.Get(sfb < 6 ? slen1 : slen2));
        // The last short band has no transmitted factor; clearing it keeps Requantise from using a
        // stale one. The last long band is treated the same way below.
        for (int w = 0; w < 3; ++w) s.scfS[ch][12][w] = 0;
        return;
    }
    // Band limits of the four groups that can be reused separately. The first two use slen1, the
    // others slen2.
    static const int groups[5] = {0, 6, 11, 16, 21};
    for (int grp = 0; grp < 4; ++grp) {
        if (gr == 1 && si.scfsi[ch][grp]) continue;  // kept from granule 0
        for (int sfb = groups[grp]; sfb < groups[grp + 1]; ++sfb)
            s.scfL[ch][sfb] = static_cast<int>(br.Get(grp < 2 ? slen1 : slen2));
    }
    s.scfL[ch][21] = 0;
}

// Splits scalefacCompress into four bit lengths and a row of kNrOfSfb, reads the factors, then
// hands them out to bands. An intensity-coded right channel uses a different split because its
// factors are stereo positions; the highest value of each length is kept in isMax for
// IntensityBand.
void ReadScalefactorsMpeg2(State& s, BitReader& br, GranuleInfo& g, int ch, bool intensityRight) {
    int sfc = g.scalefacCompress;
    int slen[4] = {0, 0, 0, 0};
    int table;
    if (!intensityRight) {
        if (sfc < 400) {
            // The value packs lengths with ranges 5, 5, 4 and 4, which gives 400 combinations. For
            // 123: 123 >> 4 is 7, so the first two are 1 and 2; the low four bits are 11, which
            // gives 2 and 3.
            slen[0] = (sfc >> 4) / 5;
            slen[1] = (sfc >> 4) % 5;
            slen[2] = (sfc & 15) >> 2;
            slen[3] = sfc & 3;
            table = 0;
        } else if (sfc < 500) {
            sfc -= 400;
            slen[0] = (sfc >> 2) / 5;
            slen[1] = (sfc >> 2) % 5;
            slen[2] = sfc & 3;
            table = 1;
        } else {
            sfc -= 500;
            slen[0] = sfc / 3;
            slen[1] = sfc % 3;
            // This range implies the pre-emphasis table, as no separate bit is sent for it.
            g.preflag = 1;
            table = 2;
        }
    } else {
        // The lowest bit is not part of the lengths. The remaining 0 to 255 split into 180, 64 and
        // 12 combinations.
        sfc >>= 1;
        if (sfc < 180) {
            // Mixed radix 5, 6, 6: for 100 the lengths are 2, then 28 / 6 = 4, then 28 % 6 = 4.
            slen[0] = sfc / 36;
            slen[1] = (sfc % 36) / 6;
            slen[2] = (sfc % 36) % 6;
            table = 3;
        } else if (sfc < 244) {
            sfc -= 180;
            slen[0] = (sfc & 63) >> 4;
            slen[1] = (sfc & 15) >> 2;
            slen[2] = sfc & 3;
            table = 4;
        } else {
            sfc -= 244;
            slen[0] = sfc / 3;
            slen[1] = sfc % 3;
            table = 5;
        }
    }
    const int kind = g.blockType == 2 ? (g.mixed ? 2 : 1) : 0;
    // The factors are gathered in a flat list first, since the length groups do not line up with
    // the switch from long to short bands in a mixed block. A row holds 21 values for long blocks,
    // 36 for short and 33 for mixed (6 long, then 9 bands of 3 windows), so 54 slots suffice.
    int values[54] = {};
    int maxes[54] = {};
    int n = 0;
    for (int grp = 0; grp < 4; ++grp) {
        const int len = std::min(slen[grp], 15);
        for (int i = 0; i < kNrOfSfb[table][kind][grp] && n < 54; ++i, ++n) {
            values[n] = static_cast<int>(br.Get(len));
            // The all-ones value marks a band without intensity stereo: 3 bits give 7. With length
            // 0 the mark is 0, which equals the position read, so such a band is left alone too.
            maxes[n] = (1 << len) - 1;
        }
    }
    int k = 0;
    if (kind == 0) {
        for (int sfb = 0; sfb < 21; ++sfb, ++k) {
            s.scfL[ch][sfb] = values[k];
            s.isMax[ch][sfb] = maxes[k];
        }
        s.scfL[ch][21] = 0;
        // Stereo uses the position of band 20 for band 21 as well, so the mark is copied along.
        s.isMax[ch][21] = s.isMax[ch][20];
        return;
    }
    int sfb = 0;
    if (kind == 2) {
        // At the lower rates a mixed block has 6 long bands, not 8. They end where short band 3
        // starts: 6 * 6 = 36 lines, or 6 * 12 = 72 at 8 kHz.
        for (; sfb < 6; ++sfb, ++k) {
            s.scfL[ch][sfb] = values[k];
            s.isMax[ch][sfb] = maxes[k];
        }
        sfb = 3;
    }
    for (; sfb < 12; ++sfb)
        for (int w = 0; w < 3; ++w, ++k) {
            s.scfS[ch][sfb][w] = values[k];
            // One mark per band is enough, because the three windows of a band fall into the same
            // length group.
            s.isMax[ch][sfb] = maxes[k];
        }
    for (int w = 0; w < 3; ++w) s.scfS[ch][12][w] = 0;
    s.isMax[ch][12] = s.isMax[ch][11];
}

// ------------------------------------------------------------- Huffman ----

// Index into Tables::huff of a big-value table and its linbits; -1 for none.
int BigTable(int select, int& linbits) {
    // Tables 16 to 23 share one code book and differ in linbits, as do 24 to 31; select 20, for
    // example, gives index 13 with 6 linbits. ReadGranule has already rejected 4 and 14, so for a
    // valid granule -1 means table 0.
    static const int8_t index[32] = {-1, 0, 1, 2, -1, 3,  4,  5,  6,  7,  8,  9,  10, 11, -1, 12,
                                     13, 13, 13, 13, 13, 13, 13, 13, 14, 14, 14, 14, 14, 14, 14, 14};
    static const int8_t lin[32] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                   1, 2, 3, 4, 6, 8, 10, 13, 4, 5, 6, 7, 8, 9, 11, 13};
    linbits = lin[select & 31];
    return index[select & 31];
}

// Decodes the spectral values of one granule and channel; answers the count
// of lines that may be non-zero, all of which it writes (each value is
// within +-8206).
int ReadSpectrum(const State& s, BitReader& reader, const GranuleInfo& g, size_t endBit, int* is) {
    // The reader's state lives in registers for the loops and goes back on
    // every way out.
    BitReader br = reader;
    KWriteBack<BitReader> writeBack(reader, br);
    const Tables& t = Tab();
    const int bigEnd = std::min(g.bigValues * 2, 576);
    int bounds[3];
    if (g.windowSwitching && g.blockType == 2) {
        bounds[0] = 36;
        bounds[1] = 576;
    } else {
        const int r0 = std::min(g.region0Count + 1, 22);
        const int r1 = std::min(g.region0Count + g.region1Count + 2, 22);
        bounds[0] = t.longStart[s.rateIndex][r0];
        bounds[1] = t.longStart[s.rateIndex][r1];
    }
    bounds[2] = 576;
    int line = 0;
    for (int region = 0; region < 3; ++region) {
        const int end = std::min(bounds[region], bigEnd);
        // The region is empty. The band starts and bigEnd are even, so the loop below, stepping by
        // pairs, lands exactly on end.
        if (line >= end) continue;
        int linbits = 0;
        const int ti = BigTable(g.tableSelect[region], linbits);
        if (ti < 0) {  // table 0: zeros
            std::fill(is + line, is + end, 0);
            line = end;
            continue;
        }
        const mp3::HuffLookup& h = t.huff[ti];
        // A pair takes at most its code, two sets of linbits and two signs.
        constexpr int kPairBits = mp3::HuffLookup::kLongestCode + 2 * (13 + 1);
        for (; line < end; line += 2) {
            br.Reserve(mp3::HuffLookup::kFastBits);
            // The fast table resolves short codes together with their signs: the low byte is the
            // bits used, the next two bytes the signed values. A result of 0 means the code needs
            // the full decoding below.
            if (const uint32_t f = h.Fast(br.PeekReserved(mp3::HuffLookup::kFastBits))) {
                br.SkipReserved(static_cast<int>(f & 0xFF));
                is[line] = static_cast<int8_t>(f >> 8);
                is[line + 1] = static_cast<int8_t>(f >> 16);
                continue;
            }
            br.Reserve(kPairBits);
            const int v = h.DecodeReserved(br);
            // An undecodable code ends the spectrum here. The lines before it are kept, and
            // Requantise treats the rest as zero.
            if (v < 0) return line;
            int x = v >> 4, y = v & 15;
            if (linbits) {
                // With linbits the order in the stream is x's extension, x's sign, y's extension,
                // y's sign, so the signs cannot be fetched together. With 4 linbits reading 5, x
                // becomes 15 + 5 = 20.
                if (x == 15) x += static_cast<int>(br.GetReserved(linbits));
                if (x && br.GetReserved(1)) x = -x;
                if (y == 15) y += static_cast<int>(br.GetReserved(linbits));
                if (y && br.GetReserved(1)) y = -y;
            } else if (const int n = (x != 0) + (y != 0)) {
                // The sign bits of both, x's first.
                uint32_t signs = br.GetReserved(n);
                // The last bit read is the lowest, so y's sign comes off first. If y is zero no
                // bit was read for it and the lowest bit is x's.
                if (y) {
                    if (signs & 1) y = -y;
                    signs >>= 1;
                }
                if (signs & 1) x = -x;
            }
            is[line] = x;
            is[line + 1] = y;
        }
    }
    line = bigEnd;
    const mp3::HuffLookup& q = t.huff[15 + g.count1Table];
    // Quadruples have no count of their own: they run until the granule's bits are used up or
    // fewer than four lines remain.
    while (br.Pos() < endBit && line + 4 <= 576) {
        br.Reserve(mp3::HuffLookup::kFastBits);
        if (const uint32_t f = q.Fast(br.PeekReserved(mp3::HuffLookup::kFastBits))) {
            br.SkipReserved(static_cast<int>(f & 0xFF));
            if (br.Pos() > endBit) break;  // the last quadruple ran past the granule
            // Each value is packed in two bits as value + 1, so 0, 1 and 2 stand for -1, 0 and 1.
            for (int i = 0; i < 4; ++i) is[line + i] = static_cast<int>((f >> (8 + 2 * i)) & 3) - 1;
            line += 4;
            continue;
        }
        br.Reserve(mp3::HuffLookup::kLongestCode + 4);
        const int v = q.DecodeReserved(br);
        if (v < 0) break;
        int vals[4] = {(v >> 3) & 1, (v >> 2) & 1, (v >> 1) & 1, v & 1};
        // One sign bit per non-zero value, in order.
        uint32_t signs = br.GetReserved(vals[0] + vals[1] + vals[2] + vals[3]);
        // Walks backwards because the lowest sign bit belongs to the last non-zero value.
        for (int i = 3; i >= 0; --i)
            if (vals[i]) {
                if (signs & 1) vals[i] = -1;
                signs >>= 1;
            }
        if (br.Pos() > endBit) break;  // the last quadruple ran past the granule
        for (int i = 0; i < 4; ++i) is[line + i] = vals[i];
        line += 4;
    }
    return line;
}

// ----------------------------------------------------- requantisation ----


// Turns the first `lines` values (the rest are 0) into spectral lines.
void Requantise(const State& s, const GranuleInfo& g, int ch, const int* is, int lines, float* xr) {
    const Tables& t = Tab();
    const int* ls = t.longStart[s.rateIndex];
    const int* ss = t.shortStart[s.rateIndex];
    // Gains in quarter steps: global gain, less the scale factor (by 2 or 4
    // quarters) and, in short blocks, 8 quarters per step of subblock gain.
    const int sfShift = g.scalefacScale ? 2 : 1;
    // A global gain of 210 is the neutral point, where the factor is 1. With global gain 200,
    // scale factor 3 and shift 1, q is -10 - 6 = -16, a factor of 2^-4 = 0.0625.
    const int base = g.globalGain - 210;
    lines = std::clamp(lines, 0, 576);
    // Short bands need not start where the long ones of a mixed block end.
    std::fill(xr + (g.blockType == 2 ? 0 : lines), xr + 576, 0.0f);
    // Mixed blocks code their first two subbands as long lines.
    const int longEnd = std::min((g.blockType == 2) ? (g.mixed ? 36 : 0) : 576, lines);
    for (int sfb = 0; sfb < 22 && ls[sfb] < longEnd; ++sfb) {
        const int sf = s.scfL[ch][sfb] + (g.preflag ? kPretab[sfb] : 0);
        // |v|^(4/3) * gain with the sign of v.
        mp3::Scale(t.pow43, is, xr, ls[sfb], std::min(ls[sfb + 1], longEnd), t.Gain(base - (sf << sfShift)));
    }
    if (g.blockType != 2) return;
    for (int sfb = g.mixed ? 3 : 0; sfb < 13; ++sfb) {
        const int width = ss[sfb + 1] - ss[sfb];
        for (int w = 0; w < 3; ++w) {
            // Coded short lines lie band by band, with the three windows one after another inside
            // a band. At 44.1 kHz, band 4 starts at 16 and is 6 wide, so window 2 begins at 48 +
            // 12 = 60.
            const int start = ss[sfb] * 3 + w * width;
            // Start grows with each step, so nothing further can hold a value; the output was
            // cleared beforehand.
            if (start >= lines) return;
            const float gain = t.Gain(base - 8 * g.subblockGain[w] - (s.scfS[ch][sfb][w] << sfShift));
            mp3::Scale(t.pow43, is, xr, start, std::min(start + width, lines), gain);
        }
    }
}

// ------------------------------------------------------------- stereo ----

// Spreads the left lines [from, to) over both channels by the intensity
// position pos of band sfb.
void IntensityBand(const State& s, float* l, float* r, int from, int to, int pos, int sfb, bool mpeg1, int scale) {
    float kl, kr;
    if (mpeg1) {
        // Position 7 means no intensity here, and the band keeps its decoded lines.
        if (pos >= 7) return;
        // Position 0 sends everything right, 3 splits evenly (the tangent is 1, so both factors
        // are 0.5), and 6 sends practically everything left, since the tangent in double is huge
        // but finite.
        const double ratio = std::tan(pos * kPi / 12);
        kl = static_cast<float>(ratio / (1 + ratio));
        kr = static_cast<float>(1 / (1 + ratio));
    } else {
        if (pos == s.isMax[1][sfb]) return;
        // The step is 2^-1/2 or 2^-1/4. Odd positions attenuate the left channel, even ones the
        // right: with the larger step, position 3 gives the left 0.7071^2 = 0.5 and leaves the
        // right at 1.
        const double io = scale ? 0.70710678118654752 : 0.84089641525371454;
        if (pos == 0) {
            kl = kr = 1.0f;
        } else if (pos & 1) {
            kl = static_cast<float>(std::pow(io, (pos + 1) / 2));
            kr = 1.0f;
        } else {
            kl = 1.0f;
            kr = static_cast<float>(std::pow(io, pos / 2));
        }
    }
    for (int i = from; i < to; ++i) {
        const float v = l[i];
        l[i] = v * kl;
        r[i] = v * kr;
    }
}

// lines1: the right channel's lines that may be non-zero.
void Stereo(const State& s, const MPEG_AUDIO_HEADER& h, const GranuleInfo& gr, int lines1, float xr[2][576]) {
    int nonzero1 = 0;  // lines up to the right channel's last non-zero one
    for (int i = std::min(lines1, 576) - 1; i >= 0; --i)
        if (xr[1][i] != 0.0f) {
            nonzero1 = i + 1;
            break;
        }
    // The extension bits have meaning in joint stereo (mode 1) alone: 2 switches on mid/side, 1
    // intensity.
    const bool ms = h.mode == 1 && (h.mode_extension & 2);
    const bool intensity = h.mode == 1 && (h.mode_extension & 1);
    const Tables& t = Tab();
    const bool mpeg1 = s.id == 1;
    const int scale = gr.scalefacCompress & 1;
    int isStart = 576;  // first line coded as intensity
    if (intensity) {
        const int* ls = t.longStart[s.rateIndex];
        const int* ss = t.shortStart[s.rateIndex];
        if (gr.blockType == 2) {
            // Per window: bands above the right channel's last non-zero band.
            for (int w = 0; w < 3; ++w) {
                int last = -1;
                for (int sfb = 0; sfb < 13; ++sfb) {
                    const int width = ss[sfb + 1] - ss[sfb];
                    const int start = ss[sfb] * 3 + w * width;
                    for (int i = start; i < start + width; ++i)
                        if (xr[1][i] != 0.0f) last = sfb;
                }
                const int first = std::max(last + 1, gr.mixed ? 3 : 0);
                for (int sfb = first; sfb < 13; ++sfb) {
                    const int width = ss[sfb + 1] - ss[sfb];
                    const int start = ss[sfb] * 3 + w * width;
                    // The last band carries no position of its own and borrows that of the band
                    // below it. The long branch does the same with band 20.
                    const int band = sfb < 12 ? sfb : 11;
                    const int pos = s.scfS[1][band][w];
                    IntensityBand(s, xr[0], xr[1], start, std::min(start + width, 576), pos, band, mpeg1, scale);
                }
                if (first < 13) isStart = std::min(isStart, ss[first] * 3);
            }
        } else {
            int sfb = 0;
            while (sfb < 22 && ls[sfb] < nonzero1) ++sfb;
            isStart = sfb < 22 ? ls[sfb] : 576;
            for (; sfb < 22; ++sfb) {
                const int band = sfb < 21 ? sfb : 20;
                const int pos = s.scfL[1][band];
                IntensityBand(s, xr[0], xr[1], ls[sfb], ls[sfb + 1], pos, band, mpeg1, scale);
            }
        }
    }
    if (ms) {
        const float k = 0.70710678118654752f;
        // Lines from isStart up may already have been spread over both channels, so mid/side stops
        // there rather than mixing them a second time.
        const int end = intensity ? isStart : 576;
        for (int i = 0; i < end; ++i) {
            const float m = xr[0][i], d = xr[1][i];
            xr[0][i] = (m + d) * k;
            xr[1][i] = (m - d) * k;
        }
    }
}

// ------------------------------------------------ reorder, alias, IMDCT ----

void Reorder(const State& s, const GranuleInfo& g, float* xr) {
    if (g.blockType != 2) return;
    const int* ss = Tab().shortStart[s.rateIndex];
    float tmp[576];
    std::memcpy(tmp, xr, sizeof tmp);
    for (int sfb = g.mixed ? 3 : 0; sfb < 13; ++sfb) {
        const int width = ss[sfb + 1] - ss[sfb];
        const int start = ss[sfb] * 3;
        for (int w = 0; w < 3; ++w)
            for (int i = 0; i < width; ++i) {
                const int dst = start + 3 * i + w;
                const int src = start + w * width + i;
                if (dst < 576 && src < 576) xr[dst] = tmp[src];
            }
    }
}

// Alias reduction between neighbouring subbands; lines: the count of lines
// that may be non-zero.  Answers the count of subbands that may be non-zero
// afterwards.
int Antialias(const GranuleInfo& g, float* xr, int lines) {
    // Rounds lines up to whole subbands and adds one, because the butterflies spill into the next
    // subband. For 100 lines: 117 / 18 = 6, plus 1 is 7.
    const int used = std::min(32, (lines + 17) / 18 + 1);
    if (g.blockType == 2 && !g.mixed) return used;
    const Tables& t = Tab();
    const int limit = std::min((g.blockType == 2) ? 1 : 31, used - 1);
    for (int sb = 1; sb <= limit; ++sb) {
        // The pairs mirror each other around the boundary: a walks down from the last line of the
        // lower subband while b walks up from the first line of the upper one.
        float* a = xr + 18 * sb - 1;
        float* b = xr + 18 * sb;
        for (int i = 0; i < 8; ++i) {
            const float x = a[-i], y = b[i];
            a[-i] = x * t.cs[i] - y * t.ca[i];
            b[i] = y * t.cs[i] + x * t.ca[i];
        }
    }
    return used;
}

inline int16_t ToPcm(float v) {
    v = v > -32768.0f ? v : -32768.0f;  // NaN too
    v = v < 32767.0f ? v : 32767.0f;
    // The conversion to int truncates, so adding half with the sign of v rounds to nearest, halves
    // away from zero.
    return static_cast<int16_t>(static_cast<int>(v + (v < 0.0f ? -0.5f : 0.5f)));
}

#if defined(__SSE2__) || defined(_M_X64)
// Eight samples clamped in float, rounded to nearest and packed.
inline __m128i Pack8(const float* p) {
    // Clamping has to come before the conversion: a float too large for an int converts to the
    // most negative int and would flip a loud positive peak. The limit is the second operand of
    // the max, which is what SSE returns for a NaN, so NaN becomes -32768 as in ToPcm.
    const __m128 lo = _mm_set1_ps(-32768.0f), hi = _mm_set1_ps(32767.0f);
    const __m128 a = _mm_min_ps(_mm_max_ps(_mm_loadu_ps(p), lo), hi);
    const __m128 b = _mm_min_ps(_mm_max_ps(_mm_loadu_ps(p + 4), lo), hi);
    return _mm_packs_epi32(_mm_cvtps_epi32(a), _mm_cvtps_epi32(b));
}
#endif

// Interleaves two channels of 576 samples into 16-bit values.
void InterleavePcm(const float* l, const float* r, int16_t* out) {
#if defined(__SSE2__) || defined(_M_X64)
    for (int i = 0; i < 576; i += 8) {
        const __m128i a = Pack8(l + i), b = Pack8(r + i);
        // The low and high unpack each yield four left/right pairs, so one step of 8 samples per
        // channel fills 16 values.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), _mm_unpacklo_epi16(a, b));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i + 8), _mm_unpackhi_epi16(a, b));
    }
#else
    for (int i = 0; i < 576; ++i) {
        out[2 * i] = ToPcm(l[i]);
        out[2 * i + 1] = ToPcm(r[i]);
    }
#endif
}

// One channel of 576 samples into 16-bit values.
void PackPcm(const float* in, int16_t* out) {
#if defined(__SSE2__) || defined(_M_X64)
    for (int i = 0; i < 576; i += 8) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), Pack8(in + i));
#else
    for (int i = 0; i < 576; ++i) out[i] = ToPcm(in[i]);
#endif
}

// Copies n 16-bit values to little-endian bytes.
void StorePcm(const int16_t* v, int n, uint8_t* out) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out, v, static_cast<size_t>(n) * 2);
    } else {
        for (int i = 0; i < n; ++i) {
            out[2 * i] = static_cast<uint8_t>(v[i] & 0xFF);
            out[2 * i + 1] = static_cast<uint8_t>((v[i] >> 8) & 0xFF);
        }
    }
}

// Writes one granule's samples (per channel, 576 each) in the output format;
// answers the bytes written.
int WriteOutput(const State& s, float pcm[2][576], uint8_t* out) {
    // The common case, full rate and 16 bits, is packed in bulk. The general loop below handles
    // reduced rates and 8-bit output.
    if (s.reduction == 0 && !s.eightBit) {
        int16_t values[1152];
        if (s.outChannels == 2 && s.streamChannels == 2) {
            InterleavePcm(pcm[0], pcm[1], values);
            StorePcm(values, 1152, out);
            return 576 * 4;
        }
        const float* one = pcm[0];
        float mixed[576];
        if (s.streamChannels == 2) {
            if (s.convert == 1) {
                for (int i = 0; i < 576; ++i) mixed[i] = (pcm[0][i] + pcm[1][i]) * 0.5f;
                one = mixed;
            } else if (s.convert != 2) {
                one = pcm[1];
            }
        }
        PackPcm(one, values);
        StorePcm(values, 576, out);
        return 576 * 2;
    }
    const int step = 1 << s.reduction;
    int n = 0;
    // Takes every step-th sample without filtering. This relies on Init having limited the
    // subbands to those the reduced rate can carry.
    for (int i = 0; i < 576; i += step) {
        float vals[2];
        int count;
        if (s.streamChannels == 1) {
            vals[0] = pcm[0][i];
            count = 1;
        } else if (s.outChannels == 2) {
            vals[0] = pcm[0][i];
            vals[1] = pcm[1][i];
            count = 2;
        } else {
            vals[0] = s.convert == 1 ? (pcm[0][i] + pcm[1][i]) * 0.5f : s.convert == 2 ? pcm[0][i] : pcm[1][i];
            count = 1;
        }
        for (int c = 0; c < count; ++c) {
            const int16_t v = ToPcm(vals[c]);
            if (s.eightBit) {
                // Eight-bit samples are unsigned with silence at 128: -32768 becomes 0 and 32767
                // becomes 255.
                out[n++] = static_cast<uint8_t>((v >> 8) + 128);
            } else {
                out[n++] = static_cast<uint8_t>(v & 0xFF);
                out[n++] = static_cast<uint8_t>((v >> 8) & 0xFF);
            }
        }
    }
    return n;
}

}  // namespace

int mpeg_audio_parse_header(const uint8_t* frame, MPEG_AUDIO_HEADER* h) {
    if (!frame || !h) return 0;
    ParseHeaderBits(frame, h);
    if (h->sync != 0xFFF && h->sync != 0xFFE) return 0;
    if (h->layer == 0 || h->bitrate_index == 0 || h->sampling_frequency == 3) return 0;
    return FrameSize(*h);
}

KMp3Decoder::KMp3Decoder() : m_state(std::make_unique<State>()) {}

KMp3Decoder::~KMp3Decoder() = default;

// Starts a new stream, dropping whatever state the previous one left. Answers 0 for a header that
// is not layer III or has an invalid rate; the decoder is then not ready, while GetInfo still
// reports the last successful call.
int KMp3Decoder::Init(const MPEG_AUDIO_HEADER* h, int framebytes, int reduction, int /*transform*/, int convert,
                      int freq_limit) {
    State& s = *m_state;
    s.resLen = 0;
    s.ready = false;
    if (!h || h->layer != 1 || h->sampling_frequency < 0 || h->sampling_frequency > 2 || h->id < 0 || h->id > 1)
        return 0;
    // Bit 3 of convert selects 8-bit output, the low two bits the channel choice.
    s.eightBit = (convert & 8) != 0;
    s.convert = convert & 3;
    s.reduction = std::clamp(reduction, 0, 2);
    // The floor of 1000 Hz keeps the subband count at 1 or more: at 48 kHz, (64000 + 24000) /
    // 48000 is 1.
    freq_limit = std::max(freq_limit, 1000);
    s.id = h->id;
    s.lowFreqSync = h->sync == 0xFFE;
    s.srIndex = h->sampling_frequency;
    // The band tables hold three rates per group: MPEG-1 at 0, the lower rates at 3 and the 0xFFE
    // streams at 6.
    s.rateIndex = s.id == 1 ? s.srIndex : (s.lowFreqSync ? 6 + s.srIndex : 3 + s.srIndex);
    const int f = kSampleRate50[s.id][s.srIndex] * 50 / (s.lowFreqSync ? 2 : 1);
    // Reduction leaves 32, 16 or 8 subbands below the new half rate; the first two lose one more,
    // giving 31 and 15.
    int limit = 32 >> s.reduction;
    if (limit > 8) limit -= 1;
    // A subband is f / 64 Hz wide, so this is the limit in subbands, rounded to nearest. At 44.1
    // kHz, 16000 Hz gives 1046050 / 44100 = 23.
    s.subbands = std::min((freq_limit * 64 + f / 2) / f, limit);
    s.maxLine = s.subbands * 18;
    s.streamChannels = h->mode == 3 ? 1 : 2;
    s.outChannels = (h->mode == 3 || s.convert != 0) ? 1 : 2;
    const int samples = (s.id == 1 ? 1152 : 576) >> s.reduction;
    s.frameSize = framebytes;
    s.info.channels = s.outChannels;
    s.info.outvalues = samples * s.outChannels;
    s.info.samprate = f >> s.reduction;
    s.info.bits = s.eightBit ? 8 : 16;
    s.info.framebytes = framebytes;
    // Builds the shared tables now, so that the first frame does not pay for it.
    Tab();
    // The overlap and synthesis history of an earlier stream would otherwise sound into the first
    // frame of this one.
    std::memset(s.overlap, 0, sizeof s.overlap);
    std::memset(s.synth, 0, sizeof s.synth);
    std::memset(s.scfL, 0, sizeof s.scfL);
    std::memset(s.scfS, 0, sizeof s.scfS);
    s.ready = true;
    return 1;
}

void KMp3Decoder::GetInfo(MPEG_AUDIO_INFO* info) const {
    if (info) *info = m_state->info;
}

// Decodes one whole frame and answers the bytes consumed and written, or {0, 0} if the frame is
// rejected or incomplete. Frames must come in stream order, since reservoir, overlap and synthesis
// state carry over. The buffer must hold a full frame of output, up to 1152 * 2 * 2 = 4608 bytes.
MPEG_AUDIO_IN_OUT KMp3Decoder::DecodeFrame(const uint8_t* frame, size_t available, uint8_t* pcm) {
    State& s = *m_state;
    if (!s.ready || !frame || !pcm || available < 4) return {0, 0};
    MPEG_AUDIO_HEADER h;
    ParseHeaderBits(frame, &h);
    if (s.id == 1 ? (h.sync != 0xFFF || h.id != 1) : ((h.sync != 0xFFF && h.sync != 0xFFE) || h.id != 0))
        return {0, 0};
    if (h.layer != 1 || h.sampling_frequency == 3 || h.bitrate_index == 15) return {0, 0};
    int size = s.frameSize;
    if (h.bitrate_index != 0) {
        const int br = kBitRate[h.id][2][h.bitrate_index];
        const int f = kSampleRate50[h.id][h.sampling_frequency];
        size = (h.id == 1 || h.sync == 0xFFE) ? 2880 * br / f : 1440 * br / f;
    }
    const int consumed = size + h.padding;
    if (consumed <= 4 || static_cast<size_t>(consumed) > available) return {0, 0};
    const bool mpeg1 = s.id == 1;
    const int nch = h.mode == 3 ? 1 : 2;
    // The sizes follow from the fields read below: for MPEG-1 stereo, 9 + 3 + 8 bits and four
    // granules of 59 make 256 bits, 32 bytes.
    const int sideBytes = mpeg1 ? (nch == 1 ? 17 : 32) : (nch == 1 ? 9 : 17);
    // A protection bit of 0 means a 16-bit checksum follows the header. It is skipped, not
    // verified.
    const int crc = h.protection == 0 ? 2 : 0;
    const int mainBytes = consumed - 4 - crc - sideBytes;
    // The upper bound is what keeps the append to the reservoir inside its 16384 bytes.
    if (mainBytes < 0 || mainBytes > 8192) return {0, 0};

    BitReader sbr(frame + 4 + crc, static_cast<size_t>(sideBytes));
    SideInfo si;
    const int ngr = mpeg1 ? 2 : 1;
    si.mainDataBegin = static_cast<int>(sbr.Get(mpeg1 ? 9 : 8));
    sbr.Get(mpeg1 ? (nch == 1 ? 5 : 3) : (nch == 1 ? 1 : 2));
    if (mpeg1)
        for (int ch = 0; ch < nch; ++ch)
            for (int b = 0; b < 4; ++b) si.scfsi[ch][b] = static_cast<int>(sbr.Get(1));
    for (int gr = 0; gr < ngr; ++gr)
        for (int ch = 0; ch < nch; ++ch) ReadGranule(sbr, si.gr[gr][ch], mpeg1);

    // The reservoir: keep what this frame refers back to, then append.
    if (s.resLen > 6692) {
        // The back reference has at most 9 bits, so 511 bytes or fewer survive. The ranges may
        // overlap, hence memmove.
        const int keep = std::min(s.resLen, si.mainDataBegin);
        std::memmove(s.reservoir, s.reservoir + s.resLen - keep, static_cast<size_t>(keep));
        s.resLen = keep;
    }
    // False at the start of a stream or after a jump, when the bytes referred to never arrived.
    // The frame's own data is still appended, so that later frames can use it.
    const bool enough = s.resLen >= si.mainDataBegin;
    const int start = enough ? s.resLen - si.mainDataBegin : 0;
    std::memcpy(s.reservoir + s.resLen, frame + 4 + crc + sideBytes, static_cast<size_t>(mainBytes));
    s.resLen += mainBytes;

    const int samplesPerGranule = 576 >> s.reduction;
    const int outBytesPerGranule = samplesPerGranule * s.outChannels * (s.eightBit ? 1 : 2);
    if (!enough) {
        // Writes silence of the normal length, which keeps the output timing intact.
        std::memset(pcm, s.eightBit ? 128 : 0, static_cast<size_t>(outBytesPerGranule * ngr));
        return {consumed, outBytesPerGranule * ngr};
    }

    BitReader br(s.reservoir + start, static_cast<size_t>(s.resLen - start));
    int written = 0;
    for (int gr = 0; gr < ngr; ++gr) {
        float xr[2][576];
        int lines[2] = {0, 0};  // lines of each channel that may be non-zero
        for (int ch = 0; ch < nch; ++ch) {
            GranuleInfo& g = si.gr[gr][ch];
            const size_t begin = br.Pos();
            const size_t end = begin + static_cast<size_t>(g.part23Length);
            if (mpeg1)
                ReadScalefactorsMpeg1(s, br, g, ch, gr, si);
            else
                ReadScalefactorsMpeg2(s, br, g, ch, ch == 1 && h.mode == 1 && (h.mode_extension & 1));
            int is[576];
            // The array starts uninitialised: ReadSpectrum writes the lines it counts, and
            // Requantise reads no further than that count.
            if (g.valid) lines[ch] = std::min(ReadSpectrum(s, br, g, end, is), s.maxLine);
            // Jumps over unused bits, or back if decoding overran, so that an error in one channel
            // does not shift the next.
            br.SetPos(end);
            Requantise(s, g, ch, is, lines[ch], xr[ch]);
        }
        if (nch == 2) {
            Stereo(s, h, si.gr[gr][0], lines[1], xr);
            // Stereo processing can move content from either channel into the other, so both now
            // reach up to the larger count.
            lines[0] = lines[1] = std::max(lines[0], lines[1]);
        }
        float out[2][576];
        for (int ch = 0; ch < nch; ++ch) {
            const GranuleInfo& g = si.gr[gr][ch];
            Reorder(s, g, xr[ch]);
            // Reorder spreads short-block lines over their whole band, so the coded count no
            // longer bounds them and the full 576 is passed.
            const int used = Antialias(g, xr[ch], g.blockType == 2 ? 576 : lines[ch]);
            alignas(32) float sub[576];
            // Mixed blocks code their first two subbands as long blocks.
            const int longSubbands = g.blockType != 2 ? 32 : (g.mixed ? 2 : 0);
            // For type 2 the window type given is 0, which applies to the long subbands of a mixed
            // block; the subbands from longSubbands up are the short ones.
            mp3::Imdct(xr[ch], g.blockType == 2 ? 0 : g.blockType, longSubbands, used, s.overlap[ch], sub);
            mp3::Synthesise(s.synth[ch], sub, 18, out[ch]);
        }
        // WriteOutput goes by the channel count seen at Init, which may be 2 although this frame
        // is mono; the copy gives it a defined second channel.
        if (nch == 1) std::memcpy(out[1], out[0], sizeof out[0]);
        written += WriteOutput(s, out, pcm + written);
    }
    return {consumed, written};
}

// ------------------------------------------------- the shared decoder ----

namespace {
// One decoder serves the three free functions below, so they handle a single stream at a time, and
// a new init discards the previous stream's state. Before a successful init, decoding answers {0,
// 0}.
KMp3Decoder& SharedDecoder() {
    static KMp3Decoder decoder;
    return decoder;
}
}  // namespace

int mpeg_audio_decode_init(const MPEG_AUDIO_HEADER* h, int framebytes, int reduction, int transform, int convert,
                           int freq_limit) {
    return SharedDecoder().Init(h, framebytes, reduction, transform, convert, freq_limit);
}

void mpeg_audio_decode_info(MPEG_AUDIO_INFO* info) { SharedDecoder().GetInfo(info); }

MPEG_AUDIO_IN_OUT mpeg_audio_decode_frame(const uint8_t* frame, size_t available, uint8_t* pcm) {
    return SharedDecoder().DecodeFrame(frame, available, pcm);
}
