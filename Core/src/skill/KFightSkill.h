// One skill at one level as the rest of the world library sees it: a shared,
// read-only view on the skill's setting and the level's record.  Skill
// objects come from the factory (g_GetFightSkill) only; nobody frees or
// changes one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "skill/KMagicAttrib.h"
#include "skill/KSkillTable.h"

using KMagicAttribList = std::vector<KMagicAttrib>;
using KMagicAttribMap = std::map<int, KMagicAttrib>;

// Plain skills are objects of this class, and KEnchantSkill derives from it. What an enchant may
// change is virtual here; the reads of the setting further down are not. The getters do no null
// check, so an object is usable only once Init has returned 1.
class KFightSkill {
public:
    KFightSkill() = default;
    // Virtual so that a KEnchantSkill can be deleted through a KFightSkill pointer.
    virtual ~KFightSkill() = default;
    // A copy would carry the bare m_pData pointer out of the manager's control and could outlive
    // the record, which the manager frees in Clear.
    KFightSkill(const KFightSkill&) = delete;
    KFightSkill& operator=(const KFightSkill&) = delete;

    // Stores id and level and finds the level record; 1 when it exists.
    virtual int Init(int skillId, int level);
    // The launch delay of missile `missile` (by MslsGenerate).
    virtual int GetLaunchDelay(int missile, int npc) const;
    // KEnchantSkill overrides this and many getters below, passing the value found here as the
    // fallback for its merged map. Changing what the base returns therefore changes enchanted
    // skills as well.
    virtual int GetStartSkillId() const { return m_pData->nStartSkillId; }
    virtual int GetFlySkillId() const { return m_pData->nFlySkillId; }
    virtual int GetVanishedSkillId() const { return m_pData->nVanishedSkillId; }
    virtual int GetCollidSkillId() const { return m_pData->nCollidSkillId; }
    virtual int GetFlyEventTime() const { return m_pData->nFlyEventTime; }
    // The plain count does not depend on the npc; the parameter is there for overrides.
    // GetLaunchDelay passes its own npc through to this call.
    virtual int GetChildSkillNum(int /*npc*/) const { return m_pData->nChildSkillNum; }
    virtual int GetAttackRadius() const { return m_pData->nAttackRadius; }
    // Whether a cast must lie within the attack radius.
    virtual int NeedsRangeCheck(int hasTarget) const;
    // Values 0 to 2 pick a cost line in AppendDescription; with another value no cost is printed.
    virtual int GetCostType() const { return m_pData->nCostType; }
    virtual int GetCostValue() const { return m_pData->nCostValue; }
    // Not overridden by KEnchantSkill, so an enchanted skill answers with the plain level's value.
    virtual int GetSpecialCost() const { return m_pData->nSpecialCost; }
    // StateTime, at least 45 for an aura.
    virtual int GetStateTime() const;
    virtual int GetSummon() const { return m_pData->nSummon; }
    virtual int GetDeadlyStrikeRate() const { return m_pData->nDeadlyStrikeRate; }
    virtual int GetLevelValue28() const { return m_pData->nValue28; }
    virtual int GetLevelValue29() const { return m_pData->nValue29; }
    virtual int GetTimePerCast() const { return m_pData->nTimePerCast; }
    virtual int GetTimePerCastOnHorse() const { return m_pData->nTimePerCastOnHorse; }
    // Goes through the virtual getters, so overriding either time is enough to change the result
    // here.
    virtual int GetCastTime(int riding) const { return riding ? GetTimePerCastOnHorse() : GetTimePerCast(); }
    // EventSkillLevel; -1 there means the skill's own level.
    virtual int GetEventSkillLevel() const;
    // The base to which GetLaunchDelay adds the delay of the single missile.
    virtual int GetWaitTime() const { return m_pData->nWaitTime; }
    virtual int GetLevelValue22() const { return m_pData->nValue22; }
    virtual int GetParam1() const { return m_pData->nParam1; }
    virtual int GetParam2() const { return m_pData->nParam2; }
    // This and the list and map getters below return references into data the manager owns. They
    // stay valid until its Clear, so copy what must live longer.
    virtual const std::vector<KSkillAppend>& GetAppendSkills() const { return m_pData->AppendSkills; }
    virtual const KMagicAttribList& GetSkillAttribs() const { return Attribs().GetSkillList(); }
    virtual const KMagicAttribList& GetSupportAttribs() const { return Attribs().GetSupportList(); }
    virtual const KMagicAttribList& GetOtherAttribs() const { return Attribs().GetOtherList(); }
    virtual const KMagicAttribList& GetMissileAttribs() const { return Attribs().GetMissileList(); }
    virtual const KMagicAttribList& GetStateAttackAttribs() const { return Attribs().GetStateAttackList(); }
    // KEnchantSkill does not override this map, so GetDamageAttrib reads the plain level's records
    // even on an enchanted skill. That is what lets the base getters built on it serve as
    // fallbacks for merged values.
    virtual const KMagicAttribMap& GetDamageAttribs() const { return Attribs().GetDamageMap(); }
    virtual const KMagicAttribMap& GetAllAttribs() const { return Attribs().GetAllMap(); }
    virtual int GetMissileMoveKind() const { return m_pData->nMissileMoveKind; }
    virtual int GetMissileSpeed() const { return m_pData->nMissileSpeed; }
    virtual int GetMissileLifeTime() const { return m_pData->nMissileLifeTime; }
    virtual int GetMissileHeight() const { return m_pData->nMissileHeight; }
    virtual int GetMissileDamageRange() const { return m_pData->nMissileDamageRange; }
    // The two range getters answer for one attribute: KEnchantSkill takes them from the first and
    // second value of MA_MISSILE_RANGE.
    virtual int GetMissileRange() const { return m_pData->nMissileRange; }
    virtual int GetMissileRange2() const { return m_pData->nMissileRange2; }
    // A plain skill has no damage interval and no Z speeds, hence the fixed zeros. Only
    // KEnchantSkill gives other values, from its merged map, with these zeros as fallback.
    virtual int GetMissileDmgInterval() const { return 0; }
    virtual int GetMissileZSpeed() const { return 0; }
    virtual int GetMissileZSpeed2() const { return 0; }
    // The number in the name is the array index plus 41, so 44 to 48 read indexes 3 to 7.
    virtual int GetReserved44() const { return m_pData->nReserved[3]; }
    virtual int GetReserved45() const { return m_pData->nReserved[4]; }
    virtual int GetReserved46() const { return m_pData->nReserved[5]; }
    virtual int GetReserved47() const { return m_pData->nReserved[6]; }
    virtual int GetReserved48() const { return m_pData->nReserved[7]; }
    virtual int GetMissileMissRate() const { return m_pData->nMissileMissRate; }
    // Stays the plain level's count on an enchanted skill; the merged one is read through
    // GetEnchantHitCount.
    virtual int GetMissileHitCount() const { return m_pData->nMissileHitCount; }
    // The ratings and defence values are no fields of the level record but come from the damage
    // map. An absent attribute reads as 0, so it can't be told from one whose value is 0.
    virtual int GetAttackRatingV() const { return GetDamageAttrib(MA_ATTACKRATING_V).nValue[0]; }
    virtual int GetAttackRatingP() const { return GetDamageAttrib(MA_ATTACKRATING_P).nValue[0]; }
    virtual int GetIgnoreDefenseV() const { return GetDamageAttrib(MA_IGNOREDEFENSE_V).nValue[0]; }
    virtual int GetIgnoreDefenseP() const { return GetDamageAttrib(MA_IGNOREDEFENSE_P).nValue[0]; }
    // The damage getters hand out the whole record as a copy, so a caller may change it without
    // touching the shared level data. A record with attribute type 0 means the level lacks the
    // attribute.
    virtual KMagicAttrib GetAngerDamage() const { return GetDamageAttrib(MA_ANGERDAMAGE_P); }
    virtual KMagicAttrib GetSeriesDamage() const { return GetDamageAttrib(MA_SERIESDAMAGE_P); }
    virtual int GetFatallyStrike() const { return GetDamageAttrib(MA_FATALLYSTRIKE_P).nValue[0]; }
    virtual KMagicAttrib GetPhysicsEnhanceV() const { return GetDamageAttrib(MA_PHYSICSENHANCE_V); }
    virtual KMagicAttrib GetPhysicsEnhanceP() const { return GetDamageAttrib(MA_PHYSICSENHANCE_P); }
    virtual KMagicAttrib GetPhysicsDamage() const { return GetDamageAttrib(MA_PHYSICSDAMAGE_V); }
    virtual KMagicAttrib GetPoisonDamage() const { return GetDamageAttrib(MA_POISONDAMAGE_V); }
    // Not overridden by KEnchantSkill: on an enchanted skill this is still the plain level's cold
    // damage, and GetEnchantColdDamage gives the merged one.
    virtual KMagicAttrib GetColdDamage() const { return GetDamageAttrib(MA_COLDDAMAGE_V); }
    virtual KMagicAttrib GetFireDamage() const { return GetDamageAttrib(MA_FIREDAMAGE_V); }
    virtual KMagicAttrib GetLightingDamage() const { return GetDamageAttrib(MA_LIGHTINGDAMAGE_V); }
    virtual KMagicAttrib GetEarthDamage() const { return GetDamageAttrib(MA_EARTHDAMAGE_V); }
    virtual KMagicAttrib GetMagicDamage() const { return GetDamageAttrib(MA_MAGICDAMAGE_V); }
    virtual KMagicAttrib GetStealLife() const { return GetDamageAttrib(MA_STEALLIFE_P); }
    virtual KMagicAttrib GetStealMana() const { return GetDamageAttrib(MA_STEALMANA_P); }
    virtual KMagicAttrib GetStealStamina() const { return GetDamageAttrib(MA_STEALSTAMINA_P); }
    virtual KMagicAttrib GetStealState() const { return GetDamageAttrib(MA_STEALSTATE); }

