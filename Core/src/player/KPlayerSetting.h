// The player's settings tables: base values and level additions per series,
// the three level tables (warrior, wizard, summoner) and the leadership
// table.  Loaded once at the world's start and then only read.  Keyed tables
// hold an empty row 0 so that a row's index equals its key; a table emptied
// by a failed load answers 0 to every lookup.
#pragma once

#include <cstdint>
#include <vector>

// One base-values row: the twelve integer columns, then the nine factors.
struct KBaseValueRow {
    enum Int { STRENGTH, DEXTERITY, VITALITY, ENERGY, INT_COLUMNS = 12 };
    enum Factor {
        PHYSIC_DAMAGE_STR,
        PHYSIC_DAMAGE_DEX,
        MAGIC_DAMAGE_ENG,
        ATTACK_RATE_DEX,
        EVADE_DEX,
        LIFE_VIT,
        STAMINA_VIT,
        MANA_ENG,
        MAGIC_DEADLY_ENG,
        FACTOR_COLUMNS
    };
    int32_t ints[INT_COLUMNS] = {};
    float factors[FACTOR_COLUMNS] = {};
};

struct KLevelAddRow {
    int32_t values[9] = {};
};

// One level: the experience that ends it and the attribute points it gives.
struct KLevelRow {
    int64_t experience = 0;
    int32_t attributes[4] = {};  // strength, dexterity, vitality, energy
};

class KPlayerSetting {
public:
    static constexpr int LEAD_LEVELS = 100;
    static constexpr int MAX_PLAYER_LEVEL = 200;

    // The level tables, the base values and the level additions in that
    // order, stopping at the first failure; 1 when all loaded.
    int LoadAll();
    int LoadAttribBaseValue();
    int LoadAttribLevelAdd();
    int LoadNormalLevelWarrior() { return LoadLevelTable(0); }
    int LoadNormalLevelWizard() { return LoadLevelTable(1); }
    int LoadNormalLevelSummoner() { return LoadLevelTable(2); }
    // The leadership table (level_lead_exp.txt); 1 when the file opened.
    int Init();
    // Drops every table (the world's reset).
    void Clear();

    int GetLeadLevel(uint32_t experience, int hint) const;
    uint32_t GetLeadExp(int level) const;
    int GetTeamLimit(int /*leadLevel*/) const { return 11; }

    // The experience that ends (series, level): 0 without a table or row.
    int64_t GetLevelExp(int series, int level) const;
    // The row of (series, level) of the level tables, or null.
    const KLevelRow* GetLevelRow(int series, int level) const;
    // The factor of a series' base-values row (0 outside the table).
    float GetFactor(int series, KBaseValueRow::Factor factor) const;
    // The base attribute of a series (0 outside the table).
    int GetBaseAttribute(int series, int attribute) const;
    int BaseValueRows() const { return static_cast<int>(m_BaseValues.size()); }

    int m_nMaxPlayerLevel = 0;

private:
    int LoadLevelTable(int which);

    std::vector<KBaseValueRow> m_BaseValues;
    std::vector<KLevelAddRow> m_LevelAdd;
    std::vector<KLevelRow> m_Levels[3];
    uint32_t m_LeadExp[LEAD_LEVELS] = {};
    int32_t m_LeadTeam[LEAD_LEVELS] = {};
};

extern KPlayerSetting g_PlayerSetting;
