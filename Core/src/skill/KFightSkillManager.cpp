/*
 * Owns the skill table and builds what hangs on it when first asked. A request for a skill object
 * leads to its level record, which in turn needs the level attributes and the table entry; each
 * result is kept in a slot and handed out again as a bare pointer. Init fills the tables and must
 * run before skills are requested. Clear drops everything built, so pointers obtained earlier must
 * not be used after it.
 */
#include "skill/KFightSkillManager.h"

#include <cstring>

#include "core/ManagerTable.h"
#include "core/WorldRegistrations.h"
#include "core/WorldReset.h"
#include "engine/KTabFile.h"
#include "skill/KEnchantSkill.h"
#include "skill/KFightSkill.h"

KFightSkillManager g_FightSkillManager;

namespace {

constexpr const char* kAutoSkillFile = "\\settings\\fightskill\\autoskill.txt";

// Guards the array accesses below: both ranges start at 1 and include their maximum. The level is
// not compared with the skill's own MaxLevel.
bool InRange(int skillId, int level) {
    return skillId >= 1 && skillId <= MAX_SKILL_ID && level >= 1 && level <= MAX_SKILL_LEVEL_ID;
}

}  // namespace

KFightSkillManager::KFightSkillManager() = default;

// Allocates the skill's block of level slots on first use. The id is not checked here, so callers
// must have done so.
KFightSkillManager::LevelSlots& KFightSkillManager::Levels(int skillId) {
    std::unique_ptr<LevelSlots>& slots = m_Levels[skillId];
    if (!slots) slots = std::make_unique<LevelSlots>();
    return *slots;
}

KFightSkillManager::~KFightSkillManager() {
    Clear();
}

// Clears first, so a second Init starts from empty slots instead of returning objects built from
// the old tables.
int KFightSkillManager::Init() {
    Clear();
    g_LoadSkills(*this);
    LoadAutoSkills();
    g_LoadSpecialStates();
    g_BuildSkillLevelSetters();
    return 1;
}

int KFightSkillManager::Release() {
    Clear();
    return 1;
}

void KFightSkillManager::Clear() {
    // Level attributes first, then the level records, then the skill objects
    // that point to them.
    // A filled slot is skill id x levels + level.
    for (int slot : m_FilledSlots) {
        // Skill 3 at level 2 is stored as 3 * kLevels + 2, and division and remainder give 3 and 2
        // back. The one list serves all three arrays, because a level record or plain skill is
        // only made after its attributes, which add the slot.
        std::unique_ptr<KSkillLevelAttribs>& attribs = Levels(slot / kLevels).attribs[slot % kLevels];
        if (attribs) attribs->Clear();
        attribs.reset();
    }
    for (int slot : m_FilledSlots) Levels(slot / kLevels).data[slot % kLevels].reset();
    for (int slot : m_FilledSlots) Levels(slot / kLevels).skills[slot % kLevels].reset();
    m_FilledSlots.clear();
    for (auto& row : m_AutoCast)
        for (KAutoCastSetting*& setting : row) {
            // These are bare pointers from ReadAutoCast, so they go back through FreeAutoCast;
            // nothing else here would release them.
            if (setting) g_SkillNeighbours().FreeAutoCast(setting);
            setting = nullptr;
        }
    m_Enchanted.clear();
    // Entries are emptied in place and not freed, so a reload fills the same objects again. With
    // the row back at 0, IsValidSkill rejects the id.
    for (int id : m_FilledIds) *m_Table[id] = KSkillTableEntry{};
    m_FilledIds.clear();
    std::memset(m_AutoSkillRows, 0, sizeof m_AutoSkillRows);
}

bool KFightSkillManager::IsValidSkill(int skillId) const {
    return skillId >= 1 && skillId <= MAX_SKILL_ID && m_Table[skillId] && m_Table[skillId]->nRow >= 1;
}

const KSkillSetting* KFightSkillManager::GetSetting(int skillId) const {
    return IsValidSkill(skillId) ? &m_Table[skillId]->setting : nullptr;
}

int KFightSkillManager::GetMaxLevel(int skillId) const { return IsValidSkill(skillId) ? m_Table[skillId]->nMaxLevel : 0; }

const char* KFightSkillManager::GetSkillName(int skillId) const {
    return IsValidSkill(skillId) ? m_Table[skillId]->setting.szName : "";
}

int KFightSkillManager::GetSkillRow(int skillId) const { return IsValidSkill(skillId) ? m_Table[skillId]->nRow : 0; }

uint32_t KFightSkillManager::GetLevelScriptId(int skillId) const {
    return IsValidSkill(skillId) ? m_Table[skillId]->setting.dwLevelScriptId : 0;
}

// Returns null for an unknown skill, but accepts a level above the skill's MaxLevel as long as it
// is in range.
const KSkillLevelAttribs* KFightSkillManager::GetLevelAttribs(int skillId, int level) {
    if (!InRange(skillId, level) || !IsValidSkill(skillId)) return nullptr;
    std::unique_ptr<KSkillLevelAttribs>& slot = Levels(skillId).attribs[level];
    if (!slot) {
        slot = std::make_unique<KSkillLevelAttribs>(skillId, level);
        m_FilledSlots.push_back(skillId * kLevels + level);
    }
    return slot.get();
}

