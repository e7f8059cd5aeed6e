// A sound server's place where nothing listens (its server ended): SDL
// goes on to the sound card's library, whose own errors are not printed;
// the game says in one line that it plays silently.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <string>

#include "platform/Audio.h"
#include "platform/Backend.h"
#include "platform/ScratchFolder.h"
#include "support/SoundServerTesting.h"
#include "support/TrayHost.h"

namespace {

TEST(NoSoundServer, OneLineAndNoneOfTheSoundLibrariesOwn) {
    plat::ScratchFolder folder("audio-none");
    ASSERT_TRUE(folder.IsValid());
    const std::string runtime = folder.Path() + "/run";
    ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
    vytest::ScopedEnv driver("SDL_AUDIODRIVER", nullptr);
    vytest::ScopedEnv place("PULSE_SERVER", ("unix:" + folder.Path() + "/native").c_str());
    vytest::ScopedEnv run("XDG_RUNTIME_DIR", runtime.c_str());
    vytest::ErrorFile err(folder.Path() + "/stderr");

    plat::SetBackend(plat::Backend::Real);
    auto dev = plat::CreateAudioDevice();
    ASSERT_TRUE(dev->SetOutputFormat({2, 22050, 16}));
    ASSERT_TRUE(dev->Open());
    // The line comes once the try has failed, after whatever the libraries
    // tried.
    ASSERT_TRUE(vytest::WaitUntil([&] { return !err.Text().empty(); }, std::chrono::seconds(5)));
    EXPECT_FALSE(dev->Heard());
    const std::string text = err.Text();
    EXPECT_EQ(text.rfind("No sound: ", 0), 0u) << text;
    EXPECT_EQ(text.find('\n'), text.size() - 1) << text;
    EXPECT_NE(text.find("; the game plays silently.\n"), std::string::npos) << text;
    dev.reset();
    plat::SetBackend(plat::Backend::Null);
}

}  // namespace
