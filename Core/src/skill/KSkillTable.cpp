/*
 * Turns rows of the skill table into skill settings, and the level scripts those rows name into
 * per-level attributes and numbers. KSkillSetting::Load reads a row and derives its target kind,
 * relation words, script id and state replace type. KSkillLevelAttribs then looks that setting up
 * again through g_FightSkillManager, runs the script for the row's setting pairs and files each
 * result by kind of attribute. KSkillLevelData::Init comes last, reading the level columns and
 * letting the filed skill and missile attributes override them. That override goes through a
 * shared setter map, so g_BuildSkillLevelSetters must have run before the first Init.
 */
#include "skill/KSkillTable.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/CoreConsole.h"
#include "core/KScriptMgr.h"
#include "engine/KDebug.h"
#include "engine/KFilePath.h"
#include "engine/KLuaScript.h"
#include "engine/KTabFile.h"
#include "engine/KTextReader.h"
#include "skill/KFightSkillManager.h"
#include "skill/KFightSkillSetting.h"

namespace {

constexpr const char* kStateReplaceScript = "\\script\\fightskill\\statereplaceregular.lua";
// Highest number in the LvlSettingN and LvlDataN column names; numbering starts at 1.
constexpr int kLevelSettingPairs = 20;

// Ties a column name to a member pointer, so Load fills the fields in one loop. A new plain
// integer column needs a field in KSkillSetting and an entry here, with no change to Load.
struct IntColumn {
    const char* column;
    int32_t KSkillSetting::*field;
    int defaultValue;
};

// The integer columns of a skill's row, in the record's order.
constexpr IntColumn kSettingColumns[] = {
    {"SkillId", &KSkillSetting::nSkillId, 0},
    {"Attrib", &KSkillSetting::nAttrib, 0},
    {"ReqLevel", &KSkillSetting::nReqLevel, 0},
    {"WeaponLimit", &KSkillSetting::nWeaponLimit, 0},
    {"HorseLimit", &KSkillSetting::nHorseLimit, 0},
    {"DoHurt", &KSkillSetting::nDoHurt, 0},
    {"DoHurt1", &KSkillSetting::nDoHurt1, 0},
    {"SkillType", &KSkillSetting::nSkillType, 0},
    {"CastActionId", &KSkillSetting::nCastActionId, 0},
    {"IsMelee", &KSkillSetting::bIsMelee, 0},
    {"IsPhysical", &KSkillSetting::bIsPhysical, 0},
    {"IsDamage", &KSkillSetting::bIsDamage, 0},
    {"WeaponSkill", &KSkillSetting::bWeaponSkill, 0},
    {"IsAura", &KSkillSetting::bIsAura, 0},
    {"IsUseAR", &KSkillSetting::bIsUseAR, 0},
    {"TargetOnly", &KSkillSetting::bTargetOnly, 0},
    {"TargetEnemy", &KSkillSetting::bTargetEnemy, 0},
    {"TargetAlly", &KSkillSetting::bTargetAlly, 0},
    {"TargetObj", &KSkillSetting::bTargetObj, 0},
    {"TargetSelf", &KSkillSetting::bTargetSelf, 0},
    {"PeaceCanUse", &KSkillSetting::bPeaceCanUse, 0},
    {"IsMissileSkill", &KSkillSetting::bIsMissileSkill, 0},
    {"MslsGenerate", &KSkillSetting::nMslsGenerate, 0},
    {"MslsGenerateData", &KSkillSetting::nMslsGenerateData, 0},
    {"RelativePosType", &KSkillSetting::nRelativePosType, 0},
    {"StopWhenMove", &KSkillSetting::bStopWhenMove, 0},
    {"HeelAtParent", &KSkillSetting::bHeelAtParent, 0},
    {"Series", &KSkillSetting::nSeries, 0},
    {"StateSpecialId", &KSkillSetting::nStateSpecialId, 0},
    {"StatePriority", &KSkillSetting::nStatePriority, 0},
    {"IsExpSkill", &KSkillSetting::bIsExpSkill, 0},
    {"StartPosition", &KSkillSetting::nStartPosition, 1},
    {"Kind", &KSkillSetting::nKind, 0},
    {"ReqParentId", &KSkillSetting::nReqParentId, 0},
    {"ReqParentLevel", &KSkillSetting::nReqParentLevel, 0},
    {"StateCanPause", &KSkillSetting::bStateCanPause, 0},
    {"StateCanCancel", &KSkillSetting::bStateCanCancel, 0},
    {"LRSkill", &KSkillSetting::nLRSkill, 0},
    {"NeedShadow", &KSkillSetting::bNeedShadow, 0},
};

// Same scheme for KSkillLevelData. The default given here is what the table read is asked to fall
// back on, so it should agree with the member's initialiser, as -1 does for AttackRadius.
struct LevelColumn {
    const char* column;
    int32_t KSkillLevelData::*field;
    int defaultValue;
};

// The level columns of a skill's row, in the record's order.
constexpr LevelColumn kLevelColumns[] = {
    {"SkillForm", &KSkillLevelData::nSkillForm, 0},
    {"CostValue", &KSkillLevelData::nCostValue, 0},
    {"SpecialCost", &KSkillLevelData::nSpecialCost, 0},
    {"TimePerCast", &KSkillLevelData::nTimePerCast, 0},
    {"TimePerCastOnHorse", &KSkillLevelData::nTimePerCastOnHorse, 0},
    {"ChildSkillNum", &KSkillLevelData::nChildSkillNum, 0},
    {"Param1", &KSkillLevelData::nParam1, 0},
    {"Param2", &KSkillLevelData::nParam2, 0},
    {"WaitTime", &KSkillLevelData::nWaitTime, 0},
    {"StateTime", &KSkillLevelData::nStateTime, 0},
    {"EventSkillLevel", &KSkillLevelData::nEventSkillLevel, 0},
    {"AttackRadius", &KSkillLevelData::nAttackRadius, -1},
    {"StartSkillId", &KSkillLevelData::nStartSkillId, 0},
    {"FlySkillId", &KSkillLevelData::nFlySkillId, 0},
    {"FlyEventTime", &KSkillLevelData::nFlyEventTime, 0},
    {"VanishedSkillId", &KSkillLevelData::nVanishedSkillId, 0},
    {"CollidSkillId", &KSkillLevelData::nCollidSkillId, 0},
    {"ChildSkillId", &KSkillLevelData::nChildSkillId, 0},
    {"ChildSkillLevel", &KSkillLevelData::nChildSkillLevel, 0},
    {"SkillCostType", &KSkillLevelData::nCostType, 0},
    {"ShowEvent", &KSkillLevelData::nShowEvent, 0},
};

// Terminates the buffer before the read, so out is an empty string even if GetString leaves it
// alone. Size must be at least 1.
void ReadText(ITabFile* table, int row, const char* column, char* out, unsigned size) {
    out[0] = 0;
    table->GetString(row, column, "", out, size, 1);
}

// The state-group replace type that the state script gives a skill: 0..7.
int StateReplaceType(int skillId) {
    // A missing script, a failed call or a result that is not a number all end as type 0, the same
    // value a skill gets when it has no special type.
    KLuaScript* script = g_ScriptMgr.GetScriptByName(kStateReplaceScript);
    if (!script) return 0;
    // Lives until the function returns, so each exit below, early or not, passes through its
    // destructor after the result has been read.
    KScriptSafeCall guard(script);
    if (!script->CallTableFunction("FightSkill", "GetStateGroupReplaceType", 1, "d", skillId)) return 0;
    if (!script->IsNumber(-1)) return 0;
    const int type = script->GetInt(-1);
    // Out-of-range answers fall back to 0 rather than being clamped: 7 stays 7, but 8 and -1 both
    // become 0.
    return (type < 0 || type > 7) ? 0 : type;
}

// ---- level setters ----------------------------------------------------------

using Data = KSkillLevelData;
using Attr = KMagicAttrib;

// Taking the field as a template argument makes each instantiation an ordinary function with the
// KSkillLevelSetter signature, which is what lets it sit in the constexpr table below.
template <int32_t Data::*Field>
void SetFirst(Data& d, const Attr& a) {
    d.*Field = a.nValue[0];
}

// Reads the second value of its attribute, unlike the SetFirst setters: a value text of "4,9"
// stores 9.
void SetParam2(Data& d, const Attr& a) { d.nParam2 = a.nValue[1]; }
// The cast keeps the bit pattern, so a script value of -1 is stored as 0xFFFFFFFF.
void SetSkillExp(Data& d, const Attr& a) { d.dwSkillExp = static_cast<uint32_t>(a.nValue[0]); }
// Adds to the list instead of overwriting, which is why several attribute ids can share this
// setter. AddAttrib refuses a repeated id, so each id contributes at most one pair of skill id and
// level.
void AppendSkill(Data& d, const Attr& a) { d.AppendSkills.push_back({a.nValue[0], a.nValue[1]}); }
void SetFlyEvent(Data& d, const Attr& a) {
    d.nFlySkillId = a.nValue[0];
    d.nFlyEventTime = a.nValue[1];
}
// Also writes nMissileDamageRange, which MA_MISSLE_DAMAGERANGE_V sets too. If a level has both
// attributes, the one Init applies later wins.
void SetMissileRange(Data& d, const Attr& a) {
    d.nMissileRange = a.nValue[0];
    d.nMissileRange2 = a.nValue[1];
    d.nMissileDamageRange = a.nValue[2];
}
// Gives an id a setter without any effect, so a lookup for it succeeds and the record stays
// unchanged.
void SetNothing(Data&, const Attr&) {}

struct SetterEntry {
    int id;
    KSkillLevelSetter setter;
};

// Maps attribute ids to setters. An entry takes effect only for attributes that AddAttrib files in
// the skill or missile list, because Init walks no other list.
constexpr SetterEntry kSetters[] = {
    {MA_SKILL_COST_V, SetFirst<&Data::nCostValue>},
    {MA_SKILL_COSTTYPE_V, SetFirst<&Data::nCostType>},
    {MA_SKILL_MINTIMEPERCAST_V, SetFirst<&Data::nTimePerCast>},
    {MA_SKILL_MISSLENUM_V, SetFirst<&Data::nChildSkillNum>},
    {MA_SKILL_MISSLESFORM_V, SetFirst<&Data::nSkillForm>},
    {MA_SKILL_PARAM1_V, SetFirst<&Data::nParam1>},
    {MA_SKILL_PARAM2_V, SetParam2},
    {MA_SKILL_SKILLEXP_V, SetSkillExp},
    {MA_SKILL_WAITTIME, SetFirst<&Data::nWaitTime>},
    {MA_SKILL_STATETIME, SetFirst<&Data::nStateTime>},
    {MA_SKILL_MINTIMEPERCASTONHORSE_V, SetFirst<&Data::nTimePerCastOnHorse>},
    {MA_SKILL_APPENDSKILL, AppendSkill},
    {23, AppendSkill},
    {24, AppendSkill},
    {25, AppendSkill},
    {26, AppendSkill},
    {27, AppendSkill},
    {MA_SKILL_EVENTSKILLLEVEL, SetFirst<&Data::nEventSkillLevel>},
    {MA_SKILL_DEADLYSTRIKE_R, SetFirst<&Data::nDeadlyStrikeRate>},
    {MA_SKILL_ATTACKRADIUS, SetFirst<&Data::nAttackRadius>},
    {MA_SKILL_STARTEVENT, SetFirst<&Data::nStartSkillId>},
    {MA_SKILL_FLYEVENT, SetFlyEvent},
    {MA_SKILL_COLLIDEEVENT, SetFirst<&Data::nCollidSkillId>},
    {MA_SKILL_VANISHEDEVENT, SetFirst<&Data::nVanishedSkillId>},
    {MA_SKILL_SHOWEVENT, SetFirst<&Data::nShowEvent>},
    {MA_SKILL_VALUE22, SetFirst<&Data::nValue22>},
    {MA_SKILL_VALUE28, SetFirst<&Data::nValue28>},
    {MA_SKILL_VALUE29, SetFirst<&Data::nValue29>},
    {MA_SKILL_SUMMON, SetFirst<&Data::nSummon>},
    {MA_MISSLE_MOVEKIND_V, SetFirst<&Data::nMissileMoveKind>},
    {MA_MISSLE_SPEED_V, SetFirst<&Data::nMissileSpeed>},
    {MA_MISSLE_LIFETIME_V, SetFirst<&Data::nMissileLifeTime>},
    {MA_MISSLE_HEIGHT_V, SetFirst<&Data::nMissileHeight>},
    {MA_MISSLE_DAMAGERANGE_V, SetFirst<&Data::nMissileDamageRange>},
    {MA_MISSLE_RADIUS_V, SetNothing},
    {MA_MISSLE_MISSRATE, SetFirst<&Data::nMissileMissRate>},
    {MA_MISSLE_HITCOUNT, SetFirst<&Data::nMissileHitCount>},
    {MA_MISSILE_RANGE, SetMissileRange},
};

// Empty until g_BuildSkillLevelSetters runs. Until then each lookup gives null and Init silently
// keeps the plain table values.
std::map<int, KSkillLevelSetter> g_SkillLevelSetters;

}  // namespace

