// The NPC set in the world's manager table, its reset for a fresh world and
// the hooks through which the packet dispatch reaches it.
#include "core/CoreHooks.h"
#include "core/ManagerTable.h"
#include "core/WorldReset.h"
#include "npc/KNpcResList.h"
#include "npc/KNpcSet.h"

namespace {

const ManagerPlug kPlug(MGR_NPC, &NpcSet);
const WorldResetRegistrar kReset("npc set", [] {
    NpcSet.Release();
    for (int i = 1; i < MAX_NPC; ++i) g_Npc[i].Reset();
    g_NpcResList.Release();
});
const bool kHooked = [] {
    g_WorldHooks.npcRequestCancel = [](uint32_t id) { NpcSet.RemoveRequestedNpcId(id); };
    return true;
}();

}  // namespace
