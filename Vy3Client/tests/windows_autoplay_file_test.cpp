// The player's auto-play settings file: what a load pushes to the world,
// what a save writes, the same settings after a later run of the program
// (windows and world made anew over the same folder), hostile values
// clamped, and the pet's two filters with their section.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "windows/dialogs/KUiMsgBox.h"
#include "services/KClientCallback.h"
#include "support/autoplay_test_support.h"

namespace {

// A file with a value other than the default for every key.
constexpr const char* kEverything =
    "[Pet]\nPickFlag=129\nFilterEquip=5\nFilterReqLevel=80\nFilterOptionCount=3\n"
    "[Restore]\nUseMed=0\nHPScroll=40\nMPScroll=70\nUseHP=0\nUseMP=0\nTownPortal=1\nHPTownPortal=300\n"
    "MPTownPortal=200\nNoHPTownPortal=1\nNoMPTownPortal=1\nCellTownPortal=4\nDurTownPortal=2\nAutoRevival=1\n"
    "[Fight]\nAutoFight=0\nActiveRadius=1500\nNeedAtkRadius=1\nAttackRadius=300\nRightHand=1\nIgnoreBoss=0\n"
    "PlayerKiller=0\nAtkPlayer=0\nAtkNpc=0\nAtkSeries=1\nPrioritySeries=3\nKeepRange=1\nUseHeal=1\n"
    "UseHealValue=70\nUseHeal4Team=1\nUseHeal4Pet=1\n"
    "[Support]\nFollow=1\nFollowName=Lan\nFollowRange=120\nMovePos=1\nMovePosRange=900\nMovePosSubWorld=11\n"
    "MovePos1=2560,5120\nMovePos2=3000,6000\nMovePos3=0,0\nDoAssistSkill=1\nAssistSkill1=21\nAssistSkill3=23\n"
    "CreateTeam=1\nRefuseTeam=1\n"
    "[ItemBag]\nLockThownAway=1\n"
    "[Other]\nDoComboSkill=1\nComboSkill2=32\nComboSkill4=34\n"
    "[Main]\nAIState=1\n";

using AutoPlayFileTest = AutoPlayTest;

TEST_F(AutoPlayFileTest, ALoadPushesEveryOptionAsTheFileHoldsIt) {
    EnterGame();
    LoadFile(kEverything);
    const struct {
        int option;
        int value;
    } kPushed[] = {
        {2, 0}, {3, 0}, {4, 400}, {5, 0}, {6, 420}, {7, 0}, {8, 1500}, {9, 1}, {10, 300}, {11, 1}, {12, 0},
        {13, 0}, {14, 0}, {15, 1}, {16, 3}, {17, 0}, {23, 1}, {24, 1}, {25, 1}, {26, 300}, {27, 200}, {28, 4},
        {29, 2}, {30, 1}, {31, 1}, {34, 1}, {35, 1}, {37, 120}, {39, 129}, {40, 5}, {41, 80}, {42, 3}, {44, 1},
        {46, 1}, {47, 1}, {48, 1}, {49, 70}, {50, 1},
    };
    for (const auto& c : kPushed) EXPECT_EQ(world.Option(c.option), c.value) << "option " << c.option;
    EXPECT_EQ(world.followName, "Lan");
    const autoai::MoveTarget move{1, 900, 11, {{2560, 5120}, {3000, 6000}, {0, 0}}};
    EXPECT_EQ(std::memcmp(&world.move, &move, sizeof(move)), 0);
    EXPECT_EQ((world.skills[{autoai::SET_ASSIST_SKILL, 0}]), 21);
    EXPECT_EQ((world.skills[{autoai::SET_ASSIST_SKILL, 2}]), 23);
    EXPECT_EQ(world.skills.count({autoai::SET_ASSIST_SKILL, 1}), 0u);  // an empty box pushes nothing
    EXPECT_EQ((world.skills[{autoai::SET_COMBO_SKILL, 1}]), 32);
    EXPECT_EQ((world.skills[{autoai::SET_COMBO_SKILL, 3}]), 34);
    EXPECT_EQ(world.dropLock, 1);
    // Auto-play was running at the save: the sync after the load starts it, once.
    EXPECT_EQ(world.Option(autoai::SET_RUN), 0);
    KUiAutoAI::SyncState();
    EXPECT_EQ(world.Option(autoai::SET_RUN), 1);
    world.options[autoai::SET_RUN] = 0;
    KUiAutoAI::SyncState();
    EXPECT_EQ(world.Option(autoai::SET_RUN), 0);

    KUiAutoAI* w = KUiAutoAI::Existing();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->IsVisible());
    EXPECT_EQ(w->m_Restore.m_HPScroll.GetScrollPos(), 40);
    EXPECT_STREQ(w->m_Fight.m_SeriesName.GetTextPtr(), "D\xDE nh\xA9n ");
    EXPECT_TRUE(w->m_Fight.m_KeepRange.IsButtonChecked());
    EXPECT_EQ(w->m_Support.m_MovePosList.GetCount(), 2);
    EXPECT_TRUE(KUiPetFilterItem::Existing()->m_Ignore[0].IsButtonChecked());
    EXPECT_TRUE(KUiPetFilterItem::Existing()->m_Ignore[7].IsButtonChecked());
    EXPECT_FALSE(KUiPetFilterItem::Existing()->m_Ignore[1].IsButtonChecked());
}

