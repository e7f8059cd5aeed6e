/*
 * Loads skillsetting.ini into a KFightSkillSetting and specialstate.txt into a file-wide array of
 * six settings, and answers lookups on both. Relation keywords become bits in three words; style
 * names become bits of one mask. Each kind of text goes through the same comma splitter,
 * ForEachItem. Loading runs in dependency order: relation sets before the map that copies them,
 * style definitions before the masks that name them. The special states are not part of the class,
 * so its Reset leaves them alone.
 */
#include "skill/KFightSkillSetting.h"

#include <cstdio>
#include <cstring>

#include "core/CoreConsole.h"
#include "engine/KHeld.h"
#include "engine/KDebug.h"
#include "engine/KIniFile.h"
#include "engine/KTabFile.h"
#include "core/modules/INpcModule.h"

namespace {

constexpr const char* kSettingFile = "\\settings\\fightskill\\skillsetting.ini";
constexpr const char* kSpecialStateFile = "\\settings\\fightskill\\specialstate.txt";

// The index is the bit number, so the order fixes the meaning of every relation word: "team" at
// index 8 is 256.
constexpr const char* kRelationKeywords[16] = {"self",  "obj",    "npc",    "partner", "player", "hide",
                                               "freeze", "dead",  "team",   "camp",    "white",  "friend",
                                               "family", "tong",  "union",  "enemy"};

constexpr int kMaxKeywordLength = 19;
constexpr int kMaxRelationSetName = 49;
constexpr int kSettingValueSize = 200;  // 199 characters and the zero

// The index is the state number and also the slot in g_SpecialStates; a table row counts only when
// its StateName matches one of these exactly.
constexpr const char* kSpecialStateNames[SPECIAL_STATE_COUNT] = {"hurt", "slowall", "slowrun",
                                                                 "confuse", "hide", "shield"};

KSpecialStateSetting g_SpecialStates[SPECIAL_STATE_COUNT];

// Ties an ini key to the member it fills, so that loading and Reset walk one list and a new number
// needs only a new row.
struct MixKey {
    const char* key;
    int defaultValue;
    int32_t KFightSkillSetting::*member;
};

constexpr MixKey kMixKeys[] = {
    {"HitPercentMin", 0, &KFightSkillSetting::m_nHitPercentMin},
    {"HitPercentMax", 100, &KFightSkillSetting::m_nHitPercentMax},
    {"DeadlyStrikeBaseRate", 100, &KFightSkillSetting::m_nDeadlyStrikeBaseRate},
    {"DeadlyStrikeDamagePercent", 100, &KFightSkillSetting::m_nDeadlyStrikeDamagePercent},
    {"AttackFrameMin", 1, &KFightSkillSetting::m_nAttackFrameMin},
    {"AttackFrameMax", 54, &KFightSkillSetting::m_nAttackFrameMax},
    {"CastFrameMin", 1, &KFightSkillSetting::m_nCastFrameMin},
    {"CastFrameMax", 54, &KFightSkillSetting::m_nCastFrameMax},
    {"DefenceMaxPercent", 100, &KFightSkillSetting::m_nDefenceMaxPercent},
    {"StateBaseRateParam", 250, &KFightSkillSetting::m_nStateBaseRateParam},
    {"StateBaseTimeParam", 250, &KFightSkillSetting::m_nStateBaseTimeParam},
};

// In the order of SKILL_STYLE_MASK, since entry i fills m_StyleMask[i]; "IgnoreSkill01" has to
// stay at index 4.
constexpr const char* kStyleKeys[STYLE_MASK_COUNT] = {
    "ReturnCurse",   "InfectCurse",   "IgnoreInitiative", "IgnoreTrap",    "IgnoreSkill01",
    "IgnoreSkill02", "IgnoreSkill03", "IgnoreSkill04",    "IgnoreSkill05", "IgnoreSkill06"};

// Calls fn(item) for every non-empty item of a comma-separated text.
template <typename Fn>
void ForEachItem(const char* text, Fn fn) {
    const char* p = text;
    while (*p) {
        const char* end = std::strchr(p, ',');
        const size_t length = end ? static_cast<size_t>(end - p) : std::strlen(p);
        // Blanks are not trimmed: "a, b" yields "a" and " b", and the second matches no name
        // stored without the blank.
        if (length) fn(std::string(p, length));
        if (!end) break;
        p = end + 1;
    }
}

}  // namespace

