// Enchanted skills: a skill level whose attributes a set of enchant items
// changes (values added, raised by a percentage or replaced), and the enchant
// items and tables that the enchant script fills.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "skill/KFightSkill.h"

// One property of an enchant item: three (kind, value) pairs, kind 1 add,
// 2 percent, 3 replace.
struct KEnchantProperty {
    int32_t nReserved = 0;
    struct {
        int32_t nKind = 0;
        int32_t nValue = 0;
    } pair[3];
};

class KEnchantSkillItem {
public:
    // Asks the enchant script for the item's properties when it is loaded.
    KEnchantSkillItem(int itemId, const char* name, int value);
    virtual ~KEnchantSkillItem() = default;

    int GetItemId() const { return m_nItemId; }
    // Sets the property of an attribute id (replacing an earlier one).
    void SetProperty(int attribId, const KEnchantProperty& property);
    const std::map<int, std::unique_ptr<KEnchantProperty>>& GetProperties() const { return m_Properties; }

private:
    int32_t m_nItemId;
    std::map<int, std::unique_ptr<KEnchantProperty>> m_Properties;
};

class KFightSkillEnchant {
public:
    // Asks the enchant script for the skill's item list when it is loaded.
    KFightSkillEnchant(int first, int second, const char* name);
    virtual ~KFightSkillEnchant() = default;

    // Adds an item under a key (replacing an earlier one); takes ownership.
    void AddItem(int key, std::unique_ptr<KEnchantSkillItem> item);
    const std::map<int, std::unique_ptr<KEnchantSkillItem>>& GetItems() const { return m_Items; }
    int GetFirst() const { return m_nFirst; }
    int GetSecond() const { return m_nSecond; }
    const std::string& GetName() const { return m_Name; }

private:
    int32_t m_nFirst;
    int32_t m_nSecond;
    std::string m_Name;
    std::map<int, std::unique_ptr<KEnchantSkillItem>> m_Items;
};

class KEnchantSkill final : public KFightSkill {
public:
    // The plain level, then the enchant collection merged into the final
    // map; 0 when the plain level cannot be built.
    int InitEnchant(int skillId, int level, const KFightSkillEnchant* enchant);

