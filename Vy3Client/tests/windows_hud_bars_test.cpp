// The heads-up bars following a scripted world: the player bar feeds the
// status, mini-map and auto-play windows every tick in the world and keeps
// the experience; the header's buttons show life, mana, experience, level
// and name as the world changes, its portrait and its list of states; the
// auto-play indicator; the two display switches moved between the player's
// settings and the world library.
#include <gtest/gtest.h>

#include <string>

#include "ui/KWndClassRegistry.h"
#include "ui/KMouseOver.h"
#include "engine/KIniFile.h"
#include "windows/KUiRoleNames.h"
#include "net/KLogin.h"
#include "net/KLoginTypes.h"
#include "services/UiObjectCells.h"
#include "services/UiWindowRegistry.h"
#include "support/hud_world_shell.h"
#include "support/services_recording_windows.h"
#include "support/ui_harness.h"
#include "ui/KWndImageTextButton.h"
#include "windows/hud/KUiHeaderControlBar.h"
#include "windows/hud/KUiPlayerBar.h"
#include "windows/hud/KUiToolBarButtons.h"
#include "windows/KUiTipWindows.h"

namespace {

constexpr const char* kPlayerBarScheme =
    "[Main]\nWidth=10\nHeight=10\n"
    "[ImgAutoAI]\nLeft=0\nTop=0\nWidth=32\nHeight=32\nAutoAIImage=\\spr\\auto.spr\nFindPathImage=\\spr\\path.spr\n";

// A header with the value buttons; each bar image is 100 pixels wide.  The
// state list lies inside it, under the buttons.
constexpr const char* kHeaderScheme =
    "[Main]\nLeft=4\nTop=6\nWidth=300\nHeight=150\n"
    "Button0=Name\nButton1=Life\nButton2=Mana\nButton3=Exp\nButton4=Level\nButton5=Nowhere\nButton6=Stamina\n"
    "[Name]\nClassType=Player_Name\nLeft=70\nTop=0\nWidth=100\nHeight=14\n"
    "[Life]\nClassType=Player_Life\nLeft=70\nTop=16\nWidth=100\nHeight=12\n"
    "[Life_Image]\nImage=\\spr\\bar.spr\nWidth=100\nHeight=12\n"
    "[Mana]\nClassType=Player_Mana\nLeft=70\nTop=30\nWidth=100\nHeight=12\n"
    "[Mana_Image]\nImage=\\spr\\bar.spr\nWidth=100\nHeight=12\n"
    "[Exp]\nClassType=Player_Exp\nLeft=70\nTop=44\nWidth=100\nHeight=12\n"
    "[Exp_Image]\nImage=\\spr\\bar.spr\nWidth=100\nHeight=12\n"
    "[Level]\nClassType=Player_Level\nLeft=0\nTop=60\nWidth=30\nHeight=14\n"
    "[Nowhere]\nClassType=Player_NoSuchButton\n"
    "[Stamina]\nClassType=Player_Stamina\nLeft=70\nTop=58\nWidth=100\nHeight=12\n"
    "[RoleFace]\nLeft=0\nTop=0\nWidth=64\nHeight=64\n";

// Four cells to a row, 20 pixels apart both ways: cell 3 lies 60 to the right of cell 0, and cell
// 4 starts the next row 20 below it. The grid test relies on these numbers.
constexpr const char* kMiniScheme =
    "[Main]\nLeft=0\nTop=80\nWidth=200\nHeight=60\n"
    "[BuffList]\nLeft=10\nTop=5\nWidth=16\nHeight=16\nRowCount=4\nOffset=20,20\n";

// A missing button gives a text of its own and not an empty one, so the checks for a cleared text
// cannot pass because the button was not there.
std::string TextOf(KWndImageTextButton* button) {
    if (!button) return "<no button>";
    char text[64] = {};
    button->GetTextWnd().GetText(text, sizeof(text));
    return text;
}

// The right edge of the part of the bar that is drawn. As the bar images are 100 pixels wide this
// is also the percentage; -1 stands for a missing button and differs from an empty bar.
int FillOf(KWndImageTextButton* button) { return button ? button->GetPartWnd().GetPart().right : -1; }

struct HudBarsTest : ::testing::Test {
    // The button classes are registered before a header can open, because the header makes its
    // buttons from the ClassType names in its scheme. The starting figures give easy fractions:
    // life 50 of 200 and experience 250 of 1000 both fill a quarter.
    HudBarsTest() {
        RegisterToolBarButtonClasses();
        UiRegisterListedWindows();
        ui.shell.AddImage("\\spr\\bar.spr", 100, 12);
        ui.shell.AddImage("\\spr\\auto.spr", 32, 32, 4);
        ui.shell.AddImage("\\spr\\path.spr", 32, 32, 4);
        ui.WriteScheme<KUiPlayerBar>(kPlayerBarScheme);
        ui.WriteScheme<KUiHeaderControlBar>(kHeaderScheme);
        ui.WriteScheme<KUiBuffBarMini>(kMiniScheme);
        // The login status belongs to the application and not to the fixture. The player bar does
        // nothing on its tick outside the world, so without this the experience would not be kept
        // up to date.
        App().Login().SetStatusForTests(LOGIN_S_IN_WORLD);
        std::snprintf(world.basics.szName, sizeof(world.basics.szName), "Lan");
        world.vitals.nMaxLife = 200;
        world.vitals.nLife = 50;
        world.vitals.nMaxMana = 80;
        world.vitals.nMana = 80;
        world.vitals.nExpNeeded = world.vitals.nExpNeeded2 = 1000;
        world.vitals.nExp = 250;
        world.combat.nLevel = 17;
    }
    // The login status and the number switch both outlive the fixture. They are put back, the
    // switch only if a test left it off, so that no test depends on the one before it.
    ~HudBarsTest() override {
        App().Login().SetStatusForTests(0);
        if (!ToolBarButtons_ShowNumbers()) ToolBarButtons_ToggleShowNumbers();
    }
    // Opens the player bar first, since the header's experience button shows what that bar keeps.
    // Gives null if either window fails to open.
    KUiHeaderControlBar* OpenHeader() {
        KUiPlayerBar* bar = ui.Open<KUiPlayerBar>();
        KUiHeaderControlBar* header = ui.Open<KUiHeaderControlBar>();
        if (!bar || !header) return nullptr;
        // Nowhere is left out on purpose: its class is not registered, so the header has no button
        // to name for it.
        for (const char* section : {"Name", "Life", "Mana", "Exp", "Level", "Stamina"})
            ui.Name(header->GetButton(section), section);
        return header;
    }
    KWndImageTextButton* Button(const char* name) { return ui.Get<KWndImageTextButton>(name); }
    // The experience button shows what the player bar kept on its own tick,
    // which may come after the header's: two ticks show every change.
    void Tick() {
        ui.FrameWalk();
        ui.FrameWalk();
    }

