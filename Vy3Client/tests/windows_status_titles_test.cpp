// The character panel's titles and the extended status window on a
// scripted world: the titles are listed, previewed and changed, the current
// one follows the world's notice; the extended values come page by page.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/CRuntime.h"
#include "services/KClientCallback.h"
#include "support/status_test_support.h"
#include "windows/hud/KUiPlayerBar.h"

namespace {

// The base fixture is built first, so the harness and the world are ready here. Titles and image
// go in before the panel opens, because opening lists them. The current title is an index into
// that list, so 1 means "Hiep si".
struct TitleTest : StatusTest {
    TitleTest() {
        // The image's size of 40 by 10 is what the centring check below is worked out from.
        ui.shell.AddImage("\\spr\\title\\hero.spr", 40, 10, 4, 100);
        // The two numbers after the name identify a title and are what a change request carries.
        // The time after them is the end of the title, with 0 for none.
        world.titles = {StatusWorldShell::Title("Anh hung", 3, 30, 0, "\\spr\\title\\hero.spr"),
                        StatusWorldShell::Title("Hiep si", 5, 50, 1700000000u),
                        StatusWorldShell::Title("Ke lang thang", 6, 60)};
        world.current = 1;
        status = Open();
        ui.Click("TitlePage_Btn");
    }
    KUiTitlePage& Page() { return status->m_Title; }
};

TEST_F(TitleTest, TheCurrentTitleShowsAndOnlyAnotherOneCanBeChosen) {
    ASSERT_EQ(Page().m_List.GetCount(), 3);
    char name[64] = {};
    Page().m_List.GetItemText(2, name, sizeof(name));
    EXPECT_STREQ(name, "Ke lang thang");

    EXPECT_TRUE(Page().m_TxtTitle.IsVisible());
    EXPECT_EQ(Text(Page().m_TxtTitle), "Hiep si");
    EXPECT_EQ(Text(Page().m_TxtInfo), "about Hiep si");
    std::tm local{};
    // The expected text goes through local time as well, so the test holds in any time zone.
    ASSERT_TRUE(plat::LocalTime(1700000000, &local));
    char end[32];
    // tm_mon counts from 0 and tm_year from 1900, hence the two corrections.
    std::snprintf(end, sizeof(end), "%02d:%02d %02d/%02d/%d", local.tm_hour, local.tm_min, local.tm_mday,
                  local.tm_mon + 1, local.tm_year + 1900);
    EXPECT_EQ(Text(Page().m_TxtEndTime), end);
    EXPECT_FALSE(Page().m_BtnHide.IsDisabled());
    EXPECT_TRUE(Page().m_BtnShow.IsDisabled());

    // Row 1 is the current title and -1 is no selection, and neither offers anything to preview or
    // change to.
    const struct {
        int index;
        bool offered;
    } kSelections[] = {{1, false}, {0, true}, {2, true}, {-1, false}};
    for (const auto& c : kSelections) {
        // Setting the selection from code is followed by the list's notice by hand, as the buttons
        // are updated on that notice.
        Page().m_List.SetCurSel(c.index);
        status->WndProc(WND_NOTIFY_LIST_SELECT, WndToParam(&Page().m_List), c.index);
        EXPECT_EQ(Page().m_BtnPreShow.IsDisabled() == 0, c.offered) << c.index;
        EXPECT_EQ(Page().m_BtnChange.IsDisabled() == 0, c.offered) << c.index;
    }

    // The preview shows the chosen title; its image is centred on the control.
    Page().m_List.SetCurSel(0);
    status->WndProc(WND_NOTIFY_LIST_SELECT, WndToParam(&Page().m_List), 0);
    ui.Click("TitlePage_BtnPreShow");
    EXPECT_FALSE(Page().m_TxtTitle.IsVisible());
    ASSERT_TRUE(Page().m_ImgTitle.IsVisible());
    int x = 0, y = 0;
    Page().m_ImgTitle.GetPosition(&x, &y);
    // The control at 100,40 is 80 by 20, so the image goes to 100 + 40 - 20 = 120 and 40 + 10 - 5
    // = 45.
    EXPECT_EQ(x, 100 + 80 / 2 - 40 / 2);
    EXPECT_EQ(y, 40 + 20 / 2 - 10 / 2);
    EXPECT_EQ(Text(Page().m_TxtEndTime), "N/A");
    EXPECT_TRUE(world.titleRequests.empty()) << "a preview asks nothing";

    ui.Click("TitlePage_BtnChange");
    // The first request appears only now, with the pair of the selected title. The panel does not
    // switch the current title itself but waits for the world's notice.
    EXPECT_EQ(world.titleRequests, (std::vector<std::pair<int, int>>{{3, 30}}));

    // The world's notice shows the new current title.
    world.current = 2;
    ClientCallback().OnCoreNotify(NTF_TITLE, 0, 0);
    EXPECT_EQ(Text(Page().m_TxtTitle), "Ke lang thang");
    EXPECT_FALSE(Page().m_ImgTitle.IsVisible());
    world.current = -1;
    // With -1 there is no current title, so neither text nor image shows and there is nothing to
    // hide.
    ClientCallback().OnCoreNotify(NTF_TITLE, 0, 0);
    EXPECT_FALSE(Page().m_TxtTitle.IsVisible());
    EXPECT_TRUE(Page().m_BtnHide.IsDisabled());
}

// The list is refilled from scratch: 3 rows, then 1, then none. After the last step the current
// index is still 0 while the list is empty, so the page has to check the index against the count
// before using it.
TEST_F(TitleTest, AListThatShrinksOrEmptiesLeavesNoStaleTitles) {
    world.titles.resize(1);
    world.current = 0;
    status->UpdateData();
    EXPECT_EQ(Page().m_List.GetCount(), 1);
    world.titles.clear();
    status->UpdateData();
    EXPECT_EQ(Page().m_List.GetCount(), 0);
    EXPECT_TRUE(Page().m_BtnChange.IsDisabled());
    ui.Click("TitlePage_BtnChange");
    EXPECT_TRUE(world.titleRequests.empty());
}

// ------------------------------------------------------- extended status

std::string ExStatusScheme() {
    // The three pages share one rectangle, so only one may be visible at a time. The labels and
    // buttons are laid out by Grid from the windows' own section names, which keeps the scheme in
    // step with them.
    std::string s = "[Main]\nLeft=520\nTop=50\nWidth=400\nHeight=300\n"
                    "[AttackPage_Main]\nLeft=0\nTop=30\nWidth=400\nHeight=260\n"
                    "[DefendPage_Main]\nLeft=0\nTop=30\nWidth=400\nHeight=260\n"
                    "[OtherPage_Main]\nLeft=0\nTop=30\nWidth=400\nHeight=260\n";
    s += Grid({"AttackPage_Btn", "DefendPage_Btn", "OtherPage_Btn", "CloseBtn"}, 0);
    s += Grid(Sections(KUiExStatus_Attack::kSections), 0);
    s += Grid(Sections(KUiExStatus_Defend::kSections), 0);
    s += Grid(Sections(KUiExStatus_Other::kSections), 0);
    return s;
}

// The records are filled before a window opens, each value differing from its neighbours, so a
// label that reads the wrong field shows a wrong number.
struct ExStatusTest : ::testing::Test {
    ExStatusTest() {
        UiRegisterListedWindows();
        ui.WriteScheme<KUiExStatus>(ExStatusScheme());
        int32_t attack[14];
        // Entry i holds 100 + i, so the label at 13 must read 113. The array is copied as raw
        // bytes because the world hands a page over as a plain block.
        for (int i = 0; i < 14; ++i) attack[i] = 100 + i;
        std::memcpy(world.exPages[0].data(), attack, sizeof(attack));
        int32_t defend[8];
        for (int i = 0; i < 8; ++i) defend[i] = 200 + i;
        std::memcpy(world.exPages[1].data(), defend, sizeof(defend));
        // The groups of 4, 4 and 12 values follow one another in the labels, starting at 0, 4 and
        // 8 and ending at 19. 65535 and 255 would turn into -1 if read as signed 16-bit and 8-bit
        // numbers.
        KUiExStatusOther other{{11, 12, 13, 14}, {65535, 2, 3, 4}, {255, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}};
        std::memcpy(world.exPages[2].data(), &other, sizeof(other));
    }
    UiHarness ui;
    StatusWorldShell world;
};

TEST_F(ExStatusTest, EachPageShowsItsRecordWithPercentWhereDue) {
    KUiExStatus* w = ui.Open<KUiExStatus>();
    ASSERT_NE(w, nullptr);
    const struct {
        KWndText* label;
        const char* text;
    } kShown[] = {
        {&w->m_Attack.m_Values[0], "100%"},  {&w->m_Attack.m_Values[3], "103"}, {&w->m_Attack.m_Values[9], "109"},
        {&w->m_Attack.m_Values[13], "113%"}, {&w->m_Defend.m_Values[0], "200%"}, {&w->m_Defend.m_Values[2], "202"},
        {&w->m_Defend.m_Values[7], "207%"},  {&w->m_Other.m_Values[0], "11"},   {&w->m_Other.m_Values[3], "14%"},
        {&w->m_Other.m_Values[4], "65535"},  {&w->m_Other.m_Values[8], "255"},  {&w->m_Other.m_Values[19], "11"},
    };
    for (const auto& c : kShown) EXPECT_EQ(Text(*c.label), c.text);

    // The player bar's refresh refreshes it: a page the world has no values
    // for keeps its old ones, the others follow.
    world.exAnswer[1] = false;
    // Both records change, but only the attack page is answered, so one label moves to "1%" and
    // the other keeps "200%".
    world.exPages[0][0] = 1;
    world.exPages[1][0] = 1;
    ASSERT_NE(ui.Open<KUiPlayerBar>(), nullptr);
    EXPECT_EQ(Text(w->m_Attack.m_Values[0]), "1%");
    EXPECT_EQ(Text(w->m_Defend.m_Values[0]), "200%");
}

TEST_F(ExStatusTest, PageButtonsShowOnePageAndKeepTheShownOneChecked) {
    KUiExStatus* w = ui.Open<KUiExStatus>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->GetCurrentPage(), 0);
    EXPECT_TRUE(w->m_Attack.IsVisible());
    EXPECT_FALSE(w->m_Other.IsVisible());
    // A click on the page already shown must not release its button.
    ui.Click("AttackPage_Btn");
    EXPECT_TRUE(w->m_AttackBtn.IsButtonChecked());
    EXPECT_TRUE(w->m_Attack.IsVisible());
    ui.Click("OtherPage_Btn");
    EXPECT_EQ(w->GetCurrentPage(), 2);
    EXPECT_TRUE(w->m_OtherBtn.IsButtonChecked());
    EXPECT_FALSE(w->m_AttackBtn.IsButtonChecked());
    EXPECT_FALSE(w->m_Attack.IsVisible());
    EXPECT_TRUE(w->m_Other.IsVisible());
    ui.Click("CloseBtn");
    EXPECT_EQ(KUiExStatus::GetIfVisible(), nullptr);
}

}  // namespace
