// Magic attributes: ids and names both ways, every handler's effect added
// and removed again, the rules of their own, level bonuses, the attribute
// descriptions, the damage sheet and the auto-cast rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CoreConsole.h"
#include "core/KScriptMgr.h"
#include "core/modules/IPlayerModule.h"
#include "skill/KAutoCast.h"
#include "skill/KMagicAttribApply.h"
#include "skill/KSkillDamage.h"
#include "skill_world.h"

namespace {

using skilltest::Table;

// Drives the magic attribute code against a small skill table and two placed characters, then
// compares the fields it changed with numbers worked out by hand. The fixture loads the table
// before it places the characters, and its Apply helper sends one attribute with three values to a
// target, either adding the effect or taking it back. Attributes aimed at the client character may
// also change the global g_Player[1], so expectations are read from there as well as from the
// characters. Later tests feed the same rows through the damage sheet builder, the level bonuses
// and the auto-cast reader. Within a test the steps build on each other's leftovers, so reordering
// them changes the expected numbers.
enum : int { kPalm = 55, kKick = 56, kFire = 60, kCold = 61, kFatal = 62, kPlain = 63, kStrike = 64 };

// The rows carry just the columns the tests depend on. A level formula such as "0+50" grows with
// the level: at level 2 it yields 0 + 50 * 2 = 100, while "10,3,20" gives the three values of one
// attribute.
Table Skills() {
    Table t;
    auto row = [&t](int id, const char* name, Table::Cells more) { skilltest::SkillRow(t, id, name, more); };
    row(kPalm, "Palm", {});
    row(kKick, "Kick", {});
    row(kFire, "Fire", {{"IsDamage", "1"}, {"LvlSetting1", "firedamage_v"}, {"LvlData1", "10,3,20"}});
    row(kCold, "Cold", {{"IsDamage", "1"}, {"LvlSetting1", "colddamage_v"}, {"LvlData1", "0,0,8"}});
    // The fire setting comes second so that a sheet which failed to stop at the fatal strike would
    // show a fire entry.
    row(kFatal, "Fatal", {{"IsDamage", "1"}, {"IsUseAR", "1"}, {"LvlSetting1", "fatallystrike_p"}, {"LvlData1", "5"},
                          {"LvlSetting2", "firedamage_v"}, {"LvlData2", "10,3,20"}});
    // Has a fire setting but no IsDamage, so the fire damage must stay out of the sheet while the
    // attack rating and DoHurt still reach it.
    row(kPlain, "Plain", {{"IsUseAR", "1"}, {"DoHurt", "30"}, {"LvlSetting1", "attackrating_v"}, {"LvlData1", "0+50"},
                          {"LvlSetting2", "firedamage_v"}, {"LvlData2", "10,3,20"}});
    // Combines three damage sources in one row: a fixed physical range, a steal value of 2 per
    // level, and lightning from 0 to 100.
    row(kStrike, "Strike", {{"IsDamage", "1"}, {"IsPhysical", "1"}, {"LvlSetting1", "physicsdamage_v"},
                            {"LvlData1", "5,0,9"}, {"LvlSetting2", "steallife_p"}, {"LvlData2", "0+2"},
                            {"LvlSetting3", "lightingdamage_v"}, {"LvlData3", "0,0,100"}});
    return t;
}

// Route skills of the client's faction.
struct FakePlayer : IPlayerModule {
    int ClientFaction() override { return faction; }
    // Only kPalm of faction 2 counts as a route skill, so the default faction 0 and kKick both
    // serve as negative cases.
    int IsFactionRouteSkill(int faction, int skillId) override { return faction == 2 && skillId == kPalm; }
    int faction = 0;
};

class MagicAttribs : public skilltest::SkillWorld {
protected:
    void SetUp() override {
        SkillWorld::SetUp();
        LoadTable(Skills());
        me = &Place(kMe, 784, 720, true);
        other = &Place(kOther, 816, 720);
    }
    // A nonzero remove takes the same values back, so a caller must repeat the values it added
    // with.
    static void Apply(int target, int id, int v1, int v2, int v3, int remove) {
        KMagicAttribProcessor::Apply(0, target, 0, KMagicAttrib{id, {v1, v2, v3}}, remove);
    }
    static constexpr int kMe = 5, kOther = 6;
    KNpc* me = nullptr;
    KNpc* other = nullptr;
};

// Two ids may share one name: 72 and 1025 both read attackrating_v, but the lookup by name returns
// 1025. Going from id to name and back therefore does not have to give the starting id.
TEST(MagicAttribNames, IdsAndNamesBothWays) {
    struct Case {
        const char* name;
        int id;
    } cases[] = {{"attackrating_v", 1025}, {"fireres_p", 119},     {"damage_begin", 1024},
                 {"physicsdamage_v", 1043}, {"state_confuse_attack", 543}, {"state_confuse_ignore", 551},
                 {"specialskillcost_v", 261}, {"normal_end", 1051}};
    for (const Case& c : cases) EXPECT_EQ(KMagicAttribTable::GetId(c.name), c.id) << c.name;
    EXPECT_STREQ(KMagicAttribTable::GetName(72), "attackrating_v");
    EXPECT_STREQ(KMagicAttribTable::GetName(1025), "attackrating_v");
    EXPECT_STREQ(KMagicAttribTable::GetName(547), "state_confuse_attackrate");
    // An id without a name gives an empty string and not a null pointer, so callers can print the
    // result directly.
    for (int id : {0, -1, 9, 4115, 5000}) EXPECT_STREQ(KMagicAttribTable::GetName(id), "") << id;
    EXPECT_EQ(KMagicAttribTable::GetId("no_such_name"), 0);
    EXPECT_EQ(KMagicAttribTable::GetId(nullptr), 0);
    // FindOrAdd gives the slot of a name, a new one reading 0.
    EXPECT_EQ(KMagicAttribTable::FindOrAdd("fireres_p"), 119);
    EXPECT_EQ(KMagicAttribTable::FindOrAdd("made_up_name_for_test"), 0);
}

// Every fighting value an attribute may touch, to compare before and after.
std::vector<int64_t> Snapshot(const KNpc& n) {
    // Values of different widths are widened to int64_t and laid out in a fixed order, so two
    // snapshots compare with a single vector equality. A field left out here can be changed by a
    // handler without the round-trip test noticing.
    std::vector<int64_t> v = {n.m_nLife, n.m_nLifeMax, n.m_nLifeBase, n.m_nLifePercent, n.m_nMana, n.m_nManaMax,
                              n.m_nManaPercent, n.m_nLifeReplenish, n.m_nLifeReplenishPercent, n.m_nManaReplenish,
                              n.m_AttackRating.total, n.m_AttackRating.percent, n.m_Defence.total, n.m_ExDefence.total,
                              n.m_ExDefence.percent, n.m_WalkSpeed.total, n.m_RunSpeed.total, n.m_AttackSpeed.total,
                              n.m_CastSpeed.total, n.m_nDeadlyStrike, n.m_nMagicDeadlyStrikeEnhance, n.m_nBlocking,
                              n.m_nCastWait, n.m_nItemUseBlock, n.m_nIgnoreExDefence, n.m_nHideAll, n.m_nAlpha,
                              n.m_nDamageInflate, n.m_nDamageDeflate, n.m_nSkillCostPool, n.m_nCurrentCamp};
    // Takes the first three elements of the arrays; the longer ones are read further below, and
    // the overlap is harmless because both snapshots repeat the same elements.
    for (const int* a : {n.m_WeaponDamage, n.m_PoisonDamage, n.m_PoisonMagic, n.m_DamageReturn, n.m_DeadlyStrikeWords,
                         n.m_MagicDeadlyStrike, n.m_MagicDeadlyStrikeRes, n.m_DeadlyStrikeReduction, n.m_Reductions,
                         n.m_Enhance, n.m_PhysicsDamage, n.m_SkillReflect})
        for (int i = 0; i < 3; ++i) v.push_back(a[i]);
    for (int i = 0; i < 14; ++i) v.push_back(n.m_DamageReturn[i]);
    for (int i = 0; i < NPC_SERIES_NUM; ++i)
        v.insert(v.end(), {n.m_MagicDeadlyStrike[i], n.m_MagicDeadlyStrikeRes[i], n.m_DeadlyStrikeReduction[i]});
    for (const KNpcDamageKind& k : n.m_DamageKinds) v.insert(v.end(), {k.damage, k.magic, k.res, k.resMax, k.ignoreRes});
    for (const KNpcTimedSlot& t : n.m_Timed) v.insert(v.end(), {t.value, t.ticks});
    for (int i = 0; i < 5; ++i) v.insert(v.end(), {n.m_Reductions[i], n.m_PhysicsDamage[i]});
    for (int i = 0; i < 6; ++i) v.push_back(n.m_Enhance[i]);
    // The client's player is read whichever character is passed, so an effect on the other
    // character that leaks into the client's values also shows up as a difference.
    const KPlayer& p = g_Player[1];
    for (int i = 0; i < 4; ++i) v.push_back(p.m_CurAttrib[i]);
    v.insert(v.end(), {p.m_nLuck, p.m_wRemainPoints, p.m_WeaponBonus[7]});
    const KNpcSkillList& list = g_NpcSkillList(n.m_nIndex);
    v.insert(v.end(), {list.Bonus().GetSkillBonus(kPalm), list.GetCurrentLevel(kPalm)});
    return v;
}

// Applies each tested id with the values 20, 3, 7 and then removes it with the same values, for
// the client character and for another one, as some handlers act differently on the two.
TEST_F(MagicAttribs, EveryHandlerAddedThenRemovedLeavesTheTotalsAsBefore) {
    // Flags, switches and potions set rather than add; the look change has
    // no removal.
    const std::vector<int> notSums = {146, 147, 172, 173, 197, 216, 223, 251, 252, 253};
    List(kMe).AddSkill(kPalm, 3, 0, 0, 0);
    // Percentage attributes need a base to work on: a share of zero is zero, and a handler that
    // removed it wrongly would still look right.
    me->m_nLifeBase = me->m_nLifeMax = 500;
    me->m_AttackRating.base = me->m_AttackRating.total = 80;
    me->m_WalkSpeed.base = me->m_WalkSpeed.total = 10;
    int handled = 0;
    for (int target : {kMe, kOther}) {
        for (int id = 1; id <= 300; ++id) {  // every handler lies below 262
            if (std::find(notSums.begin(), notSums.end(), id) != notSums.end()) continue;
            handled += KMagicAttribProcessor::HasHandler(id);
            // Taken anew for each id, so a residue left by one attribute is reported once and does
            // not fail the ids after it.
            const auto before = Snapshot(g_Npc[target]);
            Apply(target, id, 20, 3, 7, 0);
            // The round trip alone would pass for a handler that does nothing, so a few known ids
            // must visibly change the snapshot. Attribute 114 belongs to the client's player and
            // is expected to show only for kMe.
            if (id == 119 || id == 102 || (id == 114 && target == kMe)) EXPECT_NE(Snapshot(g_Npc[target]), before) << id;
            Apply(target, id, 20, 3, 7, 1);
            EXPECT_EQ(Snapshot(g_Npc[target]), before) << "attribute " << id << " on " << target;
        }
    }
    // The count covers both targets, so passing takes at least 131 handled ids among those not
    // skipped.
    EXPECT_GT(handled, 2 * 130);
    EXPECT_FALSE(KMagicAttribProcessor::HasHandler(47)) << "durability_v changes nothing";
    EXPECT_FALSE(KMagicAttribProcessor::HasHandler(179)) << "earthresmax_p has a name only";
    // The removing state is visible from outside the call and has to be back at 0 once Apply has
    // returned.
    EXPECT_EQ(KMagicAttribProcessor::IsRemoving(), 0);
}

TEST_F(MagicAttribs, ValuesOnTheirWayAndRulesOfTheirOwn) {
    // Plain sums land where they belong.
    Apply(kOther, 119, 20, 0, 0, 0);
    Apply(kOther, 132, 5, 0, 0, 0);
    // 20 from the fire resistance plus 5 from the attribute for several resistances. This 25 is
    // checked again at the end of the test, so nothing in between may touch it.
    EXPECT_EQ(other->m_DamageKinds[1].res, 25);
    EXPECT_EQ(other->m_DamageKinds[0].res, 0) << "allres_p leaves physics";
    // Maximum resistances stop at the cap, so removing does not restore them.
    Apply(kOther, 176, 100, 0, 0, 0);
    EXPECT_EQ(other->m_DamageKinds[1].resMax, 75);
    Apply(kOther, 176, 100, 0, 0, 1);
    // The cap has swallowed part of the gain, but removal subtracts the full 100: 75 - 100 = -25.
    // There is no floor at 0.
    EXPECT_EQ(other->m_DamageKinds[1].resMax, -25);
    // The client's own attributes move only for the client.
    Apply(kOther, 114, 9, 0, 0, 0);
    EXPECT_EQ(g_Player[1].m_CurAttrib[0], 0);
    Apply(kMe, 225, 9, 0, 0, 0);
    EXPECT_EQ(g_Player[1].m_CurAttrib[3], 9);
    // The weapon-kind table entry of |value 3| for the client, a hostile
    // kind outside the table touches nothing.
    Apply(kMe, 145, 15, 0, -7, 0);
    EXPECT_EQ(g_Player[1].m_WeaponBonus[7], 15);
    Apply(kMe, 145, 15, 0, 30, 0);
    // The absolute value of INT32_MIN does not fit in an int, so the handler has to reject it
    // before using it as an index.
    Apply(kMe, 145, 15, 0, INT32_MIN, 0);
    // For a character that is not the client, the bonus with third value 0 goes to the character's
    // own physical damage instead of the player's weapon table.
    Apply(kOther, 145, 15, 0, 0, 0);
    EXPECT_EQ(other->m_PhysicsDamage[2], 15);
    // Camp changes: 1..9 or back to the own camp; never for players.
    other->m_nCamp = 2;
    Apply(kOther, 147, 4, 0, 0, 0);
    EXPECT_EQ(other->m_nCurrentCamp, 4);
    // 12 lies outside 1..9, so the current camp falls back to m_nCamp, which was set to 2 above.
    Apply(kOther, 147, 12, 0, 0, 0);
    EXPECT_EQ(other->m_nCurrentCamp, 2);
    Apply(kMe, 147, 4, 0, 0, 0);
    EXPECT_EQ(me->m_nCurrentCamp, 0);
    // Potions average their rate over the longer time.
    Apply(kOther, 172, 5, 10, 0, 0);
    Apply(kOther, 172, 3, 20, 0, 0);
    EXPECT_EQ(other->m_Timed[1].ticks, 20);
    // The stronger and the longer potion are merged, not stacked: (10 * 5 + 20 * 3) / 20 = 110 /
    // 20, which integer division cuts to 5.
    EXPECT_EQ(other->m_Timed[1].value, (10 * 5 + 20 * 3) / 20);
    // Poison records.
    Apply(kOther, 143, 7, 0, 0, 0);
    EXPECT_EQ(other->m_PoisonDamage[2], 60);
    Apply(kOther, 143, 7, 0, 0, 1);
    EXPECT_EQ(other->m_PoisonDamage[2], 0);
    // Transform request, and its end when removed.
    Apply(kOther, 253, 5, 3, 0, 0);
    // One integer holds both values: the first in the low 16 bits and the second above them, here
    // 3 * 65536 + 5 = 196613. Removal writes -1, not 0.
    EXPECT_EQ(other->m_nPendingTransform, (3 << 16) | 5);
    EXPECT_EQ(other->m_nTransformFlags, 7);
    Apply(kOther, 253, 5, 3, 0, 1);
    EXPECT_EQ(other->m_nPendingTransform, -1);
    // Hidden from all while above 0.
    Apply(kOther, 249, 1, 0, 0, 0);
    EXPECT_EQ(other->m_nAlpha, 128);
    Apply(kOther, 249, 1, 0, 0, 1);
    EXPECT_EQ(other->m_nAlpha, 255);
    // Totals saturate instead of overflowing.
    Apply(kOther, 261, INT32_MAX, 0, 0, 0);
    // The total already stands at INT32_MAX, so a plain addition would overflow, which is
    // undefined for signed integers.
    Apply(kOther, 261, INT32_MAX, 0, 0, 0);
    EXPECT_EQ(other->m_nSkillCostPool, INT32_MAX);
    Apply(kOther, 102, INT32_MAX, 0, 0, 0);
    Apply(kOther, 103, INT32_MAX, 0, 0, 0);
    // Ids outside the table and targets outside 1..255 are ignored.
    for (int id : {0, -5, 4115, INT32_MAX}) Apply(kOther, id, 1, 1, 1, 0);
    for (int target : {0, 256, -1}) Apply(target, 119, 1, 1, 1, 0);
    // Still the 25 from the start, so neither the bad ids nor the bad targets reached this
    // character.
    EXPECT_EQ(other->m_DamageKinds[1].res, 25);
}

// The attributes that add to the client player's own values, each held in
// its value's range: the four attributes and the points left in 0..65535,
// the luck in the int32 range.
TEST_F(MagicAttribs, ClientPlayerValuesStayInTheirRanges) {
    KPlayer& p = g_Player[1];
    // Each case sets exactly one of the two pointers. The 16-bit values are reached directly and
    // the luck through a member pointer, because their types differ.
    const struct {
        int id;
        int KPlayer::*luck;  // null: a 16-bit value
        uint16_t* word;
    } kCases[] = {{114, nullptr, &p.m_CurAttrib[0]}, {115, nullptr, &p.m_CurAttrib[1]},
                  {116, nullptr, &p.m_CurAttrib[2]}, {117, nullptr, &p.m_CurAttrib[3]},
                  {234, nullptr, &p.m_wRemainPoints}, {154, &KPlayer::m_nLuck, nullptr}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.id);
        // Reads either kind as int64_t so the same expectations fit both, including the negative
        // luck at the end.
        auto value = [&]() -> int64_t { return c.word ? int64_t{*c.word} : int64_t{p.*c.luck}; };
        const int64_t before = value();
        // The limits checked below are worked out from a start of 0; each case uses a field of its
        // own, so earlier cases do not disturb it.
        ASSERT_EQ(before, 0);
        Apply(kMe, c.id, 40, 0, 0, 0);
        EXPECT_EQ(value(), before + 40);
        Apply(kOther, c.id, 40, 0, 0, 0);
        EXPECT_EQ(value(), before + 40) << "another character's attribute";
        Apply(kMe, c.id, 40, 0, 0, 1);
        EXPECT_EQ(value(), before);
        Apply(kMe, c.id, INT32_MAX, 0, 0, 0);
        // The gain is cut at the top of the value's own range: 65535 for the 16-bit values,
        // INT32_MAX for the luck.
        EXPECT_EQ(value(), c.word ? 0xFFFF : INT32_MAX);
        Apply(kMe, c.id, INT32_MAX, 0, 0, 1);
        // The 16-bit values reach 0 with the first removal and must not wrap round with the
        // second. The luck goes from INT32_MAX to 0 and then to -2147483647, which still fits in
        // its range.
        Apply(kMe, c.id, INT32_MAX, 0, 0, 1);
        EXPECT_EQ(value(), c.word ? 0 : -int64_t{INT32_MAX}) << "held at the bottom";
    }
}

