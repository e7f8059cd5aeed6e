/*
 * Turns one row of the auto-skill table into a setting for a given level. Type and ids are read as
 * plain integers, while chance, cast level, count, time and parameters go as text to the script,
 * which works them out for that level. The setting is reset first, so without a table it holds
 * just the level and the defaults.
 */
#include "skill/KAutoCast.h"

#include "core/CoreConsole.h"
#include "core/KScriptMgr.h"
#include "engine/KLuaScript.h"
#include "engine/KTabFile.h"
#include "skill/KFightSkillManager.h"

namespace {

constexpr unsigned kCellSize = 200;

// A cell that can't be read counts as 0.
int Integer(ITabFile* table, int row, const char* column) {
    int v = 0;
    table->GetInteger(row, column, 0, &v, 1);
    return v;
}

}  // namespace

int g_GetAutoCastValue(ITabFile* table, int row, const char* column, int level) {
    if (!table) return 0;
    char cell[kCellSize] = {};
    table->GetString(row, column, "0", cell, sizeof cell, 1);
    cell[kCellSize - 1] = 0;
    const uint32_t id = g_ScriptMgr.m_dwAutoSkillScriptId;
    KLuaScript* script = id ? g_ScriptMgr.GetScript(id) : nullptr;
    if (!script) return 0;
    // Lives until the return, so the result is still read under the guard.
    KScriptSafeCall guard(script);
    if (!script->CallTableFunction("FightSkill", "GetFormatValue", 1, "sd", cell, level)) return 0;
    if (!script->IsNumber(-1)) return 0;
    return script->GetInt(-1);
}

int g_ReadAutoCastRow(KAutoCastSetting& s, ITabFile* table, int row, int level) {
    s = KAutoCastSetting{};
    s.level = level;
    if (!table) return 1;
    s.autoType = Integer(table, row, "AutoType");
    s.autoId = Integer(table, row, "AutoId");
    s.castSkillId = Integer(table, row, "CastSkillId");
    s.parentSkillId = Integer(table, row, "ParentSkillId");
    char style[kCellSize] = {};
    table->GetString(row, "RelativeSkillStyle", "", style, sizeof style, 1);
    style[kCellSize - 1] = 0;
    s.relativeStyle = style[0] ? int32_t(g_FightSkillManager.GetFightSetting().ParseStyleMask(style)) : -1;
    s.castPercent = g_GetAutoCastValue(table, row, "CastPercent", level);
    g_CoreConsole("Percent :%d\n", s.castPercent);
    s.castSkillLevel = g_GetAutoCastValue(table, row, "CastSkillLevel", level);
    s.maxCastCount = g_GetAutoCastValue(table, row, "MaxCastCount", level);
    s.minTimePerCast = g_GetAutoCastValue(table, row, "MinPerCastTime", level);
    s.param1 = g_GetAutoCastValue(table, row, "Param1", level);
    s.param2 = g_GetAutoCastValue(table, row, "Param2", level);
    // Must follow the script's evaluation, since a formula may give -1 too: at level 7 it then
    // becomes 7.
    if (s.castSkillLevel == -1) s.castSkillLevel = level;
    return 1;
}
