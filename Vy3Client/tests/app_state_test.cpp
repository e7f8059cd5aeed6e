// Client states: one-step walks with their leave, enter and activate order,
// and what the built-in states open and close.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/KClientStates.h"
#include "context/KAppContext.h"
#include "context/KState.h"
#include "support/app_recording_hooks.h"

namespace {

std::vector<std::string> g_trace;

// Appends one line to g_trace per call, so a whole walk can be compared as a list. The value Enter
// returns decides a climb: 0 ends it at this state, 1 lets it go on to the next one up.
class TraceState : public KState {
public:
    explicit TraceState(int n, int enterResult = 0) : n_(n), enter_(enterResult) {}
    int Enter() override {
        g_trace.push_back("enter " + std::to_string(n_));
        return enter_;
    }
    void Leave() override { g_trace.push_back("leave " + std::to_string(n_)); }
    void Activate() override { g_trace.push_back("activate " + std::to_string(n_)); }

private:
    int n_;
    int enter_;
};

class StateWalk : public ::testing::Test {
protected:
    void SetUp() override {
        ResetStateMachineForTests();
        g_trace.clear();
        // The machine is given bare pointers to fixture members, so TearDown has to swap them out
        // before the fixture is destroyed.
        for (int i = 0; i < CLIENT_STATE_COUNT; ++i) SetStateObjectForTests(i, &states_[i]);
    }
    void TearDown() override {
        for (int i = 0; i < CLIENT_STATE_COUNT; ++i) SetStateObjectForTests(i, nullptr);
        ResetStateMachineForTests();
    }
    void Start(int n) {
        App().States().PlaceAt(n);
        // Drops whatever placing the machine may have recorded, leaving only the walk under test
        // in the trace.
        g_trace.clear();
    }
    TraceState states_[CLIENT_STATE_COUNT] = {TraceState(0), TraceState(1), TraceState(2),
                                              TraceState(3), TraceState(4), TraceState(5)};
};

TEST_F(StateWalk, WalksOneStepUpAndAllTheWayDown) {
    struct Case {
        // The state reached, which differs from the target when a climb is cut short: 1 to 5 stops
        // at 2, because Enter of 2 returns 0.
        int from, to, stopsAt;
        std::vector<std::string> trace;
    };
    // Going down, the result of Enter is ignored: 4 to 2 enters 3, gets 0, and still leaves it for
    // 2. Activate runs only on the state where the walk ends.
    const Case cases[] = {
        {1, 5, 2, {"leave 1", "enter 2", "activate 2"}},
        {1, 4, 2, {"leave 1", "enter 2", "activate 2"}},
        {2, 4, 3, {"leave 2", "enter 3", "activate 3"}},
        {4, 2, 2, {"leave 4", "enter 3", "leave 3", "enter 2", "activate 2"}},
        {5, 0, 0,
         {"leave 5", "enter 4", "leave 4", "enter 3", "leave 3", "enter 2", "leave 2", "enter 1", "leave 1",
          "enter 0", "activate 0"}},
    };
    for (const Case& c : cases) {
        Start(c.from);
        // The result 1 means the request was accepted, not that the target was reached.
        EXPECT_EQ(SetState(c.to), 1);
        EXPECT_EQ(GetCurrentState(), c.stopsAt) << c.from << "->" << c.to;
        EXPECT_EQ(g_trace, c.trace) << c.from << "->" << c.to;
    }
}

TEST_F(StateWalk, AnEnterThatAgreesLetsTheWalkGoOn) {
    // State 2 now answers 1, so the climb from 1 passes it without activating it and halts at 3,
    // whose Enter answers 0, short of the requested 4.
    TraceState passing(2, 1);
    SetStateObjectForTests(2, &passing);
    Start(1);
    SetState(4);
    EXPECT_EQ(GetCurrentState(), 3);
    EXPECT_EQ(g_trace, (std::vector<std::string>{"leave 1", "enter 2", "leave 2", "enter 3", "activate 3"}));
}

TEST_F(StateWalk, OutOfRangeAndCurrentStateChangeNothing) {
    Start(3);
    EXPECT_EQ(SetState(6), 0);
    EXPECT_EQ(SetState(-1), 0);
    // Asking for the current state succeeds, yet it is neither left nor entered again.
    EXPECT_EQ(SetState(3), 1);
    EXPECT_EQ(GetCurrentState(), 3);
    EXPECT_TRUE(g_trace.empty());
}

// A machine with no states installed walks over states that do nothing (and
// its Dead state asks no quit); the application's installation fills only
// the places that have no state, so a state a test installed stays.
TEST(StateInstall, IdleStatesUntilInstalledAndInstallingKeepsAnInstalledState) {
    KStateMachine idle;
    for (int n = 0; n < CLIENT_STATE_COUNT; ++n) {
        EXPECT_FALSE(idle.HasStateObject(n)) << n;
        EXPECT_NE(idle.StateObject(n), nullptr) << n;
    }
    EXPECT_EQ(idle.StateObject(CLIENT_STATE_COUNT), nullptr);
    idle.PlaceAt(CLIENT_STATE_SELSVR);
    // An idle state also ends a climb after one step, so the request for Play gets only as far as
    // Login.
    EXPECT_EQ(idle.SetState(CLIENT_STATE_PLAY), 1);
    EXPECT_EQ(idle.Current(), CLIENT_STATE_LOGIN);
    EXPECT_EQ(idle.SetState(CLIENT_STATE_DEAD), 1);
    EXPECT_EQ(idle.Current(), CLIENT_STATE_DEAD);
    EXPECT_EQ(idle.IsQuitRequested(), 0);
    // The count is one past the last valid state, so the machine stays where it was.
    idle.PlaceAt(CLIENT_STATE_COUNT);
    EXPECT_EQ(idle.Current(), CLIENT_STATE_DEAD);

    KStateMachine& states = App().States();
    // Empties every place first, as states installed earlier in the process would otherwise leave
    // nothing to fill.
    for (int n = 0; n < CLIENT_STATE_COUNT; ++n) states.SetStateObject(n, nullptr);
    TraceState mine(CLIENT_STATE_LOGIN);
    states.SetStateObject(CLIENT_STATE_LOGIN, &mine);
    InstallClientStates();
    for (int n = 0; n < CLIENT_STATE_COUNT; ++n) EXPECT_TRUE(states.HasStateObject(n)) << n;
    EXPECT_EQ(GetStateObject(CLIENT_STATE_LOGIN), &mine);
    SetStateObjectForTests(CLIENT_STATE_LOGIN, nullptr);  // back to the built-in one
    EXPECT_TRUE(states.HasStateObject(CLIENT_STATE_LOGIN));
    EXPECT_NE(GetStateObject(CLIENT_STATE_LOGIN), &mine);
}

// The built-in states and what they ask of the user interface.
class BuiltInStates : public ::testing::Test {
protected:
    void SetUp() override { ResetStateMachineForTests(); }
    void TearDown() override { ResetStateMachineForTests(); }
    RecordingUiHooks hooks;
};

TEST_F(BuiltInStates, LeavingPlayForTheServerListExitsTheGameThenOpensTheServerSelection) {
    App().States().PlaceAt(CLIENT_STATE_PLAY);
    SetState(CLIENT_STATE_SELSVR);
    // The walk down passes the states between without opening their screens; they only contribute
    // their closing calls.
    EXPECT_EQ(hooks.calls, (std::vector<std::string>{"UiExitGame", "LeaveCharacterSelection", "CloseLoginMenu",
                                                     "OpenServerSelection"}));
    EXPECT_EQ(IsQuitRequested(), 0);
}

TEST_F(BuiltInStates, DeadSetsTheQuitFlagAndInitOpensTheStartScreen) {
    SetState(CLIENT_STATE_INIT);
    EXPECT_EQ(hooks.calls, (std::vector<std::string>{"OpenStartScreen"}));
    EXPECT_EQ(IsQuitRequested(), 0);
    SetState(CLIENT_STATE_DEAD);
    EXPECT_EQ(IsQuitRequested(), 1);
    EXPECT_EQ(GetCurrentState(), CLIENT_STATE_DEAD);
}

TEST_F(BuiltInStates, CharacterSelectionOpensWithTheRoleCountAndPlayEntersTheGame) {
    App().States().PlaceAt(CLIENT_STATE_LOGIN);
    SetState(CLIENT_STATE_SELCHAR);
    SetState(CLIENT_STATE_PLAY);
    EXPECT_EQ(hooks.calls, (std::vector<std::string>{"CloseLoginMenu", "OpenCharacterSelection 0",
                                                     "LeaveCharacterSelection", "UiEnterGame"}));
}

}  // namespace