// The third value of MA_ALLSKILL_V names the skill, and 0 there stands for the whole list. The
// test follows the sums first and then when they count towards the current level.
TEST_F(MagicAttribs, LevelBonusesFromItemsAndStates) {
    KNpcSkillList& l = List(kMe);
    l.AddSkill(kPalm, 3, 0, 0, 0);
    l.AddSkill(kKick, 1, 0, 0, 0);
    Apply(kMe, MA_ALLSKILL_V, 2, 0, kPalm, 0);
    // The second equal bonus adds to the first, 2 + 2 = 4, so two removals are needed before the
    // entry disappears.
    Apply(kMe, MA_ALLSKILL_V, 2, 0, kPalm, 0);
    EXPECT_EQ(l.Bonus().GetSkillBonus(kPalm), 4);
    Apply(kMe, MA_ALLSKILL_V, 2, 0, kPalm, 1);
    EXPECT_EQ(l.Bonus().GetSkillBonus(kPalm), 2);
    Apply(kMe, MA_ALLSKILL_V, 2, 0, kPalm, 1);
    EXPECT_EQ(l.Bonus().Lookup(kPalm, SKILL_BONUS_SKILL).skillId, 0) << "the entry is gone";
    // Every existing skill through the group of key 0; other keys count nothing.
    Apply(kMe, MA_ALLSKILL_V, 1, 0, 0, 0);
    Apply(kMe, MA_ALLSKILL_V, 1, 3, 0, 0);
    EXPECT_EQ(l.Bonus().GetSkillBonus(kKick), 1);
    EXPECT_EQ(l.Bonus().GetSkillBonus(kPalm), 1);
    // A skill id that does not exist gets nothing from the bonus that covers the existing ones.
    EXPECT_EQ(l.Bonus().GetSkillBonus(999), 0);
    l.Bonus().AddSkillBonus(1999, SKILL_BONUS_SKILL, 1999, 5, 0);
    EXPECT_EQ(l.Bonus().GetSkillBonus1803(1999), 0) << "a skill without settings reads zeros";
    // The bonus counts only for route skills of the player's faction.
    EXPECT_EQ(l.GetCurrentLevel(kPalm), 3);
    FakePlayer player;
    // The override must be declared after the player it points to: locals are destroyed in reverse
    // order, so the slot is given back while the player still exists.
    ScopedOverride<IPlayerModule*> slot(g_Modules.player, &player);
    EXPECT_EQ(l.GetCurrentLevel(kPalm), 3) << "no faction";
    player.faction = 2;
    EXPECT_EQ(l.GetCurrentLevel(kPalm), 4);
    // kKick holds a bonus of 1 too, but it is not a route skill of faction 2, so its level does
    // not rise.
    EXPECT_EQ(l.GetCurrentLevel(kKick), 1);
}