int g_RelationKeywordBit(const char* keyword) {
    if (!keyword) return -1;
    for (int bit = 0; bit < 16; ++bit)
        if (std::strcmp(kRelationKeywords[bit], keyword) == 0) return bit;
    return -1;
}

void g_LoadRelationSetting(const char* text, KRelationWords* words) {
    if (!words) return;
    *words = KRelationWords{};
    if (!text) return;
    // "+npc,-dead,enemy" gives all = 4 (bit 2), none = 128 (bit 7) and any = 32768 (bit 15).
    ForEachItem(text, [&](const std::string& item) {
        // The length includes a leading sign, so a signed keyword has one character less to use.
        if (item.size() > kMaxKeywordLength) {
            g_DebugLog("Relation keyword too long: %.40s\n", item.c_str());
            return;
        }
        int32_t* word = &words->any;
        const char* name = item.c_str();
        if (*name == '+') {
            word = &words->all;
            ++name;
        } else if (*name == '-') {
            word = &words->none;
            ++name;
        }
        const int bit = g_RelationKeywordBit(name);
        // The test also keeps an unknown keyword's -1 from becoming a shift count, which would be
        // undefined.
        if (bit >= 0) *word |= static_cast<int32_t>(1u << bit);
    });
}

KFightSkillSetting::~KFightSkillSetting() = default;

void KFightSkillSetting::SetSkillTable(ITabFile* table) { m_SkillTable.Reset(table); }

int KFightSkillSetting::GetWeaponDefaultSkill(int weaponKind) const {
    return (weaponKind >= 1 && weaponKind < MAX_WEAPON_KIND) ? m_WeaponDefaultSkill[weaponKind] : 0;
}

void KFightSkillSetting::SetWeaponDefaultSkill(int weaponKind, int skillId) {
    if (weaponKind >= 1 && weaponKind < MAX_WEAPON_KIND) m_WeaponDefaultSkill[weaponKind] = skillId;
}

void KFightSkillSetting::Reset() {
    SetSkillTable(nullptr);
    std::memset(m_StyleMask, 0, sizeof m_StyleMask);
    std::memset(m_WeaponDefaultSkill, 0, sizeof m_WeaponDefaultSkill);
    // Zeros, not the defaults of kMixKeys, which only loading applies: m_nHitPercentMax is 0 here
    // but 100 after loading a file without its key.
    for (const MixKey& k : kMixKeys) this->*k.member = 0;
    m_RelationSets.clear();
    m_SkillStyles.clear();
    m_RelationMap.clear();
}

int KFightSkillSetting::GetRelationByName(const char* name, KRelationWords* words) const {
    if (!name || !*name || !words) return 0;
    auto it = m_RelationSets.find(name);
    if (it == m_RelationSets.end()) return 0;
    *words = it->second;
    return 1;
}

void KFightSkillSetting::GetRelationById(int id, KRelationWords* words) const {
    if (!words) return;
    *words = KRelationWords{};
    if (id < 1) return;
    auto it = m_RelationMap.find(id);
    if (it != m_RelationMap.end()) *words = it->second;
}

// Works only with the styles already in m_SkillStyles; after Reset that map is empty and each name
// is reported as unknown.
uint32_t KFightSkillSetting::ParseStyleMask(const char* text) const {
    if (!text) return 0;
    uint32_t mask = 0;
    ForEachItem(text, [&](const std::string& item) {
        auto it = m_SkillStyles.find(item);
        if (it == m_SkillStyles.end())
            g_CoreConsole("Unknown SkillStyle:%s\n", item.c_str());
        else
            mask |= it->second;
    });
    return mask;
}

