// The world's subsystems as typed interfaces, one slot each (the list is
// core/WorldModuleList.inc).  A caller includes the interface it calls
// (core/modules/I...Module.h) and goes through its slot:
//
//     g_Modules.scene->Paint();
//
// A slot is never null: until the subsystem is installed it holds the
// interface's default object, whose every function does nothing.  The slots
// are filled once, in one place, by InstallWorld (assembly/KWorldAssembly.cpp).
#pragma once

class KNpc;
class KNpcLink;
struct KUiObjectDesc;
struct KUiPlayerRef;
#define WORLD_MODULE(member, Interface) class Interface;
#include "core/WorldModuleList.inc"
#undef WORLD_MODULE

struct KWorldModules {
#define WORLD_MODULE(member, Interface) Interface* member;
#include "core/WorldModuleList.inc"
#undef WORLD_MODULE
};

// The modules in force.  Constant-initialised to the defaults, so a call made
// before start-up reaches a default and does nothing.
extern KWorldModules g_Modules;

// Every slot at its default.
KWorldModules DefaultWorldModules();

// The slot names in list order and whether a slot holds its default (for the
// wiring test and start-up's trace).
struct KWorldModuleSlot {
    const char* name;
    bool isDefault;
};
int WorldModuleSlots(KWorldModuleSlot* out, int capacity);