int g_BuildSkillLevelSetters() {
    // Assigning by key makes a second run rewrite the same entries, so the count returned does not
    // grow.
    for (const SetterEntry& e : kSetters) g_SkillLevelSetters[e.id] = e.setter;
    return static_cast<int>(g_SkillLevelSetters.size());
}

KSkillLevelSetter g_GetSkillLevelSetter(int id) {
    auto it = g_SkillLevelSetters.find(id);
    return it == g_SkillLevelSetters.end() ? nullptr : it->second;
}

// ---- the skill's row --------------------------------------------------------

int KSkillSetting::Load(KFightSkillSetting& fight, int r) {
    ITabFile* table = fight.GetSkillTable();
    // Both row 0 and row GetHeight() pass this test. LoadScript is stricter and ignores settings
    // whose row is below 2.
    if (!table || r < 0 || r > table->GetHeight()) return 0;
    nSeries = 0;
    nRow = r;
    szDesc[0] = szManCastSnd[0] = szFMCastSnd[0] = 0;
    ReadText(table, r, "SkillName", szName, sizeof szName);
    // Has to run before the code below, which decides on the weapon, target and skill id fields
    // filled here.
    for (const IntColumn& c : kSettingColumns) table->GetInteger(r, c.column, c.defaultValue, &(this->*c.field), 1);
    ReadText(table, r, "SkillIcon", szIcon, sizeof szIcon);
    ReadText(table, r, "PreCastSpr", szPreCastSpr, sizeof szPreCastSpr);
    ReadText(table, r, "ManCastSnd", szManCastSnd, sizeof szManCastSnd);
    ReadText(table, r, "FMCastSnd", szFMCastSnd, sizeof szFMCastSnd);
    ReadText(table, r, "SkillDesc", szDesc, sizeof szDesc);

    // Only kinds from 1 to MAX_WEAPON_KIND - 1 are registered, so a weapon skill with limit 0 sets
    // no default.
    if (bWeaponSkill && nWeaponLimit >= 1 && nWeaponLimit < MAX_WEAPON_KIND)
        fight.SetWeaponDefaultSkill(nWeaponLimit, nSkillId);

    char script[260] = {};
    ReadText(table, r, "LvlSetScript", script, sizeof script);
    if (script[0]) {
        // Lower-casing first makes the id independent of how the path is capitalised in the table.
        // The unsigned char cast is needed because std::tolower is undefined for negative char
        // values, which bytes above 0x7F can be.
        for (char* p = script; *p; ++p) *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
        dwLevelScriptId = g_FileName2Id(script);
    }

    // Enemy outranks ally and ally outranks self. A row with both TargetEnemy and TargetAlly set
    // gets kind 8 and "enemy"; TargetAlly alone gives 4 and "allynoself", and adding TargetSelf
    // keeps 4 but switches to "ally".
    const char* relation = nullptr;
    if (bTargetEnemy) {
        nTargetKind = 8;
        relation = "enemy";
    } else if (bTargetAlly) {
        nTargetKind = 4;
        relation = bTargetSelf ? "ally" : "allynoself";
    } else if (bTargetSelf) {
        nTargetKind = 2;
        relation = "self";
    } else {
        nTargetKind = 0;
    }
    if (relation) {
        KRelationWords words;
        // A failed lookup may have left words partly filled, so it is reset before being copied.
        if (!fight.GetRelationByName(relation, &words)) words = KRelationWords{};
        nRelation[0] = words.all;
        nRelation[1] = words.any;
        nRelation[2] = words.none;
    }

    // The script is asked only for skills that target neither enemies nor allies; for the others
    // the field is not touched and stays 0 in a fresh record.
    if (!bTargetEnemy && !bTargetAlly) nStateReplaceType = StateReplaceType(nSkillId);
    return 1;
}

