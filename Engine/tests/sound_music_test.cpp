#include <gtest/gtest.h>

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

// Mono 16-bit music at the output rate: one output frame is one buffer frame
// and a half of the ring is 22050 frames.
constexpr uint32_t kHalf = 22050;

WaveSpec MonoSpec() {
    WaveSpec s;
    s.channels = 1;
    s.avgBytes = 44100;
    s.blockAlign = 2;
    return s;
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
    // Plays frames of output and returns them.
    static std::vector<int16_t> Advance(uint32_t frames) {
        plat::null::ClearAudioOutput();
        plat::null::AdvanceAudio(frames);
        auto out = plat::null::AudioOutput();
        std::vector<int16_t> left;
        for (size_t i = 0; i < out.size(); i += 2) left.push_back(out[i]);
        return left;
    }
    // Advances one half and waits for the refill it triggers.
    static std::vector<int16_t> HalfAndRefill(KMusic& m, uint32_t frames = kHalf) {
        const uint32_t before = m.RefillCount();
        auto out = Advance(frames);
        m.WaitRefills(before + 1);
        return out;
    }
    void WriteMusic(const char* name, const std::vector<int16_t>& samples) {
        WriteFile(name, MakeWave(MonoSpec(), Pcm16(samples)));
    }
    KDirectSound device;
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
    // The refill met the end of the data: not looping, the stream stops.
    EXPECT_EQ(m.IsPlaying(), 0);
    m.Close();
    EXPECT_FALSE(m.RefillThreadRunning());
}

TEST_F(Music, ALoopingTrackRepeatsWithSilenceToTheEndOfEachHalf) {
    WriteMusic("short.wav", std::vector<int16_t>(1000, 1000));
    KWavMusic m;
    ASSERT_EQ(m.Open("\\short.wav"), 1);
    m.Play(1);
    HalfAndRefill(m);  // first half: silence; refills the first half
    HalfAndRefill(m);  // second half: silence; refills the second half
    EXPECT_EQ(m.IsPlaying(), 1);
    auto a = HalfAndRefill(m);
    auto b = HalfAndRefill(m);
    for (const auto* half : {&a, &b}) {
        EXPECT_EQ((*half)[0], 1000);
        EXPECT_EQ((*half)[999], 1000);
        EXPECT_EQ((*half)[1000], 0);
        EXPECT_EQ((*half)[kHalf - 1], 0);
    }
    m.Stop();
    EXPECT_EQ(m.IsPlaying(), 0);
    m.Close();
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
    for (int i = 0; i < 3 && m.IsPlaying(); ++i) {
        if (i == 2) m.SetVolume(-2000);
        auto h = HalfAndRefill(m);
        if (i < 2) heard.insert(heard.end(), h.begin(), h.end());
        else
            for (size_t k = 0; k < 100; ++k) EXPECT_NEAR(h[k], ramp[2 * kHalf + k] / 10.0, 1.0) << k;
    }
    ASSERT_EQ(heard.size(), 2 * kHalf);
    EXPECT_TRUE(std::equal(heard.begin(), heard.end(), ramp.begin()));
    // The fourth refill found no data: the stream stopped and rewound.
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

std::vector<uint8_t> ReadFixture(const char* name) {
    std::ifstream in(std::string(VY_TEST_DATA_DIR) + "/sound/" + name, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Left channel of a whole MP3 file decoded frame by frame.
std::vector<int16_t> DecodeLeft(const std::vector<uint8_t>& file) {
    MPEG_AUDIO_HEADER h;
    const int size = mpeg_audio_parse_header(file.data(), &h);
    mpeg_audio_decode_init(&h, size, 0, 0, 0, 24000);
    std::vector<int16_t> left;
    std::vector<int16_t> frame(2304);
    for (size_t pos = 0; pos + 4 <= file.size();) {
        const auto r = mpeg_audio_decode_frame(file.data() + pos, file.size() - pos,
                                               reinterpret_cast<uint8_t*>(frame.data()));
        if (r.in_bytes <= 0) break;
        for (int i = 0; i < r.out_bytes / 2; i += 2) left.push_back(frame[static_cast<size_t>(i)]);
        pos += static_cast<size_t>(r.in_bytes);
    }
    return left;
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

TEST_F(Music, AShortMp3StopsAtTheFirstRefillWhenNotLooping) {
    WriteFile("sine.mp3", ReadFixture("sine44.mp3"));
    KMp3Music m;
    ASSERT_EQ(m.Open("\\sine.mp3"), 1);
    m.Play(0);
    HalfAndRefill(m, 179712 / 8);
    EXPECT_EQ(m.IsPlaying(), 0);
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
