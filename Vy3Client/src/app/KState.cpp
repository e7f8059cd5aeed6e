/*
 * Moves the client through six numbered states, one neighbour at a time. SetState leaves and
 * enters the states on the way and activates only the last; the built-in states turn these calls
 * into UI hook calls and login resets. g_StateMachine holds the position and the quit flag, which
 * activating the Dead state raises.
 */
#include "app/KState.h"

#include "app/KUiHooks.h"
#include "net/KLogin.h"

KStateMachine g_StateMachine;

namespace {

class KState_Dead : public KState {
public:
    void Activate() override {
        g_Login.Reset();
        g_StateMachine.bQuit = 1;
    }
};

class KState_Init : public KState {
public:
    void Activate() override { UiHooks().OpenStartScreen(); }
};

class KState_SelSvr : public KState {
public:
    int Enter() override {
        g_Login.Reset();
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
    void Activate() override { UiHooks().OpenCharacterSelection(g_Login.GetRoleCount(nullptr)); }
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

// Indexed by KClientState, so both tables must keep the enum's order. This one never changes and
// supplies the object that a null replacement puts back.
KState* const s_BuiltIn[CLIENT_STATE_COUNT] = {&s_Dead, &s_Init, &s_SelSvr, &s_Login, &s_SelChar, &s_Play};
KState* s_Table[CLIENT_STATE_COUNT] = {&s_Dead, &s_Init, &s_SelSvr, &s_Login, &s_SelChar, &s_Play};

}  // namespace

int SetState(int n) {
    if (static_cast<unsigned>(n) >= CLIENT_STATE_COUNT) return 0;
    int& cur = g_StateMachine.nCurrent;
    if (n == cur) return 1;
    // From Play (5) to SelSvr (2) the calls are Leave 5, Enter 4, Leave 4, Enter 3, Leave 3, Enter
    // 2, then Activate 2. Upward, an Enter answering 0, as the built-in ones do, ends the walk on
    // that state: SetState(5) from 0 stops at 1 and still returns 1.
    while (cur != n) {
        s_Table[cur]->Leave();
        if (n > cur) {
            ++cur;
            if (!s_Table[cur]->Enter()) break;
        } else {
            --cur;
            s_Table[cur]->Enter();
        }
    }
    s_Table[cur]->Activate();
    return 1;
}

int GetCurrentState() { return g_StateMachine.nCurrent; }

int IsQuitRequested() { return g_StateMachine.bQuit; }

KState* GetStateObject(int n) {
    if (static_cast<unsigned>(n) >= CLIENT_STATE_COUNT) return nullptr;
    return s_Table[n];
}

void SetStateObjectForTests(int n, KState* state) {
    if (static_cast<unsigned>(n) >= CLIENT_STATE_COUNT) return;
    s_Table[n] = state ? state : s_BuiltIn[n];
}

// Sets the position directly, without Leave or Activate; replaced table entries stay replaced.
void ResetStateMachineForTests() {
    g_StateMachine.bQuit = 0;
    g_StateMachine.nCurrent = CLIENT_STATE_DEAD;
}
