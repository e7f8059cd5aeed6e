/*
 * Answers what one skill does at one level by joining the level record with the skill's setting.
 * Init fetches the record from g_FightSkillManager, and the other methods dereference it
 * unchecked, so they may be called only after Init gave 1. Delays, range checks and description
 * texts go through the virtual getters, so a subclass that overrides a getter changes them as
 * well.
 */
#include "skill/KFightSkill.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "engine/KDebug.h"
#include "engine/KRandom.h"
#include "skill/KFightSkillManager.h"
#include "skill/KSkillNeighbours.h"
#include "skill/KSkillText.h"

namespace {

// A random number in [0, d); 0 with a debug-log line for d <= 0, which the
// table must not give.
int RandomBelow(int d, int skillId) {
    // Must come before the cast below, which would turn a negative d into a huge unsigned range.
    if (d <= 0) {
        g_DebugLog("Skill %d: MslsGenerateData %d gives no random range\n", skillId, d);
        return 0;
    }
    return static_cast<int>(g_Random(static_cast<uint32_t>(d)));
}

// Indexed by GetCostType, so the order is fixed. The literals are split before the c because a hex
// escape swallows all hex digits that follow it, and c is one.
constexpr const char* kCostLines[3] = {
    "N\xE9i l\xF9" "c ti\xAAu hao: %d",   // mana
    "Th\xD3 l\xF9" "c ti\xAAu hao: %d",   // stamina
    "Sinh l\xF9" "c ti\xAAu hao: %d",     // life
};
constexpr const char* kRangeLine = "Ph\xB9m vi: %d";

}  // namespace

// On failure the id and level are stored but m_pData is null, so the object must be dropped.
int KFightSkill::Init(int skillId, int level) {
    m_nSkillId = skillId;
    m_nLevel = level;
    m_pData = g_FightSkillManager.GetLevelData(skillId, level);
    return m_pData ? 1 : 0;
}

// With wait 5 and data 10, missile 2 starts at 25 in mode 2, and at 20 to 29 in mode 3 (5 + 0..9 +
// 20 - 5).
int KFightSkill::GetLaunchDelay(int missile, int npc) const {
    const int w = GetWaitTime();
    const int d = Setting().nMslsGenerateData;
    // Products and sums are formed in 64 bits and clamped, so table values
    // at the ends of the int range cannot overflow.
    auto clamp = g_SaturateInt;
    switch (Setting().nMslsGenerate) {
        case 1:
            return clamp(static_cast<long long>(w) + d);
        case 2:
            return clamp(w + static_cast<long long>(missile) * d);
        case 3:
            return clamp(w + static_cast<long long>(RandomBelow(d, m_nSkillId)) + static_cast<long long>(missile) * d -
                         d / 2);
        case 4:
            return clamp(static_cast<long long>(w) + RandomBelow(d, m_nSkillId));
        case 5: {
            const int c = GetChildSkillNum(npc);
            // Delays grow outward from the middle missile: 5 missiles with data 4 wait 8, 4, 0, 4,
            // 8 on top of w.
            if (c > 1) return clamp(w + std::llabs(static_cast<long long>(missile) - c / 2) * d);
            return w;
        }
        default:
            return w;
    }
}

int KFightSkill::NeedsRangeCheck(int hasTarget) const {
    if (GetAttackRadius() <= 0) return 0;
    switch (GetSkillType()) {
        case 0:
        case 15:
            return (GetStartPosition() == 1 || GetStartPosition() == 3) ? 0 : 1;
        case 1:
            return hasTarget;
        case 7:
            return 0;
        default:
            return 1;
    }
}

// An aura with 30 gets 45 and one with 60 keeps 60; zero and negative times are raised too.
int KFightSkill::GetStateTime() const {
    const int time = m_pData->nStateTime;
    return (time < 45 && IsAura()) ? 45 : time;
}

int KFightSkill::GetEventSkillLevel() const {
    return m_pData->nEventSkillLevel == -1 ? m_nLevel : m_pData->nEventSkillLevel;
}

void KFightSkill::GetRelation(int32_t words[3]) const {
    for (int i = 0; i < 3; ++i) words[i] = Setting().nRelation[i];
}

// Mode 3 draws anew on each call, so keep the result if it is needed twice. Data 10 gives 5 to 14.
int KFightSkill::GetGenerateSpread() const {
    const int d = Setting().nMslsGenerateData;
    switch (Setting().nMslsGenerate) {
        case 2:
            return d;
        case 3:
        {
            // Summed wide: a spread from the settings near the top of the int
            // range stays at the top instead of wrapping round.
            const int64_t spread = int64_t{RandomBelow(d, m_nSkillId)} + d / 2;
            return static_cast<int>(std::min<int64_t>(spread, INT32_MAX));
        }
        default:
            return 0;
    }
}

KMagicAttrib KFightSkill::GetDamageAttrib(int id) const {
    const KMagicAttribMap& map = GetDamageAttribs();
    auto it = map.find(id);
    return it == map.end() ? KMagicAttrib{} : it->second;
}

void KFightSkill::AppendDescription(char* text, size_t size, int shortForm) const {
    if (!text || !size) return;
    if (!shortForm) {
        const int cost = GetCostValue();
        const int type = GetCostType();
        // The bounds on type keep the index into kCostLines valid.
        if (cost != 0 && type >= 0 && type <= 2) {
            g_AppendText(text, size, "\n");
            g_AppendText(text, size, kCostLines[type], cost);
        }
        if (GetAttackRadius() != 0) {
            g_AppendText(text, size, "\n");
            g_AppendText(text, size, kRangeLine, GetAttackRadius());
        }
    }
    char line[128];
    auto describe = [&](const KMagicAttrib& a) {
        if (a.nAttribType == 0) return;
        // Emptied first, so a record for which nothing is written adds no line instead of
        // repeating the previous one.
        line[0] = 0;
        g_SkillNeighbours().GetAttribDescription(a, m_nSkillId, line, sizeof line);
        line[sizeof line - 1] = 0;
        if (line[0]) g_AppendText(text, size, "\n%s", line);
    };
    for (const KMagicAttrib& a : GetSkillAttribs()) describe(a);
    for (const auto& entry : GetDamageAttribs()) describe(entry.second);
    for (const KMagicAttrib& a : GetOtherAttribs()) describe(a);
    for (const KMagicAttrib& a : GetStateAttackAttribs()) describe(a);
    if (!shortForm)
        for (const KMagicAttrib& a : GetSupportAttribs()) describe(a);
}