// A placeholder takes four characters: the hash sign, a kind, the number of the value, and a
// format character. That is why the final dot of "#d1." vanishes from the result, and why "cut
// #d1", which lacks the fourth character, yields only "cut ".
TEST_F(MagicAttribs, DescriptionsFillTheirPlaceholders) {
    Folder().Write("\\settings\\MagicDesc.Ini",
                   "[Descript]\nfireres_p=Fire #d1+%\nlifemax_v=Life #d1~ / #f2- s\nskill_cost_v=Cost #k1- #s3-!\n"
                   "requiresex=Sex #x1- #z1-end\nskill_appendskill=Gives #l1-\nadddefense_v=Of #n1- #d1.\n"
                   "manamax_v=" + std::string(100, 'a') + "#d1-#d1-#d1-#d1-\nmana_v=cut #d1\n");
    EXPECT_EQ(KMagicAttribTable::LoadDescriptions(), 1);
    // Some expected strings are split in two because a hexadecimal escape swallows the hex digits
    // that follow it: without the split, a following "c" or "a" would become part of the escape.
    struct Case {
        int id, v1, v2, v3;
        std::string text;
    } cases[] = {
        {119, -5, 0, 0, "Fire -5%"},
        {119, 7, 0, 0, "Fire +7%"},
        {119, 0, 0, 0, "Fire -0%"},
        {102, 4, 90, 0, "Life -4 / 5 s"},
        {1, 2, 0, 3, "Cost Th\xD3 L\xF9" "c H\xE1" "a!"},
        {1, 9, 0, 5, "Cost N\xE9i L\xF9" "c Th\xE6 !"},
        {54, 1, 0, 0, "Sex N\xF7  end"},
        {54, 0, 0, 0, "Sex Nam end"},
        {12, 0, 0, 0, "Gives v\xE2 c\xABng v\xE8n c\xE3"},
        {12, kKick, 0, 0, "Gives <c=Green2>[Kick]<c>"},
        {12, 999, 0, 0, "Gives "},
        {169, 3, 0, 0, "Of [Palm]<c> 3"},
        {106, 1234567, 0, 0, std::string(100, 'a') + std::string("1234567123456712345671234567", 27)},
        {108, 1, 0, 0, "cut "},
        {47, 1, 0, 0, ""},
    };
    // The plus format adds its sign only above 0, so 0 reads "-0%". The tilde format flips the
    // sign, turning 4 into -4. The long text stops at 127 characters: 100 letters, then four times
    // seven digits with the last digit lost.
    for (const Case& c : cases) {
        KMagicAttrib a{c.id, {c.v1, c.v2, c.v3}};
        EXPECT_EQ(KMagicAttribTable::GetDescription(&a, kPalm), c.text) << c.id;
    }
    EXPECT_EQ(KMagicAttribTable::GetDescription(nullptr, 1), nullptr);
    KMagicAttrib a{119, {3, 0, 0}};
    // "Fire +3%" needs nine bytes with its terminator. In a buffer of eight the text is cut to
    // seven characters and still terminated.
    char line[8];
    g_SkillNeighbours().GetAttribDescription(a, 1, line, sizeof line);
    EXPECT_STREQ(line, "Fire +3");
    // The descriptions are held by the class and not by the fixture, so they would otherwise stay
    // loaded for the tests that follow.
    KMagicAttribTable::ReleaseDescriptions();
}

