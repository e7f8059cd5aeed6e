// Elite templates of "\settings\npc\NpcGoldTemplate.txt".
#include "npc/KNpcGold.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/KHeld.h"
#include "engine/KTabFile.h"
#include "npc/KNpcTemplate.h"

namespace {
constexpr const char* GOLD_FILE = "\\settings\\npc\\NpcGoldTemplate.txt";
KNpcGoldTemplate g_Gold[NPC_GOLD_TEMPLATES];
// The highest id loaded, not the number of rows: ids 3 and 7 alone give 7.
int g_GoldCount = 0;

// v starts at def, so the default stands even if the call leaves v unwritten.
int Int(ITabFile* t, int row, const char* column, int def) {
    int v = def;
    t->GetInteger(row, column, def, &v, 1);
    return v;
}
}  // namespace

int g_LoadGoldNpcTemplates() {
    KHeldTab table(g_OpenTabFile(GOLD_FILE));
    ITabFile* t = table.Get();
    if (!t) return 0;
    // Cleared only once the file is open, so a missing file leaves the earlier templates in place.
    // Ids dropped from the file do not survive a reload.
    g_GoldCount = 0;
    std::memset(g_Gold, 0, sizeof(g_Gold));
    int result = 1;
    // Goes from the last row up and never reads row 1. When an id appears twice, the row nearer
    // the top is read later and overwrites the other. A bad id or life stops the load, so rows
    // further down are already stored and those above are not read.
    for (int row = t->GetHeight(); row >= 2; --row) {
        char cell[32];
        if (!t->GetString(row, "Id", "", cell, sizeof(cell), 1)) continue;
        char* end = nullptr;
        const long id = std::strtol(cell, &end, 10);
        // A cell that does not start with a number is skipped without failing the load; "12abc"
        // counts as 12.
        if (end == cell) continue;
        // Must come before the id is used as an index into g_Gold.
        if (id < 1 || id >= NPC_GOLD_TEMPLATES) {
            result = 0;
            break;
        }
        KNpcGoldTemplate& g = g_Gold[id];
        g.life = Int(t, row, "Life", 0);
        if (g.life < 1) {
            std::printf("[Error]GoldNpc Load Error! Life:%d is out of range [1,~] at row:%d.\n", g.life, row);
            result = 0;
            break;
        }
        // Raised only after the life check, so a rejected row does not extend the range of ids
        // g_GetGoldTemplate accepts.
        if (id > g_GoldCount) g_GoldCount = int(id);
        g.exp = Int(t, row, "Exp", 0);
        g.lifeReplenish = Int(t, row, "LifeReplenish", 1);
        g.attackRating = Int(t, row, "AttackRating", 1);
        g.defence = Int(t, row, "Defense", 1);
        g.minDamage = Int(t, row, "MinDamage", 1);
        g.maxDamage = Int(t, row, "MaxDamage", 1);
        g.treasure = Int(t, row, "Treasure", 0);
        g.walkSpeed = Int(t, row, "WalkSpeed", 0);
        g.runSpeed = Int(t, row, "RunSpeed", 0);
        g.attackSpeed = Int(t, row, "AttackSpeed", 0);
        g.castSpeed = Int(t, row, "CastSpeed", 0);
        char skill[101];
        t->GetString(row, "SkillName", "", skill, sizeof(skill), 1);
        g.skillId = g_FindSkillIdByName(skill);
        g.skillLevel = Int(t, row, "SkillLevel", 0);
        g.fireRes = Int(t, row, "FireResist", 0);
        g.fireResMax = Int(t, row, "FireResistMax", 0);
        g.coldRes = Int(t, row, "ColdResist", 0);
        g.coldResMax = Int(t, row, "ColdResistMax", 0);
        g.lightRes = Int(t, row, "LightingResist", 0);
        g.lightResMax = Int(t, row, "LightingResistMax", 0);
        g.poisonRes = Int(t, row, "PoisonResist", 0);
        g.poisonResMax = Int(t, row, "PoisonResistMax", 0);
        // The column name is the lookup key and has to match the file's heading letter for letter.
        g.physicsRes = Int(t, row, "PhycicsResist", 0);
        g.physicsResMax = Int(t, row, "PhycicsResistMax", 0);
        g.earthRes = Int(t, row, "EarthResist", 0);
        g.earthResMax = Int(t, row, "EarthResistMax", 0);
        t->GetString(row, "Name", "", g.name, sizeof(g.name), 1);
        g.name[sizeof(g.name) - 1] = 0;
        g.color = g_NpcReadColorCell(t, row, "Color", -1);
        g.bloodType = Int(t, row, "BloodType", 0);
    }
    return result;
}

// An id skipped by the file but below the count still gives a record, with life 0; loaded ones
// have at least 1. The pointer leads into the static table, so a reload changes what it shows.
const KNpcGoldTemplate* g_GetGoldTemplate(int id) {
    if (id <= 0 || id > g_GoldCount || id >= NPC_GOLD_TEMPLATES) return nullptr;
    return &g_Gold[id];
}

int g_GetGoldTemplateCount() { return g_GoldCount; }
