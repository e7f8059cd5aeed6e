// The world manager of skills (entry 2 of the manager table): the fight
// settings, the skill table, the caches of level records and skill objects,
// the enchanted skills and the auto-skill rows; and the skill factory through
// which the rest of the world library obtains a skill by id and level.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "core/IKManager.h"
#include "skill/KFightSkillSetting.h"
#include "skill/KSkillNeighbours.h"
#include "skill/KSkillTable.h"

class KFightSkill;
class KEnchantSkill;
class KFightSkillEnchant;

constexpr int MAX_AUTO_SKILL_ID = 99;

struct KSkillRequest {
    int32_t nSkillId;
    int32_t nLevel;
    const KFightSkillEnchant* pEnchant;  // an enchant collection, or null
};

class KFightSkillManager final : public IKManager {
public:
    KFightSkillManager();
    ~KFightSkillManager();
    KFightSkillManager(const KFightSkillManager&) = delete;
    KFightSkillManager& operator=(const KFightSkillManager&) = delete;

    const char* GetName() override { return "FightSkill"; }
    // Clears, loads the fight settings and the skill table, the auto-skill
    // rows and the special states, builds the level setters; always 1.
    int Init() override;
    int Release() override;

    KFightSkill* GetSkill(const KSkillRequest& request);
    bool IsValidSkill(int skillId) const;
    int GetMaxLevel(int skillId) const;
    const char* GetSkillName(int skillId) const;
    int GetSkillRow(int skillId) const;
    uint32_t GetLevelScriptId(int skillId) const;
    // The skill's setting; null for a skill that does not exist.
    const KSkillSetting* GetSetting(int skillId) const;
    const KSkillLevelAttribs* GetLevelAttribs(int skillId, int level);
    const KSkillLevelData* GetLevelData(int skillId, int level);
    // The auto-cast setting of an AutoId 1..99 at a level 1..64; null when
    // it has no row or cannot be read.
    KAutoCastSetting* GetAutoCast(int autoId, int level);
    int GetAutoSkillRow(int autoId) const;
    // Frees every cached object and zeroes the tables.
    void Clear();

    KFightSkillSetting& GetFightSetting() { return m_Setting; }

    // Reads an open skill.txt into the skill table and keeps it open (null:
    // no skill); the relation sets of the fight settings must have loaded.
    // 1 when it had at least one data row.
    int LoadSkillTable(ITabFile* table);
    // Reads the auto-skill rows of autoskill.txt.
    void LoadAutoSkills();

private:
    static constexpr int kIds = MAX_SKILL_ID + 1;
    static constexpr int kLevels = MAX_SKILL_LEVEL_ID + 1;
    static constexpr int kAutoIds = MAX_AUTO_SKILL_ID + 2;

    // The cached records of one skill's levels.
    struct LevelSlots {
        std::unique_ptr<KSkillLevelAttribs> attribs[kLevels];
        std::unique_ptr<KSkillLevelData> data[kLevels];
        std::unique_ptr<KFightSkill> skills[kLevels];
    };
    // The slots of a skill id, made when one of its levels is first cached.
    LevelSlots& Levels(int skillId);

    KFightSkillSetting m_Setting;
    // The entry of each skill id, made by the first table read that names
    // the id (null: no such skill) and kept, cleared, by Clear so that
    // pointers to its setting stay valid.
    std::unique_ptr<KSkillTableEntry> m_Table[kIds];
    // Only the ids in use get their slots: most of the 2,000 never do.
    std::unique_ptr<LevelSlots> m_Levels[kIds];
    KHeldTab m_AutoSkillTable;
    int32_t m_AutoSkillRows[MAX_AUTO_SKILL_ID + 1] = {};
    KAutoCastSetting* m_AutoCast[kAutoIds][kLevels] = {};
    std::map<std::pair<int, int>, std::unique_ptr<KEnchantSkill>> m_Enchanted;
    // The cache slots filled since the last Clear and the skill ids with an
    // entry, so that Clear visits only those.
    std::vector<int> m_FilledSlots;
    std::vector<int> m_FilledIds;
};

extern KFightSkillManager g_FightSkillManager;

// The shared skill object of (id, level) without enchant, or of an enchant
// collection; null for an id outside 1..2000, a level outside 1..64 or a
// skill that cannot be built.
KFightSkill* g_GetFightSkill(int skillId, int level, const KFightSkillEnchant* enchant = nullptr);

// Loads the fight settings, then (only when they loaded) the skill table.
int g_LoadSkills(KFightSkillManager& manager);
