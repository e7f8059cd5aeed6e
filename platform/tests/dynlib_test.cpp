/*
 * Exercises opening a shared library by bare name or by path, and showing a message box on the
 * null and the real backend. The cases lean on process-wide state: the program folder, the current
 * backend and the function that shows the native box. The real-box case saves the last two and
 * puts them back at its end, so that later cases find them as they were.
 */
#include <gtest/gtest.h>

#include "platform/DynLib.h"
#include "platform/MessageBox.h"
#include "platform/Backend.h"
#include "platform/ProcessInfo.h"
#include "sdl/MessageBoxSdl.h"

TEST(DynLib, RefusesNamesWithFoldersAndRelativePaths) {
    plat::DynLib lib;
    EXPECT_FALSE(lib.Open("../evil"));
    EXPECT_FALSE(lib.Open("a/b"));
    EXPECT_FALSE(lib.Open(""));
    // OpenPath wants a full path: this bare name is refused although the system loader would
    // search its own folders for it.
    EXPECT_FALSE(lib.OpenPath("libm.so.6"));
    EXPECT_FALSE(lib.IsOpen());
    EXPECT_EQ(lib.Symbol("cos"), nullptr);
}

TEST(DynLib, LoadsThePlatformLibraryFromTheProgramFolder) {
    plat::SetProgramDirForTests(VY_BIN_DIR);
    plat::DynLib lib;
    ASSERT_TRUE(lib.Open("Platform")) << lib.error();
    // The mangled name of plat::ProgramDir() returning a std::string. A change of its namespace,
    // parameters or string ABI changes this text too.
    EXPECT_NE(lib.Symbol("_ZN4plat10ProgramDirB5cxx11Ev"), nullptr);
    EXPECT_EQ(lib.Symbol("no_such_symbol_here"), nullptr);
    plat::DynLib moved(std::move(lib));
    EXPECT_TRUE(moved.IsOpen());
    EXPECT_FALSE(lib.IsOpen());
    plat::SetProgramDirForTests("");
}

TEST(MessageBox, NullBackendRecordsTexts) {
    plat::ShowMessageBox("t", "DirectDraw : CreateSurface() Failed");
    // Taking the boxes also empties the record, as the last check shows.
    auto boxes = plat::null::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "DirectDraw : CreateSurface() Failed");
    EXPECT_TRUE(plat::null::TakeMessageBoxes().empty());
}

// A start-up that fails before its window opens (or after it closed) still
// shows its box: the real backend brings the video system up for it and
// gives it back afterwards.
TEST(MessageBox, TheRealBoxBringsUpTheVideoSystemItNeeds) {
    // Static, since a lambda without captures can reach no ordinary local variable.
    static int shown = 0;
    static bool videoUp = false;
    static std::string text;
    const auto before = plat::detail::SetNativeBox([](const std::string&, const std::string& t) {
        ++shown;
        videoUp = plat::detail::VideoIsUp();
        text = t;
        return 0;
    });
    const plat::Backend backend = plat::CurrentBackend();
    plat::SetBackend(plat::Backend::Real);
    // Were video up already, the check inside the box would prove nothing.
    ASSERT_FALSE(plat::detail::VideoIsUp());
    plat::ShowMessageBox("Info", "The game folder has no file \\config.ini");
    plat::SetBackend(backend);
    plat::detail::SetNativeBox(before);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(videoUp);
    EXPECT_EQ(text, "The game folder has no file \\config.ini");
    EXPECT_FALSE(plat::detail::VideoIsUp());
}
