/*
 * Keeps the two-way table between attribute ids and names. The first call of Names() builds it
 * from the fixed list plus nine names composed for one state, first as an array by id and then,
 * from that array, as a map by name. GetId and GetName only read it, while FindOrAdd hands out a
 * writable map entry. The two state-attack functions at the end use plain arithmetic and no table.
 */
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "skill/KMagicAttrib.h"

namespace {

struct FixedName {
    int id;
    const char* name;
};

// Some names stand under two ids: "attackrating_v" is both 72 and 1025. GetName returns it for
// either, but GetId returns 1025, the higher. Ids left out, such as 9 or 21, have no name. The ids
// index byId without a range check, so a new row must stay below MAGIC_ATTRIB_SLOTS.
constexpr FixedName kFixedNames[] = {
    {0, "skill_begin"}, {1, "skill_cost_v"}, {2, "skill_costtype_v"}, {3, "skill_mintimepercast_v"},
    {4, "skill_misslenum_v"}, {5, "skill_misslesform_v"}, {6, "skill_param1_v"}, {7, "skill_param2_v"},
    {8, "skill_skillexp_v"}, {10, "skill_statetime"}, {11, "skill_mintimepercastonhorse_v"},
    {12, "skill_appendskill"}, {13, "skill_eventskilllevel"}, {14, "skill_deadlystrike_r"},
    {15, "skill_attackradius"}, {16, "skill_startevent"}, {17, "skill_flyevent"}, {18, "skill_collideevent"},
    {19, "skill_vanishedevent"}, {20, "skill_showevent"}, {23, "skill_appendskill2"}, {24, "skill_appendskill3"},
    {25, "skill_appendskill4"}, {26, "skill_appendskill5"}, {27, "skill_appendskill6"}, {30, "skill_summon"},
    {31, "skill_end"}, {32, "missle_begin"}, {33, "missle_movekind_v"}, {34, "missle_speed_v"},
    {35, "missle_lifetime_v"}, {36, "missle_height_v"}, {37, "missle_damagerange_v"}, {38, "missle_radius_v"},
    {39, "missle_missrate"}, {40, "missle_hitcount"}, {41, "missile_range"}, {42, "missile_dmginterval"},
    {43, "missile_zspeed"}, {44, "missle_end"}, {45, "item_begin"}, {46, "armordefense_v"}, {47, "durability_v"},
    {48, "requirestr"}, {49, "requiredex"}, {50, "requirevit"}, {51, "requireeng"}, {52, "requirelevel"},
    {53, "requireseries"}, {54, "requiresex"}, {55, "requiremenpai"}, {56, "weapondamageenhance_p"},
    {57, "armordefenseenhance_p"}, {58, "requirementreduce_p"}, {59, "indestructible_b"}, {60, "item_reserve1"},
    {61, "addexdefence_v"}, {62, "addexdefence_p"}, {63, "item_reserve4"}, {64, "item_reserve5"},
    {65, "item_reserve6"}, {66, "item_reserve7"}, {67, "item_reserve8"}, {68, "item_reserve9"},
    {69, "item_reserve10"}, {70, "item_end"}, {71, "damage_begin"}, {72, "attackrating_v"},
    {73, "attackrating_p"}, {74, "ignoredefense_p"}, {75, "physicsdamage_v"}, {76, "colddamage_v"},
    {77, "firedamage_v"}, {78, "lightingdamage_v"}, {79, "poisondamage_v"}, {80, "magicdamage_v"},
    {82, "steallife_p"}, {83, "stealmana_p"}, {84, "stealstamina_p"}, {85, "knockback_p"},
    {86, "deadlystrike_p"}, {87, "fatallystrike_p"}, {88, "stun_p"}, {89, "seriesdamage_p"},
    {90, "damage_reserve3"}, {91, "damage_reserve4"}, {92, "damage_reserve5"}, {93, "damage_reserve6"},
    {94, "damage_reserve7"}, {95, "damage_reserve8"}, {96, "damage_reserve9"}, {97, "damage_reserve10"},
    {98, "damage_end"}, {99, "normal_begin"}, {100, "weapondamagemin_v"}, {101, "weapondamagemax_v"},
    {102, "lifemax_v"}, {103, "lifemax_p"}, {104, "life_v"}, {105, "lifereplenish_v"}, {106, "manamax_v"},
    {107, "manamax_p"}, {108, "mana_v"}, {109, "manareplenish_v"}, {114, "strength_v"}, {115, "dexterity_v"},
    {116, "vitality_v"}, {117, "energy_v"}, {118, "poisonres_p"}, {119, "fireres_p"}, {120, "lightingres_p"},
    {121, "physicsres_p"}, {122, "coldres_p"}, {123, "earthres_p"}, {124, "freezetimereduce_p"},
    {125, "burntimereduce_p"}, {126, "poisontimereduce_p"}, {127, "poisondamagereduce_v"},
    {128, "stuntimereduce_p"}, {129, "fastwalkrun_p"}, {130, "visionradius_p"}, {131, "fasthitrecover_v"},
    {132, "allres_p"}, {133, "attackspeed_v"}, {134, "castspeed_v"}, {135, "meleedamagereturn_v"},
    {136, "meleedamagereturn_p"}, {137, "rangedamagereturn_v"}, {138, "rangedamagereturn_p"},
    {139, "addphysicsdamage_v"}, {140, "addfiredamage_v"}, {141, "addcolddamage_v"},
    {142, "addlightingdamage_v"}, {143, "addpoisondamage_v"}, {144, "addearthdamage_v"},
    {145, "addphysicsdamage_p"}, {146, "slowmissle_b"}, {147, "changecamp_b"}, {148, "physicsarmor_v"},
    {149, "coldarmor_v"}, {150, "firearmor_v"}, {151, "poisonarmor_v"}, {152, "lightingarmor_v"},
    {153, "damagetomana_p"}, {154, "lucky_v"}, {155, "steallifeenhance_p"}, {156, "stealmanaenhance_p"},
    {157, "stealstaminaenhance_p"}, {158, "allskill_v"}, {159, "metalskill_v"}, {160, "woodskill_v"},
    {161, "waterskill_v"}, {162, "fireskill_v"}, {163, "earthskill_v"}, {164, "knockbackenhance_p"},
    {165, "deadlystrikeenhance_p"}, {166, "stunenhance_p"}, {167, "badstatustimereduce_v"},
    {168, "manashield_p"}, {169, "adddefense_v"}, {170, "adddefense_p"}, {171, "fatallystrikeenhance_p"},
    {172, "lifepotion_v"}, {173, "manapotion_v"}, {174, "physicsresmax_p"}, {175, "coldresmax_p"},
    {176, "fireresmax_p"}, {177, "lightingresmax_p"}, {178, "poisonresmax_p"}, {179, "earthresmax_p"},
    {180, "allresmax_p"}, {181, "coldenhance_p"}, {182, "fireenhance_p"}, {183, "lightingenhance_p"},
    {184, "poisonenhance_p"}, {185, "magicenhance_p"}, {186, "earthenhance_p"}, {187, "attackratingenhance_v"},
    {188, "attackratingenhance_p"}, {189, "addphysicsmagic_v"}, {190, "addcoldmagic_v"}, {191, "addfiremagic_v"},
    {192, "addlightingmagic_v"}, {193, "addpoisonmagic_v"}, {194, "addearthmagic_v"},
    {195, "fatallystrikeres_p"}, {196, "dynamicmagicshield_v"}, {197, "protected"}, {198, "expenhance_v"},
    {199, "expenhance_p"}, {200, "skillexpenhance_p"}, {201, "deadlystrikeres_p"},
    {202, "allmagicdeadlystrikeres_p"}, {203, "addskilldamage3"}, {204, "addskilldamage4"},
    {205, "addskilldamage5"}, {206, "addskilldamage6"}, {207, "returnres_p"}, {208, "poisondamagereturn_v"},
    {209, "poisondamagereturn_p"}, {210, "returnskill_p"}, {211, "autoreplyskill"}, {212, "lifereplenish_p"},
    {213, "ignoreskill_p"}, {214, "autoskill"}, {215, "poison2decmana_p"}, {216, "hide"},
    {217, "autodeathskill"}, {218, "randmove"}, {219, "ignorenegativestate_p"}, {220, "autorescueskill"},
    {221, "staticmagicshield_p"}, {222, "skill_desc"}, {223, "support_newbie"}, {224, "anti_stuntimereduce_p"},
    {225, "addallattribute_v"}, {226, "deadlystrikedamageenhance_p"}, {227, "magicdeadlystrikedamageenhance_p"},
    {228, "ignoreallres_p"}, {229, "ignorephysicsres_p"}, {230, "ignorefireres_p"}, {231, "ignorelightres_p"},
    {232, "ignorecoldres_p"}, {233, "ignoreearthres_p"}, {234, "addtakeweight_v"},
    {235, "allmagicdeadlystirke_p"}, {236, "firedeadlystirke_p"}, {237, "lightdeadlystirke_p"},
    {238, "colddeadlystirke_p"}, {239, "earthdeadlystirke_p"}, {240, "additionalheal_v"},
    {241, "reducedeadlystirke_p"}, {242, "reducemagicdeadlystirke_p"}, {243, "reducefiredeadlystirke_p"},
    {244, "reducelightdeadlystirke_p"}, {245, "reducecolddeadlystirke_p"}, {246, "reduceearthdeadlystirke_p"},
    {247, "ignoreexdefence_v"}, {248, "state_hurt_attacktime"}, {249, "hide_all"}, {250, "nomovespeed"},
    {251, "changefeature1"}, {252, "changefeature2"}, {253, "domainchangeself"}, {254, "locked_state"},
    {255, "taskgroup_v"}, {256, "businessstate"}, {257, "damage_inflate"}, {258, "damage_deflate"},
    {259, "ignoredefenseenhance_v"}, {260, "ignoredefenseenhance_p"}, {261, "specialskillcost_v"},
    {1024, "damage_begin"}, {1025, "attackrating_v"}, {1026, "attackrating_p"}, {1027, "ignoredefense_v"},
    {1028, "ignoredefense_p"}, {1029, "physicsenhance_v"}, {1030, "colddamage_v"}, {1031, "firedamage_v"},
    {1032, "lightingdamage_v"}, {1033, "poisondamage_v"}, {1034, "earthdamage_v"}, {1035, "magicdamage_v"},
    {1036, "physicsenhance_p"}, {1037, "steallife_p"}, {1038, "stealmana_p"}, {1039, "stealstamina_p"},
    {1040, "deadlystrike_p"}, {1041, "fatallystrike_p"}, {1042, "seriesdamage_p"}, {1043, "physicsdamage_v"},
    {1044, "angerdamage_p"}, {1045, "stealstate"}, {1049, "state_confuse"}, {1050, "damage_end"},
    {1051, "normal_end"},
};
// Stops the build when a row is lost or added by accident; the number has to change together with
// the list.
static_assert(sizeof kFixedNames / sizeof kFixedNames[0] == 277);

// The suffix at index i belongs to id 543 + i, so "_attack" is 543, "_clear" 550 and "_ignore"
// 551. g_StateAttackFiledId files 543 under 1049, the id that the fixed list gives to
// "state_confuse", the base of these names.
constexpr int kSuffixFirstId = 543;
constexpr const char* kSuffixes[9] = {"_attack",         "_resisttime",     "_resistrate",
                                      "_attacktime",     "_attackrate",     "_resisttimerate",
                                      "_attacktimerate", "_clear",          "_ignore"};

// Not to be copied or moved: byId holds pointers into this object's own suffixed buffers, and a
// copy would still point into the old object.
struct NameTable {
    // Null marks an id without a name; the constructor skips such slots and GetName turns them
    // into "".
    const char* byId[MAGIC_ATTRIB_SLOTS] = {};
    // Storage for the composed names, which, unlike the literals of kFixedNames, need a place that
    // lives as long as the table.
    char suffixed[9][128] = {};
    // Owns copies of the names as keys and is filled from byId, but entries added later through
    // FindOrAdd exist only here.
    std::map<std::string, int> byName;

