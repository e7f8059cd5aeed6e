// The auto-play window's switch against the world library itself (not a
// scripted stand-in): clicked on, off and on again, auto-play follows it,
// the chat says which, the character fights or stops choosing targets, and
// the player's settings file keeps the state the world is in.  Entered as
// the program enters the world, a new character's first auto-play fights
// with the defaults and a returning one's keeps its saved settings, and the
// chat channels named later leave what the player set.  The revive choice
// of a fallen character goes when the world revives him by itself, so that
// the ground takes his clicks again.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "WorldMessages.h"
#include "auto_play_world.h"
#include "context/KAppContext.h"
#include "core/CoreNotify.h"
#include "services/KClientCallback.h"
#include "services/KUiContext.h"
#include "services/UiLifeCycle.h"
#include "services/UiWindowRegistry.h"
#include "support/autoplay_test_support.h"
#include "ui/KWndRoot.h"
#include "windows/KUiGameSpace.h"
#include "windows/autoplay/KUiAutoAI.h"
#include "windows/dialogs/KReviveWnd.h"
#include "windows/dialogs/KUiMsgBox.h"

namespace {

// "Điều khiển tự động: Bật!" and "... Tắt!".
constexpr const char* kOnLine = "\xA7i\xD2u khi\xD3n t\xF9 \xAE\xE9ng: B\xCBt!";
constexpr const char* kOffLine = "\xA7i\xD2u khi\xD3n t\xF9 \xAE\xE9ng: T\xBEt!";

// The program's windows over the world library: their files in a game
// folder of their own, the world's map already loaded from the other, and
// the world the program's core while the test runs.
class WorldWindowsTest : public autoplaytest::AutoPlayTest {
protected:
    void SetUp() override {
        autoplaytest::AutoPlayTest::SetUp();
        if (HasFatalFailure()) return;
        ui.emplace();
        UiRegisterListedWindows();
        savedCore = App().CoreOrNull();
        App().SetCore(Shell());
    }
    void TearDown() override {
        App().SetCore(savedCore);
        ui.reset();
        autoplaytest::AutoPlayTest::TearDown();
    }

