// A character's skills: what it has learnt with levels, experience and
// cool-downs, the hand skills of the client's shortcut bar and the AI's
// numbered slots; the checks a cast passes before anything is sent or
// launched, with their failure codes; the cost; the passive states of
// learnt skills; and the lists the windows ask for.
//
// One list per character index (g_NpcSkillList); the character's reset
// clears it.
#pragma once

#include <cstdint>
#include <map>

#include "skill/KFightSkill.h"
#include "skill/KSkillBonusList.h"

class KNpc;

// Fighting values of a character that only the attribute handlers keep.
struct KNpcMagicExtra {
    int32_t fastHitRecover = 0;      // fasthitrecover_v
    int32_t stateHurtAttackTime = 0; // state_hurt_attacktime
};

struct KNpcSkillEntry {
    int32_t skillId = 0;
    int32_t level = 0;           // learnt level
    int32_t nextCastFrame = 0;   // frame of the owner's clock from which it may be cast again
    int32_t castWait = 0;        // the wait stored with the last SetNextCastTime
    int32_t exp = 0;
    int32_t forbidden = 0;       // non-zero forbids the skill (code 15)
    int32_t extra = 0;
};

// One entry of the skill records the windows read: {kind, skill id, row or
// level, 0}.
struct KUiSkillEntry {
    int32_t kind;
    int32_t skillId;
    int32_t value;
    int32_t zero;
};
static_assert(sizeof(KUiSkillEntry) == 16);

constexpr int SHORTCUT_SKILL_ENTRIES = 65;
constexpr int ROUTE_SKILL_ENTRIES = 50;

struct KUiShortcutSkills {
    KUiSkillEntry entries[SHORTCUT_SKILL_ENTRIES];
};
struct KUiRouteSkills {
    KUiSkillEntry entries[ROUTE_SKILL_ENTRIES];
};

// Cast refusal codes and their messages.
enum SKILL_CAST_CODE {
    CAST_OK = 0,
    CAST_NO_SKILL = 1,
    CAST_NO_TARGET = 3,
    CAST_NO_MANA = 4,
    CAST_NOT_FIGHTING = 5,
    CAST_NO_WEAPON = 8,
    CAST_WRONG_WEAPON = 9,
    CAST_WEAPON_BROKEN = 10,
    CAST_BAD_TARGET = 11,
    CAST_FORBIDDEN = 15,
    CAST_CANNOT_MOVE = 16,
    CAST_COOLDOWN = 17,
    CAST_TOO_FAR = 18,
};

// The message of a code, null for codes without one.
const char* g_CastFailureText(int code);
// Shows the code's message to the client player as a plain system message.
void g_ShowCastFailure(int code);

class KNpcSkillList {
public:
    explicit KNpcSkillList(int owner = 0) : m_Bonus(owner), m_nOwner(owner) {}
    void SetOwner(int owner) {
        m_nOwner = owner;
        m_Bonus.SetOwner(owner);
    }
    int GetOwner() const { return m_nOwner; }

    // --- bookkeeping
    void Clear();
    int AddSkill(int skillId, int level, int exp, int slot, int extra);
    int RemoveSkill(int skillId);
    int SetSkillLevel(int skillId, int level);
    int LearnOrLevelUp(int skillId);
    int SetSkillExp(int skillId, int exp);
    int AddSkillExp(int skillId, int delta);
    void SetNextCastTime(int skillId, int now, int wait);
    void ClearCooldowns();
    void ShiftCastTimes(int delta);
    // Sets the forbidden flag of a learnt skill (nothing else in the world
    // library does).
    void SetForbidden(int skillId, int forbidden);

