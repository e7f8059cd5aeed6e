// The player's faction and the hand skills it gives by default.
#include "core/modules/IItemModule.h"
#include "npc/Npc.h"
#include "player/KFactionSetting.h"
#include "player/KPlayer.h"
#include "skill/KNpcSkillList.h"

// Accepts only factions 0 to 3 that differ from the current one and returns 0 for the rest. The
// new value is stored first because RefreshDefaultSkills reads it back to pick the fallback skill.
int KPlayerFaction::SetFaction(int faction, int /*unused*/) {
    if (faction < 0 || faction > 3 || faction == m_nFaction) return 0;
    m_nFaction = faction;
    g_Modules.items->RefreshEquipment(1);
    if (m_pOwner) m_pOwner->RefreshDefaultSkills();
    return 1;
}

void KPlayer::RefreshDefaultSkills() {
    if (!g_GetNpc(m_nIndex)) return;
    const int fallback = g_FactionSetting.GetDefaultSkill(m_cFaction.GetFaction());
    KNpcSkillList& skills = g_NpcSkillList(m_nIndex);
    const int left = g_Modules.items->QuickSlotOption(1);
    const int right = g_Modules.items->QuickSlotOption(0);
    // A quick-slot choice above 0 wins over the faction's default; with neither, the hand's skill
    // is left alone.
    if (left > 0) skills.SetLeftSkill(left, 0);
    else if (fallback > 0) skills.SetLeftSkill(fallback, 1);
    if (right > 0) skills.SetRightSkill(right, 0);
    else if (fallback > 0) skills.SetRightSkill(fallback, 1);
}
