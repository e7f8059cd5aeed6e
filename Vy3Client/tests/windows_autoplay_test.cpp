// The auto-play window on a scripted world: every page's check boxes and
// numbers reach the world's auto-play options at once (clamped), the
// life and mana bars follow their edits, the series and follow menus, the
// training points, the skill boxes with their chooser, the class rules,
// the switch and the world's refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CoreNotify.h"
#include "windows/dialogs/KUiMsgBox.h"
#include "services/KClientCallback.h"
#include "services/UiScript.h"
#include "support/autoplay_test_support.h"
#include "ui/KPopupMenu.h"

namespace {

using AutoPlayWindowTest = AutoPlayTest;

// The tab of each page, by page.
const char* const kTabs[] = {"BtnRestoreTab", "BtnFightTab", "BtnSupportTab", "BtnOtherTab"};

// Works from a table: a box is clicked on and off again, and the value recorded by the scripted
// world is compared after both clicks. A new check box that drives a plain option needs just a row
// here. Boxes that travel another way, such as BtnMovePos, are checked after the loop.
TEST_F(AutoPlayWindowTest, EveryCheckBoxPushesItsOption) {
    const struct {
        int page;
        const char* box;
        int option;
        bool inverted;  // the option receives the opposite
    } kBoxes[] = {
        {0, "BtnUseMed", 2, false},         {0, "RestoreHPBtn", 3, false},     {0, "RestoreMPBtn", 5, false},
        {0, "BtnTownPortal", 23, false},    {0, "BtnHPTownPortal", 24, false}, {0, "BtnMPTownPortal", 25, false},
        {0, "BtnAutoRevival", 30, false},   {1, "BtnAutoFight", 7, false},     {1, "BtnAtkRadius", 9, false},
        {1, "BtnRightHand", 11, false},     {1, "BtnIgnoreBoss", 12, false},   {1, "BtnAtkNpc", 13, false},
        {1, "BtnAtkPlayer", 14, false},     {1, "BtnAtkSeries", 15, false},    {1, "BtnKeepRange", 17, true},
        {1, "BtnUseHeal", 46, false},       {1, "BtnUseHeal4Team", 47, false}, {1, "BtnUseHeal4Pet", 48, false},
        {2, "BtnCreateTeam", 31, false},    {2, "BtnRefuseTeam", 34, false},   {2, "BtnFollow", 35, false},
        {2, "BtnDoAssistSkill", 44, false}, {3, "BtnDoComboSkill", 50, false},
    };
    ASSERT_NE(OpenShown(), nullptr);
    for (const auto& c : kBoxes) {
        ui.Click(kTabs[c.page]);
        // The recorded value is dropped first, so a value pushed while the window opened cannot
        // pass for the result of the click.
        world.options.erase(c.option);
        ui.Click(c.box);
        ASSERT_TRUE(Checked(c.box)) << c.box;
        // For the inverted row, BtnKeepRange, checked must arrive as 0 and unchecked as 1; for the
        // other rows it is the reverse.
        EXPECT_EQ(world.Option(c.option), c.inverted ? 0 : 1) << c.box;
        ui.Click(c.box);
        EXPECT_EQ(world.Option(c.option), c.inverted ? 1 : 0) << c.box;
        EXPECT_EQ(world.Sets(c.option).back().record, 0) << c.box;
    }
    // Multi-point training travels as kind 2 of the move-target option.
    ui.Click("BtnSupportTab");
    // This option holds the opposite of its box, so 1 means the range is not being kept. With 0
    // and a training point set, a click on BtnMovePos brings up a warning, as the switch test
    // further down shows.
    world.options[autoai::SET_KEEP_RANGE] = 1;
    ui.Click("BtnMovePos");
    EXPECT_EQ(world.move.on, 1);
    ui.Click("BtnMovePos");
    EXPECT_EQ(world.move.on, 0);
    EXPECT_EQ(world.Sets(autoai::SET_MOVE_TARGET).back().value, autoai::MOVE_SWITCH);
    // The player-killer box only keeps what the layout gave it.
    EXPECT_TRUE(ui.Get<KWndButton>("BtnPlayerKiller")->IsDisabled());
}

// Rows typed above a limit must come back as the limit, both in the edit and in the world; rows
// within it must pass through unchanged. For example 9999 in EdtAtkRadius becomes 600, while 120
// stays 120.
TEST_F(AutoPlayWindowTest, NumbersAreClampedRewrittenAndPushed) {
    const struct {
        int page;
        const char* edit;
        int option;
        const char* typed;
        const char* shown;
        int pushed;
    } kEdits[] = {
        {1, "EdtAtkRadius", 10, "9999", "600", 600},   {1, "EdtAtkRadius", 10, "120", "120", 120},
        {1, "EdtKeepRange", 8, "2500", "2000", 2000},  {1, "EdtUseHeal", 49, "101", "100", 100},
        {0, "EdtCellTownPortal", 28, "11", "10", 10},  {0, "EdtDurTownPortal", 29, "7", "7", 7},
        {0, "EdtHPTownPortal", 26, "1500", "1000", 1000}, {0, "EdtMPTownPortal", 27, "599", "599", 599},
        {2, "EdtFollowRange", 37, "301", "300", 300},
    };
    ASSERT_NE(OpenShown(), nullptr);
    // The maxima of life and mana come with the vitals the player bar reads.
    UiWindowCall(UIOP(KUiAutoAI, UpdateVitals), reinterpret_cast<intptr_t>(&world.vitals));
    for (const auto& c : kEdits) {
        ui.Click(kTabs[c.page]);
        TypeInto(c.edit, c.typed);
        EXPECT_EQ(EditText(c.edit), c.shown) << c.edit << " " << c.typed;
        EXPECT_EQ(world.Option(c.option), c.pushed) << c.edit << " " << c.typed;
    }
    ui.Click("BtnSupportTab");
    TypeInto("EdtMovePosRange", "5000");
    EXPECT_EQ(EditText("EdtMovePosRange"), "2000");
    EXPECT_EQ(world.move.range, 2000);
    // The range is part of the move-target option, so the value names which part was sent
    // (MOVE_RANGE) and the number itself is looked up in world.move.
    EXPECT_EQ(world.Sets(autoai::SET_MOVE_TARGET).back().value, autoai::MOVE_RANGE);
}

// The bar works in percent and the edit in points, tied together by the maximum in the vitals.
// With 1000 life, 250 typed puts the bar at 25; with 600 mana, 9000 typed is first cut to 600 and
// so puts the bar at 100.
TEST_F(AutoPlayWindowTest, LifeAndManaBarsAndEditsFollowEachOther) {
    KUiAutoAI* w = OpenShown();
    ASSERT_NE(w, nullptr);
    UiWindowCall(UIOP(KUiAutoAI, UpdateVitals), reinterpret_cast<intptr_t>(&world.vitals));
    TypeInto("RestoreHPEdit", "250");
    EXPECT_EQ(w->m_Restore.m_HPScroll.GetScrollPos(), 25);
    EXPECT_EQ(world.Option(autoai::SET_HP_VALUE), 250);
    TypeInto("RestoreMPEdit", "9000");
    EXPECT_EQ(EditText("RestoreMPEdit"), "600");
    EXPECT_EQ(w->m_Restore.m_MPScroll.GetScrollPos(), 100);
    EXPECT_EQ(world.Option(autoai::SET_MP_VALUE), 600);

    // The opposite direction: 80 percent of 1000 life must rewrite the edit to 800 and push the
    // same number.
    w->m_Restore.m_HPScroll.SetScrollPos(80, true);
    EXPECT_EQ(EditText("RestoreHPEdit"), "800");
    EXPECT_EQ(world.Option(autoai::SET_HP_VALUE), 800);
    // A new maximum moves the threshold with the bar's percentage.
    world.vitals.nMaxLife = 2000;
    UiWindowCall(UIOP(KUiAutoAI, UpdateVitals), reinterpret_cast<intptr_t>(&world.vitals));
    // The percentage is what survives a change of maximum: the bar stays at 80, and 80 percent of
    // 2000 gives 1600 without anything being typed.
    EXPECT_EQ(world.Option(autoai::SET_HP_VALUE), 1600);
    EXPECT_EQ(w->m_Restore.m_HPScroll.GetScrollPos(), 80);
    // Without a maximum nothing divides by it.
    world.vitals.nMaxLife = 0;
    UiWindowCall(UIOP(KUiAutoAI, UpdateVitals), reinterpret_cast<intptr_t>(&world.vitals));
    w->m_Restore.m_HPScroll.SetScrollPos(30, true);
    TypeInto("RestoreHPEdit", "40");
    // With a maximum of 0 the upper limit is 0 too, so the typed 40 ends as 0, whatever the bar
    // was moved to before.
    EXPECT_EQ(world.Option(autoai::SET_HP_VALUE), 0);
}

TEST_F(AutoPlayWindowTest, TheSeriesAndFollowMenusChooseNames) {
    ASSERT_NE(OpenShown(), nullptr);
    ui.Click("BtnFightTab");
    ui.Click("BtnShowSeriesList");
    KWndWindow* fight = ui.Find("BtnShowSeriesList")->GetParent();
    ASSERT_EQ(PopupMenu_Owner(), fight);
    // The choice is delivered straight to the page that owns the menu, with the menu's id in the
    // high word and the item's index in the low word. As the menu itself took no click, it is
    // closed by hand on the next line. Item 1 is expected in the world as series 2, so the index
    // and the pushed value differ by one.
    fight->WndProc(WND_NOTIFY_MENU_SELECT, WndToParam(fight), (KUiAutoAI_Fight::kSeriesMenu << 16) | 1);
    PopupMenu_Cancel();
    EXPECT_EQ(ui.Get<KWndText32>("TxtSeriesName")->GetTextPtr(), std::string("\xA7\xB9o s\xDC "));
    EXPECT_EQ(world.Option(autoai::SET_PRIORITY_SERIES), 2);

    ui.Click("BtnSupportTab");
    ui.Click("BtnShowNameList");  // nobody near: no menu
    EXPECT_EQ(PopupMenu_Owner(), nullptr);
    world.nearby = {"Lan", "Hoa"};
    ui.Click("BtnShowNameList");
    KWndWindow* support = ui.Find("BtnShowNameList")->GetParent();
    ASSERT_EQ(PopupMenu_Owner(), support);
    // 0xFFFF in the low word matches neither of the two listed names, so the page must send
    // nothing; an index used without a range check would read past the list.
    support->WndProc(WND_NOTIFY_MENU_SELECT, WndToParam(support), (KUiAutoAI_Support::kNameMenu << 16) | 0xFFFF);
    EXPECT_EQ(world.Sets(autoai::SET_FOLLOW_NAME).size(), 0u);
    support->WndProc(WND_NOTIFY_MENU_SELECT, WndToParam(support), (KUiAutoAI_Support::kNameMenu << 16) | 1);
    PopupMenu_Cancel();
    EXPECT_EQ(ui.Get<KWndText32>("TxtFollowName")->GetTextPtr(), std::string("Hoa"));
    // Exactly one entry shows that the name was sent once for the valid choice and not at all for
    // the earlier 0xFFFF.
    ASSERT_EQ(world.Sets(autoai::SET_FOLLOW_NAME).size(), 1u);
    EXPECT_EQ(world.Sets(autoai::SET_FOLLOW_NAME)[0].text, "Hoa");
    EXPECT_EQ(world.Sets(autoai::SET_FOLLOW_NAME)[0].value, 0);
}

TEST_F(AutoPlayWindowTest, TrainingPointsAreAddedDeletedAndCleared) {
    KUiAutoAI* w = OpenShown();
    ASSERT_NE(w, nullptr);
    KWndList& list = w->m_Support.m_MovePosList;
    ui.Click("BtnSupportTab");
    // World positions whose listed texts are easy to tell apart. The list shows x divided by 256
    // and y divided by 512: 2560/5120 reads as 10/10, and 7680/15360 as 30/30.
    const int32_t points[3][2] = {{2560, 5120}, {5120, 10240}, {7680, 15360}};
    for (const auto& p : points) {
        world.position[0] = p[0];
        world.position[1] = p[1];
        ui.Click("BtnAddMovePos");
    }
    ASSERT_EQ(list.GetCount(), 3);
    char text[32] = {};
    // Rows are found by key, and the keys start at 1, so key 3 is the third point while its entry
    // in world.move.points is index 2.
    list.GetItemText(3, 0, text, sizeof(text));
    EXPECT_STREQ(text, "30/30");
    ui.shell.ClearDrawn();
    ui.Paint();
    int shown = 0;
    // Drawn as the presentation draws rich text: at least one line of it.
    for (const auto& t : ui.shell.texts)
        shown += (t.text == "10/10" || t.text == "20/20" || t.text == "30/30") && t.maxLines >= 1;
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(world.Sets(autoai::SET_MOVE_TARGET).back().value, AutoPlayWorldShell::kMovePoint1 + 2);
    EXPECT_EQ(world.move.points[2][0], 7680);

    const size_t before = world.sets.size();
    ui.Click("BtnAddMovePos");  // a fourth point is refused
    EXPECT_EQ(list.GetCount(), 3);
    // The refusal has to happen in the window, before anything is sent: the count of settings the
    // world received must not move.
    EXPECT_EQ(world.sets.size(), before);
    EXPECT_NE(InformationText().find(" 3 "), std::string::npos) << InformationText();
    CloseInformation();

    // Removing the middle point must leave no gap. The last two messages are therefore the third
    // point written into the second slot (7680 as its x) and then zeros written into the third,
    // which would otherwise keep a stale copy.
    list.SetCurSel(2);
    ui.Click("BtnDelMovePos");
    ASSERT_EQ(list.GetCount(), 2);
    list.GetItemText(2, 0, text, sizeof(text));
    EXPECT_STREQ(text, "30/30");  // point 3 moved to key 2
    const auto sets = world.Sets(autoai::SET_MOVE_TARGET);
    ASSERT_GE(sets.size(), 3u);
    EXPECT_EQ(sets[sets.size() - 2].value, AutoPlayWorldShell::kMovePoint1 + 1);
    EXPECT_EQ(sets[sets.size() - 2].words[0], 7680);
    EXPECT_EQ(sets.back().value, AutoPlayWorldShell::kMovePoint1 + 2);
    EXPECT_EQ(sets.back().words[0], 0);
    EXPECT_EQ(sets.back().words[1], 0);

    ui.Click("BtnClearMovePos");
    EXPECT_EQ(list.GetCount(), 0);
    // The bitwise or is zero just when both coordinates are, so one comparison covers the pair.
    for (const auto& p : world.move.points) EXPECT_EQ(p[0] | p[1], 0);
    const size_t cleared = world.sets.size();
    ui.Click("BtnClearMovePos");  // nothing listed: nothing sent
    ui.Click("BtnDelMovePos");
    EXPECT_EQ(world.sets.size(), cleared);
}

// Follows a skill box through its whole cycle: a click opens the chooser, a click on a cell fills
// the box and tells the world, a repeated skill is turned down, and a right click empties the box
// and sends 0.
TEST_F(AutoPlayWindowTest, SkillBoxesTakeChosenSkillsOnceAndGiveThemBack) {
    world.basics.byClass = 2;  // all three assist boxes
    world.rightSkills = {AutoPlayWorldShell::Skill(21, 0), AutoPlayWorldShell::Skill(22, 0)};
    KUiAutoAI* w = OpenShown();
    ASSERT_NE(w, nullptr);
    ui.Click("BtnSupportTab");
    ui.Click("AssistBox_0");
    KUiHelper_SkillTree* tree = KUiHelper_SkillTree::GetIfVisible();
    ASSERT_NE(tree, nullptr);
    EXPECT_TRUE(ui.system.captured);
    ASSERT_EQ(tree->GetEntryCount(), 2);
    int x = 0, y = 0;
    // CellOf gives the top left corner of a cell. Cells are 30 pixels wide and high, so adding 15
    // hits the middle; entry 1 is the second skill in the world's list, number 22.
    tree->CellOf(1, &x, &y);
    ui.Click(x + 15, y + 15);
    EXPECT_EQ(KUiHelper_SkillTree::GetIfVisible(), nullptr);
    EXPECT_EQ(w->m_Support.Skills().SkillOf(0), 22);
    EXPECT_EQ((world.skills[{autoai::SET_ASSIST_SKILL, 0}]), 22);

    // The same skill for the next box is refused with the message.
    const size_t before = world.sets.size();
    ui.Click("AssistBox_1");
    // The pointer from the first opening is used again here, so the test relies on the chooser
    // being hidden, not destroyed, when a skill is chosen.
    tree->CellOf(1, &x, &y);
    ui.Click(x + 15, y + 15);
    EXPECT_EQ(w->m_Support.Skills().SkillOf(1), 0);
    EXPECT_EQ(world.sets.size(), before);
    EXPECT_NE(InformationText().find("\xAE\xA8ng k\xFD"), std::string::npos);
    CloseInformation();

    ui.RightClick("AssistBox_0");
    EXPECT_EQ(w->m_Support.Skills().SkillOf(0), 0);
    EXPECT_EQ(world.sets.back().option, autoai::SET_ASSIST_SKILL);
    EXPECT_EQ(world.sets.back().record, 0);
    EXPECT_EQ(world.sets.back().value, 0);
    // The chooser asked for right-hand skills; the combo boxes ask for fight skills.
    const auto asked = [&](intptr_t mode) {
        int n = 0;
        for (const auto& q : world.queries) n += q.id == QRY_SKILL_LIST && q.b == mode;
        return n;
    };
    EXPECT_EQ(asked(0), 2);
    ui.Click("BtnOtherTab");
    ui.Click("ComboBox_2");
    EXPECT_EQ(asked(1), 1);
    ui.KeyDown(VK_ESCAPE);
    EXPECT_EQ(KUiHelper_SkillTree::GetIfVisible(), nullptr);
    // The chooser holds the mouse while it is open, so closing it by key must release the capture
    // as well, or later clicks would not reach other windows.
    EXPECT_FALSE(ui.system.captured);
}

TEST_F(AutoPlayWindowTest, TheChooserLaysColumnsOutLeftwardsAndHitsWhatItDraws) {
    // The second argument is the column: i / 8 puts skills 0 to 7 in the first column and 8 to 10
    // in the second.
    for (int i = 0; i < 11; ++i) world.fightSkills.push_back(AutoPlayWorldShell::Skill(100 + i, i / 8));
    world.fightSkills.push_back(KUiHandSkill{0, 0, 1, 0});  // not a skill: left out
    KWndWindow page;
    KUiHelper_SkillTree* tree = KUiHelper_SkillTree::OpenWindow(1, &page, 0);
    ASSERT_EQ(tree->GetEntryCount(), 11);
    int w = 0, h = 0, left = 0, top = 0;
    tree->GetSize(&w, &h);
    tree->GetAbsolutePos(&left, &top);
    EXPECT_EQ(w, 60);   // two columns
    EXPECT_EQ(h, 240);  // the longer has eight
    int x = 0, y = 0;
    tree->CellOf(9, &x, &y);
    // Entry 9 is the second one of the second column (8, 9, 10), which gives one column to the
    // left and one row down.
    EXPECT_EQ(x, left - 30);  // the second column lies left of the window
    EXPECT_EQ(y, top + 30);
    for (int i = 0; i < 11; ++i) {
        tree->CellOf(i, &x, &y);
        EXPECT_EQ(tree->HitTest(x, y), i);
        // The offset 29 is the last pixel inside a 30 pixel cell, so both corners of a cell must
        // lead back to its own index.
        EXPECT_EQ(tree->HitTest(x + 29, y + 29), i);
    }
    EXPECT_EQ(tree->HitTest(left + 30, top), -1);
    EXPECT_EQ(tree->HitTest(left, top - 1), -1);
    // The short column has three cells, so its first free pixel is at 3 * 30 = 90 below the top,
    // although the window itself reaches down to 240.
    EXPECT_EQ(tree->HitTest(left - 30, top + 3 * 30), -1);  // below the short column
    ui.shell.ClearDrawn();
    ui.Paint();
    KUiHelper_SkillTree::CloseWindow(true);
}

TEST_F(AutoPlayWindowTest, TheClassDecidesWhatCanBeUsedAndEmptiesTheBoxesQuietly) {
    world.basics.byClass = 2;
    world.fightSkills = {AutoPlayWorldShell::Skill(31, 0)};
    KUiAutoAI* w = OpenShown();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->m_Fight.m_UseHeal.IsDisabled());
    EXPECT_TRUE(w->m_Fight.m_UseHealEdit.IsDisabled());
    EXPECT_FALSE(w->m_Support.m_AssistBoxes[2].IsDisabled());
    const KWndObjectCell chosen{UOD_SHORTCUT_SKILL, 31, 0, 0, 1, 1, 0};
    // A chosen skill comes back to the page as a result message whose last argument is the index
    // of the box. Index 3 fills that combo box; index 9 on the support page must be ignored.
    w->m_Other.WndProc(WND_NOTIFY_RESULT, WndObjCellToParam(&chosen), 3);
    w->m_Support.WndProc(WND_NOTIFY_RESULT, WndObjCellToParam(&chosen), 9);  // no such box
    EXPECT_EQ(w->m_Other.Skills().SkillOf(3), 31);
    const size_t before = world.sets.size();

