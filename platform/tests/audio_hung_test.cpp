// A sound server that takes the connection and never answers (a hung
// server; SDL then waits a minute and more while it tries its drivers): the
// device opens at once, its sounds play on unheard at their pace, and after
// a short wait the game says once that there is no sound.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/Audio.h"
#include "platform/Backend.h"
#include "support/SoundServerTesting.h"

namespace {

using Clock = std::chrono::steady_clock;
using vytest::WaitUntil;

TEST(HungSoundServer, TheDeviceOpensAtOnceAndTheGamePlaysOnSilently) {
    vytest::SoundServerPlace desktop;
    ASSERT_TRUE(desktop.Made());
    vytest::SilentSoundServer server(desktop.Socket());
    ASSERT_TRUE(server.Running());

    plat::SetBackend(plat::Backend::Real);
    auto dev = plat::CreateAudioDevice();
    ASSERT_TRUE(dev->SetOutputFormat({2, 22050, 16}));
    const Clock::time_point start = Clock::now();
    ASSERT_TRUE(dev->Open());
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(100)) << "Open waited for the server";

    // A sound made and played now moves on, unheard.
    auto b = dev->CreateBuffer({2, 22050, 16}, 4000);
    ASSERT_TRUE(b);
    ASSERT_TRUE(b->Play(true));
    const uint32_t at = b->Position();
    EXPECT_TRUE(WaitUntil([&] { return b->Position() != at; }, std::chrono::seconds(1)));
    // The server was asked, and did not answer.
    ASSERT_TRUE(WaitUntil([&] { return server.Take() > 0; }, std::chrono::seconds(5)))
        << "nothing connected to the sound server's socket";
    // One line once the wait has gone on too long, none of the sound
    // libraries' own.
    ASSERT_TRUE(WaitUntil([&] { return !desktop.ErrorText().empty(); }, std::chrono::seconds(5)));
    EXPECT_FALSE(dev->Heard());
    EXPECT_EQ(desktop.ErrorText(), "No sound: the sound server does not answer; the game plays silently.\n");

    // Closing and destroying the device wait for nothing either.
    const Clock::time_point closing = Clock::now();
    b.reset();
    dev.reset();
    EXPECT_LT(Clock::now() - closing, std::chrono::milliseconds(100));
    plat::SetBackend(plat::Backend::Null);
}

}  // namespace
