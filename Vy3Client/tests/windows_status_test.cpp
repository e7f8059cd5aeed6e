// The character panel and the extended status window on a scripted world:
// the identity, attributes and vitals follow the world (pushed by the player
// bar's tick), the pages switch (the pet page only with a pet), the pet
// switches and the feed box send their requests, the titles are listed,
// previewed and changed, and the extended values come page by page.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "login/KUiRoleNames.h"
#include "net/KLogin.h"
#include "net/KLoginTypes.h"
#include "platform/CRuntime.h"
#include "services/KClientCallback.h"
#include "services/KUiContext.h"
#include "services/UiWindowRegistry.h"
#include "support/services_recording_windows.h"
#include "support/status_world_shell.h"
#include "support/ui_harness.h"
#include "ui/KWndRoot.h"
#include "windows/hud/KUiPlayerBar.h"
#include "windows/status/KUiExStatus.h"
#include "windows/status/KUiStatus.h"

namespace {

// Sections laid out in rows of `perRow` cells of 48 x 16 pixels.
std::string Grid(const std::vector<const char*>& sections, int top, int perRow = 8) {
    std::string out;
    for (size_t i = 0; i < sections.size(); ++i) {
        const int left = static_cast<int>(i % perRow) * 48;
        const int y = top + static_cast<int>(i / perRow) * 18;
        out += std::string("[") + sections[i] + "]\nLeft=" + std::to_string(left) + "\nTop=" + std::to_string(y) +
               "\nWidth=46\nHeight=16\n";
    }
    return out;
}
template <size_t N>
std::vector<const char*> Sections(const char* const (&names)[N]) {
    return std::vector<const char*>(names, names + N);
}

std::string StatusScheme() {
    std::string s =
        "[Main]\nLeft=100\nTop=50\nWidth=400\nHeight=420\n"
        "[StatusPage_Main]\nLeft=0\nTop=40\nWidth=400\nHeight=300\n"
        "[PetPage_Main]\nLeft=0\nTop=40\nWidth=400\nHeight=300\n"
        "[TitlePage_Main]\nLeft=0\nTop=40\nWidth=400\nHeight=300\n";
    s += Grid({"StatusBtn", "PetPage_Btn", "TitlePage_Btn", "MoreAttribPage_Btn", "CloseBtn"}, 0);
    std::vector<const char*> status = {"ImgNormalStatusBG", "StatusPage_BtnLink", "StatusPage_Face"};
    for (const char* v : KUiStatusPage::kSections) status.push_back(v);
    s += Grid(status, 0);
    s += Grid(Sections(KUiStatusPage::kLabelSections), 120);
    std::vector<const char*> pet = {"Pet_TxtPetName", "Pet_ImgPicture", "Pet_ObjBoxFeed", "Pet_BtnAptitudeTip",
                                    "Pet_BtnFeed", "Pet_BtnChangeName", "Pet_BtnLog", "Pet_BtnPickSelect",
                                    "Pet_BtnCleanSelect"};
    for (const char* v : KUiPetPage::kSwitchSections) pet.push_back(v);
    s += Grid(pet, 0);
    s += Grid(Sections(KUiPetPage::kInfoSections), 100);
    s += Grid(Sections(KUiPetPage::kSwitchLabelSections), 160);
    s += Grid({"TitlePage_TxtTitle", "TitlePage_TxtInfo", "TitlePage_TxtEndTime", "TitlePage_BtnShow",
               "TitlePage_BtnHide", "TitlePage_BtnPreShow", "TitlePage_BtnChange", "ScrollTitle"},
              0);
    s += "[TitlePage_ImgTitle]\nLeft=100\nTop=40\nWidth=80\nHeight=20\n";
    s += "[TitlePage_ListTitle]\nLeft=0\nTop=100\nWidth=200\nHeight=100\nFont=12\n";
    return s;
}

std::string Text(const KWndText& text) {
    char buffer[300] = {};
    text.GetText(buffer, sizeof(buffer));
    return buffer;
}

struct StatusTest : ::testing::Test {
    StatusTest() {
        UiRegisterListedWindows();
        ui.WriteScheme<KUiStatus>(StatusScheme());
        std::strcpy(world.basics.szName, "Lan");
        std::strcpy(world.basics.szTitle, "Kiem khach");
        world.basics.byClass = 2;
        world.basics.uId = 4000000000u;
        world.basics.nRankPlace = 0;
    }
    ~StatusTest() override {
        KUiExStatus::CloseWindow(true);
        g_UiContext.ResetModes();
        WndRoot_ClearHeldObject();
    }
    KUiStatus* Open() { return ui.Open<KUiStatus>(); }
    std::string Value(KUiStatusPage::Value v) { return Text(status->m_Status.m_Values[v]); }

