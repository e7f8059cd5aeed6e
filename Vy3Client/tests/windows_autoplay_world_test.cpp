// The auto-play window's switch against the world library itself (not a
// scripted stand-in): clicked on, off and on again, auto-play follows it,
// the chat says which, the character fights or stops choosing targets, and
// the player's settings file keeps the state the world is in.  Entered as
// the program enters the world, a new character's first auto-play fights
// with the defaults and a returning one's keeps its saved settings.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "auto_play_world.h"
#include "context/KAppContext.h"
#include "services/KClientCallback.h"
#include "services/KUiContext.h"
#include "services/UiLifeCycle.h"
#include "services/UiWindowRegistry.h"
#include "support/autoplay_test_support.h"
#include "windows/autoplay/KUiAutoAI.h"

namespace {

// "Điều khiển tự động: Bật!" and "... Tắt!".
constexpr const char* kOnLine = "\xA7i\xD2u khi\xD3n t\xF9 \xAE\xE9ng: B\xCBt!";
constexpr const char* kOffLine = "\xA7i\xD2u khi\xD3n t\xF9 \xAE\xE9ng: T\xBEt!";

class AutoPlaySwitchTest : public autoplaytest::AutoPlayTest {
protected:
    void SetUp() override {
        autoplaytest::AutoPlayTest::SetUp();
        if (HasFatalFailure()) return;
        // The windows' files in a game folder of their own, the world's
        // map already loaded from the other.
        ui.emplace();
        UiRegisterListedWindows();
        ui->WriteScheme<KUiAutoAI>(AutoPlayScheme<KUiAutoAI>("Left=0\nTop=0\nWidth=400\nHeight=420\n"));
        savedCore = App().CoreOrNull();
        App().SetCore(Shell());
        App().UiContext().SetPlayerFolder("account", "hero");
        window = ui->Open<KUiAutoAI>();
        ASSERT_NE(window, nullptr);
        // As in the world once the server has named the chat channels: the
        // character's auto-play settings are read, so saves write them.
        ASSERT_EQ(App().UiContext().LoadAutoPlaySettings(), 1);
    }
    void TearDown() override {
        KUiAutoAI::CloseWindow(true);
        App().UiContext().ClosePlayer();
        App().SetCore(savedCore);
        ui.reset();
        autoplaytest::AutoPlayTest::TearDown();
    }
    std::string Saved() {
        EXPECT_EQ(App().UiContext().SaveAutoPlaySettings(), 1);
        const std::string path =
            std::string("\\user\\") + App().UiContext().GetPlayerFolderName() + "\\autoaicfg.ini";
        return ui->game.Exists(path) ? ui->game.Read(path) : std::string();
    }
    // Switches by the window's button; what the chat said last.
    std::string Click() {
        callback.calls.clear();
        ui->Click("BtnActive");
        const auto lines = Lines();
        return lines.empty() ? std::string() : lines.back();
    }

