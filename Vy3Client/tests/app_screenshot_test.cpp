// Screen capture folder and names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "context/KAppContext.h"
#include "context/KScreenShot.h"
#include "context/KAppContext.h"
#include "support/RecordingRepresentShell.h"
#include "support/TestGameFolder.h"

namespace {

// Checks where screen captures are saved and how they are named, then follows a capture through to
// the shell that writes it. The folder set by SetScreenShotPath outlasts the call and is what
// GetScreenShotPath and SaveScreenShot use, so each test sets it first if it needs one. The last
// test looks at the calls a recording shell received, not at image files.
TEST(CaptureFolder, EndsInABackslashOrFallsBackToTheDesktop) {
    EXPECT_TRUE(SetScreenShotPath("\\shots"));
    EXPECT_STREQ(GetScreenShotPath(), "\\shots\\");
    EXPECT_TRUE(SetScreenShotPath("\\shots\\"));
    EXPECT_STREQ(GetScreenShotPath(), "\\shots\\");
    // At 259 characters there is no room to append: the length stays 259 and the last a gives way
    // to the backslash.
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
    // One character more than the longest accepted path, so the desktop folder is used instead of
    // a shortened name.
    EXPECT_TRUE(SetScreenShotPath(std::string(260, 'b').c_str()));
    EXPECT_STREQ(GetScreenShotPath(), "/home/player/Desktop\\ScreenShot\\");
    if (home) ::setenv("HOME", saved.c_str(), 1);
}

TEST(CaptureFolder, TimeNames) {
    // One byte below the 128 that is accepted further down, although the name itself needs only 20
    // with its terminator.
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

TEST(Capture, SavesThroughTheShellIntoTheCreatedFolder) {
    TestGameFolder folder;
    RecordingRepresentShell shell;
    ASSERT_TRUE(SetScreenShotPath("\\captures\\today"));
    EXPECT_FALSE(SaveScreenShot(true, 100));  // no shell: nothing saved
    App().SetRepresent(&shell);
    SaveScreenShot(true, 100);
    SaveScreenShot(false, 0);
    // The shell is a local object, so the application must let go of it before the test ends.
    App().SetRepresent(nullptr);
    EXPECT_TRUE(folder.Exists("\\captures\\today"));
    std::vector<RecordingRepresentShell::Call> saves;
    for (const auto& c : shell.calls)
        if (c.op == "SaveScreenshot") saves.push_back(c);
    ASSERT_EQ(saves.size(), 2u);
    EXPECT_EQ(saves[0].text.rfind("\\captures\\today\\", 0), 0u) << saves[0].text;
    // 19 characters of time name plus 4 of extension.
    EXPECT_EQ(saves[0].text.size(), std::string("\\captures\\today\\").size() + 19 + 4);
    EXPECT_EQ(saves[0].text.substr(saves[0].text.size() - 4), ".jpg");
    EXPECT_EQ(saves[0].args, (std::vector<intptr_t>{1, 100}));
    EXPECT_EQ(saves[1].text.substr(saves[1].text.size() - 4), ".bmp");
}

}  // namespace
