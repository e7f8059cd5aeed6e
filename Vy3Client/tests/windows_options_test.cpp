// The options window and the escape menu: the per-player options loaded,
// sent to the world library and saved; sliders and switches sending their
// changes; the hot-key sets (menu, label, a script kept inside the game
// folder); the escape menu's buttons, keys and modality.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "context/KUiHooks.h"
#include "core/CoreIds.h"
#include "engine/KHeld.h"
#include "engine/KIniFile.h"
#include "services/KGameUiHooks.h"
#include "services/KUiContext.h"
#include "services/UiScript.h"
#include "services/UiWindowRegistry.h"
#include "support/hud_world_shell.h"
#include "net/KLogin.h"
#include "support/ui_harness.h"
#include "ui/KPopupMenu.h"
#include "ui/KWndRoot.h"
#include "windows/options/KUiESCDlg.h"
#include "windows/options/KUiOptions.h"

namespace {

// The window stands at 100, 50 and the control positions are relative to it, so CloseBtn covers
// the screen from 370, 54. Hit tests and position checks below are worked out from these numbers,
// and the Max values are the limits that oversized saved values must be cut to. Changing a number
// here means reworking those expectations.
constexpr const char* kOptionsScheme =
    "[Main]\nLeft=100\nTop=50\nWidth=300\nHeight=300\n"
    "[CloseBtn]\nLeft=270\nTop=4\nWidth=20\nHeight=20\n"
    "[Brightness]\nLeft=20\nTop=30\nWidth=200\nHeight=12\nMin=0\nMax=100\n"
    "[Music]\nLeft=20\nTop=50\nWidth=200\nHeight=12\nMin=0\nMax=100\n"
    "[Sound]\nLeft=20\nTop=70\nWidth=200\nHeight=12\nMin=0\nMax=100\n"
    "[MaxPlayerCount]\nLeft=20\nTop=90\nWidth=200\nHeight=12\nMin=0\nMax=300\n"
    "[ShortcutSet]\nLeft=20\nTop=110\nWidth=100\nHeight=20\n"
    "[ToggleBtn]\nLeft=20\nTop=150\nWidth=100\nHeight=20\nInterval=120,30\nCountPerLine=2\n"
    "[ToggleStatus]\nLeft=4\nTop=150\nWidth=16\nHeight=16\nNotCheckFrame=0\nCheckFrame=1\nDisableFrame=2\n"
    "[ToggleOptionsName]\n0=Light\n1=Weather\n2=Perspective\n3=Optimize\n"
    "[Settings]\nEnableColor=0,255,0\nDisableColor=255,0,0\nInvalidColor=128,128,128\n";

// The buttons stand 30 pixels apart in the order they are seen. The arrow keys do not follow that
// order, as the key test shows.
constexpr const char* kEscScheme =
    "[Main]\nLeft=300\nTop=200\nWidth=200\nHeight=200\n"
    "[GameToSelPlayer]\nLeft=20\nTop=10\nWidth=160\nHeight=24\n"
    "[ContinueGame]\nLeft=20\nTop=40\nWidth=160\nHeight=24\n"
    "[Options]\nLeft=20\nTop=70\nWidth=160\nHeight=24\n"
    "[OffLine]\nLeft=20\nTop=100\nWidth=160\nHeight=24\n"
    "[ExitGame]\nLeft=20\nTop=130\nWidth=160\nHeight=24\n";

// The index before each name is the set's number and its place in the menu. Set 0 names no script,
// set 1 names one inside the game folder, and set 2 climbs out with two parent steps so that it
// must be refused.
constexpr const char* kSettings =
    "[ShortcutSet]\nCount=3\n0_Name=Classic\n0_File=\n1_Name=Modern\n1_File=\\settings\\keys1.txt\n"
    "2_Name=Escaping\n2_File=..\\..\\outside.txt\n";

using Sent = std::vector<std::pair<intptr_t, intptr_t>>;

// The destructor's body runs before ui and world are destroyed, so the windows are closed while
// the harness and the recording world still exist. ui is declared first and so outlives world.
struct OptionsTest : ::testing::Test {
    OptionsTest() {
        UiRegisterListedWindows();
        ui.WriteScheme<KUiOptions>(kOptionsScheme);
        ui.WriteScheme<KUiESCDlg>(kEscScheme);
        ui.WriteFile("\\settings\\misc\\ui.ini", kSettings);
        // The settings are closed after ui.ini is written, so that the next reader opens the new
        // text. A test that rewrites the file must close them again in the same order.
        App().UiContext().CloseSettingIni();
        // Represent 3 in full screen is the setting under which brightness and all four switches
        // can be used. Tests of disabled controls write another one before they open the window.
        Config(3, 1);
    }
    ~OptionsTest() override {
        // The menu goes first because the options window is its owner. The hot keys are cleared
        // last, as they are held outside the window and would otherwise be counted by the next
        // test.
        PopupMenu_Cancel();
        KUiOptions::CloseWindow(true);
        KUiESCDlg::CloseWindow(true);
        App().UiContext().CloseSettingIni();
        Shortcut_ClearAll();
    }
    void Config(int represent, int fullScreen) {
        ui.WriteFile("\\config.ini", "[Client]\nRepresent=" + std::to_string(represent) +
                                         "\nFullScreen=" + std::to_string(fullScreen) + "\n");
    }
    KUiOptions* Open() { return ui.Open<KUiOptions>(); }
    // Loads the per-player options from ini text (null text: no file).
    void Load(KUiOptions* w, const char* text) {
        // A null ini stands for a player without a settings file. That is not the same as an empty
        // section: without a file every switch comes up on, while missing keys in a file give off.
        if (!text) return w->LoadPrivateSetting(nullptr);
        ui.WriteFile("\\player.ini", text);
        KHeldIni ini(g_OpenIniFile("\\player.ini", 0, 0));
        w->LoadPrivateSetting(ini.Get());
    }
    // Returns the id and value of each option sent since the last call, in sending order. It also
    // empties the whole action record, not just the options, so tests call it without using the
    // result to drop what opening or loading sent.
    Sent Options() {
        Sent out;
        for (const auto& c : world.Actions(ACT_OPTION)) out.emplace_back(c.a, c.b);
        world.actions.clear();
        return out;
    }
    // m_Toggle is the label and m_Status the square beside it. The names point into this window
    // object, so a window created anew needs them given again.
    void NameSwitches(KUiOptions* w) {
        for (int i = 0; i < KUiOptions::kSwitchCount; ++i) {
            ui.Name(&w->m_Toggle[i], "Toggle" + std::to_string(i));
            ui.Name(&w->m_Status[i], "Status" + std::to_string(i));
        }
    }

