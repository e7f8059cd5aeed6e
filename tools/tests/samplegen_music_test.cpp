// The sample folder's music: the pieces vy3-samplegen synthesises, and the
// MPEG audio the build encodes from them, as the game's decoder reads it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Recipe.h"
#include "Writers.h"
#include "engine/KMp3Decoder.h"
#include "engine/KWavFile.h"
#include "support/SourceText.h"

namespace {

// Root mean square of samples [from, to) of one channel of interleaved PCM.
double Rms(const std::vector<int16_t>& pcm, int channels, int channel, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += static_cast<double>(pcm[i * channels + channel]) * pcm[i * channels + channel];
    return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
}

// The strength of the frequency f in samples [from, to) of the left channel
// (Goertzel's filter).
double Strength(const std::vector<int16_t>& pcm, int channels, int rate, double f, size_t from, size_t to) {
    const double c = 2 * std::cos(2 * 3.14159265358979 * f / rate);
    double s1 = 0, s2 = 0;
    for (size_t i = from; i < to; ++i) {
        const double s0 = pcm[i * channels] + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - c * s1 * s2));
}

// A piece of music is PCM of its rate, channels and length that sounds its
// notes at their pitch and is silent in its rests, played again and again,
// fading out at its end; two tunes give two pieces.
TEST(SampleMusic, MusicIsItsTunePlayedToItsLength) {
    sg::Recipe r;
    std::string err;
    ASSERT_TRUE(sg::ParseRecipe("music \\m\\a.mp3 4000 22050 1 60 sine A4,-\n"
                                "music \\m\\b.mp3 4000 44100 2 60 square C5,-\n"
                                "music \\m\\c.mp3 4000 22050 1 60 sine C5,-\n",
                                r, err))
        << err;
    ASSERT_EQ(r.music.size(), 3u);
    sg::Recipe notes;
    ASSERT_TRUE(sg::ParseRecipe("music \\m\\n.mp3 100 44100 2 20 square Bb3:4,-,C#4:16\n", notes, err)) << err;
    ASSERT_EQ(notes.music.size(), 1u);
    const auto& n = notes.music[0].notes;
    ASSERT_EQ(n.size(), 3u);
    EXPECT_EQ(n[0].key, 46);
    EXPECT_EQ(n[0].steps, 4);
    EXPECT_EQ(n[1].key, -1);
    EXPECT_EQ(n[2].key, 49);
    EXPECT_EQ(n[2].steps, 16);
    std::vector<std::vector<int16_t>> pieces;
    for (const sg::MusicSpec& m : r.music) {
        SCOPED_TRACE(m.path);
        const auto wav = sg::MakeMusicWave(m);
        KWaveHeader h;
        ASSERT_EQ(g_ParseWaveHeader(wav.data(), wav.size(), h), KWaveHeaderResult::Ok);
        EXPECT_EQ(h.format.wFormatTag, 1);
        EXPECT_EQ(h.format.nChannels, m.channels);
        EXPECT_EQ(h.format.nSamplesPerSec, static_cast<uint32_t>(m.rate));
        EXPECT_EQ(h.format.wBitsPerSample, 16);
        ASSERT_EQ(h.dataSize, static_cast<uint32_t>(4 * m.rate * m.channels * 2));
        ASSERT_EQ(size_t{h.dataOffset} + h.dataSize, wav.size());
        std::vector<int16_t> pcm(h.dataSize / 2);
        std::memcpy(pcm.data(), wav.data() + h.dataOffset, h.dataSize);
        const auto second = static_cast<size_t>(m.rate);
        // The note sounds in seconds 0 and 2, the rest is silent in 1 and 3
        // (the note's fall ends it before).
        for (int ch = 0; ch < m.channels; ++ch) {
            EXPECT_GT(Rms(pcm, m.channels, ch, 0, second), 3000) << ch;
            EXPECT_GT(Rms(pcm, m.channels, ch, 2 * second, 3 * second), 3000) << ch;
            EXPECT_EQ(Rms(pcm, m.channels, ch, second, 2 * second), 0) << ch;
            EXPECT_EQ(Rms(pcm, m.channels, ch, 3 * second, 4 * second), 0) << ch;
        }
        const double note = m.notes[0].key == 57 ? 440.0 : 523.25;
        EXPECT_GT(Strength(pcm, m.channels, m.rate, note, 0, second / 2),
                  10 * Strength(pcm, m.channels, m.rate, note * 1.06, 0, second / 2))
            << "the note's pitch";
        EXPECT_GT(Strength(pcm, m.channels, m.rate, note / 2, 0, second / 2),
                  10 * Strength(pcm, m.channels, m.rate, note / 2 * 1.06, 0, second / 2))
            << "the octave below";
        pieces.push_back(std::move(pcm));
    }
    EXPECT_NE(pieces[0], pieces[2]);

    // A note that lasts to the end fades out over the last 0.4 s.
    ASSERT_TRUE(sg::ParseRecipe("music \\m\\d.mp3 2000 22050 1 30 sine A4\n", r, err)) << err;
    const auto wav = sg::MakeMusicWave(r.music[0]);
    KWaveHeader h;
    ASSERT_EQ(g_ParseWaveHeader(wav.data(), wav.size(), h), KWaveHeaderResult::Ok);
    std::vector<int16_t> pcm(h.dataSize / 2);
    std::memcpy(pcm.data(), wav.data() + h.dataOffset, h.dataSize);
    EXPECT_GT(Rms(pcm, 1, 0, 22050 + 11025 - 2205, 22050 + 11025), 3000);
    EXPECT_LT(Rms(pcm, 1, 0, 44100 - 441, 44100), 100);
}

