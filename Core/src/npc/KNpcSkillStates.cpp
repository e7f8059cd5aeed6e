// Skill states that carry attribute lists: putting the attributes on and
// taking them off as states come, are renewed, paused, replaced and go.
#include "core/WorldModules.h"
#include "core/modules/IItemModule.h"
#include "core/modules/ISkillModule.h"
#include "npc/KNpc.h"
#include "npc/KNpcLink.h"
#include "npc/KNpcSet.h"
#include "npc/KNpcTemplate.h"

namespace {

constexpr int kMaxStateSkill = 1999;

}  // namespace

void KNpc::ApplyAttrib(int caster, int /*skillId*/, const KMagicAttrib& attrib, int remove) {
    // A caster outside 1..255 is passed on as 0; 300 and -1 both become 0.
    const int source = caster >= 1 && caster <= 255 ? caster : 0;
    g_Modules.skills->ApplyAttrib(source, m_nIndex, attrib, remove ? 1 : 0);
}

void KNpc::ApplyAttribList(int caster, int skillId, const std::vector<KMagicAttrib>& list, int remove) {
    for (const KMagicAttrib& a : list) ApplyAttrib(caster, skillId, a, remove);
}

void KNpc::ApplyItemAttribs(const KMagicAttrib& attrib, int checkTransform) {
    // With checkTransform set, nothing is applied while the character is transformed with flag 2
    // or 4. RemoveItemAttribs needs the same test, or it would take off what was refused here.
    if (attrib.nAttribType <= 0 || (checkTransform && m_nTransformed && (m_nTransformFlags & 6))) return;
    ApplyAttrib(m_nIndex, 0, attrib, 0);
}

void KNpc::RemoveItemAttribs(const KMagicAttrib& attrib, int checkTransform) {
    if (attrib.nAttribType <= 0 || (checkTransform && m_nTransformed && (m_nTransformFlags & 6))) return;
    ApplyAttrib(m_nIndex, 0, attrib, 1);
}

void KNpc::TakeOffState(const KStateNode& state) {
    // A paused state has its attributes off already, so removing them here would take them off
    // twice.
    if (!state.paused) ApplyAttribList(state.caster, state.skillId, state.attribs, 1);
}

