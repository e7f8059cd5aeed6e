// The fight settings that skills and combat share, read from
// "\settings\fightskill\skillsetting.ini": hit and deadly-strike numbers,
// frame bounds, the resistance cap, state parameters, named relation sets and
// skill styles; the open skill table and each weapon kind's default skill;
// and the six special-state settings of "\settings\fightskill\specialstate.txt".
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "engine/KHeld.h"

// The three predicate words of a relation test: every predicate of `all`,
// one of `any` (when not 0), none of `none`.
struct KRelationWords {
    int32_t all = 0;
    int32_t any = 0;
    int32_t none = 0;
};

// Reads a comma-separated list of relation keywords into words (cleared
// first): "+name" sets the keyword's bit in all, "-name" in none, a plain
// name in any.  Empty items are skipped; unknown keywords and items of 20 or
// more characters are ignored (the latter with a debug-log line).  A null
// text leaves the words 0.
void g_LoadRelationSetting(const char* text, KRelationWords* words);
// The bit of a relation keyword ("self" 0 .. "enemy" 15); -1 when unknown.
int g_RelationKeywordBit(const char* keyword);

enum SKILL_STYLE_MASK {
    STYLE_RETURN_CURSE = 0,
    STYLE_INFECT_CURSE,
    STYLE_IGNORE_INITIATIVE,
    STYLE_IGNORE_TRAP,
    STYLE_IGNORE_SKILL01,  // .. STYLE_IGNORE_SKILL01 + 5
    STYLE_MASK_COUNT = 10
};

constexpr int MAX_WEAPON_KIND = 30;  // weapon kinds 1..29

class KFightSkillSetting {
public:
    KFightSkillSetting() = default;
    ~KFightSkillSetting();
    KFightSkillSetting(const KFightSkillSetting&) = delete;
    KFightSkillSetting& operator=(const KFightSkillSetting&) = delete;

    // 1 and the words of a relation set; 0 (words untouched) for a null,
    // empty or unknown name.
    int GetRelationByName(const char* name, KRelationWords* words) const;
    // The words of a relation-map id; zeros for ids below 1 or unknown ids.
    void GetRelationById(int id, KRelationWords* words) const;
    // OR of the bits of the comma-separated style names; unknown names are
    // printed and ignored.
    uint32_t ParseStyleMask(const char* text) const;

    // The open skill table (owned: a new one releases the old one).
    ITabFile* GetSkillTable() const { return m_SkillTable.Get(); }
    void SetSkillTable(ITabFile* table);

    // The weapon-default skill of a weapon kind 1..29; 0 otherwise.
    int GetWeaponDefaultSkill(int weaponKind) const;
    void SetWeaponDefaultSkill(int weaponKind, int skillId);

    // Forgets every value and releases the table (the state after start).
    void Reset();

    uint32_t m_StyleMask[STYLE_MASK_COUNT] = {};
    int32_t m_WeaponDefaultSkill[MAX_WEAPON_KIND] = {};
    int32_t m_nHitPercentMin = 0;
    int32_t m_nHitPercentMax = 0;
    int32_t m_nDeadlyStrikeBaseRate = 0;
    int32_t m_nDeadlyStrikeDamagePercent = 0;
    int32_t m_nAttackFrameMin = 0;
    int32_t m_nAttackFrameMax = 0;
    int32_t m_nCastFrameMin = 0;
    int32_t m_nCastFrameMax = 0;
    int32_t m_nDefenceMaxPercent = 0;
    int32_t m_nStateBaseRateParam = 0;
    int32_t m_nStateBaseTimeParam = 0;

    std::map<std::string, KRelationWords> m_RelationSets;
    std::map<std::string, uint32_t> m_SkillStyles;
    std::map<int, KRelationWords> m_RelationMap;

private:
    KHeldTab m_SkillTable;
};

// Loads skillsetting.ini into the settings: 1 on success, 0 when the file is
// missing or a relation set is empty (sets read before it stay).
int g_LoadSkillSetting(KFightSkillSetting& setting);

// The six special states: 0 hurt, 1 slowall, 2 slowrun, 3 confuse, 4 hide,
// 5 shield.
constexpr int SPECIAL_STATE_COUNT = 6;

struct KSpecialStateSetting {
    int32_t nMaxFrame = 0;
    int32_t nId = 0;
    char szStateName[20] = {};
    int32_t nStateSpecialId = 0;
    int32_t nStatePriority = 0;
    char szHeadWord[5] = {};

    // Stores the id, then reads the row's StateName, MaxFrame,
    // StateSpecialId, StatePriority and HeadWord; without a table it stops
    // after the id.  Always 1.
    int ReadRow(int id, ITabFile* table, int row);
};

// The setting of a special state 0..5; null otherwise.
const KSpecialStateSetting* g_GetSpecialStateSetting(int state);
// Zeroes the six settings.
void g_ResetSpecialStateSettings();
// Reads specialstate.txt: rows named after a state are read into its
// setting, bottom row first (so the upper of two same-named rows wins).
// 1 when the file opened.
int g_LoadSpecialStates();
