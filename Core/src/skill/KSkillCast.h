// Casting: a request (a character uses a skill at a level on a point or on
// a character) turned into its effects in the client's world: missiles
// laid out by the skill's form, a movement of the caster, a state on the
// caster or a further skill.  Every cast travels as one KSkillCastParam
// through g_DispatchSkillCast, which picks the handler by skill type.
//
// Missiles are made through the missiles module (CreateForCast), which
// makes none until missiles exist; the forms still lay out every unit.
#pragma once

#include <cstdint>

class KFightSkill;

struct KSkillCastParam {
    int32_t skillId = 0;
    int32_t level = 0;
    int32_t launcher = 0;       // caster's character index 1..255
    int32_t parentMissile = 0;  // the missile whose event started the cast (0 none)
    int32_t launchX = 0, launchY = 0;
    int32_t targetX = 0;        // -1: the target is character index targetY
    int32_t targetY = 0;
    int32_t direction = 0;      // 0..63
    int32_t followNpc = -1;     // -1 none
    int32_t delay = 0;          // frames before a created missile starts
    int32_t parentValue = 0;
    KFightSkill* skill = nullptr;

    // Level <= 0 takes the launcher's current level; geometry 0, follow -1.
    void Init(int skillId, int launcher, int level, int parentValue);
    void CopyFrom(const KSkillCastParam& other);
    void CopyGeometry(const KSkillCastParam& other);
    // The target character's map position or the target point; snapped to
    // the centre of its 32-unit cell when asked.
    void GetTargetPoint(int snap, int* x, int* y) const;
    // The direction towards the snapped target; the record's own when the
    // target lies in the launch point's cell.
    int GetDirection() const;
};

// Limits of one cast with everything it triggers: units laid out, and the
// depth of child and event skills.  Past them the rest is not cast.
constexpr int CAST_MAX_UNITS = 500;
constexpr int CAST_MAX_DEPTH = 8;
// Units of one form at most (a grid at most 22 x 22).
constexpr int CAST_MAX_FORM_UNITS = 500;
constexpr int CAST_MAX_GRID_SIDE = 22;

// The usual entry: launcher, skill, target x (-1: character index in y),
// target y, level (<= 0: current), parent value, option; 1 when cast.
int g_NpcCastSkill(int launcher, int skillId, int targetX, int targetY, int level, int parentValue, int option);
int g_DispatchSkillCast(KSkillCastParam& cast, int option);
// A missile's event: the skill cast from the missile's place and direction
// with the missile as parent; 0 when the skill or the missile is missing.
int g_CastSkillFromMissile(int launcher, int skillId, int level, int missile);
// Every skill a level appends, each at most at the launcher's current level
// of it, cast from the missile; 0 when the skill is missing.
int g_CastSkillListFromMissile(int launcher, int skillId, int level, int missile);
int g_GetMissileCount(const KSkillCastParam& cast);
// The last skill of type 7 the client player cast (read by the auto-play).
int g_GetLastScriptSkill();
