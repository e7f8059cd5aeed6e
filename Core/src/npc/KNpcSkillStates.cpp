// Skill states that carry attribute lists: putting the attributes on and
// taking them off as states come, are renewed, paused, replaced and go.
#include "npc/KNpc.h"
#include "npc/KNpcLink.h"
#include "skill/KFightSkillManager.h"
#include "skill/KMagicAttribApply.h"

namespace {

constexpr int kStateBarNotify = 79;
constexpr int kMaxStateSkill = 1999;

}  // namespace

void KNpc::ApplyAttrib(int caster, int /*skillId*/, const KMagicAttrib& attrib, int remove) {
    const int source = caster >= 1 && caster <= 255 ? caster : 0;
    KMagicAttribProcessor::Apply(source, m_nIndex, 0, attrib, remove ? 1 : 0);
}

void KNpc::ApplyAttribList(int caster, int skillId, const std::vector<KMagicAttrib>& list, int remove) {
    for (const KMagicAttrib& a : list) ApplyAttrib(caster, skillId, a, remove);
}

void KNpc::TakeOffState(const KStateNode& state) {
    if (!state.paused) ApplyAttribList(state.caster, state.skillId, state.attribs, 1);
}

int KNpc::AddSkillState(int caster, int skillId, int level, const std::vector<KMagicAttrib>& list, int time, int force,
                        int /*valueA*/, int valueB, int valueC, int endValue, int paused) {
    if (skillId < 1 || skillId > kMaxStateSkill || list.empty()) return 0;
    const KFightSkill* skill = g_GetFightSkill(skillId, level);
    if (!skill) return 0;
    const int end = skill->IsAura() ? -1 : (endValue != 0 ? endValue : time);
    const bool tell = IsClientPlayer();
    auto it = m_SkillStates.find(skillId);
    if (it != m_SkillStates.end()) {
        KStateNode& s = it->second;
        if (time == 0) {
            s.time = 0;  // ends at the next countdown
            return 1;
        }
        if (!force && level < s.level) return 1;
        if (!force && level == s.level) {
            s.time = time;
            s.endValue = end;
            if (paused && !s.paused) {
                ApplyAttribList(s.caster, skillId, s.attribs, 1);
                s.paused = 1;
            } else if (!paused && s.paused) {
                ApplyAttribList(s.caster, skillId, s.attribs, 0);
                s.paused = 0;
            }
            if (tell) g_NpcLink().Notify(kStateBarNotify, 0, 0);
            return 1;
        }
        TakeOffState(s);
        m_SkillStates.erase(it);
    }
    if (!paused) ApplyAttribList(caster, skillId, list, 0);
    KStateNode n;
    n.skillId = skillId;
    n.level = level;
    n.time = time;
    n.effectId = skill->GetStateSpecialId();
    n.paused = paused ? 1 : 0;
    n.endValue = end;
    n.valueB = valueB;
    n.valueC = valueC;
    n.caster = caster;
    n.attribs = list;
    m_SkillStates[skillId] = std::move(n);
    if (tell) g_NpcLink().Notify(kStateBarNotify, 0, 0);
    return 1;
}

int KNpc::GetSkillStateInfo(int skillId, int* level, int* protect, int* time, int* valueC, int* paused) const {
    auto it = m_SkillStates.find(skillId);
    if (it == m_SkillStates.end()) return 0;
    const KStateNode& s = it->second;
    if (level) *level = s.level;
    if (protect) *protect = s.protect;
    if (time) *time = s.time;
    if (valueC) *valueC = s.valueC;
    if (paused) *paused = s.paused;
    return 1;
}

bool KNpc::HasStateEffect(int effectId) const {
    if (effectId <= 0) return false;
    if (m_StateEffects.count(effectId)) return true;
    for (const auto& [id, s] : m_SkillStates)
        if (s.effectId == effectId) return true;
    return false;
}
