// Building items from their kind, seed and generation values: the bank's
// random sequence and the order of its rolls, random attributes chosen and
// rolled, the level-0 row rule, and the builds that are refused.
#include <set>

#include "engine/KRandom.h"
#include "item_world.h"

namespace itemtest {
namespace {

using ItemGeneration = ItemWorld;

TEST_F(ItemGeneration, TheRandomSequenceAndItsRollsFollowTheSeed) {
    KItemPropertyBank& bank = Bank();
    bank.SetRandomState(1);
    EXPECT_EQ(bank.Step(), 33450u);
    EXPECT_EQ(bank.Step(), 129715223u);
    EXPECT_EQ(bank.Step(), 394775512u);
    bank.SetRandomState(1);
    // A roll is the low end plus the step modulo the size of the range, both ends included: 33450
    // % 201 is 84, so the result is 184.
    EXPECT_EQ(bank.Roll(100, 300), 100 + 33450 % 201);
    EXPECT_EQ(bank.Roll(7, 3), 7);  // an empty range answers its low end but still takes a step
    // The state is the last step's value. Standing at the second one, it proves that the two rolls
    // took one step each.
    EXPECT_EQ(bank.GetRandomState(), 129715223u);
    // The full range has 2^32 values, a size that wraps to 0 in 32 bits and cannot be a divisor.
    // The expected result is the third step added to the low end in unsigned arithmetic, which is
    // -1752708136.
    EXPECT_EQ(bank.Roll(INT32_MIN, INT32_MAX), static_cast<int32_t>(0x80000000u + 394775512u));
}

TEST_F(ItemGeneration, ASwordOfAFixedSeedRollsItsBaseEnhanceAndStrengthenValuesInOrder) {
    // The expected numbers below hang on the order in which the build draws from the bank: one
    // step more or less, or two groups of rolls swapped, shifts the values that follow.
    KItem& item = Sword(12345);
    EXPECT_EQ(item.m_BaseAttrib[0].nAttribType, kDurabilityAttrib);
    EXPECT_EQ(item.m_BaseAttrib[0].nValue[0], 174);
    // A new item starts with full durability, so the rolled 174 is both its current value and its
    // maximum.
    EXPECT_EQ(item.m_Durability, 174);
    EXPECT_EQ(item.GetMaxDurability(), 174);
    EXPECT_EQ(item.m_BaseAttrib[1].nValue[0], 12);
    EXPECT_EQ(item.m_BaseAttrib[1].nValue[1], 7);
    EXPECT_EQ(item.m_BaseAttrib[5].nValue[0], 27);
    // Only three pairs are written out. The other three are zero, so the loop also checks that the
    // last three sockets stay empty.
    const int enhance[6][2] = {{Id("colddamage_v"), 1}, {Id("firedamage_v"), 2}, {Id("lightingdamage_v"), 1}};
    for (int i = 0; i < 6; ++i) {
        const KMASocket& s = item.m_EnhanceSet.Raw(i);
        EXPECT_EQ(s.Type, enhance[i][0]) << i;
        EXPECT_EQ(s.Value[0], enhance[i][1]) << i;
    }
    EXPECT_EQ(item.m_StrengthenSet.Raw(0).Type, Id("poisondamage_v"));
    EXPECT_EQ(item.m_StrengthenSet.Raw(0).Value[0], 5);
    // 30 + 18 + 6 steps, no random attributes without luck.
    EXPECT_EQ(Bank().GetRandomState(), 2766719035u);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(item.m_GenParam[i], 0);
    EXPECT_EQ(item.m_Version, 1);
    EXPECT_EQ(item.m_RandomSeed, 12345u);
    EXPECT_STREQ(item.m_Name, "Ki\xD5m");
    EXPECT_EQ(item.m_Level, 10);
    EXPECT_EQ(item.m_Series, 0);
}

TEST_F(ItemGeneration, GivenKeysFillTheRollsOrKeepTheGivenOnes) {
    // The keys go in pairs with the magic id at the even places: attribute 0 reads keys[0] and
    // attribute 1 reads keys[2]. The eight values not written are 0, so attribute 2 must stay
    // empty.
    const int32_t keys[12] = {Id("colddamage_v"), 1, Id("firedamage_v"), 1};
    struct Case {
        uint8_t rolls[6];
        uint8_t expectRolls[2];
        int cold, fire2, enh0;
        uint32_t state;
    } cases[] = {
        {{0, 0, 0, 0, 0, 0}, {43, 0}, 5, 2, 4, 3088556999u},
        {{255, 128, 0, 0, 0, 0}, {255, 128}, 20, 2, 3, 3071263925u},
    };
    // The first case gives rolls of 0 and expects the build to put 43 in the first place. The
    // second gives 255 and 128, which must come back unchanged and raise the cold value from 5 to
    // 20.
    for (const Case& c : cases) {
        KItem& item = Sword(7, keys, c.rolls);
        EXPECT_EQ(item.m_MagicRoll[0], c.expectRolls[0]);
        EXPECT_EQ(item.m_MagicRoll[1], c.expectRolls[1]);
        EXPECT_EQ(item.GetMagicAttribType(0), keys[0]);
        EXPECT_EQ(item.GetMagicAttribValue(0), c.cold);
        EXPECT_EQ(item.GetMagicAttribType(1), keys[2]);
        EXPECT_EQ(item.GetMagicAttribValue(1), 5);
        EXPECT_EQ(item.GetMagicAttribValue2(1), c.fire2);
        EXPECT_EQ(item.GetMagicAttribType(2), 0);
        EXPECT_EQ(item.m_EnhanceSet.Raw(0).Value[0], c.enh0);
        EXPECT_EQ(Bank().GetRandomState(), c.state);
        // Durability is 130 in both cases, so the given rolls do not touch the base values. The
        // first enhance value and the final state do differ between the cases, so what is drawn
        // after the base values depends on the rolls handed in.
        EXPECT_EQ(item.m_BaseAttrib[0].nValue[0], 130);
    }
}

TEST_F(ItemGeneration, BuildingTheSameKindSeedAndLuckTwiceGivesTheSameItem) {
    // Equal ends fix the number of random attributes asked for at three.
    scripts.countLo = scripts.countHi = 3;
    // Seeded once only. It is not set back before the second build, so the match must come from
    // the item seed, keys and rolls passed in.
    g_RandomSeed(99);
    // The arguments run genre, detail, particular, level, series, enhancement, upgrade kind and
    // luck, then the keys and the rolls; the item's own seed is the 555.
    const int a = g_ItemSet.Add(1, 1, 1, 5, 2, 0, 0, 40, nullptr, nullptr, 1, 555, -2, nullptr);
    ASSERT_GT(a, 0);
    // Rebuilt as the client rebuilds a server item: the chosen keys and rolls given.
    const int b = g_ItemSet.Add(1, 1, 1, 5, 2, 0, 0, 40, g_Item[a].m_GenParam, g_Item[a].m_MagicRoll, 1, 555, -2,
                                nullptr);
    ASSERT_GT(b, 0);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(g_Item[a].m_GenParam[i], g_Item[b].m_GenParam[i]) << i;
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(g_Item[a].m_MagicRoll[i], g_Item[b].m_MagicRoll[i]) << i;
        EXPECT_EQ(g_Item[a].GetMagicAttribType(i), g_Item[b].GetMagicAttribType(i)) << i;
        EXPECT_EQ(g_Item[a].GetMagicAttribValue(i), g_Item[b].GetMagicAttribValue(i)) << i;
        EXPECT_EQ(g_Item[a].GetMagicAttribValue2(i), g_Item[b].GetMagicAttribValue2(i)) << i;
    }
    for (int i = 0; i < 10; ++i) EXPECT_EQ(g_Item[a].m_BaseAttrib[i].nValue[0], g_Item[b].m_BaseAttrib[i].nValue[0]);
}

TEST_F(ItemGeneration, RandomKeysAreCappedAtSixAndNeverRepeatAMagicId) {
    // Four magic ids of weight above the threshold reach a melee weapon of
    // level 5; the cold attribute has two levels.
    for (int count : {9, 2}) {
        scripts.countLo = scripts.countHi = count;
        for (uint32_t seed = 1; seed <= 20; ++seed) {
            g_RandomSeed(seed);
            const int index = g_ItemSet.Add(1, 1, 1, 5, 0, 0, 0, 10, nullptr, nullptr, 1, seed, -2, nullptr);
            ASSERT_GT(index, 0);
            std::set<int> ids;
            int keys = 0;
            for (int i = 0; i < 6; ++i)
                if (g_Item[index].m_GenParam[2 * i]) {
                    ++keys;
                    ids.insert(g_Item[index].m_GenParam[2 * i]);
                    EXPECT_EQ(g_Item[index].GetMagicAttribType(i), g_Item[index].m_GenParam[2 * i]);
                }
            // The set drops duplicates, so it is smaller than the number of filled places as soon
            // as one id was chosen twice.
            EXPECT_EQ(keys, static_cast<int>(ids.size())) << "a magic id twice, seed " << seed;
            // When nine are asked for, six places are open but only four different ids can fill
            // them, so four come out. When two are asked for, two do.
            EXPECT_EQ(keys, count == 9 ? 4 : 2) << seed;
            // Each item is given back before the next seed, so the forty builds do not pile up in
            // the set.
            g_ItemSet.Remove(index);
        }
    }
    // A luck threshold at the weights leaves nothing to choose.
    scripts.threshold = 5;
    // The count asked for is still 2 from the loop's last round, so the missing key is due to the
    // threshold alone. Having nothing to choose is no failure: the build still gives an index.
    const int index = g_ItemSet.Add(1, 1, 1, 5, 0, 0, 0, 10, nullptr, nullptr, 1, 3, -2, nullptr);
    ASSERT_GT(index, 0);
    EXPECT_EQ(g_Item[index].m_GenParam[0], 0);
}

TEST_F(ItemGeneration, NoLuckNoGroupOrNoCandidatesMeansNoRandomAttributes) {
    // Lucky 0: no keys.
    EXPECT_EQ(Sword(4).m_GenParam[0], 0);
    // Group 4 (the second requirement's value): no keys even with luck.
    const int group4 = g_ItemSet.Add(1, 1, 3, 5, 0, 0, 0, 10, nullptr, nullptr, 1, 4, -2, nullptr);
    ASSERT_GT(group4, 0);
    EXPECT_EQ(g_Item[group4].m_GenParam[0], 0);
    // Level 11 with luck has no candidate list: the build fails.
    EXPECT_EQ(g_ItemSet.Add(1, 1, 1, 11, 0, 0, 0, 10, nullptr, nullptr, 1, 4, -2, nullptr), 0);
    // Without the generator script the build fails as well.
    scripts.generator = false;
    // The test above builds this same kind and level with luck 10, so it is the missing script
    // that turns the result into 0, the answer for a refused build.
    EXPECT_EQ(g_ItemSet.Add(1, 1, 1, 5, 0, 0, 0, 10, nullptr, nullptr, 1, 4, -2, nullptr), 0);
}

TEST_F(ItemGeneration, FixedRollsPlaceBaseAttributesAtAPercentOfTheirRange) {
    // Only the first entry is set, the other four are 0. Attribute 5 gives 20 at 50 percent and 30
    // at 100, which fits a range of 10 to 30: 10 + 20 * 50 / 100 = 20.
    const uint8_t fixed[5] = {50};
    const int index = g_ItemSet.Add(1, 1, 1, 1, 0, 0, 0, 0, nullptr, nullptr, 1, 12345, -2, fixed);
    ASSERT_GT(index, 0);
    EXPECT_EQ(g_Item[index].m_BaseAttrib[5].nValue[0], 20);
    // The mark is for a value at the top of its range, so 20 leaves it at 0 and the 30 below sets
    // it.
    EXPECT_EQ(g_Item[index].m_MaxRolled[5], 0);
    const uint8_t top[5] = {100};
    const int best = g_ItemSet.Add(1, 1, 1, 1, 0, 0, 0, 0, nullptr, nullptr, 1, 12345, -2, top);
    EXPECT_EQ(g_Item[best].m_BaseAttrib[5].nValue[0], 30);
    EXPECT_EQ(g_Item[best].m_MaxRolled[5], 1);
}

TEST_F(ItemGeneration, TheLevelZeroRowStandsForEveryLevelAndItsSeriesWins) {
    const int index = g_ItemSet.Add(1, 1, 2, 3, 1, 0, 0, 0, nullptr, nullptr, 1, 1, -2, nullptr);
    ASSERT_GT(index, 0);
    EXPECT_STREQ(g_Item[index].m_Name, "Level-0 blade");
    // The call asked for series 1 and the row's 3 replaces it, while the level stays the 3 asked
    // for and does not become the row's 0.
    EXPECT_EQ(g_Item[index].m_Series, 3);
    EXPECT_EQ(g_Item[index].m_Level, 3);
}

TEST_F(ItemGeneration, BuildsWithABadKindSeriesOrEnhanceAreRefusedAndLeaveTheIndexFree) {
    // Each case spoils one value of the sword 1, 1, 1, 1 with series 0 and enhancement 0, so a
    // build that gets through points to the check that let it pass.
    struct Case {
        int genre, detail, particular, level, series, enhancement;
    } refused[] = {
        {1, 1, 1, 1, -1, 0},   {1, 1, 1, 1, 6, 0},  {1, 1, 1, 0, 0, 0}, {0, 1, 1, 1, 0, 0},
        {1, 1, 1, 1, 0, 0x91}, {2, 1, 1, 1, 0, 0},  {5, 1, 1, 1, 0, 0}, {11, 1, 1, 1, 0, 0},
        {1, 18, 1, 1, 0, 0},   {1, 1, 9, 1, 0, 0},
    };
    for (const Case& c : refused)
        EXPECT_EQ(g_ItemSet.Add(c.genre, c.detail, c.particular, c.level, c.series, c.enhancement, 0, 0, nullptr,
                                nullptr, 1, 1, -2, nullptr),
                  0)
            << c.genre << "," << c.detail << "," << c.particular << "," << c.level << " s" << c.series;
    // A refused build must not keep the index it was working on. The sword built next therefore
    // gets index 1.
    EXPECT_EQ(g_ItemSet.UsedCount(), 0);
    // Both levels travel in one number: 0x50 is 64 + 16 and comes apart as strengthen level 1 and
    // enhance level 16.
    KItem& item = Sword(1, nullptr, nullptr, 0x50);
    EXPECT_EQ(item.GetEnhanceLevel(), 16);
    EXPECT_EQ(item.GetStrengthenLevel(), 1);
    EXPECT_EQ(item.GetIndex(), 1);
}

TEST_F(ItemGeneration, OtherItemsTakeTheirStackEffectsAndGenerationValuesFromRowAndScript) {
    const int potion = g_ItemSet.Add(6, 1, 1, 1, 0, 0, 0, 0, nullptr, nullptr, 1, 1, -2, nullptr);
    ASSERT_GT(potion, 0);
    EXPECT_EQ(g_Item[potion].m_MaxStack, 10);
    EXPECT_EQ(g_Item[potion].m_BaseAttrib[0].nAttribType, Id("physicsdamage_v"));
    EXPECT_EQ(g_Item[potion].m_BaseAttrib[0].nValue[0], 100);
    EXPECT_EQ(g_Item[potion].m_BaseAttrib[0].nValue[1], 36);
    EXPECT_EQ(g_Item[potion].m_BaseAttrib[1].nValue[0], -1);  // an empty Value2 cell
    EXPECT_EQ(g_Item[potion].m_EquipPower, 0);

    const int scroll = g_ItemSet.Add(7, 1, 1, 1, 0, 0, 0, 0, nullptr, nullptr, 1, 1, -2, nullptr);
    ASSERT_GT(scroll, 0);
    const KItem& s = g_Item[scroll];
    EXPECT_EQ(s.m_GenParam[0], 5);
    // The 0 between 5 and 7 keeps its place; the values are not closed up over it.
    EXPECT_EQ(s.m_GenParam[1], 0);
    EXPECT_EQ(s.m_GenParam[2], 7);
    EXPECT_EQ(s.GetExtParam(0), 11);
    EXPECT_EQ(s.GetExtParam(5), 66);
    EXPECT_EQ(s.m_EquipPower, 777);
    EXPECT_EQ(s.m_Color, 0xFF0000u);
    EXPECT_NE(s.m_ClassScriptId, 0u);
}

TEST_F(ItemGeneration, UpgradeBonusesAddTheEnhanceLevelsTimesOfEachRowUpToAMissingOne) {
    // Kind 2: accuracy grows by 1 + 2 + 4 at enhance level 3, the level
    // requirement by 30; the row of MagicNo 4 is behind the missing 3.
    const int index = g_ItemSet.Add(1, 1, 1, 1, 0, 3, 2, 0, nullptr, nullptr, 1, 12345, -2, nullptr);
    ASSERT_GT(index, 0);
    const KItem& item = g_Item[index];
    // Seed 12345 also gives 27 here without an upgrade, so the difference is the bonus alone: 1 +
    // 2 + 4 = 7, making 34.
    EXPECT_EQ(item.m_BaseAttrib[5].nValue[0], 27 + 7);
    EXPECT_EQ(item.m_ReqAttrib[0].Value, 10 + 30);
    // Still the 12 that this seed gives without an upgrade: the rows are read in order and reading
    // ends at the gap.
    EXPECT_EQ(item.m_BaseAttrib[1].nValue[0], 12);
}

}  // namespace
}  // namespace itemtest
