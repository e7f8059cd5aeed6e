// The skills as the characters, the shell and the windows use them (the
// world's skills slot): answers read from the shared skill objects of the
// factory, and the skill texts, icons and sounds.  What needs a
// character's skill list or casting answers through the skill neighbours,
// which do nothing until those parts exist.
#include "core/WorldInstall.h"
#include "core/modules/ISkillModule.h"
#include "npc/KNpc.h"
#include "skill/KFightSkill.h"
#include "skill/KFightSkillManager.h"
#include "skill/KSkillNeighbours.h"
#include "skill/KSkillText.h"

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
    void GetSkillDescription(int skillId, int level, char* text, size_t size, int viewerNpc,
                             int showNext) override {
        g_GetSkillDescription(skillId, level, text, size, viewerNpc, showNext);
    }
    int GetSkillNameTip(char* text, size_t size, int skillId) override {
        return g_GetSkillNameTip(text, size, skillId);
    }
    void GetSkillStateTip(char* text, size_t size, int skillId, int level, const char* title,
                          int withAttribs) override {
        g_GetSkillStateTip(text, size, skillId, level, title, 0, withAttribs);
    }
    void DrawSkillIcon(int skillId, int x, int y, int centred) override { g_DrawSkillIcon(skillId, x, y, 0, centred); }
    void PlaySkillSound(int skillId, int female, int x, int y) override { g_PlaySkillSound(skillId, female, x, y); }
};

KSkillModule g_SkillModule;

}  // namespace

void PlugSkills(KWorldModules& modules) { modules.skills = &g_SkillModule; }
