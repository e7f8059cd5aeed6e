// Auto-cast settings: a skill that fires by itself under a condition, one
// row of "\settings\fightskill\autoskill.txt" per AutoId; the numeric cells
// may be formulas of the level that the auto-skill script evaluates.
#pragma once

#include <cstdint>

class ITabFile;

struct KAutoCastSetting {
    int32_t autoType = 0;
    int32_t autoId = 0;
    int32_t level = 0;
    int32_t castSkillId = 0;
    int32_t castSkillLevel = 0;     // -1 in the table means the level asked for
    int32_t parentSkillId = 0;
    int32_t relativeStyle = -1;     // style mask, -1 for an empty cell
    int32_t castPercent = 0;
    int32_t maxCastCount = 0;
    int32_t minTimePerCast = 0;
    int32_t param1 = 0, param2 = 0;
};

// Reads one row for a level; always 1.
int g_ReadAutoCastRow(KAutoCastSetting& setting, ITabFile* table, int row, int level);
// A formula cell evaluated by FightSkill.GetFormatValue(text, level) of the
// auto-skill script; 0 without the script, for an unreadable cell or when
// the call fails.
int g_GetAutoCastValue(ITabFile* table, int row, const char* column, int level);