TEST_F(MagicAttribs, DamageSheetForSkillsAndLevels) {
    // One sheet is reused for the builds below, so a build must also clear the entries left by the
    // one before it. An unused entry reads type 0.
    KSkillDamageSheet sheet;
    auto entry = [&sheet](int k) {
        const KMagicAttrib& e = sheet.entries[k];
        return std::vector<int>{e.nAttribType, e.nValue[0], e.nValue[1], e.nValue[2]};
    };
    other->m_DamageKinds[1].damage = 5;
    g_BuildSkillDamage(kOther, sheet, 0, *g_GetFightSkill(kFire, 1));
    // The flat bonus of 5 is added to the minimum and the maximum, 10 + 5 and 20 + 5, and leaves
    // the middle value alone.
    EXPECT_EQ(entry(7), (std::vector<int>{4103, 15, 3, 25}));
    other->m_Enhance[2] = 50;
    g_BuildSkillDamage(kOther, sheet, 0, *g_GetFightSkill(kFire, 1));
    // The enhancement of 50 percent works on the skill's own maximum and not on the flat bonus: 20
    // + 10 + 5 = 35. The fire minimum stays at 15.
    EXPECT_EQ(entry(7), (std::vector<int>{4103, 15, 3, 35}));
    EXPECT_EQ(entry(15)[0], 0) << "no cold, no slow";
    // Cold without its own minimum and a flat cold bonus of 120: slow 27.
    other->m_DamageKinds[2].damage = 120;
    g_BuildSkillDamage(kOther, sheet, 0, *g_GetFightSkill(kCold, 1));
    EXPECT_EQ(entry(6), (std::vector<int>{4102, 120, 27, 128}));
    // The slow value 27 appears both in the cold entry and in this separate one, which stays empty
    // when there is no cold damage.
    EXPECT_EQ(entry(15), (std::vector<int>{4111, 100, 27, 0}));
    // A fatal strike ends the sheet after the attack rating.
    for (int i = 0; i < 20; ++i) {
        g_BuildSkillDamage(kOther, sheet, 0, *g_GetFightSkill(kFatal, 1));
        EXPECT_EQ(entry(7)[0], 0);
        EXPECT_EQ(entry(4)[0], 0);
        EXPECT_EQ(entry(1)[0], 4097);
    }
    // Without IsDamage: attack rating and hurt only.
    other->m_AttackRating.total = 100;
    g_BuildSkillDamage(kOther, sheet, 0, *g_GetFightSkill(kPlain, 2));
    // The character's total of 100 plus the formula at level 2: 100 + 50 * 2 = 200.
    EXPECT_EQ(entry(1), (std::vector<int>{4097, 200, 0, 0}));
    EXPECT_EQ(entry(14), (std::vector<int>{4110, 30, 20, 0}));
    // The character still has flat fire and cold bonuses at this point; without IsDamage they must
    // not create entries either.
    for (int k : {4, 6, 7, 8, 9, 11}) EXPECT_EQ(entry(k)[0], 0) << k;
    // Physical with the owner's values, stealing and lightning enhancement,
    // at two levels, and the query that sums the sheet.
    other->m_nMinDamage = 10;
    other->m_nMaxDamage = 20;
    // Element 2 is a percentage on the character's own damage and element 0 a flat addition. The
    // minimum is 10 * 1.5 + 5 + 1 = 21 and the maximum 20 * 1.5 + 9 + 1 = 40.
    other->m_PhysicsDamage[2] = 50;
    other->m_PhysicsDamage[0] = 1;
    other->m_DamageReturn[11] = 4;
    other->m_Enhance[3] = 50;
    // Flat cold and fire bonuses are cleared so that the summed query below holds only physical
    // and lightning damage.
    other->m_DamageKinds[2].damage = 0;
    other->m_DamageKinds[1].damage = 0;
    for (int level : {1, 3}) {
        g_BuildSkillDamage(kOther, sheet, 0, *g_GetFightSkill(kStrike, level));
        EXPECT_EQ(entry(4), (std::vector<int>{4100, 15 + 5 + 1, 0, 30 + 9 + 1}));
        // The character's own steal value of 4 is added to the skill's 2 per level: 6 at level 1
        // and 10 at level 3.
        EXPECT_EQ(entry(11), (std::vector<int>{4107, 2 * level + 4, 0, 0}));
        // Lightning enhancement raises the minimum towards the maximum, from 0 to 50, and leaves
        // the maximum at 100, whereas for fire it is the maximum that grows.
        EXPECT_EQ(entry(9), (std::vector<int>{4105, 50, 0, 100}));
    }
    List(kOther).AddSkill(kStrike, 3, 0, 0, 0);
    int lo = 0, hi = 0, attack = 0, deadly = 0;
    other->m_nDeadlyStrike = 7;
    // The level comes from the character's skill list. The attack output is -1 because this skill
    // has no attack rating entry, and the deadly output repeats the character's own value.
    List(kOther).GetSkillDamage(kStrike, &lo, &hi, &attack, &deadly, 0);
    EXPECT_EQ(std::vector<int>({lo, hi, attack, deadly}), (std::vector<int>{21 + 50, 40 + 100, -1, 7}));
    // A nonzero last argument limits the sum to that entry type, here lightning alone. Outputs the
    // caller does not want may be null.
    List(kOther).GetSkillDamage(kStrike, &lo, &hi, nullptr, nullptr, 4105);
    EXPECT_EQ(std::make_pair(lo, hi), std::make_pair(50, 100));
    // An unknown skill still writes its outputs, so the numbers of the previous query do not
    // survive in them.
    List(kOther).GetSkillDamage(999, &lo, &hi, &attack, nullptr, 0);
    EXPECT_EQ(std::vector<int>({lo, hi, attack}), (std::vector<int>{0, 0, -1}));
    EXPECT_EQ(g_GetColdSlowTime(0), 0);
    EXPECT_EQ(g_GetColdSlowTime(49), 9);
    EXPECT_EQ(g_GetColdSlowTime(250), 60);
}