    UiHarness ui;
    HudWorldShell world;
};

TEST_F(HudBarsTest, HeaderButtonsFollowTheWorldEveryTick) {
    KUiHeaderControlBar* header = OpenHeader();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->GetButtonCount(), 6) << "an unregistered class makes no button";
    Tick();
    EXPECT_EQ(TextOf(Button("Name")), "Lan");
    EXPECT_EQ(TextOf(Button("Life")), "50/200");
    // 50 of 200 is a quarter, so 25 of the image's 100 pixels are drawn.
    EXPECT_EQ(FillOf(Button("Life")), 25);
    EXPECT_EQ(TextOf(Button("Mana")), "80/80");
    EXPECT_EQ(TextOf(Button("Exp")), "25.000%");
    EXPECT_EQ(FillOf(Button("Exp")), 25);
    EXPECT_EQ(TextOf(Button("Level")), "17");

    // The world changes between ticks; the buttons follow on the next one.
    world.vitals.nLife = 150;
    world.vitals.nMana = -5;  // clamped to 0
    world.vitals.nExp = 900;
    world.combat.nLevel = 18;
    Tick();
    EXPECT_EQ(TextOf(Button("Life")), "150/200");
    EXPECT_EQ(FillOf(Button("Life")), 75);
    EXPECT_EQ(TextOf(Button("Mana")), "0/80");
    EXPECT_EQ(TextOf(Button("Exp")), "90.000%");
    EXPECT_EQ(TextOf(Button("Level")), "18");
}

