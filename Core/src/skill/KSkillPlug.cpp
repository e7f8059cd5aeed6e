// The skills as the characters, the shell and the windows use them (the
// world's skills slot): answers read from the shared skill objects of the
// factory and from the characters' skill lists, casting and the cast
// checks, the ends of skill and special states, and the skill texts, icons
// and sounds.
#include "core/WorldInstall.h"
#include "core/WorldRegistrations.h"
#include "core/WorldReset.h"
#include "core/modules/ISkillModule.h"
#include "npc/Npc.h"
#include "skill/KFightSkill.h"
#include "skill/KFightSkillManager.h"
#include "skill/KFightSkillSetting.h"
#include "skill/KMagicAttribApply.h"
#include "skill/KNpcSkillList.h"
#include "skill/KSkillCast.h"
#include "skill/KSkillNeighbours.h"
#include "skill/KSkillText.h"
#include "skill/KSpecialState.h"

namespace {

// A character outside the table maps to 0, below the valid range 1..255, so the list lookups never
// get a negative index.
int IndexOf(const KNpc& npc) {
    const long index = g_Npc.IndexOf(&npc);
    return index >= 0 ? int(index) : 0;
}

// Answers from two sources: the shared skill object of an id and level for fixed properties, and
// the character's own skill list for levels, waits and costs. It keeps no state, so one instance
// serves all characters.
class KSkillModule final : public ISkillModule {
public:
    int GetSkillLevel(KNpc& npc, int skillId) override { return g_NpcSkillList(IndexOf(npc)).GetCurrentLevel(skillId); }
    int GetSkillRange(int currentRange, int skillId, int level) override {
        const KFightSkill* skill = g_GetFightSkill(skillId, level);
        // An unknown skill leaves the caller's range as it was, not 0.
        return skill ? skill->GetAttackRadius() : currentRange;
    }
    int CastSkill(KNpc& npc, int skillId, int level, int x, int y) override {
        const int index = IndexOf(npc);
        const int cast = g_NpcCastSkill(index, skillId, x, y, level, 0, 0);
        // The wait starts only when this is the character's active skill and it is in an attack or
        // magic action; other casts leave the cool-down alone. The result of the cast is not
        // consulted, so a cast that returned 0 starts the wait too.
        if (skillId == npc.m_nActiveSkill && (npc.m_nDoing == do_attack || npc.m_nDoing == do_magic)) {
            if (const KFightSkill* skill = g_GetFightSkill(skillId, level))
                g_NpcSkillList(index).SetNextCastTime(skillId, int(g_NpcLink().GetFrame()),
                                                      skill->GetCastTime(npc.m_nRideLook));
        }
        return cast;
    }
    int GetCastActionId(int skillId, int level) override {
        const KFightSkill* skill = g_GetFightSkill(skillId, level);
        // An unknown skill falls back to the base interface's default action.
        return skill ? skill->GetCastActionId() : ISkillModule::GetCastActionId(skillId, level);
    }
    int IsPhysical(int skillId, int level) override {
        const KFightSkill* skill = g_GetFightSkill(skillId, level);
        return skill ? skill->IsPhysical() : 0;
    }
    // The character matters only for the child count and the launch delay, and arg only for the
    // launch delay. An unknown skill and an unhandled selector both give 0, so callers cannot tell
    // them from a real 0.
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
                return 0;  // the rush's state is kept by casting's start event
        }
    }
    // Hands the list a null attribute set for the skill; the level plays no part.
    void RemoveStateAttribs(KNpc& npc, int skillId, int /*level*/) override {
        g_NpcSkillList(IndexOf(npc)).SetStateAttribs(skillId, nullptr);
    }
    void EndSpecialState(KNpc& npc, int state) override { g_RemoveSpecialState(npc, state); }
    // Tests run in order and stop at the first failure: the skill must be in the character's list,
    // be allowed outside fight mode if the character is not in it, pass CheckCast for this frame
    // and target, and last pass the cost check. Nothing is cast and no wait is started here.
    int CanCast(KNpc& npc, int skillId, int x, int y) override {
        KNpcSkillList& list = g_NpcSkillList(IndexOf(npc));
        const KFightSkill* skill = list.GetSkill(skillId, -1);
        if (!skill) return 0;
        if (!npc.m_nFightMode && !skill->GetPeaceCanUse()) return 0;
        const int frame = int(g_NpcLink().GetFrame());
        return list.CheckCast(skillId, frame, x, y) && list.CheckSkillCost(skillId) ? 1 : 0;
    }
    // Starts the wait at the moment of the request, without casting. Unlike CastSkill it does not
    // look at the character's current action, and it takes the skill from the character's list, so
    // a skill missing there is ignored.
    void NoteCastRequest(KNpc& npc, int skillId) override {
        KNpcSkillList& list = g_NpcSkillList(IndexOf(npc));
        if (const KFightSkill* skill = list.GetSkill(skillId, -1))
            list.SetNextCastTime(skillId, int(g_NpcLink().GetFrame()), skill->GetCastTime(npc.m_nRideLook));
    }
    void ClearSkillList(int npc) override {
        // A bare index comes in here, not a character, so it is checked before it selects a list.
        if (g_IsNpcIndex(npc)) g_NpcSkillList(npc).Clear();
    }
    void ShiftCastTimes(int npc, int delta) override {
        if (g_IsNpcIndex(npc)) g_NpcSkillList(npc).ShiftCastTimes(delta);
    }
    void LoadAttribDescriptions() override { KMagicAttribTable::LoadDescriptions(); }
    int IsAura(int skillId) override {
        // No level is passed in, so level 1 answers for the skill as a whole.
        const KFightSkill* skill = g_GetFightSkill(skillId, 1);
        return skill ? skill->IsAura() : 0;
    }
    bool GetStateLook(int skillId, int level, KSkillStateLook* look) override {
        const KFightSkill* skill = g_GetFightSkill(skillId, level);
        // On failure look is left untouched; the caller must test the result before reading it.
        if (!skill) return false;
        look->aura = skill->IsAura();
        look->specialId = skill->GetStateSpecialId();
        look->priority = skill->GetStatePriority();
        look->kind = skill->GetKind();
        return true;
    }
    void ApplyAttrib(int source, int npc, const KMagicAttrib& attrib, int remove) override {
        KMagicAttribProcessor::Apply(source, npc, 0, attrib, remove);
    }
    void ReapplySkills(int npc) override { g_NpcSkillList(npc).ReapplyAll(); }
    // Returns the effect id, or 0 when the state has no setting or no effect. The priority is
    // written only along with a non-zero result, so the caller must not read it after a 0.
    int SpecialStateEffect(int state, int* priority) override {
        const KSpecialStateSetting* setting = g_GetSpecialStateSetting(state);
        if (!setting || setting->nStateSpecialId <= 0) return 0;
        *priority = setting->nStatePriority;
        return setting->nStateSpecialId;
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

// The world's module table keeps a plain pointer to this object, so it has static storage and
// outlives every use through the table.
KSkillModule g_SkillModule;

}  // namespace

// Puts the module in its slot, then registers the reset step, the skill manager, both groups of
// message handlers and casting. Until this has run, modules.skills does not point here.
void PlugSkills(KWorldModules& modules) {
    modules.skills = &g_SkillModule;
    // A world reset empties the lists, releases the attribute descriptions and restores the
    // default neighbours. A replacement set through g_SetSkillNeighbours therefore does not
    // survive a reset and has to be set again, and descriptions need LoadAttribDescriptions again.
    RegisterWorldReset("skill lists", [] {
        g_ClearAllSkillLists();
        KMagicAttribTable::ReleaseDescriptions();
        g_SetSkillNeighbours(nullptr);
    });
    RegisterFightSkillManager();
    RegisterSkillHandlers();
    RegisterSkillListHandlers();
    RegisterSkillCast();
}
