// The skill table ("\settings\fightskill\skill.txt", one row per skill) and
// the two records each skill level is built into on first demand: the
// attributes its level script gives (KSkillLevelAttribs) and its numbers, the
// row's level columns overridden by those attributes (KSkillLevelData).
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "skill/KMagicAttrib.h"

class ITabFile;
class KFightSkillSetting;

constexpr int MAX_SKILL_ID = 2000;
constexpr int MAX_SKILL_LEVEL_ID = 64;
constexpr const char* SKILL_TABLE_FILE = "\\settings\\fightskill\\skill.txt";

// One skill's columns.
struct KSkillSetting {
    int32_t nRow = 0;
    char szName[32] = {};
    int32_t nSkillId = 0;
    int32_t nAttrib = 0;
    int32_t nReqLevel = 0;
    int32_t nWeaponLimit = 0;
    int32_t nHorseLimit = 0;
    int32_t nDoHurt = 0;
    int32_t nDoHurt1 = 0;
    int32_t nSkillType = 0;
    int32_t nCastActionId = 0;
    int32_t bIsMelee = 0;
    int32_t bIsPhysical = 0;
    int32_t bIsDamage = 0;
    int32_t bWeaponSkill = 0;
    int32_t bIsAura = 0;
    int32_t bIsUseAR = 0;
    int32_t bTargetOnly = 0;
    int32_t bTargetEnemy = 0;
    int32_t bTargetAlly = 0;
    int32_t bTargetObj = 0;
    int32_t bTargetSelf = 0;
    int32_t nTargetKind = 0;  // 8 enemy, 4 ally, 2 self, 0 none
    int32_t bPeaceCanUse = 0;
    int32_t bIsMissileSkill = 0;
    int32_t nMslsGenerate = 0;
    int32_t nMslsGenerateData = 0;
    int32_t nRelativePosType = 0;
    int32_t bStopWhenMove = 0;
    int32_t bHeelAtParent = 0;
    int32_t nSeries = 0;
    int32_t nStateSpecialId = 0;
    int32_t nStatePriority = 0;
    int32_t bIsExpSkill = 0;
    int32_t nRelation[3] = {0, 0, 0};  // all, any, none
    int32_t nStartPosition = 1;
    int32_t nStateReplaceType = 0;  // 0..7
    int32_t nKind = 0;
    int32_t nReqParentId = 0;
    int32_t nReqParentLevel = 0;
    int32_t bStateCanPause = 0;
    int32_t bStateCanCancel = 0;
    uint32_t dwLevelScriptId = 0;
    char szIcon[80] = {};
    char szPreCastSpr[100] = {};
    char szManCastSnd[100] = {};
    char szFMCastSnd[100] = {};
    int32_t nLRSkill = 0;  // 0 both hands, 1 left only, 2 right only
    char szDesc[300] = {};
    int32_t bNeedShadow = 0;

    // Reads row r of the settings' open skill table (the weapon default,
    // relation words and state replace type included); 0 for a negative row,
    // one beyond the table, or no table.
    int Load(KFightSkillSetting& fight, int r);
};

// One skill id's entry of the skill table.
struct KSkillTableEntry {
    int32_t nRow = 0;  // 0: the skill does not exist
    int32_t nMaxLevel = 0;
    KSkillSetting setting;
};

// The attributes of one level.
class KSkillLevelAttribs {
public:
    // Empties every member and runs the level script.
    KSkillLevelAttribs(int skillId, int level);

    // Runs the skill's level script for every LvlSetting/LvlData pair of
    // its row and files the results.
    void LoadScript();
    // Files one attribute by name with its value text; 1 when filed.
    int AddAttrib(int level, const char* name, const char* value);
    void Clear();

    int GetSkillId() const { return m_nSkillId; }
    int GetLevel() const { return m_nLevel; }
    const std::vector<KMagicAttrib>& GetSkillList() const { return m_SkillList; }
    const std::vector<KMagicAttrib>& GetMissileList() const { return m_MissileList; }
    const std::vector<KMagicAttrib>& GetSupportList() const { return m_SupportList; }
    const std::vector<KMagicAttrib>& GetOtherList() const { return m_OtherList; }
    const std::vector<KMagicAttrib>& GetStateAttackList() const { return m_StateAttackList; }
    const std::map<int, KMagicAttrib>& GetDamageMap() const { return m_DamageMap; }
    const std::map<int, KMagicAttrib>& GetAllMap() const { return m_AllMap; }
    const char* GetDescText() const { return m_szDesc; }

private:
    int m_nSkillId;
    int m_nLevel;
    std::vector<KMagicAttrib> m_SkillList;
    std::vector<KMagicAttrib> m_MissileList;
    std::vector<KMagicAttrib> m_SupportList;
    std::vector<KMagicAttrib> m_OtherList;
    std::vector<KMagicAttrib> m_StateAttackList;
    std::map<int, KMagicAttrib> m_DamageMap;
    std::map<int, KMagicAttrib> m_AllMap;
    char m_szDesc[1024] = {};
};

// The numbers of one level.
struct KSkillAppend {
    int32_t nSkillId;
    int32_t nLevel;
};

struct KSkillLevelData {
    int32_t nSkillForm = 0;
    int32_t nCostValue = 0;
    int32_t nSpecialCost = 0;
    int32_t nTimePerCast = 0;
    int32_t nTimePerCastOnHorse = 0;
    int32_t nChildSkillNum = 0;
    int32_t nParam1 = 0;
    int32_t nParam2 = 0;
    int32_t nWaitTime = 0;
    int32_t nStateTime = 0;
    int32_t nSummon = 0;
    int32_t nEventSkillLevel = 0;
    int32_t nAttackRadius = -1;
    int32_t nStartSkillId = 0;
    int32_t nFlySkillId = 0;
    int32_t nFlyEventTime = 0;
    int32_t nVanishedSkillId = 0;
    int32_t nCollidSkillId = 0;
    int32_t nChildSkillId = 0;
    int32_t nChildSkillLevel = 0;
    int32_t nCostType = 0;
    int32_t nValue29 = 100;
    int32_t nValue28 = 100;
    int32_t nValue22 = -1;
    int32_t nShowEvent = 0;
    uint32_t dwSkillExp = 0xEFFFFFFFu;
    int32_t nDeadlyStrikeRate = 0;
    int32_t bHasDomainChange = 0;
    std::vector<KSkillAppend> AppendSkills;
    int32_t nMissileSpeed = 0;
    int32_t nMissileLifeTime = 0;
    int32_t nMissileHeight = 0;
    int32_t nMissileDamageRange = 0;
    int32_t nMissileRange = 0;
    int32_t nMissileRange2 = 0;
    int32_t nMissileMissRate = 0;
    int32_t nMissileHitCount = 0;
    int32_t nReserved[8] = {};
    int32_t bHasStealState = 0;
    int32_t nMissileMoveKind = 0;
    const KSkillSetting* pSetting = nullptr;
    const KSkillLevelAttribs* pAttribs = nullptr;

    // Fills the record from the skill's row and the level's attributes.
    void Init(const KSkillSetting* setting, const KSkillLevelAttribs* attribs);
};

// Copies the values of an attribute into a level record.
using KSkillLevelSetter = void (*)(KSkillLevelData& data, const KMagicAttrib& attrib);
// The setter of an attribute id; null for ids without one.
KSkillLevelSetter g_GetSkillLevelSetter(int id);
// Fills the setter map (idempotent); the number of setters.
int g_BuildSkillLevelSetters();