// ---- a level's attributes ---------------------------------------------------

KSkillLevelAttribs::KSkillLevelAttribs(int skillId, int level) : m_nSkillId(skillId), m_nLevel(level) {
    Clear();
    LoadScript();
}

void KSkillLevelAttribs::Clear() {
    m_SkillList.clear();
    m_MissileList.clear();
    m_SupportList.clear();
    m_OtherList.clear();
    m_StateAttackList.clear();
    m_DamageMap.clear();
    m_AllMap.clear();
    m_szDesc[0] = 0;
}

void KSkillLevelAttribs::LoadScript() {
    const KSkillSetting* setting = g_FightSkillManager.GetSetting(m_nSkillId);
    ITabFile* table = g_FightSkillManager.GetFightSetting().GetSkillTable();
    // No setting, no table or a row below 2 gives an empty result without a message, whereas a
    // missing script is reported on the console.
    if (!setting || !table || setting->nRow < 2) return;
    if (!setting->dwLevelScriptId) {
        g_CoreConsole("[ERROR] Can't load skill level data script [%s]\n", setting->szName);
        return;
    }
    KLuaScript* script = g_ScriptMgr.GetScript(setting->dwLevelScriptId);
    if (!script) {
        g_CoreConsole("[ERROR] Can't get skill level data script [%s]\n", setting->szName);
        return;
    }
    m_szDesc[0] = 0;
    int top = 0;
    // Must be matched by SafeCallEnd with the same top. All the early returns lie before this
    // point, and the loop leaves only by finishing or by break.
    script->SafeCallBegin(&top);
    for (int i = 1; i <= kLevelSettingPairs; ++i) {
        char column[16];
        char name[100] = {};
        char data[100] = {};
        // The longest names, "LvlSetting20" and its like, take 13 bytes with the terminator and
        // fit the 16-byte buffer.
        std::snprintf(column, sizeof column, "LvlSetting%d", i);
        ReadText(table, setting->nRow, column, name, sizeof name);
        std::snprintf(column, sizeof column, "LvlData%d", i);
        ReadText(table, setting->nRow, column, data, sizeof data);
        // A blank pair is skipped instead of ending the loop, so gaps in the numbering are
        // allowed. A pair with only one side filled still reaches the script.
        if (!name[0] && !data[0]) continue;
        // A failed call loses only this pair; the following ones are still tried.
        if (!script->CallFunction("GetSkillLevelData", 1, "ssd", name, data, m_nLevel)) continue;
        char value[512] = {};
        // Numbers are turned into text so that both kinds of result share AddAttrib's parser: 15
        // becomes "15", while a script returns several values as a string such as "3,5,10".
        if (script->IsNumber(-1)) {
            std::snprintf(value, sizeof value, "%d", script->GetInt(-1));
        } else if (script->IsString(-1)) {
            const char* text = script->GetStr(-1);
            std::snprintf(value, sizeof value, "%s", text ? text : "");
        } else {
            // Any other result type gives up on the remaining pairs but keeps what was already
            // filed. It breaks rather than returns so that SafeCallEnd still runs.
            g_DebugLog("__LoadMagicData Failed[ %s - %s ]!", setting->szName, name);
            break;
        }
        AddAttrib(m_nLevel, name, value);
    }
    script->SafeCallEnd(top);
}