// The sample folder's music as the build made it (its MPEG audio encoded by
// lame): each piece of the recipe is there at its rate and channels, lasts
// its length, sounds at its start, middle and end, and differs from the
// others.  The game decodes it with its own decoder.
TEST(SampleMusic, TheSampleFoldersMusicIsHeard) {
    sg::Recipe recipe;
    std::string err;
    ASSERT_TRUE(sg::ParseRecipe(SourceText("sample/recipe.txt"), recipe, err)) << err;
    ASSERT_GE(recipe.music.size(), 5u);
    const std::filesystem::path game = std::filesystem::path(VY_BIN_DIR).parent_path() / "sample-game";
    std::vector<std::vector<int16_t>> openings;
    for (const sg::MusicSpec& m : recipe.music) {
        SCOPED_TRACE(m.path);
        std::string rel = m.path.substr(1);
        std::replace(rel.begin(), rel.end(), '\\', '/');
        std::ifstream in(game / rel, std::ios::binary);
        ASSERT_TRUE(in) << game / rel << ": build the sample-game target";
        const std::vector<uint8_t> mp3((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_LT(mp3.size(), 200u * 1024) << "small";
        // The frames, found by their headers (the file starts with one).
        std::vector<size_t> frames;
        MPEG_AUDIO_HEADER first{};
        for (size_t at = 0; at + 4 <= mp3.size();) {
            MPEG_AUDIO_HEADER fh{};
            const int bytes = mpeg_audio_parse_header(mp3.data() + at, &fh);
            ASSERT_GT(bytes, 0) << "a frame at " << at;
            if (frames.empty()) first = fh;
            frames.push_back(at);
            at += static_cast<size_t>(bytes + fh.padding);
        }
        ASSERT_FALSE(frames.empty());
        KMp3Decoder dec;
        ASSERT_EQ(dec.Init(&first, mpeg_audio_parse_header(mp3.data(), &first), 0, 0, 0, 24000), 1);
        MPEG_AUDIO_INFO info{};
        dec.GetInfo(&info);
        EXPECT_EQ(info.samprate, m.rate);
        EXPECT_EQ(info.channels, m.channels);
        const double seconds = static_cast<double>(frames.size()) * (info.outvalues / info.channels) / info.samprate;
        EXPECT_NEAR(seconds, m.ms / 1000.0, 0.2) << "its length";
        // Two seconds decoded at the start, in the middle and before the
        // fade at the end: each sounds (the decoder's first frames of a
        // window only fill its memory).
        const size_t perSecond = static_cast<size_t>(info.samprate) / static_cast<size_t>(info.outvalues / info.channels);
        std::vector<uint8_t> out(static_cast<size_t>(info.outvalues) * 2);
        const size_t starts[] = {0, frames.size() / 2, frames.size() - 3 * perSecond};
        for (size_t start : starts) {
            std::vector<int16_t> pcm;
            for (size_t f = start; f < start + 2 * perSecond && f < frames.size(); ++f) {
                const auto io = dec.DecodeFrame(mp3.data() + frames[f], mp3.size() - frames[f], out.data());
                ASSERT_GT(io.out_bytes, 0) << "frame " << f;
                if (f < start + 2) continue;
                const auto* s = reinterpret_cast<const int16_t*>(out.data());
                pcm.insert(pcm.end(), s, s + io.out_bytes / 2);
            }
            const size_t n = pcm.size() / static_cast<size_t>(m.channels);
            for (int ch = 0; ch < m.channels; ++ch) EXPECT_GT(Rms(pcm, m.channels, ch, 0, n), 1500) << start;
            if (start == 0) openings.push_back(std::move(pcm));
        }
    }
    for (size_t i = 0; i < openings.size(); ++i)
        for (size_t j = i + 1; j < openings.size(); ++j) EXPECT_NE(openings[i], openings[j]) << i << " " << j;
}

}  // namespace