    int GetStartSkillId() const override { return First(MA_SKILL_STARTEVENT, 0, KFightSkill::GetStartSkillId()); }
    int GetFlySkillId() const override { return First(MA_SKILL_FLYEVENT, 0, KFightSkill::GetFlySkillId()); }
    int GetVanishedSkillId() const override {
        return First(MA_SKILL_VANISHEDEVENT, 0, KFightSkill::GetVanishedSkillId());
    }
    int GetCollidSkillId() const override {
        return First(MA_SKILL_COLLIDEEVENT, 0, KFightSkill::GetCollidSkillId());
    }
    int GetFlyEventTime() const override { return First(MA_SKILL_FLYEVENT, 1, KFightSkill::GetFlyEventTime()); }
    int GetChildSkillNum(int npc) const override;
    int GetAttackRadius() const override { return First(MA_SKILL_ATTACKRADIUS, 0, KFightSkill::GetAttackRadius()); }
    int GetCostType() const override { return First(MA_SKILL_COSTTYPE_V, 0, KFightSkill::GetCostType()); }
    int GetCostValue() const override { return First(MA_SKILL_COST_V, 0, KFightSkill::GetCostValue()); }
    int GetStateTime() const override { return First(MA_SKILL_STATETIME, 0, KFightSkill::GetStateTime()); }
    int GetDeadlyStrikeRate() const override {
        return First(MA_SKILL_DEADLYSTRIKE_R, 0, KFightSkill::GetDeadlyStrikeRate());
    }
    int GetLevelValue28() const override { return First(MA_SKILL_VALUE28, 0, KFightSkill::GetLevelValue28()); }
    int GetLevelValue29() const override { return First(MA_SKILL_VALUE29, 0, KFightSkill::GetLevelValue29()); }
    int GetTimePerCast() const override {
        return First(MA_SKILL_MINTIMEPERCAST_V, 0, KFightSkill::GetTimePerCast());
    }
    int GetTimePerCastOnHorse() const override {
        return First(MA_SKILL_MINTIMEPERCASTONHORSE_V, 0, KFightSkill::GetTimePerCastOnHorse());
    }
    int GetCastTime(int riding) const override;
    int GetEventSkillLevel() const override {
        return First(MA_SKILL_EVENTSKILLLEVEL, 0, KFightSkill::GetEventSkillLevel());
    }
    int GetWaitTime() const override { return First(MA_SKILL_WAITTIME, 0, KFightSkill::GetWaitTime()); }
    int GetLevelValue22() const override { return First(MA_SKILL_VALUE22, 0, KFightSkill::GetLevelValue22()); }
    int GetParam1() const override { return First(MA_SKILL_PARAM1_V, 0, KFightSkill::GetParam1()); }
    // The second value, as the level record takes it (the first would make an
    // enchanted skill disagree with its own plain level).
    int GetParam2() const override { return First(MA_SKILL_PARAM2_V, 1, KFightSkill::GetParam2()); }
    const KMagicAttribList& GetStateAttackAttribs() const override { return m_StateAttackList; }
    const KMagicAttribMap& GetAllAttribs() const override { return m_Final; }
    int GetMissileMoveKind() const override {
        return First(MA_MISSLE_MOVEKIND_V, 0, KFightSkill::GetMissileMoveKind());
    }
    int GetMissileSpeed() const override { return First(MA_MISSLE_SPEED_V, 0, KFightSkill::GetMissileSpeed()); }
    int GetMissileLifeTime() const override {
        return First(MA_MISSLE_LIFETIME_V, 0, KFightSkill::GetMissileLifeTime());
    }
    int GetMissileHeight() const override { return First(MA_MISSLE_HEIGHT_V, 0, KFightSkill::GetMissileHeight()); }
    int GetMissileDamageRange() const override;
    int GetMissileRange() const override { return First(MA_MISSILE_RANGE, 0, KFightSkill::GetMissileRange()); }
    int GetMissileRange2() const override { return First(MA_MISSILE_RANGE, 1, KFightSkill::GetMissileRange2()); }
    int GetMissileDmgInterval() const override {
        return First(MA_MISSILE_DMGINTERVAL, 0, KFightSkill::GetMissileDmgInterval());
    }
    int GetMissileZSpeed() const override { return First(MA_MISSILE_ZSPEED, 0, KFightSkill::GetMissileZSpeed()); }
    int GetMissileZSpeed2() const override {
        return First(MA_MISSILE_ZSPEED, 1, KFightSkill::GetMissileZSpeed2());
    }
    int GetMissileMissRate() const override {
        return First(MA_MISSLE_MISSRATE, 0, KFightSkill::GetMissileMissRate());
    }
    int GetAttackRatingV() const override { return First(MA_ATTACKRATING_V, 0, KFightSkill::GetAttackRatingV()); }
    int GetAttackRatingP() const override { return First(MA_ATTACKRATING_P, 0, KFightSkill::GetAttackRatingP()); }
    int GetIgnoreDefenseV() const override {
        return First(MA_IGNOREDEFENSE_V, 0, KFightSkill::GetIgnoreDefenseV());
    }
    int GetIgnoreDefenseP() const override {
        return First(MA_IGNOREDEFENSE_P, 0, KFightSkill::GetIgnoreDefenseP());
    }
    KMagicAttrib GetAngerDamage() const override { return Record(MA_ANGERDAMAGE_P); }
    KMagicAttrib GetPhysicsEnhanceV() const override { return Record(MA_PHYSICSENHANCE_V); }
    KMagicAttrib GetPhysicsEnhanceP() const override { return Record(MA_PHYSICSENHANCE_P); }
    KMagicAttrib GetPhysicsDamage() const override { return Record(MA_PHYSICSDAMAGE_V); }
    KMagicAttrib GetPoisonDamage() const override;
    KMagicAttrib GetFireDamage() const override { return Record(MA_FIREDAMAGE_V); }
    KMagicAttrib GetLightingDamage() const override { return Record(MA_LIGHTINGDAMAGE_V); }
    KMagicAttrib GetMagicDamage() const override { return Record(MA_MAGICDAMAGE_V); }
    KMagicAttrib GetStealLife() const override { return Record(MA_STEALLIFE_P); }
    KMagicAttrib GetStealMana() const override { return Record(MA_STEALMANA_P); }
    KMagicAttrib GetStealStamina() const override { return Record(MA_STEALSTAMINA_P); }
    KMagicAttrib GetStealState() const override { return Record(MA_STEALSTATE); }

    // The second value of skill_misslenum_v in the final map (0 when absent).
    int GetMissileNum2() const { return First(MA_SKILL_MISSLENUM_V, 1, 0); }
    KMagicAttrib GetBaseSeriesDamage() const { return KFightSkill::GetSeriesDamage(); }
    KMagicAttrib GetEnchantColdDamage() const { return Record(MA_COLDDAMAGE_V); }
    int GetEnchantHitCount() const { return First(MA_MISSLE_HITCOUNT, 0, KFightSkill::GetMissileHitCount()); }
    const KMagicAttribList& GetEnchantOtherAttribs() const { return m_OtherList; }
    const KMagicAttribList& GetEnchantMissileAttribs() const { return m_MissileList; }

private:
    // Value k of the final map's record of id, or the fallback.
    int First(int id, int k, int fallback) const;
    // The final map's record of id, or the plain level's.
    KMagicAttrib Record(int id) const;
    // The add and percent entries of id applied to a base record; id 0 when
    // neither holds the id.
    KMagicAttrib Combine(int id, const KMagicAttrib& base) const;

    KMagicAttribMap m_Add;
    KMagicAttribMap m_Percent;
    KMagicAttribMap m_Replace;
    KMagicAttribMap m_Final;
    KMagicAttribList m_StateAttackList;
    KMagicAttribList m_OtherList;
    KMagicAttribList m_MissileList;
};
