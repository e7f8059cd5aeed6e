// Letting go of a slot: what aims at a character by its index drops the
// index when the character goes or the slot is given to another.
#include <algorithm>
#include <vector>

#include "npc/KNpc.h"
#include "npc/KNpcDefs.h"

namespace {

std::vector<KNpcAimHolder>& AimHolders() {
    static std::vector<KNpcAimHolder> holders;
    return holders;
}

}  // namespace

void g_AddNpcAimHolder(KNpcAimHolder forget) {
    std::vector<KNpcAimHolder>& holders = AimHolders();
    if (forget && std::find(holders.begin(), holders.end(), forget) == holders.end()) holders.push_back(forget);
}

void g_ForgetNpcAims(int index) {
    if (!g_GetNpc(index)) return;
    for (int i = 1; i < MAX_NPC; ++i) {
        KNpc& npc = g_Npc[i];
        if (npc.m_nAttackTarget == index) npc.m_nAttackTarget = 0;
        if (npc.m_nFollowTarget == index) npc.m_nFollowTarget = 0;
        if (npc.m_nLastAttacker == index) npc.m_nLastAttacker = 0;
        if (npc.m_AI.m_nTargetNpc == index) npc.m_AI.m_nTargetNpc = 0;
        // A cast queued at the character (skill, -1, index) is not made.
        if (npc.m_Command.id == cmd_skill && npc.m_Command.b == -1 && npc.m_Command.c == index)
            npc.m_Command = KNpcCommandRec{};
    }
    for (KNpcAimHolder forget : AimHolders()) forget(index);
}