    UiHarness ui;
    HudWorldShell world;
};

TEST_F(OptionsTest, LoadingSendsTheSavedOptionsAsThePresentationAllows) {
    // The first number of a sent pair is the option's id, which is not the switch's index: switch
    // 0 (light) sends id 1, switch 1 (weather) id 5, switch 2 (perspective) id 0 and switch 3
    // (optimize) id 6. Ids 4, 2, 3 and 7 are brightness, music, sound and player count. The
    // checked array goes by switch index.
    struct Case {
        int represent;
        const char* ini;
        Sent sent;
        bool brightnessEnabled;
        int checked[4];
    };
    const char* saved =
        "[Options]\nBrightness=70\nMusicValue=40\nSoundValue=30\nMaxPlayer=120\nDynamicLight=0\nWeather=1\n"
        "Perspective=0\nOptimize=1\n";
    // The pairs are compared in order, so the sequence of sending is tested as well as the values.
    // In the last row 2147483647 becomes 100, the lowest integer becomes 0 and 99999 becomes 300,
    // while the switch values 7, -1 and 2 all count as on.
    const Case cases[] = {
        {3, saved, {{0, 0}, {1, 0}, {4, 70}, {2, 40}, {3, 30}, {5, 1}, {6, 1}, {7, 120}}, true, {0, 1, 0, 1}},
        // Without the alternative library light and perspective are on and
        // neither they nor brightness are sent; optimize still is.
        {2, saved, {{2, 40}, {3, 30}, {5, 1}, {6, 1}, {7, 120}}, false, {1, 1, 1, 1}},
        // Missing switch keys give 0, missing values their defaults.
        {3, "[Options]\nMusicValue=10\n", {{0, 0}, {1, 0}, {4, 50}, {2, 10}, {3, 100}, {5, 0}, {6, 0}, {7, 200}},
         true, {0, 0, 0, 0}},
        // No settings file: every switch on.
        {3, nullptr, {{0, 1}, {1, 1}, {4, 50}, {2, 100}, {3, 100}, {5, 1}, {6, 1}, {7, 200}}, true, {1, 1, 1, 1}},
        // Hostile values: each as far as its slider goes; a switch is on or off.
        {3,
         "[Options]\nBrightness=2147483647\nMusicValue=-2147483648\nSoundValue=101\nMaxPlayer=99999\n"
         "DynamicLight=7\nWeather=-1\nPerspective=0\nOptimize=2\n",
         {{0, 0}, {1, 1}, {4, 100}, {2, 0}, {3, 100}, {5, 1}, {6, 1}, {7, 300}}, true, {1, 1, 0, 1}},
    };
    // The old window is destroyed after the configuration is written, so each row gets a new
    // window that has seen only its own Represent value.
    for (const Case& c : cases) {
        Config(c.represent, 1);
        KUiOptions::CloseWindow(true);
        KUiOptions* w = Open();
        // Drops whatever opening the window sent, so the comparison below covers loading alone.
        Options();
        Load(w, c.ini);
        EXPECT_EQ(Options(), c.sent) << c.represent << (c.ini ? c.ini : "(none)");
        EXPECT_EQ(!w->m_Brightness.IsDisabled(), c.brightnessEnabled);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(w->GetSwitch(i).checked, c.checked[i]) << i;
        // A save writes back what was sent.
        ui.WriteFile("\\saved.ini", "");
        KHeldIni out(g_OpenIniFile("\\saved.ini", 0, 1));
        w->SavePrivateSetting(out.Get());
        // Only options that were sent are looked up, so brightness is not checked in the Represent
        // 2 row. The switch ids find no key here and are skipped.
        for (const auto& [id, value] : c.sent) {
            const char* key = id == 4 ? "Brightness" : id == 2 ? "MusicValue" : id == 3 ? "SoundValue" : id == 7 ? "MaxPlayer" : nullptr;
            if (!key) continue;
            // -12345 lies outside every slider's range, so a key the save left out cannot pass for
            // a saved value.
            int saved = -12345;
            out->GetInteger("Options", key, -12345, &saved);
            EXPECT_EQ(saved, value) << key;
        }
    }
}

TEST_F(OptionsTest, BrightnessNeedsFullScreenToBeMoved) {
    // Represent 3 alone would allow brightness. Only the missing full screen disables it here.
    Config(3, 0);
    KUiOptions* w = Open();
    Load(w, "[Options]\n");
    EXPECT_TRUE(w->m_Brightness.IsDisabled());
}

TEST_F(OptionsTest, ChangesAreSavedAndLoadedBack) {
    KUiOptions* w = Open();
    NameSwitches(w);
    Load(w, "[Options]\nMusicValue=40\nWeather=1\n");
    Options();
    // The new positions all differ from the loaded ones (music 40, sound 100, players 200,
    // brightness 50), so each move has something to send.
    w->m_Music.SetScrollPos(60, true);
    w->m_Sound.SetScrollPos(20, true);
    w->m_MaxPlayers.SetScrollPos(250, true);
    w->m_Brightness.SetScrollPos(90, true);
    ui.Click("Toggle1");  // weather off
    ui.Click("Toggle3");  // optimize on
    // Changes are sent in the order they are made, with brightness last of the sliders, whereas
    // loading has a fixed order of its own. Weather was loaded as 1 and goes to 0; optimize had no
    // key, started at 0 and goes to 1.
    EXPECT_EQ(Options(), (Sent{{2, 60}, {3, 20}, {7, 250}, {4, 90}, {5, 0}, {6, 1}}));

    ui.WriteFile("\\saved.ini", "");
    KHeldIni out(g_OpenIniFile("\\saved.ini", 0, 1));
    w->SavePrivateSetting(out.Get());
    out->Save("\\saved.ini");
    const std::string text = ui.game.Read("\\saved.ini");
    // Light and perspective were neither in the loaded text nor clicked, and are still written out
    // as 0. The save therefore covers the full set of options and not just the changed ones.
    for (const char* line : {"Brightness=90", "MusicValue=60", "SoundValue=20", "MaxPlayer=250", "ShortcutSet=0",
                             "DynamicLight=0", "Weather=0", "Perspective=0", "Optimize=1"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;

    KUiOptions::CloseWindow(true);
    KUiOptions* again = Open();
    Options();
    // Loads from the ini object that was saved into, which is still held here, so what the first
    // window wrote reaches the second without reopening the file.
    again->LoadPrivateSetting(out.Get());
    EXPECT_EQ(Options(), (Sent{{0, 0}, {1, 0}, {4, 90}, {2, 60}, {3, 20}, {5, 0}, {6, 1}, {7, 250}}));
    EXPECT_EQ(again->m_Music.GetScrollPos(), 60);
}

TEST_F(OptionsTest, SlidersSendOnlyChanges) {
    KUiOptions* w = Open();
    Load(w, "[Options]\nMusicValue=40\n");
    Options();
    // Loading has already put the slider at 40, so setting 40 again is no change and must stay
    // silent. The step to 41 sends exactly one pair.
    w->m_Music.SetScrollPos(40, true);
    EXPECT_TRUE(Options().empty());
    w->m_Music.SetScrollPos(41, true);
    EXPECT_EQ(Options(), (Sent{{2, 41}}));
}

// A click turns a switch's tick and its label's colour together, at once
// (not only when the window is loaded again).
TEST_F(OptionsTest, SwitchesToggleTheirTickAndLabelColourAtOnce) {
    KUiOptions* w = Open();
    NameSwitches(w);
    Load(w, "[Options]\nDynamicLight=1\n");
    Options();
    // Copies sit at switch 0 + (i mod 2 x 120, i div 2 x 30).
    int x = 0, y = 0;
    // Switch 3 is in column 1 of row 1, which gives 20 + 120 = 140 and 150 + 30 = 180, relative to
    // the window.
    w->m_Toggle[3].GetPosition(&x, &y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(140, 180));
    // These are the scheme's EnableColor 0,255,0 and DisableColor 255,0,0. DisableColor paints a
    // switch that is off, not one that cannot be used. The mask in the checks drops the top byte,
    // so only red, green and blue are compared.
    constexpr uint32_t kOn = 0x00FF00, kOff = 0xFF0000;
    EXPECT_EQ(w->m_Status[0].GetFrame(), 1);
    EXPECT_EQ(w->m_Toggle[0].GetLabelColor() & 0xFFFFFF, kOn);
    ui.Click("Toggle0");
    EXPECT_EQ(w->m_Status[0].GetFrame(), 0);
    EXPECT_EQ(w->m_Toggle[0].GetLabelColor() & 0xFFFFFF, kOff);
    // Drawn so with the mouse still over it.
    ui.MouseMove("Toggle0");
    // Emptied after the mouse has moved, so that only the next paint is looked at. Exactly one
    // "Light" must then be found: none would mean the loop checked no colour at all.
    ui.shell.ClearDrawn();
    ui.Paint();
    int drawn = 0;
    for (const auto& t : ui.shell.texts)
        if (t.text == "Light") {
            ++drawn;
            EXPECT_EQ(t.color & 0xFFFFFF, kOff);
        }
    EXPECT_EQ(drawn, 1);
    ui.Click("Toggle0");
    // The record was not emptied between the two clicks, so both changes show, off and then on.
    EXPECT_EQ(Options(), (Sent{{1, 0}, {1, 1}}));
    EXPECT_EQ(w->m_Status[0].GetFrame(), 1);
    EXPECT_EQ(w->m_Toggle[0].GetLabelColor() & 0xFFFFFF, kOn);
}

// A switch's square is drawn as part of it: a click on it turns the switch
// as a click on its label does; a click beside both turns nothing.
TEST_F(OptionsTest, TheSquareAndTheLabelEachTurnTheSwitch) {
    KUiOptions* w = Open();
    NameSwitches(w);
    Load(w, "[Options]\nDynamicLight=1\nWeather=0\n");
    Options();
    // The rows build on each other: light starts on, so its four hits give 0, 1, 0, 1. The first
    // square begins at 100 + 4, 50 + 150 and is 16 wide and high, so it covers 104 to 119 across
    // and 200 to 215 down. The misses lie just past those edges, left of the label that starts at
    // 120 and above the second row at 230.
    const struct {
        const char* what;
        std::pair<int, int> at;
        Sent sent;
    } clicks[] = {
        {"the first square", ui.Centre("Status0"), {{1, 0}}},
        {"the first label", ui.Centre("Toggle0"), {{1, 1}}},
        {"the first square's top left pixel", {104, 200}, {{1, 0}}},
        {"the first square's bottom right pixel", {119, 215}, {{1, 1}}},
        {"the second square", ui.Centre("Status1"), {{5, 1}}},
        {"under the first square", {110, 217}, {}},
        {"between the rows", {112, 222}, {}},
        {"left of the first square", {103, 205}, {}},
    };
    for (const auto& c : clicks) {
        ui.Advance(600);  // no double click
        ui.Click(c.at.first, c.at.second);
        EXPECT_EQ(Options(), c.sent) << c.what;
    }
    // Four turns bring light back to on, and the single hit on the second square turns weather on.
    // The clicks that missed must have left both as they were.
    EXPECT_EQ(w->GetSwitch(0).checked, 1);
    EXPECT_EQ(w->m_Status[0].GetFrame(), 1);
    EXPECT_EQ(w->GetSwitch(1).checked, 1);
    EXPECT_EQ(w->m_Status[1].GetFrame(), 1);
}

TEST_F(OptionsTest, DisabledSwitchesAndBrightnessSendNothingWithoutTheAlternativeLibrary) {
    Config(2, 1);
    KUiOptions* w = Open();
    NameSwitches(w);
    Load(w, "[Options]\n");
    Options();
    // Optimize is among the disabled switches although its value is still sent on loading. Frame 2
    // is the scheme's DisableFrame, and it is shown whether the switch is on or off.
    for (int i : {0, 2, 3}) {
        EXPECT_TRUE(w->GetSwitch(i).disabled) << i;
        EXPECT_EQ(w->m_Status[i].GetFrame(), 2) << i;
        // The click notice is handed straight to the window, so its own handling must refuse it
        // and cannot rely on a disabled button staying quiet. The click on the square then goes
        // the usual way through the mouse.
        w->WndProc(WND_NOTIFY_CLICK, WndToParam(&w->m_Toggle[i]), 0);
        ui.Click("Status" + std::to_string(i));
    }
    // 80 lies within the slider's range of 0 to 100, so the range is not what holds the message
    // back.
    w->WndProc(WND_NOTIFY_SCROLL, WndToParam(&w->m_Brightness), 80);
    EXPECT_TRUE(Options().empty());
    ui.Click("Toggle1");  // weather is never disabled (loaded off)
    EXPECT_EQ(Options(), (Sent{{5, 1}}));
}

TEST_F(OptionsTest, HotKeySetsComeFromTheSettingsAndStayInTheGameFolder) {
    KUiOptions* w = Open();
    // Three sets are configured, so the valid numbers are 0 to 2 and 5 falls back to 0.
    Load(w, "[Options]\nShortcutSet=5\n");
    char label[64] = {};
    w->m_ShortcutSet.GetLabel(label, sizeof(label));
    EXPECT_STREQ(label, "Classic");  // out of range: set 0
    EXPECT_EQ(w->GetShortcutSet(), 0);

    ui.Click("ShortcutSet");
    const KPopupMenuData* menu = PopupMenu_Current();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->nItemCount, 3);
    EXPECT_STREQ(menu->Items()[1].szText, "Modern");
    EXPECT_EQ(PopupMenu_Owner(), w);

    // A set whose script leaves the game folder only changes the label.
    KShortcutCommand kept;
    kept.uKey = 'K';
    std::snprintf(kept.szName, sizeof(kept.szName), "kept");
    std::snprintf(kept.szScript, sizeof(kept.szScript), "Open([[options]])");
    kept.uMask = 1;
    // This key serves as a marker: the count must stay at 1 when a set is refused and fall to 0
    // when a set is loaded.
    ASSERT_GE(Shortcut_Add(kept), 0);
    // Item 2 is the set whose file climbs out of the folder. The label follows the choice and the
    // menu closes, but the script is not run and the marker key survives.
    ASSERT_TRUE(PopupMenu_SelectItem(2, true));
    w->m_ShortcutSet.GetLabel(label, sizeof(label));
    EXPECT_STREQ(label, "Escaping");
    EXPECT_EQ(Shortcut_GetCount(), 1);
    EXPECT_EQ(PopupMenu_Current(), nullptr);

    // A set inside the folder replaces the hot keys.
    ui.WriteFile("\\settings\\keys1.txt", "-- no keys\n");
    // Choosing an item closed the menu, so it has to be opened again.
    ui.Click("ShortcutSet");
    ASSERT_TRUE(PopupMenu_SelectItem(1, true));
    EXPECT_EQ(w->GetShortcutSet(), 1);
    // The script holds only a comment and adds no key, so a count of 0 shows that loading a set
    // clears the old keys first and does not add to them.
    EXPECT_EQ(Shortcut_GetCount(), 0);
}

TEST_F(OptionsTest, WithoutSettingsTheSetListIsEmpty) {
    // The section with the set count is gone, so there is nothing to list and the click must open
    // no menu at all, not an empty one.
    ui.WriteFile("\\settings\\misc\\ui.ini", "[Other]\n");
    App().UiContext().CloseSettingIni();
    Open();
    ui.Click("ShortcutSet");
    EXPECT_EQ(PopupMenu_Current(), nullptr);
}

TEST(OptionsGamePath, ScriptFilesStayInsideTheGameFolder) {
    // Two dots count only as a whole step of the path, which is why a..b passes. A single leading
    // backslash is accepted, but a leading forward slash, a drive letter and an empty name are
    // not. Even \a\.. is refused, although it would end in the game folder itself.
    const std::pair<const char*, bool> cases[] = {
        {"\\settings\\keys.txt", true}, {"settings/keys.txt", true}, {"\\a..b\\c", true},
        {"..\\keys.txt", false},        {"\\settings\\..\\..\\x", false}, {"/etc/passwd", false},
        {"C:\\keys.txt", false},        {"\\a\\..", false},               {"", false},
    };
    for (const auto& [file, inside] : cases) EXPECT_EQ(OptionsIsGamePath(file), inside) << file;
    EXPECT_FALSE(OptionsIsGamePath(nullptr));
}

TEST_F(OptionsTest, EscapeAndCloseHideTheWindow) {
    KUiOptions* w = Open();
    // A plain letter is answered with 1 and leaves the window open. The escape menu differs here:
    // it answers 0 to a letter.
    EXPECT_EQ(w->WndProc(WM_KEYDOWN, 'A', 0), 1);
    EXPECT_TRUE(w->IsVisible());
    w->WndProc(WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_FALSE(w->IsVisible());
    Open();
    ui.Click("CloseBtn");
    EXPECT_EQ(KUiOptions::GetIfVisible(), nullptr);
}

TEST_F(OptionsTest, TheOpenCommandTogglesTheWindowAndTheWorldCreatesItHidden) {
    // Opening with false creates the window without showing it, so Existing finds it while
    // GetIfVisible does not.
    UiOpen<UiWindowId::KUiOptions>(false);
    ASSERT_NE(KUiOptions::Existing(), nullptr);
    EXPECT_EQ(KUiOptions::GetIfVisible(), nullptr);
    // The player's scheme is laid out again without showing it.
    char folder[128];
    UiCurrentSchemeFolder(folder, sizeof(folder));
    // The folder travels as a bare number holding its address, so the buffer must stay alive for
    // the length of the call.
    UiWindowCall(UIOP(KUiOptions, LoadScheme), reinterpret_cast<intptr_t>(folder));
    EXPECT_EQ(KUiOptions::GetIfVisible(), nullptr);
    // The window already exists but is hidden, so the first command shows it and the second hides
    // it.
    RunUiScript("Open([[options]])");
    EXPECT_NE(KUiOptions::GetIfVisible(), nullptr);
    RunUiScript("Open([[options]])");
    EXPECT_EQ(KUiOptions::GetIfVisible(), nullptr);
}

struct EscMenuTest : OptionsTest {
    // Opens the menu through the game's own hook and returns null if it did not become visible.
    // EXPECT is used because the fatal ASSERT forms need a function that returns void. Controls
    // are named on each opening, which Click and Centre depend on.
    KUiESCDlg* OpenMenu() {
        KGameUiHooks hooks;
        EXPECT_TRUE(hooks.OpenEscapeMenu());
        KUiESCDlg* menu = KUiESCDlg::GetIfVisible();
        if (menu) ui.NameControls(*menu);
        return menu;
    }
    std::pair<int, int> Cursor() {
        int x = 0, y = 0;
        WndRoot_GetCursorPos(&x, &y);
        return {x, y};
    }
};

TEST_F(EscMenuTest, ButtonsContinueOpenOptionsOrLeave) {
    KUiESCDlg* menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(WndRoot_GetModal(0), menu);
    // OffLine is the one button tried here that leaves the menu open.
    ui.Click("OffLine");
    EXPECT_TRUE(menu->IsVisible());
    ui.Click("ContinueGame");
    EXPECT_FALSE(menu->IsVisible());
    EXPECT_EQ(WndRoot_GetModal(0), nullptr);

    // The menu was only hidden, so the earlier pointer still names the same window and the result
    // is not needed.
    OpenMenu();
    ui.Click("Options");
    EXPECT_FALSE(menu->IsVisible());
    EXPECT_NE(KUiOptions::GetIfVisible(), nullptr);

    OpenMenu();
    ui.Click("ExitGame");
    EXPECT_FALSE(menu->IsVisible());
}

// "Chọn nhân vật" shows only while the login can lead back to the character
// list (in the world, with the gateway, account and password kept).
TEST_F(EscMenuTest, TheCharacterListButtonShowsOnlyWhenTheWayBackIsThere) {
    KServerEntry server{};
    std::snprintf(server.Title, sizeof(server.Title), "%s", "Local");
    std::snprintf(server.Address, sizeof(server.Address), "%s", "127.0.0.1");
    char block[LOGIN_PASSWORD_BLOCK_SIZE] = {};
    KLogin::MakePasswordBlock("pw", block);
    KLogin& login = App().Login();
    struct Case {
        const char* what;
        int status;
        bool account, address, shown;
    } const cases[] = {
        {"in the world with all kept", LOGIN_S_IN_WORLD, true, true, true},
        {"at the login screens", LOGIN_S_IDLE, true, true, false},
        {"no account kept", LOGIN_S_IN_WORLD, false, true, false},
        {"no gateway kept", LOGIN_S_IN_WORLD, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the row before kept; otherwise the row without an account would still find
        // the old one.
        login.Forget();
        if (c.account) login.KeepCredentials("hero", block);
        login.SetKeptServerForTests(c.address ? server : KServerEntry{});
        login.SetStatusForTests(c.status);
        KUiESCDlg* menu = OpenMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->m_GameToSelPlayer.IsVisible(), c.shown);
        // Hidden so that the next row opens the menu anew with its own login state.
        menu->Hide();
    }
    // The login belongs to the application and outlives this fixture, so it is put back to idle
    // with nothing kept for the tests that follow.
    login.SetStatusForTests(LOGIN_S_IDLE);
    login.Forget();
    login.SetKeptServerForTests(KServerEntry{});
}

TEST_F(EscMenuTest, KeysMoveBetweenButtonsAndChoose) {
    KUiESCDlg* menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    // The corner lies outside the menu, which starts at 300, 200. Return then has no button to
    // press, and the first Down starts from no button.
    ui.MouseMove(0, 0);
    EXPECT_EQ(menu->WndProc(WM_KEYDOWN, VK_RETURN, 0), 1);  // nothing under the mouse
    EXPECT_TRUE(menu->IsVisible());
    // Down: ExitGame first, then Options, OffLine, ContinueGame, ExitGame.
    const char* down[] = {"ExitGame", "Options", "OffLine", "ContinueGame", "ExitGame"};
    // The keys move the mouse pointer itself to the middle of the next button; for ExitGame that
    // is 300 + 20 + 80 = 400 and 200 + 130 + 12 = 342. The fifth step shows that the round starts
    // over.
    for (const char* name : down) {
        menu->WndProc(WM_KEYDOWN, VK_DOWN, 0);
        EXPECT_EQ(Cursor(), ui.Centre(name)) << name;
    }
    // Up walks the same round backwards from ExitGame and ends on Options, the button that the
    // enter message below presses.
    menu->WndProc(WM_KEYDOWN, VK_UP, 0);
    EXPECT_EQ(Cursor(), ui.Centre("ContinueGame"));
    menu->WndProc(WM_KEYDOWN, VK_UP, 0);
    EXPECT_EQ(Cursor(), ui.Centre("OffLine"));
    menu->WndProc(WM_KEYDOWN, VK_UP, 0);
    EXPECT_EQ(Cursor(), ui.Centre("Options"));
    // An answer of 0 tells the caller that the menu did not take the key.
    EXPECT_EQ(menu->WndProc(WM_KEYDOWN, 'Q', 0), 0);
    menu->WndProc(WND_MSG_ENTER, 0, 0);
    EXPECT_FALSE(menu->IsVisible());
    EXPECT_NE(KUiOptions::GetIfVisible(), nullptr);

    OpenMenu();
    // Escape must release the modal state as well as hide the menu, or the hidden menu would go on
    // holding the input.
    menu->WndProc(WND_MSG_ESCAPE, 0, 0);
    EXPECT_FALSE(menu->IsVisible());
    EXPECT_EQ(WndRoot_GetModal(0), nullptr);
}

}  // namespace