    // ---- reads of the setting and the level record
    int GetSkillId() const { return m_nSkillId; }
    // The level asked for, which may lie above the skill's own maximum: the manager checks it
    // against MAX_SKILL_LEVEL_ID, not against the table's MaxLevel.
    int GetLevel() const { return m_nLevel; }
    // The text pointers lead into the manager's table entry, which Clear overwrites in place, so
    // they must not be kept across a reload.
    const char* GetSkillName() const { return Setting().szName; }
    const char* GetSkillDesc() const { return Setting().szDesc; }
    const char* GetSkillIcon() const { return Setting().szIcon; }
    const char* GetPreCastSpr() const { return Setting().szPreCastSpr; }
    // Any nonzero argument picks the szFMCastSnd sound.
    const char* GetCastSound(int female) const { return female ? Setting().szFMCastSnd : Setting().szManCastSnd; }
    // Decides in NeedsRangeCheck how a cast is treated: type 7 is never checked, type 1 only with
    // a target, and types 0 and 15 depending on the start position.
    int GetSkillType() const { return Setting().nSkillType; }
    int GetKind() const { return Setting().nKind; }
    int GetSeries() const { return Setting().nSeries; }
    int GetAttrib() const { return Setting().nAttrib; }
    int GetReqLevel() const { return Setting().nReqLevel; }
    int GetReqParentId() const { return Setting().nReqParentId; }
    int GetReqParentLevel() const { return Setting().nReqParentLevel; }
    int GetCastActionId() const { return Setting().nCastActionId; }
    int GetHorseLimit() const { return Setting().nHorseLimit; }
    int GetWeaponLimit() const { return Setting().nWeaponLimit; }
    int IsWeaponSkill() const { return Setting().bWeaponSkill; }
    int GetLRSkill() const { return Setting().nLRSkill; }
    int GetDoHurt() const { return Setting().nDoHurt; }
    int GetDoHurt1() const { return Setting().nDoHurt1; }
    // Also raises short state times to 45 in GetStateTime.
    int IsAura() const { return Setting().bIsAura; }
    int IsPhysical() const { return Setting().bIsPhysical; }
    int IsMelee() const { return Setting().bIsMelee; }
    int IsDamage() const { return Setting().bIsDamage; }
    int IsUseAR() const { return Setting().bIsUseAR; }
    int IsExpSkill() const { return Setting().bIsExpSkill; }
    int IsMissileSkill() const { return Setting().bIsMissileSkill; }
    int GetPeaceCanUse() const { return Setting().bPeaceCanUse; }
    int GetNeedShadow() const { return Setting().bNeedShadow; }
    int GetTargetOnly() const { return Setting().bTargetOnly; }
    int GetTargetEnemy() const { return Setting().bTargetEnemy; }
    int GetTargetAlly() const { return Setting().bTargetAlly; }
    int GetTargetObj() const { return Setting().bTargetObj; }
    int GetTargetSelf() const { return Setting().bTargetSelf; }
    int GetTargetKind() const { return Setting().nTargetKind; }
    void GetRelation(int32_t words[3]) const;
    int GetStateSpecialId() const { return Setting().nStateSpecialId; }
    int GetStatePriority() const { return Setting().nStatePriority; }
    int GetStateCanPause() const { return Setting().bStateCanPause; }
    int GetStateCanCancel() const { return Setting().bStateCanCancel; }
    int GetStateReplaceType() const { return Setting().nStateReplaceType; }
    // Picks the formula in GetLaunchDelay (modes 1 to 5) and in GetGenerateSpread (modes 2 and 3).
    // A new mode has to be considered in both, since each has its own default.
    int GetMslsGenerate() const { return Setting().nMslsGenerate; }
    int GetRelativePosType() const { return Setting().nRelativePosType; }
    // Positions 1 and 3 free skill types 0 and 15 from the range check.
    int GetStartPosition() const { return Setting().nStartPosition; }
    int GetStopWhenMove() const { return Setting().bStopWhenMove; }
    int GetHeelAtParent() const { return Setting().bHeelAtParent; }
    // The manager's GetLevelScriptId reads the same field without needing a skill object.
    uint32_t GetLvlSetScript() const { return Setting().dwLevelScriptId; }
    // From here to HasStealState the values come from the level record, yet they are not virtual,
    // so an enchant cannot change them through an override.
    int GetSkillForm() const { return m_pData->nSkillForm; }
    int GetChildSkillId() const { return m_pData->nChildSkillId; }
    int GetChildSkillLevel() const { return m_pData->nChildSkillLevel; }
    int GetShowEvent() const { return m_pData->nShowEvent; }
    uint32_t GetSkillExp() const { return m_pData->dwSkillExp; }
    int HasDomainChangeSelf() const { return m_pData->bHasDomainChange; }
    int HasStealState() const { return m_pData->bHasStealState; }
    // The spread of generated missiles (by MslsGenerate).
    int GetGenerateSpread() const;
    // The level's record of a damage-map id, or four zeros.
    KMagicAttrib GetDamageAttrib(int id) const;
    // Appends the level's description lines to text (full or short form),
    // never past size bytes including the zero.
    void AppendDescription(char* text, size_t size, int shortForm) const;

protected:
    // Follows two pointers without a check, so it needs a successful Init. The setting is shared
    // by all levels of the skill, while Attribs belongs to this one level.
    const KSkillSetting& Setting() const { return *m_pData->pSetting; }
    const KSkillLevelAttribs& Attribs() const { return *m_pData->pAttribs; }

    // Valid ids and levels start at 1, so 0 marks an object that Init has not filled.
    int m_nSkillId = 0;
    int m_nLevel = 0;
    // Not owned. It stays null when Init finds no record. Clear in the manager frees the records
    // before the skill objects, so no destructor of this class or a subclass may read through it.
    const KSkillLevelData* m_pData = nullptr;
};