    world.basics.byClass = 3;
    w->UpdateData();
    EXPECT_FALSE(w->m_Fight.m_UseHeal4Pet.IsDisabled());
    EXPECT_FALSE(w->m_Support.m_DoAssistSkill.IsDisabled());
    EXPECT_FALSE(w->m_Support.m_AssistBoxes[0].IsDisabled());
    EXPECT_TRUE(w->m_Support.m_AssistBoxes[1].IsDisabled());
    EXPECT_EQ(w->m_Other.Skills().SkillOf(3), 0);
    // UpdateData emptied the combo box for the new class, yet the world received no setting for
    // it, which is why the count was taken after the skill had been placed.
    EXPECT_EQ(world.sets.size(), before);

    world.basics.byClass = 1;
    w->UpdateData();
    EXPECT_TRUE(w->m_Support.m_DoAssistSkill.IsDisabled());
    EXPECT_FALSE(w->m_Other.m_DoComboSkill.IsDisabled());
}

TEST_F(AutoPlayWindowTest, TheSwitchFollowsTheWorldAndWarnsAboutTrainingWithKeepRange) {
    KUiAutoAI* w = OpenShown();
    ASSERT_NE(w, nullptr);
    ui.Click("BtnActive");
    EXPECT_EQ(world.Option(autoai::SET_RUN), 1);
    EXPECT_STREQ(w->m_Active.GetDrawParam().name, "\\spr\\on.spr");
    ui.Click("BtnActive");
    EXPECT_EQ(world.Option(autoai::SET_RUN), 0);
    EXPECT_STREQ(w->m_Active.GetDrawParam().name, "\\spr\\off.spr");
    // The world's notice of the running state shows it; the script's switch acts.
    KClientCallback callback;
    callback.OnCoreNotify(NTF_AUTO_AI, 1, 0);
    EXPECT_STREQ(w->m_Active.GetDrawParam().name, "\\spr\\on.spr");
    UiWindowCall(UIOP(KUiAutoAI, ToggleAutoPlay));
    // The notice changed the picture to on while the world's own option was still 0. Reaching 1
    // here shows that the toggle goes by the world's state and not by the picture.
    EXPECT_EQ(world.Option(autoai::SET_RUN), 1);

    // Keeping to the range while multi-point training can run: warned.
    world.move = autoai::MoveTarget{1, 500, 3, {{100, 200}, {0, 0}, {0, 0}}};
    ui.Click("BtnFightTab");
    ui.Click("BtnKeepRange");
    EXPECT_NE(InformationText().find("Luy\xD6n c\xABng"), std::string::npos);
    // The warning does not block the choice: the box stays checked, and its inverted option
    // arrives as 0. The same text must appear from the other side when BtnMovePos is clicked
    // below.
    EXPECT_EQ(world.Option(autoai::SET_KEEP_RANGE), 0);
    CloseInformation();
    ui.Click("BtnSupportTab");
    ui.Click("BtnMovePos");
    EXPECT_NE(InformationText().find("Luy\xD6n c\xABng"), std::string::npos);
    CloseInformation();

    ui.Click("BtnClose");
    EXPECT_EQ(KUiAutoAI::GetIfVisible(), nullptr);
    // The same script command opens the window when it is closed and closes it when it is open.
    RunUiScript("Switch(\"startautoplay\")");
    EXPECT_NE(KUiAutoAI::GetIfVisible(), nullptr);
    RunUiScript("Switch(\"startautoplay\")");
    EXPECT_EQ(KUiAutoAI::GetIfVisible(), nullptr);
}

