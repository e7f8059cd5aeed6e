/*
 * Ties the six client states to the login and interface calls that open and close their screens.
 * The state objects declare no data and reach everything through App() and UiHooks(), so one
 * static instance of each is enough. InstallClientStates puts them in the context's state machine,
 * and the test functions replace or restore entries in that same table.
 */
#include "app/KClientStates.h"

#include "context/KAppContext.h"
#include "context/KState.h"
#include "context/KUiHooks.h"
#include "net/KLogin.h"

namespace {

class KState_Dead : public KState {
public:
    void Activate() override {
        App().Login().Reset();
        App().States().RequestQuit();
    }
};

class KState_Init : public KState {
public:
    void Activate() override { UiHooks().OpenStartScreen(); }
};

class KState_SelSvr : public KState {
public:
    int Enter() override {
        App().Login().Reset();
        return 0;
    }
    void Activate() override { UiHooks().OpenServerSelection(); }
};

class KState_Login : public KState {
public:
    void Leave() override { UiHooks().CloseLoginMenu(); }
    void Activate() override { UiHooks().OpenLoginMenu(); }
};

class KState_SelChar : public KState {
public:
    void Leave() override { UiHooks().LeaveCharacterSelection(); }
    void Activate() override { UiHooks().OpenCharacterSelection(App().Login().GetRoleCount(nullptr)); }
};

class KState_Play : public KState {
public:
    void Leave() override { UiHooks().UiExitGame(); }
    void Activate() override { UiHooks().UiEnterGame(); }
};

KState_Dead s_Dead;
KState_Init s_Init;
KState_SelSvr s_SelSvr;
KState_Login s_Login;
KState_SelChar s_SelChar;
KState_Play s_Play;

// Indexed by state number, so the order here must match the numbering of the client state
// constants.
KState* const s_BuiltIn[CLIENT_STATE_COUNT] = {&s_Dead, &s_Init, &s_SelSvr, &s_Login, &s_SelChar, &s_Play};

}  // namespace

void InstallClientStates() {
    KStateMachine& states = App().States();
    for (int n = 0; n < CLIENT_STATE_COUNT; ++n)
        if (!states.HasStateObject(n)) states.SetStateObject(n, s_BuiltIn[n]);
}

KState* GetStateObject(int n) { return App().States().StateObject(n); }

void SetStateObjectForTests(int n, KState* state) {
    // The cast turns a negative n into a huge value, so one comparison rejects both ends: -1
    // becomes 4294967295.
    if (static_cast<unsigned>(n) >= CLIENT_STATE_COUNT) return;
    App().States().SetStateObject(n, state ? state : s_BuiltIn[n]);
}

void ResetStateMachineForTests() {
    App().States().Reset();
    InstallClientStates();
}