TEST_F(HudBarsTest, ExperienceEdgesAndItsTip) {
    ASSERT_NE(OpenHeader(), nullptr);
    // With n needed, s the span and c the current experience, the share is (s - n + c) / s. For
    // 800, 1000, 300 that is (200 + 300) / 1000 = 50%; for 1000, 800, 300 it is (-200 + 300) / 800
    // = 12.5%, of which the bar draws 12 whole pixels. The text is not clamped, the bar is.
    struct Case {
        int64_t needed, span, current;
        const char* text;
        int fill;
    };
    const Case cases[] = {
        {1000, 0, 5, "100.000%", 100},       // no span: full
        {1000, 1000, -300, "-30.000%", 0},   // below zero: the bar clamps (-30 of 100 draws nothing)
        {1000, 1000, 5000, "500.000%", 100}, // above the level: a full bar
        // Needed experience and the level's span apart: the part of the span
        // already behind plus the current experience, over the span.
        {800, 1000, 300, "50.000%", 50},
        {1000, 800, 300, "12.500%", 12},
    };
    for (const Case& c : cases) {
        world.vitals.nExpNeeded = c.needed;
        world.vitals.nExpNeeded2 = c.span;
        world.vitals.nExp = c.current;
        Tick();
        EXPECT_EQ(TextOf(Button("Exp")), c.text) << c.current;
        EXPECT_EQ(FillOf(Button("Exp")), c.fill) << c.current;
    }
    // The tip gives current and needed experience (not the span), 64-bit.
    world.vitals.nExpNeeded = 5000000000LL;
    world.vitals.nExpNeeded2 = 6000000000LL;
    // All three values are too large for 32 bits, so a cut anywhere on the way would change the
    // numbers in the tip. Needed and span differ, to show which of them the tip uses.
    world.vitals.nExp = 4000000000LL;
    Tick();
    char tip[64] = {};
    auto* exp = Button("Exp");
    const int length = exp->GetToolTipText(tip, sizeof(tip));
    // The string is built from the returned length, so a wrong length shows up here even if the
    // buffer holds the right text.
    EXPECT_EQ(std::string(tip, static_cast<size_t>(length)), "Kinh nghi\xD6m 4000000000/5000000000");
    EXPECT_EQ(exp->GetToolTipText(tip, 5), 0) << "a tip longer than the buffer is not given";
    EXPECT_EQ(exp->GetToolTipText(nullptr, 64), 0);
}

TEST_F(HudBarsTest, ShowNumberSwitchClearsTheTextsButKeepsTheBars) {
    ASSERT_NE(OpenHeader(), nullptr);
    Tick();
    // A click on the life button runs the switch line, then refreshes itself.
    ui.Click("Life");
    EXPECT_FALSE(ToolBarButtons_ShowNumbers());
    // Checked before any tick: the clicked button refreshes itself at once, while the other
    // buttons are looked at after Tick().
    EXPECT_EQ(TextOf(Button("Life")), "");
    Tick();
    for (const char* name : {"Life", "Mana", "Exp", "Stamina"}) EXPECT_EQ(TextOf(Button(name)), "") << name;
    EXPECT_EQ(FillOf(Button("Life")), 25);
    EXPECT_EQ(TextOf(Button("Level")), "17") << "the level is not switched";
    ui.Click("Exp");
    EXPECT_TRUE(ToolBarButtons_ShowNumbers());
    // Again without a tick, now for the way back: the second click, on another button, turns the
    // same shared switch on and the button shows its text at once.
    EXPECT_EQ(TextOf(Button("Exp")), "25.000%");
}

