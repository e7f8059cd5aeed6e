// The program's own client states (what each state opens and closes), which
// it installs in the context's state machine.
#pragma once

class KState;

// Installs the built-in object of every state that has none installed (an
// object a test installed stays).  The application does so when it is made.
void InstallClientStates();

// The table of the six states, for tests that watch the walk: a state may be
// replaced by another object (null restores the built-in one).
KState* GetStateObject(int n);
void SetStateObjectForTests(int n, KState* state);
// Back to Dead with the quit flag clear, the built-in states installed where
// none is (tests only).
void ResetStateMachineForTests();
