// The fast transforms of the MP3 decoder against their defining sums: the
// inverse MDCT with windows and overlap-add of long, short and mixed blocks,
// and the polyphase synthesis filter bank; and the plain and the wide path
// giving the same bits.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "../src/sound/KMp3Tables.h"
#include "../src/sound/KMp3Transforms.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

double LongWindow(int type, int i) {
    switch (type) {
        case 1:
            return i < 18 ? std::sin(kPi / 36 * (i + 0.5)) : i < 24 ? 1.0 : i < 30 ? std::sin(kPi / 12 * (i - 18 + 0.5)) : 0.0;
        case 3:
            return i < 6 ? 0.0 : i < 12 ? std::sin(kPi / 12 * (i - 6 + 0.5)) : i < 18 ? 1.0 : std::sin(kPi / 36 * (i + 0.5));
        default:
            return std::sin(kPi / 36 * (i + 0.5));
    }
}

TEST(Mp3Transforms, InverseMdctMatchesTheDirectSums) {
    struct Case {
        int windowType, longSubbands, used;
    } cases[] = {
        {0, 32, 32}, {1, 32, 32}, {3, 32, 32},  // long blocks of each window
        {0, 0, 32},                             // short blocks
        {0, 2, 32},                             // mixed: two long subbands, then short ones
        {0, 32, 11}, {3, 32, 17}, {0, 0, 5},    // silent subbands from `used` on
        {0, 2, 1},
    };
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    for (const Case& c : cases) {
        alignas(32) float overlap[576] = {};
        alignas(32) float out[576];
        std::vector<double> refOverlap(576, 0.0);
        // Three granules, so that the overlap carried between them counts.
        for (int granule = 0; granule < 3; ++granule) {
            std::vector<float> xr(576);
            for (int i = 0; i < 576; ++i) xr[i] = i / 18 < c.used ? value(rng) : 0.0f;
            mp3::Imdct(xr.data(), c.windowType, c.longSubbands, c.used, overlap, out);
            for (int sb = 0; sb < 32; ++sb) {
                double y[36] = {};
                const float* x = xr.data() + 18 * sb;
                if (sb < c.longSubbands) {
                    for (int i = 0; i < 36; ++i) {
                        double sum = 0;
                        for (int k = 0; k < 18; ++k) sum += x[k] * std::cos(kPi / 72 * (2 * i + 19) * (2 * k + 1));
                        y[i] = sum * LongWindow(c.windowType, i);
                    }
                } else {
                    for (int w = 0; w < 3; ++w)
                        for (int i = 0; i < 12; ++i) {
                            double sum = 0;
                            for (int k = 0; k < 6; ++k)
                                sum += x[3 * k + w] * std::cos(kPi / 24 * (2 * i + 7) * (2 * k + 1));
                            y[6 + 6 * w + i] += sum * std::sin(kPi / 12 * (i + 0.5));
                        }
                }
                for (int i = 0; i < 18; ++i) {
                    double expect = y[i] + refOverlap[sb * 18 + i];
                    refOverlap[sb * 18 + i] = y[18 + i];
                    if ((sb & 1) && (i & 1)) expect = -expect;  // frequency inversion
                    ASSERT_NEAR(out[i * 32 + sb], expect, 1e-4)
                        << "window " << c.windowType << " long " << c.longSubbands << " used " << c.used
                        << " granule " << granule << " subband " << sb << " sample " << i;
                }
            }
        }
    }
}

TEST(Mp3Transforms, SynthesisMatchesTheDirectMatrix) {
    mp3::SynthState state{};
    std::vector<double> v(1024, 0.0);
    int offset = 0;
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    auto window = [](int n) {
        const int h = mp3::kWindowBase[std::min(n, 512 - n)];
        return ((n / 64) & 1 ? -h : h) / 65536.0;
    };
    // More slots than the ring holds, in runs of different lengths.
    for (int run : {1, 18, 5, 18}) {
        std::vector<float> in(static_cast<size_t>(run) * 32), pcm(static_cast<size_t>(run) * 32);
        for (float& f : in) f = value(rng);
        mp3::Synthesise(state, in.data(), run, pcm.data());
        for (int slot = 0; slot < run; ++slot) {
            const float* s = in.data() + slot * 32;
            offset = (offset - 64) & 1023;
            for (int i = 0; i < 64; ++i) {
                double sum = 0;
                for (int k = 0; k < 32; ++k) sum += std::cos((16 + i) * (2 * k + 1) * kPi / 64) * s[k];
                v[(offset + i) & 1023] = sum;
            }
            for (int j = 0; j < 32; ++j) {
                double sum = 0;
                for (int i = 0; i < 8; ++i) {
                    sum += v[(offset + i * 128 + j) & 1023] * window(i * 64 + j);
                    sum += v[(offset + i * 128 + 96 + j) & 1023] * window(i * 64 + 32 + j);
                }
                // In 16-bit units: within a small part of one step.
                ASSERT_NEAR(pcm[slot * 32 + j], sum * 32768.0, 0.25) << "slot " << slot << " value " << j;
            }
        }
    }
}

