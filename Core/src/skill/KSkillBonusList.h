// Skill levels that items and states add to one skill or to all skills of a
// character.  Every source adds its amounts and later subtracts the same
// ones, so an entry whose amounts return to zero disappears.
#pragma once

#include <cstdint>
#include <map>

// The sources of level bonuses: per-skill and group bonuses of allskill_v,
// and the support sources the tooltip shows.
constexpr int SKILL_BONUS_GROUP = 1802;
constexpr int SKILL_BONUS_SKILL = 1803;
constexpr int SKILL_BONUS_SUPPORT_FIRST = 1793;
constexpr int SKILL_BONUS_SUPPORT_LAST = 1798;

struct KSkillBonus {
    int32_t source = 0;
    int32_t skillId = 0;
    int32_t levels = 0;
    int32_t extra = 0;  // the group key for group entries
};

class KSkillBonusList {
public:
    explicit KSkillBonusList(int owner = 0) : m_nOwner(owner) {}
    void SetOwner(int owner) { m_nOwner = owner; }

    // Adds levels and extra to the entry of (skill a, source b), creating it
    // with skill id c; the entry goes when both return to 0.  The owner's
    // skill list then re-evaluates the skill's state.  0 for a <= 0.
    int AddSkillBonus(int skillA, int source, int skillC, int levels, int extra);
    // Adds levels to the group entries of (source, key); one whose levels
    // reach 0 is erased and ends the walk; without a match a new entry.
    int AddGroupBonus(int source, int unused, int levels, int groupKey);
    // {skill id, levels, extra} of (skill, source): zeros for a skill
    // without settings; group entries of key 0 add their levels.
    KSkillBonus Lookup(int skillId, int source) const;
    int GetSkillBonus(int skillId) const;
    int GetSkillBonus1803(int skillId) const;
    int GetSupportBonus(int skillId) const;
    void Clear();

    // Bonus questions other parts ask; none in the world library.
    int GetExtraMissiles(int /*skillId*/) const { return 0; }

private:
    static uint32_t Key(int source, int skillId) {
        return (uint32_t(source) << 16) | (uint32_t(skillId) & 0xFFFFu);
    }
    int m_nOwner;
    std::map<uint32_t, KSkillBonus> m_Skills;
    std::multimap<int32_t, KSkillBonus> m_Groups;
};