// Gives 0 and leaves the state list alone when the id, the attributes or the skill's look cannot
// be used; OnSkillStates then keeps the state for display only. Otherwise gives 1, even when a
// weaker state is ignored.
int KNpc::AddSkillState(int caster, int skillId, int level, const std::vector<KMagicAttrib>& list, int time, int force,
                        int valueA, int valueB, int valueC, int endValue, int paused) {
    if (skillId < 1 || skillId > kMaxStateSkill || list.empty()) return 0;
    KSkillStateLook skill;
    if (!g_Modules.skills->GetStateLook(skillId, level, &skill)) return 0;
    // An aura gets -1; otherwise endValue counts unless it is 0. With time 180, endValue 0 gives
    // 180 and endValue 50 gives 50.
    const int end = skill.aura ? -1 : (endValue != 0 ? endValue : time);
    const bool tell = IsClientPlayer();
    auto it = m_SkillStates.find(skillId);
    if (it != m_SkillStates.end()) {
        KStateNode& s = it->second;
        if (time == 0) {
            s.time = 0;  // ends at the next countdown
            return 1;
        }
        // Without force a weaker state changes nothing, and the same level only renews time,
        // option and end value. The attributes first applied stay on, so they are switched only
        // when paused changes.
        if (!force && level < s.level) return 1;
        if (!force && level == s.level) {
            s.time = time;
            s.option = valueA;
            s.endValue = end;
            if (paused && !s.paused) {
                ApplyAttribList(s.caster, skillId, s.attribs, 1);
                s.paused = 1;
            } else if (!paused && s.paused) {
                ApplyAttribList(s.caster, skillId, s.attribs, 0);
                s.paused = 0;
            }
            if (tell) g_NpcLink().Tell().BuffBar(0, 0);
            return 1;
        }
        // Stronger or forced: the old attributes come off with their own stored values and caster
        // before the erase, which ends the life of s.
        TakeOffState(s);
        m_SkillStates.erase(it);
    }
    if (!paused) ApplyAttribList(caster, skillId, list, 0);
    KStateNode n;
    n.skillId = skillId;
    n.level = level;
    n.time = time;
    n.effectId = skill.specialId;
    n.paused = paused ? 1 : 0;
    n.endValue = end;
    n.valueB = valueB;
    n.valueC = valueC;
    n.option = valueA;
    n.caster = caster;
    n.attribs = list;
    m_SkillStates[skillId] = std::move(n);
    if (tell) g_NpcLink().Tell().BuffBar(0, 0);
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

std::map<int, int> KNpc::DrawnEffects() const {
    std::map<int, int> effects;
    // emplace keeps the first entry for an effect id, so a priority from m_StateEffects wins over
    // that of a skill state with the same effect.
    for (const auto& [id, e] : m_StateEffects) effects.emplace(id, e.priority);
    for (const auto& [id, s] : m_SkillStates) {
        if (s.effectId <= 0 || s.paused) continue;
        KSkillStateLook skill;
        effects.emplace(s.effectId, g_Modules.skills->GetStateLook(s.skillId, s.level, &skill) ? skill.priority : 0);
    }
    return effects;
}

namespace {

// Mask -1 selects everything; mask 0 does too, or with invert only nonzero kinds. Otherwise the
// bits decide: mask 4 inverted selects kind 2 but not kind 6.
bool KindSelected(int kind, int mask, int invert) {
    if (mask == -1) return true;
    if (mask == 0) return !invert || kind != 0;
    return invert ? (kind & mask) == 0 : (kind & mask) != 0;
}

}  // namespace

int KNpc::RemoveStates(int includePermanent, int keepMarked, int kindMask, int invert, int keepProtected,
                       std::vector<int>* kept) {
    // KindSelected tests -1 before it looks at invert, so without this return an inverted -1 would
    // select everything instead of nothing.
    if (kindMask == -1 && invert) return 0;
    bool removed = false;
    for (auto it = m_SkillStates.begin(); it != m_SkillStates.end();) {
        KStateNode& s = it->second;
        KSkillStateLook skill;
        // A state whose skill has no look skips all the tests below and is dropped, even when
        // protected or permanent.
        bool drop = true;
        if (g_Modules.skills->GetStateLook(s.skillId, s.level, &skill)) {
            if (s.time == -1 && !includePermanent) drop = false;
            else if (keepMarked && s.valueC == 1) drop = false;
            else if (!KindSelected(skill.kind, kindMask, invert)) drop = false;
            else if (s.protect && keepProtected) {
                // Tested last, so kept lists just the states that would otherwise have gone;
                // Transform relies on this.
                drop = false;
                if (kept) kept->push_back(s.skillId);
            }
        }
        if (!drop) {
            ++it;
            continue;
        }
        TakeOffState(s);
        it = m_SkillStates.erase(it);
        removed = true;
    }
    if (removed && IsClientPlayer()) g_NpcLink().Tell().BuffBar(0, 0);
    return removed ? 1 : 0;
}

// Takes on a template's shape, or with templateId 0 or less returns to the character's own. Flag 1
// concerns equipment effects, 2 speeds and maximum life, 4 skill states. Gives 0 only when flag 2
// finds no template.
int KNpc::Transform(int templateId, int level) {
    const int flags = m_nTransformFlags;
    // States that stay through the change, their attributes off meanwhile.
    std::vector<int> kept;
    auto setStatesAside = [&] {
        // Drops the states without kind bit 4. Protected ones among them stay listed with their
        // attributes off; those with bit 4 are left alone.
        RemoveStates(1, 0, 4, 1, 1, &kept);
        for (int id : kept) TakeOffState(m_SkillStates[id]);
    };
    auto putStatesBack = [&] {
        for (int id : kept) {
            auto it = m_SkillStates.find(id);
            if (it != m_SkillStates.end() && !it->second.paused)
                ApplyAttribList(it->second.caster, id, it->second.attribs, 0);
        }
    };
    if (templateId <= 0) {
        m_nTransformed = 0;
        if (flags & 2) {
            setStatesAside();
            m_WalkSpeed.total = m_WalkSpeed.base + m_WalkSpeed.second;
            m_RunSpeed.total = m_RunSpeed.base + m_RunSpeed.second;
            m_nLifeMax = m_nLifeBase;
            m_nMana = m_nManaMax;
            for (KNpcDamageKind& d : m_DamageKinds) {
                d.damage = d.magic = 0;
                d.res = d.resBase;
                d.resMax = d.resMaxBase;
                d.ignoreRes = 0;
                d.last = 100;
            }
            if (IsClientPlayer()) g_Modules.items->ApplyAllEquipment();
        }
        if (flags & 4) {
            g_Modules.skills->ReapplySkills(m_nIndex);
            putStatesBack();
        }
        if (IsClientPlayer()) g_Modules.items->AddEquipEffects();
        // Filled last, from the maximum that holds once equipment and states are back.
        m_nLife = m_nLifeMax;
        return 1;
    }
    if ((flags & 2) && IsClientPlayer()) g_Modules.items->RemoveAllEquipEffects();
    if (flags & 4) setStatesAside();
    if (flags & 2) {
        const KNpcTemplate* t = NpcSet.GetTemplate(templateId, m_nSeries, level > 0 ? level : m_nLevel);
        if (!t) {
            // The states set aside stay in the list, so they carry their
            // attributes again: taken off once more when they end.
            if (flags & 4) putStatesBack();
            if (IsClientPlayer()) g_Modules.items->ApplyAllEquipment();
            return 0;
        }
        // Only the totals change; base and second stay, and the way back adds them up again.
        m_WalkSpeed.total = t->m_nWalkSpeed;
        m_RunSpeed.total = t->m_nRunSpeed;
        m_nLifeMax = t->m_nLife;
    }
    // Done after the template's values are in, since those assignments would overwrite a change
    // made by the states.
    if (flags & 4) putStatesBack();
    if (flags & 2) m_nLife = m_nLifeMax;
    m_nTransformed = 1;
    if ((flags & 1) && IsClientPlayer()) g_Modules.items->RemoveEquipEffects();
    return 1;
}
