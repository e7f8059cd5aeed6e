// The tool-bar buttons and the tools bar: the command each button runs when
// clicked, the hot key its tip names, the motion states that check buttons,
// the status picture, the partner buttons, the faction and item-mall
// buttons, the PK menu with the mode pair of each item, and the clock that
// alternates with the ping.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "ui/KWndClassRegistry.h"
#include "platform/CRuntime.h"
#include "services/KUiContext.h"
#include "services/UiScript.h"
#include "services/UiWindowRegistry.h"
#include "support/hud_world_shell.h"
#include "support/services_recording_windows.h"
#include "support/ui_harness.h"
#include "ui/KPopupMenu.h"
#include "ui/KWndImageTextButton.h"
#include "ui/KWndLabeledButton.h"
#include "ui/UiClock.h"
#include "windows/hud/KUiToolBarButtons.h"
#include "windows/hud/KUiToolsControlBar.h"

namespace {

// Every class of the family, one 20-pixel button each, in a row.
std::string ToolsScheme(const std::string& extra) {
    std::string text = "[Main]\nLeft=0\nTop=500\nWidth=800\nHeight=40\n";
    std::string sections;
    int n = 0;
    // The Button lines have to stay inside [Main], so the sections of the classes are gathered in
    // a second string and added after it. Each tip is the class name, which gives the tip test a
    // known text to start from.
    for (const char* name : g_GameToolBarClasses) {
        text += "Button" + std::to_string(n) + "=" + name + "\n";
        sections += std::string("[") + name + "]\nClassType=" + name + "\nLeft=" + std::to_string(n * 24) +
                    "\nTop=10\nWidth=20\nHeight=20\nTip=" + name + "\n";
        ++n;
    }
    // The extra text comes last and so has to begin with a section header of its own; an empty one
    // is fine.
    return text + sections + extra;
}

// Item 7 is written with printf signs, to show that menu texts are not used as a format. Color_1
// alone is given, so the other items show the default colour.
constexpr const char* kStatusAndPk =
    "[Status]\nMaleImage=\\spr\\male.spr\nFemaleImage=\\spr\\female.spr\n"
    "[PK]\nItemCount=8\nMenuText_0=A\nMenuText_1=B\nMenuText_2=C\nMenuText_3=D\nMenuText_4=E\nMenuText_5=F\n"
    "MenuText_6=G\nMenuText_7=%s%n\nColor_1=255,0,0\n";

// Prepares what the bar needs before it is made: the screen size, the button classes its scheme
// names, a popup menu host, an empty shortcut table and the scheme itself. A test that wants
// another scheme writes it again before calling Open.
struct HudButtonsTest : ::testing::Test {
    HudButtonsTest() {
        WndRoot_SetScreenSize(800, 600);
        RegisterToolBarButtonClasses();
        g_UiServices.popup = PopupMenu_Host();
        // The shortcut table lives outside the fixture. It is cleared here and again at the end,
        // so keys bound in one test do not show in the tips of another.
        Shortcut_ClearAll();
        Shortcut_SetContext(1);
        ui.WriteScheme<KUiToolsControlBar>(ToolsScheme(kStatusAndPk));
    }
    ~HudButtonsTest() override {
        PopupMenu_Cancel();
        Shortcut_ClearAll();
        // The item mall test begins a mode and does not end it; without this reset the mode would
        // stay on for the tests that follow.
        App().UiContext().ResetModes();
    }
    KUiToolsControlBar* Open() {
        KUiToolsControlBar* bar = ui.Open<KUiToolsControlBar>();
        if (!bar) return nullptr;
        // Each button gets its class name as its harness name, so tests can click "Player_Sit"
        // without knowing where it lies.
        for (const char* name : g_GameToolBarClasses) ui.Name(bar->GetButton(name), name);
        return bar;
    }

