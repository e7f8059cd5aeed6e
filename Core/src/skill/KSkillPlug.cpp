// The skills as the characters use them (the world's skills slot): answers
// read from the shared skill objects of the factory.  What needs a
// character's skill list or casting answers through the skill neighbours,
// which do nothing until those parts exist.
#include "core/WorldInstall.h"
#include "core/modules/ISkillModule.h"
#include "npc/KNpc.h"
#include "skill/KFightSkill.h"
#include "skill/KFightSkillManager.h"
#include "skill/KSkillNeighbours.h"

namespace {

class KSkillModule final : public ISkillModule {
public:
    int GetSkillLevel(KNpc& npc, int skillId) override {
        return g_SkillNeighbours().GetLearntLevel(npc.m_nIndex, skillId);
    }
    int GetSkillRange(KNpc& npc, int skillId, int level) override {
        const KFightSkill* skill = g_GetFightSkill(skillId, level);
        return skill ? skill->GetAttackRadius() : ISkillModule::GetSkillRange(npc, skillId, level);
    }
    int GetCastActionId(int skillId, int level) override {
        const KFightSkill* skill = g_GetFightSkill(skillId, level);
        return skill ? skill->GetCastActionId() : ISkillModule::GetCastActionId(skillId, level);
    }
    int IsPhysical(int skillId, int level) override {
        const KFightSkill* skill = g_GetFightSkill(skillId, level);
        return skill ? skill->IsPhysical() : 0;
    }
    int GetSkillValue(KNpc& npc, int skillId, int level, int what, int arg) override {
        const KFightSkill* skill = g_GetFightSkill(skillId, level);
        if (!skill) return 0;
        switch (what) {
            case npc_skill_param1:
                return skill->GetParam1();
            case npc_skill_param2:
                return skill->GetParam2();
            case npc_skill_child_id:
                return skill->GetChildSkillId();
            case npc_skill_child_num:
                return skill->GetChildSkillNum(npc.m_nIndex);
            case npc_skill_launch_delay:
                return skill->GetLaunchDelay(arg, npc.m_nIndex);
            case npc_skill_type:
                return skill->GetSkillType();
            default:
                return 0;  // the rush state belongs to casting
        }
    }
    int IsAura(int skillId) override {
        const KFightSkill* skill = g_GetFightSkill(skillId, 1);
        return skill ? skill->IsAura() : 0;
    }
};

KSkillModule g_SkillModule;

}  // namespace

void PlugSkills(KWorldModules& modules) { modules.skills = &g_SkillModule; }
