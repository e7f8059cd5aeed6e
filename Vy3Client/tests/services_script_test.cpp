// The UI command script: hot-key bindings, the repeat guard, slash commands
// with aliases, and the saved bindings that replay without running code.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "app/KClientStates.h"
#include "context/KState.h"
#include "engine/KIniFile.h"
#include "services/KClientCallback.h"
#include "services/UiLifeCycle.h"
#include "services/UiScript.h"
#include "services/UiScriptText.h"
#include "services/UiShortcutKeys.h"
#include "context/KAppContext.h"
#include "core/CoreIds.h"
#include "core/CoreRecords.h"
#include "platform/Win32Defs.h"
#include "support/TestGameFolder.h"
#include "support/app_fake_core_shell.h"
#include "support/services_recording_windows.h"
#include "ui/UiServices.h"

namespace {

KShortcutCommand Command(uint32_t key, const char* name, const char* script, uint32_t mask) {
    KShortcutCommand c;
    c.uKey = key;
    std::snprintf(c.szName, sizeof(c.szName), "%s", name);
    std::snprintf(c.szScript, sizeof(c.szScript), "%s", script);
    c.uMask = mask;
    return c;
}

class UiScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        Shortcut_ClearAll();
        Blacklist_Clear();
        Shortcut_SetContext(4);
        windows.Clear();
    }
    void TearDown() override {
        Shortcut_ClearAll();
        Blacklist_Clear();
        Shortcut_SetContext(4);
    }
    // Windows that record what the script functions ask of them.
    RecordingWindowSet windows{{"KUiGameSpace", "KUiSkillTree", "KUiShortcutBar", "KUiEmoteTable", "KUiChatCentre", "KUiESCDlg",
                                "KUiPlayerBar", "KUiChatBar"}};
};

TEST_F(UiScriptTest, BindingsAreFoundByContextAndReplacedWhereMasksMeet) {
    ASSERT_TRUE(RunUiScript("AddCommand(\"Ctrl + A\", \"one\", \"ShortcutSkill(1)\", 1)"));
    RunUiScript("AddCommand(\"Ctrl + A\", \"two\", \"ShortcutSkill(2)\", 2)");
    EXPECT_EQ(Shortcut_GetCount(), 2);
    // Mask 3 meets the first record first: that one is replaced.
    RunUiScript("AddCommand(\"ctrl+a\", \"three\", \"ShortcutSkill(3)\", 3)");
    ASSERT_EQ(Shortcut_GetCount(), 2);
    EXPECT_STREQ(Shortcut_Get(0)->szName, "three");
    EXPECT_STREQ(Shortcut_Get(1)->szName, "two");

    // A keyless command is replaced by name; a keyless nameless one is refused.
    EXPECT_EQ(Shortcut_Add(Command(0, "Wave", "a", 4)), 2);
    EXPECT_EQ(Shortcut_Add(Command(0, "WAVE", "b", 4)), 2);
    EXPECT_EQ(Shortcut_Add(Command(0, "", "c", 4)), -1);
    EXPECT_STREQ(Shortcut_Get(2)->szScript, "b");

    Shortcut_SetContext(2);
    EXPECT_EQ(Shortcut_FindByKeyInContext(0x20041), 0);  // mask 3 meets context 2
    Shortcut_SetContext(4);
    EXPECT_EQ(Shortcut_FindByKeyInContext(0x20041), -1);
    EXPECT_EQ(Shortcut_Execute('A', 2), 0);
    Shortcut_SetContext(1);
    EXPECT_EQ(Shortcut_Execute('A', 2), 1);
    ASSERT_EQ(windows.Calls().size(), 1u);
    EXPECT_EQ(windows.Calls()[0].op, "ShortcutSkill");
    EXPECT_EQ(windows.Calls()[0].a, 3);

    RunUiScript("RemoveCommand(\"Ctrl + A\", \"\")");
    EXPECT_EQ(Shortcut_FindByKey(0x20041, 0xFFFFFFFF), 0);  // the mask-2 record stays
    EXPECT_STREQ(Shortcut_Get(0)->szName, "two");
    RunUiScript("RemoveCommand(\"\", \"\")");
    EXPECT_EQ(Shortcut_GetCount(), 0);
}