TEST_F(HudBarsTest, PlayerBarFeedsTheStatusMiniMapAndAutoPlayWindowsOnlyInTheWorld) {
    RecordingWindowSet windows({"KUiStatus", "KUiMiniMap", "KUiAutoAI", "KUiChatCentre"});
    windows.SetVisible("KUiStatus", true);
    // -1 is a value the world does not send in this test, so it proves that a window was never
    // fed.
    int fedLife = -1, fedLevel = -1, fedMap = -1, fedAutoLife = -1;
    windows.OnCall("KUiStatus", "UpdateVitals", [&](intptr_t a, intptr_t) {
        fedLife = reinterpret_cast<const KUiRoleVitals*>(a)->nLife;
        return 1;
    });
    windows.OnCall("KUiStatus", "UpdateAttributes", [&](intptr_t a, intptr_t) {
        fedLevel = reinterpret_cast<const KUiRoleCombat*>(a)->nLevel;
        return 1;
    });
    windows.OnCall("KUiMiniMap", "SetScenePos", [&](intptr_t a, intptr_t) {
        fedMap = reinterpret_cast<const KUiMapInfo*>(a)->nMapId;
        return 1;
    });
    windows.OnCall("KUiAutoAI", "UpdateVitals", [&](intptr_t a, intptr_t) {
        fedAutoLife = reinterpret_cast<const KUiRoleVitals*>(a)->nLife;
        return 1;
    });
    world.map.nMapId = 53;
    // Opening by the program opens the chat centre hidden first.
    ASSERT_EQ(UiOpen<UiWindowId::KUiPlayerBar>(), 1);
    ASSERT_FALSE(windows.Calls().empty());
    EXPECT_EQ(windows.CallNames().front(), "KUiChatCentre.Open");
    EXPECT_EQ(windows.Calls().front().a, 0);
    ASSERT_NE(ui.Open<KUiPlayerBar>(), nullptr);
    // The calls made while opening are dropped here, so that the list checked next holds only what
    // the tick itself did.
    windows.Clear();

    // One below the in-world status is the nearest value that must still count as outside.
    App().Login().SetStatusForTests(LOGIN_S_IN_WORLD - 1);
    ui.FrameWalk();
    EXPECT_TRUE(windows.Calls().empty()) << "out of the world the tick does nothing";

    App().Login().SetStatusForTests(LOGIN_S_IN_WORLD);
    world.vitals.nLife = 120;
    world.combat.nLevel = 30;
    ui.FrameWalk();
    EXPECT_EQ(fedLife, 120);
    EXPECT_EQ(fedLevel, 30);
    EXPECT_EQ(fedMap, 53);
    EXPECT_EQ(fedAutoLife, -1) << "the auto-play window does not exist";

    windows.SetVisible("KUiStatus", false);
    windows.SetVisible("KUiAutoAI", true);
    world.vitals.nLife = 7;
    world.combat.nLevel = 31;
    // Cleared so that the count of fight queries covers the coming tick only; the tick before it
    // did feed the status window.
    world.queries.clear();
    ui.FrameWalk();
    // The world now says 7 and 31, so the old 120 and 30 show that nothing arrived at the hidden
    // window, while the auto-play window gets the 7 in the same tick.
    EXPECT_EQ(fedLife, 120) << "a hidden status window is not fed";
    EXPECT_EQ(fedLevel, 30);
    EXPECT_EQ(world.QueryCount(QRY_PLAYER_FIGHT_INFO), 0) << "nor is its fight record asked for";
    EXPECT_EQ(fedAutoLife, 7);
}