// Both transforms on the plain path and on the widest the processor has,
// from the same state and input: every output and every kept value the same
// bits, down to the signs of zeros.  Long blocks of each window, short
// blocks, mixed blocks, subbands left unused from counts that are not a
// multiple of either path's lanes (and from none), and synthesis runs that
// are not a whole number of steps of either.
TEST(Mp3Transforms, ThePlainAndTheWidePathGiveTheSameBits) {
    if (!mp3::UsePlainPath(false)) GTEST_SKIP() << "the processor has only the plain path";
    struct Case {
        int windowType, longSubbands, used;
    };
    const Case cases[] = {{0, 32, 32}, {1, 32, 32}, {3, 32, 31}, {0, 0, 32}, {0, 2, 32}, {0, 32, 13}, {0, 0, 5},
                          {0, 32, 3},  {0, 0, 2},   {0, 2, 3},   {1, 32, 6}, {0, 2, 0},  {3, 32, 20}, {0, 0, 0}};
    std::mt19937 rng(17);
    std::uniform_real_distribution<float> value(-3000.0f, 3000.0f);
    alignas(32) float overlap[2][576] = {};
    for (const Case& c : cases) {
        std::vector<float> xr(576);
        // Subbands from `used` on are silent.
        for (int i = 0; i < 576; ++i) xr[static_cast<size_t>(i)] = i / 18 < c.used ? value(rng) : 0.0f;
        alignas(32) float out[2][576];
        for (int wide = 0; wide < 2; ++wide) {
            ASSERT_TRUE(mp3::UsePlainPath(wide == 0));
            mp3::Imdct(xr.data(), c.windowType, c.longSubbands, c.used, overlap[wide], out[wide]);
        }
        EXPECT_EQ(std::memcmp(out[0], out[1], sizeof out[0]), 0) << "window " << c.windowType << ", long "
                                                                  << c.longSubbands << ", used " << c.used;
        EXPECT_EQ(std::memcmp(overlap[0], overlap[1], sizeof overlap[0]), 0) << "overlap after " << c.longSubbands;
    }
    // Requantisation: values past either end of the table are clamped;
    // ranges of every length and start.
    std::vector<float> pow43(2 * mp3::kPowBias + 1);
    for (size_t i = 0; i < pow43.size(); ++i) pow43[i] = value(rng);
    std::uniform_int_distribution<int> line(-9000, 9000);
    std::vector<int> is(576);
    for (int& v : is) v = line(rng);
    is[3] = INT32_MIN;
    is[40] = INT32_MAX;
    for (auto [from, to] : {std::pair{0, 576}, {3, 4}, {5, 12}, {1, 41}, {17, 17}, {100, 131}}) {
        std::vector<float> xr[2];
        for (int wide = 0; wide < 2; ++wide) {
            ASSERT_TRUE(mp3::UsePlainPath(wide == 0));
            xr[wide].assign(576, 7.0f);
            mp3::Scale(pow43.data(), is.data(), xr[wide].data(), from, to, 0.375f);
        }
        EXPECT_TRUE(xr[0] == xr[1]) << "lines " << from << " to " << to;
        if (to < 576) EXPECT_EQ(xr[1][static_cast<size_t>(to)], 7.0f) << "past line " << to;
    }
    mp3::SynthState states[2] = {};
    for (int run : {18, 1, 5, 9, 18, 17}) {
        std::vector<float> in(static_cast<size_t>(run) * 32);
        for (float& f : in) f = value(rng);
        std::vector<float> pcm[2];
        for (int wide = 0; wide < 2; ++wide) {
            ASSERT_TRUE(mp3::UsePlainPath(wide == 0));
            pcm[wide].resize(in.size());
            mp3::Synthesise(states[wide], in.data(), run, pcm[wide].data());
        }
        EXPECT_EQ(std::memcmp(pcm[0].data(), pcm[1].data(), pcm[0].size() * sizeof(float)), 0) << "run " << run;
        EXPECT_EQ(std::memcmp(states[0].v, states[1].v, sizeof states[0].v), 0) << "ring after run " << run;
    }
    mp3::UsePlainPath(false);
}

}  // namespace
