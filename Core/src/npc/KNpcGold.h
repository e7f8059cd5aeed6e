// Elite ("gold") templates: speed bonuses and descriptive values an elite
// NPC carries on top of its own template.
#pragma once

#include <cstdint>

struct KNpcGoldTemplate {
    int32_t exp, life, lifeReplenish, attackRating, defence, minDamage, maxDamage, treasure;
    int32_t walkSpeed, runSpeed, attackSpeed, castSpeed;
    int32_t skillId, skillLevel;
    int32_t fireRes, fireResMax, coldRes, coldResMax, lightRes, lightResMax;
    int32_t poisonRes, poisonResMax, physicsRes, physicsResMax, earthRes, earthResMax;
    char name[32];
    int32_t color;
    int32_t bloodType;
};
static_assert(sizeof(KNpcGoldTemplate) == 144);

constexpr int NPC_GOLD_TEMPLATES = 16;  // ids 1..15

// Reads "\settings\npc\NpcGoldTemplate.txt"; 0 on a missing file, an id
// outside 1..15 or a life below 1.
int g_LoadGoldNpcTemplates();
// The template of an id, null for 0 or an id above the count.
const KNpcGoldTemplate* g_GetGoldTemplate(int id);
int g_GetGoldTemplateCount();
