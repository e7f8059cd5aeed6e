// The character panel on a scripted world: the identity, attributes and
// vitals follow the world (pushed by the player bar's tick), the pages
// switch (the pet page only with a pet), the pet switches and the feed box
// send their requests.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "windows/KUiRoleNames.h"
#include "net/KLogin.h"
#include "net/KLoginTypes.h"
#include "services/KClientCallback.h"
#include "services/UiObjectCells.h"
#include "support/services_recording_windows.h"
#include "support/status_test_support.h"
#include "windows/hud/KUiPlayerBar.h"

namespace {

// Two paths feed the panel. Level, experience and the other figures are pulled in by the player
// bar's frame tick, while name and rank wait for the world's notice. The test changes both kinds
// at once to show which path carries which.
TEST_F(StatusTest, IdentityAndValuesFollowTheWorld) {
    std::strcpy(world.guild.szGuild, "Thien Long");
    world.combat.nLevel = 12;
    world.combat.nStrength = 30;
    world.combat.nEnergy = 7;
    // A damage pair reads low-high whichever value comes first.
    world.combat.nLeftDamage[0] = 15;
    world.combat.nLeftDamage[1] = 9;
    world.combat.nRightDamage[0] = 20;
    world.combat.nRightDamage[1] = 40;
    // The first resistance shows as IceDef and the fourth as EarthDef. The negative one checks
    // that the sign survives in front of the percent sign: -5 becomes "-5%".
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
    // The login state belongs to App() and outlasts the test, so the last line moves it off the
    // in-world value again.
    App().Login().SetStatusForTests(LOGIN_S_IN_WORLD);

    // The number 4000000000 is above 2147483647, so it reads correctly only when treated as
    // unsigned. Rank shows "?" as long as the world has given no place.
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
    // The section name is added to the message, since a bare mismatch in a loop would not tell
    // which label failed.
    for (const auto& c : kShown) EXPECT_EQ(Value(c.value), c.text) << KUiStatusPage::kSections[c.value];
    // The expected text is looked up from faction number 2, so the test checks the mapping and
    // does not depend on the wording of the table.
    EXPECT_EQ(Value(KUiStatusPage::Faction), GetFactionName(2));
    EXPECT_TRUE(status->m_Status.m_Face.IsDisabled());

    // The bar's tick pushes new values; the identity follows the world's notice.
    world.combat.nLevel = 13;
    world.vitals.nExp = 10;
    world.basics.nRankPlace = 7;
    std::strcpy(world.basics.szName, "Lan2");
    // One frame walk is enough: the level goes from 12 to 13 and the experience from 1234/5000 to
    // 10/5000, with the needed amount unchanged.
    ui.FrameWalk();
    EXPECT_EQ(Value(KUiStatusPage::Level), "13");
    EXPECT_EQ(Value(KUiStatusPage::Exp), "10/5000");
    EXPECT_EQ(Value(KUiStatusPage::Rank), "?") << "the identity waits for the notice";
    // The notice carries no data in its arguments; the panel asks the world again for the name and
    // the rank.
    ClientCallback().OnCoreNotify(NTF_PLAYER_BASE_CHANGED, 0, 0);
    EXPECT_EQ(Value(KUiStatusPage::Rank), "7");
    EXPECT_EQ(Value(KUiStatusPage::Name), "Lan2");

    // A failed identity query, and a hidden panel, change nothing.
    world.basicsAnswer = false;
    std::strcpy(world.basics.szName, "Other");
    ClientCallback().OnCoreNotify(NTF_PLAYER_BASE_CHANGED, 0, 0);
    EXPECT_EQ(Value(KUiStatusPage::Name), "Lan2");
    // Hidden, not destroyed, so its labels can still be read. The tick passes it by: level 99
    // never reaches the label, which keeps 13.
    KUiStatus::CloseWindow(false);
    world.combat.nLevel = 99;
    ui.FrameWalk();
    EXPECT_EQ(Value(KUiStatusPage::Level), "13");
    App().Login().SetStatusForTests(LOGIN_S_IN_WORLD - 1);
}

TEST_F(StatusTest, LinkButtonPutsTheCharacterIntoTheChatInput) {
    // The recording set takes the place of the named window and notes the calls made to it, so the
    // test needs no real chat bar.
    RecordingWindowSet windows({"KUiChatBar"});
    std::string name;
    windows.OnCall("KUiChatBar", "InsertCharLink", [&](intptr_t a, intptr_t) {
        // The text is copied inside the handler; keeping the pointer would leave it dangling once
        // the call returns.
        name = reinterpret_cast<const char*>(a);  // lives during the call
        return 1;
    });
    status = Open();
    ui.Click("StatusPage_BtnLink");
    ASSERT_EQ(windows.CallNames(), std::vector<std::string>{"KUiChatBar.InsertCharLink"});
    EXPECT_EQ(name, "Lan");
    // The cast to 32 unsigned bits gives the same number whatever the width of intptr_t. Read as a
    // signed 32-bit value the id would be -294967296.
    EXPECT_EQ(static_cast<uint32_t>(windows.Calls()[0].b), 4000000000u);
}

// The order of clicks matters, as each step starts from the page left by the one before. The
// world's pet flag is read at the click, so setting it halfway is enough to unlock the page.
TEST_F(StatusTest, PagesSwitchAndThePetPageNeedsAPet) {
    RecordingWindowSet windows({"KUiItem"});
    status = Open();
    ASSERT_EQ(status->GetShownPage(), KUiStatus::PageStatus);
    EXPECT_TRUE(status->m_StatusTab.IsButtonChecked());

    // A refused click must undo nothing and leave nothing behind: the old page stays, the tab does
    // not remain pressed and the item window is not opened.
    ui.Click("PetPage_Btn");
    EXPECT_EQ(status->GetShownPage(), KUiStatus::PageStatus);
    EXPECT_FALSE(status->m_PetTab.IsButtonChecked());
    EXPECT_TRUE(status->m_Status.IsVisible());
    EXPECT_FALSE(windows.Called("KUiItem", "Open"));

    // The extended window closes when another page is chosen.
    ui.Click("MoreAttribPage_Btn");
    // The extended window has to be open before the page changes, or its absence afterwards would
    // prove nothing.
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
    // A second click on a chosen tab could release it like a check box; the panel keeps it pressed
    // so that one tab is marked at all times.
    ui.Click("TitlePage_Btn");
    EXPECT_TRUE(status->m_TitleTab.IsButtonChecked()) << "the page shown stays chosen";

    // Back to the status page first, since the button for the extended window is visible only
    // there.
    ui.Click("StatusBtn");
    EXPECT_TRUE(status->m_MoreAttrib.IsVisible());
    ui.Click("MoreAttribPage_Btn");
    ASSERT_NE(KUiExStatus::GetIfVisible(), nullptr);
    ui.Click("MoreAttribPage_Btn");
    EXPECT_EQ(KUiExStatus::GetIfVisible(), nullptr) << "the button toggles the window";
    // The window was just toggled off, so it is opened once more to give the closing of the panel
    // something to take with it.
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
    // The picture is moved by the negated offset: 5 and 8 from the world put it at -5 and -8.
    EXPECT_EQ(x, -5);
    EXPECT_EQ(y, -8);
    EXPECT_STREQ(status->m_Pet.m_Picture.GetDrawParam().name, "\\spr\\pet\\ho.spr");
    ui.Click("PetPage_Btn");

    // A switch reads the attribute numbered 7 plus its index, so 7 and 9 light switches 0 and 2.
    // Attribute 16 belongs to the hide box, which is inverted: 1 leaves it unchecked.
    world.attrs = {{7, 1}, {9, 1}, {16, 1}};
    ui.FrameWalk();
    for (int i = 0; i < KUiPetPage::kSwitchCount; ++i) {
        const bool on = i == 0 || i == 2;  // the hide box: checked while the pet is not out
        EXPECT_EQ(status->m_Pet.m_Switches[i].IsButtonChecked() != 0, on) << KUiPetPage::kSwitchSections[i];
    }
    // The inverse of the case above: 0 checks the hide box.
    world.attrs[16] = 0;
    ui.FrameWalk();
    EXPECT_TRUE(status->m_Pet.m_Switches[KUiPetPage::kHideSwitch].IsButtonChecked());

    // Each switch asks the opposite of the world's value, by its sub-index.
    world.follow = false;
    world.attrs = {{8, 1}};
    for (int i = 0; i < KUiPetPage::kSwitchCount; ++i) {
        // Cleared on each round, so the count of one speaks for this click alone.
        world.actions.clear();
        ui.Click(KUiPetPage::kSwitchSections[i]);
        const auto sent = world.Actions(ACT_PARTNER);
        ASSERT_EQ(sent.size(), 1u) << KUiPetPage::kSwitchSections[i];
        EXPECT_EQ(sent[0].a, 7 + i);
        // Only attribute 8 is on, which is switch 1, so that click asks for 0 and the others ask
        // for 1. For the hide box too, the request follows the world's value and not the check
        // mark.
        EXPECT_EQ(sent[0].b, i == 1 ? 0 : 1) << KUiPetPage::kSwitchSections[i];
    }
    world.actions.clear();
    ui.Click("Pet_BtnAptitudeTip");
    EXPECT_TRUE(world.Actions(ACT_PARTNER).empty()) << "a tip button is no switch";
}

// The pet page shows the pet's figures as the world gives them (its level,
// its health of 100 and spirit of 300, as its bar counts them) and follows
// them tick by tick; a world that gives none leaves them as they were.
TEST_F(StatusTest, PetPageShowsTheFiguresTheWorldGivesOfThePet) {
    world.pet = 1;
    world.hasPartner = true;
    world.partner.nLevel = 5;
    // Health comes in units of 3600, so 360000 shows as 100. Spirit is the low 16 bits of the
    // second number: 7 << 16 with 250 is 459002, of which 250 is shown and the 7 above is left
    // out.
    world.partnerLevel = {100 * 3600, (7 << 16) | 250};
    status = Open();
    ui.Click("PetPage_Btn");
    ui.FrameWalk();
    // The labels lie in pairs, with the value at the odd place, so figure f is found at 2 * f + 1.
    const auto figure = [&](KUiPetPage::Figure f) { return Text(status->m_Pet.m_Figures[2 * f + 1]); };
    EXPECT_EQ(figure(KUiPetPage::FigureLevel), "5");
    EXPECT_EQ(figure(KUiPetPage::FigureHealth), "100/100");
    EXPECT_EQ(figure(KUiPetPage::FigureSpirit), "250/300");
    world.partner.nLevel = 6;
    // The division drops the remainder: 3599 / 3600 is 0, so one short of a full unit shows no
    // health.
    world.partnerLevel = {3599, 5};
    ui.FrameWalk();
    EXPECT_EQ(figure(KUiPetPage::FigureLevel), "6");
    EXPECT_EQ(figure(KUiPetPage::FigureHealth), "0/100");
    EXPECT_EQ(figure(KUiPetPage::FigureSpirit), "5/300");
    // Both answers are withdrawn, since the level and the other two figures come from separate
    // queries. The old texts stay.
    world.hasPartner = false;
    world.partnerLevelAnswer = false;
    ui.FrameWalk();
    EXPECT_EQ(figure(KUiPetPage::FigureLevel), "6");
    EXPECT_EQ(figure(KUiPetPage::FigureHealth), "0/100");
}

TEST_F(StatusTest, PetPageOpensItsWindowsAndTheFiltersOnlyWhenTheirFunctionIsOn) {
    RecordingWindowSet windows({"KUiPetChangeName", "KUiPetLogRecord", "KUiPetFilterItem", "KUiPetSellItem", "KUiItem"});
    world.pet = 1;
    status = Open();
    ui.Click("PetPage_Btn");
    // Showing the pet page already opened the item window; that call is cleared so that the empty
    // list below speaks for the two filter buttons.
    windows.Clear();
    ui.Click("Pet_BtnPickSelect");
    ui.Click("Pet_BtnCleanSelect");
    EXPECT_TRUE(windows.Calls().empty());
    // Attribute 10 opens the pick filter and 11 the clean one. The value 2 counts as on, so the
    // test is for non-zero and not for exactly 1. The two windows below need no attribute.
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
    // Drops the calls made while the page opened, so the money update found later comes from
    // placing the item.
    windows.Clear();

    ui.Click("Pet_BtnFeed");
    EXPECT_TRUE(world.feeds.empty()) << "an empty box feeds nothing";

    // While a mode that forbids placing is in force the box takes nothing.
    const KUiObjectDesc item{UOD_ITEM, 77, 2, 3, 1, 2, 5};
    UiStartHoldObject(&item, nullptr);
    int mode = 0;
    // The mode is ended through the same variable it was begun with. The item stays in the hand
    // throughout, so the same click works once the mode is gone.
    App().UiContext().BeginMode(0x1, &mode);
    ui.Click("Pet_ObjBoxFeed");
    KUiObjectDesc shown{};
    EXPECT_FALSE(UiGetObject(status->m_Pet.m_FeedBox, &shown));
    App().UiContext().EndMode(&mode);

    ui.Click("Pet_ObjBoxFeed");
    // The box keeps its own note of the item while the item itself returns to the bag, so the hand
    // is free again before feeding.
    ASSERT_TRUE(UiGetObject(status->m_Pet.m_FeedBox, &shown));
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
    // The request describes the item as it lies in the feed box: column 0 instead of 2 and place 4
    // instead of 5. Kind, index and the size of 1 by 2 are kept.
    EXPECT_EQ(fed.nX, 0);
    EXPECT_EQ(fed.nWidth, 1);
    EXPECT_EQ(fed.nHeight, 2);
    EXPECT_EQ(fed.nPlace, 4);

    // Something else in the hand is dropped from it; a bag removal empties the box.
    WndRoot_ClearHeldObject();
    const KUiObjectDesc skill{UOD_SKILL_20004, 5, 0, 0, 1, 1, 23};
    UiStartHoldObject(&skill, nullptr);
    ui.Click("Pet_ObjBoxFeed");
    // The skill leaves the hand but does not replace what the box shows, which is still item 77.
    EXPECT_FALSE(UiGetHeldObject(nullptr));
    ASSERT_TRUE(UiGetObject(status->m_Pet.m_FeedBox, &shown));
    EXPECT_EQ(shown.nIndex, 77);
    // The call passes the address of the removed item, which has to live until it returns. It is
    // the item in the box, so the box lets go of it and cannot feed something that has left the
    // bag.
    UiWindowCall(UIOP(KUiStatus, UpdateItem), reinterpret_cast<intptr_t>(&item));
    EXPECT_FALSE(UiGetObject(status->m_Pet.m_FeedBox, &shown));
}

}  // namespace
