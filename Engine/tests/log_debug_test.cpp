#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/KDebug.h"
#include "engine/KEngine.h"
#include "engine/KFilePath.h"
#include "platform/Backend.h"
#include "platform/MessageBox.h"
#include "platform/Win32Defs.h"

namespace {

std::string Slurp(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class DebugOutput : public ::testing::Test {
protected:
    void SetUp() override {
        plat::SetBackend(plat::Backend::Null);
        plat::null::TakeMessageBoxes();
        path_ = (std::filesystem::current_path() / "debug_out.txt").string();
        std::remove(path_.c_str());
        g_SetDebugLogTarget(path_.c_str());
    }
    void TearDown() override {
        g_SetDebugLogTarget(nullptr);
        std::remove(path_.c_str());
    }
    std::string path_;
};

}  // namespace

TEST_F(DebugOutput, LinesGoToTheChosenFileAndTextStaysText) {
    g_DebugLog("n=%d s=%s", 7, "x");
    g_DebugLogText("50% %s %n");
    g_MessageBox("box %s", "%d%n");
    g_DebugLog("%s", std::string(1000, 'y').c_str());  // cut at 255 bytes
    g_DebugLog(nullptr);
    g_DebugLogText(nullptr);
    EXPECT_EQ(Slurp(path_), "n=7 s=x\n50% %s %n\nbox %d%n\n" + std::string(255, 'y') + "\n");
    auto boxes = plat::null::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "box %d%n");

    g_SetDebugLogTarget("");
    g_DebugLog("dropped");
    EXPECT_EQ(Slurp(path_).find("dropped"), std::string::npos);
    EXPECT_EQ(g_FindDebugWindow("TMainForm", "any"), nullptr);
}

// A debug log file that cannot take its lines (a full disk) is told of on
// standard error once, and again only after a line got there since.
TEST_F(DebugOutput, AFileThatCannotTakeTheLinesIsToldOfOnce) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no full device";
    const auto told = [](const std::string& err) {
        size_t n = 0;
        for (size_t at = err.find("Debug log /dev/full"); at != std::string::npos;
             at = err.find("Debug log /dev/full", at + 1))
            ++n;
        return n;
    };
    testing::internal::CaptureStderr();
    g_SetDebugLogTarget("/dev/full");
    for (int i = 0; i < 3; ++i) g_DebugLog("line %d", i);
    g_SetDebugLogTarget(path_.c_str());
    g_DebugLog("written");
    g_SetDebugLogTarget("/dev/full");
    g_DebugLog("lost again");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(told(err), 2u) << err;
    EXPECT_NE(err.find("No space left on device"), std::string::npos) << err;
    g_SetDebugLogTarget(path_.c_str());
    EXPECT_EQ(Slurp(path_), "written\n");
}

// Lines leave as UTF-8: the game's TCVN3 texts are converted, text that
// already is UTF-8 (a desktop path, a system's message) is kept as it is.
TEST_F(DebugOutput, GameTextsLeaveAsUtf8) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"B\xB9n nh\xCBn \xAE\xAD\xEE""c 150", "B\u1ea1n nh\u1eadn \u0111\u01b0\u1ee3c 150"},
        {"/home/h\u00e0/game", "/home/h\u00e0/game"},
        {"plain ascii", "plain ascii"},
        {"\xA7\xE3ng", "\u0110\u00f3ng"},
    };
    std::string expected;
    for (const auto& c : cases) {
        g_DebugLogText(c.in);
        expected += std::string(c.out) + "\n";
    }
    g_MessageBox("%s", cases[0].in);
    expected += std::string(cases[0].out) + "\n";
    EXPECT_EQ(Slurp(path_), expected);
    const auto boxes = plat::null::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], cases[0].out);
}