    UiHarness ui;
    StatusWorldShell world;
    KUiStatus* status = nullptr;
};

TEST_F(StatusTest, IdentityAndValuesFollowTheWorld) {
    std::strcpy(world.guild.szGuild, "Thien Long");
    world.combat.nLevel = 12;
    world.combat.nStrength = 30;
    world.combat.nEnergy = 7;
    world.combat.nLeftDamage[0] = 15;
    world.combat.nLeftDamage[1] = 9;
    world.combat.nRightDamage[0] = 40;
    world.combat.nRightDamage[1] = 20;
    world.combat.nResist[0] = 25;
    world.combat.nResist[3] = -5;
    world.combat.nDefence = 300;
    world.vitals.nExp = 1234;
    world.vitals.nExpNeeded = 5000;
    world.vitals.byPK = 3;
    world.vitals.nRepute = 88;
    world.vitals.nPower = 1500;
    status = Open();
    ASSERT_NE(status, nullptr);
    ASSERT_NE(ui.Open<KUiPlayerBar>(), nullptr);  // its refresh pushes the values in
    g_Login.SetStatusForTests(LOGIN_S_IN_WORLD);

    const struct {
        KUiStatusPage::Value value;
        const char* text;
    } kShown[] = {
        {KUiStatusPage::Name, "Lan"},          {KUiStatusPage::TxtTitle, "Kiem khach"},
        {KUiStatusPage::Rank, "?"},            {KUiStatusPage::PlayerID, "4000000000"},
        {KUiStatusPage::GuildName, "Thien Long"}, {KUiStatusPage::Level, "12"},
        {KUiStatusPage::Strength, "30"},       {KUiStatusPage::Energy, "7"},
        {KUiStatusPage::Damage, "9-15"},       {KUiStatusPage::DamageRight, "20-40"},
        {KUiStatusPage::IceDef, "25%"},        {KUiStatusPage::EarthDef, "-5%"},
        {KUiStatusPage::Defence, "300"},       {KUiStatusPage::Exp, "1234/5000"},
        {KUiStatusPage::PK, "3"},              {KUiStatusPage::Prestige, "88"},
        {KUiStatusPage::Power, "1500"},
    };
    for (const auto& c : kShown) EXPECT_EQ(Value(c.value), c.text) << KUiStatusPage::kSections[c.value];
    EXPECT_EQ(Value(KUiStatusPage::Faction), GetFactionName(2));
    EXPECT_TRUE(status->m_Status.m_Face.IsDisabled());

    // The bar's tick pushes new values; the identity follows the world's notice.
    world.combat.nLevel = 13;
    world.vitals.nExp = 10;
    world.basics.nRankPlace = 7;
    std::strcpy(world.basics.szName, "Lan2");
    ui.FrameWalk();
    EXPECT_EQ(Value(KUiStatusPage::Level), "13");
    EXPECT_EQ(Value(KUiStatusPage::Exp), "10/5000");
    EXPECT_EQ(Value(KUiStatusPage::Rank), "?") << "the identity waits for the notice";
    ClientCallback().OnCoreNotify(NTF_PLAYER_BASE_CHANGED, 0, 0);
    EXPECT_EQ(Value(KUiStatusPage::Rank), "7");
    EXPECT_EQ(Value(KUiStatusPage::Name), "Lan2");

    // A failed identity query, and a hidden panel, change nothing.
    world.basicsAnswer = false;
    std::strcpy(world.basics.szName, "Other");
    ClientCallback().OnCoreNotify(NTF_PLAYER_BASE_CHANGED, 0, 0);
    EXPECT_EQ(Value(KUiStatusPage::Name), "Lan2");
    KUiStatus::CloseWindow(false);
    world.combat.nLevel = 99;
    ui.FrameWalk();
    EXPECT_EQ(Value(KUiStatusPage::Level), "13");
    g_Login.SetStatusForTests(LOGIN_S_IN_WORLD - 1);
}

TEST_F(StatusTest, LinkButtonPutsTheCharacterIntoTheChatInput) {
    RecordingWindowSet windows({"KUiChatBar"});
    std::string name;
    windows.OnCall("KUiChatBar", "InsertCharLink", [&](intptr_t a, intptr_t) {
        name = reinterpret_cast<const char*>(a);  // lives during the call
        return 1;
    });
    status = Open();
    ui.Click("StatusPage_BtnLink");
    ASSERT_EQ(windows.CallNames(), std::vector<std::string>{"KUiChatBar.InsertCharLink"});
    EXPECT_EQ(name, "Lan");
    EXPECT_EQ(static_cast<uint32_t>(windows.Calls()[0].b), 4000000000u);
}

TEST_F(StatusTest, PagesSwitchAndThePetPageNeedsAPet) {
    RecordingWindowSet windows({"KUiItem"});
    status = Open();
    ASSERT_EQ(status->GetShownPage(), KUiStatus::PageStatus);
    EXPECT_TRUE(status->m_StatusTab.IsButtonChecked());

    ui.Click("PetPage_Btn");
    EXPECT_EQ(status->GetShownPage(), KUiStatus::PageStatus);
    EXPECT_FALSE(status->m_PetTab.IsButtonChecked());
    EXPECT_TRUE(status->m_Status.IsVisible());
    EXPECT_FALSE(windows.Called("KUiItem", "Open"));

    // The extended window closes when another page is chosen.
    ui.Click("MoreAttribPage_Btn");
    ASSERT_NE(KUiExStatus::GetIfVisible(), nullptr);
    world.pet = 1;
    ui.Click("PetPage_Btn");
    EXPECT_EQ(status->GetShownPage(), KUiStatus::PagePet);
    EXPECT_TRUE(status->m_PetTab.IsButtonChecked());
    EXPECT_FALSE(status->m_StatusTab.IsButtonChecked());
    EXPECT_TRUE(status->m_Pet.IsVisible());
    EXPECT_FALSE(status->m_Status.IsVisible());
    EXPECT_FALSE(status->m_MoreAttrib.IsVisible());
    EXPECT_TRUE(windows.Called("KUiItem", "Open")) << "feeding takes items from the bags";
    EXPECT_EQ(KUiExStatus::GetIfVisible(), nullptr);

    ui.Click("TitlePage_Btn");
    EXPECT_EQ(status->GetShownPage(), KUiStatus::PageTitle);
    EXPECT_TRUE(status->m_TitleTab.IsButtonChecked());
    EXPECT_FALSE(status->m_PetTab.IsButtonChecked());
    EXPECT_FALSE(status->m_Pet.IsVisible());
    ui.Click("TitlePage_Btn");
    EXPECT_TRUE(status->m_TitleTab.IsButtonChecked()) << "the page shown stays chosen";

    ui.Click("StatusBtn");
    EXPECT_TRUE(status->m_MoreAttrib.IsVisible());
    ui.Click("MoreAttribPage_Btn");
    ASSERT_NE(KUiExStatus::GetIfVisible(), nullptr);
    ui.Click("MoreAttribPage_Btn");
    EXPECT_EQ(KUiExStatus::GetIfVisible(), nullptr) << "the button toggles the window";
    ui.Click("MoreAttribPage_Btn");
    ui.Click("CloseBtn");
    EXPECT_EQ(KUiStatus::GetIfVisible(), nullptr);
    EXPECT_EQ(KUiExStatus::GetIfVisible(), nullptr) << "closing the panel closes the extended window";
}

TEST_F(StatusTest, PetSwitchesShowTheWorldAndSendTheOppositeValue) {
    world.pet = 1;
    std::strcpy(world.petTexts.szName, "Tieu Ho");
    std::strcpy(world.petTexts.szPicture, "\\spr\\pet\\ho.spr");
    world.petTexts.nPictureX = 5;
    world.petTexts.nPictureY = 8;
    status = Open();
    EXPECT_EQ(Text(status->m_Pet.m_PetName), "Tieu Ho");
    int x = 0, y = 0;
    status->m_Pet.m_Picture.GetPosition(&x, &y);
    EXPECT_EQ(x, -5);
    EXPECT_EQ(y, -8);
    EXPECT_STREQ(status->m_Pet.m_Picture.GetDrawParam().name, "\\spr\\pet\\ho.spr");
    ui.Click("PetPage_Btn");

    world.attrs = {{7, 1}, {9, 1}, {16, 1}};
    ui.FrameWalk();
    for (int i = 0; i < KUiPetPage::kSwitchCount; ++i) {
        const bool on = i == 0 || i == 2;  // the hide box: checked while the pet is not out
        EXPECT_EQ(status->m_Pet.m_Switches[i].IsButtonChecked() != 0, on) << KUiPetPage::kSwitchSections[i];
    }
    world.attrs[16] = 0;
    ui.FrameWalk();
    EXPECT_TRUE(status->m_Pet.m_Switches[KUiPetPage::kHideSwitch].IsButtonChecked());

    // Each switch asks the opposite of the world's value, by its sub-index.
    world.follow = false;
    world.attrs = {{8, 1}};
    for (int i = 0; i < KUiPetPage::kSwitchCount; ++i) {
        world.actions.clear();
        ui.Click(KUiPetPage::kSwitchSections[i]);
        const auto sent = world.Actions(ACT_PARTNER);
        ASSERT_EQ(sent.size(), 1u) << KUiPetPage::kSwitchSections[i];
        EXPECT_EQ(sent[0].a, 7 + i);
        EXPECT_EQ(sent[0].b, i == 1 ? 0 : 1) << KUiPetPage::kSwitchSections[i];
    }
    world.actions.clear();
    ui.Click("Pet_BtnAptitudeTip");
    EXPECT_TRUE(world.Actions(ACT_PARTNER).empty()) << "a tip button is no switch";
}

TEST_F(StatusTest, PetPageOpensItsWindowsAndTheFiltersOnlyWhenTheirFunctionIsOn) {
    RecordingWindowSet windows({"KUiPetChangeName", "KUiPetLogRecord", "KUiPetFilterItem", "KUiPetSellItem", "KUiItem"});
    world.pet = 1;
    status = Open();
    ui.Click("PetPage_Btn");
    windows.Clear();
    ui.Click("Pet_BtnPickSelect");
    ui.Click("Pet_BtnCleanSelect");
    EXPECT_TRUE(windows.Calls().empty());
    world.attrs = {{10, 1}, {11, 2}};
    ui.Click("Pet_BtnPickSelect");
    ui.Click("Pet_BtnCleanSelect");
    ui.Click("Pet_BtnChangeName");
    ui.Click("Pet_BtnLog");
    EXPECT_EQ(windows.CallNames(), (std::vector<std::string>{"KUiPetFilterItem.Open", "KUiPetSellItem.Open",
                                                              "KUiPetChangeName.Open", "KUiPetLogRecord.Open"}));
    EXPECT_EQ(windows.Calls()[3].a, 0) << "the log opens on pad 0";
}

TEST_F(StatusTest, FeedBoxShowsTheHandsItemAndFeedingSendsIt) {
    RecordingWindowSet windows({"KUiItem"});
    windows.SetVisible("KUiItem", true);
    world.pet = 1;
    status = Open();
    ui.Click("PetPage_Btn");
    windows.Clear();

    ui.Click("Pet_BtnFeed");
    EXPECT_TRUE(world.feeds.empty()) << "an empty box feeds nothing";

    // While a mode that forbids placing is in force the box takes nothing.
    const KUiObjectDesc item{UOD_ITEM, 77, 2, 3, 1, 2, 5};
    WndRoot_StartHoldObject(&item, nullptr);
    int mode = 0;
    g_UiContext.BeginMode(0x1, &mode);
    ui.Click("Pet_ObjBoxFeed");
    KUiObjectDesc shown{};
    EXPECT_FALSE(status->m_Pet.m_FeedBox.GetObject(&shown));
    g_UiContext.EndMode(&mode);

    ui.Click("Pet_ObjBoxFeed");
    ASSERT_TRUE(status->m_Pet.m_FeedBox.GetObject(&shown));
    EXPECT_EQ(shown.nKind, UOD_ITEM);
    EXPECT_EQ(shown.nIndex, 77);
    ASSERT_EQ(world.Actions(ACT_CLEAR_HAND_ITEM).size(), 1u) << "the item goes back to its place";
    EXPECT_EQ(world.Actions(ACT_CLEAR_HAND_ITEM)[0].a, 3);
    EXPECT_TRUE(windows.Called("KUiItem", "UpdateMoney"));

    ui.Click("Pet_BtnFeed");
    ASSERT_EQ(world.feeds.size(), 1u);
    const KUiObjectDesc& fed = world.feeds[0];
    EXPECT_EQ(fed.nKind, UOD_ITEM);
    EXPECT_EQ(fed.nIndex, 77);
    EXPECT_EQ(fed.nX, 0);
    EXPECT_EQ(fed.nWidth, 1);
    EXPECT_EQ(fed.nHeight, 2);
    EXPECT_EQ(fed.nPlace, 4);

    // Something else in the hand is dropped from it; a bag removal empties the box.
    WndRoot_ClearHeldObject();
    const KUiObjectDesc skill{UOD_SKILL_20004, 5, 0, 0, 1, 1, 23};
    WndRoot_StartHoldObject(&skill, nullptr);
    ui.Click("Pet_ObjBoxFeed");
    EXPECT_FALSE(WndRoot_GetHeldObject(nullptr));
    ASSERT_TRUE(status->m_Pet.m_FeedBox.GetObject(&shown));
    EXPECT_EQ(shown.nIndex, 77);
    UiWindowCall(UIOP(KUiStatus, UpdateItem), reinterpret_cast<intptr_t>(&item));
    EXPECT_FALSE(status->m_Pet.m_FeedBox.GetObject(&shown));
}

struct TitleTest : StatusTest {
    TitleTest() {
        ui.shell.AddImage("\\spr\\title\\hero.spr", 40, 10, 4, 100);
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
    ASSERT_TRUE(plat::LocalTime(1700000000, &local));
    char end[32];
    std::snprintf(end, sizeof(end), "%02d:%02d %02d/%02d/%d", local.tm_hour, local.tm_min, local.tm_mday,
                  local.tm_mon + 1, local.tm_year + 1900);
    EXPECT_EQ(Text(Page().m_TxtEndTime), end);
    EXPECT_FALSE(Page().m_BtnHide.IsDisabled());
    EXPECT_TRUE(Page().m_BtnShow.IsDisabled());

    const struct {
        int index;
        bool offered;
    } kSelections[] = {{1, false}, {0, true}, {2, true}, {-1, false}};
    for (const auto& c : kSelections) {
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
    EXPECT_EQ(x, 100 + 80 / 2 - 40 / 2);
    EXPECT_EQ(y, 40 + 20 / 2 - 10 / 2);
    EXPECT_EQ(Text(Page().m_TxtEndTime), "N/A");
    EXPECT_TRUE(world.titleRequests.empty()) << "a preview asks nothing";

    ui.Click("TitlePage_BtnChange");
    EXPECT_EQ(world.titleRequests, (std::vector<std::pair<int, int>>{{3, 30}}));

    // The world's notice shows the new current title.
    world.current = 2;
    ClientCallback().OnCoreNotify(NTF_TITLE, 0, 0);
    EXPECT_EQ(Text(Page().m_TxtTitle), "Ke lang thang");
    EXPECT_FALSE(Page().m_ImgTitle.IsVisible());
    world.current = -1;
    ClientCallback().OnCoreNotify(NTF_TITLE, 0, 0);
    EXPECT_FALSE(Page().m_TxtTitle.IsVisible());
    EXPECT_TRUE(Page().m_BtnHide.IsDisabled());
}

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

struct ExStatusTest : ::testing::Test {
    ExStatusTest() {
        UiRegisterListedWindows();
        ui.WriteScheme<KUiExStatus>(ExStatusScheme());
        int32_t attack[14];
        for (int i = 0; i < 14; ++i) attack[i] = 100 + i;
        std::memcpy(world.exPages[0].data(), attack, sizeof(attack));
        int32_t defend[8];
        for (int i = 0; i < 8; ++i) defend[i] = 200 + i;
        std::memcpy(world.exPages[1].data(), defend, sizeof(defend));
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

    // A page the world has no values for keeps its old ones; the others follow.
    world.exAnswer[1] = false;
    world.exPages[0][0] = 1;
    world.exPages[1][0] = 1;
    UiWindowCallIfVisible(UIOP(KUiExStatus, UpdateData));
    EXPECT_EQ(Text(w->m_Attack.m_Values[0]), "1%");
    EXPECT_EQ(Text(w->m_Defend.m_Values[0]), "200%");
}

TEST_F(ExStatusTest, PageButtonsShowOnePageAndKeepTheShownOneChecked) {
    KUiExStatus* w = ui.Open<KUiExStatus>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->GetCurrentPage(), 0);
    EXPECT_TRUE(w->m_Attack.IsVisible());
    EXPECT_FALSE(w->m_Other.IsVisible());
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
