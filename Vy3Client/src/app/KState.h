// The client states from the start screen to play, and the state machine
// that walks between them one state at a time.
#pragma once

class KState {
public:
    // Called when a walk arrives at the state; 0 stops an upward walk here.
    virtual int Enter() { return 0; }
    // Called when a walk departs from the state.
    virtual void Leave() {}
    // Called on the state where a walk ends: opens its windows.
    virtual void Activate() {}

protected:
    ~KState() = default;
};

enum KClientState {
    CLIENT_STATE_DEAD = 0,
    CLIENT_STATE_INIT = 1,
    CLIENT_STATE_SELSVR = 2,
    CLIENT_STATE_LOGIN = 3,
    CLIENT_STATE_SELCHAR = 4,
    CLIENT_STATE_PLAY = 5,
    CLIENT_STATE_COUNT = 6,
};

struct KStateMachine {
    int bQuit = 0;     // set when the Dead state is activated; never cleared
    int nCurrent = 0;  // CLIENT_STATE_*
};

extern KStateMachine g_StateMachine;

// Moves to state n one step at a time (leaving and entering each state on the
// way; an upward walk stops at the first state whose Enter returns 0) and
// activates the state where it stops.  0 for n outside 0..5, 1 otherwise;
// the current state is neither left nor re-activated.
int SetState(int n);
int GetCurrentState();
int IsQuitRequested();

// The table of the six states, for tests that watch the walk: a state may be
// replaced by another object (null restores the built-in one).
KState* GetStateObject(int n);
void SetStateObjectForTests(int n, KState* state);
// Back to Dead with the quit flag clear (tests only).
void ResetStateMachineForTests();