// A program's sink takes the boxes instead of the system (whose box would
// hold the caller), as game text; the lines are still logged.  Without it
// the system's box shows again.
TEST_F(DebugOutput, AnInstalledSinkTakesTheBoxesInsteadOfTheSystem) {
    static std::vector<std::string> taken;
    taken.clear();
    g_SetMessageBoxSink([](const char* text) { taken.emplace_back(text); });
    g_MessageBox("KMp3Music: %s", "mp3 decode head fail");
    g_MessageBox("%s", "B\xB9n nh\xCBn");           // game text, as it is
    g_MessageBox("%s", "/home/h\u00e0/nh\u1ea1c");  // a system's UTF-8, made game text
    g_MessageBox("%s", std::string(400, 'z').c_str());
    EXPECT_EQ(taken, (std::vector<std::string>{"KMp3Music: mp3 decode head fail", "B\xB9n nh\xCBn",
                                               "/home/h\xB5/nh\xB9""c", std::string(255, 'z')}));
    EXPECT_TRUE(plat::null::TakeMessageBoxes().empty());
    EXPECT_NE(Slurp(path_).find("KMp3Music: mp3 decode head fail\n"), std::string::npos);

    g_SetMessageBoxSink(nullptr);
    g_MessageBox("back");
    EXPECT_EQ(plat::null::TakeMessageBoxes(), (std::vector<std::string>{"back"}));
    EXPECT_EQ(taken.size(), 4u);
}

TEST_F(DebugOutput, DirectXErrorNames) {
    const struct {
        const char* (*show)(int);
        HRESULT code;
        const char* text;
    } cases[] = {
        {g_DDError, static_cast<HRESULT>(0x887601AEu), "DDERR_SURFACEBUSY"},
        {g_DDError, E_FAIL, "DDERR_GENERIC"},
        {g_DDError, E_INVALIDARG, "DDERR_INVALIDPARAMS"},
        {g_DDError, 12345, "Unknown DirectDraw Errors !"},
        {g_DIError, static_cast<HRESULT>(0x8007001Eu), "DIERR_INPUTLOST"},
        // Shared by two names: the first of the table shows.
        {g_DIError, static_cast<HRESULT>(0x80070005u), "DIERR_ACQUIRED"},
        {g_DIError, 0, "Unknown DirectInput Errors !"},
        {g_DSError, static_cast<HRESULT>(0x88780096u), "DSERR_BUFFERLOST"},
        {g_DSError, E_OUTOFMEMORY, "DSERR_OUTOFMEMORY"},
        {g_DSError, -1, "Unknown DirectSound Errors !"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(c.show(c.code), c.text);
        auto boxes = plat::null::TakeMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], c.text);
    }
}

TEST_F(DebugOutput, AssertEndsTheProcessWithCodeOne) {
    // The system's box even with a sink: the process ends before another
    // box could be seen.
    g_SetMessageBoxSink([](const char*) { std::_Exit(3); });
    EXPECT_EXIT(g_AssertFailed("KThing.cpp", 42), ::testing::ExitedWithCode(1), "");
    g_SetMessageBoxSink(nullptr);
    // The child wrote its line before ending.
    EXPECT_NE(Slurp(path_).find("Assert failed in KThing.cpp, line = 42"), std::string::npos);
}

TEST(EngineStart, HooksRunInOrderAndFailuresStopStartUp) {
    static std::string trace;
    trace.clear();
    char savedRoot[KFILE_PATH_MAX];
    g_GetRootPath(savedRoot);
    g_SetRootPath("D:\\elsewhere");

    // No hooks: nothing to start, and the root becomes the working folder.
    EXPECT_EQ(g_InitEngine(), 1);
    char root[KFILE_PATH_MAX];
    g_GetRootPath(root);
    EXPECT_EQ(std::string(root), std::filesystem::current_path().string());
    g_ExitEngine();

    const KEngineMediaHooks saved = g_EngineMediaHooks;
    g_EngineMediaHooks.initDisplay = [] { trace += "D"; return 1; };
    g_EngineMediaHooks.initInput = [] { trace += "I"; return 1; };
    g_EngineMediaHooks.initSound = [] { trace += "S"; return 0; };  // ignored
    g_EngineMediaHooks.exitDisplay = [] { trace += "d"; };
    g_EngineMediaHooks.exitInput = [] { trace += "i"; };
    g_EngineMediaHooks.exitSound = [] { trace += "s"; };
    EXPECT_EQ(g_InitEngine(), 1);
    g_ExitEngine();
    EXPECT_EQ(trace, "DISdis");

    trace.clear();
    g_EngineMediaHooks.initDisplay = [] { trace += "D"; return 0; };
    EXPECT_EQ(g_InitEngine(), 0);
    EXPECT_EQ(trace, "D");
    g_EngineMediaHooks = saved;
    g_SetRootPath(savedRoot);
}
