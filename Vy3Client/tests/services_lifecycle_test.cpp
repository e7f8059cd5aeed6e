// The UI life cycle: painting the window tree, input routing, closing
// windows in bulk, sounds and the save on exit.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "context/KAppContext.h"
#include "context/KSaveReport.h"
#include "context/KScreenShot.h"
#include "platform/FileSystem.h"
#include "platform/MessageBox.h"
#include "platform/TextEncoding.h"
#include "context/KAppContext.h"
#include "services/KGameUiHooks.h"
#include "services/KUiContext.h"
#include "services/UiLifeCycle.h"
#include "services/UiScript.h"
#include "support/app_fake_core_shell.h"
#include "support/app_recording_hooks.h"
#include "support/services_recording_windows.h"
#include "support/ui_harness.h"

namespace {

class PaintCounter : public KWndWindow {
public:
    void PaintWindow() override { ++paints; }
    int paints = 0;
};

// Puts the harness's shell in the program's place for one test.
struct ProgramShells {
    explicit ProgramShells(iRepresentShell* represent, iCoreShell* core = nullptr) {
        App().SetRepresent(represent);
        App().SetCore(core);
    }
    ~ProgramShells() {
        App().SetRepresent(nullptr);
        App().SetCore(nullptr);
    }
};

TEST(UiLifeCycle, PaintDrawsTheWindowTreeOrHandsTheShellBackToTheWorld) {
    UiHarness ui;
    FakeCoreShell core;
    ProgramShells shells(&ui.shell, &core);
    PaintCounter window;
    window.SetSize(10, 10);
    WndRoot_AddWindow(&window, 1);

    UiPaint(0);
    EXPECT_EQ(window.paints, 1);
    EXPECT_EQ(ui.shell.framesBegun, 1);
    EXPECT_EQ(ui.shell.framesEnded, 1);
    EXPECT_TRUE(core.ops.empty());

    ui.shell.beginFrameResult = false;
    UiPaint(1);
    EXPECT_EQ(window.paints, 1);
    EXPECT_EQ(ui.shell.framesEnded, 1);
    EXPECT_EQ(core.ops, (std::vector<std::string>{"SetRepresentShell"}));
}

TEST(UiLifeCycle, CopiedDataRunsOnlyTerminatedLinesAndNeverReachesTheTree) {
    UiHarness ui;
    RecordingWindowSet windows({"KUiChatCentre"});
    UiProbe probe(ui.log, "probe");
    probe.SetSize(800, 600);
    WndRoot_AddWindow(&probe, 1);
    WndRoot_SetFocus(&probe, 0);
    ui.log.Clear();

    struct Case {
        std::string bytes;
        uint32_t count;
        bool runs;
    } cases[] = {
        {std::string("CreateAddinUnit(\"u\")\0", 21), 21, true},
        {"CreateAddinUnit(\"u\")", 20, false},
        {std::string("\0", 1), 1, false},
        {"", 0, false},
    };
    for (const Case& c : cases) {
        windows.Clear();
        COPYDATASTRUCT data{0, c.count, c.count ? c.bytes.data() : nullptr};
        UiProcessInput(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
        EXPECT_EQ(windows.Called("KUiChatCentre", "CreateUnit"), c.runs) << c.count;
    }
    UiProcessInput(WM_COPYDATA, 0, 0);
    UiProcessInput(WM_ACTIVATEAPP, 0, 0);
    UiProcessInput(WM_ACTIVATEAPP, 1, 0);
    EXPECT_TRUE(ui.log.entries.empty());
    UiProcessInput(WM_KEYDOWN, 'A', 1);
    EXPECT_FALSE(ui.log.entries.empty());
}

TEST(UiLifeCycle, TheRootRunsHotKeysInTheirContextAndKeepsTheContext) {
    UiHarness ui;
    RecordingWindowSet windows({"KUiSkillTree"});
    UiInstallToolkitServices(true);
    Shortcut_ClearAll();
    Shortcut_SetContext(1);
    RunUiScript("AddCommand(\"Ctrl + A\", \"a\", \"ShortcutSkill(2)\", 1)");
    ui.system.modifiers = 2;
    ui.KeyDown('A');
    EXPECT_TRUE(windows.Called("KUiSkillTree", "ShortcutSkill"));
    EXPECT_EQ(Shortcut_GetContext(), 1u);
    windows.Clear();
    ui.Advance(400);
    Shortcut_SetContext(4);  // the login screens: the binding does not apply
    ui.KeyDown('A');
    EXPECT_TRUE(windows.Calls().empty());
    Shortcut_ClearAll();
    UiInstallToolkitServices(false);
}

TEST(UiLifeCycle, CloseAllWindowsWithoutDestroyActsOnlyWhenOneIsOpen) {
    RecordingWindowSet windows({"KUiOptions", "KUiPortrait", "KUiChatStatus", "KUiStatus", "KUiMsgPad",
                                "KUiItemInfo", "KUiStrengthRank"});
    EXPECT_FALSE(UiCloseAllWindows(false));
    EXPECT_TRUE(windows.Calls().empty());

    windows.SetVisible("KUiOptions", true);
    EXPECT_TRUE(UiCloseAllWindows(false));
    EXPECT_EQ(windows.CallNames(),
              (std::vector<std::string>{"KUiPortrait.Destroy", "KUiItemInfo.Hide", "KUiStatus.Hide", "KUiOptions.Hide",
                                        "KUiChatStatus.Destroy", "KUiStrengthRank.Destroy"}));

    windows.Clear();
    EXPECT_TRUE(UiCloseAllWindows(true));
    EXPECT_TRUE(windows.Called("KUiMsgPad", "Destroy"));
    EXPECT_TRUE(windows.Called("KUiStatus", "Destroy"));
}

// Windows of the tree standing for registered windows: shown, closed (and
// how) and opened as the escape key asks.
struct EscapeWindows {
    static KWndWindow* objects[kUiWindowCount];
    static std::vector<std::string> calls;
    std::vector<std::pair<UiWindowId, KUiWindowOps>> saved;

    template <UiWindowId Id>
    void Add(KWndWindow* window) {
        objects[static_cast<int>(Id)] = window;
        KUiWindowOps ops;
        ops.IsVisible = [] { return objects[static_cast<int>(Id)]->IsVisible() != 0; };
        ops.Exists = [] { return true; };
        ops.Window = [] { return objects[static_cast<int>(Id)]; };
        ops.Close = [](bool destroy) {
            objects[static_cast<int>(Id)]->Hide();
            calls.push_back(std::string(UiWindowName(Id)) + (destroy ? ".Destroy" : ".Hide"));
        };
        ops.Open = [](intptr_t, intptr_t) {
            objects[static_cast<int>(Id)]->Show();
            calls.push_back(std::string(UiWindowName(Id)) + ".Open");
            return 1;
        };
        saved.emplace_back(Id, UiRegisterWindow(Id, ops));
    }
    ~EscapeWindows() {
        for (auto& [id, ops] : saved) UiRegisterWindow(id, ops);
        calls.clear();
    }
};
KWndWindow* EscapeWindows::objects[kUiWindowCount] = {};
std::vector<std::string> EscapeWindows::calls;

TEST(UiLifeCycle, EscapeClosesTheTopmostClosableWindowThenOpensTheEscapeMenu) {
    UiHarness ui;
    KWndWindow status, items, chat, rank, menu;
    for (KWndWindow* w : {&status, &items, &chat, &rank, &menu}) w->SetSize(50, 50);
    WndRoot_AddWindow(&status, 1);
    WndRoot_AddWindow(&items, 1);
    WndRoot_AddWindow(&rank, 0);
    WndRoot_AddWindow(&chat, 2);  // drawn over everything, but not closed by Esc
    WndRoot_AddWindow(&menu, 2);
    EscapeWindows windows;
    windows.Add<UiWindowId::KUiStatus>(&status);
    windows.Add<UiWindowId::KUiItem>(&items);
    windows.Add<UiWindowId::KUiStrengthRank>(&rank);
    windows.Add<UiWindowId::KUiMsgPad>(&chat);
    windows.Add<UiWindowId::KUiESCDlg>(&menu);
    menu.Hide();
    status.BringToTop();  // the status window now lies over the item window

    for (const char* closed : {"KUiStatus.Hide", "KUiItem.Hide", "KUiStrengthRank.Destroy", "KUiESCDlg.Open",
                               "KUiESCDlg.Hide", "KUiESCDlg.Open"}) {
        EscapeWindows::calls.clear();
        RunUiScript("Open(\"escape\")");
        EXPECT_EQ(EscapeWindows::calls, (std::vector<std::string>{closed}));
    }
    EXPECT_TRUE(chat.IsVisible());
    for (KWndWindow* w : {&status, &items, &chat, &rank, &menu}) w->Detach();
}

TEST(UiLifeCycle, SoundsComeFromTheListAndNeedTheWorld) {
    UiHarness ui;
    ui.WriteFile("\\Settings\\SoundList.txt", "[Ui]\n0=open.wav\n2=hover.wav\n5=friend.wav\n");
    ASSERT_TRUE(LoadUiSounds());
    EXPECT_STREQ(GetUiSoundName(2), "hover.wav");
    EXPECT_STREQ(GetUiSoundName(1), "");
    EXPECT_STREQ(GetUiSoundName(6), "");
    EXPECT_EQ(PlayUiSound(2), 0);
    FakeCoreShell core;
    ProgramShells shells(nullptr, &core);
    EXPECT_EQ(PlayUiSound(2), 1);
    EXPECT_EQ(PlayUiSound(-1), 0);
    EXPECT_EQ(core.actions, (std::vector<int>{44}));
    ui.game.Remove("\\Settings\\SoundList.txt");
    EXPECT_FALSE(LoadUiSounds());
    EXPECT_STREQ(GetUiSoundName(0), "");
}

TEST(UiLifeCycle, ExitSavesTheCharactersSettingsOnlyFromTheWorld) {
    UiHarness ui;
    const std::string folder = "\\user\\";
    for (const int state : {UI_STATE_LOGIN, UI_STATE_IN_GAME}) {
        App().UiContext().SetPlayerFolder("account", "hero");
        const std::string file = folder + App().UiContext().GetPlayerFolderName() + "\\uiconfig.ini";
        if (state == UI_STATE_IN_GAME)
            UiSetInGame();
        else
            UiStart();
        EXPECT_EQ(UiExit(), 1);
        EXPECT_EQ(UiGetState(), UI_STATE_IDLE);
        EXPECT_EQ(ui.game.Exists(file), state == UI_STATE_IN_GAME) << state;
        if (state == UI_STATE_IN_GAME) {
            struct stat st {};
            ASSERT_EQ(::stat(ui.game.PathOf(file).c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 077, 0u);
        }
        EXPECT_STREQ(App().UiContext().GetPlayerFolderName(), "");
    }
}

// The character's folder is made when the world is entered; it was left
// empty when the game ended after that without a save of its own (once in
// twelve runs ended by SIGTERM in the world).  Its interface settings,
// read on entering, are written as soon as the world is entered; the
// auto-play settings only once they were read (when the server names the
// chat channels): before that the windows hold nothing of the character's.
TEST(UiLifeCycle, EnteringTheWorldWritesTheCharactersSettings) {
    UiHarness ui;
    App().UiContext().SetPlayerFolder("account", "hero");
    App().UiContext().CreateUserFolder();
    const std::string folder = std::string("\\user\\") + App().UiContext().GetPlayerFolderName();
    ASSERT_TRUE(ui.game.Exists(folder));
    UiEnterGame();
    EXPECT_TRUE(ui.game.Exists(folder + "\\uiconfig.ini"));
    EXPECT_FALSE(ui.game.Exists(folder + "\\autoaicfg.ini"));
    EXPECT_EQ(App().UiContext().LoadAutoPlaySettings(), 1);
    EXPECT_EQ(UiExit(), 1);
    EXPECT_TRUE(ui.game.Exists(folder + "\\autoaicfg.ini"));
}

// The auto-play settings are read once the server has named the chat
// channels, after the world is entered: a close before that wrote the
// windows' defaults over the character's saved settings.  The saved file is
// kept until it was read; a character without one gets the defaults.
TEST(UiLifeCycle, AClosingBeforeTheAutoPlaySettingsAreReadKeepsThem) {
    UiHarness ui;
    App().UiContext().SetPlayerFolder("account", "hero");
    const std::string file =
        std::string("\\user\\") + App().UiContext().GetPlayerFolderName() + "\\autoaicfg.ini";
    // A new character: nothing is written for it before the read either.
    EXPECT_EQ(App().UiContext().SaveAutoPlaySettings(), 1);
    EXPECT_FALSE(ui.game.Exists(file));
    const std::string saved = "[AutoAI]\r\nFight=1\r\n\r\n";
    ui.game.Write(file, saved);
    EXPECT_EQ(App().UiContext().SaveAutoPlaySettings(), 1);
    EXPECT_EQ(ui.game.Read(file), saved);
    UiSetInGame();
    EXPECT_EQ(UiExit(), 1);
    EXPECT_EQ(ui.game.Read(file), saved);
    // Read, they are written back from the windows.
    App().UiContext().SetPlayerFolder("account", "hero");
    EXPECT_EQ(App().UiContext().LoadAutoPlaySettings(), 1);
    EXPECT_EQ(App().UiContext().SaveAutoPlaySettings(), 1);
    EXPECT_NE(ui.game.Read(file), saved);
    // Another character's file is not the one read.
    ui.game.Write(file, saved);
    App().UiContext().SetPlayerFolder("account", "other");
    App().UiContext().SetPlayerFolder("account", "hero");
    EXPECT_EQ(App().UiContext().SaveAutoPlaySettings(), 1);
    EXPECT_EQ(ui.game.Read(file), saved);
    App().UiContext().ClosePlayer();
}

// A settings save that fails at any step keeps the old file byte for byte,
// leaves no temporary file, and is told once: in the world as a line, at
// exit in one box naming every file that could not be saved.
TEST(UiLifeCycle, AFailedSettingsSaveKeepsTheOldFileAndIsToldOnce) {
    UiHarness ui;
    RecordingUiHooks hooks;
    SaveReport_ResetForTests();
    SaveReport_Install(true);
    plat::null::TakeMessageBoxes();
    ui.WriteFile("\\settings\\misc\\ui.ini",
                 "[InfoString]\r\nSaveFailUi=ui settings lost\r\nSaveFailAutoPlay=auto-play lost\r\n"
                 "SaveFailNoRoom=(full)\r\nSaveFailNoRight=(read-only)\r\nSaveFailOther=(failed)\r\n");
    App().UiContext().SetPlayerFolder("account", "hero");
    const std::string folder = std::string("\\user\\") + App().UiContext().GetPlayerFolderName();
    const std::string file = folder + "\\uiconfig.ini";
    const std::string old = "[Main]\r\nScheme=Old\r\nKeys=F1,F2,F3\r\n\r\n";
    const auto lines = [&] {
        return std::count_if(hooks.calls.begin(), hooks.calls.end(),
                             [](const std::string& c) { return c.rfind("AddSystemMessage", 0) == 0; });
    };
    const auto untouched = [&] {
        EXPECT_EQ(ui.game.Read(file), old);
        for (const auto& e : std::filesystem::directory_iterator(ui.game.PathOf(folder)))
            EXPECT_EQ(e.path().extension(), ".ini") << e.path();
    };
    for (const plat::WriteStep step : {plat::WriteStep::Create, plat::WriteStep::Write, plat::WriteStep::Sync,
                                       plat::WriteStep::Close, plat::WriteStep::Rename}) {
        SCOPED_TRACE(static_cast<int>(step));
        ui.game.Write(file, old);
        hooks.calls.clear();
        plat::InjectWriteFailureForTests(step, ENOSPC);
        EXPECT_EQ(App().UiContext().SavePlayerSettings(), 0);
        EXPECT_EQ(App().UiContext().SavePlayerSettings(), 0);  // told already
        plat::InjectWriteFailureForTests(plat::WriteStep::None, 0);
        untouched();
        EXPECT_EQ(hooks.calls, std::vector<std::string>{"AddSystemMessage ui settings lost (full)"});
        // Saved again: a later failure is told again.
        EXPECT_EQ(App().UiContext().SavePlayerSettings(), 1);
        EXPECT_EQ(lines(), 1);
    }
    // The cause told is the one of this failure.
    ui.game.Write(file, old);
    hooks.calls.clear();
    plat::InjectWriteFailureForTests(plat::WriteStep::Create, EROFS);
    EXPECT_EQ(App().UiContext().SavePlayerSettings(), 0);
    plat::InjectWriteFailureForTests(plat::WriteStep::None, 0);
    untouched();
    EXPECT_EQ(hooks.calls, std::vector<std::string>{"AddSystemMessage ui settings lost (read-only)"});
    EXPECT_TRUE(plat::null::TakeMessageBoxes().empty());
    SaveReport_ResetForTests();

    // At exit the window is going: one box for both files (the auto-play
    // settings read, as in the world once the chat channels are named).
    ui.game.Write(file, old);
    hooks.calls.clear();
    UiSetInGame();
    ASSERT_EQ(App().UiContext().LoadAutoPlaySettings(), 1);
    plat::InjectWriteFailureForTests(plat::WriteStep::Write, ENOSPC);
    EXPECT_EQ(UiExit(), 1);
    plat::InjectWriteFailureForTests(plat::WriteStep::None, 0);
    untouched();
    EXPECT_EQ(lines(), 0);
    EXPECT_EQ(plat::null::TakeMessageBoxes(), std::vector<std::string>{"ui settings lost (full)\nauto-play lost (full)"});

    // Ended by a termination request: nobody may be there to answer a box,
    // so failures go to the error stream alone and the end is not held.
    SaveReport_ResetForTests();
    SaveReport_EndingUnasked();
    testing::internal::CaptureStderr();
    {
        KSaveReportBatch report;
        SaveReport_FileSaved(file.c_str(), 0, "write: No space left on device", SAVE_CAUSE_NO_ROOM);
    }
    SaveReport_FileSaved("\\user\\temp\\guildtemp.dat", 0, "write: No space left on device", SAVE_CAUSE_NO_ROOM);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("uiconfig.ini: write: No space left on device"), std::string::npos) << said;
    EXPECT_NE(said.find("guildtemp.dat"), std::string::npos) << said;
    EXPECT_TRUE(plat::null::TakeMessageBoxes().empty());
    SaveReport_Install(false);
    SaveReport_ResetForTests();
}

// Each kind of file and each cause is named in the game folder's words;
// without them in built-in words, and a file of no known kind by its name.
TEST(UiLifeCycle, AFailedSaveIsNamedByItsKindOfFile) {
    UiHarness ui;
    ui.WriteFile("\\settings\\misc\\ui.ini",
                 "[InfoString]\r\nSaveFailUi=ui\r\nSaveFailAutoPlay=auto\r\nSaveFailGuild=guild\r\n"
                 "SaveFailCapture=capture\r\nSaveFailConfig=config\r\nSaveFailFile=file %s lost\r\n");
    SetScreenShotPath("\\shots");
    struct Case {
        const char* name;
        const char* text;
    } const cases[] = {
        {"\\user\\uicommon.ini", "ui"},
        {"\\user\\abc\\UIConfig.ini", "ui"},
        {"\\user\\abc\\autoaicfg.ini", "auto"},
        {"\\user\\temp\\guildtemp.dat", "guild"},
        {"\\config.ini", "config"},
        {"\\shots\\2026-01-02_03-04-05.jpg", "capture"},
        {"\\user\\temp\\rank.ini", "file rank.ini lost"},
    };
    {
        RecordingUiHooks hooks;
        // The folder has no cause texts: the built-in ones follow.
        const std::string other = " " + plat::Utf8ToGame("(l\u1ed7i khi ghi t\u1ec7p)", plat::CodePage::Tcvn3);
        for (const Case& c : cases) EXPECT_EQ(SaveReport_TextFor(c.name, SAVE_CAUSE_OTHER), c.text + other) << c.name;
        EXPECT_EQ(SaveReport_TextFor("\\config.ini", SAVE_CAUSE_NO_ROOM),
                  "config " + plat::Utf8ToGame("(\u0111\u0129a \u0111\u1ea7y)", plat::CodePage::Tcvn3));
    }
    ui.WriteFile("\\settings\\misc\\ui.ini",
                 "[InfoString]\r\nSaveFailConfig=config\r\n"
                 "SaveFailNoRoom=(full)\r\nSaveFailNoRight=(read-only)\r\nSaveFailOther=(failed)\r\n");
    {
        RecordingUiHooks hooks;
        const std::pair<int, const char*> causes[] = {{SAVE_CAUSE_NO_ROOM, "config (full)"},
                                                      {SAVE_CAUSE_NO_RIGHT, "config (read-only)"},
                                                      {SAVE_CAUSE_OTHER, "config (failed)"}};
        for (const auto& [cause, text] : causes) EXPECT_EQ(SaveReport_TextFor("\\config.ini", cause), text);
    }
    ui.game.Remove("\\settings\\misc\\ui.ini");
    RecordingUiHooks hooks;
    // "Không lưu được tệp rank.ini (không có quyền ghi)" in TCVN3.
    EXPECT_EQ(SaveReport_TextFor("\\user\\temp\\rank.ini", SAVE_CAUSE_NO_RIGHT),
              plat::Utf8ToGame("Kh\u00f4ng l\u01b0u \u0111\u01b0\u1ee3c t\u1ec7p rank.ini "
                               "(kh\u00f4ng c\u00f3 quy\u1ec1n ghi)",
                               plat::CodePage::Tcvn3));
}

TEST(UiLifeCycle, ExitEndsTheScriptStateSoTheNextStartBeginsClean) {
    UiHarness ui;
    ASSERT_EQ(RunUiScript("left_over = 1"), 1);
    ASSERT_EQ(RunUiScript("if not left_over then error('gone') end"), 1);
    EXPECT_EQ(UiExit(), 1);
    EXPECT_EQ(RunUiScript("if not left_over then error('gone') end"), 0);
    UiScript_Exit();
}

TEST(UiLifeCycle, TheQuitQuestionIsAskedInTheSystemsBoxAndItsAnswerHolds) {
    plat::null::TakeMessageBoxes();
    for (const bool yes : {false, true}) {
        plat::null::SetQuestionAnswer(yes);
        // TCVN3 texts reach the box as UTF-8, the buttons' too.
        EXPECT_EQ(GameUiHooks().AskYesNo("Tho\xb8t tr\xdf ch\xac" "i?", "Tho\xb8t", "C\xe3", "Kh\xabng"), yes ? 1 : 0);
        const auto asked = plat::null::TakeMessageBoxes();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0], "Tho\u00e1t tr\u00f2 ch\u01a1i?");
        EXPECT_EQ(plat::null::LastQuestionButtons(), "C\u00f3|Kh\u00f4ng");
    }
    // Without texts of the game folder the box's own.
    GameUiHooks().AskYesNo("?", "!", nullptr, nullptr);
    EXPECT_EQ(plat::null::LastQuestionButtons(), "Yes|No");
    // A desktop that shows no box says so instead of answering Yes.
    plat::null::SetQuestionBoxMissing(true);
    EXPECT_EQ(GameUiHooks().AskYesNo("?", "!", nullptr, nullptr), -1);
    plat::null::SetQuestionBoxMissing(false);
    plat::null::TakeMessageBoxes();
    plat::null::SetQuestionAnswer(true);
}

}  // namespace
