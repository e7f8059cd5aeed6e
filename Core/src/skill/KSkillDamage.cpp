/*
 * Works out, without casting anything, what a character's cast of a skill level would carry, and
 * writes it into a sheet of numbered entries. The sheet is cleared first, then filled in a fixed
 * order: attack rating, physical and element damage, stealing, hurt and last the state attacks.
 * Each figure joins the skill's own attributes with the character's bonuses, in 64-bit sums that
 * are saturated to int when stored. The character and the skill are only read, but a fatal strike
 * is rolled at random, so two calls with equal input can differ.
 */
#include "skill/KSkillDamage.h"

#include "core/modules/IItemModule.h"
#include "core/modules/IPlayerModule.h"
#include "engine/KRandom.h"
#include "npc/Npc.h"
#include "skill/KFightSkill.h"
#include "skill/KFightSkillManager.h"

namespace {

// The attribute id is derived from the index, so entry 11 gets id 4107 and the two cannot drift
// apart. k is not checked here: callers keep it within 0..17.
void SetEntry(KSkillDamageSheet& sheet, int k, int64_t v1, int64_t v2, int64_t v3) {
    sheet.entries[k] = KMagicAttrib{SKILL_DAMAGE_FIRST_ID + k, {g_SaturateInt(v1), g_SaturateInt(v2), g_SaturateInt(v3)}};
}

// The client player's percent depends on the kind of weapon now equipped; other characters carry
// theirs ready in m_PhysicsDamage[2].
int PhysicalPercent(const KNpc& npc) {
    if (!npc.IsClientPlayer()) return npc.m_PhysicsDamage[2];
    const int kind = g_Modules.items->EquippedWeaponKind();
    return g_Modules.player->ClientWeaponBonus(kind);
}

}  // namespace

// Upper bounds are exclusive: 49 gives 9, 50 gives 18, and 250 or more gives 60.
int g_GetColdSlowTime(int c) {
    if (c <= 0) return 0;
    if (c < 50) return 9;
    if (c < 100) return 18;
    if (c < 150) return 27;
    if (c < 200) return 36;
    if (c < 250) return 45;
    return 60;
}

// The flat part is added after the percentage and is not scaled by it: 50 at 120 percent with flat
// 10 gives 70. The attribute type of out is left alone, so the caller sets it.
void g_AddElementDamage(KMagicAttrib& out, const KMagicAttrib& in, int percent, int flat) {
    out.nValue[0] = g_SaturateInt(int64_t(percent) * in.nValue[0] / 100 + flat);
    out.nValue[2] = g_SaturateInt(int64_t(percent) * in.nValue[2] / 100 + flat);
    out.nValue[1] = in.nValue[1];
}