TEST_F(UiScriptTest, AMouseHotKeyDoesNotRunWhileAnotherRuns) {
    Shortcut_SetContext(1);
    RunUiScript("AddCommand(\"LButton\", \"click\", \"ShortcutSkill(7)\", 1)");
    int nested = -1;
    int seenX = 0, seenY = 0;
    windows.OnCall("KUiSkillTree", "ShortcutSkill", [&](intptr_t, intptr_t) {
        Shortcut_GetMousePos(&seenX, &seenY);
        nested = Shortcut_ExecuteWithArgs(1, 0, 5, 6);
        return 0;
    });
    EXPECT_EQ(Shortcut_ExecuteWithArgs(1, 0, 40, 50), 1);
    EXPECT_EQ(nested, 0);
    EXPECT_EQ(seenX, 40);
    EXPECT_EQ(seenY, 50);
    EXPECT_EQ(windows.Calls().size(), 1u);
    EXPECT_FALSE(Shortcut_GetMousePos(nullptr, nullptr));
}

// A world with one player at (100, 100) and a monster elsewhere.
struct PointingCoreShell : FakeCoreShell {
    int FindNpcAtPoint(int x, int y, int, int, KUiPlayerRef* out, int* kind, int) override {
        if (x == 100 && y == 100) {
            std::snprintf(out->szName, sizeof(out->szName), "Lan");
            *kind = 1;
            return 1;
        }
        if (x == 7 && y == 7) return 0;  // bare ground
        *kind = 2;
        return 1;
    }
};

TEST_F(UiScriptTest, MouseCommandsActOnThePlayerUnderTheCursorOnly) {
    PointingCoreShell core;
    App().SetCore(&core);
    Shortcut_SetContext(1);
    RunUiScript("AddCommand(\"RButton\", \"trade\", \"Mouse_Trade()\", 1)");
    std::string target;
    windows.OnCall("KUiGameSpace", "OnPlayerMenuCommand", [&](intptr_t command, intptr_t player) {
        target = std::to_string(command) + reinterpret_cast<const KUiPlayerRef*>(player)->szName;
        return 1;
    });
    Shortcut_ExecuteWithArgs(2, 0, 100, 100);
    EXPECT_EQ(target, "2Lan");
    target.clear();
    Shortcut_ExecuteWithArgs(2, 0, 5, 5);  // a monster: nothing
    Shortcut_Execute(2, 0);                // no cursor kept: nothing
    RunUiScript("Mouse_Trade()");
    EXPECT_EQ(target, "");
    App().SetCore(nullptr);
}

TEST_F(UiScriptTest, TheDefaultClickWalksOnGroundAndSelectsWhatItHits) {
    PointingCoreShell core;
    App().SetCore(&core);
    Shortcut_SetContext(1);
    RunUiScript("AddCommand(\"LButton\", \"act\", \"Mouse_Action()\", 1)");
    Shortcut_ExecuteWithArgs(1, 0, 100, 100);  // a player (kind 1): neither attacked nor selected
    EXPECT_EQ(std::count(core.ops.begin(), core.ops.end(), "MoveTo"), 0);
    EXPECT_EQ(std::count(core.ops.begin(), core.ops.end(), "SelectNpc"), 0);
    core.ops.clear();
    Shortcut_ExecuteWithArgs(1, 0, 7, 7);  // nobody there: walk
    EXPECT_EQ(std::count(core.ops.begin(), core.ops.end(), "MoveTo"), 1);
    App().SetCore(nullptr);
}

