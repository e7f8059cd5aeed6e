// The nearby player chooser on a scripted world, by clicks: its action
// buttons from the scheme, a player chosen from the list or typed, and each
// action's request for that player; the list taken afresh after an action.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/UiWindowRegistry.h"
#include "support/services_recording_windows.h"
#include "support/team_world_shell.h"
#include "support/ui_harness.h"
#include "windows/friends/KUiSelPlayerNearby.h"

namespace {

// `count` actions named (at most nine are kept); action 3 has no command.
std::string Scheme(int count = 12) {
    std::string ini =
        "[Main]\nLeft=0\nTop=0\nWidth=300\nHeight=300\n"
        "[PlayerList]\nLeft=10\nTop=10\nWidth=140\nHeight=200\nFont=12\n"
        "[Scroll]\nLeft=152\nTop=10\nWidth=14\nHeight=200\n"
        "[InputEdit]\nLeft=10\nTop=240\nWidth=150\nHeight=16\nType=2\nFont=12\nMaxLen=31\n"
        "[Close]\nLeft=270\nTop=0\nWidth=20\nHeight=20\n"
        "[Refresh]\nLeft=10\nTop=270\nWidth=60\nHeight=20\n";
    for (int n = 0; n < 9; ++n)
        ini += "[ActionBtn_" + std::to_string(n) + "]\nLeft=200\nTop=" + std::to_string(10 + 26 * n) +
               "\nWidth=80\nHeight=22\n";
    const int ids[12] = {0, 1, 2, -1, 6, 8, 9, 10, 13, 0, 0, 0};
    ini += "[InterPlayerAction]\nCount=" + std::to_string(count) + "\n";
    for (int n = 0; n < 12; ++n)
        ini += std::to_string(n) + "_Name=Action" + std::to_string(n) + "\n" + std::to_string(n) +
               "_Id=" + std::to_string(ids[n]) + "\n";
    return ini;
}

struct NearbyTest : ::testing::Test {
    NearbyTest() {
        UiRegisterListedWindows();
        ui.WriteScheme<KUiSelPlayerNearby>(Scheme());
        world.nearby = {TeamWorldShell::Entry("Lan", 4), TeamWorldShell::Entry("Cuc", 7)};
    }
    ~NearbyTest() override { KUiSelPlayerNearby::CloseWindow(true); }
    KUiSelPlayerNearby* Open() {
        KUiSelPlayerNearby* w = ui.Open<KUiSelPlayerNearby>();
        for (int n = 0; n < KUiSelPlayerNearby::kMaxActions; ++n)
            ui.Name(&w->m_ActionBtns[n], "ActionBtn_" + std::to_string(n));
        return w;
    }
    // A click on line n of the player list.
    void ChooseLine(KUiSelPlayerNearby& w, int n) {
        int x = 0, y = 0;
        w.m_List.GetAbsolutePos(&x, &y);
        ui.Click(x + 20, y + n * w.m_List.GetItemHeight() + w.m_List.GetItemHeight() / 2);
    }
    std::string Input(KUiSelPlayerNearby& w) {
        char text[64] = {};
        w.m_Input.GetText(text, sizeof(text));
        return text;
    }
    int ListQueries() {
        int n = 0;
        for (const auto& c : world.Calls("QueryData")) n += c.args[0] == QRY_NEARBY_PLAYERS && c.args[1] != 0;
        return n;
    }

    UiHarness ui;
    TeamWorldShell world;
};

TEST_F(NearbyTest, TheSchemeGivesAtMostNineActions) {
    KUiSelPlayerNearby* w = Open();
    ASSERT_EQ(w->GetActionCount(), 9);
    EXPECT_STREQ(w->GetAction(8).szName, "Action8");
    EXPECT_EQ(w->GetAction(8).nId, 13);
    EXPECT_EQ(w->m_ActionBtns[8].GetParent(), w);

    ui.WriteScheme<KUiSelPlayerNearby>(Scheme(2));
    char folder[128];
    UiCurrentSchemeFolder(folder, sizeof(folder));
    KUiSelPlayerNearby::LoadScheme(folder);
    EXPECT_EQ(w->GetActionCount(), 2);
    EXPECT_EQ(w->m_ActionBtns[1].GetParent(), w);
    EXPECT_EQ(w->m_ActionBtns[2].GetParent(), nullptr) << "buttons beyond the count leave the window";
}

TEST_F(NearbyTest, APlayerChosenFromTheListGetsTheActionsRequest) {
    RecordingWindowSet windows{{"KUiChatBar"}};
    KUiSelPlayerNearby* w = Open();
    ASSERT_EQ(w->GetPlayers().size(), 2u);

    ChooseLine(*w, 1);
    EXPECT_EQ(Input(*w), "Cuc");
    struct Case {
        const char* button;
        const char* op;
        intptr_t first;  // the call's first argument (-1: any)
    } cases[] = {
        {"ActionBtn_0", "", -1},                          // whisper: the chat bar
        {"ActionBtn_1", "DoAction", ACT_FRIEND_REQUEST},  // make friend
        {"ActionBtn_2", "InviteTrade", 7},                // trade: the player's index
        {"ActionBtn_4", "DoAction", ACT_FOLLOW_PLAYER},
        {"ActionBtn_5", "DoAction", ACT_VIEW_EQUIP},
    };
    for (const Case& c : cases) {
        world.calls.clear();
        world.lastRef = KUiPlayerRef{};
        ui.Click(c.button);
        if (!c.op[0]) {
            EXPECT_TRUE(windows.Called("KUiChatBar", "BeginWhisper")) << c.button;
        } else {
            const auto calls = world.Calls(c.op);
            ASSERT_EQ(calls.size(), 1u) << c.button;
            EXPECT_EQ(calls[0].args[0], c.first) << c.button;
            if (std::string(c.op) == "DoAction") {
                EXPECT_STREQ(world.lastRef.szName, "Cuc") << c.button;
                EXPECT_EQ(world.lastRef.nIndex, 7) << c.button;
                EXPECT_EQ(world.lastRef.uId, 1007u) << c.button;
            }
        }
        EXPECT_EQ(ListQueries(), 1) << c.button << ": the list is taken afresh";
        EXPECT_EQ(Input(*w), "Cuc") << "the name stays for the next action";
    }

    // An action without a command, and any action without a name, do nothing.
    world.calls.clear();
    ui.Click("ActionBtn_3");
    w->m_Input.SetText("");
    ui.Click("ActionBtn_1");
    EXPECT_TRUE(world.calls.empty());
}

TEST_F(NearbyTest, ATypedNameNotInTheListIsAPlayerOutOfView) {
    KUiSelPlayerNearby* w = Open();
    ui.Click("InputEdit");
    ui.Type("cuc");  // differs from "Cuc" in case only
    ASSERT_EQ(Input(*w), "cuc");
    world.calls.clear();
    ui.Click("ActionBtn_4");  // follow needs the player in view
    EXPECT_EQ(world.Count("DoAction"), 0);
    ui.Click("ActionBtn_5");
    ASSERT_EQ(world.Count("DoAction"), 1);
    EXPECT_STREQ(world.lastRef.szName, "cuc");
    EXPECT_EQ(world.lastRef.nIndex, -1);
    EXPECT_EQ(world.lastRef.uId, 0u);

    // Refresh follows the players in view; close hides the window.
    world.nearby.pop_back();
    ui.Click("Refresh");
    EXPECT_EQ(w->GetPlayers().size(), 1u);
    ui.Click("Close");
    EXPECT_FALSE(w->IsVisible());
    EXPECT_TRUE(w->GetPlayers().empty());
}

}  // namespace
