/*
 * Checks sound effects from the sample decoder up to the device, against hand-computed values and
 * the null audio backend, which moves on when a test advances it. The first tests feed byte arrays
 * straight to the ADPCM decoder and the header parser. The others write small wave files, open
 * them through the engine, and look at the bytes read, the buffer states or the mixed output.
 * Audio options, message boxes and the current device are process-wide, so the fixtures reset
 * them, and a device has to be up before an effect is loaded.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "engine/KDebug.h"
#include "engine/KDirectSound.h"
#include "engine/KEngine.h"
#include "engine/KSoundCache.h"
#include "engine/KWavFile.h"
#include "engine/KWavSound.h"
#include "platform/Backend.h"
#include "platform/MessageBox.h"
#include "sound_wave.h"
#include "support/EngineFileFixture.h"

using soundtest::MakeWave;
using soundtest::Pcm16;
using soundtest::WaveSpec;

namespace {

// A stereo IMA-ADPCM block of 16 bytes: header, then one group of 4 bytes per
// channel.  The expected samples are worked out by hand from the step table.
TEST(ImaAdpcm, DecodesAHandMadeBlock) {
    const uint8_t block[16] = {
        0x00, 0x00, 0,   0,                           // left: sample 0, index 0
        0xF8, 0x7F, 88,  0,                           // right: sample 32760, index 88
        0xC7, 0x30, 0x00, 0x00,                       // left codes 7 C 0 3 0 0 0 0
        0xF7, 0x00, 0x00, 0x00};                      // right codes 7 F 0 0 0 0 0 0
    int16_t out[18];
    g_DecodeImaAdpcmStereoBlock(block, 16, out);
    // Left, traced: code 7 at step 7 adds 11 and moves the index to 8, step 16. Code C is negative
    // with the 4 bit set, so it subtracts 16 + 2 and gives -7. At index 10, step 19, code 0 adds
    // 19 / 8 = 2 and gives -5.
    const int16_t left[9] = {0, 11, -7, -5, 9, 11, 12, 13, 14};
    // Right: code 7 at the top step overshoots and is held at 32767. Code F then subtracts 4095 +
    // 32767 + 16383 + 8191 = 61436 from the clamped value, not from the raw sum, and gives -28669.
    const int16_t right[9] = {32760, 32767, -28669, -24574, -20850, -17465, -14388, -11590, -9047};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(out[2 * i], left[i]) << "left " << i;
        EXPECT_EQ(out[2 * i + 1], right[i]) << "right " << i;
    }
}

TEST(ImaAdpcm, StepIndexAbove88StartsAtZeroAndSamplesClamp) {
    const uint8_t block[16] = {0x00, 0x00, 200, 0, 0x08, 0x80, 200, 0,   // -32760
                               0x07, 0, 0, 0, 0x0F, 0, 0, 0};
    int16_t out[18];
    g_DecodeImaAdpcmStereoBlock(block, 16, out);
    EXPECT_EQ(out[2], 11);       // step 7: 0 + 7 + 3 + 1
    EXPECT_EQ(out[3], -32768);   // -32760 - 11, clamped
}

TEST(WaveHeader, AcceptsAndRefusesLayouts) {
    const std::vector<uint8_t> data(8, 0);
    WaveSpec adpcm;
    adpcm.tag = 17;
    adpcm.blockAlign = 1024;
    adpcm.bits = 4;
    adpcm.avgBytes = 22201;
    adpcm.fmtSize = 18;
    struct Case {
        const char* what;
        WaveSpec spec;
        KWaveHeaderResult expect;
    };
    auto with = [](WaveSpec s, auto change) {
        change(s);
        return s;
    };
    // The chunk strings carry their length because they hold zero bytes, at which a plain C string
    // would stop. A fact chunk before the data is stepped over, a LIST chunk is not.
    const Case cases[] = {
        {"pcm", WaveSpec{}, KWaveHeaderResult::Ok},
        {"pcm 18-byte fmt", with(WaveSpec{}, [](WaveSpec& s) { s.fmtSize = 18; }), KWaveHeaderResult::Ok},
        {"fmt longer than 18", with(adpcm, [](WaveSpec& s) { s.fmtSize = 20; }), KWaveHeaderResult::Refused},
        {"fact chunk", with(adpcm, [](WaveSpec& s) { s.between = std::string("fact\4\0\0\0\0\1\0\0", 12); }),
         KWaveHeaderResult::Ok},
        {"LIST chunk", with(WaveSpec{}, [](WaveSpec& s) { s.between = std::string("LIST\x08\0\0\0INFOabcd", 16); }),
         KWaveHeaderResult::Refused},
        {"adpcm", adpcm, KWaveHeaderResult::Ok},
        {"mono adpcm", with(adpcm, [](WaveSpec& s) { s.channels = 1; }), KWaveHeaderResult::MonoAdpcm},
        {"adpcm block align 0", with(adpcm, [](WaveSpec& s) { s.blockAlign = 0; }), KWaveHeaderResult::Refused},
        {"adpcm block align 7", with(adpcm, [](WaveSpec& s) { s.blockAlign = 7; }), KWaveHeaderResult::Refused},
        {"pcm block align 0", with(WaveSpec{}, [](WaveSpec& s) { s.blockAlign = 0; }), KWaveHeaderResult::Refused},
        {"float samples", with(WaveSpec{}, [](WaveSpec& s) { s.tag = 3; }), KWaveHeaderResult::Refused},
    };
    for (const Case& c : cases) {
        const auto file = MakeWave(c.spec, data);
        KWaveHeader h;
        EXPECT_EQ(g_ParseWaveHeader(file.data(), file.size(), h), c.expect) << c.what;
        if (c.expect == KWaveHeaderResult::Ok) {
            EXPECT_EQ(h.dataSize, 8u) << c.what;
            EXPECT_EQ(h.dataOffset, file.size() - 8) << c.what;
        }
    }
    auto good = MakeWave(WaveSpec{}, data);
    KWaveHeader h;
    // Tries each length short of the complete header. The longest lacks just the last byte of the
    // data chunk's size field, so a field read before the length check would go past the given
    // size.
    for (size_t cut = 0; cut < good.size() - 8; ++cut)
        EXPECT_EQ(g_ParseWaveHeader(good.data(), cut, h), KWaveHeaderResult::Refused) << cut;
    good[0] = 'X';
    EXPECT_EQ(g_ParseWaveHeader(good.data(), good.size(), h), KWaveHeaderResult::Refused);
}

// Starts each test on the null backend with default audio options and no message boxes left from
// an earlier test, which would upset the count of boxes below.
class SoundFiles : public EngineFileFixture {
protected:
    void SetUp() override {
        EngineFileFixture::SetUp();
        plat::SetBackend(plat::Backend::Null);
        plat::null::SetAudioOptions({});
        plat::null::TakeMessageBoxes();
    }
};

TEST_F(SoundFiles, PcmReadsStopAtTheEndOfTheDataChunk) {
    // The 40 bytes of 0xEE are in the file but outside the data chunk, so a read limited only by
    // the end of the file would return them.
    WriteFile("a.wav", MakeWave(WaveSpec{}, Pcm16({1, 2, 3, 4}), std::vector<uint8_t>(40, 0xEE)));
    KWavFile f;
    ASSERT_EQ(f.Open("\\a.wav"), 1);
    EXPECT_EQ(f.GetWaveSize(), 8u);
    std::vector<uint8_t> buf(64, 0);
    EXPECT_EQ(f.Read(buf.data(), 6), 6u);
    EXPECT_EQ(f.Read(buf.data() + 6, 58), 2u);
    EXPECT_EQ(f.Read(buf.data(), 10), 0u);
    EXPECT_EQ(std::vector<uint8_t>(buf.begin(), buf.begin() + 8), Pcm16({1, 2, 3, 4}));
    f.Rewind();
    EXPECT_EQ(f.Read(buf.data(), 64), 8u);
}

TEST_F(SoundFiles, AStatedDataSizeBeyondTheFileIsCutToTheFile) {
    WaveSpec s;
    s.dataSizeDelta = 1000000;
    WriteFile("a.wav", MakeWave(s, Pcm16({1, 2})));
    KWavFile f;
    ASSERT_EQ(f.Open("\\a.wav"), 1);
    EXPECT_EQ(f.GetWaveSize(), 4u);
}

TEST_F(SoundFiles, AdpcmReadsWholeBlocksOnly) {
    WaveSpec s;
    s.tag = 17;
    s.blockAlign = 16;
    s.bits = 4;
    s.avgBytes = 22201;
    std::vector<uint8_t> blocks(16 * 3, 0);
    blocks[16] = 5;  // second block's left sample
    // The 16 trailing bytes are exactly one block long, so a reader that ignored the data size
    // would decode them as a fourth block.
    WriteFile("a.wav", MakeWave(s, blocks, std::vector<uint8_t>(16, 0x77)));
    KWavFile f;
    ASSERT_EQ(f.Open("\\a.wav"), 1);
    EXPECT_EQ(f.GetPcmSize(), 3u * 36);
    std::vector<int16_t> out(200, -1);
    // A block gives 9 frames of 4 bytes, 36 in all. A smaller request must not use up a block
    // either: the next read still starts at the first one, which puts the second block's 5 at
    // out[18].
    EXPECT_EQ(f.Read(out.data(), 35), 0u) << "less than one block of PCM";
    EXPECT_EQ(f.Read(out.data(), 36 * 2 + 10), 72u);
    EXPECT_EQ(out[18], 5);
    EXPECT_EQ(f.Read(out.data(), 36 * 4), 36u) << "the trailing bytes are not a block of the data";
    EXPECT_EQ(f.Read(out.data(), 36 * 4), 0u);
    KWaveFormat pcm;
    f.GetPcmWavFormat(&pcm);
    EXPECT_EQ(pcm.wFormatTag, 1);
    EXPECT_EQ(pcm.nChannels, 2);
    EXPECT_EQ(pcm.nBlockAlign, 4);
    EXPECT_EQ(pcm.wBitsPerSample, 16);
    // Follows from the decoded format, 22050 frames of 4 bytes, not from the 22201 in the ADPCM
    // header.
    EXPECT_EQ(pcm.nAvgBytesPerSec, 88200u);
}

TEST_F(SoundFiles, MonoAdpcmIsRefusedWithAMessage) {
    WaveSpec s;
    s.tag = 17;
    s.channels = 1;
    s.blockAlign = 512;
    WriteFile("m.wav", MakeWave(s, std::vector<uint8_t>(512, 0)));
    KWavFile f;
    EXPECT_EQ(f.Open("\\m.wav"), 0);
    EXPECT_EQ(f.Open("\\missing.wav"), 0);
    const auto boxes = plat::null::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("KWavFile: Unsuport one channel IMA-ADPCM file"), std::string::npos);
}

class SoundEffects : public SoundFiles {
protected:
    void SetUp() override {
        SoundFiles::SetUp();
        ASSERT_EQ(device.Init(), 1);
        plat::null::ClearAudioOutput();
        // 100 frames of a constant 1000 on both channels.
        WriteFile("fx.wav", MakeWave(WaveSpec{}, Pcm16(std::vector<int16_t>(200, 1000))));
    }
    void TearDown() override {
        device.Exit();
        SoundFiles::TearDown();
    }
    // Counts busy slots one by one, since IsPlaying gives a single answer for the whole effect and
    // can say 0 while a slot plays, as the lost-buffer test shows.
    static int Playing(KWavSound& s) {
        int n = 0;
        for (int i = 0; i < KWavSound::kSlots; ++i)
            if (s.GetBuffer(i) && (s.GetBuffer(i)->Status() & plat::kBufferPlaying)) ++n;
        return n;
    }
    KDirectSound device;
};

TEST_F(SoundEffects, ThreeInstancesAtMostAndAFreedSlotRestartsFromTheStart) {
    KWavSound s;
    ASSERT_EQ(s.Load("\\fx.wav"), 1);
    EXPECT_EQ(s.IsPlaying(), 0);
    s.Play(0, 0, 0);
    plat::null::AdvanceAudio(50);
    s.Play(0, 0, 1);
    s.Play(0, 0, 1);
    s.Play(0, 0, 1);  // all three busy: dropped
    EXPECT_EQ(Playing(s), 3);
    EXPECT_EQ(s.GetBuffer(0)->Position(), 50u * 4) << "the fourth play cut nothing short";
    plat::null::AdvanceAudio(50);  // slot 0 ends
    EXPECT_EQ(Playing(s), 2);
    s.Play(0, 0, 0);
    // The buffer had run to its end, so playing it again needs a rewind first.
    EXPECT_EQ(s.GetBuffer(0)->Position(), 0u);
    EXPECT_EQ(Playing(s), 3);
}

TEST_F(SoundEffects, StopAndSettersReachTheLowestPlayingSlot) {
    KWavSound s;
    ASSERT_EQ(s.Load("\\fx.wav"), 1);
    // The arguments are pan, volume and loop. Both setters and Stop take the first playing slot
    // from 0 up, so slot 1 keeps pan 400 and volume -200, and a second Stop is needed to silence
    // it.
    s.Play(-300, -100, 1);
    s.Play(400, -200, 1);
    s.SetVolume(-500);
    s.SetPan(700);
    EXPECT_EQ(s.GetBuffer(0)->Volume(), -500);
    EXPECT_EQ(s.GetBuffer(0)->Pan(), 700);
    EXPECT_EQ(s.GetBuffer(1)->Volume(), -200);
    EXPECT_EQ(s.GetBuffer(1)->Pan(), 400);
    s.Stop();
    EXPECT_EQ(Playing(s), 1);
    EXPECT_NE(s.GetBuffer(1)->Status() & plat::kBufferPlaying, 0u);
    s.Stop();
    EXPECT_EQ(s.IsPlaying(), 0);
}

TEST_F(SoundEffects, PanAndVolumeReachTheOutput) {
    KWavSound s;
    ASSERT_EQ(s.Load("\\fx.wav"), 1);
    s.Play(2000, -2000, 0);  // right; 20 dB down
    plat::null::AdvanceAudio(4);
    const auto out = plat::null::AudioOutput();
    // Volume and pan are in hundredths of a decibel. -2000 is a tenth of the amplitude, so 1000
    // becomes 100; pan 2000 takes another 20 dB off the left side alone, leaving 10.
    EXPECT_NEAR(out[0], 10, 1);
    EXPECT_NEAR(out[1], 100, 1);
}

TEST_F(SoundEffects, ALostLowerSlotMeansNotPlaying) {
    KWavSound s;
    ASSERT_EQ(s.Load("\\fx.wav"), 1);
    s.Play(0, 0, 1);
    s.Play(0, 0, 1);
    // The search through the slots gives up at the lost buffer: slot 1 still plays, yet IsPlaying
    // says 0, and the next Play does not reach the free slot 2.
    s.GetBuffer(0)->MarkLost();
    EXPECT_EQ(s.IsPlaying(), 0);
    s.Play(0, 0, 1);  // no free buffer is found either
    EXPECT_EQ(s.GetBuffer(2)->Status() & plat::kBufferPlaying, 0u);
}

TEST_F(SoundEffects, AdpcmEffectsHoldTheirWholeDecodedLength) {
    WaveSpec spec;
    spec.tag = 17;
    spec.blockAlign = 16;
    spec.bits = 4;
    std::vector<uint8_t> blocks(16 * 4, 0);
    WriteFile("adpcm.wav", MakeWave(spec, blocks));
    KWavSound s;
    ASSERT_EQ(s.Load("\\adpcm.wav"), 1);
    // Sized by the decoded PCM, 4 blocks of 36 bytes = 144, not by the 64 bytes in the file.
    EXPECT_EQ(s.GetBuffer(0)->Size(), 4u * 36);
}

TEST_F(SoundEffects, LoadFailsWithoutADeviceOrAFileOrABuffer) {
    KWavSound s;
    EXPECT_EQ(s.Load("\\none.wav"), 0);
    // The second option makes buffer creation fail. It is cleared before the device is closed, so
    // that the last failure comes from the missing device.
    plat::null::SetAudioOptions({false, true});
    EXPECT_EQ(s.Load("\\fx.wav"), 0);
    plat::null::SetAudioOptions({});
    device.Exit();
    EXPECT_EQ(s.Load("\\fx.wav"), 0);
    s.Play(0, 0, 0);  // empty slots: nothing happens
    EXPECT_EQ(s.IsPlaying(), 0);
}

TEST_F(SoundEffects, CacheNodesOwnTheirSounds) {
    KSoundCache cache;
    cache.Init(2);
    KCacheNode* n = cache.GetNode("\\fx.wav", nullptr);
    ASSERT_NE(KSoundCache::GetSound(n), nullptr);
    KSoundCache::GetSound(n)->Play(0, 0, 0);
    EXPECT_EQ(cache.GetNode("\\fx.wav", n), n);
    KCacheNode* missing = cache.GetNode("\\nothing.wav", nullptr);
    EXPECT_EQ(KSoundCache::GetSound(missing), nullptr);
    KCacheNode* empty = cache.GetNode("", nullptr);
    EXPECT_EQ(KSoundCache::GetSound(empty), nullptr);
    EXPECT_EQ(cache.LoadNode(nullptr), 0);
}

// Uses the plainer fixture because a device object registers itself in g_pDirectSound when
// constructed and clears it when destroyed, and SoundEffects already holds one.
TEST_F(SoundFiles, DeviceStartsThroughTheEngineHooksAndLogs) {
    const std::string log = (root / "debug.txt").string();
    g_SetDebugLogTarget(log.c_str());
    {
        KDirectSound ds;
        EXPECT_EQ(g_pDirectSound, &ds);
        ds.Exit();  // never initialised
        g_InitEngine();
        EXPECT_NE(ds.GetDirectSound(), nullptr);
        EXPECT_EQ(ds.HasPrimaryBuffer(), 1);
        g_ExitEngine();
        EXPECT_EQ(ds.GetDirectSound(), nullptr);
        plat::null::SetAudioOptions({true, false});
        EXPECT_EQ(ds.Init(), 0);
    }
    EXPECT_EQ(g_pDirectSound, nullptr);
    g_SetDebugLogTarget(nullptr);
    std::ifstream in(log);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // find gives the first match, so release coming before init shows that the Exit on the device
    // never initialised was logged.
    const size_t release = text.find("DirectSound release ok");
    const size_t init = text.find("DirectSound init ok");
    ASSERT_NE(release, std::string::npos);
    ASSERT_NE(init, std::string::npos);
    EXPECT_LT(release, init);
    EXPECT_NE(text.find("DirectSound : DirectSoundCreate() Failed!"), std::string::npos);
}

}  // namespace
