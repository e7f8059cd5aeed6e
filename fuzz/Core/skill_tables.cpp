// The skill table reader on arbitrary table text: the input is skill.txt;
// every skill it defines is built at its first, last and a middle level, its
// answers and texts are read, and each row's level-setting cells are filed
// as attributes (names and value texts as a level script would give them).
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "core/WorldReset.h"
#include "engine/KTabFile.h"
#include "skill/KFightSkill.h"
#include "skill/KFightSkillManager.h"
#include "skill/KSkillText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool once = [] {
        ResetWorldState();
        return true;
    }();
    (void)once;
    auto* table = static_cast<KTabFileImpl*>(g_CreateTabFile());
    if (!table) return 0;
    if (!table->LoadBuffer(data, size)) {
        table->Release();
        return 0;
    }
    KFightSkillManager& manager = g_FightSkillManager;
    manager.Clear();
    KFightSkillSetting& setting = manager.GetFightSetting();
    for (const char* name : {"enemy", "ally", "allynoself", "self"}) {
        KRelationWords words;
        g_LoadRelationSetting("enemy,+player,-dead,team", &words);
        setting.m_RelationSets[name] = words;
    }
    g_BuildSkillLevelSetters();
    manager.LoadSkillTable(table);  // owned by the settings from here

    char text[512];
    int built = 0;
    for (int id = 1; id <= MAX_SKILL_ID && built < 64; ++id) {
        if (!manager.IsValidSkill(id)) continue;
        ++built;
        for (int level : {1, 32, 64, manager.GetMaxLevel(id)}) {
            KFightSkill* skill = g_GetFightSkill(id, level);
            if (!skill) continue;
            for (int i = 0; i < 3; ++i) skill->GetLaunchDelay(i, 1);
            skill->NeedsRangeCheck(1);
            skill->GetGenerateSpread();
            skill->GetStateTime();
            skill->GetEventSkillLevel();
            text[0] = 0;
            g_GetSkillDescription(id, level, text, sizeof text, 1, 1);
            g_GetSkillStateTip(text, sizeof text, id, level, "t", 0, 1);
        }
        g_GetSkillDescription(id, 0, text, sizeof text, 1, 1);
        g_GetSkillNameTip(text, sizeof text, id);
    }

    // The level-setting cells of the first rows as attributes of one level.
    KSkillLevelAttribs attribs(0, 1);
    const int rows = table->GetHeight() < 32 ? table->GetHeight() : 32;
    for (int row = 2; row <= rows; ++row)
        for (int i = 1; i <= 20; ++i) {
            char column[16], name[100], value[100];
            std::snprintf(column, sizeof column, "LvlSetting%d", i);
            table->GetString(row, column, "", name, sizeof name, 1);
            std::snprintf(column, sizeof column, "LvlData%d", i);
            table->GetString(row, column, "", value, sizeof value, 1);
            attribs.AddAttrib(1, name, value);
        }
    KSkillLevelData record;
    record.Init(nullptr, &attribs);
    manager.Clear();
    return 0;
}