    NameTable() {
        for (const FixedName& f : kFixedNames) byId[f.id] = f.name;
        // Has to come before the loop that fills byName, or GetId would not find the nine composed
        // names.
        BuildSuffixNames("state_confuse");
        // Ascending ids: a later id of the same name wins.
        for (int id = 0; id < MAGIC_ATTRIB_SLOTS; ++id)
            if (byId[id]) byName[byId[id]] = id;
    }

    // The nine suffixed names of a state at 543..551; a base name of 108
    // bytes or more gets none.
    void BuildSuffixNames(const char* base) {
        // The longest suffix has 15 characters, so a base of 107 needs 107 + 15 + 1 = 123 bytes
        // and fits the 128 of a buffer without being cut.
        if (std::strlen(base) >= 108) return;
        for (int i = 0; i < 9; ++i) {
            std::snprintf(suffixed[i], sizeof suffixed[i], "%s%s", base, kSuffixes[i]);
            // Replaces whatever name the slot held; the fixed list has no ids from 543 to 551, so
            // nothing is lost.
            byId[kSuffixFirstId + i] = suffixed[i];
        }
    }
};

// A function-local static is built once, on the first call, so the table is ready even for code
// that runs while other globals are still being initialised. It is returned by reference, so all
// callers share one table.
NameTable& Names() {
    static NameTable table;
    return table;
}

}  // namespace

