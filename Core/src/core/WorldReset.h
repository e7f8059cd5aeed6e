// One call that puts the world's fixed tables and globals back to their start
// state, so that tests never depend on the order they run in.  Each module
// registers its own reset at static initialisation:
//
//     namespace { const WorldResetRegistrar kReset("npc set", ResetNpcSet); }
//
// ResetWorldState calls every registered reset, in registration order, and
// then installs the world's modules as start-up does (InstallWorld).
#pragma once

using WorldResetFn = void (*)();

void RegisterWorldReset(const char* name, WorldResetFn fn);
void ResetWorldState();
// The number of registered resets (for tests of the registry itself).
int WorldResetCount();

struct WorldResetRegistrar {
    WorldResetRegistrar(const char* name, WorldResetFn fn) { RegisterWorldReset(name, fn); }
};
