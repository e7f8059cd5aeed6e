// The damage sheet: what one cast of a skill level would carry from a
// character (attack rating, physical and element damage with the
// character's bonuses, stealing, hurt and state attacks), for the skill
// windows.  Entry k holds attribute 4096 + k; entries no rule fills stay 0.
#pragma once

#include "skill/KMagicAttrib.h"

class KFightSkill;

constexpr int SKILL_DAMAGE_ENTRIES = 18;
constexpr int SKILL_DAMAGE_FIRST_ID = 4096;

struct KSkillDamageSheet {
    KMagicAttrib entries[SKILL_DAMAGE_ENTRIES];
};

// Fills the sheet of a skill level for character index npc (1..255) with
// an enchant percent.
void g_BuildSkillDamage(int npc, KSkillDamageSheet& sheet, int enchant, const KFightSkill& skill);
// The slow time a flat cold bonus gives.
int g_GetColdSlowTime(int coldBonus);
// out = (percent * in / 100 + flat) for values 1 and 3; value 2 copied.
void g_AddElementDamage(KMagicAttrib& out, const KMagicAttrib& in, int percent, int flat);
