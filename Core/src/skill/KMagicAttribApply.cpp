/*
 * Applies one magic attribute at a time to a character's fighting values, or takes it off again. A
 * table indexed by attribute id is built on first use and holds either a field to add value 1 to
 * or a handler with its own rule. Apply checks the target and the id, works on a copy of the
 * values that is negated on removal, and then takes one of those two routes. The remove flag and
 * the source sit in file-level variables during the call and are restored afterwards, because a
 * handler that changes skill bonuses can lead back into Apply through the skill list.
 */
#include "skill/KMagicAttribApply.h"

#include <cstdlib>

#include "core/WorldModules.h"
#include "core/modules/IPlayerModule.h"
#include "npc/Npc.h"
#include "skill/KFightSkillManager.h"
#include "skill/KNpcSkillList.h"

namespace {

using Handler = void (*)(KNpc& npc, const KMagicAttrib& a, int extra);
using Field = int32_t& (*)(KNpc& npc);

// Both values belong to the Apply call that is running. Apply saves and restores them, so a nested
// call does not disturb the one around it.
int g_Removing = 0;
int g_Source = 0;

// INT32_MIN has no positive int32 counterpart, so it becomes INT32_MAX; plain negation would
// overflow.
int32_t Neg(int32_t v) { return v == INT32_MIN ? INT32_MAX : -v; }
// Widens before negating, so INT32_MIN gives 2147483648 instead of overflowing.
int64_t Abs64(int32_t v) { return v < 0 ? -int64_t(v) : int64_t(v); }

// The sum is formed in 64 bits and only then narrowed through g_SaturateInt, so the int32 addition
// itself cannot overflow.
void Add(int32_t& field, int32_t v) { field = g_SaturateInt(int64_t(field) + v); }

// The resistance cap of the fight settings.
void AddCapped(int32_t& field, int32_t v) {
    // The cap limits the result from above only, and negative results stay as they are. With a cap
    // of 75, adding 20 to 70 stores 75.
    Add(field, v);
    const int cap = g_FightSkillManager.GetFightSetting().m_nDefenceMaxPercent;
    if (field > cap) field = cap;
}

// The pointer difference gives the character's index, so npc must be an element of g_Npc and never
// a copy. A copy would yield a meaningless index.
KNpcMagicExtra& Extra(KNpc& npc) { return g_NpcSkillList(int(&npc - g_Npc)).Extra(); }

// Being the client's character is not enough: without a positive player index the player
// attributes below are ignored.
bool IsClient(KNpc& npc) { return npc.IsClientPlayer() && npc.GetPlayerIndex() > 0; }

void AddPlayerValue(KPlayerValue value, int index, int32_t v) { g_Modules.player->AddClientValue(value, index, v); }

// A lambda without captures converts to a plain function pointer, so a table row can name a field
// without having a character. The field is looked up when Apply passes the character in.
#define FIELD(expr) [](KNpc & n) -> int32_t& { return expr; }

// One row of kPlain. The id is used directly as an index into the arrays of Table without a check
// there, so it has to be below MAGIC_ATTRIB_SLOTS.
struct PlainField {
    int id;
    Field field;
    // Selects AddCapped instead of Add when Apply changes the field.
    bool capped;
};

// Attributes that add value 1 to one fighting value.
const PlainField kPlain[] = {
    {82, FIELD(n.m_DamageReturn[11]), false},   {155, FIELD(n.m_DamageReturn[11]), false},
    {83, FIELD(n.m_DamageReturn[12]), false},   {156, FIELD(n.m_DamageReturn[12]), false},
    {84, FIELD(n.m_DamageReturn[13]), false},   {157, FIELD(n.m_DamageReturn[13]), false},
    {86, FIELD(n.m_nDeadlyStrike), false},      {165, FIELD(n.m_nDeadlyStrike), false},
    {100, FIELD(n.m_WeaponDamage[1]), false},   {101, FIELD(n.m_WeaponDamage[3]), false},
    {104, FIELD(n.m_nLife), false},             {105, FIELD(n.m_nLifeReplenish), false},
    {108, FIELD(n.m_nMana), false},             {109, FIELD(n.m_nManaReplenish), false},
    {118, FIELD(n.m_DamageKinds[4].res), false}, {119, FIELD(n.m_DamageKinds[1].res), false},
    {120, FIELD(n.m_DamageKinds[3].res), false}, {121, FIELD(n.m_DamageKinds[0].res), false},
    {122, FIELD(n.m_DamageKinds[2].res), false}, {123, FIELD(n.m_DamageKinds[5].res), false},
    {124, FIELD(n.m_Reductions[0]), false},     {126, FIELD(n.m_Reductions[3]), false},
    {128, FIELD(n.m_Reductions[4]), false},     {131, FIELD(Extra(n).fastHitRecover), false},
    {133, FIELD(n.m_AttackSpeed.total), false}, {134, FIELD(n.m_CastSpeed.total), false},
    {135, FIELD(n.m_DamageReturn[1]), false},   {136, FIELD(n.m_DamageReturn[0]), false},
    {137, FIELD(n.m_DamageReturn[3]), false},   {138, FIELD(n.m_DamageReturn[2]), false},
    {139, FIELD(n.m_PhysicsDamage[0]), false},  {140, FIELD(n.m_DamageKinds[1].damage), false},
    {141, FIELD(n.m_DamageKinds[2].damage), false}, {142, FIELD(n.m_DamageKinds[3].damage), false},
    {144, FIELD(n.m_DamageKinds[5].damage), false}, {153, FIELD(n.m_DamageReturn[7]), false},
    {168, FIELD(n.m_DamageReturn[9]), false},   {181, FIELD(n.m_Enhance[1]), false},
    {182, FIELD(n.m_Enhance[2]), false},        {183, FIELD(n.m_Enhance[3]), false},
    {184, FIELD(n.m_Enhance[4]), false},        {189, FIELD(n.m_PhysicsDamage[1]), false},
    {190, FIELD(n.m_DamageKinds[2].magic), false}, {191, FIELD(n.m_DamageKinds[1].magic), false},
    {192, FIELD(n.m_DamageKinds[3].magic), false}, {194, FIELD(n.m_DamageKinds[5].magic), false},
    {195, FIELD(n.m_Reductions[1]), false},     {196, FIELD(n.m_DamageReturn[10]), false},
    {201, FIELD(n.m_DeadlyStrikeWords[2]), false}, {207, FIELD(n.m_DamageKinds[7].res), false},
    {209, FIELD(n.m_DamageReturn[4]), false},   {210, FIELD(n.m_SkillReflect[0]), false},
    {212, FIELD(n.m_nLifeReplenishPercent), false}, {213, FIELD(n.m_SkillReflect[1]), false},
    {215, FIELD(n.m_DamageReturn[8]), false},   {224, FIELD(n.m_Enhance[5]), false},
    {226, FIELD(n.m_DeadlyStrikeWords[0]), false}, {227, FIELD(n.m_nMagicDeadlyStrikeEnhance), false},
    {241, FIELD(n.m_DeadlyStrikeWords[1]), false}, {247, FIELD(n.m_nIgnoreExDefence), false},
    {248, FIELD(Extra(n).stateHurtAttackTime), false}, {250, FIELD(n.m_Enhance[0]), false},
    {257, FIELD(n.m_nDamageInflate), false},    {258, FIELD(n.m_nDamageDeflate), false},
    {259, FIELD(n.m_PhysicsDamage[3]), false},  {260, FIELD(n.m_PhysicsDamage[4]), false},
    {261, FIELD(n.m_nSkillCostPool), false},
    // Limited to the resistance cap.
    {174, FIELD(n.m_DamageKinds[0].resMax), true}, {175, FIELD(n.m_DamageKinds[2].resMax), true},
    {176, FIELD(n.m_DamageKinds[1].resMax), true}, {177, FIELD(n.m_DamageKinds[3].resMax), true},
    {178, FIELD(n.m_DamageKinds[4].resMax), true}, {229, FIELD(n.m_DamageKinds[0].ignoreRes), true},
    {230, FIELD(n.m_DamageKinds[1].ignoreRes), true}, {231, FIELD(n.m_DamageKinds[3].ignoreRes), true},
    {232, FIELD(n.m_DamageKinds[2].ignoreRes), true}, {233, FIELD(n.m_DamageKinds[5].ignoreRes), true},
};

#undef FIELD

// Attributes without effect in the world library (the server applies them).
constexpr int kNoEffect[] = {12,  85,  125, 130, 159, 160, 161, 162, 163, 164, 198, 199, 200,
                             203, 204, 205, 206, 211, 214, 217, 218, 220, 221};

// Element 1 is a running sum, while elements 2 and 3 are fixed as long as that sum is positive.
// Once it reaches zero or less the three are cleared together: adding 30 stores 30, 60, 10, and
// taking 30 off again stores 0, 0, 0.
void PoisonRecord(int32_t* record, int32_t v) {
    Add(record[1], v);
    if (record[1] <= 0) {
        record[1] = record[2] = record[3] = 0;
    } else {
        record[2] = 60;
        record[3] = 10;
    }
}

// Merges a new effect into a running one so that the total amount (value times ticks) is kept and
// spread over the longer of the two times. A slot with value 10 for 100 ticks that receives 20 for
// 50 ticks becomes (1000 + 1000) / 100 = 20 for 100 ticks. A removal arrives with a negated time
// and returns at the first check, so it leaves the slot alone.
void Potion(KNpcTimedSlot& slot, const KMagicAttrib& a) {
    const int32_t time = a.nValue[1];
    if (time <= 0) return;
    // A slot that has run out counts as zero ticks, so its old value drops out of the sum: 20 for
    // 50 ticks then gives 1000 / 50 = 20. Since time is positive here, the divisor is never zero.
    const int64_t m = slot.ticks > 0 ? slot.ticks : 0;
    const int64_t m2 = m > time ? m : time;
    slot.value = g_SaturateInt((m * slot.value + int64_t(time) * a.nValue[0]) / m2);
    slot.ticks = int32_t(m2);
}

// Shared by ids 251 and 252, which pass value 1 of the attribute as the look template and differ
// in the first two arguments.
void ChangeLook(KNpc& npc, int v1, int v2, int v3) {
    KNpcLook look;
    look.mode = 8;
    look.changeActive = 1;
    look.value1 = v1;
    look.value2 = v2;
    look.lookTemplate = v3;
    npc.ChangeFeature(look, 1);
}

// Three parallel arrays indexed by attribute id. A null handler means the id is unknown, and a
// non-null plain entry takes precedence over the handler in Apply.
struct Table {
    Handler handlers[MAGIC_ATTRIB_SLOTS] = {};
    Field plain[MAGIC_ATTRIB_SLOTS] = {};
    bool capped[MAGIC_ATTRIB_SLOTS] = {};

