// The extended status window's three pages (QRY_EXSTATUS_ATTACK): the
// client character's derived fight values for its active skill, each field
// of the page records taken from the character value its label names.
// Values kept by magic series are read at the active skill's series.
#include <algorithm>

#include "core/CoreIds.h"
#include "core/CoreStatusRecords.h"
#include "core/ShellIdHandlers.h"
#include "core/ShellRows.h"
#include "npc/Npc.h"
#include "player/Player.h"
#include "shell/KShellCommon.h"
#include "skill/KFightSkill.h"
#include "skill/KNpcSkillList.h"
#include "skill/KSkillDamage.h"

using namespace shell;

namespace {

// Damage kinds of the character record.
constexpr int kPhysics = 0, kFire = 1, kCold = 2, kLighting = 3, kEarth = 5;
constexpr int kColdEntry = 4102 - SKILL_DAMAGE_FIRST_ID;  // cold damage: minimum, slow time, maximum
// Indexes of the damage-return and deadly-strike words.
constexpr int kDamageToMana = 7, kManaShield = 9;
constexpr int kDeadlyDamage = 0, kDeadlyReduce = 1, kDeadlyRes = 2;
constexpr int kFreezeReduce = 0;
// The player's attribute bonuses (strength, dexterity, vitality, energy)
// are task values 131 to 134.
constexpr uint32_t kBonusTask = 131;

// Page 0: 14 ints.
void AttackPage(const KNpc& npc, KNpcSkillList& skills, const KFightSkill& skill, int32_t* out) {
    const int series = skill.GetSeries();
    KSkillDamageSheet sheet;
    g_BuildSkillDamage(npc.m_nIndex, sheet, skills.GetSkillEnchant(npc.m_nActiveSkill), skill);
    const int rate = skill.GetDeadlyStrikeRate();
    out[0] = Me().GetWeaponKindBonus();
    out[1] = npc.m_AttackSpeed.total;
    out[2] = npc.m_CastSpeed.total;
    out[3] = skills.Extra().stateHurtAttackTime;
    out[4] = sheet.entries[kColdEntry].nValue[1];
    out[5] = npc.GetDeadlyStrike() + (skill.IsPhysical() ? rate : 0);
    out[6] = npc.m_DeadlyStrikeWords[kDeadlyDamage];
    out[7] = npc.GetSeriesDeadlyStrike(series) + (skill.IsPhysical() ? 0 : rate);
    out[8] = npc.m_nMagicDeadlyStrikeEnhance;
    out[9] = skill.GetIgnoreDefenseV() + npc.m_PhysicsDamage[3];
    static constexpr int kIgnored[4] = {kEarth, kLighting, kFire, kCold};
    for (int i = 0; i < 4; ++i) out[10 + i] = npc.m_DamageKinds[kIgnored[i]].ignoreRes;
}

// Page 1: 8 ints.
void DefencePage(const KNpc& npc, KNpcSkillList& skills, const KFightSkill& skill, int32_t* out) {
    const int series = skill.GetSeries();
    const KNpcDamageKind& physics = npc.m_DamageKinds[kPhysics];
    out[0] = std::min(physics.res, physics.resMax);
    out[1] = skills.Extra().fastHitRecover;
    out[2] = npc.m_Reductions[kFreezeReduce];
    out[3] = npc.m_DeadlyStrikeWords[kDeadlyRes];
    out[4] = npc.m_DeadlyStrikeWords[kDeadlyReduce];
    out[5] = series >= 0 && series < NPC_SERIES_NUM ? npc.m_MagicDeadlyStrikeRes[series] : 0;
    out[6] = npc.GetDeadlyStrikeReduction(series);
    out[7] = npc.m_DamageReturn[kManaShield];
}

// Page 2: four ints, the four attribute bonuses as 16-bit values, and the
// orbs eaten: small, medium and large (bytes 1 to 3 of the level tasks
// 125 to 128), each for strength, dexterity, vitality and energy.
void OtherPage(const KNpc& npc, KUiExStatusOther& out) {
    KPlayer& me = Me();
    out.nValues[0] = npc.m_RunSpeed.total;
    out.nValues[1] = npc.m_nLifeReplenish;
    out.nValues[2] = npc.m_nManaReplenish;
    out.nValues[3] = npc.m_DamageReturn[kDamageToMana];
    for (uint32_t i = 0; i < 4; ++i) out.wBonus[i] = static_cast<uint16_t>(me.m_cTask.GetValue(kBonusTask + i));
    for (int size = 1; size <= 3; ++size) {
        uint8_t* orbs = out.byOrbs + 4 * (size - 1);
        orbs[0] = static_cast<uint8_t>(me.GetTaskByte125(size));
        orbs[1] = static_cast<uint8_t>(me.GetTaskByte126(size));
        orbs[2] = static_cast<uint8_t>(me.GetTaskByte127(size));
        orbs[3] = static_cast<uint8_t>(me.GetTaskByte128(size));
    }
}

// QRY_EXSTATUS_ATTACK: page 0, 1 or 2 into the caller's record; 0 without
// a record, an active skill or another page.
int ExStatus(void* record, int page) {
    const KNpc* npc = ClientNpc();
    if (!record || !npc || page < 0 || page > 2) return 0;
    KNpcSkillList& skills = g_NpcSkillList(ClientNpcIndex());
    const KFightSkill* skill = npc->m_nActiveSkill > 0 ? skills.GetSkill(npc->m_nActiveSkill, -1) : nullptr;
    if (!skill) return 0;
    if (page == 0) AttackPage(*npc, skills, *skill, static_cast<int32_t*>(record));
    else if (page == 1) DefencePage(*npc, skills, *skill, static_cast<int32_t*>(record));
    else OtherPage(*npc, *static_cast<KUiExStatusOther*>(record));
    return 1;
}


}  // namespace

void RegisterExStatusShellRows() {
    RegisterShellRow<ShellRow::Query::ExStatusAttack, ExStatus>();
}