    UiHarness ui;
    HudWorldShell world;
    // The built windows first, so that the recording ones below replace them.
    const bool listed = (UiRegisterListedWindows(), true);
    // Has to stay declared after listed: members are initialised in the order of their
    // declaration, and the recorders must be registered last. The calls they note down are what
    // the tests examine through CallNames, Calls and Called.
    RecordingWindowSet windows{{"KUiStatus", "KUiItem", "KUiFightSkills", "KUiTeamManage", "KUiChatCentre",
                                "KUiGuildManager", "KUiESCDlg", "KUiTaskNote", "KUiStrengthRank", "KUiMarket",
                                "KUiSysMsgCentre"}};
};

TEST_F(HudButtonsTest, EveryClassIsRegisteredAndMade) {
    KUiToolsControlBar* bar = Open();
    ASSERT_NE(bar, nullptr);
    // One button is expected for each name in the class list. A class added to that list without
    // being registered fails here or in the loop below.
    EXPECT_EQ(bar->GetButtonCount(), static_cast<int>(std::size(g_GameToolBarClasses)));
    for (const char* name : g_GameToolBarClasses) EXPECT_NE(bar->GetButton(name), nullptr) << name;
    EXPECT_NE(ui.Get<KWndImageTextButton>("Player_Life"), nullptr);
    EXPECT_NE(ui.Get<KWndLabeledButton>("GameWorld_DateTime"), nullptr);
}

TEST_F(HudButtonsTest, EachButtonRunsItsCommand) {
    ASSERT_NE(Open(), nullptr);
    // What one click is expected to cause. A row with an empty window and action 0 states that the
    // click opens nothing and asks the world for nothing.
    struct Case {
        const char* button;
        std::string window;  // "Window.Open" recorded, or "" for none
        int action;          // a world request, or 0
        intptr_t a;
    };
    // Some buttons share a window: both skill buttons open KUiFightSkills, and Help and Faction
    // both open KUiGuildManager. Sit and Horse send the same request and differ in its first
    // argument, 2 against 4.
    const Case cases[] = {
        {"Player_Status", "KUiStatus.Open", 0, 0},
        {"Player_Items", "KUiItem.Open", 0, 0},
        {"Player_Skills", "KUiFightSkills.Open", 0, 0},
        {"Player_LiveSkills", "KUiFightSkills.Open", 0, 0},
        {"Player_Team", "KUiTeamManage.Open", 0, 0},
        {"Player_Friend", "KUiChatCentre.Open", 0, 0},
        {"Player_Help", "KUiGuildManager.Open", 0, 0},
        {"Player_System", "KUiESCDlg.Open", 0, 0},
        {"Player_Faction", "KUiGuildManager.Open", 0, 0},
        {"Player_Mission", "KUiTaskNote.Open", 0, 0},
        {"Player_WorldSort", "KUiStrengthRank.Open", 0, 0},
        {"Player_Sit", "", ACT_SWITCH_STANCE, 2},
        {"Player_Horse", "", ACT_SWITCH_STANCE, 4},
        {"Player_Run", "", 0, 0},
        {"Player_Exchange", "", 0, 0},
        {"Player_AutoPlay", "", 0, 0},
        {"Player_Name", "", 0, 0},
        {"Player_Level", "", 0, 0},
    };
    for (const Case& c : cases) {
        // Both records are emptied before each click, so a call or request left from the previous
        // row cannot satisfy this one.
        windows.Clear();
        world.actions.clear();
        ui.Click(c.button);
        const auto names = windows.CallNames();
        if (c.window.empty()) {
            // Calls other than Open are allowed here, since a button may make them without opening
            // a window.
            EXPECT_TRUE(std::none_of(names.begin(), names.end(),
                                     [](const std::string& n) { return n.find(".Open") != std::string::npos; }))
                << c.button;
        } else {
            EXPECT_NE(std::find(names.begin(), names.end(), c.window), names.end()) << c.button;
        }
        if (c.window == "KUiChatCentre.Open")
            for (const auto& call : windows.Calls())
                if (call.op == "Open") EXPECT_EQ(call.a, 1) << "the chat centre is shown, not only created";
        if (c.action) {
            // Exactly one request is expected, so a button that sent its request twice would fail
            // too.
            ASSERT_EQ(world.actions.size(), 1u) << c.button;
            EXPECT_EQ(world.actions[0].id, c.action) << c.button;
            EXPECT_EQ(world.actions[0].a, c.a) << c.button;
        } else {
            EXPECT_TRUE(world.actions.empty()) << c.button;
        }
    }
    // The task notebook toggles.
    windows.SetVisible("KUiTaskNote", true);
    windows.Clear();
    ui.Click("Player_Mission");
    EXPECT_TRUE(windows.Called("KUiTaskNote", "Hide"));
    EXPECT_FALSE(windows.Called("KUiTaskNote", "Open"));
}

TEST_F(HudButtonsTest, FactionButtonRefusesWhereTheWorldBarsIt) {
    ASSERT_NE(Open(), nullptr);
    std::string message;
    int priority = -1;
    // Stands in for the message centre and reads the record as raw bytes: the text starts at byte
    // 0 and the priority is byte 134. The text is copied during the call, so the test does not
    // depend on how long the record lives.
    windows.OnCall("KUiSysMsgCentre", "AddSystemMessage", [&](intptr_t record, intptr_t extra) {
        message = reinterpret_cast<const char*>(record);
        priority = reinterpret_cast<const uint8_t*>(record)[134];
        EXPECT_EQ(extra, 0);
        return 1;
    });
    world.factionBarred = 1;
    ui.Click("Player_Faction");
    // The message is compared byte by byte in its own single-byte encoding. The literal is split
    // after \xF9 and \xF8 because the letter c that follows is itself a hex digit and would be
    // read as part of the escape.
    EXPECT_EQ(message, "Khu v\xF9" "c kh\xABng th\xD3 s\xF6 d\xF4ng ch\xF8" "c n\xA8ng n\xB5y!");
    EXPECT_EQ(priority, 1);
    EXPECT_FALSE(windows.Called("KUiGuildManager", "Open"));
}

TEST_F(HudButtonsTest, ItemMallOpensOnlyOutsideModesAndWhileClosed) {
    ASSERT_NE(Open(), nullptr);
    ui.Click("Player_IBShop");
    // The first click, with no mode on and the market closed, asks for the shop once with the text
    // "Hot". That entry is the baseline for the two refused clicks below.
    ASSERT_EQ(world.shopTexts, std::vector<std::string>{"Hot"});
    windows.SetVisible("KUiMarket", true);
    ui.Click("Player_IBShop");
    // The market is reported closed again, so that the last click can be refused on account of the
    // mode alone.
    windows.SetVisible("KUiMarket", false);
    int mode = 0;
    App().UiContext().BeginMode(0x4, &mode);
    ui.Click("Player_IBShop");
    // Still the one entry of the first click: neither the open market nor the mode let another
    // through.
    EXPECT_EQ(world.shopTexts.size(), 1u);
}

TEST_F(HudButtonsTest, TipsNameTheHotKeyOfTheCommand) {
    ASSERT_NE(Open(), nullptr);
    KShortcutCommand command;
    command.uKey = 'I';
    // The shortcut's name has nothing to do with the button. What ties the two together is the
    // script, which is the command the items button runs.
    std::snprintf(command.szName, sizeof(command.szName), "bag");
    std::snprintf(command.szScript, sizeof(command.szScript), "Open([[items]])");
    command.uMask = 1;
    const int index = Shortcut_Add(command);
    ASSERT_GE(index, 0);
    // The same record is used again with a new key, name and script; its mask of 1 carries over to
    // the second shortcut.
    command.uKey = 'P';
    std::snprintf(command.szName, sizeof(command.szName), "pk");
    std::snprintf(command.szScript, sizeof(command.szScript), "Switch([[pk]])");
    const int pkIndex = Shortcut_Add(command);
    ASSERT_GE(pkIndex, 0);
    const std::string itemsKey = Shortcut_GetKeyText(index);
    const std::string pkKey = Shortcut_GetKeyText(pkIndex);
    // An empty key text would turn the expected tip into "Player_Items()" and the comparison below
    // would prove little.
    ASSERT_FALSE(itemsKey.empty());

    const auto tip = [&](const char* name) {
        char text[128] = {};
        const int n = ui.Get<KWndButton>(name)->GetToolTipText(text, sizeof(text));
        // The text is cut to the length the call returns. A negative result is raised to 0 first,
        // because as a size_t it would become a huge length.
        return std::string(text, static_cast<size_t>(std::max(n, 0)));
    };
    EXPECT_EQ(tip("Player_Items"), "Player_Items(" + itemsKey + ")");
    EXPECT_EQ(tip("Player_PK"), "Player_PK(" + pkKey + ")") << "the PK button names the cycle's key";
    EXPECT_EQ(tip("Player_Team"), "Player_Team") << "no key bound";
    EXPECT_EQ(tip("Player_Faction"), "Player_Faction") << "never a hot key";
}

TEST_F(HudButtonsTest, MotionStateChecksSitRunAndHorse) {
    ASSERT_NE(Open(), nullptr);
    const std::pair<uint8_t, const char*> cases[] = {
        {ROLE_MOTION_SIT, "Player_Sit"}, {ROLE_MOTION_RUN, "Player_Run"}, {ROLE_MOTION_RIDE, "Player_Horse"}};
    for (const auto& [motion, checked] : cases) {
        world.vitals.byMotion = motion;
        ui.FrameWalk();
        // All three buttons are looked at for each motion, so moving from sitting to running must
        // also uncheck Player_Sit.
        for (const char* name : {"Player_Sit", "Player_Run", "Player_Horse"})
            EXPECT_EQ(ui.Get<KWndButton>(name)->IsButtonChecked(), std::string(name) == checked ? 1 : 0)
                << int(motion) << " " << name;
    }
}

TEST_F(HudButtonsTest, ATickAsksEachRecordOnceForAllButtonsAndShowsEveryChange) {
    ASSERT_NE(Open(), nullptr);
    world.hasPartner = true;
    // One frame runs before the first change, so every row below changes something on buttons that
    // have been refreshed before.
    ui.FrameWalk();
    const auto text = [&](const char* name) {
        char t[64] = {};
        ui.Get<KWndImageTextButton>(name)->GetTextWnd().GetText(t, sizeof(t));
        return std::string(t);
    };
    struct Case {
        const char* what;
        void (*change)(HudWorldShell&);
        const char* button;
        const char* text;
    };
    // The rows build on each other and must keep their order. "life again" expects 6/9 because the
    // first row left the maximum at 9, and "maximum life" then expects 6/10. Together they show
    // that a change in either number alone redraws the text.
    const Case cases[] = {
        {"life", [](HudWorldShell& w) { w.vitals.nLife = 7, w.vitals.nMaxLife = 9; }, "Player_Life", "7/9"},
        {"mana", [](HudWorldShell& w) { w.vitals.nMana = 3, w.vitals.nMaxMana = 4; }, "Player_Mana", "3/4"},
        {"name", [](HudWorldShell& w) { std::snprintf(w.basics.szName, sizeof w.basics.szName, "Hoa"); },
         "Player_Name", "Hoa"},
        {"rank", [](HudWorldShell& w) { w.basics.nRankPlace = 31; }, "Player_WorldSort", "31"},
        {"partner", [](HudWorldShell& w) { w.partner.nLife = 5, w.partner.nMaxLife = 6; }, "Player_PetLife", "5/6"},
        {"partner level", [](HudWorldShell& w) { w.partner.nLevel = 44; }, "Player_PetLevel", "44"},
        {"stamina", [](HudWorldShell& w) { w.vitals.nStamina = 2, w.vitals.nMaxStamina = 5; }, "Player_Stamina",
         "2/5"},
        {"life again", [](HudWorldShell& w) { w.vitals.nLife = 6; }, "Player_Life", "6/9"},
        {"maximum life", [](HudWorldShell& w) { w.vitals.nMaxLife = 10; }, "Player_Life", "6/10"},
        {"name again", [](HudWorldShell& w) { std::snprintf(w.basics.szName, sizeof w.basics.szName, "Hoan"); },
         "Player_Name", "Hoan"},
        {"level", [](HudWorldShell& w) { w.combat.nLevel = 12; }, "Player_Level", "12"},
    };
    for (const Case& c : cases) {
        c.change(world);
        // Emptied after the change and before the frame, so the counts below belong to that single
        // frame.
        world.queries.clear();
        ui.FrameWalk();
        EXPECT_EQ(text(c.button), c.text) << c.what;
        // Life, mana, stamina and the three motion buttons; the name and the
        // rank; the partner's three buttons.
        EXPECT_EQ(world.QueryCount(QRY_PLAYER_RUNTIME_ATTRIB), 1) << c.what;
        EXPECT_EQ(world.QueryCount(QRY_PLAYER_BASE_INFO), 1) << c.what;
        EXPECT_EQ(world.QueryCount(QRY_PARTNER_INFO), 1) << c.what;
    }
    // A button refreshed on its own (as after a click) asks the world as it
    // is.
    world.vitals.nLife = 8;
    ui.Get<KWndImageTextButton>("Player_Life")->UpdateData();
    EXPECT_EQ(text("Player_Life"), "8/10");
    // The numbers hidden and shown again, and a button laid out again (its
    // scheme's text): each shows from the next tick on.
    ToolBarButtons_ToggleShowNumbers();
    ui.FrameWalk();
    EXPECT_EQ(text("Player_Life"), "");
    ToolBarButtons_ToggleShowNumbers();
    ui.FrameWalk();
    EXPECT_EQ(text("Player_Life"), "8/10");
    // Laying the button out puts the scheme's own text into it while the life stays at 8 of 10.
    // The next tick must write "8/10" all the same, so comparing with the last value shown is not
    // enough to skip the write.
    ASSERT_TRUE(ui.Layout("[Again]\nWidth=20\nHeight=20\n[Again_Text]\nText=scheme\n",
                          {{ui.Get<KWndImageTextButton>("Player_Life"), "Again"}}));
    EXPECT_EQ(text("Player_Life"), "scheme");
    ui.FrameWalk();
    EXPECT_EQ(text("Player_Life"), "8/10");
}

TEST_F(HudButtonsTest, StatusPictureComesFromTheToolsBar) {
    ASSERT_NE(Open(), nullptr);
    world.male = 1;
    ui.FrameWalk();
    EXPECT_STREQ(ui.Get<KWndButton>("Player_Status")->GetDrawParam().name, "\\spr\\male.spr");
    // The button asks for its picture again on each of these ticks, so the change of sex shows
    // without reopening the bar.
    world.male = 0;
    ui.FrameWalk();
    EXPECT_STREQ(ui.Get<KWndButton>("Player_Status")->GetDrawParam().name, "\\spr\\female.spr");
    EXPECT_STREQ(KUiToolsControlBar::GetStatusImage(true), "\\spr\\male.spr");
    KUiToolsControlBar::CloseWindow(true);
    // Once the bar is destroyed the getter answers with an empty string and not with null, so a
    // caller may still read the result.
    EXPECT_STREQ(KUiToolsControlBar::GetStatusImage(true), "");
}

TEST_F(HudButtonsTest, PartnerButtonsShowThePartnerAndKeepTheirValuesWithoutOne) {
    ASSERT_NE(Open(), nullptr);
    world.hasPartner = true;
    // The values are level, life, maximum life and name, as the three texts below show.
    world.partner = {12, 30, 60, "Cun"};
    ui.FrameWalk();
    const auto text = [&](const char* name) {
        char t[64] = {};
        ui.Get<KWndImageTextButton>(name)->GetTextWnd().GetText(t, sizeof(t));
        return std::string(t);
    };
    EXPECT_EQ(text("Player_PetName"), "Cun");
    EXPECT_EQ(text("Player_PetLife"), "30/60");
    EXPECT_EQ(text("Player_PetLevel"), "12");
    ToolBarButtons_ToggleShowNumbers();
    ui.FrameWalk();
    EXPECT_EQ(text("Player_PetLife"), "30/60") << "the partner's numbers have their own switch";
    // The switch is not part of the fixture and its destructor does not reset it, so the test has
    // to turn it back for those that follow.
    ToolBarButtons_ToggleShowNumbers();
    world.hasPartner = false;
    ui.FrameWalk();
    EXPECT_EQ(text("Player_PetName"), "Cun") << "no partner: unchanged";
}

TEST_F(HudButtonsTest, PkMenuItemsAskForTheirModePairs) {
    KUiToolsControlBar* bar = Open();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->GetPkItems().size(), 8u);
    // The scheme's 255,0,0 is packed with red in the highest of three bytes: 255 * 65536 is
    // 0xFF0000.
    EXPECT_EQ(bar->GetPkItems()[1].color, 0xFF0000u);
    EXPECT_EQ(bar->GetPkItems()[2].color, 0xFFFFFFu) << "white by default";
    ui.Click("Player_PK");
    const KPopupMenuData* menu = PopupMenu_Current();
    ASSERT_NE(menu, nullptr);
    // The menu belongs to the bar although a button was clicked, so the choice is reported to the
    // bar's WndProc, which the loop below calls directly.
    EXPECT_EQ(PopupMenu_Owner(), bar);
    ASSERT_EQ(menu->nItemCount, 8);
    EXPECT_STREQ(menu->Items()[7].szText, "%s%n") << "a text of the scheme is only copied";
    // The menu is taken down first; the choices below are sent as notifications and need no menu
    // on screen.
    PopupMenu_Cancel();