    // The order of the Set calls matters where one id copies the handler of another, because the
    // copy takes whatever the slot holds at that moment.
    Table() {
        for (const PlainField& p : kPlain) {
            plain[p.id] = p.field;
            capped[p.id] = p.capped;
            handlers[p.id] = [](KNpc&, const KMagicAttrib&, int) {};  // marked; Apply uses the field
        }
        // An empty handler rather than none, so HasHandler still answers 1 for these ids while
        // Apply changes nothing.
        for (int id : kNoEffect) handlers[id] = [](KNpc&, const KMagicAttrib&, int) {};
        // Covers kinds 1 to 5 only. Kind 0 has its own id, 121, and is not part of this one.
        Set(132, [](KNpc& n, const KMagicAttrib& a, int) {
            for (int k : {1, 2, 3, 4, 5}) Add(n.m_DamageKinds[k].res, a.nValue[0]);
        });
        // Includes kind 0, unlike 132 and 228, and the cap is applied to each kind separately.
        Set(180, [](KNpc& n, const KMagicAttrib& a, int) {
            for (int k : {0, 1, 2, 3, 4, 5}) AddCapped(n.m_DamageKinds[k].resMax, a.nValue[0]);
        });
        Set(228, [](KNpc& n, const KMagicAttrib& a, int) {
            for (int k : {1, 2, 3, 4, 5}) AddCapped(n.m_DamageKinds[k].ignoreRes, a.nValue[0]);
        });
        // The three values go to three separate fields. They are added and not assigned, so
        // several states can hold the same field and come off one by one.
        Set(254, [](KNpc& n, const KMagicAttrib& a, int) {
            Add(n.m_nBlocking, a.nValue[0]);
            Add(n.m_nCastWait, a.nValue[1]);
            Add(n.m_nItemUseBlock, a.nValue[2]);
        });
        // Rated values: (base 0, percent, flat).
        Set(72, [](KNpc& n, const KMagicAttrib& a, int) { n.AddAttackRating(0, 0, a.nValue[0]); });
        // Shares the handler of 72, so it has to come after the line that sets 72; before it, a
        // null pointer would be copied and id 187 would count as unknown.
        Set(187, handlers[72]);
        Set(73, [](KNpc& n, const KMagicAttrib& a, int) { n.AddAttackRating(0, a.nValue[0], 0); });
        Set(188, handlers[73]);
        Set(46, [](KNpc& n, const KMagicAttrib& a, int) { n.AddDefense(0, 0, a.nValue[0]); });
        Set(169, handlers[46]);
        Set(61, [](KNpc& n, const KMagicAttrib& a, int) { n.AddExDefence(0, 0, a.nValue[0]); });
        Set(62, [](KNpc& n, const KMagicAttrib& a, int) { n.AddExDefence(0, a.nValue[0], 0); });
        Set(102, [](KNpc& n, const KMagicAttrib& a, int) { n.AddMaxLife(0, 0, a.nValue[0]); });
        Set(103, [](KNpc& n, const KMagicAttrib& a, int) { n.AddMaxLife(0, a.nValue[0], 0); });
        Set(106, [](KNpc& n, const KMagicAttrib& a, int) { n.AddMaxMana(0, 0, a.nValue[0]); });
        Set(107, [](KNpc& n, const KMagicAttrib& a, int) { n.AddMaxMana(0, a.nValue[0], 0); });
        // Walking and running take the same percentage, so the two speeds have to be changed
        // together.
        Set(129, [](KNpc& n, const KMagicAttrib& a, int) {
            n.AddWalkSpeed(0, a.nValue[0], 0);
            n.AddRunSpeed(0, a.nValue[0], 0);
        });
        // Deadly strike by series.
        Set(235, [](KNpc& n, const KMagicAttrib& a, int) {
            // Series are numbered from 1 to 5. Series 1 is reached only through this id, as the
            // single-series ids below cover 2 to 5.
            for (int s = 1; s <= 5; ++s) n.AddMagicDeadlyStrike(s, a.nValue[0]);
        });
        Set(202, [](KNpc& n, const KMagicAttrib& a, int) {
            for (int s = 1; s <= 5; ++s) n.AddMagicDeadlyStrikeRes(s, a.nValue[0]);
        });
        // Ids and series do not run in step: 238 is series 2, while 236, 237 and 239 are series 3,
        // 4 and 5.
        Set(238, [](KNpc& n, const KMagicAttrib& a, int) { n.AddMagicDeadlyStrike(2, a.nValue[0]); });
        Set(236, [](KNpc& n, const KMagicAttrib& a, int) { n.AddMagicDeadlyStrike(3, a.nValue[0]); });
        Set(237, [](KNpc& n, const KMagicAttrib& a, int) { n.AddMagicDeadlyStrike(4, a.nValue[0]); });
        Set(239, [](KNpc& n, const KMagicAttrib& a, int) { n.AddMagicDeadlyStrike(5, a.nValue[0]); });
        // Starts at series 2, so this id leaves series 1 untouched.
        Set(242, [](KNpc& n, const KMagicAttrib& a, int) {
            for (int s = 2; s <= 5; ++s) n.AddDeadlyStrikeReduction(s, a.nValue[0]);
        });
        // The same shifted order as above: 245 is series 2, while 243, 244 and 246 are series 3, 4
        // and 5.
        Set(245, [](KNpc& n, const KMagicAttrib& a, int) { n.AddDeadlyStrikeReduction(2, a.nValue[0]); });
        Set(243, [](KNpc& n, const KMagicAttrib& a, int) { n.AddDeadlyStrikeReduction(3, a.nValue[0]); });
        Set(244, [](KNpc& n, const KMagicAttrib& a, int) { n.AddDeadlyStrikeReduction(4, a.nValue[0]); });
        Set(246, [](KNpc& n, const KMagicAttrib& a, int) { n.AddDeadlyStrikeReduction(5, a.nValue[0]); });
        // The client player's own attributes.
        Set(114, [](KNpc& n, const KMagicAttrib& a, int) {
            // Ids 114 to 117 select attribute index 0 to 3. For a character that is not the client
            // player the attribute is silently ignored.
            if (IsClient(n)) AddPlayerValue(KPlayerValue::Attribute, 0, a.nValue[0]);
        });
        Set(115, [](KNpc& n, const KMagicAttrib& a, int) {
            if (IsClient(n)) AddPlayerValue(KPlayerValue::Attribute, 1, a.nValue[0]);
        });
        Set(116, [](KNpc& n, const KMagicAttrib& a, int) {
            if (IsClient(n)) AddPlayerValue(KPlayerValue::Attribute, 2, a.nValue[0]);
        });
        Set(117, [](KNpc& n, const KMagicAttrib& a, int) {
            if (IsClient(n)) AddPlayerValue(KPlayerValue::Attribute, 3, a.nValue[0]);
        });
        Set(225, [](KNpc& n, const KMagicAttrib& a, int) {
            if (!IsClient(n)) return;
            for (int i = 0; i < 4; ++i) AddPlayerValue(KPlayerValue::Attribute, i, a.nValue[0]);
        });
        Set(234, [](KNpc& n, const KMagicAttrib& a, int) {
            if (IsClient(n)) AddPlayerValue(KPlayerValue::RemainPoints, 0, a.nValue[0]);
        });
        Set(154, [](KNpc& n, const KMagicAttrib& a, int) {
            if (IsClient(n)) AddPlayerValue(KPlayerValue::Luck, 0, a.nValue[0]);
        });
        // Flags.
        Set(146, [](KNpc& n, const KMagicAttrib& a, int) { n.m_DamageReturn[5] = a.nValue[0] > 0; });
        // Set from the sign and not counted: a value of 1 switches it on, and the -1 that a
        // removal delivers switches it off.
        Set(197, [](KNpc& n, const KMagicAttrib& a, int) { n.SetProtected(a.nValue[0] > 0); });
        // The switch is the second value here, not the first.
        Set(223, [](KNpc& n, const KMagicAttrib& a, int) { n.m_nNewbieSupport = a.nValue[1] > 0; });
        Set(216, [](KNpc& n, const KMagicAttrib& a, int) { n.m_nHide = a.nValue[2]; });
        // Handlers with their own rule.
        Set(143, [](KNpc& n, const KMagicAttrib& a, int) { PoisonRecord(n.m_PoisonDamage, a.nValue[0]); });
        Set(193, [](KNpc& n, const KMagicAttrib& a, int) { PoisonRecord(n.m_PoisonMagic, a.nValue[0]); });
        Set(145, [](KNpc& n, const KMagicAttrib& a, int) {
            if (IsClient(n)) {
                // The kind is an identifier, but a removal negates it together with the amount.
                // Kind 3 arrives as -3, and the absolute value brings it back, while the amount
                // keeps its sign and is subtracted.
                const int64_t kind = Abs64(a.nValue[2]);
                // The absolute value of INT32_MIN does not fit an int, so it is limited before the
                // narrowing.
                AddPlayerValue(KPlayerValue::WeaponBonus, kind > INT32_MAX ? INT32_MAX : int(kind), a.nValue[0]);
            } else {
                Add(n.m_PhysicsDamage[2], a.nValue[0]);
            }
        });
        Set(127, [](KNpc& n, const KMagicAttrib& a, int) {
            // Value 1 is taken off what slot 0 holds. When nothing is left the ticks are cleared
            // as well: 30 minus 40 leaves -10 and zero ticks.
            n.m_Timed[0].value = g_SaturateInt(int64_t(n.m_Timed[0].value) - a.nValue[0]);
            if (n.m_Timed[0].value <= 0) n.m_Timed[0].ticks = 0;
        });
        Set(147, [](KNpc& n, const KMagicAttrib& a, int) {
            // A player's camp is not changed by this attribute.
            if (n.m_nKind == kind_player) return;
            // Only 1 to 9 name a camp, and other values restore the character's own. That also
            // serves removal: 4 sets camp 4, and the negated -4 falls outside the range and brings
            // m_nCamp back.
            n.SetCurrentCamp(a.nValue[0] >= 1 && a.nValue[0] <= 9 ? a.nValue[0] : n.m_nCamp);
        });
        Set(158, [](KNpc& n, const KMagicAttrib& a, int) {
            KNpcSkillList& list = g_NpcSkillList(int(&n - g_Npc));
            // Value 3 names the skill and is negated on removal like the amount, so the sign is
            // dropped here. Zero means that a group is meant instead of one skill.
            const int64_t skill = Abs64(a.nValue[2]);
            if (skill != 0) {
                if (skill > MAX_SKILL_ID) return;  // names no skill
                list.Bonus().AddSkillBonus(int(skill), SKILL_BONUS_SKILL, int(skill), a.nValue[0], 0);
            } else {
                list.Bonus().AddGroupBonus(SKILL_BONUS_GROUP, 0, a.nValue[0], g_SaturateInt(Abs64(a.nValue[1])));
            }
            // The bonus can change the level in force of skills already learnt, so their states
            // are put on again. This leads back into Apply; ReapplyStates returns at once if its
            // walk is already running, which stops endless recursion.
            list.ReapplyStates(-1);
        });
        Set(172, [](KNpc& n, const KMagicAttrib& a, int) { Potion(n.m_Timed[1], a); });
        Set(173, [](KNpc& n, const KMagicAttrib& a, int) { Potion(n.m_Timed[2], a); });
        Set(219, [](KNpc& n, const KMagicAttrib& a, int) { Add(n.m_SkillReflect[2], a.nValue[0]); });
        Set(249, [](KNpc& n, const KMagicAttrib& a, int) {
            // A counter: with two sources of 1 the sum is 2, and removing one leaves 1, so the
            // character stays at alpha 128 until the last is gone.
            Add(n.m_nHideAll, a.nValue[0]);
            n.m_nAlpha = n.m_nHideAll > 0 ? 128 : 255;
        });
        Set(251, [](KNpc& n, const KMagicAttrib& a, int) {
            // Needs a positive value, so the negated value of a removal does not change the look.
            if (n.m_nKind == kind_player && a.nValue[0] > 0) ChangeLook(n, 0, 0, a.nValue[0]);
        });
        Set(252, [](KNpc& n, const KMagicAttrib& a, int) {
            if (n.m_nKind == kind_player && a.nValue[0] > 0) ChangeLook(n, 1, a.nValue[1], a.nValue[0]);
        });
        Set(253, [](KNpc& n, const KMagicAttrib& a, int) {
            // Uses the flag instead of the sign, since the packed number below would not be usable
            // with negated values. Removal stores -1 as the pending value.
            if (g_Removing) {
                n.m_nPendingTransform = -1;
                return;
            }
            // Value 2 goes into the upper 16 bits and the low 16 bits of value 1 into the lower
            // ones: 5 and 1 give 0x10005. The unsigned casts keep the sign of value 1 from
            // spreading into the upper half.
            n.m_nPendingTransform = int32_t((uint32_t(a.nValue[1]) << 16) | (uint32_t(a.nValue[0]) & 0xFFFFu));
            n.m_nTransformFlags = a.nValue[2] > 0 ? a.nValue[2] : 7;
        });
    }
    void Set(int id, Handler h) { handlers[id] = h; }
};

const Table& Handlers() {
    // Built during the first call and only read afterwards.
    static const Table table;
    return table;
}

}  // namespace

