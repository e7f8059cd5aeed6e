/*
 * Keeps a character's level bonuses in two maps: amounts for one skill under a key packed from
 * source and skill id, and group amounts under their source. Lookup joins both for one source, and
 * the getters read or sum its results. A change to one skill's bonus also makes the owner's skill
 * list reapply that skill's states.
 */
#include "skill/KSkillBonusList.h"

#include "skill/KFightSkillManager.h"
#include "skill/KMagicAttrib.h"
#include "skill/KNpcSkillList.h"

int KSkillBonusList::AddSkillBonus(int skillA, int source, int skillC, int levels, int extra) {
    if (skillA <= 0) return 0;
    const uint32_t key = Key(source, skillA);
    auto it = m_Skills.find(key);
    if (it == m_Skills.end()) {
        m_Skills[key] = KSkillBonus{source, skillC, levels, extra};
    } else {
        KSkillBonus& b = it->second;
        b.levels = g_SaturateInt(int64_t(b.levels) + levels);
        b.extra = g_SaturateInt(int64_t(b.extra) + extra);
        // Adding 3 levels and later -3, with extra back at 0 too, leaves no entry behind.
        if (b.levels == 0 && b.extra == 0) m_Skills.erase(it);
    }
    // Comes after the map update, so states are reapplied against the new amounts; index 0 belongs
    // to no character.
    if (m_nOwner > 0) g_NpcSkillList(m_nOwner).ReapplyStates(skillA);
    return 1;
}

int KSkillBonusList::AddGroupBonus(int source, int /*unused*/, int levels, int groupKey) {
    bool matched = false;
    for (auto it = m_Groups.begin(); it != m_Groups.end(); ++it) {
        KSkillBonus& b = it->second;
        if (b.source != source || b.extra != groupKey) continue;
        matched = true;
        b.levels = g_SaturateInt(int64_t(b.levels) + levels);
        if (b.levels == 0) {
            // Erasing invalidates the iterator, so the walk has to stop here.
            m_Groups.erase(it);
            break;
        }
    }
    if (!matched) m_Groups.emplace(source, KSkillBonus{source, 0, levels, groupKey});
    return 1;
}

KSkillBonus KSkillBonusList::Lookup(int skillId, int source) const {
    KSkillBonus out;
    if (!g_GetFightSkill(skillId, 1)) return out;
    auto it = m_Skills.find(Key(source, skillId));
    if (it != m_Skills.end()) {
        out.levels = it->second.levels;
        out.extra = it->second.extra;
        out.skillId = it->second.skillId;
    }
    // A skill with 2 levels of its own and a key 0 group entry of 1 from the same source yields 3.
    auto range = m_Groups.equal_range(source);
    for (auto g = range.first; g != range.second; ++g)
        if (g->second.extra == 0) out.levels = g_SaturateInt(int64_t(out.levels) + g->second.levels);
    return out;
}

int KSkillBonusList::GetSkillBonus(int skillId) const {
    return g_SaturateInt(int64_t(Lookup(skillId, SKILL_BONUS_SKILL).levels) +
                         Lookup(skillId, SKILL_BONUS_GROUP).levels);
}

int KSkillBonusList::GetSkillBonus1803(int skillId) const { return Lookup(skillId, SKILL_BONUS_SKILL).levels; }

int KSkillBonusList::GetSupportBonus(int skillId) const {
    int64_t sum = 0;
    // Sums extra, which group entries never change in Lookup.
    for (int s = SKILL_BONUS_SUPPORT_FIRST; s <= SKILL_BONUS_SUPPORT_LAST; ++s) sum += Lookup(skillId, s).extra;
    return g_SaturateInt(sum);
}

void KSkillBonusList::Clear() {
    m_Skills.clear();
    m_Groups.clear();
}