    std::optional<UiHarness> ui;
    iCoreShell* savedCore = nullptr;
    KUiAutoAI* window = nullptr;
};

TEST_F(AutoPlaySwitchTest, TheButtonSwitchesAutoPlayOnOffAndOnAgain) {
    const int wolf = WolfEast(5);
    EXPECT_NE(Saved().find("AIState=0"), std::string::npos);

    EXPECT_EQ(Click(), kOnLine);
    EXPECT_EQ(ai().enabled, 1);
    EXPECT_STREQ(window->m_Active.GetDrawParam().name, "\\spr\\on.spr");
    Tick(12);
    EXPECT_EQ(Me().m_AI.m_nTargetNpc, wolf);
    EXPECT_NE(Saved().find("AIState=1"), std::string::npos);

    EXPECT_EQ(Click(), kOffLine);
    EXPECT_EQ(ai().enabled, 0);
    EXPECT_STREQ(window->m_Active.GetDrawParam().name, "\\spr\\off.spr");
    // The wolf is dealt with; off, auto-play chooses no other.
    NpcSet.Remove(wolf);
    const int next = WolfEast(7);
    Tick(24);
    EXPECT_EQ(Me().m_AI.m_nTargetNpc, 0);
    EXPECT_NE(Saved().find("AIState=0"), std::string::npos);

    EXPECT_EQ(Click(), kOnLine);
    EXPECT_EQ(ai().enabled, 1);
    Tick(12);
    EXPECT_EQ(Me().m_AI.m_nTargetNpc, next);
    EXPECT_NE(Saved().find("AIState=1"), std::string::npos);
}

// The program's own order: the world entered (with the save of the
// character's settings it makes), the server naming the chat channels (the
// auto-play settings read then), the window opened and its switch clicked.
// The world's auto-play options start as a game's start leaves them, so
// only what the window gives the world counts.
class AutoPlayEntryTest : public autoplaytest::AutoPlayTest {
protected:
    void SetUp() override {
        autoplaytest::AutoPlayTest::SetUp();
        if (HasFatalFailure()) return;
        ui.emplace();
        UiRegisterListedWindows();
        ui->WriteScheme<KUiAutoAI>(AutoPlayScheme<KUiAutoAI>("Left=0\nTop=0\nWidth=400\nHeight=420\n"));
        savedCore = App().CoreOrNull();
        App().SetCore(Shell());
        ai().SetOption(7, 0, 0);
        ai().SetOption(8, 0, 0);
        ai().SetOption(13, 0, 0);
        App().UiContext().SetPlayerFolder("account", "hero");
        file = std::string("\\user\\") + App().UiContext().GetPlayerFolderName() + "\\autoaicfg.ini";
    }
    void TearDown() override {
        if (UiGetState() == UI_STATE_IN_GAME) UiExit();
        KUiAutoAI::CloseWindow(true);
        App().UiContext().ClosePlayer();
        App().SetCore(savedCore);
        ui.reset();
        autoplaytest::AutoPlayTest::TearDown();
    }
    std::string File() { return ui->game.Exists(file) ? ui->game.Read(file) : std::string("(none)"); }
    // Up to the click on the switch; the file as the entry left it.
    std::string EnterAndSwitchOn() {
        UiEnterGame();
        const std::string afterEntry = File();
        ClientCallback().ChannelIdAssigned("Team", 1, 0);
        KUiAutoAI* window = ui->Open<KUiAutoAI>();
        EXPECT_NE(window, nullptr);
        callback.calls.clear();
        ui->Click("BtnActive");
        EXPECT_EQ(ai().enabled, 1);
        return afterEntry;
    }

    std::optional<UiHarness> ui;
    iCoreShell* savedCore = nullptr;
    std::string file;
};

TEST_F(AutoPlayEntryTest, ANewCharactersFirstAutoPlayFightsWithTheDefaults) {
    const int wolf = WolfEast(5);
    EXPECT_EQ(EnterAndSwitchOn(), "(none)") << "written before the windows read anything";
    EXPECT_EQ(ai().autoFight, 1);
    EXPECT_EQ(ai().activeRadius, 2000);
    EXPECT_EQ(ai().attackNpcs, 1);
    Tick(12);
    EXPECT_EQ(Me().m_AI.m_nTargetNpc, wolf);
    // The game ends: the defaults the character played with are kept.
    ASSERT_EQ(UiExit(), 1);
    const std::string saved = File();
    EXPECT_NE(saved.find("AutoFight=1"), std::string::npos) << saved;
    EXPECT_NE(saved.find("ActiveRadius=2000"), std::string::npos) << saved;
    EXPECT_NE(saved.find("AtkNpc=1"), std::string::npos) << saved;
}

TEST_F(AutoPlayEntryTest, AReturningCharacterKeepsItsSavedSettings) {
    // Attacks no monsters: the wolf is left alone.
    const std::string saved = "[Fight]\r\nAutoFight=1\r\nActiveRadius=100\r\nAtkNpc=0\r\n\r\n";
    ui->game.Write(file, saved);
    WolfEast(5);
    EXPECT_EQ(EnterAndSwitchOn(), saved) << "the entry's save wrote over the character's file";
    EXPECT_EQ(ai().autoFight, 1);
    EXPECT_EQ(ai().activeRadius, 100);
    EXPECT_EQ(ai().attackNpcs, 0);
    Tick(12);
    EXPECT_EQ(Me().m_AI.m_nTargetNpc, 0);
    ASSERT_EQ(UiExit(), 1);
    const std::string kept = File();
    EXPECT_NE(kept.find("ActiveRadius=100"), std::string::npos) << kept;
    EXPECT_NE(kept.find("AtkNpc=0"), std::string::npos) << kept;
}

}  // namespace