    // The row is the item's index and the pair is what the request carries in a and b. Item 1, for
    // example, must ask for 1 and 8. The last two items both ask for 0 and 0.
    const int expected[][2] = {{3, 4}, {1, 8}, {1, 3}, {1, 2}, {1, 1}, {0, 7}, {0, 0}, {0, 0}};
    for (int item = 0; item < 8; ++item) {
        world.actions.clear();
        bar->WndProc(WND_NOTIFY_MENU_SELECT, WndToParam(bar), item);
        ASSERT_EQ(world.actions.size(), 1u) << item;
        EXPECT_EQ(world.actions[0].id, ACT_PK_MODE);
        EXPECT_EQ(world.actions[0].a, expected[item][0]) << item;
        EXPECT_EQ(world.actions[0].b, expected[item][1]) << item;
    }
    world.actions.clear();
    // Two notifications that must be ignored: the right owner with no item chosen, and a valid
    // item 1 with an owner that is not this bar.
    bar->WndProc(WND_NOTIFY_MENU_SELECT, WndToParam(bar), POPUP_MENU_NO_ITEM);
    bar->WndProc(WND_NOTIFY_MENU_SELECT, 0, 1);
    EXPECT_TRUE(world.actions.empty()) << "nothing chosen, or not this bar's menu";
}

