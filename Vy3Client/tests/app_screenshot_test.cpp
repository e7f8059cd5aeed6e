// Screen capture folder and names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/KScreenShot.h"

namespace {

TEST(CaptureFolder, EndsInABackslashOrFallsBackToTheDesktop) {
    EXPECT_TRUE(SetScreenShotPath("\\shots"));
    EXPECT_STREQ(GetScreenShotPath(), "\\shots\\");
    EXPECT_TRUE(SetScreenShotPath("\\shots\\"));
    EXPECT_STREQ(GetScreenShotPath(), "\\shots\\");
    const std::string longest(259, 'a');
    EXPECT_TRUE(SetScreenShotPath(longest.c_str()));
    EXPECT_EQ(std::string(GetScreenShotPath()).size(), 259u);
    EXPECT_EQ(std::string(GetScreenShotPath()).back(), '\\');

    const char* home = std::getenv("HOME");
    const std::string saved = home ? home : "";
    ::setenv("HOME", "/home/player", 1);
    ::unsetenv("XDG_DESKTOP_DIR");
    for (const char* fallback : {"", static_cast<const char*>(nullptr)}) {
        EXPECT_TRUE(SetScreenShotPath(fallback));
        EXPECT_STREQ(GetScreenShotPath(), "/home/player/Desktop\\ScreenShot\\");
    }
    EXPECT_TRUE(SetScreenShotPath(std::string(260, 'b').c_str()));
    EXPECT_STREQ(GetScreenShotPath(), "/home/player/Desktop\\ScreenShot\\");
    if (home) ::setenv("HOME", saved.c_str(), 1);
}

TEST(CaptureFolder, TimeNames) {
    char small[127];
    EXPECT_FALSE(MakeTimeFileName(small, sizeof(small)));
    char name[128];
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    ASSERT_TRUE(MakeTimeFileNameAt(name, sizeof(name), 1797188742));
    EXPECT_STREQ(name, "2026-12-13_19-05-42");
    EXPECT_TRUE(MakeTimeFileName(name, sizeof(name)));
    EXPECT_EQ(std::string(name).size(), 19u);
}

}  // namespace
