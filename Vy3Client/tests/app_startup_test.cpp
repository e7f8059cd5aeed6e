// Start-up in its fixed order against small game folders: each missing piece
// ends it with its code and step name; a finished start-up runs the main
// loop on a fake clock and gives everything back at exit.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "app/KChatFilter.h"
#include "context/KAppContext.h"
#include "app/KMyApp.h"
#include "app/KStartupError.h"
#include "app/KClientStates.h"
#include "context/KState.h"
#include "engine/KIniFile.h"
#include "net/KNetConnectAgent.h"
#include "platform/MessageBox.h"
#include "platform/ProcessInfo.h"
#include "platform/Window.h"
#include "context/KAppContext.h"
#include "support/TestGameFolder.h"
#include "support/app_fake_core_shell.h"
#include "support/app_game_folder.h"
#include "support/app_recording_hooks.h"
#include "ui/UiServices.h"

namespace {

FakeCoreShell* g_fakeCore = nullptr;
iCoreShell* FakeCoreSource(int version) { return version == 19 ? g_fakeCore : nullptr; }
iCoreShell* NoCoreSource(int) { return nullptr; }

struct FakeClock : KTimerClock {
    int64_t GetCounter() override { return ms; }
    int64_t GetFrequency() override { return 1000; }
    int64_t ms = 0;
};

class Startup : public ::testing::Test {
protected:
    void SetUp() override {
        plat::SetProgramDirForTests(VY_BIN_DIR);
        g_fakeCore = &core;
        KMyApp::SetCoreShellSourceForTests(FakeCoreSource);
        ResetStateMachineForTests();
        ResetUiModeSizes();
        SetErrorCode(0);
        SetErrorStep("");
        plat::null::TakeMessageBoxes();
    }
    void TearDown() override {
        KMyApp::SetCoreShellSourceForTests(nullptr);
        App().NetAgent().SetLibraryName(nullptr);
        g_fakeCore = nullptr;
        ResetStateMachineForTests();
        ResetUiModeSizes();
        SetErrorCode(0);
        SetErrorStep("");
    }
    // Runs the application's Init on the folder; the result of GameInit.
    int Start(KMyApp& app) {
        KAppOptions o;
        o.gameFolder = folder.Root().string();
        app.SetOptions(o);
        return app.Init(nullptr, "Veyra3");
    }
    TestGameFolder folder;
    FakeCoreShell core;
    RecordingUiHooks hooks;
};

TEST_F(Startup, EachMissingPieceEndsStartUpWithItsCodeAndStep) {
    struct Case {
        const char* what;
        void (*prepare)(TestGameFolder&, FakeCoreShell&, RecordingUiHooks&);
        int code;
        const char* step;
    };
    const Case cases[] = {
        {"no config", [](TestGameFolder&, FakeCoreShell&, RecordingUiHooks&) {}, 1, "\\config.ini"},
        {"config too large to read",
         [](TestGameFolder& f, FakeCoreShell&, RecordingUiHooks&) {
             MinimalGameFolder::Write(f);
             std::filesystem::resize_file(f.PathOf("\\config.ini"), INI_FILE_SIZE_LIMIT + 1ull);
         },
         kErrorFileTooLarge, "\\config.ini"},
        {"no expression list",
         [](TestGameFolder& f, FakeCoreShell&, RecordingUiHooks&) { f.Write("\\config.ini", "[Client]\r\n"); }, 1,
         "\\settings\\chatsent.flt"},
        {"other presentation library",
         [](TestGameFolder& f, FakeCoreShell&, RecordingUiHooks&) {
             MinimalGameFolder::Write(f, "Represent=3\r\n");
         },
         2, "Pictura3.dll"},
        {"no world library",
         [](TestGameFolder& f, FakeCoreShell&, RecordingUiHooks&) {
             MinimalGameFolder::Write(f);
             KMyApp::SetCoreShellSourceForTests(NoCoreSource);
         },
         4, "CoreGetShell"},
        {"world start fails",
         [](TestGameFolder& f, FakeCoreShell& c, RecordingUiHooks&) {
             MinimalGameFolder::Write(f);
             c.initResult = 0;
         },
         4, "CoreShell:InitGlobalEnv"},
        {"UI init fails",
         [](TestGameFolder& f, FakeCoreShell&, RecordingUiHooks& h) {
             MinimalGameFolder::Write(f);
             h.uiInitResult = 0;
         },
         4, "UiInit"},
        {"no network library",
         [](TestGameFolder& f, FakeCoreShell&, RecordingUiHooks&) {
             MinimalGameFolder::Write(f);
             App().NetAgent().SetLibraryName("NoSuchNetworkLibrary");
         },
         4, "NetConnectAgent"},
        {"UI start fails",
         [](TestGameFolder& f, FakeCoreShell&, RecordingUiHooks& h) {
             MinimalGameFolder::Write(f);
             h.uiStartResult = 0;
         },
         4, "UiStart"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestGameFolder f;
        FakeCoreShell fake;
        g_fakeCore = &fake;
        RecordingUiHooks h;
        KMyApp::SetCoreShellSourceForTests(FakeCoreSource);
        App().NetAgent().SetLibraryName(nullptr);
        c.prepare(f, fake, h);
        {
            KMyApp app;
            KAppOptions o;
            o.gameFolder = f.Root().string();
            app.SetOptions(o);
            EXPECT_EQ(app.Init(nullptr, "Veyra3"), 0);
            EXPECT_EQ(GetErrorCode(), c.code);
            EXPECT_STREQ(GetErrorStep(), c.step);
            EXPECT_EQ(GetCurrentState(), CLIENT_STATE_DEAD);
        }
        // An interface that was started is taken down again.
        if (h.Has("UiInit") && h.uiInitResult) EXPECT_TRUE(h.Has("UiExit"));
        // What was lent to the world library is taken back.
        if (std::find(fake.ops.begin(), fake.ops.end(), "SetMusicPlayer") != fake.ops.end()) {
            ASSERT_GE(fake.ops.size(), 3u);
            EXPECT_EQ(std::vector<std::string>(fake.ops.end() - 3, fake.ops.end()),
                      (std::vector<std::string>{"SetNetClient(null)", "SetMusicPlayer(null)", "Cleanup"}));
        }
        EXPECT_FALSE(App().HasCore());
        EXPECT_FALSE(App().HasRepresent());
        ShowErrorBox();
        EXPECT_EQ(GetErrorCode(), 0);
        EXPECT_STREQ(GetErrorStep(), "");
        const auto boxes = plat::null::TakeMessageBoxes();
        EXPECT_EQ(boxes.size(), 1u);
        ResetUiModeSizes();
    }
}

TEST_F(Startup, AssemblesTheClientInOrderAndGivesEverythingBackAtExit) {
    MinimalGameFolder::Write(folder, "UiMode=b\r\nPaintFps=0\r\nAutoCamera=0\r\n");
    {
        KMyApp app;
        ASSERT_EQ(Start(app), 1) << GetErrorCode() << " " << GetErrorStep();
        EXPECT_EQ(core.ops, (std::vector<std::string>{"InitGlobalEnv", "SetRepresentShell", "SetMusicPlayer",
                                                     "SetClientCallback", "SetViewSize", "SetTimer", "SetAutoCamera",
                                                     "StartWorld"}));
        // A window: the world and the UI get the mode widened by the chat
        // dock, the window's client area keeps the mode's size.
        EXPECT_EQ(core.viewWidth, 1284);
        EXPECT_EQ(core.viewHeight, 768);
        EXPECT_TRUE(hooks.Has("UiSetScreenSize 1284x768"));
        auto* window = static_cast<plat::Window*>(app.GetHWnd());
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->ClientSize().cx, 1024);
        EXPECT_EQ(window->ClientSize().cy, 768);
        EXPECT_STREQ(app.GetTitleText(), "Test Game");
        EXPECT_EQ(app.GetPaintFps(), 60);  // 0 is no paint rate: the default
        EXPECT_EQ(core.autoCamera, 0);
        EXPECT_EQ(GetCurrentState(), CLIENT_STATE_INIT);
        EXPECT_TRUE(hooks.Has("OpenStartScreen"));
        EXPECT_TRUE(App().HasRepresent());
        EXPECT_EQ(App().CoreOrNull(), &core);
        EXPECT_TRUE(App().HasMusic());
        EXPECT_TRUE(App().HasChatFilter());

        core.ops.clear();
        app.GameExit();
        EXPECT_EQ(core.ops,
                  (std::vector<std::string>{"StopWorld", "SetNetClient(null)", "SetMusicPlayer(null)", "Cleanup"}));
        EXPECT_FALSE(App().HasCore());
        EXPECT_FALSE(App().HasRepresent());
        EXPECT_FALSE(App().HasMusic());
        EXPECT_FALSE(App().HasChatFilter());
        EXPECT_TRUE(hooks.Has("UiExit"));
    }
}

TEST_F(Startup, PresentationSettingsAndModeFallback) {
    struct Case {
        std::string lines;
        int screenWidth, screenHeight;
        char mode;
        int paintFps;
    };
    // A paint rate no screen could show is taken for the default.
    const Case cases[] = {
        {"UiMode=z\r\n", 1060, 600, 'a', 60},
        {"UiMode=D\r\nPaintFps=-2147483648\r\n", 1540, 800, 'd', 60},
        {"UiMode=c\r\nFullScreen=1\r\nPaintFps=30\r\n", 1280, 720, 'c', 30},
        {"PaintFps=1000\r\n", 1060, 600, 'a', 1000},
        {"PaintFps=1001\r\n", 1060, 600, 'a', 60},
        {"PaintFps=fast\r\n", 1060, 600, 'a', 60},
    };
    for (const Case& c : cases) {
        TestGameFolder f;
        MinimalGameFolder::Write(f, c.lines);
        FakeCoreShell fake;
        g_fakeCore = &fake;
        KMyApp app;
        KAppOptions o;
        o.gameFolder = f.Root().string();
        app.SetOptions(o);
        ASSERT_EQ(app.Init(nullptr, "Veyra3"), 1) << c.lines;
        EXPECT_EQ(app.GetUiModeLetter(), c.mode) << c.lines;
        EXPECT_EQ(app.GetPaintFps(), c.paintFps) << c.lines;
        EXPECT_EQ(fake.viewWidth, c.screenWidth) << c.lines;
        EXPECT_EQ(fake.viewHeight, c.screenHeight) << c.lines;
        // The lower layers ask the context, where the application stands.
        KAppProgram& program = App().Program();
        EXPECT_EQ(&program, static_cast<KAppProgram*>(&app));
        EXPECT_EQ(program.GetUiModeLetter(), c.mode) << c.lines;
        EXPECT_EQ(program.GetFullScreen(), app.GetFullScreen()) << c.lines;
        int width = 0, height = 0;
        ASSERT_TRUE(program.GetModeSize(&width, &height)) << c.lines;
        EXPECT_EQ(width, c.screenWidth) << c.lines;
        EXPECT_EQ(height, c.screenHeight) << c.lines;
        app.GameExit();
        ResetUiModeSizes();
        ResetStateMachineForTests();
    }
    // Without an application the context answers the defaults.
    int width = 0, height = 0;
    EXPECT_FALSE(App().Program().GetModeSize(&width, &height));
    EXPECT_EQ(App().Program().GetUiModeLetter(), 'a');
    EXPECT_EQ(App().Program().GetUiVersion(), 1);
    EXPECT_EQ(App().Program().GetFullScreen(), 0);
}

TEST_F(Startup, TheLoopTicksAndPaintsOnTheApplicationClock) {
    MinimalGameFolder::Write(folder);
    FakeClock clock;
    KMyApp app(&clock);
    ASSERT_EQ(Start(app), 1);
    EXPECT_EQ(app.GameLoop(), 1);
    EXPECT_EQ(core.pulses, 0);
    EXPECT_EQ(hooks.paints, 1) << "the first frame is painted at once";
    clock.ms = 1000;
    EXPECT_EQ(app.GameLoop(), 1);
    EXPECT_EQ(core.pulses, 18);
    EXPECT_EQ(hooks.pulses, 18);
    EXPECT_EQ(hooks.clockUpdates, 18);
    EXPECT_EQ(hooks.paints, 2);
    EXPECT_EQ(core.views, 2);
    // A world tick that reports nothing does not drive the UI.
    core.pulseResult = 0;
    clock.ms = 2000;
    app.GameLoop();
    EXPECT_EQ(core.pulses, 36);
    EXPECT_EQ(hooks.pulses, 18);
    // Quitting: the next pass ends the loop.
    SetState(CLIENT_STATE_DEAD);
    EXPECT_EQ(app.GameLoop(), 0);
    app.GameExit();
}

// The loop sleeps between due ticks and paints, and a resting mouse is
// still hit-tested again as the world goes on: the hover message comes after
// the hover time and then again every seventh pass.  Each pass here is 17 ms
// of the application clock, so a paint is due every time and no pass sleeps.
TEST_F(Startup, ARestingMouseIsHitTestedAgainWhileTheWorldMoves) {
    MinimalGameFolder::Write(folder);
    static FakeClock clock;
    clock.ms = 0;
    struct PacedApp : KMyApp {
        PacedApp() : KMyApp(&clock) {}
        int GameLoop() override {
            clock.ms += 17;
            auto* w = static_cast<plat::Window*>(g_GetMainHWnd());
            if (++passes == 2) {
                plat::InputEvent e;
                e.type = plat::InputEvent::MouseMove;
                e.x = 30;
                e.y = 40;
                w->Inject(e);
            }
            hoversBefore.push_back(hooks->Count("UiProcessInput " + std::to_string(WM_MOUSEHOVER)));
            if (passes == 100) w->PostQuitMessage(0);
            return KMyApp::GameLoop();
        }
        int passes = 0;
        RecordingUiHooks* hooks = nullptr;
        std::vector<int> hoversBefore;  // hover messages before each pass
    } app;
    app.hooks = &hooks;
    KWin32App::SetTimeSource([] { return static_cast<uint32_t>(clock.ms); });
    ASSERT_EQ(Start(app), 1);
    app.Run();
    KWin32App::SetTimeSource(nullptr);
    EXPECT_TRUE(hooks.Has("UiProcessInput " + std::to_string(WM_MOUSEMOVE)));
    EXPECT_GE(hooks.paints, 99);
    // None before the mouse rested 400 ms (24 passes), then one every 7.
    ASSERT_EQ(app.hoversBefore.size(), 100u);
    EXPECT_EQ(app.hoversBefore[24], 0);
    const int hovers = app.hoversBefore.back();
    EXPECT_GE(hovers, (100 - 30) / 7);
    EXPECT_LE(hovers, (100 - 24) / 7 + 1);
}

// Closing the window asks the quit question in every state in the game's
// own box, with the folder's button texts; the system's box, which would
// hold the main loop, asks only where the game's box cannot show.
TEST_F(Startup, ClosingTheWindowAsksTheQuitQuestionInTheGamesOwnBox) {
    MinimalGameFolder::Write(folder);
    KMyApp app;
    ASSERT_EQ(Start(app), 1);
    for (const int state : {CLIENT_STATE_SELSVR, CLIENT_STATE_PLAY}) {
        SCOPED_TRACE(state);
        App().States().PlaceAt(state);
        hooks.calls.clear();
        EXPECT_EQ(app.HandleInput(WM_CLOSE, 0, 0), 1);
        EXPECT_TRUE(hooks.Has("AskQuitInGame Quit the game?|Co|Khong"));
        EXPECT_EQ(hooks.Count("AskYesNo"), 0);
        EXPECT_FALSE(hooks.Has("OpenEscapeMenu"));
        EXPECT_EQ(IsQuitRequested(), 0);
    }
    // Without the game's box the system's asks: No keeps the game.
    hooks.gameBox = false;
    hooks.answerYes = false;
    hooks.calls.clear();
    EXPECT_EQ(app.HandleInput(WM_CLOSE, 0, 0), 1);
    EXPECT_TRUE(hooks.Has("AskYesNo Quit the game?|Quit"));
    EXPECT_TRUE(hooks.Has("Buttons Co|Khong"));
    EXPECT_EQ(IsQuitRequested(), 0);
    // Yes in the world leaves: the world is left on the way to the end.
    hooks.answerYes = true;
    EXPECT_EQ(app.HandleInput(WM_CLOSE, 0, 0), 0);
    EXPECT_EQ(IsQuitRequested(), 1);
    EXPECT_EQ(GetCurrentState(), CLIENT_STATE_DEAD);
    EXPECT_TRUE(hooks.Has("UiExitGame"));
    EXPECT_EQ(app.HandleInput(WM_CLOSE, 0, 0), 0);

    app.HandleInput(WM_KEYDOWN, 65, 0);
    EXPECT_TRUE(hooks.Has("UiProcessInput 256"));
    app.GameExit();
}

// While the quit question is up in the world the main loop goes on behind
// it: every pass ticks the world as the clock says and paints, though the
// player leaves the question open for longer than characters are kept
// without news (120 ticks); the system's box, were it asked, would hold
// every pass for those 10 s.  Each pass is 17 ms of the application clock.
TEST_F(Startup, TheLoopTicksAndPaintsBehindTheQuitQuestion) {
    MinimalGameFolder::Write(folder);
    static FakeClock clock;
    clock.ms = 0;
    hooks.answerYes = false;
    hooks.whileSystemBoxUp = [] { clock.ms += 10000; };
    struct PacedApp : KMyApp {
        PacedApp() : KMyApp(&clock) {}
        int GameLoop() override {
            clock.ms += 17;
            if (++passes == 60) static_cast<plat::Window*>(g_GetMainHWnd())->Inject(close);
            const int before = core->pulses;
            const int r = KMyApp::GameLoop();
            if (passes > 60 && clock.ms <= closedAt + 10000) {
                ++passesWhileAsked;
                mostTicksInAPass = std::max(mostTicksInAPass, core->pulses - before);
            }
            if (passes == 60) closedAt = clock.ms;
            if (passes == 60 + 700) static_cast<plat::Window*>(g_GetMainHWnd())->PostQuitMessage(0);
            return r;
        }
        plat::InputEvent close{};
        FakeCoreShell* core = nullptr;
        int passes = 0;
        int64_t closedAt = 0;
        int passesWhileAsked = 0;
        int mostTicksInAPass = 0;
    } app;
    app.close.type = plat::InputEvent::CloseRequested;
    app.core = &core;
    ASSERT_EQ(Start(app), 1);
    App().States().PlaceAt(CLIENT_STATE_PLAY);
    hooks.calls.clear();
    app.Run();
    EXPECT_TRUE(hooks.Has("AskQuitInGame Quit the game?|Co|Khong"));
    EXPECT_EQ(IsQuitRequested(), 0) << "the question's answer ends the game, not the question";
    EXPECT_GE(app.passesWhileAsked, 10000 / 17 - 1);
    EXPECT_LE(app.mostTicksInAPass, 1) << "the ticks ran late, in a burst";
    EXPECT_GE(hooks.paints, 60 + 700 - 1);
    EXPECT_EQ(core.pulses, static_cast<int>(KFrameScheduler::DueTicks(static_cast<uint32_t>(clock.ms))));
    hooks.whileSystemBoxUp = nullptr;
}

// SIGTERM and SIGINT end a game in the world as a confirmed close does: the
// world is left (the player's settings saved), everything given back, and
// nobody is asked.
TEST_F(Startup, ATerminationSignalEndsTheGameWithoutAsking) {
    MinimalGameFolder::Write(folder);
    plat::WatchTerminationRequests();
    for (const int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        KMyApp app;
        ASSERT_EQ(Start(app), 1);
        App().States().PlaceAt(CLIENT_STATE_PLAY);
        hooks.calls.clear();
        std::raise(sig);
        app.Run();
        EXPECT_EQ(hooks.Count("AskYesNo"), 0);
        EXPECT_TRUE(hooks.Has("UiExitGame"));
        EXPECT_TRUE(hooks.Has("UiExit"));
        EXPECT_EQ(GetCurrentState(), CLIENT_STATE_DEAD);
        EXPECT_FALSE(App().HasCore());
        ResetStateMachineForTests();
    }
}

// Every way out gives back the same, once: a confirmed quit, a termination
// signal, a start-up that failed after the interface had started, and an
// application a test drops without GameExit.
TEST_F(Startup, EveryWayOutGivesBackEverythingOnce) {
    MinimalGameFolder::Write(folder);
    plat::WatchTerminationRequests();
    enum class Way { Quit, Signal, FailedStart, Dropped };
    const struct {
        const char* what;
        Way way;
    } ways[] = {
        {"quit", Way::Quit},
        {"termination signal", Way::Signal},
        {"failed start-up", Way::FailedStart},
        {"dropped", Way::Dropped},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.what);
        FakeCoreShell fake;
        g_fakeCore = &fake;
        RecordingUiHooks h;
        h.uiStartResult = w.way == Way::FailedStart ? 0 : 1;
        {
            KMyApp app;
            ASSERT_EQ(Start(app), w.way == Way::FailedStart ? 0 : 1);
            switch (w.way) {
            case Way::Quit:
                SetState(CLIENT_STATE_DEAD);
                app.Run();
                break;
            case Way::Signal:
                std::raise(SIGTERM);
                app.Run();
                break;
            case Way::FailedStart:
            case Way::Dropped: break;
            }
        }
        const bool worldStarted = w.way != Way::FailedStart;
        EXPECT_EQ(std::count(fake.ops.begin(), fake.ops.end(), "StopWorld"), worldStarted ? 1 : 0);
        ASSERT_GE(fake.ops.size(), 3u);
        EXPECT_EQ(std::vector<std::string>(fake.ops.end() - 3, fake.ops.end()),
                  (std::vector<std::string>{"SetNetClient(null)", "SetMusicPlayer(null)", "Cleanup"}));
        EXPECT_EQ(h.Count("UiExit"), 1);
        EXPECT_EQ(h.Count("UiDeletePortrait"), 1);
        EXPECT_FALSE(App().HasCore());
        EXPECT_FALSE(App().HasRepresent());
        EXPECT_FALSE(App().HasMusic());
        EXPECT_EQ(g_UiServices.represent, nullptr);
        EXPECT_FALSE(App().HasChatFilter());
        ResetStateMachineForTests();
        ResetUiModeSizes();
        SetErrorCode(0);
        SetErrorStep("");
        plat::null::TakeMessageBoxes();
    }
}

TEST_F(Startup, WithoutTheQuitQuestionClosingQuitsAtOnce) {
    MinimalGameFolder::Write(folder);
    folder.Write("\\settings\\misc\\ui.ini", "[Main]\r\nGameName=X\r\n");
    KMyApp app;
    ASSERT_EQ(Start(app), 1);
    EXPECT_EQ(app.HandleInput(WM_CLOSE, 0, 0), 0);
    EXPECT_EQ(IsQuitRequested(), 1);
    EXPECT_EQ(hooks.Count("AskYesNo"), 0);
    app.GameExit();
}

}  // namespace
