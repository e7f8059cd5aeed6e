// One kind of character at one series and level: the base values from a row
// of npcs.txt and the level values from the NPC level script.
#pragma once

#include <cstdint>

class ITabFile;
class KLuaScript;

class KNpcTemplate {
public:
    char m_szName[32] = {};
    int32_t m_nKind = 0;
    int32_t m_nCamp = 0;
    int32_t m_nSeries = 0;
    int32_t m_nLevel = 0;
    int32_t m_nPortrait = 0;
    int32_t m_nClientOnly = 0;
    int32_t m_nCorpseIdx = 0;
    int32_t m_nDeathFrame = 12;
    int32_t m_nWalkFrame = 15;
    int32_t m_nStandFrame = 15;
    int32_t m_nStandFrame1 = 15;
    int32_t m_nRunFrame = 15;
    int32_t m_nHurtFrame = 10;
    int32_t m_nAttackSpeed = 20;
    int32_t m_nCastSpeed = 20;
    int32_t m_nWalkSpeed = 5;
    int32_t m_nRunSpeed = 10;
    int32_t m_nLife = 0;
    char m_szScriptParam[100] = {};
    // AI settings: the client reads none from a table; mode 0 means no AI.
    int32_t m_nAIMode = 0;
    int32_t m_nAIFile = -1;
    int32_t m_nAttackRating = 0;
    int32_t m_nDefence = 0;
    int32_t m_nExDefence = 0;
    int32_t m_nMinDamage = 0;
    int32_t m_nMaxDamage = 0;
    uint32_t m_dwLevelScript = 0;
    int32_t m_Values[3] = {};
    int32_t m_nNpcColor = 0;
    int32_t m_nNameInfoType = 0;
    int32_t m_nNameColor = -1;
    int32_t m_nBloodType = 0;
    int32_t m_nArmorType = 0;
    int32_t m_nHelmType = 0;
    int32_t m_nWeaponType = 0;
    int32_t m_nHorseType = -1;
    int32_t m_nRideHorse = 0;
    char m_szResType[64] = {};

    int LoadRow(ITabFile* table, int row);
    // Level values for m_nSeries and m_nLevel from the level script; 0 when
    // no script can be found.
    int LoadLevel(ITabFile* table, int row);
    static int GetKeyData(KLuaScript* script, const char* key, int series, int level, float p1, float p2,
                          float p3);
};

// Finds the compiled level script of a name id (0 = the default script).
// The world's script manager plugs itself in; until then the level script
// is loaded once from its file by name id from a small cache of our own.
using KNpcLevelScriptFinder = KLuaScript* (*)(uint32_t id);
void g_SetNpcLevelScriptFinder(KNpcLevelScriptFinder finder);
// Frees the scripts this file loaded itself.
void g_ReleaseNpcLevelScripts();

// Reads a colour cell "r,g,b" as 0xFFRRGGBB; the default for a missing cell
// or "-1".
int32_t g_NpcReadColorCell(ITabFile* table, int row, const char* column, int32_t defaultValue);
int32_t g_NpcReadColorCellAt(ITabFile* table, int row, int column, int32_t defaultValue);
int32_t g_NpcParseColor(const char* text, int32_t defaultValue);

// SkillId of the skill named so in the skill table; 0 when none.
int g_FindSkillIdByName(const char* name);
