// What the map change asks of the client character: its cast ends and it
// stands where the new map puts it.
#include "map/KMapHooks.h"
#include "npc/KNpc.h"

namespace {

const bool kHooked = [] {
    g_MapHooks().npcOnMapChange = [](int index, int /*clockDelta*/) {
        KNpc* npc = g_GetNpc(index);
        if (!npc) return;
        npc->EndSkill();
        npc->SendCommand(cmd_stand);
    };
    return true;
}();

}  // namespace