const KSkillLevelData* KFightSkillManager::GetLevelData(int skillId, int level) {
    if (!InRange(skillId, level)) return nullptr;
    std::unique_ptr<KSkillLevelData>& slot = Levels(skillId).data[level];
    if (slot) return slot.get();
    const KSkillLevelAttribs* attribs = GetLevelAttribs(skillId, level);
    if (!attribs) return nullptr;
    auto data = std::make_unique<KSkillLevelData>();
    // The record is given the addresses of the table's setting and of the attributes, so both have
    // to live as long as it does.
    data->Init(&m_Table[skillId]->setting, attribs);
    slot = std::move(data);
    return slot.get();
}

KFightSkill* KFightSkillManager::GetSkill(const KSkillRequest& request) {
    const int id = request.nSkillId;
    const int level = request.nLevel;
    if (!InRange(id, level)) return nullptr;
    if (!request.pEnchant) {
        std::unique_ptr<KFightSkill>& slot = Levels(id).skills[level];
        if (slot) return slot.get();
        auto skill = std::make_unique<KFightSkill>();
        // A failure is not remembered: the slot stays empty and the next request tries again.
        if (!skill->Init(id, level)) return nullptr;
        slot = std::move(skill);
        return slot.get();
    }
    const auto key = std::make_pair(id, level);
    auto found = m_Enchanted.find(key);
    if (found != m_Enchanted.end()) return found->second.get();
    auto skill = std::make_unique<KEnchantSkill>();
    if (!skill->InitEnchant(id, level, request.pEnchant)) return nullptr;
    return (m_Enchanted[key] = std::move(skill)).get();
}

// The manager keeps ownership of the result. When the reader gives null the slot stays empty, so
// the row is read again on the next call.
KAutoCastSetting* KFightSkillManager::GetAutoCast(int autoId, int level) {
    if (autoId < 1 || autoId > MAX_AUTO_SKILL_ID || level < 1 || level > MAX_SKILL_LEVEL_ID) return nullptr;
    KAutoCastSetting*& slot = m_AutoCast[autoId][level];
    if (slot) return slot;
    const int row = m_AutoSkillRows[autoId];
    if (!row || !m_AutoSkillTable) return nullptr;
    slot = g_SkillNeighbours().ReadAutoCast(m_AutoSkillTable.Get(), row, level);
    return slot;
}

int KFightSkillManager::GetAutoSkillRow(int autoId) const {
    return (autoId >= 1 && autoId <= MAX_AUTO_SKILL_ID) ? m_AutoSkillRows[autoId] : 0;
}

void KFightSkillManager::LoadAutoSkills() {
    m_AutoSkillTable.Reset(g_OpenTabFile(kAutoSkillFile));
    if (!m_AutoSkillTable) return;
    // Runs upward so that the topmost row wins for a repeated id: with id 7 in rows 9 and 5, row 9
    // is stored first and row 5 replaces it.
    for (int row = m_AutoSkillTable->GetHeight(); row >= 2; --row) {
        int autoId = 0;
        m_AutoSkillTable->GetInteger(row, "AutoId", 0, &autoId, 1);
        if (autoId >= 1 && autoId <= MAX_AUTO_SKILL_ID) m_AutoSkillRows[autoId] = row;
    }
}

// Here the rows run downward, so of several accepted rows with one id the last sets the row and
// the maximum level. The return value 1 means the table has a row 2, even when each row was
// skipped.
int KFightSkillManager::LoadSkillTable(ITabFile* table) {
    // Has to precede the loop, since Load is handed m_Setting and a row number and not the table
    // itself.
    m_Setting.SetSkillTable(table);
    if (!table) return 0;
    const int height = table->GetHeight();
    for (int row = 2; row <= height; ++row) {
        int id = -1;
        table->GetInteger(row, "SkillId", -1, &id, 1);
        if (id < 1 || id > MAX_SKILL_ID) continue;
        int maxLevel = 0;
        table->GetInteger(row, "MaxLevel", 0, &maxLevel, 1);
        // A row with a bad MaxLevel is skipped as a whole and leaves an earlier row of the same id
        // in force; 0 is accepted.
        if (maxLevel < 0 || maxLevel > MAX_SKILL_LEVEL_ID) continue;
        if (!m_Table[id]) m_Table[id] = std::make_unique<KSkillTableEntry>();
        KSkillTableEntry& entry = *m_Table[id];
        // Tested before nRow is set, so a repeated id enters the list once.
        if (!entry.nRow) m_FilledIds.push_back(id);
        entry.nRow = row;
        entry.nMaxLevel = maxLevel;
        entry.setting.Load(m_Setting, row);
    }
    return height >= 2 ? 1 : 0;
}

// The skill table is not opened when the fight setting fails to load.
int g_LoadSkills(KFightSkillManager& manager) {
    if (!g_LoadSkillSetting(manager.GetFightSetting())) return 0;
    return manager.LoadSkillTable(g_OpenTabFile(SKILL_TABLE_FILE));
}

// Without an enchant collection callers share the plain object of that level. The pointer belongs
// to the manager and ends with its Clear; null means out of range or no such skill.
KFightSkill* g_GetFightSkill(int skillId, int level, const KFightSkillEnchant* enchant) {
    if (!InRange(skillId, level)) return nullptr;
    return g_FightSkillManager.GetSkill(KSkillRequest{skillId, level, enchant});
}

void RegisterFightSkillManager() {
    PlugManager(MGR_FIGHT_SKILL, &g_FightSkillManager);
    // The reset only empties the manager and its settings; skills are available again after the
    // next Init.
    RegisterWorldReset("fight skills", [] {
        g_FightSkillManager.Clear();
        g_FightSkillManager.GetFightSetting().Reset();
        g_ResetSpecialStateSettings();
    });
}