TEST_F(HudBarsTest, ExperienceCacheAndPlayerName) {
    EXPECT_FALSE(KUiPlayerBar::GetExperience(nullptr, nullptr, nullptr)) << "no bar yet";
    ASSERT_NE(ui.Open<KUiPlayerBar>(), nullptr);
    int64_t needed = 0, span = 0, current = 0;
    ASSERT_TRUE(KUiPlayerBar::GetExperience(&needed, &span, &current));
    // No tick has run since the bar was opened, so the three values must have been fetched during
    // the opening.
    EXPECT_EQ(needed, 1000);
    EXPECT_EQ(span, 1000);
    EXPECT_EQ(current, 250);
    char name[64] = {};
    // The answer is the length of the name without its terminator, 3 for Lan. That name needs four
    // bytes, so the buffer of 3 in the second call is one short and the answer is 0.
    EXPECT_EQ(UiWindowCall(UIOP(KUiPlayerBar, GetPlayerName), reinterpret_cast<intptr_t>(name), sizeof(name)), 3);
    EXPECT_STREQ(name, "Lan");
    EXPECT_EQ(UiWindowCall(UIOP(KUiPlayerBar, GetPlayerName), reinterpret_cast<intptr_t>(name), 3), 0)
        << "a name that does not fit is not given";
}

TEST_F(HudBarsTest, AutoIndicatorShowsTheImageOfItsKind) {
    KUiPlayerBar* bar = ui.Open<KUiPlayerBar>();
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->m_Indicator.IsVisible()) << "hidden after loading";
    // The cases build on one another and must keep their order: kind 3 names no image of its own
    // and shows auto.spr because kind 2 set it just before. Hiding leaves the image as it was.
    struct Case {
        int kind, show;
        bool visible;
        const char* image;
    };
    const Case cases[] = {
        {1, 1, true, "\\spr\\path.spr"}, {1, 0, false, "\\spr\\path.spr"}, {2, 1, true, "\\spr\\auto.spr"},
        {3, 1, true, "\\spr\\auto.spr"},  // other kinds keep the image
        {2, 0, false, "\\spr\\auto.spr"},
    };
    for (const Case& c : cases) {
        UiWindowCall(UIOP(KUiPlayerBar, ShowBar), c.kind, c.show);
        EXPECT_EQ(bar->m_Indicator.IsVisible() != 0, c.visible) << c.kind << "," << c.show;
        EXPECT_STREQ(bar->m_Indicator.GetDrawParam().name, c.image) << c.kind << "," << c.show;
    }
}

TEST_F(HudBarsTest, DisplaySwitchesMoveBetweenSettingsAndTheWorld) {
    IIniFile* ini = g_CreateIniFile();
    ASSERT_NE(ini, nullptr);
    // Only one of the two switches is in the settings. Exactly one action may then reach the
    // world, with the stored value in b.
    ini->WriteInteger("Player", "ShowLife", 1);
    EXPECT_EQ(UiWindowCall(UIOP(KUiPlayerBar, LoadPrivateSetting), reinterpret_cast<intptr_t>(ini)), 1);
    ASSERT_EQ(world.actions.size(), 1u) << "a missing ShowName leaves the names switch alone";
    EXPECT_EQ(world.actions[0].id, ACT_SHOW_LIFE_BARS);
    EXPECT_EQ(world.actions[0].b, 1);

    // For saving the world is the source. Life now differs from the 1 stored above, so the 0 read
    // back shows that the old entry was overwritten.
    world.showLifeBars = 0;
    world.showNames = 1;
    EXPECT_EQ(UiWindowCall(UIOP(KUiPlayerBar, SavePrivateSetting), reinterpret_cast<intptr_t>(ini)), 1);
    int life = -1, names = -1;
    // The default of -1 is neither on nor off, so an entry that was not written cannot pass for a
    // saved 0.
    ini->GetInteger("Player", "ShowLife", -1, &life);
    ini->GetInteger("Player", "ShowName", -1, &names);
    EXPECT_EQ(life, 0);
    EXPECT_EQ(names, 1);
    ini->Release();
    EXPECT_EQ(UiWindowCall(UIOP(KUiPlayerBar, LoadPrivateSetting), 0), 1) << "no settings: nothing, still 1";
}

