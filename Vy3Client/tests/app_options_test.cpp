// The program's switches: the console switch of the command line and the
// settings for the game folder and a frame limit.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/KMyApp.h"

namespace {

// Covers finding the console switch in a command line, gathering options from arguments and
// environment, and turning a letter into a window size. The options test changes the process's
// environment, so its steps depend on their order: both variables are removed before the last
// parse, which must then yield the defaults.
TEST(CommandLine, ConsoleSwitch) {
    struct Case {
        const char* line;
        bool console;
    };
    // A switch may follow another without a space, as in -ax/c, but the bare word y in the "-a y
    // -c" case keeps the later -c from counting.
    const Case cases[] = {
        {"-c", true},         {"/C", true},        {"-a -c", true},  {"-ax/c", true},   {"-a\t\r\n-c", true},
        {"c", false},         {"", false},         {"-a", false},    {"-a y -c", false}, {"-", false},
        {"x-c", false},       {"-c trailing", true},
    };
    for (const Case& c : cases) EXPECT_EQ(ScanConsoleSwitch(c.line), c.console) << "'" << c.line << "'";
    EXPECT_FALSE(ScanConsoleSwitch(nullptr));
}

TEST(CommandLine, SettingsFromArgumentsOverrideTheEnvironment) {
    ::setenv("VY_GAME_FOLDER", "/from/env", 1);
    ::setenv("VY_QUIT_AFTER_FRAMES", "12", 1);
    const char* none[] = {"prog"};
    KAppOptions o = ParseAppOptions(1, none);
    EXPECT_EQ(o.gameFolder, "/from/env");
    EXPECT_EQ(o.quitAfterFrames, 12u);
    EXPECT_FALSE(o.console);

    const char* args[] = {"prog", "--game-folder=/from/args", "-c", "--quit-after-frames=3"};
    o = ParseAppOptions(4, args);
    EXPECT_EQ(o.gameFolder, "/from/args");
    EXPECT_EQ(o.quitAfterFrames, 3u);
    EXPECT_TRUE(o.console);

    // The value lots is no number, so the limit stays at the environment's 12 instead of dropping
    // to 0.
    const char* bad[] = {"prog", "--quit-after-frames=lots", "--unknown=1"};
    o = ParseAppOptions(3, bad);
    EXPECT_EQ(o.quitAfterFrames, 12u);
    ::unsetenv("VY_GAME_FOLDER");
    ::unsetenv("VY_QUIT_AFTER_FRAMES");
    o = ParseAppOptions(1, none);
    EXPECT_TRUE(o.gameFolder.empty());
    EXPECT_EQ(o.quitAfterFrames, 0u);
}

TEST(UiModes, LettersAToDInEitherCase) {
    ResetUiModeSizes();
    struct Case {
        char letter;
        int w, h;
    };
    for (const Case& c : {Case{'a', 800, 600}, Case{'B', 1024, 768}, Case{'c', 1280, 720}, Case{'D', 1280, 800}}) {
        const UiModeSize* s = GetUiModeSize(c.letter);
        ASSERT_NE(s, nullptr) << c.letter;
        EXPECT_EQ(s->width, c.w);
        EXPECT_EQ(s->height, c.h);
    }
    // 0xE1 is 'a' (0x61) with the top bit set; a lookup that ignored that bit would find a mode
    // here.
    for (char c : {'e', 'z', '0', '\0', '\xe1'}) EXPECT_EQ(GetUiModeSize(c), nullptr);
}

}  // namespace
