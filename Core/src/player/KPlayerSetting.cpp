/*
 * Reads the player's settings tables and answers lookups by series and level. LoadAll fills the
 * base values, the level additions and the three level tables through one shared loader,
 * LoadKeyedTable, which accepts rows only in unbroken key order so that an index into the vector
 * is the key itself. The leadership table is separate: Init reads it into fixed arrays, by column
 * number. A keyed table that already has rows refuses to load, so Clear, which is registered as a
 * world reset, must run before the tables are loaded again.
 */
#include "player/KPlayerSetting.h"

#include <cstring>

#include "core/CoreConsole.h"
#include "core/WorldRegistrations.h"
#include "core/WorldReset.h"
#include "core/modules/IReputeModule.h"
#include "engine/KHeld.h"
#include "engine/KTabFile.h"

KPlayerSetting g_PlayerSetting;

namespace {

constexpr const char* kBaseValueFile = "\\settings\\player\\base_value.txt";
constexpr const char* kLevelAddFile = "\\settings\\player\\level_add.txt";
constexpr const char* kLeadExpFile = "\\settings\\player\\level_lead_exp.txt";
// The order is that of m_Levels and of kLevelLoaders below; GetLevelRow reaches index 0 to 2 as
// series 1 to 3.
constexpr const char* kLevelFiles[3] = {"\\settings\\player\\warrior_level.txt",
                                        "\\settings\\player\\wizard_level.txt",
                                        "\\settings\\player\\summoner_level.txt"};
constexpr const char* kLevelLoaders[3] = {"LoadNormalLevelWarrior", "LoadNormalLevelWizard",
                                          "LoadNormalLevelSummoner"};

// Cells are found by name, so this order fixes the layout of the row and not of the file. The
// first four names must stay in place, because GetBaseAttribute reads them as attributes 0 to 3.
constexpr const char* kBaseInts[KBaseValueRow::INT_COLUMNS] = {
    "STRENGTH", "DEXTERITY", "VITALITY", "ENERGY", "MAX_LIFE", "MAX_STAMINA",
    "MAX_MANA", "WEIGHT", "WALK_SPEED", "RUN_SPEED", "ATTACK_SPEED", "CAST_SPEED"};
// The order must match KBaseValueRow::Factor, since GetFactor uses the enumerator as the index.
constexpr const char* kBaseFactors[KBaseValueRow::FACTOR_COLUMNS] = {
    "PHYSIC_DAMAGE_STR", "PHYSIC_DAMAGE_DEX", "MAGIC_DAMAGE_ENG", "ATTACK_RATE_DEX", "EVADE_DEX",
    "LIFE_VIT",          "STAMINA_VIT",       "MANA_ENG",         "MAGIC_DEADLY_ENG"};
constexpr const char* kLevelAddColumns[9] = {"LIFE",          "STAMINA",       "MANA",
                                             "LEAD_EXP_SHARE", "PHYSICS_RESIST", "POISON_RESIST",
                                             "COLD_RESIST",   "FIRE_RESIST",   "LIGHTING_RESIST"};
constexpr const char* kAttributeColumns[4] = {"STRENGTH", "DEXTERITY", "VITALITY", "ENERGY"};

// A signed decimal of at most 64 bits; digits past the range saturate.
int64_t ParseInt64(const char* text) {
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    uint64_t value = 0;
    constexpr uint64_t kMax = static_cast<uint64_t>(INT64_MAX);
    for (; *p >= '0' && *p <= '9'; ++p) {
        const unsigned digit = static_cast<unsigned>(*p - '0');
        // Tests value * 10 + digit against the limit without computing it, as the product could
        // wrap. At 922337203685477580 a digit of 7 still fits a positive number, while 8 gives a
        // bound of 922337203685477579 and saturates. The limit for a negative number is one
        // higher, so there the 8 fits too.
        if (value > (kMax + (negative ? 1 : 0) - digit) / 10) {
            value = kMax + (negative ? 1 : 0);
            break;
        }
        value = value * 10 + digit;
    }
    // A magnitude of INT64_MAX + 1 has no positive int64 to negate, so it is answered as INT64_MIN
    // directly.
    if (negative) return value > kMax ? INT64_MIN : -static_cast<int64_t>(value);
    return static_cast<int64_t>(value);
}

// The frame every keyed table shares.  `readRow` fills a row from its line
// and answers false when a cell is missing.
struct KeyedMessages {
    const char* loader;
    // Also the header of the key column itself. Null stands for LEVEL, which the three level
    // tables use.
    const char* keyName;      // what the content message names
};

// Loads a whole table or none of it: a wrong key or a bad row clears everything read so far, row 0
// included, and returns 0.
template <class Row, class ReadRow>
int LoadKeyedTable(std::vector<Row>& table, const char* file, const KeyedMessages& m, ReadRow readRow) {
    if (!table.empty()) {
        g_CoreConsole("ERROR: [%s] Reduplicated loading!!!\n", m.loader);
        return 0;
    }
    KHeldTab tab(g_OpenTabFile(file));
    if (!tab.Get()) {
        g_CoreConsole("ERROR: [%s] File \"%s\" not found!!!\n", m.loader, file);
        return 0;
    }
    table.emplace_back();
    const int height = tab->GetHeight();
    for (int line = 2; line <= height; ++line) {
        const int expected = static_cast<int>(table.size());
        int key = 0;
        // Gaps, repeats and wrong order all fail here. With keys 1, 2, 4 the third data line finds
        // a size of 3, expects 3, reads 4 and the load ends.
        if (!tab->GetInteger(line, m.keyName == nullptr ? "LEVEL" : m.keyName, 0, &key, 1) || key != expected) {
            g_CoreConsole("ERROR: [%s] LEVEL (%d) not found!!!\n", m.loader, expected);
            table.clear();
            return 0;
        }
        Row row;
        if (!readRow(*tab.Get(), line, row)) {
            g_CoreConsole("ERROR: [%s] %s (%d) illegal content!!!\n", m.loader,
                          m.keyName == nullptr ? "LEVEL" : m.keyName, key);
            table.clear();
            return 0;
        }
        table.push_back(row);
    }
    return 1;
}

}  // namespace