int KSkillLevelAttribs::AddAttrib(int level, const char* name, const char* value) {
    if (!name || !*name) return 0;
    const int id = KMagicAttribTable::GetId(name);
    if (!id) {
        g_DebugLog("[ERROR] Magicattrib(\"%s\") not found!\n", name);
        return 0;
    }
    if (!value) value = "";
    // Handled before the number parsing and the duplicate check, so the description is kept as
    // text, is absent from m_AllMap, and a later one replaces an earlier one.
    if (id == MA_SKILL_DESC) {
        std::snprintf(m_szDesc, sizeof m_szDesc, "%s", value);
        return 1;
    }
    KMagicAttrib attrib;
    attrib.nAttribType = id;
    const char* cursor = value;
    // Reads up to three integers separated by commas and stops at the first missing comma. "5,10"
    // fills nValue[0] and nValue[1]; a fourth number would be ignored.
    for (int k = 0; k < 3; ++k) {
        attrib.nValue[k] = KVD_StringGetInt(&cursor, 0);
        if (!KVD_StringSkipSymbol(&cursor, ',')) break;
    }
    // The first value of an id wins; a repeat is logged and refused, leaving all lists as they
    // were.
    if (m_AllMap.count(id)) {
        g_DebugLog("[ERROR] Have Same Magic Name! SkillId[%d], SkillLevel[%d], MagicName[%s] \n", m_nSkillId, level,
                   name);
        return 0;
    }
    m_AllMap[id] = attrib;
    // The tests run in this order and the first match decides, so an attribute lands in exactly
    // one group besides m_AllMap.
    if (g_IsMissileAttribId(id)) {
        m_MissileList.push_back(attrib);
    } else if (g_IsSkillAttribId(id)) {
        m_SkillList.push_back(attrib);
    } else if (g_IsDamageAttribId(id)) {
        m_DamageMap[id] = attrib;
    } else if (g_IsSupportAttribId(id)) {
        m_SupportList.push_back(attrib);
    } else if (const int filed = g_StateAttackFiledId(id)) {
        // Only the list copy takes the replaced id. The entry in m_AllMap was stored earlier and
        // keeps the original one, so lookups there must use the id from the name.
        attrib.nAttribType = filed;
        m_StateAttackList.push_back(attrib);
    } else {
        m_OtherList.push_back(attrib);
    }
    return 1;
}