// The right button casts with the skill of the right hand (the fourth word
// of the hand-skill query).  A left click on an enemy always acts: it
// attacks with the left hand's skill (the second word) when the world
// takes it, else with the right hand's; when the world takes neither (no
// skill to fight with in either hand), the press goes to the world as it
// is, which makes the enemy the target and runs to it.
TEST_F(UiScriptTest, ALeftClickOnAnEnemyAlwaysActs) {
    struct HandsCoreShell : PointingCoreShell {
        int QueryData(int id, intptr_t a, intptr_t b) override {
            if (id != QRY_SHORTCUT_SKILLS) return PointingCoreShell::QueryData(id, a, b);
            const int32_t hands[4] = {0x40004, left, 0x40004, right};
            std::memcpy(reinterpret_cast<void*>(a), hands, sizeof(hands));
            return 0;
        }
        int GetNpcRelation(int, int) override { return 1; }
        int CastSkill(int, int, int skillId) override {
            cast = skillId;
            return 0;
        }
        // The world attacks only with the skills it fights with.
        int AttackNpc(int, int skillId) override {
            tried.push_back(skillId);
            return skillId == 5 || skillId == 9;
        }
        int ProcessMouseInput(unsigned int message, uintptr_t flags, intptr_t position) override {
            press = {message, flags, position};
            return 1;
        }
        int MoveTo(int, int, int) override {
            ++walks;
            return 1;
        }
        int left = 0, right = 0, cast = 0, walks = 0;
        std::vector<int> tried;
        std::tuple<unsigned int, uintptr_t, intptr_t> press{};
    } core;
    App().SetCore(&core);
    Shortcut_SetContext(1);
    RunUiScript("AddCommand(\"RButton\", \"force\", \"Mouse_Force0()\", 1)");
    RunUiScript("AddCommand(\"LButton\", \"act\", \"Mouse_Action()\", 1)");
    core.left = 5, core.right = 9;
    Shortcut_ExecuteWithArgs(2, 0, 50, 50);
    EXPECT_EQ(core.cast, 9) << "the right button casts with the right hand";

    const std::tuple<unsigned int, uintptr_t, intptr_t> none{}, pressed{WM_LBUTTONDOWN, MK_LBUTTON, MAKE_POS_LPARAM(50, 60)};
    struct Case {
        const char* what;
        int left, right;
        std::vector<int> tried;
        bool goesToTheWorld;
    } const cases[] = {
        {"the left hand fights", 5, 9, {5}, false},
        {"an empty left hand: the right hand's skill", 0, 9, {0, 9}, false},
        {"a left hand that cannot fight (an aura, say)", 7, 9, {7, 9}, false},
        {"neither hand fights: target it and run to it", 0, 7, {0, 7}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        core.left = c.left, core.right = c.right;
        core.tried.clear();
        core.press = none;
        core.walks = 0;
        Shortcut_ExecuteWithArgs(1, 0, 50, 60);  // an enemy under the cursor
        EXPECT_EQ(core.tried, c.tried);
        EXPECT_EQ(core.press, c.goesToTheWorld ? pressed : none);
        EXPECT_EQ(core.walks, 0) << "no walk to the point clicked: the world goes for the enemy";
    }
    App().SetCore(nullptr);
}

// A click on a ground object's picture (a gate's, high above its foot)
// leads to the object: it becomes the target object, which the world walks
// to, instead of a walk to the point clicked; bare ground is walked to.
TEST_F(UiScriptTest, AClickOnAGroundObjectGoesToTheObject) {
    struct ObjectCoreShell : PointingCoreShell {
        int FindObjectAtPoint(int x, int y, int, int* index, int* kind) override {
            if (!(x == 7 && y == 7)) return 0;
            *index = 12;
            *kind = 8;
            return 1;
        }
        int MoveTo(int x, int, int) override {
            walks.push_back(x);
            return 1;
        }
        int SetTargetObject(int object) override {
            targets.push_back(object);
            return 1;
        }
        std::vector<int> walks, targets;
    } core;
    App().SetCore(&core);
    Shortcut_SetContext(1);
    RunUiScript("AddCommand(\"LButton\", \"act\", \"Mouse_Action()\", 1)");
    Shortcut_ExecuteWithArgs(1, 0, 7, 7);  // bare ground with the gate's picture
    EXPECT_TRUE(core.walks.empty());
    EXPECT_EQ(core.targets, std::vector<int>{12});
    core.targets.clear();
    struct Ground : ObjectCoreShell {
        int FindNpcAtPoint(int, int, int, int, KUiPlayerRef*, int*, int) override { return 0; }
    } ground;
    App().SetCore(&ground);
    Shortcut_ExecuteWithArgs(1, 0, 30, 40);  // nothing there
    EXPECT_EQ(ground.walks, std::vector<int>{30});
    EXPECT_EQ(ground.targets, std::vector<int>{0});
    App().SetCore(nullptr);
}

// The key scripts' MoveTo and TurnTo step and turn the character; the world
// library's names for them reach the same functions.  Values are limited to
// their ranges and a call with another number of arguments does nothing.
TEST_F(UiScriptTest, MoveToAndTurnToStepAndTurnUnderEitherName) {
    struct StepCoreShell : FakeCoreShell {
        std::vector<std::string> steps;
        int WalkInDirection(int direction, int mode) override {
            steps.push_back("walk " + std::to_string(direction) + " " + std::to_string(mode));
            return 1;
        }
        int TurnCharacter(int turn) override {
            steps.push_back("turn " + std::to_string(turn));
            return 0;
        }
    } core;
    App().SetCore(&core);
    const struct {
        const char* line;
        const char* step;  // null: nothing asked of the world
    } cases[] = {
        {"MoveTo(12, 2)", "walk 12 2"},
        {"WalkInDirection(40, 1)", "walk 40 1"},
        {"MoveTo(99, -4)", "walk 63 0"},
        {"MoveTo(-1, 7)", "walk 0 2"},
        {"MoveTo(12)", nullptr},
        {"MoveTo(1, 2, 3)", nullptr},
        {"TurnTo(1)", "turn 1"},
        {"TurnCharacter(0)", "turn 0"},
        {"TurnTo(9)", "turn 2"},
        {"TurnTo()", nullptr},
        {"TurnTo(1, 1)", nullptr},
    };
    for (const auto& c : cases) {
        core.steps.clear();
        EXPECT_EQ(RunUiScript(c.line), 1) << c.line;
        if (c.step) {
            ASSERT_EQ(core.steps.size(), 1u) << c.line;
            EXPECT_EQ(core.steps[0], c.step) << c.line;
        } else {
            EXPECT_TRUE(core.steps.empty()) << c.line;
        }
    }
    // TurnTo passes nothing back.
    core.steps.clear();
    RunUiScript("if TurnTo(1) == nil then MoveTo(5, 1) end");
    EXPECT_EQ(core.steps.size(), 2u);
    App().SetCore(nullptr);
}

TEST_F(UiScriptTest, SlashCommandsExpandWithAliasesAndDefaults) {
    RunUiScript("RegisterFunctionAlias(\"t\", \"ShortcutSkill\", 1, \"9\")");
    RunUiScript("RegisterFunctionAlias(\"w\", \"Say\", 2)");
    RunUiScript("AddCommand(\"\", \"sk\", \"ShortcutSkill(4)\", 4)");
    struct Case {
        const char* text;
        const char* call;
    } cases[] = {
        {"t", "ShortcutSkill ( 9 ) "},
        {"T 3", "ShortcutSkill ( \"3\" ) "},
        {"w hello", "Say ( \"hello\", \"\" ) "},
        {"Open  team\tnow", "Open ( \"team\", \"now\" ) "},
        {"Open a\"b\\c", "Open ( \"a\\034b\\092c\" ) "},
        {"   ", ""},
        {"", ""},
        {"os.exit()", ""},  // a first word that is no name runs nothing
    };
    for (const Case& c : cases) EXPECT_EQ(ExpandSlashCommand(c.text), c.call) << c.text;
    EXPECT_EQ(ExpandSlashCommand(("Open " + std::string(600, 'x')).c_str()), "");

    EXPECT_TRUE(RouteChatCommand("/T 12"));
    EXPECT_TRUE(RouteChatCommand("/sk"));  // a command name runs its script
    EXPECT_FALSE(RouteChatCommand("plain words"));
    ASSERT_EQ(windows.Calls().size(), 2u);
    EXPECT_EQ(windows.Calls()[0].a, 12);
    EXPECT_EQ(windows.Calls()[1].a, 4);
}

TEST_F(UiScriptTest, TheUiStateHasNoFileProcessOrModuleFunctionsAndLoopsEnd) {
    RunUiScript(
        "if io or os or dofile or loadfile or loadstring or require or package or debug or load or setfenv "
        "or getfenv or rawset or settag or settagmethod then AddCommand(\"A\", \"leak\", \"\", 1) end");
    EXPECT_EQ(Shortcut_GetCount(), 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(RunUiScript("while 1 do end"), 0);
    // A looping error handler cannot outlast the budget either.
    EXPECT_EQ(RunUiScript("_ERRORMESSAGE = function(m) while 1 do end end while 1 do end"), 0);
    EXPECT_EQ(RunUiScript("_ERRORMESSAGE = function(m) while 1 do end end error('x')"), 0);
    EXPECT_EQ(RunUiScript("pcall(function() while 1 do end end) while 1 do end"), 0);
    EXPECT_EQ(RunUiScript("if xpcall then AddCommand(\"X\", \"leak\", \"\", 1) end"), 1);
    // A line or call hook that loops is stopped with the line it watches.
    const char* kLoopOnce = "(function() if armed then armed = nil while 1 do end end end)";
    EXPECT_EQ(RunUiScript((std::string("armed = 1 setlinehook") + kLoopOnce + "\nAddCommand(\"Y\", \"y\", \"\", 1)").c_str()), 0);
    EXPECT_EQ(RunUiScript((std::string("armed = 1 setcallhook") + kLoopOnce + " AddCommand(\"Z\", \"z\", \"\", 1)").c_str()), 0);
    EXPECT_EQ(RunUiScript("setcallhook(nil) setlinehook(nil)"), 1);
    EXPECT_EQ(Shortcut_GetCount(), 0);
    RunUiScript("_ERRORMESSAGE = nil");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    // Precompiled chunks never load.
    EXPECT_EQ(RunUiScript("\x1bLua"), 0);
    // The state still works.
    EXPECT_EQ(RunUiScript("AddCommand(\"B\", \"b\", \"\", 1)"), 1);
}

TEST_F(UiScriptTest, SavedBindingsRoundTripHostileNamesWithoutRunningThem) {
    TestGameFolder folder;
    const std::string nasty = "q\"]] Exit() --[[\\\x01\x1f\x7f\n";
    const std::string name = nasty.substr(0, 20);
    KShortcutCommand command = Command(0x20041, name.c_str(), "ShortcutSkill(1)", 1);
    Shortcut_Add(command);
    Shortcut_Add(Command(0, "x\")ExitGame()(\"", nasty.c_str(), 4));
    Shortcut_RegisterAlias("al\"ias", "Say", 2, {"", "GetRecentPlayerName()"});
    Blacklist_Add(nasty.c_str(), "grp]]\"");
    windows.SetResult("KUiEmoteTable", "GetPhrase", 0);
    windows.OnCall("KUiEmoteTable", "GetPhrase", [&](intptr_t n, intptr_t out) {
        if (n != 3) return 0;
        std::strcpy(reinterpret_cast<char*>(out), nasty.c_str());
        return static_cast<int>(nasty.size());
    });

    IIniFile* ini = g_CreateIniFile();
    ASSERT_NE(ini, nullptr);
    const int next = Shortcut_Save(ini);
    EXPECT_EQ(next, 5);  // two commands, one alias, one phrase, one blacklisted name
    ASSERT_TRUE(ini->Save("\\saved.ini"));
    ini->Release();

    Shortcut_ClearAll();
    Blacklist_Clear();
    windows.Clear();
    ResetStateMachineForTests();
    IIniFile* back = g_OpenIniFile("\\saved.ini", 1, 0);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Shortcut_LoadSaved(back), 1);
    back->Release();

    ASSERT_EQ(Shortcut_GetCount(), 2);
    EXPECT_EQ(Shortcut_Get(0)->uKey, 0x20041u);
    EXPECT_EQ(std::string(Shortcut_Get(0)->szName), name);
    EXPECT_EQ(std::string(Shortcut_Get(1)->szName), "x\")ExitGame()(\"");
    EXPECT_EQ(std::string(Shortcut_Get(1)->szScript), nasty);
    std::string function;
    int count = 0;
    std::vector<std::string> defaults;
    ASSERT_TRUE(Shortcut_GetAlias("AL\"IAS", &function, &count, &defaults));
    EXPECT_EQ(function, "Say");
    EXPECT_EQ(count, 2);
    EXPECT_EQ(defaults, (std::vector<std::string>{"\"\"", "GetRecentPlayerName()"}));
    EXPECT_TRUE(Blacklist_Contains(nasty.c_str()));
    EXPECT_EQ(Blacklist_GetGroup(nasty.c_str()), "grp]]\"");
    ASSERT_TRUE(windows.Called("KUiEmoteTable", "SetPhrase"));
    // Nothing ran: no state change, no window opened, no skill used.
    EXPECT_EQ(GetCurrentState(), CLIENT_STATE_DEAD);
    EXPECT_FALSE(IsQuitRequested());
    EXPECT_FALSE(windows.Called("KUiSkillTree", "ShortcutSkill"));
}

TEST_F(UiScriptTest, TheReplayHoldsOnlyItsFourFunctionsAndAnOlderVersionLoadsNothing) {
    TestGameFolder folder;
    IIniFile* ini = g_CreateIniFile();
    ini->WriteInteger("ScriptAuto", "Version", 1);
    ini->WriteString("ScriptAuto", "0", "ShortcutSkill(5)");
    ini->WriteString("ScriptAuto", "1", "AddCommand(\"F1\", \"f\", \"\", 1)");
    ini->WriteString("ScriptAuto", "2", "RegisterEvent(\"x\", 1) Open(\"system\")");
    EXPECT_EQ(Shortcut_LoadSaved(ini), 1);
    EXPECT_EQ(Shortcut_GetCount(), 1);
    EXPECT_TRUE(windows.Calls().empty());

    Shortcut_ClearAll();
    ini->WriteInteger("ScriptAuto", "Version", 0);
    EXPECT_EQ(Shortcut_LoadSaved(ini), 0);
    EXPECT_EQ(Shortcut_GetCount(), 0);
    ini->Release();
}

TEST_F(UiScriptTest, DisplaySwitchesAreWrittenForTheNextStart) {
    TestGameFolder folder;
    folder.Write("\\config.ini", "[Client]\nRepresent=2\nFullScreen=0\nUiVersion=1\n");
    RunUiScript("Set3D(1) SetFullWindow(1)");
    IIniFile* config = g_OpenIniFile("\\config.ini", 1, 0);
    ASSERT_NE(config, nullptr);
    int represent = 0, full = 0, version = 0;
    config->GetInteger("Client", "Represent", 0, &represent);
    config->GetInteger("Client", "FullScreen", 0, &full);
    config->GetInteger("Client", "UiVersion", 0, &version);
    config->Release();
    EXPECT_EQ(represent, 3);
    EXPECT_EQ(full, 1);
    EXPECT_EQ(version, 1);
}

TEST_F(UiScriptTest, AppStatusAnswersByName) {
    RunUiScript(
        "if GetAppStatus(\"Nope\") == 255 and GetAppStatus(\"3D\") == 0 and GetAppStatus(\"FullWindow\") == 0 "
        "then AddCommand(\"A\", \"ok\", \"\", 1) end");
    EXPECT_EQ(Shortcut_GetCount(), 1);
}

TEST_F(UiScriptTest, HideGameTipsThePlayersNameInTheWorldOnly) {
    struct NamedCore : FakeCoreShell {
        int QueryData(int id, intptr_t a, intptr_t) override {
            if (id != QRY_PLAYER_BASE_INFO) return 0;
            std::snprintf(reinterpret_cast<KUiRoleBasics*>(a)->szName, sizeof(KUiRoleBasics::szName), "Lan");
            return 1;
        }
    } core;
    struct HidingProgram : KAppProgram {
        std::vector<std::string> tips;
        void HideMainWindow(const char* tip) override { tips.push_back(tip); }
    } program;
    App().SetCore(&core);
    App().SetProgram(&program);
    UiSetIdle();
    RunUiScript("HideGame()");
    UiSetInGame();
    RunUiScript("HideGame()");
    App().SetCore(nullptr);  // no world library to ask
    RunUiScript("HideGame()");
    UiSetIdle();
    App().SetProgram(nullptr);
    EXPECT_EQ(program.tips, (std::vector<std::string>{"Chua ket noi", "Lan", "Chua ket noi"}));

    // The sample folder's keys: F12 hides the game in the world and on the
    // login screens.
    std::ifstream in(std::filesystem::path(VY_BIN_DIR).parent_path() / "sample-game" / "ui" / "autoexec.lua",
                     std::ios::binary);
    ASSERT_TRUE(in) << "build the sample-game target";
    TestGameFolder folder;
    folder.Write("\\ui\\autoexec.lua", std::string(std::istreambuf_iterator<char>(in), {}));
    ASSERT_EQ(Shortcut_LoadScript("\\ui\\autoexec.lua"), 1);
    App().SetCore(&core);
    App().SetProgram(&program);
    program.tips.clear();
    UiSetInGame();
    EXPECT_EQ(Shortcut_Execute(VK_F12, 0), 1);
    UiSetIdle();
    EXPECT_EQ(Shortcut_Execute(VK_F12, 0), 1);
    App().SetCore(nullptr);
    App().SetProgram(nullptr);
    EXPECT_EQ(program.tips, (std::vector<std::string>{"Lan", "Chua ket noi"}));
    Shortcut_ClearAll();
}

// F12 held down hides the game once a press: the keyboard's repeats (sent
// while the game is shown again by the icon's click) do not hide it again.
// Other keys' commands still run on their repeats.
TEST_F(UiScriptTest, AHeldHotKeyHidesTheGameOncePerPress) {
    struct HidingProgram : KAppProgram {
        std::vector<std::string> tips;
        void HideMainWindow(const char* tip) override { tips.push_back(tip); }
    } program;
    static uint32_t now = 10000;
    g_UiServices.appElapsedTime = [] { return now; };
    UiInstallToolkitServices(true);
    App().SetProgram(&program);
    UiSetIdle();
    ASSERT_EQ(RunUiScript("AddCommand(\"F12\", \"hide\", \"HideGame()\", 4)"), 1);
    ASSERT_EQ(RunUiScript("AddCommand(\"Q\", \"count\", \"Q_COUNT = (Q_COUNT or 0) + 1\", 4)"), 1);
    const LPARAM press = 1, repeat = 1 | (LPARAM{1} << 30), release = 1 | (LPARAM{3} << 30);
    const struct {
        UINT message;
        WPARAM key;
        LPARAM lParam;
    } keys[] = {
        {WM_KEYDOWN, VK_F12, press},    // hides
        {WM_KEYDOWN, VK_F12, repeat},   // held: the repeats do not
        {WM_KEYDOWN, VK_F12, repeat},
        {WM_KEYUP, VK_F12, release},
        {WM_KEYDOWN, VK_F12, press},    // the next press hides again
        {WM_KEYDOWN, 'Q', press},       // another key's command runs on
        {WM_KEYDOWN, 'Q', repeat},      // its repeats too
    };
    for (const auto& k : keys) {
        now += 400;  // past the hot keys' guard against a double press
        UiProcessInput(k.message, k.key, k.lParam);
    }
    EXPECT_FALSE(UiKeyMessageRepeats()) << "only while the message is handled";
    RunUiScript("if Q_COUNT == 2 then HideGame() end");
    UiInstallToolkitServices(false);
    g_UiServices.appElapsedTime = nullptr;
    App().SetProgram(nullptr);
    EXPECT_EQ(program.tips, (std::vector<std::string>{"Chua ket noi", "Chua ket noi", "Chua ket noi"}));
}

TEST(ScriptQuote, ReadsBackAsTheSameBytes) {
    std::string all;
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    Shortcut_ClearAll();
    const std::string line = "AddCommand(\"\", " + ScriptQuote(all.substr(0, 31)) + ", " +
                             ScriptQuote(all.substr(31, 127)) + ", 1)";
    ASSERT_EQ(RunUiScript(line.c_str()), 1);
    ASSERT_EQ(Shortcut_GetCount(), 1);
    EXPECT_EQ(std::string(Shortcut_Get(0)->szName), all.substr(0, 31));
    EXPECT_EQ(std::string(Shortcut_Get(0)->szScript), all.substr(31, 127));
    Shortcut_ClearAll();
}

}  // namespace