int KPlayerSetting::LoadAll() {
    // Tables read before a failure stay filled, so another attempt needs Clear first; otherwise
    // the loader refuses them as already loaded.
    if (!LoadNormalLevelWarrior() || !LoadNormalLevelWizard() || !LoadNormalLevelSummoner()) return 0;
    if (!LoadAttribBaseValue() || !LoadAttribLevelAdd()) return 0;
    // Replaces the count that LoadLevelTable left from the last level file. After a full load the
    // maximum is the constant 200, whatever the number of rows.
    m_nMaxPlayerLevel = MAX_PLAYER_LEVEL;
    // A folder without repute settings plays on without repute camps.
    g_Modules.repute->LoadSettings();
    return 1;
}

int KPlayerSetting::LoadAttribBaseValue() {
    return LoadKeyedTable(m_BaseValues, kBaseValueFile, {"LoadAttribBaseValue", "FACTION"},
                          [](ITabFile& tab, int line, KBaseValueRow& row) {
                              for (int i = 0; i < KBaseValueRow::INT_COLUMNS; ++i)
                                  if (!tab.GetInteger(line, kBaseInts[i], -1, &row.ints[i], 1)) return false;
                              for (int i = 0; i < KBaseValueRow::FACTOR_COLUMNS; ++i)
                                  if (!tab.GetFloat(line, kBaseFactors[i], -1.0f, &row.factors[i], 1)) return false;
                              return true;
                          });
}

int KPlayerSetting::LoadAttribLevelAdd() {
    return LoadKeyedTable(m_LevelAdd, kLevelAddFile, {"LoadAttribLevelAdd", "FACTION"},
                          [](ITabFile& tab, int line, KLevelAddRow& row) {
                              for (int i = 0; i < 9; ++i)
                                  if (!tab.GetInteger(line, kLevelAddColumns[i], -1, &row.values[i], 1)) return false;
                              return true;
                          });
}

// The index is not checked; the three public loaders pass 0, 1 and 2.
int KPlayerSetting::LoadLevelTable(int which) {
    std::vector<KLevelRow>& table = m_Levels[which];
    const int ok = LoadKeyedTable(table, kLevelFiles[which], {kLevelLoaders[which], nullptr},
                                  [](ITabFile& tab, int line, KLevelRow& row) {
                                      char text[51] = {};
                                      // Experience is read as text because it is 64 bits wide and
                                      // GetInteger fills an int. An absent cell counts as 0 here,
                                      // while a missing attribute cell fails the table.
                                      tab.GetString(line, "EXP_UPGRADE", "0", text, sizeof text, 1);
                                      row.experience = ParseInt64(text);
                                      for (int i = 0; i < 4; ++i)
                                          if (!tab.GetInteger(line, kAttributeColumns[i], -1, &row.attributes[i], 1))
                                              return false;
                                      return true;
                                  });
    // Row 0 is not a level: 150 data lines make a size of 151 and a maximum of 150.
    if (ok) m_nMaxPlayerLevel = static_cast<int>(table.size()) - 1;
    return ok;
}