TEST_F(HudBarsTest, PortraitFollowsTheBaseRecord) {
    char folder[128];
    UiCurrentSchemeFolder(folder, sizeof(folder));
    ui.WriteFile(std::string(folder) + "\\Portrait.ini",
                 "[Main]\nMaleCount=1\nFemaleCount=2\n[MaleImage]\n1=\\spr\\m1.spr\n"
                 "[FemaleImage]\n1=\\spr\\f1.spr\n2=\\spr\\f2.spr\n");
    // The table is read before the header opens, because the header looks up its portrait while
    // opening, without a tick. Portraits are counted from 1 within each sex: female and 2 gives
    // f2.spr.
    LoadPortraitTable();
    world.basics.byFemale = 1;
    world.basics.nPortrait = 2;
    KUiHeaderControlBar* header = OpenHeader();
    ASSERT_NE(header, nullptr);
    EXPECT_STREQ(header->m_RoleFace.GetDrawParam().name, "\\spr\\f2.spr");
    EXPECT_EQ(header->m_RoleFace.GetFrame(), 1);
    world.basics.byFemale = 0;
    world.basics.nPortrait = 1;
    // The record alone changes nothing on the screen; this call makes the open header read it
    // again, now as male with portrait 1.
    UiWindowCall(UIOP(KUiHeaderControlBar, Refresh));
    EXPECT_STREQ(header->m_RoleFace.GetDrawParam().name, "\\spr\\m1.spr");
    // The table is shared and outlives the fixture, so the test that loaded it also frees it.
    FreePortraitTable();
}

TEST_F(HudBarsTest, MiniStateListShowsTheHeadersStatesOnItsGrid) {
    KUiHeaderControlBar* header = OpenHeader();
    ASSERT_NE(header, nullptr);
    KUiBuffBarMini& mini = header->m_States;
    int x0 = 0, y0 = 0, x = 0, y = 0;
    // Positions are compared with those of cell 0, so the list may be moved in the scheme without
    // breaking this. Cell 3 is the last of the first row and cell 4 the first of the second.
    mini.m_Cells[0].GetPosition(&x0, &y0);
    mini.m_Cells[3].GetPosition(&x, &y);
    EXPECT_EQ(x - x0, 60);
    EXPECT_EQ(y, y0);
    mini.m_Cells[4].GetPosition(&x, &y);
    EXPECT_EQ(x, x0);
    EXPECT_EQ(y - y0, 20);

    world.states = {HudState(11, 100), HudState(12, -1)};
    UiWindowCall(UIOP(KUiHeaderControlBar, RefreshMiniBuffBar));
    ASSERT_FALSE(world.stateListsAsked.empty());
    EXPECT_EQ(world.stateListsAsked.back(), 1) << "the header's list";
    KUiObjectDesc object{};
    // The second state, with key 12, sits in cell 1: the cells fill in the order of the world's
    // list. With two states, cell 2 is the first empty one.
    ASSERT_TRUE(UiGetObject(mini.m_Cells[1], &object));
    EXPECT_EQ(object.nKind, UOD_CLIENT_STATE);
    EXPECT_EQ(object.nIndex, 12);
    EXPECT_FALSE(UiGetObject(mini.m_Cells[2], &object));

    // Only filled cells take the mouse.
    int ax = 0, ay = 0;
    mini.m_Cells[1].GetAbsolutePos(&ax, &ay);
    // The same point inside a cell gives 2 where a state is shown and 0 where the cell is empty,
    // so an empty part of the list does not hold the mouse.
    EXPECT_EQ(mini.PtInWindow(ax + 2, ay + 2, 0), 2);
    mini.m_Cells[2].GetAbsolutePos(&ax, &ay);
    EXPECT_EQ(mini.PtInWindow(ax + 2, ay + 2, 0), 0);

    // Two states were on show until now, so an answer below 1 has to clear them and not leave the
    // old icons standing.
    world.stateCount = -7;  // the world answers no list
    UiWindowCall(UIOP(KUiHeaderControlBar, RefreshMiniBuffBar));
    EXPECT_FALSE(UiGetObject(mini.m_Cells[0], &object)) << "a count below 1 empties the list";
}

