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

// The walk between the six states, held by the program's context
// (App().States()).  Each state is an object that app/ installs; until one
// is installed, a state that does nothing stands in its place (its Enter
// answers 0, as the built-in states do).
class KStateMachine {
public:
    KStateMachine();
    KStateMachine(const KStateMachine&) = delete;
    KStateMachine& operator=(const KStateMachine&) = delete;

    // Moves to state n one step at a time (leaving and entering each state
    // on the way; an upward walk stops at the first state whose Enter
    // returns 0) and activates the state where it stops.  0 for n outside
    // 0..5, 1 otherwise; the current state is neither left nor re-activated.
    int SetState(int n);
    int Current() const { return m_nCurrent; }
    // Set when the Dead state is activated (RequestQuit); never cleared but
    // by Reset.
    int IsQuitRequested() const { return m_bQuit; }
    void RequestQuit() { m_bQuit = 1; }

    // The object of state n (null for n outside 0..5).
    KState* StateObject(int n) const;
    // Installs the object of state n (not owned); null puts back the one
    // that does nothing.
    void SetStateObject(int n, KState* state);
    // True while state n has an installed object.
    bool HasStateObject(int n) const;

    // Puts the machine on state n without walking (n outside 0..5 is
    // ignored); tests start from a given state this way.
    void PlaceAt(int n);
    // Back to Dead with the quit flag clear; the state objects stay.
    void Reset();

private:
    int m_bQuit = 0;     // set when the Dead state is activated
    int m_nCurrent = 0;  // CLIENT_STATE_*
    KState* m_pTable[CLIENT_STATE_COUNT];
};

// The context's state machine, for the layers that move it.
int SetState(int n);
int GetCurrentState();
int IsQuitRequested();
