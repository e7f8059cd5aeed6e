// The delegation window: the code of the ticked options, the class-script
// calls, the script's answers (info text, the order to leave) and leaving.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/KClientStates.h"
#include "context/KAppContext.h"
#include "context/KState.h"
#include "core/CoreIds.h"
#include "core/CoreNotify.h"
#include "services/KClientCallback.h"
#include "services/UiLifeCycle.h"
#include "services/UiWindowRegistry.h"
#include "support/hud_world_shell.h"
#include "support/ui_harness.h"
#include "ui/KWndRoot.h"
#include "windows/delegation/KUiDelegation.h"

namespace {

// Opens the delegation window in a harness whose world stands in for the class script, clicks its
// controls by name and checks what follows. Ticks become a code from 0 to 7, which travels with
// the click into ScriptWorld::DoAction and is kept in a list there. The answer comes back through
// the core notification and is acted on by the window's Pulse. The state machine is global, so the
// fixture lends it state objects of its own and takes them back at the end.
constexpr const char* kScheme =
    "[Main]\nLeft=200\nTop=100\nWidth=300\nHeight=260\nClassName=Delegation\n"
    "[BtnClose]\nLeft=270\nTop=4\nWidth=20\nHeight=20\n"
    "[BtnSelType_1]\nLeft=20\nTop=30\nWidth=16\nHeight=16\nCheckBox=1\n"
    "[BtnSelType_2]\nLeft=20\nTop=60\nWidth=16\nHeight=16\nCheckBox=1\n"
    "[BtnSelType_3]\nLeft=20\nTop=90\nWidth=16\nHeight=16\nCheckBox=1\n"
    "[BtnSelType_4]\nLeft=20\nTop=120\nWidth=16\nHeight=16\nCheckBox=1\n"
    "[ListOperInfo]\nLeft=60\nTop=30\nWidth=220\nHeight=120\nFont=12\n"
    "[BtnExitGame]\nLeft=20\nTop=220\nWidth=80\nHeight=24\n"
    "[BtnInfo]\nLeft=110\nTop=220\nWidth=80\nHeight=24\n"
    "[BtnCancel]\nLeft=200\nTop=220\nWidth=80\nHeight=24\n";

// A state that records that the walk reached it.
class Arrival : public KState {
public:
    int Enter() override { return 0; }
    void Activate() override { ++activated; }
    int activated = 0;
};

struct Script {
    std::string function;
    int a, b;
};
// The world shell keeping each class-script request (a record that lives
// only during the call).
struct ScriptWorld : HudWorldShell {
    int DoAction(int id, intptr_t a, intptr_t b) override {
        // With answers false the call is turned down with 0 and not recorded, which the window
        // takes as no script being there.
        if (id == ACT_CALL_CLASS_SCRIPT && !answers) return 0;
        if (id == ACT_CALL_CLASS_SCRIPT && a) {
            const auto* r = reinterpret_cast<const KClassScriptRequest*>(a);
            EXPECT_STREQ(r->className, "Delegation");
            // The function name is copied into a std::string, so it can still be read after the
            // request is gone.
            calls.push_back({r->function, r->a, r->b});
            return 1;
        }
        return HudWorldShell::DoAction(id, a, b);
    }
    std::vector<Script> calls;
    bool answers = true;  // false: a world that runs no class script
};

struct DelegationTest : ::testing::Test {
    DelegationTest() {
        UiRegisterListedWindows();
        UiInstallToolkitServices(true);
        ui.WriteScheme<KUiDelegation>(kScheme);
        ResetStateMachineForTests();
        // Each state index gets an object, so a test may change state without a real screen behind
        // it.
        for (int i = 0; i < CLIENT_STATE_COUNT; ++i) SetStateObjectForTests(i, &states[i]);
        App().States().PlaceAt(CLIENT_STATE_PLAY);
    }
    ~DelegationTest() override {
        // The window goes first, while the toolkit services it was opened with are still
        // installed.
        KUiDelegation::CloseWindow(true);
        UiInstallToolkitServices(false);
        // The objects are members of this fixture, so the global table must let go of them before
        // they are destroyed.
        for (int i = 0; i < CLIENT_STATE_COUNT; ++i) SetStateObjectForTests(i, nullptr);
        ResetStateMachineForTests();
    }
    KUiDelegation* Open() {
        KUiDelegation* w = ui.Open<KUiDelegation>();
        // Names start at 1 while the array starts at 0: "Option3" is m_Options[2].
        for (int i = 0; i < KUiDelegation::kOptionCount; ++i)
            ui.Name(&w->m_Options[i], "Option" + std::to_string(i + 1));
        return w;
    }
    // Hands over the recorded calls and leaves the list empty, so each use sees only what came
    // since the last one.
    std::vector<Script> ScriptCalls() { return std::exchange(world.calls, {}); }
    // Sends the script's answer the way the core does, through the callback. The record is a
    // local, so whatever the window needs later, such as the order to leave, it has to keep
    // itself.
    int Notify(const char* text, int leave) {
        KDelegationInfo info{};
        std::snprintf(info.szText, sizeof(info.szText), "%s", text);
        info.nLeave = leave;
        KClientCallback callback;
        return callback.OnCoreNotify(NTF_UI_SCRIPT_CALLBACK, reinterpret_cast<intptr_t>(&info), 3);
    }