TEST_F(HudButtonsTest, NoPkSectionNoMenu) {
    // Replaces the scheme written by the fixture, which has a [PK] section. It has to come before
    // Open, because the bar takes its items from the scheme.
    ui.WriteScheme<KUiToolsControlBar>(ToolsScheme(""));
    ASSERT_NE(Open(), nullptr);
    ui.Click("Player_PK");
    EXPECT_EQ(PopupMenu_Current(), nullptr);
}

TEST_F(HudButtonsTest, ClockAlternatesWithThePingUnlessTheMouseIsOverIt) {
    world.time64 = 1700000000;  // a moment whose local date the test computes alike
    world.ping = 42;
    ui.Advance(0);
    ASSERT_NE(Open(), nullptr);
    auto* clock = ui.Get<KWndLabeledButton>("GameWorld_DateTime");
    const auto label = [&] {
        char t[64] = {};
        clock->GetLabel(t, sizeof(t));
        return std::string(t);
    };
    const time_t when = 1700000000;
    tm local{};
    ASSERT_TRUE(plat::LocalTime(when, &local));
    char date[64];
    // The expected text is built from local time, so the test holds in any time zone. tm counts
    // months from 0 and years from 1900, hence the + 1 and the + 1900.
    std::snprintf(date, sizeof(date), "%02d:%02d - %02d/%02d/%d", local.tm_hour, local.tm_min, local.tm_mday,
                  local.tm_mon + 1, local.tm_year + 1900);

    // The point lies far above the bar, which starts at 500, so the mouse does not hold the clock
    // on the date.
    ui.MouseMove(10, 10);
    ui.FrameWalk();
    EXPECT_EQ(label(), date);
    ui.Advance(5000);
    ui.FrameWalk();
    EXPECT_EQ(label(), "Ping: 42");
    // Only 4000 of the 5000 milliseconds of ping have passed here; the 1000 added next complete
    // them.
    ui.Advance(4000);
    ui.FrameWalk();
    EXPECT_EQ(label(), "Ping: 42") << "five seconds of ping";
    ui.Advance(1000);
    ui.FrameWalk();  // back to the date, shown from the next tick on
    ui.FrameWalk();
    EXPECT_EQ(label(), date);
    ui.Advance(5000);
    ui.FrameWalk();
    ASSERT_EQ(label(), "Ping: 42");
    // The ping is showing when the mouse arrives. A single frame must bring the date back, without
    // waiting for the five seconds to end.
    ui.MouseMove("GameWorld_DateTime");
    ui.FrameWalk();
    EXPECT_EQ(label(), date) << "the mouse over it shows the date at once";
    // 6000 milliseconds are more than a whole turn of the date, so without the mouse the label
    // would have changed to the ping.
    ui.Advance(6000);
    ui.FrameWalk();
    EXPECT_EQ(label(), date);
}

TEST_F(HudButtonsTest, PlacementOperationsAndTheSchemePlace) {
    KUiToolsControlBar* bar = Open();
    ASSERT_NE(bar, nullptr);
    // The placement calls go through the window registry, as other windows make them, and the bar
    // itself is then asked for the result.
    UiWindowCall(UIOP(KUiToolsControlBar, SetPosition), 30, 40);
    int x = 0, y = 0;
    bar->GetPosition(&x, &y);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 40);
    // Hiding keeps the bar alive, so the same pointer stays valid for Show and for the checks
    // after it.
    UiWindowCall(UIOP(KUiToolsControlBar, Hide));
    EXPECT_FALSE(bar->IsVisible());
    UiWindowCall(UIOP(KUiToolsControlBar, Show));
    EXPECT_TRUE(bar->IsVisible());
    char folder[128];
    UiCurrentSchemeFolder(folder, sizeof(folder));
    // Reloading puts the bar back where [Main] says, at 0 and 500, in place of the 30 and 40 set
    // above.
    KUiToolsControlBar::ReloadScheme(folder);
    bar->GetPosition(&x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 500);
}

}  // namespace
