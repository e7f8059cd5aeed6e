// The fixed table of the world managers (core/ManagerSlotList.inc gives the
// slots in start-up order).  Slot MGR_SCRIPT is started by
// KCoreShell::InitGlobalEnv, the slots after it by StartWorld.
//
// A module plugs its manager into its slot from its plug (called by
// InstallWorld, which first frees every slot):
//
//     PlugManager(MGR_NPC, &g_NpcSet);
//
// A slot that no module plugged holds a default manager with the slot's name
// that starts and releases without doing anything.
#pragma once

#include "core/IKManager.h"

enum MANAGER_SLOT {
#define MANAGER_SLOT(id, name) id,
#include "core/ManagerSlotList.inc"
#undef MANAGER_SLOT
    MGR_COUNT
};

// Plugs a manager into a free slot; a slot that holds another manager keeps
// it and the plug is refused (false, logged).  Null frees the slot (the
// default manager again).
bool PlugManager(int slot, IKManager* manager);
// The manager of a slot (plugged or default); null for a slot outside the table.
IKManager* GetManager(int slot);
// The name a slot's manager gives ("Script", "Item", ...).
const char* ManagerSlotName(int slot);

// The 1,024-byte world buffer handed to every table manager after its Init.
constexpr int WORLD_BUFFER_SIZE = 1024;
unsigned char* GetWorldBuffer();
