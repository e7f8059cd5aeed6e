// The item kinds, the magic keys and the row records of the item property
// tables: one plain record per row kind, zeroed and then filled from the
// named columns of a settings table (KItemTables.h reads them).
#pragma once

#include <cstdint>
#include <tuple>

struct KITEM_INDEX {
    int32_t Genre = 0;
    int32_t DetailType = 0;
    int32_t ParticularType = 0;
    int32_t Level = 0;
    friend bool operator<(const KITEM_INDEX& a, const KITEM_INDEX& b) {
        return std::tie(a.Genre, a.DetailType, a.ParticularType, a.Level) <
               std::tie(b.Genre, b.DetailType, b.ParticularType, b.Level);
    }
    friend bool operator==(const KITEM_INDEX&, const KITEM_INDEX&) = default;
};

struct KMAGIC_INDEX {
    int32_t First = 0;
    int32_t Second = 0;
    friend bool operator<(const KMAGIC_INDEX& a, const KMAGIC_INDEX& b) {
        return std::tie(a.First, a.Second) < std::tie(b.First, b.Second);
    }
    friend bool operator==(const KMAGIC_INDEX&, const KMAGIC_INDEX&) = default;
};

// The item genres.
enum : int32_t {
    item_equip = 1,
    item_equip_other = 2,
    item_equip_gold = 3,
    item_equip_green = 4,
    item_medicine = 6,
    item_script = 7,
    item_skill = 8,
    item_task = 9,
    item_material = 10,
};
constexpr int kEquipDetailCount = 17;
// Attribute and requirement types the items name.
constexpr int kDurabilityAttrib = 47;
constexpr int kNoWearAttrib = 59;

inline bool g_IsEquipGenre(int genre) { return genre >= 1 && genre <= 4; }
// Rings, amulets, pendants and horses do not wear.
inline bool g_IsNoWearDetail(int detail) { return detail == 4 || detail == 5 || detail == 10 || detail == 11; }

// The first fields of every item row.
struct KBASICPROP_ITEM {
    char Name[64];
    char ClassName[64];
    int32_t Genre, DetailType, ParticularType, Level;
    int32_t Series;
    int32_t ObjID;
    uint8_t Width, Height;
    int32_t Price, ItemValue, ItemWeight;
    uint8_t BindType, Valuable;
    int32_t ExtParam[6];
    char Icon[64];
    char Intro[256];
};

// A range attribute: a magic id and the minimum and maximum of its three
// parameters.
struct KPropRange {
    int32_t Type;
    int32_t PA[6];  // PA1Min, PA1Max, PA2Min, PA2Max, PA3Min, PA3Max
};
struct KPropTimed {
    int32_t Times;
    int32_t Type;
    int32_t PA[6];
};
struct KPropReq {
    int32_t Type;
    int32_t Value;
};

struct KBASICPROP_EQUIPMENT : KBASICPROP_ITEM {
    KPropRange BasicProp[10];
    KPropReq ReqProp[6];
    KPropTimed Enh[6];
    KPropTimed Str[2];
    int32_t ResID, ChangeColorScheme, Category;
};

struct KBASICPROP_EQUIP_SUITE : KBASICPROP_EQUIPMENT {
    KPropRange MagicAttr[6];
    int32_t SuiteID;
};

struct KBASICPROP_GREENSUITE : KBASICPROP_EQUIPMENT {
    struct {
        int32_t Type, Level;
    } Magic[6];
    int32_t SuiteID;
};

struct KBASICPROP_OTHER : KBASICPROP_ITEM {
    int32_t Stack, ReqLevel, CDType;
    uint8_t CanBeOffer, Shortcut;
    char ForbidType[64];
};

struct KBASICPROP_MEDICINE : KBASICPROP_OTHER {
    struct {
        int32_t Type, Value, Time;
    } Effect[3];
};

struct KBASICPROP_MAGICATTRIB {
    char Suffix[64];
    int32_t Level, IsDarkness, Series;
    struct {
        int32_t Weight[18];      // one per detail type 1..18
        int32_t Multiplier[3];   // one per parameter
    } Group[4];
    int32_t ItemValue;
    int32_t MagicId;
    int32_t MA[6];  // MA1Min, MA1Max, MA2Min, MA2Max, MA3Min, MA3Max
};

struct KBASICPROP_ENHANCEATTRIB {
    int32_t MagicId;
    int32_t EnhTimes[16];
    char Desc[64];
};

struct KBASICPROP_SUITEINFO {
    int32_t SuiteID;
    struct {
        int32_t Need, Type, PA1, PA2, PA3;
    } Suite[6];
    uint8_t SuiteCount, EffectOnly;
    uint16_t EffectMale, EffectFemale;
    char Name[64];
    char PartText[17][64];
};

struct KBASICPROP_EQUIPEFFECT {
    int32_t Genre, EquipMale3, EquipFemale3, EquipMale5, EquipFemale5, Weapon;
};

// The equipment part a detail type is worn in (the first ring part for
// rings); -1 for detail types without one.
inline int g_GetEquipPart(int detail) {
    static constexpr int8_t kParts[19] = {-1, 3, 3, 1, 7, 6, 4, 2, 0, 5, 9, 10, 11, 12, 13, 14, 15, 16, -1};
    return detail >= 0 && detail <= 18 ? kParts[detail] : -1;
}
