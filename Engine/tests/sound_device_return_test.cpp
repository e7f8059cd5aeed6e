// The sound device taken away while music and a looping effect play (its
// sound server ended) and given back: the music goes on being refilled
// meanwhile, and both are heard again at the volumes the player set while
// there was no sound.  The device is SDL's disk driver writing into a pipe
// the test reads.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "engine/KDirectSound.h"
#include "engine/KMusic.h"
#include "engine/KWavSound.h"
#include "platform/Backend.h"
#include "sound_wave.h"
#include "support/EngineFileFixture.h"
#include "support/SoundServerTesting.h"

namespace {

using soundtest::MakeWave;
using soundtest::Pcm16;
using vytest::Attenuated;

class SoundDeviceReturn : public EngineFileFixture {
protected:
    void TearDown() override {
        plat::SetBackend(plat::Backend::Null);
        EngineFileFixture::TearDown();
    }
};

TEST_F(SoundDeviceReturn, MusicAndEffectsAreHeardAgainAtThePlayersVolumes) {
    vytest::DiskDevicePipe ear;
    ASSERT_TRUE(ear.Open());
    plat::SetBackend(plat::Backend::Real);
    KDirectSound device;
    ASSERT_EQ(device.Init(), 1);

    // Music: mono at 8000, heard on both sides; rain: 10000 on the left.
    soundtest::WaveSpec mono;
    mono.channels = 1;
    mono.avgBytes = 44100;
    mono.blockAlign = 2;
    WriteFile("music.wav", MakeWave(mono, Pcm16(std::vector<int16_t>(3 * 22050, 8000))));
    WriteFile("rain.wav", MakeWave(mono, Pcm16(std::vector<int16_t>(2000, 10000))));
    KWavMusic music;
    ASSERT_EQ(music.Open("\\music.wav"), 1);
    KWavSound rain;
    ASSERT_EQ(rain.Load("\\rain.wav"), 1);
    music.SetVolume(-600);
    music.Play(1);
    rain.Play(-10000, -600, 1);

    auto heard = [](long musicVolume, long rainVolume) {
        const int16_t m = Attenuated(8000, musicVolume), r = Attenuated(10000, rainVolume);
        return [=](int16_t left, int16_t right) { return right == m && left == m + r; };
    };
    ASSERT_TRUE(ear.ListenFor(heard(-600, -600), std::chrono::seconds(5)))
        << "not heard; frames read: " << ear.Frames().size();

    // The sound server ends; the player turns music and effects down.
    ear.Close();
    plat::AudioDevice* out = device.GetDirectSound();
    ASSERT_TRUE(vytest::WaitUntil([&] { return !out->Heard(); }, std::chrono::seconds(5)));
    music.SetVolume(-2000);
    rain.SetVolume(-1200);
    const uint32_t refills = music.RefillCount();
    EXPECT_TRUE(vytest::WaitUntil([&] { return music.RefillCount() >= refills + 2; }, std::chrono::seconds(4)))
        << "the music stood still while unheard";
    EXPECT_EQ(rain.IsPlaying(), 1);
    EXPECT_EQ(music.IsPlaying(), 1);

    // The server is back: both are heard at the new volumes, never the old.
    ASSERT_TRUE(ear.Open());
    const size_t before = ear.Frames().size();
    ASSERT_TRUE(ear.ListenFor(heard(-2000, -1200), std::chrono::seconds(10))) << "the sound did not come back";
    const auto old = heard(-600, -600);
    for (size_t i = before; i < ear.Frames().size(); ++i)
        ASSERT_FALSE(old(ear.Frames()[i].left, ear.Frames()[i].right)) << "at the old volumes, frame " << i;
    music.Stop();
    music.Close();
    rain.Free();
    device.Exit();
}

}  // namespace
