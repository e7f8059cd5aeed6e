// The skills as the characters use them.  Without a skill module nothing is
// learnt: every skill reads as level 0 and no cast goes out.
#pragma once

#include <cstddef>

#include "core/WorldModules.h"

// Values of a skill at a level that the doings read (GetSkillValue).
enum NPC_SKILL_VALUE {
    npc_skill_param1 = 0,       // rush length, flash range
    npc_skill_param2 = 1,       // flash frames; 1: child skill aimed at the destination
    npc_skill_child_id = 2,     // the child skill, 0 none
    npc_skill_child_num = 3,    // rounds of child casts for this NPC
    npc_skill_launch_delay = 4, // launch delay of missile `arg` for this NPC
    npc_skill_type = 5,         // skill type (0 missiles, 1 instant ...)
    npc_skill_rush_state = 6,   // the skill state a rush puts on, 0 none
};

struct KMagicAttrib;

// What a character's skill state reads of its skill at a level.
struct KSkillStateLook {
    int aura = 0;       // an aura: its state lasts until taken off
    int specialId = 0;  // the state's special effect, 0 none
    int priority = 0;   // the drawing priority of that effect
    int kind = 0;       // the state kind that removals select by
};

class ISkillModule {
public:
    // Level of a learnt skill (0: not learnt).
    virtual int GetSkillLevel(KNpc& /*npc*/, int /*skillId*/) { return 0; }
    // Attack radius of a skill at a level; the default keeps the character's
    // current attack range.
    virtual int GetSkillRange(int currentRange, int /*skillId*/, int /*level*/) { return currentRange; }
    // Casts the active skill at (x, y); 1 when the cast went out.
    virtual int CastSkill(KNpc& /*npc*/, int /*skillId*/, int /*level*/, int /*x*/, int /*y*/) { return 0; }
    // The action a cast plays (default: the skill action, 4).
    virtual int GetCastActionId(int /*skillId*/, int /*level*/) { return 4; }
    virtual int IsPhysical(int /*skillId*/, int /*level*/) { return 0; }
    // One of NPC_SKILL_VALUE (0 when unknown).
    virtual int GetSkillValue(KNpc& /*npc*/, int /*skillId*/, int /*level*/, int /*what*/, int /*arg*/) { return 0; }
    // Takes a skill state's attributes off again when it ends.
    virtual void RemoveStateAttribs(KNpc& /*npc*/, int /*skillId*/, int /*level*/) {}
    // A special state ends (index 0..5).
    virtual void EndSpecialState(KNpc& /*npc*/, int /*state*/) {}
    // The client character may cast the skill at (x, y) now (x = -1: on
    // NPC index y): fight mode or a peace skill, cool-down over, cast check
    // and cost passed; default: yes.
    virtual int CanCast(KNpc& /*npc*/, int /*skillId*/, int /*x*/, int /*y*/) { return 1; }
    // The client character asked the server for a cast: the skill waits its
    // cast time from now, whether or not the cast's doing then runs.
    virtual void NoteCastRequest(KNpc& /*npc*/, int /*skillId*/) {}
    // A character record is reset: its skill list empties.
    virtual void ClearSkillList(int /*npc*/) {}
    // The world clock is moved by delta frames (a map change takes the
    // server's clock): the character's skills wait as long as before.
    virtual void ShiftCastTimes(int /*npc*/, int /*delta*/) {}
    // Opens the magic-attribute descriptions (world start-up).
    virtual void LoadAttribDescriptions() {}
    virtual int IsAura(int /*skillId*/) { return 0; }

    // What the characters' skill states ask of the skills.
    // The look of skill `skillId` at `level`; false when the skill has no
    // such level.
    virtual bool GetStateLook(int /*skillId*/, int /*level*/, KSkillStateLook* /*look*/) { return false; }
    // Puts a magic attribute on character `npc` (remove != 0: takes it off
    // again) from a source character (1..255, else none).
    virtual void ApplyAttrib(int /*source*/, int /*npc*/, const KMagicAttrib& /*attrib*/, int /*remove*/) {}
    // Puts the passive attributes of a character's learnt skills on again.
    virtual void ReapplySkills(int /*npc*/) {}
    // The special effect a special state 0..5 shows and its drawing
    // priority; 0 none.
    virtual int SpecialStateEffect(int /*state*/, int* /*priority*/) { return 0; }

    // Texts, icons and sounds of skills for the shell, the windows and the
    // characters.  Texts are appended to the caller's buffer of `size`
    // bytes and never run past it.
    // The tooltip of a skill at a level (0: not learnt) for a viewer.
    virtual void GetSkillDescription(int /*skillId*/, int /*level*/, char* /*text*/, size_t /*size*/,
                                     int /*viewerNpc*/, int /*showNext*/) {}
    // The coloured skill name; 0 for an unknown skill.
    virtual int GetSkillNameTip(char* /*text*/, size_t /*size*/, int /*skillId*/) { return 0; }
    // The tip of a skill state with its title.
    virtual void GetSkillStateTip(char* /*text*/, size_t /*size*/, int /*skillId*/, int /*level*/,
                                  const char* /*title*/, int /*withAttribs*/) {}
    virtual void DrawSkillIcon(int /*skillId*/, int /*x*/, int /*y*/, int /*centred*/) {}
    virtual void PlaySkillSound(int /*skillId*/, int /*female*/, int /*x*/, int /*y*/) {}

protected:
    ~ISkillModule() = default;
};