int g_LoadSkillSetting(KFightSkillSetting& s) {
    KHeldIni ini(g_OpenIniFile(kSettingFile));
    if (!ini) return 0;
    for (const MixKey& k : kMixKeys) {
        // Starting from the default gives the member a defined value even if the call leaves the
        // variable untouched.
        int value = k.defaultValue;
        ini->GetInteger("Mix", k.key, k.defaultValue, &value);
        s.*k.member = value;
    }
    g_Modules.npcs->InitRelations();

    s.m_RelationSets.clear();
    char key[64] = {};
    char value[kSettingValueSize] = {};
    // The key just read is passed back in to get the next one, which is why the buffer is emptied
    // before the RelationMap section is walked.
    while (ini->GetNextKey("RelationSet", key, key)) {
        value[0] = 0;
        ini->GetString("RelationSet", key, "", value, sizeof value);
        // This exit comes before the relation map and the styles are cleared, so those keep their
        // earlier contents while the Mix numbers are already new.
        if (!value[0]) return 0;
        KRelationWords words;
        g_LoadRelationSetting(value, &words);
        // Names are cut to 49 characters here and in the RelationMap lookup below, so a long name
        // still meets its set; names alike in their first 49 share one entry, and the later one
        // wins.
        s.m_RelationSets[std::string(key).substr(0, kMaxRelationSetName)] = words;
    }

    s.m_RelationMap.clear();
    key[0] = 0;
    while (ini->GetNextKey("RelationMap", key, key)) {
        int id = 0;
        ini->GetInteger("RelationMap", key, 0, &id);
        auto set = s.m_RelationSets.find(std::string(key).substr(0, kMaxRelationSetName));
        // Stores a copy of the words, so changing a set afterwards does not change the ids mapped
        // to it. Keys without a set and ids below 1 are dropped; of two keys with one id the later
        // stays.
        if (set != s.m_RelationSets.end() && id >= 1) s.m_RelationMap[id] = set->second;
    }

    s.m_SkillStyles.clear();
    for (int n = 1; n <= 32; ++n) {
        char number[4];
        std::snprintf(number, sizeof number, "%d", n);
        value[0] = 0;
        ini->GetString("SkillStyleDef", number, "", value, sizeof value);
        // Style number n owns bit n - 1: number 3 gives 4. The unsigned 1 lets number 32 reach bit
        // 31. A name defined under two numbers keeps the higher one.
        if (value[0]) s.m_SkillStyles[value] = 1u << (n - 1);
    }

    for (int i = 0; i < STYLE_MASK_COUNT; ++i) {
        value[0] = 0;
        ini->GetString("SkillStyle", kStyleKeys[i], "", value, sizeof value);
        // Needs the style map filled just above; an absent key leaves an empty text and so a mask
        // of 0.
        s.m_StyleMask[i] = s.ParseStyleMask(value);
    }
    return 1;
}

int KSpecialStateSetting::ReadRow(int id, ITabFile* table, int row) {
    nId = id;
    if (!table) return 1;
    table->GetString(row, "StateName", "", szStateName, sizeof szStateName, 1);
    table->GetInteger(row, "MaxFrame", 0, &nMaxFrame, 1);
    table->GetInteger(row, "StateSpecialId", 0, &nStateSpecialId, 1);
    table->GetInteger(row, "StatePriority", 0, &nStatePriority, 1);
    table->GetString(row, "HeadWord", "", szHeadWord, sizeof szHeadWord, 1);
    return 1;
}

// The pointer leads into the static array, so it stays valid over a reload, but the values behind
// it change in place.
const KSpecialStateSetting* g_GetSpecialStateSetting(int state) {
    return (state >= 0 && state < SPECIAL_STATE_COUNT) ? &g_SpecialStates[state] : nullptr;
}

void g_ResetSpecialStateSettings() {
    for (KSpecialStateSetting& s : g_SpecialStates) s = KSpecialStateSetting{};
}

int g_LoadSpecialStates() {
    // Cleared before the file is opened, so a failed load leaves zeros, not the previous values. A
    // state without a row also keeps nId 0, whatever its number.
    g_ResetSpecialStateSettings();
    KHeldTab table(g_OpenTabFile(kSpecialStateFile));
    if (!table) return 0;
    // Later reads overwrite earlier ones: with "hide" in rows 3 and 5, row 5 fills slot 4 first
    // and row 3 then replaces it. Row 1 is never read as a state.
    for (int row = table->GetHeight(); row >= 2; --row) {
        char name[20] = {};
        table->GetString(row, "StateName", "", name, sizeof name, 1);
        for (int state = 0; state < SPECIAL_STATE_COUNT; ++state)
            if (std::strcmp(name, kSpecialStateNames[state]) == 0) g_SpecialStates[state].ReadRow(state, table.Get(), row);
    }
    return 1;
}
