// A sound device for which no thread can be started cannot be used: its
// Open says so, it is not open, and the game is told in one line; once
// threads can be had, the next Open opens it.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/Audio.h"
#include "platform/Backend.h"
#include "platform/ScratchFolder.h"
#include "sdl/AudioSdl.h"
#include "support/SoundServerTesting.h"

namespace {

TEST(AudioDeviceWithoutThreads, OpenFailsAndALaterOneSucceeds) {
    plat::ScratchFolder folder("audio-threads");
    ASSERT_TRUE(folder.IsValid());
    vytest::ErrorFile err(folder.Path() + "/stderr");
    vytest::ScopedEnv driver("SDL_AUDIODRIVER", "dummy");

    plat::SetBackend(plat::Backend::Real);
    auto dev = plat::CreateAudioDevice();
    ASSERT_TRUE(dev->SetOutputFormat({2, 22050, 16}));
    plat::detail::FailAudioThreadStartsForTests(true);
    EXPECT_FALSE(dev->Open());
    EXPECT_FALSE(dev->IsOpen());
    EXPECT_FALSE(dev->Open()) << "a second try, still without threads";
    plat::detail::FailAudioThreadStartsForTests(false);
    EXPECT_EQ(err.Text(), "No sound: no thread could be started for it; the game plays silently.\n");

    ASSERT_TRUE(dev->Open());
    EXPECT_TRUE(dev->IsOpen());
    auto b = dev->CreateBuffer({2, 22050, 16}, 4000);
    ASSERT_TRUE(b);
    ASSERT_TRUE(b->Play(true));
    const uint32_t at = b->Position();
    EXPECT_TRUE(vytest::WaitUntil([&] { return b->Position() != at; }, std::chrono::seconds(2)));
    EXPECT_TRUE(vytest::WaitUntil([&] { return dev->Heard(); }, std::chrono::seconds(5)));
    b.reset();
    dev.reset();
    plat::SetBackend(plat::Backend::Null);
}

}  // namespace