    // --- queries
    int HasSkill(int skillId) const { return m_Skills.count(skillId) ? 1 : 0; }
    int GetLevel(int skillId) const;
    int GetCurrentLevel(int skillId) const;
    // The skill at a level; -1: the current level.  Null when none.
    KFightSkill* GetSkill(int skillId, int level) const;
    int GetNextCastTime(int skillId) const;
    int GetCastWait(int skillId) const;
    int GetSkillExp(int skillId) const;
    int GetNextLevelExp(int skillId) const;
    int GetSlotSkill(int slot) const;
    int GetSkillEnchant(int /*skillId*/) const { return 0; }
    int GetDefaultSkill() const;
    int CanLearnSkill(int skillId) const;
    int CanLevelUp(int skillId) const;
    int GetRoutePosition(int skillId) const;
    void GetSkillDamage(int skillId, int* minOut, int* maxOut, int* attackOut, int* deadlyOut, int attrib) const;

    // --- cast checks and cost
    // 1 allowed, 0 refused (with the code's message for the client player).
    // x = -1: a cast on NPC index y.
    int CheckCast(int skillId, int frame, int x, int y);
    // The code of the first failing check (0 none), without a message.
    int CheckCastCode(int skillId, int frame, int x, int y);
    int CanCast(int skillId, int frame, int /*unused*/) { return CheckUseConditions(skillId, frame) == 0 ? 1 : 0; }
    int CheckUseConditions(int skillId, int frame) const;
    int CheckWeapon(int skillId) const;
    int CheckForbidden(int skillId) const;
    int CheckCooldown(int skillId, int frame) const;
    int CheckSkillCost(int skillId) { return Cost(skillId, 1); }
    int PayCost(int skillId) { return Cost(skillId, 0); }
    // The client player's click at a screen point with the active skill.
    int CastActiveSkill(int screenX, int screenY);

    // --- hand skills, states and lists
    int SetLeftSkill(int skillId, int send);
    int SetRightSkill(int skillId, int send);
    int GetLeftSkill() const { return m_nLeftSkill; }
    int GetRightSkill() const { return m_nRightSkill; }
    void CheckHandSkills();
    void ReapplySkill(int skillId);
    int ReapplyStates(int skillId);
    int ReapplyAll();
    int CanApplyPassive(int skillId) const;
    void OnSkillRemoved(int skillId);
    int GetLeftHandSkills(KUiShortcutSkills* out) const;
    int GetRightHandSkills(KUiShortcutSkills* out) const;
    int GetFightSkills(KUiShortcutSkills* out) const;
    int GetRightOnlySkills(KUiShortcutSkills* out) const;
    int GetRouteSkills(KUiRouteSkills* out, int route) const;

    // The attribute list a skill state put on the owner: a new list takes
    // the old one off first; null takes it off.
    void SetStateAttribs(int skillId, const KMagicAttribList* list);
    // A permanent state of a skill on the owner with its attributes, and
    // its removal.
    void AddPassiveState(int skillId, int level, const KMagicAttribList& list);
    void RemoveState(int skillId);

    KNpcMagicExtra& Extra() { return m_Extra; }
    KSkillBonusList& Bonus() { return m_Bonus; }
    const KSkillBonusList& Bonus() const { return m_Bonus; }
    const std::map<int32_t, KNpcSkillEntry>& Entries() const { return m_Skills; }

private:
    KNpc& Owner() const;
    bool OwnerIsClient() const;
    const KNpcSkillEntry* Find(int skillId) const;
    int Cost(int skillId, int checkOnly);
    void NotifyListChanged() const;
    template <typename Filter>
    int FillShortcut(KUiShortcutSkills* out, Filter filter) const;

    KSkillBonusList m_Bonus;
    int m_nOwner;
    std::map<int32_t, KNpcSkillEntry> m_Skills;
    std::map<int32_t, int32_t> m_Slots;
    int32_t m_nLeftSkill = 0;
    int32_t m_nRightSkill = 0;
    std::map<int32_t, KMagicAttribList> m_StateAttribs;
    KNpcMagicExtra m_Extra;
    bool m_bReapplying = false;
};

// The list of character index 1..255; index 0 and others give a list that
// belongs to no character (and is emptied on each call).
KNpcSkillList& g_NpcSkillList(int npcIndex);
// Empties the lists of every character.
void g_ClearAllSkillLists();
