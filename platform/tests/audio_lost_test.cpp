// A sound device that goes away (its sound server ended) and comes back:
// the game says so once each time it went, plays on unheard, and once the
// device is there again its sounds are heard where they are, at the
// volumes they have now.  The device is SDL's disk driver writing into a
// pipe this test reads: the test ends the device by closing its end, and
// brings it back by opening it again.
#include <SDL_audio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Audio.h"
#include "platform/Backend.h"
#include "platform/ScratchFolder.h"
#include "support/SoundServerTesting.h"

namespace {

using Clock = std::chrono::steady_clock;
using vytest::WaitUntil;

const std::string kLostLine =
    "Sound lost: the sound device went away; the game plays on silently and opens it again when it can.\n";

// The real sound device, opened for 16-bit stereo at 22050 Hz (null where
// it could not be).
std::unique_ptr<plat::AudioDevice> OpenDevice() {
    plat::SetBackend(plat::Backend::Real);
    auto dev = plat::CreateAudioDevice();
    if (!dev->SetOutputFormat({2, 22050, 16}) || !dev->Open()) return nullptr;
    return dev;
}

// A looping effect (rain, say): 1000 stereo frames, both sides at 10000.
std::unique_ptr<plat::SoundBuffer> Rain(plat::AudioDevice& dev) {
    auto rain = dev.CreateBuffer({2, 22050, 16}, 4000);
    void *p1 = nullptr, *p2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    if (!rain || !rain->Lock(0, 4000, &p1, &n1, &p2, &n2)) return nullptr;
    for (uint32_t i = 0; i < 2000; ++i) static_cast<int16_t*>(p1)[i] = 10000;
    rain->Unlock();
    return rain;
}

TEST(LostAudioDevice, SoundComesBackWhereItIsAtThePlayersVolumes) {
    vytest::DiskDevicePipe ear;
    ASSERT_TRUE(ear.Open());
    plat::ScratchFolder folder("audio-lost");
    ASSERT_TRUE(folder.IsValid());
    vytest::ErrorFile err(folder.Path() + "/stderr");
    // The lines the game wrote, beside the disk driver's own notes on each
    // opening.
    auto said = [&] { return vytest::GameLines(err.Text()); };

    auto dev = OpenDevice();
    ASSERT_TRUE(dev);
    // A looping effect on the left (rain, say), at the player's effects
    // volume; on the right a long track whose samples count its frames
    // (1 + frame / 8), at full volume.
    auto rain = Rain(*dev);
    ASSERT_TRUE(rain);
    rain->SetPan(plat::kPanLeft);
    rain->SetVolume(-600);
    const uint32_t trackFrames = 22050 * 8;
    auto track = dev->CreateBuffer({1, 22050, 16}, trackFrames * 2);
    ASSERT_TRUE(track);
    void *p1 = nullptr, *p2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    ASSERT_TRUE(track->Lock(0, trackFrames * 2, &p1, &n1, &p2, &n2));
    for (uint32_t i = 0; i < trackFrames; ++i) static_cast<int16_t*>(p1)[i] = static_cast<int16_t>(1 + i / 8);
    track->Unlock();
    track->SetPan(plat::kPanRight);
    ASSERT_TRUE(rain->Play(true));
    ASSERT_TRUE(track->Play(false));

    const int16_t rainBefore = vytest::Attenuated(10000, -600);
    ASSERT_TRUE(ear.ListenFor([&](int16_t l, int16_t r) { return l == rainBefore && r > 1; }, std::chrono::seconds(5)))
        << "nothing was heard; frames read: " << ear.Frames().size();
    EXPECT_TRUE(dev->Heard());

    // The device goes.
    ear.Close();
    ASSERT_TRUE(WaitUntil([&] { return !dev->Heard(); }, std::chrono::seconds(5)));
    const uint32_t trackAtLoss = track->Position();
    // The player turns the effects down while there is no sound.
    rain->SetVolume(-2000);
    // What plays moves on unheard meanwhile.
    EXPECT_TRUE(WaitUntil([&] { return track->Position() >= trackAtLoss + 22050 / 2 * 2; }, std::chrono::seconds(3)));
    EXPECT_EQ(rain->Status() & plat::kBufferPlaying, plat::kBufferPlaying);

    // The device comes back: the rain is heard at its new volume, and the
    // track goes on from where it is now, not from its start.
    const Clock::time_point back = Clock::now();
    const uint32_t trackAtReturn = track->Position();
    ASSERT_TRUE(ear.Open());
    const size_t before = ear.Frames().size();
    const int16_t rainAfter = vytest::Attenuated(10000, -2000);
    ASSERT_TRUE(ear.ListenFor([&](int16_t l, int16_t r) { return l == rainAfter && r > 1; }, std::chrono::seconds(10)))
        << "the sound did not come back";
    EXPECT_TRUE(WaitUntil([&] { return dev->Heard(); }, std::chrono::seconds(1)));
    EXPECT_LT(Clock::now() - back, std::chrono::seconds(6)) << "tries again within seconds";
    const auto& frames = ear.Frames();
    int16_t firstTrack = 0;
    for (size_t i = before; i < frames.size() && !firstTrack; ++i)
        if (frames[i].right > 1) firstTrack = frames[i].right;
    EXPECT_GE(static_cast<uint32_t>(firstTrack) * 8u * 2u, trackAtReturn) << "the track starts where it was when the device came back";
    for (size_t i = before; i < frames.size(); ++i)
        ASSERT_NE(frames[i].left, rainBefore) << "the rain at its old volume after the return, frame " << i;

    // Heard again, a later loss is told again: a line for each loss.
    ear.Close();
    ASSERT_TRUE(WaitUntil([&] { return !dev->Heard(); }, std::chrono::seconds(5)));
    EXPECT_TRUE(WaitUntil([&] { return said() == kLostLine + kLostLine; }, std::chrono::seconds(5))) << said();
    track.reset();
    rain.reset();
    dev.reset();
    plat::SetBackend(plat::Backend::Null);
}

// A device that stops when SDL gives it no period (SDL calls no callback of
// a paused device, nor of one whose thread is held up elsewhere): only its
// state tells that it went, and the keeper looks at it.
TEST(LostAudioDevice, ADeviceThatStopsWithNoPeriodAfterIsFoundByItsState) {
    vytest::DiskDevicePipe ear;
    ASSERT_TRUE(ear.Open());
    plat::ScratchFolder folder("audio-stopped");
    ASSERT_TRUE(folder.IsValid());
    vytest::ErrorFile err(folder.Path() + "/stderr");

    auto dev = OpenDevice();
    ASSERT_TRUE(dev);
    auto rain = Rain(*dev);
    ASSERT_TRUE(rain);
    ASSERT_TRUE(rain->Play(true));
    // Heard for a few periods (sound is heard again, and a loss is told).
    int heard = 0;
    ASSERT_TRUE(ear.ListenFor([&](int16_t l, int16_t) { return l == 10000 && ++heard >= 3 * 1024; },
                              std::chrono::seconds(5)))
        << "nothing was heard";
    ASSERT_TRUE(dev->Heard());

    // SDL's device that plays: from here on it is given no period, and its
    // output goes (its writes of silence fail).
    SDL_AudioDeviceID id = 0;
    for (SDL_AudioDeviceID each = 1; each < 64 && !id; ++each)
        if (SDL_GetAudioDeviceStatus(each) == SDL_AUDIO_PLAYING) id = each;
    ASSERT_NE(id, 0u);
    SDL_PauseAudioDevice(id, 1);
    ear.Close();
    EXPECT_TRUE(WaitUntil([&] { return !dev->Heard(); }, std::chrono::seconds(5)));
    EXPECT_TRUE(WaitUntil([&] { return !vytest::GameLines(err.Text()).empty(); }, std::chrono::seconds(5)));
    EXPECT_EQ(vytest::GameLines(err.Text()), kLostLine) << err.Text();
    rain.reset();
    dev.reset();
    plat::SetBackend(plat::Backend::Null);
}

}  // namespace
