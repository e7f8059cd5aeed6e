#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

#include "engine/KDirectSound.h"
#include "engine/KMp3Decoder.h"
#include "engine/KMp3Music.h"
#include "engine/KMusic.h"
#include "platform/Backend.h"
#include "platform/MessageBox.h"
#include "sound_wave.h"
#include "support/EngineFileFixture.h"

using soundtest::MakeWave;
using soundtest::Pcm16;
using soundtest::WaveSpec;

namespace {

std::vector<uint8_t> ReadFixture(const char* name) {
    std::ifstream in(std::string(VY_TEST_DATA_DIR) + "/sound/" + name, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Left channel of a whole MP3 file decoded frame by frame.
std::vector<int16_t> DecodeLeft(const std::vector<uint8_t>& file, int channels = 2) {
    MPEG_AUDIO_HEADER h;
    const int size = mpeg_audio_parse_header(file.data(), &h);
    mpeg_audio_decode_init(&h, size, 0, 0, 0, 24000);
    std::vector<int16_t> left;
    std::vector<int16_t> frame(2304);
    for (size_t pos = 0; pos + 4 <= file.size();) {
        const auto r = mpeg_audio_decode_frame(file.data() + pos, file.size() - pos,
                                               reinterpret_cast<uint8_t*>(frame.data()));
        if (r.in_bytes <= 0) break;
        for (int i = 0; i < r.out_bytes / 2; i += channels) left.push_back(frame[static_cast<size_t>(i)]);
        pos += static_cast<size_t>(r.in_bytes);
    }
    return left;
}

// Mono 16-bit music at the output rate: one output frame is one buffer frame
// and a half of the ring is 22050 frames.
constexpr uint32_t kHalf = 22050;
// Long enough for a refill under the sanitizers on a busy machine.
constexpr std::chrono::seconds kRefillDeadline{5};

WaveSpec MonoSpec() {
    WaveSpec s;
    s.channels = 1;
    s.avgBytes = 44100;
    s.blockAlign = 2;
    return s;
}

// Plays frames of output and returns their left channel.
std::vector<int16_t> Advance(uint32_t frames) {
    plat::null::ClearAudioOutput();
    plat::null::AdvanceAudio(frames);
    auto out = plat::null::AudioOutput();
    std::vector<int16_t> left;
    for (size_t i = 0; i < out.size(); i += 2) left.push_back(out[i]);
    return left;
}

class Music : public EngineFileFixture {
protected:
    void SetUp() override {
        EngineFileFixture::SetUp();
        plat::SetBackend(plat::Backend::Null);
        plat::null::SetAudioOptions({});
        plat::null::TakeMessageBoxes();
        ASSERT_EQ(device.Init(), 1);
        plat::null::ClearAudioOutput();
    }
    void TearDown() override {
        device.Exit();
        EngineFileFixture::TearDown();
    }
    // Advances one half and waits for the refill it triggers.
    static std::vector<int16_t> HalfAndRefill(KMusic& m, uint32_t frames = kHalf) {
        const uint32_t before = m.RefillCount();
        auto out = Advance(frames);
        EXPECT_TRUE(m.WaitRefills(before + 1, kRefillDeadline));
        return out;
    }
    void WriteMusic(const char* name, const std::vector<int16_t>& samples) {
        WriteFile(name, MakeWave(MonoSpec(), Pcm16(samples)));
    }
    KDirectSound device;
};

// Plays a stream in steps that end at each half of its ring, waiting for the
// refill that the cursor's entering a half asks for, and keeps what was
// heard (the left channel).  The ring's time counts the frames played while
// the stream plays; a step that stops the stream must be the last of a
// PlayFor before the stream is started again.
class Ring {
public:
    Ring(KMusic& m, uint32_t half) : m_(m), half_(half) {}
    void PlayFor(uint32_t frames) {
        while (frames > 0) {
            const uint32_t toEdge = half_ - played_ % half_;
            const uint32_t step = std::min(frames, toEdge);
            const bool wasPlaying = m_.IsPlaying() != 0;
            const uint32_t before = m_.RefillCount();
            const auto out = Advance(step);
            heard.insert(heard.end(), out.begin(), out.end());
            frames -= step;
            if (!wasPlaying) continue;
            played_ += step;
            // After one refill failed to come, the others are not waited for.
            if (step == toEdge && !late_) {
                late_ = !m_.WaitRefills(before + 1, kRefillDeadline);
                EXPECT_FALSE(late_) << "no refill at " << played_;
            }
        }
    }
    std::vector<int16_t> heard;

private:
    KMusic& m_;
    uint32_t half_;
    uint32_t played_ = 0;
    bool late_ = false;
};

TEST_F(Music, AShortTrackIsHeardAfterTheSilentFirstRingAndStopsAtItsEnd) {
    WriteMusic("short.wav", std::vector<int16_t>(1000, 1000));
    KWavMusic m;
    ASSERT_EQ(m.Open("\\short.wav"), 1);
    EXPECT_EQ(m.GetBufferSize(), 2 * 44100u);
    EXPECT_TRUE(m.RefillThreadRunning());
    EXPECT_EQ(m.IsPlaying(), 0) << "open, stopped";
    m.Play(0);
    auto first = HalfAndRefill(m);  // the silence written by Open
    EXPECT_EQ(first[0], 0);
    auto second = HalfAndRefill(m);  // still silence; the track is in the first half now
    EXPECT_EQ(second[kHalf - 1], 0);
    EXPECT_EQ(m.IsPlaying(), 1);
    auto heard = Advance(kHalf);
    EXPECT_EQ(heard[0], 1000);
    EXPECT_EQ(heard[999], 1000);
    EXPECT_EQ(heard[1000], 0);
    EXPECT_EQ(m.IsPlaying(), 0) << "stopped at the end of the data";
    m.Close();
    EXPECT_FALSE(m.RefillThreadRunning());
}

// A track is heard whole, to its last sample, in the formats the sample's
// music uses (22050 Hz mono and 44100 Hz stereo, as WAVE and MP3), whether
// its data ends inside a half of the ring or exactly at its end.  Not
// looping, it counts as stopped once that sample has played, and a Play
// after that plays the silence left in the ring, then the track again from
// its beginning; looping, it comes again at the start of the next half.
TEST_F(Music, ATrackIsHeardWholeThenStopsOrComesAgain) {
    const auto sine44 = ReadFixture("sine44.mp3");
    const auto sine22 = ReadFixture("sine22m.mp3");
    ASSERT_FALSE(sine44.empty());
    ASSERT_FALSE(sine22.empty());
    // Three seconds of MP3: the fixture's frames again and again.
    auto longSine44 = sine44, longSine22 = sine22;
    for (int i = 0; i < 8; ++i) longSine44.insert(longSine44.end(), sine44.begin(), sine44.end());
    for (int i = 0; i < 24; ++i) longSine22.insert(longSine22.end(), sine22.begin(), sine22.end());
    struct Case {
        const char* name;
        uint16_t channels;
        uint32_t rate;
        uint32_t outFrames;  // WAVE: the track's length in output frames
        const std::vector<uint8_t>* mp3;
    };
    const Case cases[] = {
        {"mono 22050, inside the first half", 1, 22050, 1000, nullptr},
        {"mono 22050, exactly two halves", 1, 22050, 2 * kHalf, nullptr},
        {"mono 22050, two and a half halves", 1, 22050, 2 * kHalf + kHalf / 2, nullptr},
        {"stereo 44100, inside the first half", 2, 44100, 1000, nullptr},
        {"stereo 44100, exactly two halves", 2, 44100, 2 * kHalf, nullptr},
        {"stereo 44100, two and a half halves", 2, 44100, 2 * kHalf + kHalf / 2, nullptr},
        {"mp3 mono 22050, short", 1, 22050, 0, &sine22},
        {"mp3 mono 22050, long", 1, 22050, 0, &longSine22},
        {"mp3 stereo 44100, short", 2, 44100, 0, &sine44},
        {"mp3 stereo 44100, long", 2, 44100, 0, &longSine44},
    };
    for (const Case& c : cases) {
        for (int loop = 0; loop < 2; ++loop) {
            SCOPED_TRACE(std::string(c.name) + (loop ? ", looping" : ""));
            // What the device should hear of the track: its left channel at
            // the output rate (every second frame of a 44100 Hz track).
            std::vector<int16_t> track;
            std::unique_ptr<KMusic> m;
            if (c.mp3) {
                WriteFile("t.mp3", *c.mp3);
                const auto left = DecodeLeft(*c.mp3, c.channels);
                for (size_t i = 0; i < left.size(); i += c.rate / 22050) track.push_back(left[i]);
                m = std::make_unique<KMp3Music>();
                ASSERT_EQ(m->Open("\\t.mp3"), 1);
            } else {
                // Every sample differs from its neighbours and from silence;
                // the right channel is the left one turned over.
                const uint32_t frames = c.outFrames * (c.rate / 22050);
                std::vector<int16_t> pcm;
                for (uint32_t i = 0; i < frames; ++i) {
                    const auto v = static_cast<int16_t>(i % 30000 + 1);
                    pcm.push_back(v);
                    if (c.channels == 2) pcm.push_back(static_cast<int16_t>(-v));
                    if (i % (c.rate / 22050) == 0) track.push_back(v);
                }
                WaveSpec spec;
                spec.channels = c.channels;
                spec.rate = c.rate;
                spec.blockAlign = static_cast<uint16_t>(2 * c.channels);
                spec.avgBytes = c.rate * spec.blockAlign;
                WriteFile("t.wav", MakeWave(spec, Pcm16(pcm)));
                m = std::make_unique<KWavMusic>();
                ASSERT_EQ(m->Open("\\t.wav"), 1);
            }
            ASSERT_EQ(m->GetWaveFormat().nChannels, c.channels);
            ASSERT_EQ(m->GetWaveFormat().nSamplesPerSec, c.rate);
            const uint32_t half = m->GetBufferSize() / 2 / m->GetWaveFormat().nBlockAlign / (c.rate / 22050);
            const auto length = static_cast<uint32_t>(track.size());
            // Open leaves both halves silent; the track starts after them.
            const uint32_t lead = 2 * half;
            // From the sample `from` of the track on (an MP3 played again
            // starts with the decoder's memory of the end: its first frame
            // differs).
            auto heardTrack = [&](const std::vector<int16_t>& heard, size_t at, size_t from = 0) {
                if (heard.size() < at + length) return false;
                return std::equal(track.begin() + static_cast<std::ptrdiff_t>(from), track.end(),
                                  heard.begin() + static_cast<std::ptrdiff_t>(at + from));
            };
            const size_t skip = c.mp3 ? 1152 : 0;
            auto silent = [](const std::vector<int16_t>& heard, size_t from, size_t to) {
                return std::all_of(heard.begin() + static_cast<std::ptrdiff_t>(from),
                                   heard.begin() + static_cast<std::ptrdiff_t>(to), [](int16_t v) { return v == 0; });
            };
            Ring ring(*m, half);
            m->Play(loop);
            ring.PlayFor(lead + length - 1);
            EXPECT_EQ(m->IsPlaying(), 1) << "one frame before the end";
            ring.PlayFor(1);
            EXPECT_TRUE(silent(ring.heard, 0, lead));
            EXPECT_TRUE(heardTrack(ring.heard, lead)) << "the track whole";
            if (!loop) {
                EXPECT_EQ(m->IsPlaying(), 0) << "stopped once its last sample has played";
                ring.PlayFor(half);
                EXPECT_TRUE(silent(ring.heard, lead + length, ring.heard.size())) << "nothing after the end";
                EXPECT_EQ(m->IsPlaying(), 0);
                // Resumed: the rest of the last half and the half after it
                // are silence, then the track plays again from its start.
                const size_t resumed = ring.heard.size();
                const uint32_t lastHalf = lead + length / half * half;
                const uint32_t restart = lastHalf + 2 * half;
                m->Play(0);
                ring.PlayFor(restart - lead);
                EXPECT_TRUE(silent(ring.heard, resumed, resumed + (restart - lead - length)));
                EXPECT_TRUE(heardTrack(ring.heard, resumed + restart - lead - length, skip))
                    << "again from the beginning";
                EXPECT_EQ(m->IsPlaying(), 0);
            } else {
                // After the end: silence to the end of that half, then the
                // track from its beginning.
                const uint32_t restart = lead + (length / half + 1) * half;
                ring.PlayFor(restart - lead);
                EXPECT_TRUE(silent(ring.heard, lead + length, restart));
                EXPECT_TRUE(heardTrack(ring.heard, restart, skip)) << "the second time";
                EXPECT_EQ(m->IsPlaying(), 1);
            }
            m->Close();
        }
    }
}

// The ring's stop at the end of a track that does not loop is set when the
// refill writes that end, a half before it is heard.  A Play that loops,
// made meanwhile, and a Stop drop it: the ring plays on past the end.
TEST_F(Music, APlayThatLoopsOrAStopDropsTheStopAtTheEnd) {
    const uint32_t length = kHalf + kHalf / 2;
    std::vector<int16_t> track(length);
    for (uint32_t i = 0; i < length; ++i) track[i] = static_cast<int16_t>(i % 30000 + 1);
    WriteMusic("t.wav", track);
    const uint32_t lead = 2 * kHalf;  // the silence Open wrote
    struct Case {
        const char* name;
        bool stop;  // Stop before the Play
        int loop;   // the Play's
        // Where the track is heard again after its end (from the ring's
        // start), and whether it is still playing one frame after that.
        uint32_t again;
    };
    const Case cases[] = {
        // After the end: silence to the end of that half, then the track.
        {"a Play that loops", false, 1, lead + 2 * kHalf},
        {"a Stop, then a Play that loops", true, 1, lead + 2 * kHalf},
        // The half after the end is silence, then the track from its start.
        {"a Stop, then a Play", true, 0, lead + 3 * kHalf},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KWavMusic m;
        ASSERT_EQ(m.Open("\\t.wav"), 1);
        Ring ring(m, kHalf);
        m.Play(0);
        // Into the track's first half: its end is written, and its stop set.
        ring.PlayFor(lead + kHalf / 4);
        ASSERT_EQ(m.IsPlaying(), 1);
        if (c.stop) m.Stop();
        m.Play(c.loop);
        ring.PlayFor(length - kHalf / 4 + 1);
        EXPECT_EQ(m.IsPlaying(), 1) << "stopped at the end";
        ring.PlayFor(c.again + length - ring.heard.size() - 1);
        ASSERT_EQ(ring.heard.size(), c.again + length - 1);
        EXPECT_TRUE(std::equal(track.begin(), track.end(), ring.heard.begin() + lead)) << "the track whole";
        EXPECT_TRUE(std::all_of(ring.heard.begin() + lead + length, ring.heard.begin() + c.again,
                                [](int16_t v) { return v == 0; }))
            << "silence after the end";
        EXPECT_TRUE(std::equal(track.begin(), track.end() - 1, ring.heard.begin() + c.again)) << "the track again";
        EXPECT_EQ(m.IsPlaying(), 1);
        ring.PlayFor(1);
        EXPECT_EQ(m.IsPlaying(), c.loop) << "a track that does not loop stops at its end the next time";
        m.Close();
    }
}

TEST_F(Music, ALongTrackPlaysInOrderAndAtItsVolume) {
    // Four halves of a ramp that changes every sample.
    std::vector<int16_t> ramp(4 * kHalf);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<int16_t>(i % 20000);
    WriteMusic("long.wav", ramp);
    KWavMusic m;
    ASSERT_EQ(m.Open("\\long.wav"), 1);
    m.Play(0);
    HalfAndRefill(m);
    HalfAndRefill(m);
    std::vector<int16_t> heard;
    for (int i = 0; i < 3; ++i) {
        if (i == 2) m.SetVolume(-2000);
        auto h = HalfAndRefill(m);
        if (i < 2) heard.insert(heard.end(), h.begin(), h.end());
        else
            for (size_t k = 0; k < 100; ++k) EXPECT_NEAR(h[k], ramp[2 * kHalf + k] / 10.0, 1.0) << k;
    }
    ASSERT_EQ(heard.size(), 2 * kHalf);
    EXPECT_TRUE(std::equal(heard.begin(), heard.end(), ramp.begin()));
    // The fourth refill found no data: the last half plays out, then the
    // stream stops.
    EXPECT_EQ(m.IsPlaying(), 1);
    Advance(kHalf);
    EXPECT_EQ(m.IsPlaying(), 0);
}

TEST_F(Music, OpenAgainClosesTheOldStreamAndCloseWithoutOpenReturns) {
    KWavMusic never;
    never.Close();
    WriteMusic("a.wav", std::vector<int16_t>(100, 5));
    KWavMusic m;
    ASSERT_EQ(m.Open("\\a.wav"), 1);
    m.Play(1);
    ASSERT_EQ(m.Open("\\a.wav"), 1);
    EXPECT_TRUE(m.RefillThreadRunning());
    EXPECT_EQ(m.IsPlaying(), 0);
    EXPECT_EQ(m.Open("\\missing.wav"), 0);
    EXPECT_FALSE(m.RefillThreadRunning());
}

TEST_F(Music, HalvesFollowTheFileFormat) {
    WaveSpec adpcm;
    adpcm.tag = 17;
    adpcm.blockAlign = 1024;
    adpcm.bits = 4;
    adpcm.avgBytes = 22201;
    adpcm.fmtSize = 18;
    WriteFile("adpcm.wav", MakeWave(adpcm, std::vector<uint8_t>(1024, 0)));
    WriteFile("pcm.wav", MakeWave(WaveSpec{}, Pcm16({0, 0})));
    KWavMusic m;
    ASSERT_EQ(m.Open("\\adpcm.wav"), 1);
    EXPECT_EQ(m.GetBufferSize(), 2u * 22 * 4068);
    ASSERT_EQ(m.Open("\\pcm.wav"), 1);
    EXPECT_EQ(m.GetBufferSize(), 2u * 88200);
}

// On the real backend the device's thread plays the stream and the refill
// thread fills it as the halves go by (run under the thread checker by
// scripts/test-tsan).
TEST_F(Music, StreamsOnTheRealAudioBackend) {
    device.Exit();
    plat::SetBackend(plat::Backend::Real);
    if (device.Init() != 1) {
        plat::SetBackend(plat::Backend::Null);
        ASSERT_EQ(device.Init(), 1);
        GTEST_SKIP() << "no audio device";
    }
    WriteMusic("real.wav", std::vector<int16_t>(3 * kHalf, 500));
    KWavMusic m;
    ASSERT_EQ(m.Open("\\real.wav"), 1);
    m.Play(1);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (m.RefillCount() < 2 && std::chrono::steady_clock::now() < end) {
        m.SetVolume(-100);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_GE(m.RefillCount(), 2u);
    EXPECT_EQ(m.IsPlaying(), 1);
    m.Stop();
    m.Close();
    device.Exit();
    plat::SetBackend(plat::Backend::Null);
    ASSERT_EQ(device.Init(), 1);
}

TEST_F(Music, OpenFailsWithoutADeviceOrABuffer) {
    WriteMusic("a.wav", std::vector<int16_t>(100, 5));
    KWavMusic m;
    plat::null::SetAudioOptions({false, true});
    EXPECT_EQ(m.Open("\\a.wav"), 0);
    const auto boxes = plat::null::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("KWavMusic : Create sound buffer failed"), std::string::npos);
    plat::null::SetAudioOptions({});
    device.Exit();
    EXPECT_EQ(m.Open("\\a.wav"), 0);
}

TEST_F(Music, Mp3StreamsLoopsAndStops) {
    const auto file = ReadFixture("sine44.mp3");
    ASSERT_FALSE(file.empty());
    const auto expected = DecodeLeft(file);
    WriteFile("sine.mp3", file);
    KMp3Music m;
    ASSERT_EQ(m.Open("\\sine.mp3"), 1);
    // 176400 bytes a second: halves of 39 frames of 4608 bytes.
    EXPECT_EQ(m.GetBufferSize(), 359424u);
    EXPECT_EQ(m.GetWaveFormat().nChannels, 2);
    EXPECT_EQ(m.GetWaveFormat().nSamplesPerSec, 44100u);
    // The buffer runs at twice the output rate: a half is 22464 output frames,
    // and output frame k is buffer frame 2k.
    const uint32_t half = 179712 / 4 / 2;
    m.Play(1);
    HalfAndRefill(m, half);
    HalfAndRefill(m, half);
    ASSERT_EQ(m.IsPlaying(), 1);
    for (int pass = 0; pass < 2; ++pass) {
        const auto heard = HalfAndRefill(m, half);
        ASSERT_EQ(heard.size(), half);
        // The second pass starts with the decoder's memory of the first
        // pass's end (as a rewind keeps it): its first granules differ.
        for (size_t k = pass ? 1152 : 0; 2 * k < expected.size(); k += 37)
            ASSERT_EQ(heard[k], expected[2 * k]) << pass << " " << k;
        EXPECT_EQ(heard[half - 1], 0) << "padded with silence to the end of the half";
    }
    m.Stop();
    EXPECT_EQ(m.IsPlaying(), 0);
    m.Close();
    EXPECT_FALSE(m.RefillThreadRunning());
}

// Each music object decodes with its own state: opening a second stream (here
// of another MPEG version and rate) leaves the first one's decoding alone.
TEST_F(Music, Mp3StreamsDecodeIndependently) {
    const auto file = ReadFixture("sine44.mp3");
    const auto other = ReadFixture("sine22m.mp3");
    ASSERT_FALSE(file.empty());
    ASSERT_FALSE(other.empty());
    const auto expected = DecodeLeft(file);
    WriteFile("sine.mp3", file);
    WriteFile("other.mp3", other);
    KMp3Music a;
    KMp3Music b;
    ASSERT_EQ(a.Open("\\sine.mp3"), 1);
    ASSERT_EQ(b.Open("\\other.mp3"), 1);
    const uint32_t half = 179712 / 4 / 2;
    a.Play(1);
    HalfAndRefill(a, half);
    HalfAndRefill(a, half);
    const auto heard = HalfAndRefill(a, half);
    ASSERT_EQ(heard.size(), half);
    for (size_t k = 0; 2 * k < expected.size(); k += 37) ASSERT_EQ(heard[k], expected[2 * k]) << k;
    a.Close();
    b.Close();
}

TEST_F(Music, Mp3ThatDoesNotBeginWithAFrameIsRefused) {
    WriteFile("tag.mp3", std::string("ID3\3\0\0\0\0\0\0", 10) + std::string(3000, '\0'));
    KMp3Music m;
    EXPECT_EQ(m.Open("\\tag.mp3"), 0);
    const auto boxes = plat::null::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("KMp3Music: mp3 decode head fail"), std::string::npos);
    EXPECT_EQ(m.Open("\\missing.mp3"), 0);
}

TEST_F(Music, Mp3LayerTwoIsRefusedByTheDecoder) {
    std::string frame(4000, '\0');
    frame[0] = '\xFF';
    frame[1] = '\xFD';  // MPEG-1 Layer II, no CRC
    frame[2] = '\x90';  // 128 kbit/s, 44100 Hz
    frame[3] = '\x00';
    WriteFile("l2.mp3", frame);
    KMp3Music m;
    EXPECT_EQ(m.Open("\\l2.mp3"), 0);
    const auto boxes = plat::null::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("KMp3Music: mp3 decode init fail"), std::string::npos);
}

}  // namespace