TEST_F(AutoPlayFileTest, AMissingFileGivesTheDefaults) {
    EnterGame();
    App().UiContext().LoadAutoPlaySettings();
    const struct {
        int option;
        int value;
    } kDefaults[] = {
        {2, 1}, {3, 1}, {4, 500}, {5, 1}, {6, 300}, {7, 1}, {8, 2000}, {10, 75}, {12, 1}, {13, 1}, {14, 1},
        {16, 1}, {17, 1}, {37, 300}, {39, 0}, {40, 1}, {41, 0}, {42, 0}, {49, 50}, {50, 0},
    };
    for (const auto& c : kDefaults) EXPECT_EQ(world.Option(c.option), c.value) << "option " << c.option;
    EXPECT_EQ(world.move.range, 2000);
    EXPECT_TRUE(world.skills.empty());
    EXPECT_FALSE(KUiPetSellItem::Existing()->m_KeepWhite.IsButtonChecked());
    EXPECT_FALSE(KUiPetSellItem::Existing()->m_KeepBlue.IsButtonChecked());
}

TEST_F(AutoPlayFileTest, SettingsComeBackUnchangedInTheNextRun) {
    std::string first;
    AutoPlayWorldShell lastWorld;  // the world as the first run left it
    {
        AutoPlayWorldShell run;
        run.basics = world.basics;
        run.basics.byClass = 2;  // all three assist boxes
        run.vitals = world.vitals;
        run.rightSkills = {AutoPlayWorldShell::Skill(21, 0), AutoPlayWorldShell::Skill(23, 0)};
        EnterGame();
        LoadFile(kEverything);
        // The player changes a little on each page, then the settings are saved.
        KUiAutoAI* w = OpenShown();
        ASSERT_NE(w, nullptr);
        TypeInto("RestoreHPEdit", "730");
        ui.Click("BtnFightTab");
        ui.Click("BtnAutoFight");
        TypeInto("EdtAtkRadius", "450");
        ui.Click("BtnSupportTab");
        ui.RightClick("AssistBox_2");
        run.position[0] = 7680;
        run.position[1] = 15360;
        ui.Click("BtnAddMovePos");
        ui.Click("BtnActive");
        first = SaveFile();
        lastWorld.options = run.options;
        lastWorld.followName = run.followName;
        lastWorld.skills = run.skills;
        lastWorld.move = run.move;
        lastWorld.dropLock = run.dropLock;
        CloseAll();
        ui.FrameWalk();
    }
    ASSERT_NE(first.find("HPScroll=73"), std::string::npos) << first;
    ASSERT_NE(first.find("MovePos3=7680,15360"), std::string::npos) << first;
    ASSERT_EQ(first.find("AssistSkill3"), std::string::npos) << first;

    // The next run: a new world and new windows over the same folder.
    AutoPlayWorldShell run;
    run.basics = world.basics;
    run.basics.byClass = 2;
    run.vitals = world.vitals;
    EnterGame();
    App().UiContext().LoadAutoPlaySettings();
    KUiAutoAI::SyncState();
    // Assist skill 3 was emptied; the rest is as the first world had it.
    lastWorld.skills.erase({autoai::SET_ASSIST_SKILL, 2});
    EXPECT_TRUE(run.SameState(lastWorld));
    for (const auto& [option, value] : lastWorld.options) EXPECT_EQ(run.Option(option), value) << "option " << option;
    EXPECT_EQ(SaveFile(), first);  // nothing drifts from run to run
    for (const auto& beside : std::filesystem::directory_iterator(ui.game.PathOf(FilePath()).parent_path()))
        EXPECT_NE(beside.path().extension(), ".tmp") << beside.path();  // no temporary left
    struct stat info {};
    ASSERT_EQ(stat(ui.game.PathOf(FilePath()).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(AutoPlayFileTest, HostileValuesAreClampedBeforeTheyReachTheWorld) {
    world.basics.byClass = 2;
    EnterGame();
    const std::string longName(60, 'x');
    LoadFile("[Restore]\nHPScroll=250\nMPScroll=-9\nHPTownPortal=99999\nCellTownPortal=-3\nUseMed=7\n"
             "[Fight]\nActiveRadius=5000\nAttackRadius=-7\nUseHealValue=1000\nPrioritySeries=4\nKeepRange=9\n"
             "[Support]\nFollowRange=99999\nMovePosRange=99999\nMovePos=5\nMovePos1=-5,100\n"
             "MovePos2=300,600\nFollowName=" + longName + "\nAssistSkill1=-4\nAssistSkill2=7\nAssistSkill3=7\n"
             "[Pet]\nPickFlag=511\nFilterEquip=255\nFilterReqLevel=300\nFilterOptionCount=-1\n");
    const struct {
        int option;
        int value;
    } kClamped[] = {
        {2, 1}, {4, 1000}, {6, 0}, {26, 1000}, {28, 0}, {8, 2000}, {10, 0}, {49, 100}, {17, 0}, {37, 300},
        {39, 0xFF}, {40, 7}, {41, 200}, {42, 0},
    };
    for (const auto& c : kClamped) EXPECT_EQ(world.Option(c.option), c.value) << "option " << c.option;
    EXPECT_EQ(world.Sets(autoai::SET_PRIORITY_SERIES).size(), 0u);
    EXPECT_EQ(world.followName, std::string(31, 'x'));
    // The bad first point is dropped and the second moves up.
    const autoai::MoveTarget move{1, 2000, 0, {{300, 600}, {0, 0}, {0, 0}}};
    EXPECT_EQ(std::memcmp(&world.move, &move, sizeof(move)), 0);
    EXPECT_EQ((world.skills[{autoai::SET_ASSIST_SKILL, 1}]), 7);
    EXPECT_EQ(world.skills.count({autoai::SET_ASSIST_SKILL, 0}), 0u);
    EXPECT_EQ(world.skills.count({autoai::SET_ASSIST_SKILL, 2}), 0u);  // twice the same skill
    CloseInformation();

    // The save writes what was clamped, never the hostile value back; the
    // saved file loads to the same world.
    const std::string saved = SaveFile();
    for (const char* hostile : {"HPScroll=250", "MPScroll=-9", "HPTownPortal=99999", "CellTownPortal=-3", "UseMed=7",
                                "ActiveRadius=5000", "AttackRadius=-7", "UseHealValue=1000", "PrioritySeries=4",
                                "KeepRange=9", "FollowRange=99999", "MovePosRange=99999", "MovePos=5",
                                "MovePos1=-5,100", "AssistSkill1=-4", "PickFlag=511", "FilterEquip=255",
                                "FilterReqLevel=300", "FilterOptionCount=-1"}) {
        const size_t at = saved.find(std::string("\n") + hostile);
        EXPECT_TRUE(at == std::string::npos || std::isdigit(static_cast<unsigned char>(saved[at + 1 + std::strlen(hostile)])))
            << hostile << " in\n" << saved;
    }
    world.options.clear();
    LoadFile(saved);
    for (const auto& c : kClamped) EXPECT_EQ(world.Option(c.option), c.value) << "option " << c.option << " reloaded";
    CloseInformation();
}

// The pet comes after the game's entry, so its filter windows are not there
// for the load: the load makes them (hidden), the filters reach the world
// and the save keeps them; the windows still open only for a pet.
TEST_F(AutoPlayFileTest, ThePetFiltersAreKeptWithoutAPetAtTheGamesEntry) {
    world.pet = 0;
    EnterGame();
    EXPECT_EQ(KUiPetFilterItem::Existing(), nullptr);
    LoadFile("[Pet]\nPickFlag=3\nFilterEquip=5\nFilterReqLevel=80\nFilterOptionCount=2\n"
             "[Fight]\nAttackRadius=100\n");
    const struct {
        int option, value;
    } kPushed[] = {{autoai::SET_PICK_FLAG, 3}, {autoai::SET_KEEP_FILTER, 5}, {autoai::SET_REQ_LEVEL, 80},
                   {autoai::SET_OPTION_COUNT, 2}};
    for (const auto& c : kPushed) EXPECT_EQ(world.Option(c.option), c.value) << "option " << c.option;
    EXPECT_EQ(KUiPetFilterItem::GetIfVisible(), nullptr);
    EXPECT_EQ(KUiPetSellItem::GetIfVisible(), nullptr);
    const std::string saved = SaveFile();
    for (const char* key : {"PickFlag=3", "FilterEquip=5", "FilterReqLevel=80", "FilterOptionCount=2", "AttackRadius=100"})
        EXPECT_NE(saved.find(key), std::string::npos) << key << " in\n" << saved;
    EXPECT_EQ(KUiPetFilterItem::OpenWindow(), nullptr);
    EXPECT_EQ(KUiPetSellItem::OpenWindow(), nullptr);
    world.pet = 1;
    KUiPetFilterItem* pick = KUiPetFilterItem::OpenWindow();
    ASSERT_NE(pick, nullptr);
    EXPECT_TRUE(pick->m_Ignore[0].IsButtonChecked());
    EXPECT_TRUE(pick->m_Ignore[1].IsButtonChecked());
    EXPECT_FALSE(pick->m_Ignore[2].IsButtonChecked());

    App().UiContext().ClosePlayer();  // no player: the save does nothing and succeeds
    EXPECT_EQ(App().UiContext().SaveAutoPlaySettings(), 1);
}

TEST_F(AutoPlayFileTest, ThePetFiltersChangeTheirBitsAndNumbers) {
    // A new character's settings read, as in the world before the player
    // can open the filters: saves write them from then on.
    ASSERT_EQ(App().UiContext().LoadAutoPlaySettings(), 1);
    KUiPetFilterItem* pick = ui.Open<KUiPetFilterItem>();
    ASSERT_NE(pick, nullptr);
    world.options[autoai::SET_PICK_FLAG] = 0x81;
    ui.Click("BtnIgnoreGreen");
    EXPECT_EQ(world.Option(autoai::SET_PICK_FLAG), 0x85);
    ui.Click("BtnIgnoreGreen");
    EXPECT_EQ(world.Option(autoai::SET_PICK_FLAG), 0x81);
    ui.Click("BtnConfirm");
    EXPECT_EQ(KUiPetFilterItem::GetIfVisible(), nullptr);
    int32_t rect[4] = {};
    ui.Open<KUiPetFilterItem>();
    ASSERT_EQ(UiWindowCall(UIOP(KUiPetFilterItem, GetRect), reinterpret_cast<intptr_t>(rect)), 1);
    EXPECT_EQ(rect[0], 420);
    EXPECT_EQ(rect[2], 370);

    KUiPetSellItem* sell = ui.Open<KUiPetSellItem>();
    ASSERT_NE(sell, nullptr);
    world.options[autoai::SET_KEEP_FILTER] = 7;
    sell->m_KeepBlue.CheckButton(true);
    ui.Click("BtnKeepBlue");  // unchecked
    EXPECT_EQ(world.Option(autoai::SET_KEEP_FILTER), 3);
    TypeInto("EdtRequireLevel", "300");
    EXPECT_EQ(EditText("EdtRequireLevel"), "200");
    EXPECT_EQ(world.Option(autoai::SET_REQ_LEVEL), 200);
    TypeInto("EdtOption", "4");
    EXPECT_EQ(world.Option(autoai::SET_OPTION_COUNT), 4);

    const std::string saved = SaveFile();
    EXPECT_NE(saved.find("PickFlag=129"), std::string::npos) << saved;
    EXPECT_NE(saved.find("FilterEquip=3"), std::string::npos) << saved;
    EXPECT_NE(saved.find("FilterReqLevel=200"), std::string::npos) << saved;
    EXPECT_NE(saved.find("FilterOptionCount=4"), std::string::npos) << saved;

    // Without a pet neither opens.
    CloseAll();
    ui.FrameWalk();
    world.pet = 0;
    EXPECT_EQ(KUiPetFilterItem::OpenWindow(), nullptr);
    EXPECT_EQ(UiOpen<UiWindowId::KUiPetSellItem>(), 0);
    EXPECT_EQ(KUiPetSellItem::Existing(), nullptr);
}

}  // namespace