namespace KMagicAttribTable {

// Uses find, not the map's [] operator, so that asking for an unknown name adds no entry. A result
// of 0 can also mean an entry that FindOrAdd created and nobody has given an id, or "skill_begin",
// whose id is 0.
int GetId(const char* name) {
    if (!name) return 0;
    const auto& map = Names().byName;
    auto it = map.find(name);
    return it == map.end() ? 0 : it->second;
}

// The reference stays valid while other names are inserted, as std::map does not move its entries.
// Writing through it changes what GetId returns for the name but not GetName, which reads byId. A
// null name shares the entry of the empty name.
int& FindOrAdd(const char* name) { return Names().byName[name ? name : ""]; }

const char* GetName(int id) {
    // Id 0 is refused although the table names it "skill_begin", because 0 stands for "no
    // attribute" in GetId.
    if (id < 1 || id > MAGIC_ATTRIB_MAX_ID) return "";
    const char* name = Names().byId[id];
    // Callers get a valid string in every case and can compare or print it without a null test. A
    // name found points into the shared table or to a literal, so it must not be freed.
    return name ? name : "";
}

}  // namespace KMagicAttribTable

// The offset moves 1046 to 4110 and 1049 to 4113. Id 1050 would become 4114, which
// g_GetStateAttackIndex does not accept.
int g_GetStateAttackId(int id) { return (id >= 1046 && id <= 1049) ? id + 3064 : 0; }

// Takes the result of g_GetStateAttackId directly: 1048 becomes 4112 and then index 2, while an id
// without a state attack becomes 0 and then -1. Index 0 is a real result, so test for a negative
// value.
int g_GetStateAttackIndex(int id) { return (id >= 4110 && id <= 4113) ? id - 4110 : -1; }