namespace KMagicAttribProcessor {

// The target and id are checked before they are used as indexes. Extra is only handed on to
// handlers, and none of those registered here reads it.
void Apply(int source, int target, int extra, const KMagicAttrib& attrib, int remove) {
    if (!g_IsNpcIndex(target)) return;
    const int id = attrib.nAttribType;
    if (id <= 0 || id > MAGIC_ATTRIB_MAX_ID) return;
    const Table& t = Handlers();
    if (!t.handlers[id]) return;
    // The caller's attribute must stay unchanged, because the same list is used again later to
    // take the effect off.
    KMagicAttrib a = attrib;
    if (remove)
        for (int32_t& v : a.nValue) v = Neg(v);
    // The outer values are restored at the end instead of zero, so after a nested call the outer
    // handler still sees its own flag and source.
    const int savedRemoving = g_Removing, savedSource = g_Source;
    g_Removing = remove ? 1 : 0;
    g_Source = g_IsNpcIndex(source) ? source : 0;
    KNpc& npc = g_Npc[target];
    // Plain ids have to be caught here, since their handler is only an empty marker and would do
    // nothing.
    if (t.plain[id]) {
        int32_t& field = t.plain[id](npc);
        if (t.capped[id])
            AddCapped(field, a.nValue[0]);
        else
            Add(field, a.nValue[0]);
    } else {
        t.handlers[id](npc, a, extra);
    }
    g_Removing = savedRemoving;
    g_Source = savedSource;
}

int IsRemoving() { return g_Removing; }
int GetSource() { return g_Source; }

// Plain ids count too, because Table gives them an empty handler as well.
int HasHandler(int id) { return id > 0 && id <= MAGIC_ATTRIB_MAX_ID && Handlers().handlers[id] ? 1 : 0; }

}  // namespace KMagicAttribProcessor

void g_ApplyAttribList(int source, int target, const KMagicAttribList& list, int remove) {
    // Removal walks the list in the same forward order as applying. A handler can reach back into
    // the skill lists, so the list passed in must not be one that such a call could change or
    // erase.
    for (const KMagicAttrib& a : list) KMagicAttribProcessor::Apply(source, target, 0, a, remove);
}