// Stands in for the script that turns a column's text into a number for a level. The cases cover a
// formula, a -1 that the reader replaces by the row's level, a result that is no number, and plain
// digits.
const char* kAutoScript =
    "function GetFormatValue(text, level)\n"
    "  if text == \"L*2\" then return level * 2 end\n"
    "  if text == \"same\" then return -1 end\n"
    "  if text == \"bad\" then return {} end\n"
    "  return tonumber(text) or 0\n"
    "end\n";

TEST_F(MagicAttribs, AutoCastRowsForALevel) {
    // A style's number gives its bit: 1 sets bit 0 and 3 sets bit 2, so "curse,nothing,trap"
    // becomes binary 101, with the unknown name reported and skipped.
    const std::string settings = std::string(skilltest::kSkillSettingIni) + "[SkillStyleDef]\n1=curse\n3=trap\n";
    Folder().Write("\\settings\\fightskill\\autoskill.txt",
                   "AutoId\tAutoType\tCastSkillId\tParentSkillId\tRelativeSkillStyle\tCastPercent\tCastSkillLevel\t"
                   "MaxCastCount\tMinPerCastTime\tParam1\tParam2\n"
                   "4\t2\t55\t56\tcurse,nothing,trap\tL*2\tsame\t3\tbad\t7\t\n"
                   "5\t1\t56\t0\t\t10\t2\t1\t1\t1\t1\n");
    LoadTable(Skills(), {{"\\script\\fightskill\\autoskill.lua", kAutoScript}}, settings.c_str());
    // Capture must be on before the first request for the row, because reading it is what prints
    // the lines checked below.
    SetConsoleCapture(true);
    const KAutoCastSetting* a = g_FightSkillManager.GetAutoCast(4, 6);
    const std::string console = TakeConsoleCapture();
    SetConsoleCapture(false);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(std::vector<int>({a->autoType, a->autoId, a->level, a->castSkillId, a->parentSkillId, a->relativeStyle}),
              (std::vector<int>{2, 4, 6, 55, 56, 0b101}));
    // At level 6, "L*2" gives 12 and "same" gives 6, while the table returned for "bad" and the
    // empty last column both read 0.
    EXPECT_EQ(std::vector<int>({a->castPercent, a->castSkillLevel, a->maxCastCount, a->minTimePerCast, a->param1,
                                a->param2}),
              (std::vector<int>{12, 6, 3, 0, 7, 0}));
    EXPECT_NE(console.find("Percent :12\n"), std::string::npos);
    EXPECT_NE(console.find("Unknown SkillStyle:nothing"), std::string::npos);
    const KAutoCastSetting* b = g_FightSkillManager.GetAutoCast(5, 1);
    ASSERT_NE(b, nullptr);
    // An empty style column gives -1, which has every bit set, and not 0.
    EXPECT_EQ(b->relativeStyle, -1);
    EXPECT_EQ(b->castSkillLevel, 2);
    // Without the script every formula column reads 0.
    g_ScriptMgr.m_dwAutoSkillScriptId = 0;
    KAutoCastSetting c;
    g_ReadAutoCastRow(c, g_FightSkillManager.GetFightSetting().GetSkillTable(), 2, 3);
    // Even columns holding plain digits go through the script, so they too read 0 without it; the
    // level is copied from the argument and stays 3.
    EXPECT_EQ(std::vector<int>({c.castPercent, c.castSkillLevel, c.maxCastCount, c.level}),
              (std::vector<int>{0, 0, 0, 3}));
}

}  // namespace
