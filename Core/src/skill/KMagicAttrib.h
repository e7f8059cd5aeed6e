// The unit of effect of skills, items and states: an attribute id and three
// values; and the table of attribute names through which settings files and
// level scripts name the ids.
#pragma once

#include <cstdint>

#include "core/KMagicAttribRecord.h"

// Valid attribute ids are 1..4114; the name table has slots 0..4115.
constexpr int MAGIC_ATTRIB_SLOTS = 4116;
constexpr int MAGIC_ATTRIB_MAX_ID = 4114;

// Name to id and back, filled once when the library is loaded.
namespace KMagicAttribTable {
// The id of a name (case-sensitive); 0 when the table has no such name.
int GetId(const char* name);
// The name of an id; "" for ids outside 1..4114 and for ids without a name.
const char* GetName(int id);
// The map's id slot of a name, inserted with id 0 when missing.
int& FindOrAdd(const char* name);
// Releases an open description file and opens "\settings\MagicDesc.Ini";
// 1 when it opened.
int LoadDescriptions();
void ReleaseDescriptions();
// The description of an attribute for skill n (a 128-byte buffer that the
// next call reuses; at most 127 bytes); null for a null record.
const char* GetDescription(const KMagicAttrib* attrib, int skillId);
}  // namespace KMagicAttribTable

// Attribute ids the skill code names.
enum : int32_t {
    MA_SKILL_COST_V = 1,
    MA_SKILL_COSTTYPE_V = 2,
    MA_SKILL_MINTIMEPERCAST_V = 3,
    MA_SKILL_MISSLENUM_V = 4,
    MA_SKILL_MISSLESFORM_V = 5,
    MA_SKILL_PARAM1_V = 6,
    MA_SKILL_PARAM2_V = 7,
    MA_SKILL_SKILLEXP_V = 8,
    MA_SKILL_WAITTIME = 9,
    MA_SKILL_STATETIME = 10,
    MA_SKILL_MINTIMEPERCASTONHORSE_V = 11,
    MA_SKILL_APPENDSKILL = 12,
    MA_SKILL_EVENTSKILLLEVEL = 13,
    MA_SKILL_DEADLYSTRIKE_R = 14,
    MA_SKILL_ATTACKRADIUS = 15,
    MA_SKILL_STARTEVENT = 16,
    MA_SKILL_FLYEVENT = 17,
    MA_SKILL_COLLIDEEVENT = 18,
    MA_SKILL_VANISHEDEVENT = 19,
    MA_SKILL_SHOWEVENT = 20,
    MA_SKILL_VALUE22 = 22,
    MA_SKILL_APPENDSKILL2 = 23,
    MA_SKILL_APPENDSKILL6 = 27,
    MA_SKILL_VALUE28 = 28,
    MA_SKILL_VALUE29 = 29,
    MA_SKILL_SUMMON = 30,
    MA_MISSLE_MOVEKIND_V = 33,
    MA_MISSLE_SPEED_V = 34,
    MA_MISSLE_LIFETIME_V = 35,
    MA_MISSLE_HEIGHT_V = 36,
    MA_MISSLE_DAMAGERANGE_V = 37,
    MA_MISSLE_RADIUS_V = 38,
    MA_MISSLE_MISSRATE = 39,
    MA_MISSLE_HITCOUNT = 40,
    MA_MISSILE_RANGE = 41,
    MA_MISSILE_DMGINTERVAL = 42,
    MA_MISSILE_ZSPEED = 43,
    MA_ALLSKILL_V = 158,
    MA_SKILL_DESC = 222,
    MA_DOMAINCHANGESELF = 253,
    MA_ATTACKRATING_V = 1025,
    MA_ATTACKRATING_P = 1026,
    MA_IGNOREDEFENSE_V = 1027,
    MA_IGNOREDEFENSE_P = 1028,
    MA_PHYSICSENHANCE_V = 1029,
    MA_COLDDAMAGE_V = 1030,
    MA_FIREDAMAGE_V = 1031,
    MA_LIGHTINGDAMAGE_V = 1032,
    MA_POISONDAMAGE_V = 1033,
    MA_EARTHDAMAGE_V = 1034,
    MA_MAGICDAMAGE_V = 1035,
    MA_PHYSICSENHANCE_P = 1036,
    MA_STEALLIFE_P = 1037,
    MA_STEALMANA_P = 1038,
    MA_STEALSTAMINA_P = 1039,
    MA_FATALLYSTRIKE_P = 1041,
    MA_SERIESDAMAGE_P = 1042,
    MA_PHYSICSDAMAGE_V = 1043,
    MA_ANGERDAMAGE_P = 1044,
    MA_STEALSTATE = 1045,
};

// The classes of attribute ids that a skill level sorts its attributes into.
inline bool g_IsSkillAttribId(int id) { return id >= 1 && id <= 30; }
inline bool g_IsMissileAttribId(int id) { return id >= 33 && id <= 43; }
inline bool g_IsDamageAttribId(int id) { return id >= 1025 && id <= 1049; }
inline bool g_IsSupportAttribId(int id) { return id >= 1793 && id <= 1798; }
// The state-attack ids 513, 523, 533, 543, 553 and the ids 1046..1050 they
// are filed under; 0 for every other id.
inline int g_StateAttackFiledId(int id) {
    if (id < 512 || id > 553 || (id - 512) % 10 != 1) return 0;
    return (id - 512) / 10 + 1046;
}

// A 64-bit result cut to the int32 range (sums and products of table values).
inline int32_t g_SaturateInt(int64_t v) {
    return static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : (v > INT32_MAX ? INT32_MAX : v));
}

// The state-attack ids 1046..1049 turned into 4110..4113; 0 for every other
// id (1050 included).
int g_GetStateAttackId(int id);
// 4110..4113 turned into 0..3; -1 otherwise.
int g_GetStateAttackIndex(int id);
