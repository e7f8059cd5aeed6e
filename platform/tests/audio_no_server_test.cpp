// A sound server's place where nothing listens (its server ended): SDL
// goes on to the sound card's library, whose own errors are not printed;
// the game says in one line that it plays silently.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/Audio.h"
#include "platform/Backend.h"
#include "support/SoundServerTesting.h"

namespace {

TEST(NoSoundServer, OneLineAndNoneOfTheSoundLibrariesOwn) {
    vytest::SoundServerPlace desktop;
    ASSERT_TRUE(desktop.Made());

    plat::SetBackend(plat::Backend::Real);
    auto dev = plat::CreateAudioDevice();
    ASSERT_TRUE(dev->SetOutputFormat({2, 22050, 16}));
    ASSERT_TRUE(dev->Open());
    // The line comes once the try has failed, after whatever the libraries
    // tried.
    ASSERT_TRUE(vytest::WaitUntil([&] { return !desktop.ErrorText().empty(); }, std::chrono::seconds(5)));
    EXPECT_FALSE(dev->Heard());
    const std::string text = desktop.ErrorText();
    EXPECT_EQ(text.rfind("No sound: ", 0), 0u) << text;
    EXPECT_EQ(text.find('\n'), text.size() - 1) << text;
    EXPECT_NE(text.find("; the game plays silently.\n"), std::string::npos) << text;
    dev.reset();
    plat::SetBackend(plat::Backend::Null);
}

}  // namespace
