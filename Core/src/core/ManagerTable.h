// The fixed table of the world managers, in start-up order:
//   0 Script, 1 Item, 2 FightSkill, 3 Missile, 4 Npc, 5 Stall, 6 BuySell,
//   7 Obj, 8 Team, 9 Subworld, 10 Battle.
// Slot 0 is started by KCoreShell::InitGlobalEnv, slots 1..10 by StartWorld.
//
// A module plugs its manager into its slot at static initialisation:
//
//     namespace { const ManagerPlug kPlug(MGR_NPC, &g_NpcSet); }
//
// A slot that no module plugged holds a default manager with the slot's name
// that starts and releases without doing anything.
#pragma once

#include "core/IKManager.h"

enum MANAGER_SLOT {
    MGR_SCRIPT = 0,
    MGR_ITEM,
    MGR_FIGHT_SKILL,
    MGR_MISSILE,
    MGR_NPC,
    MGR_STALL,
    MGR_BUY_SELL,
    MGR_OBJ,
    MGR_TEAM,
    MGR_SUBWORLD,
    MGR_BATTLE,
    MGR_COUNT
};

// Plugs a manager into a free slot; a slot that holds another manager keeps
// it and the plug is refused (false, logged).  Null frees the slot (the
// default manager again).
bool PlugManager(int slot, IKManager* manager);
// The manager of a slot (plugged or default); null for a slot outside 0..10.
IKManager* GetManager(int slot);
// The name a slot's manager gives ("Script", "Item", ...).
const char* ManagerSlotName(int slot);

struct ManagerPlug {
    ManagerPlug(int slot, IKManager* manager) { PlugManager(slot, manager); }
};

// The 1,024-byte world buffer handed to every table manager after its Init.
constexpr int WORLD_BUFFER_SIZE = 1024;
unsigned char* GetWorldBuffer();
