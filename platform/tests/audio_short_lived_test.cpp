// A sound device that opens and stops at its first period, every time (a
// card whose output went, a sound server that takes the stream and drops
// it): the game tries it again a few times a minute rather than without a
// pause, says so in one line however often it goes, and its sounds move on
// unheard meanwhile.  The device is SDL's disk driver writing into a file
// that takes no bytes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <string>

#include "platform/Audio.h"
#include "platform/Backend.h"
#include "platform/ScratchFolder.h"
#include "support/SoundServerTesting.h"

namespace {

using Clock = std::chrono::steady_clock;
using vytest::WaitUntil;

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

TEST(ShortLivedAudioDevice, TriedAgainAfterAPauseAndToldOnce) {
    plat::ScratchFolder folder("audio-short");
    ASSERT_TRUE(folder.IsValid());
    vytest::ErrorFile err(folder.Path() + "/stderr");
    vytest::ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    vytest::ScopedEnv file("SDL_DISKAUDIOFILE", "/dev/full");
    // The disk driver names its file in a line of its own at each opening.
    auto opened = [&] { return Count(err.Text(), "/dev/full"); };
    const std::string lostLine =
        "Sound lost: the sound device went away; the game plays on silently and opens it again when it can.\n";

    plat::SetBackend(plat::Backend::Real);
    auto dev = plat::CreateAudioDevice();
    ASSERT_TRUE(dev->SetOutputFormat({2, 22050, 16}));
    ASSERT_TRUE(dev->Open());
    auto b = dev->CreateBuffer({2, 22050, 16}, 4000);
    ASSERT_TRUE(b);
    ASSERT_TRUE(b->Play(true));

    ASSERT_TRUE(WaitUntil([&] { return Count(err.Text(), lostLine) == 1; }, std::chrono::seconds(5))) << err.Text();
    const Clock::time_point lost = Clock::now();
    const size_t first = opened();
    ASSERT_GE(first, 1u) << err.Text();
    // The next try waits its turn: one try, not one after another.
    ASSERT_TRUE(WaitUntil([&] { return opened() > first; }, std::chrono::seconds(10))) << "never tried again";
    EXPECT_GE(Clock::now() - lost, std::chrono::seconds(2)) << "tried again at once";
    EXPECT_EQ(opened(), first + 1) << err.Text();
    // ...and again, later, each time lost as soon as it opens.
    ASSERT_TRUE(WaitUntil([&] { return opened() > first + 1; }, std::chrono::seconds(10))) << "stopped trying";
    ASSERT_TRUE(WaitUntil([&] { return !dev->Heard(); }, std::chrono::seconds(5)));

    // The sound moves on unheard.
    const uint32_t at = b->Position();
    EXPECT_TRUE(WaitUntil([&] { return b->Position() != at; }, std::chrono::seconds(2)));

    // One line from the game, however many times the device went.
    const std::string text = err.Text();
    EXPECT_EQ(vytest::GameLines(text, "/dev/full"), lostLine) << text;
    b.reset();
    dev.reset();
    plat::SetBackend(plat::Backend::Null);
}

}  // namespace
