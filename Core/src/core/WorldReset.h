// One call that puts the world's fixed tables and globals back to their start
// state, so that tests never depend on the order they run in.  Each module
// registers its own reset from its plug (core/WorldRegistrations.h):
//
//     RegisterWorldReset("npc set", ResetNpcSet);
//
// ResetWorldState calls every registered reset, in registration order, and
// then installs the world's modules as start-up does (InstallWorld).  The
// first call installs the world before, so that the resets are registered.
#pragma once

using WorldResetFn = void (*)();

// A reset already registered is kept once.
void RegisterWorldReset(const char* name, WorldResetFn fn);
// Defined with the world's assembly, which knows every module.
void ResetWorldState();
// Every registered reset, in registration order (ResetWorldState's middle step).
void RunWorldResets();
// The number of registered resets (for tests of the registry itself).
int WorldResetCount();