    std::optional<UiHarness> ui;
    iCoreShell* savedCore = nullptr;
};

class AutoPlaySwitchTest : public WorldWindowsTest {
protected:
    void SetUp() override {
        WorldWindowsTest::SetUp();
        if (HasFatalFailure()) return;
        ui->WriteScheme<KUiAutoAI>(AutoPlayScheme<KUiAutoAI>("Left=0\nTop=0\nWidth=400\nHeight=420\n"));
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
        WorldWindowsTest::TearDown();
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
class AutoPlayEntryTest : public WorldWindowsTest {
protected:
    void SetUp() override {
        WorldWindowsTest::SetUp();
        if (HasFatalFailure()) return;
        ui->WriteScheme<KUiAutoAI>(AutoPlayScheme<KUiAutoAI>("Left=0\nTop=0\nWidth=400\nHeight=420\n"));
        const std::string page = "Left=0\nTop=60\nWidth=400\nHeight=340\n";
        ui->WriteScheme<KUiAutoAI_Fight>(AutoPlayScheme<KUiAutoAI_Fight>(page));
        ui->WriteScheme<KUiAutoAI_Support>(AutoPlayScheme<KUiAutoAI_Support>(page));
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
        WorldWindowsTest::TearDown();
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

    std::string file;
};

// What the player sets after the entry, against the chat channels the
// server names later (a team joined, a guild): the first channel after the
// entry reads the character's file, a later one leaves the training point
// and the switch as he set them, and the exit writes them.
TEST_F(AutoPlayEntryTest, ALaterChannelKeepsWhatThePlayerSet) {
    ui->game.Write(file, "[Fight]\r\nAtkNpc=1\r\n\r\n");
    SubWorld[0].m_SubWorldID = 1;  // as the server names the map's sub-world
    UiEnterGame();
    ClientCallback().ChannelIdAssigned("World", 1, 0);
    ASSERT_EQ(ai().attackNpcs, 1) << "the file was not read";
    KUiAutoAI* window = ui->Open<KUiAutoAI>();
    ASSERT_NE(window, nullptr);
    for (const auto& entry : KUiAutoAI_Fight::kControls) ui->Name(entry.member(window->m_Fight), entry.section);
    for (const auto& entry : KUiAutoAI_Support::kControls) ui->Name(entry.member(window->m_Support), entry.section);
    // Where he stands, a training point; and no more fights with monsters.
    ui->Click("BtnSupportTab");
    ui->Click("BtnAddMovePos");
    ui->Click("BtnFightTab");
    ui->Click("BtnAtkNpc");
    int x = 0, y = 0;
    Me().GetMapPos(&x, &y);
    ASSERT_EQ(ai().moveTarget.points[0][0], x);
    ASSERT_EQ(ai().moveTarget.points[0][1], y);
    ASSERT_EQ(ai().attackNpcs, 0);

    // He joins a team: its channel is named.
    ClientCallback().ChannelIdAssigned("Team", 2, 0);
    EXPECT_EQ(window->m_Support.m_MovePosList.GetCount(), 1);
    EXPECT_EQ(ai().moveTarget.points[0][0], x);
    EXPECT_EQ(ai().moveTarget.points[0][1], y);
    EXPECT_EQ(ai().moveTarget.mapId, 1);
    EXPECT_FALSE(window->m_Fight.m_AtkNpc.IsButtonChecked());
    EXPECT_EQ(ai().attackNpcs, 0);

    ASSERT_EQ(UiExit(), 1);
    const std::string saved = File();
    const std::string point = "MovePos1=" + std::to_string(x) + "," + std::to_string(y) + "\r\n";
    EXPECT_NE(saved.find(point), std::string::npos) << saved;
    EXPECT_NE(saved.find("MovePosSubWorld=1\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("AtkNpc=0\r\n"), std::string::npos) << saved;
}

// Entered again, by the same character or another, or on another server
// after a switch, the character's file is read again at the first channel.
TEST_F(AutoPlayEntryTest, AnotherEntryReadsTheFileAgain) {
    const struct {
        const char* how;
        void (*enter)();
    } entries[] = {
        {"the same character again", [] { App().UiContext().SetPlayerFolder("account", "hero"); }},
        {"another character", [] { App().UiContext().SetPlayerFolder("account", "heroine"); }},
        {"on another server", [] { ClientCallback().OnCoreNotify(NTF_WORLD_ENTERED, 0, 0); }},
    };
    UiEnterGame();
    ClientCallback().ChannelIdAssigned("World", 1, 0);
    int range = 100;
    for (const auto& e : entries) {
        SCOPED_TRACE(e.how);
        e.enter();
        ++range;
        const std::string name = std::string("\\user\\") + App().UiContext().GetPlayerFolderName() + "\\autoaicfg.ini";
        ui->game.Write(name, "[Fight]\r\nActiveRadius=" + std::to_string(range) + "\r\n\r\n");
        ClientCallback().ChannelIdAssigned("World", 1, 0);
        EXPECT_EQ(ai().activeRadius, range);
        // Once read, a later channel leaves the settings to the player.
        ai().activeRadius = 7;
        ClientCallback().ChannelIdAssigned("Team", 2, 0);
        EXPECT_EQ(ai().activeRadius, 7);
    }
}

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

// ------------------------------------------------------------------ revive

constexpr uint8_t kRunRequest = 0x4C;
constexpr int kViewW = 800, kViewH = 600;

// The presentation's projection as far as the ground's clicks need it: the
// middle of the view is where the character stood when it was made, and a
// pixel down is two map units down.
class GroundView : public RecordingRepresentShell {
public:
    void ScreenToWorld(int* x, int* y, int) override {
        *x = focusX + (*x - kViewW / 2);
        *y = focusY + (*y - kViewH / 2) * 2;
    }
    int focusX = 0, focusY = 0;
};

// A fallen character with the revive choice in the game's box, the world
// view behind it, the world's notices going to the program's windows.
class ReviveWorldTest : public WorldWindowsTest {
protected:
    void SetUp() override {
        WorldWindowsTest::SetUp();
        if (HasFatalFailure()) return;
        ui->WriteScheme<KUiInformation>(
            "[Main]\nLeft=240\nTop=230\nWidth=320\nHeight=130\n[Info]\nLeft=16\nTop=14\nWidth=288\nHeight=60\n"
            "[FirstBtn]\nLeft=20\nTop=92\nWidth=88\nHeight=24\n[SecondBtn]\nLeft=116\nTop=92\nWidth=88\nHeight=24\n"
            "[ThirdBtn]\nLeft=212\nTop=92\nWidth=88\nHeight=24\n");
        ui->WriteScheme<KReviveWnd>("[Main]\nMsg=Fallen\nFirstBtn=Home\nSecondBtn=Paid\nThirdBtn=Here\n");
        Shell()->SetClientCallback(&ClientCallback());
        Me().GetMapPos(&view.focusX, &view.focusY);
        g_ScenePlace.Env().shell = &view;
        g_Player[1].m_nRunMode = 1;
        WndRoot_SetScreenSize(kViewW, kViewH);
        KUiGameSpace::Instance().SetAsBackground();
        WndRoot_ShowBackgroundWindow(true);
        WndRoot_EnableBackgroundInput(true);

        Feed(testkit::NpcDeath(500));
        ASSERT_NE(KReviveWnd::GetIfVisible(), nullptr) << "fallen, no revive choice";
        Frame();
        ASSERT_NE(KUiInformation::GetIfVisible(), nullptr);
        ASSERT_EQ(KUiInformation::Existing()->AnswerTarget(), KReviveWnd::Existing());
    }
    void TearDown() override {
        KReviveWnd::CloseWindow(true);
        KUiInformation::CloseWindow(true);
        WndRoot_SetBackgroundWindow(nullptr);
        WndRoot_EnableBackgroundInput(false);
        g_ScenePlace.Env() = KSceneEnvironment{};
        WorldWindowsTest::TearDown();
    }
    void Feed(const testkit::Bytes& message) {
        std::vector<uint8_t> copy(message);
        Shell()->HandlePacket(copy.data(), static_cast<uint32_t>(copy.size()));
    }
    void Frame() {
        ui->Advance(20);
        ui->FrameWalk();
        Tick();
    }
    // A left click on the ground 100 map units east of where he fell: the
    // run requests that went out.
    size_t RunsAfterAGroundClick() {
        for (int i = 0; i < 20; ++i) Frame();  // the character stands up
        net.sent.clear();
        ui->Click(kViewW / 2 + 100, kViewH / 2);
        size_t runs = 0;
        for (const auto& p : net.sent) runs += !p.empty() && p[0] == kRunRequest;
        return runs;
    }

    GroundView view;
};

TEST_F(ReviveWorldTest, RevivedByTheWorldTheChoiceGoesAndTheGroundTakesClicks) {
    Feed(testkit::NpcRevive(500, 2));
    EXPECT_EQ(KReviveWnd::GetIfVisible(), nullptr);
    EXPECT_EQ(KUiInformation::GetIfVisible(), nullptr) << "the revive choice stayed";
    EXPECT_EQ(WndRoot_GetModal(0), nullptr);
    EXPECT_EQ(RunsAfterAGroundClick(), 1u) << "the click on the ground did not walk him";
}

// Another question in the box (the quit question asked while he lay dead)
// is not the revive's: it stays when the world revives him.
TEST_F(ReviveWorldTest, AnotherQuestionInTheBoxStays) {
    ASSERT_TRUE(AskQuitInGame("Quit the game?", "Yes", "No"));
    Feed(testkit::NpcRevive(500, 2));
    EXPECT_EQ(KReviveWnd::GetIfVisible(), nullptr);
    ASSERT_NE(KUiInformation::GetIfVisible(), nullptr);
    EXPECT_EQ(std::string(KUiInformation::Existing()->GetText()), "Quit the game?");
    // Answered "No", the question goes, the choice does not come back, and
    // the ground takes the clicks.
    ui->NameControls(*KUiInformation::Existing());
    ui->Click("SecondBtn");
    Frame();
    EXPECT_EQ(KUiInformation::GetIfVisible(), nullptr);
    EXPECT_EQ(RunsAfterAGroundClick(), 1u);
}

}  // namespace