// A world that answers the tip of a state on the player with a text naming
// the state's key.
struct StateTipWorld : HudWorldShell {
    int QueryData(int id, intptr_t a, intptr_t b) override {
        // Anything but a tip query with both addresses goes on to the ordinary scripted world, so
        // the header still gets its figures and its states. Tips of other kinds of object return 0
        // with no text written.
        if (id != QRY_OBJECT_TIP || !a || !b) return HudWorldShell::QueryData(id, a, b);
        const auto& object = *reinterpret_cast<const KUiObjectDesc*>(a);
        if (object.nKind == UOD_CLIENT_STATE)
            std::snprintf(reinterpret_cast<KUiObjectTipRecord*>(b)->text, 64, "state %d", object.nIndex);
        return 0;
    }
};

// Resting the pointer on a state's icon in the header shows that state's tip
// from the world; an empty cell of the list takes no mouse and shows none.
TEST_F(HudBarsTest, RestingOnAStateIconInTheHeaderShowsTheStatesTip) {
    StateTipWorld tips;  // the world from here on
    // 0x50002 is 5 * 65536 + 2 = 327682. It does not fit in 16 bits, so a key cut short on its way
    // to the tip would read as state 2 and be noticed.
    tips.states = {HudState(11, 100), HudState(0x50002, -1)};
    KUiHeaderControlBar* header = OpenHeader();
    ASSERT_NE(header, nullptr);
    UiWindowCall(UIOP(KUiHeaderControlBar, RefreshMiniBuffBar));
    KUiBuffBarMini& mini = header->m_States;
    ui.Name(&mini.m_Cells[1], "State1");
    ui.Name(&mini.m_Cells[2], "Empty");
    KMouseOver& tip = MouseOver();
    // The empty cell comes first, while no tip has been shown yet; after the other cell a tip
    // could still be standing from before.
    ui.Hover("Empty");
    EXPECT_FALSE(tip.IsVisible());
    ui.Hover("State1");
    EXPECT_TRUE(tip.IsShowingFor(&mini.m_Cells[1], 0));
    EXPECT_EQ(std::string(tip.Body().GetPanel(0).body), "state 327682");
}

TEST_F(HudBarsTest, HeaderMovesToItsSchemePlaceOnReload) {
    KUiHeaderControlBar* header = OpenHeader();
    ASSERT_NE(header, nullptr);
    // Moved well away first, so that 12 and 34 can only come from the reloaded scheme.
    header->SetPosition(300, 300);
    // The new scheme names a single button, yet six are expected at the end: a reload places the
    // window again but does not rebuild its buttons.
    ui.WriteScheme<KUiHeaderControlBar>("[Main]\nLeft=12\nTop=34\nButton0=Life\n[Life]\nClassType=Player_Life\n");
    char folder[128];
    UiCurrentSchemeFolder(folder, sizeof(folder));
    UiWindowCall(UIOP(KUiHeaderControlBar, LoadScheme), reinterpret_cast<intptr_t>(folder));
    int x = 0, y = 0;
    header->GetPosition(&x, &y);
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, 34);
    EXPECT_EQ(header->GetButtonCount(), 6) << "the buttons are made once";
}

}  // namespace