TEST_F(AutoPlayWindowTest, ARefusedSettingIsUndoneAndExplained) {
    const struct {
        int code;
        const char* box;
        int option;
        int value;
    } kRefusals[] = {
        {1, "BtnTownPortal", 23, 0},  {3, "BtnAtkPlayer", 14, 0},  {6, "BtnKeepRange", 17, 1},
        {10, "BtnCreateTeam", 31, 0}, {12, "BtnDoComboSkill", 50, 0},
    };
    KUiAutoAI* w = OpenShown();
    ASSERT_NE(w, nullptr);
    KClientCallback callback;
    for (const auto& c : kRefusals) {
        ui.Get<KWndButton>(c.box)->CheckButton(true);
        // 7 is a value neither state of a box would send, so the expected 0, or 1 for the inverted
        // BtnKeepRange, can only come from the handling of the refusal.
        world.options[c.option] = 7;
        callback.OnCoreNotify(NTF_AUTO_AI, 0, c.code);
        EXPECT_FALSE(Checked(c.box)) << c.code;
        EXPECT_EQ(world.Option(c.option), c.value) << c.code;
        EXPECT_NE(InformationText().find("Linh Long"), std::string::npos) << c.code;
        // Closed in each round so that the next round reads the message of its own code and not
        // one left standing.
        CloseInformation();
    }
    w->m_Support.m_MovePos.CheckButton(true);
    world.move.on = 1;
    // Code 9 is tested apart from the table because its setting lives in world.move and not among
    // the plain options.
    callback.OnCoreNotify(NTF_AUTO_AI, 0, 9);
    EXPECT_FALSE(w->m_Support.m_MovePos.IsButtonChecked());
    EXPECT_EQ(world.move.on, 0);
    CloseInformation();
    const size_t before = world.sets.size();
    callback.OnCoreNotify(NTF_AUTO_AI, 0, 13);  // unknown codes change nothing
    EXPECT_EQ(world.sets.size(), before);
    EXPECT_EQ(InformationText(), "");
}

}  // namespace