    ScriptWorld world;
    UiHarness ui;
    Arrival states[CLIENT_STATE_COUNT];
};

// Options 2, 3 and 4 alone give 1, 2 and 3, the pairs 4, 5 and 6, and the three together 7; the
// order of the clicks makes no difference. Option 1 stands for 0 and excludes the others.
TEST_F(DelegationTest, TickedOptionsGiveTheirCode) {
    struct Case {
        std::vector<const char*> clicks;
        int code;
    };
    const Case cases[] = {
        {{}, 0},
        {{"Option2"}, 1},
        {{"Option3"}, 2},
        {{"Option4"}, 3},
        {{"Option2", "Option3"}, 4},
        {{"Option3", "Option2"}, 4},
        {{"Option2", "Option4"}, 5},
        {{"Option3", "Option4"}, 6},
        {{"Option2", "Option3", "Option4"}, 7},
        {{"Option2", "Option3", "Option4", "Option4"}, 4},  // unticking 4
        {{"Option2", "Option3", "Option1"}, 0},
    };
    for (const Case& c : cases) {
        // Destroying the last window makes every case start from the opening ticks, with option 1
        // set.
        KUiDelegation::CloseWindow(true);
        KUiDelegation* w = Open();
        EXPECT_TRUE(w->m_Options[0].IsButtonChecked());
        for (const char* name : c.clicks) ui.Click(name);
        EXPECT_EQ(w->GetCode(), c.code) << c.clicks.size();
        // Reached by the last case only: clicking option 1 after 2 and 3 clears both and brings
        // the code back to 0.
        if (c.code == 0 && !c.clicks.empty()) {
            EXPECT_TRUE(w->m_Options[0].IsButtonChecked());
            for (int i = 1; i < 4; ++i) EXPECT_FALSE(w->m_Options[i].IsButtonChecked()) << i;
        }
        if (c.code != 0) EXPECT_FALSE(w->m_Options[0].IsButtonChecked());
    }
}

TEST_F(DelegationTest, ExitInPlayAsksTheClassScriptWhichMayOrderTheLeave) {
    KUiDelegation* w = Open();
    EXPECT_EQ(WndRoot_GetModal(0), w);
    // Drops whatever the opening recorded, so the count below covers the two clicks alone.
    ScriptCalls();
    ui.Click("Option3");
    ui.Click("BtnExitGame");
    const std::vector<Script> calls = ScriptCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].function, "OnSelType");
    EXPECT_EQ(calls[0].a, 2);
    EXPECT_EQ(calls[1].function, "OnExitGame");
    // The exit call carries the same code as the tick before it: option 3 alone is 2.
    EXPECT_EQ(calls[1].a, 2);
    // The script took the call, so the window waits for its answer instead of leaving.
    EXPECT_TRUE(w->IsVisible());

    // A text fills the info list; the leave order leaves at the next pulse.
    EXPECT_EQ(Notify("<color=red>Busy", 0), 1);
    ASSERT_EQ(w->m_Info.GetCount(), 1);
    EXPECT_EQ(Notify("", 1), 1);
    // The notification only notes the order; the state changes in Pulse.
    EXPECT_EQ(GetCurrentState(), CLIENT_STATE_PLAY);
    w->Pulse();
    EXPECT_FALSE(w->IsVisible());
    EXPECT_EQ(GetCurrentState(), CLIENT_STATE_SELSVR);
    EXPECT_EQ(WndRoot_GetModal(0), nullptr);
}

TEST_F(DelegationTest, ALeaveOrderWhileHiddenIsForgottenWhenShown) {
    KUiDelegation* w = Open();
    ui.Click("BtnCancel");
    EXPECT_FALSE(w->IsVisible());
    // Cancel hides the window without destroying it, so the order still reaches a live object;
    // showing it again has to clear that order or the next Pulse would leave the game.
    Notify("", 1);
    Open();
    EXPECT_FALSE(w->LeavePending());
    w->Pulse();
    EXPECT_EQ(GetCurrentState(), CLIENT_STATE_PLAY);
}

TEST_F(DelegationTest, OutsidePlayExitLeavesAtOnce) {
    App().States().PlaceAt(CLIENT_STATE_SELCHAR);
    Open();
    ScriptCalls();
    ui.Click("BtnExitGame");
    // The script is asked in the play state only; from character selection the click leaves
    // directly.
    EXPECT_TRUE(ScriptCalls().empty());
    EXPECT_EQ(GetCurrentState(), CLIENT_STATE_SELSVR);
    EXPECT_EQ(KUiDelegation::GetIfVisible(), nullptr);
}

TEST_F(DelegationTest, ExitInPlayLeavesAtOnceWhenNoClassScriptTakesTheCall) {
    // The world returns 0 to the script call, so no order to leave could ever arrive and the
    // window must leave by itself.
    world.answers = false;
    Open();
    ui.Click("BtnExitGame");
    EXPECT_EQ(GetCurrentState(), CLIENT_STATE_SELSVR);
    EXPECT_EQ(KUiDelegation::GetIfVisible(), nullptr);
}

TEST_F(DelegationTest, AnUnterminatedTextStaysInItsField) {
    KUiDelegation* w = Open();
    KDelegationInfo info;
    // Fills the field to its last byte with no terminating zero, so the reader has to stop at the
    // field's size.
    std::memset(info.szText, 'x', sizeof(info.szText));
    info.nLeave = 0;
    w->ShowInfo(&info);
    ASSERT_EQ(w->m_Info.GetCount(), 1);
    // A null record is answered with 0.
    EXPECT_EQ(UiCall<UIOP(KUiDelegation, ShowInfo)>(nullptr), 0);
}

}  // namespace