void g_BuildSkillDamage(int npcIndex, KSkillDamageSheet& sheet, int e, const KFightSkill& s) {
    sheet = KSkillDamageSheet{};
    // The sheet is already cleared, so a bad index yields zeros and not the previous contents.
    if (!g_IsNpcIndex(npcIndex)) return;
    const KNpc& npc = g_Npc[npcIndex];
    const KFightSkillSetting& setting = g_FightSkillManager.GetFightSetting();

    if (s.IsUseAR()) {
        const int pct = s.GetAttackRatingP();
        // A percentage works on the base rating but is added to the total: total 300, base 200 and
        // 50 percent give 400. The flat value counts only when the percentage is 0.
        const int64_t ar = int64_t(npc.m_AttackRating.total) +
                           (pct != 0 ? int64_t(pct) * npc.m_AttackRating.base / 100 : s.GetAttackRatingV());
        SetEntry(sheet, 1, ar, int64_t(s.GetIgnoreDefenseV()) + npc.m_PhysicsDamage[3],
                 int64_t(s.GetIgnoreDefenseP()) + npc.m_PhysicsDamage[4]);
    }
    if (s.IsDamage()) {
        const KMagicAttribMap& damage = s.GetDamageAttribs();
        if (damage.count(MA_SERIESDAMAGE_P)) {
            const KMagicAttrib series = s.GetSeriesDamage();
            SetEntry(sheet, 2, series.nValue[0], series.nValue[1], series.nValue[2]);
        }
        const int fatal = s.GetFatallyStrike();
        if (fatal != 0) {
            // A chance of 30 succeeds on draws below 30. Hit or miss, the return below ends the
            // whole function, so such a skill shows no other damage, hurt or state attacks.
            if (int64_t(g_Random(100)) < fatal) SetEntry(sheet, 3, 1, 0, 0);
            return;
        }
        // Physical damage.
        const int64_t m = int64_t(npc.m_nMinDamage) + npc.m_WeaponDamage[1];
        const int64_t M = int64_t(npc.m_nMaxDamage) + npc.m_WeaponDamage[3];
        const int64_t p = PhysicalPercent(npc);
        int64_t a = 0, A = 0;
        // The enhancement is taken from the plain range, before the weapon percent p, so the two
        // bonuses add up and do not multiply.
        if (damage.count(MA_PHYSICSENHANCE_P)) {
            const int64_t enh = s.GetPhysicsEnhanceP().nValue[0];
            a = enh * m / 100;
            A = enh * M / 100;
        }
        const KMagicAttrib phys = s.GetPhysicsDamage();
        a += phys.nValue[0];
        A += phys.nValue[2];
        const int64_t F = npc.m_PhysicsDamage[0];
        // The enchant percent e scales only the skill's part. With m 100, p 20, a 60, e 10 and F 5
        // the low end is 120 + 66 + 5 = 191.
        SetEntry(sheet, 4, (m + p * m / 100) + (a + a * e / 100) + F, 0, (M + p * M / 100) + (A + A * e / 100) + F);

        // Cold, with its slow time.
        KMagicAttrib cold = s.GetColdDamage();
        const int coldFlat = npc.m_DamageKinds[2].damage;
        if (cold.nValue[0] > 0 || coldFlat > 0) {
            // The longer slow time wins, they are not added: a flat bonus of 60 gives 18, which
            // replaces a skill time of 12 but not one of 30.
            const int slow = g_GetColdSlowTime(coldFlat);
            if (slow > cold.nValue[1]) cold.nValue[1] = slow;
        }
        KMagicAttrib& coldOut = sheet.entries[6];
        coldOut.nAttribType = SKILL_DAMAGE_FIRST_ID + 6;
        g_AddElementDamage(coldOut, cold, 100 + e, coldFlat);
        if (coldOut.nValue[0] > 0) {
            const int64_t w = coldOut.nValue[1];
            // The bonus grows with the slow time itself: parameter 82, w 18 and enhancement 50
            // give 50 * 18 / 100 + 18 = 27. A zero divisor leaves w as it is.
            const int64_t div = int64_t(setting.m_nStateBaseTimeParam) + w;
            SetEntry(sheet, 15, 100, div == 0 ? w : int64_t(npc.m_Enhance[1]) * w / div + w, 0);
        }
        // Fire.
        KMagicAttrib fire = s.GetFireDamage();
        // The fire enhancement raises only the upper value; the lower one stays.
        if (fire.nValue[2] > 0)
            fire.nValue[2] = g_SaturateInt(fire.nValue[2] + int64_t(npc.m_Enhance[2]) * fire.nValue[2] / 100);
        sheet.entries[7].nAttribType = SKILL_DAMAGE_FIRST_ID + 7;
        g_AddElementDamage(sheet.entries[7], fire, 100 + e, npc.m_DamageKinds[1].damage);
        // Lightning.
        KMagicAttrib light = s.GetLightingDamage();
        // Lightning closes the gap from below instead: 20 to 100 with enhancement 25 becomes 40 to
        // 100, and at 100 both ends meet.
        if (light.nValue[2] > 0)
            light.nValue[0] = g_SaturateInt(light.nValue[0] +
                                             (int64_t(light.nValue[2]) - light.nValue[0]) * npc.m_Enhance[3] / 100);
        sheet.entries[9].nAttribType = SKILL_DAMAGE_FIRST_ID + 9;
        g_AddElementDamage(sheet.entries[9], light, 100 + e, npc.m_DamageKinds[3].damage);
        // Earth.
        sheet.entries[8].nAttribType = SKILL_DAMAGE_FIRST_ID + 8;
        g_AddElementDamage(sheet.entries[8], s.GetEarthDamage(), 100 + e, npc.m_DamageKinds[5].damage);
        // Stealing.
        const int ownLife = npc.m_DamageReturn[11], ownMana = npc.m_DamageReturn[12];
        if (damage.count(MA_STEALLIFE_P) || ownLife > 0)
            SetEntry(sheet, 11, int64_t(s.GetStealLife().nValue[0]) + (s.IsPhysical() ? ownLife : 0), 0, 0);
        if (damage.count(MA_STEALMANA_P) || ownMana > 0)
            SetEntry(sheet, 12, int64_t(s.GetStealMana().nValue[0]) + (s.IsPhysical() ? ownMana : 0), 0, 0);
    }
    if (s.GetDoHurt() > 0) SetEntry(sheet, 14, s.GetDoHurt(), 20, 0);
    // Runs last, so a state attack with k 0 or 1 replaces what hurt or cold slow put in entry 14
    // or 15. Types without an index are skipped.
    for (const KMagicAttrib& a : s.GetStateAttackAttribs()) {
        const int id = g_GetStateAttackId(a.nAttribType);
        const int k = g_GetStateAttackIndex(id);
        if (k < 0) continue;
        const KSpecialState& record = npc.m_Special[k];
        const int64_t r = record.rateBonus, t = record.timeBonus;
        const int64_t rateDiv = setting.m_nStateBaseRateParam + r;
        const int64_t timeDiv = setting.m_nStateBaseTimeParam + t;
        // The bonus has diminishing returns: value 40, r 50 and parameter 150 give 40 + 50 * 40 /
        // 200 = 50. The time below follows the same rule.
        const int64_t v1 = a.nValue[0] + (rateDiv == 0 ? 0 : r * a.nValue[0] / rateDiv);
        const int64_t v2 = a.nValue[1] + (timeDiv == 0 ? 0 : t * a.nValue[1] / timeDiv);
        sheet.entries[14 + k] = KMagicAttrib{id, {g_SaturateInt(v1), g_SaturateInt(v2), a.nValue[2]}};
    }
}