// ---- a level's numbers ------------------------------------------------------

void KSkillLevelData::Init(const KSkillSetting* setting, const KSkillLevelAttribs* attribs) {
    *this = KSkillLevelData{};
    // Both pointers are borrowed, so the setting and the attributes must outlive this record.
    pSetting = setting;
    pAttribs = attribs;
    if (attribs) {
        // These flags come from m_AllMap, which holds the ids whatever list they were filed in.
        bHasDomainChange = attribs->GetAllMap().count(MA_DOMAINCHANGESELF) ? 1 : 0;
        bHasStealState = attribs->GetAllMap().count(MA_STEALSTATE) ? 1 : 0;
    }
    // The table values go in first and the attributes after them. Swapping the two steps would let
    // the row overwrite what the level script decided.
    ITabFile* table = g_FightSkillManager.GetFightSetting().GetSkillTable();
    if (table && setting)
        for (const LevelColumn& c : kLevelColumns)
            table->GetInteger(setting->nRow, c.column, c.defaultValue, &(this->*c.field), 1);
    // Without attributes the record keeps the plain row values.
    if (!attribs) return;
    for (const auto* list : {&attribs->GetSkillList(), &attribs->GetMissileList()})
        for (const KMagicAttrib& a : *list)
            if (KSkillLevelSetter set = g_GetSkillLevelSetter(a.nAttribType)) set(*this, a);
}