int KPlayerSetting::Init() {
    // The defaults, no experience and a team value of 1, are set before the file is opened, so
    // they stand when it cannot be.
    std::memset(m_LeadExp, 0, sizeof m_LeadExp);
    for (int32_t& v : m_LeadTeam) v = 1;
    KHeldTab tab(g_OpenTabFile(kLeadExpFile));
    if (!tab.Get()) return 0;
    for (int i = 0; i < LEAD_LEVELS; ++i) {
        int exp = 0, team = 1;
        tab->GetInteger(i + 2, 2, 0, &exp);
        tab->GetInteger(i + 2, 3, 1, &team);
        m_LeadExp[i] = static_cast<uint32_t>(exp);
        m_LeadTeam[i] = team;
    }
    return 1;
}

void KPlayerSetting::Clear() {
    // Row 0 goes as well, which is what lets LoadKeyedTable accept the table again.
    m_BaseValues.clear();
    m_LevelAdd.clear();
    for (auto& t : m_Levels) t.clear();
    std::memset(m_LeadExp, 0, sizeof m_LeadExp);
    for (int32_t& v : m_LeadTeam) v = 1;
    m_nMaxPlayerLevel = 0;
}

// Finds the first level whose threshold is above the experience. The hint is the level held so
// far, tried first to save the scan. With thresholds 100, 300 and 600, experience 350 and hint 2,
// the 300 is passed and 350 is below 600, so the answer is 3. The hint is not checked from below:
// pass 0 if the experience may have fallen under that level.
int KPlayerSetting::GetLeadLevel(uint32_t experience, int hint) const {
    if (experience == 0) return 1;
    if (hint > 0) {
        // Besides answering the top level at once, this keeps the index hint below within the
        // array.
        if (hint > LEAD_LEVELS - 1) return LEAD_LEVELS;
        if (experience < m_LeadExp[hint - 1]) return hint;
        if (experience < m_LeadExp[hint]) return hint + 1;
    }
    // The comparison is strict, so experience equal to a threshold already belongs to the next
    // level.
    for (int i = 0; i < LEAD_LEVELS; ++i)
        if (m_LeadExp[i] > experience) return i + 1;
    return LEAD_LEVELS;
}

uint32_t KPlayerSetting::GetLeadExp(int level) const {
    return level >= 1 && level <= LEAD_LEVELS ? m_LeadExp[level - 1] : 0;
}

// Series count from 1 here, and level 0 of a loaded table is the empty row, not null. The pointer
// leads into the vector and is valid only until the table is cleared.
const KLevelRow* KPlayerSetting::GetLevelRow(int series, int level) const {
    if (series < 1 || series > 3) return nullptr;
    const std::vector<KLevelRow>& table = m_Levels[series - 1];
    if (level < 0 || level >= static_cast<int>(table.size())) return nullptr;
    return &table[static_cast<size_t>(level)];
}

int64_t KPlayerSetting::GetLevelExp(int series, int level) const {
    const KLevelRow* row = GetLevelRow(series, level);
    return row ? row->experience : 0;
}

// The series indexes the rows directly, so series 0 reads the empty row and gives 0. The factor is
// not checked and must be below FACTOR_COLUMNS.
float KPlayerSetting::GetFactor(int series, KBaseValueRow::Factor factor) const {
    if (series < 0 || series >= static_cast<int>(m_BaseValues.size())) return 0.0f;
    return m_BaseValues[static_cast<size_t>(series)].factors[factor];
}

// Only the first four integer columns can be reached here; a higher attribute number gives 0.
int KPlayerSetting::GetBaseAttribute(int series, int attribute) const {
    if (series < 0 || series >= static_cast<int>(m_BaseValues.size()) || attribute < 0 || attribute > 3) return 0;
    return m_BaseValues[static_cast<size_t>(series)].ints[attribute];
}

void RegisterPlayerSetting() {
    RegisterWorldReset("player settings", [] { g_PlayerSetting.Clear(); });
}
