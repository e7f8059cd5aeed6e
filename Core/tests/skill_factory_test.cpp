// The skill factory and manager, the answers of skill objects (launch delays,
// range checks, state times, damage records), the auto-skill rows, and
// enchanted skills.
#include <gtest/gtest.h>

#include <climits>

#include "core/WorldModules.h"
#include "core/modules/ISkillModule.h"
#include "npc/KNpc.h"
#include "skill/KEnchantSkill.h"
#include "skill/KFightSkill.h"
#include "skill_test_tables.h"
#include "support/WorldFixture.h"

namespace {

using skilltest::Table;

// Shared fixture of the factory tests. Each test loads a table of its own, so a skill id means
// only what that test's rows say, and an id without a row stands for an unknown skill.
class SkillFactoryTest : public WorldFixture {
protected:
    void Load(const Table& table) { skilltest::LoadSkills(Folder(), table.Text()); }
};

// Ids 1 and 2000 and level 64 are built, while each neighbour one step outside them gives null.
// The first half fixes what counts as the same object, the second what survives Release and Init.
TEST_F(SkillFactoryTest, FactorySharesObjectsAndRefusesWhatCannotBeBuilt) {
    Load(Table()
             .Row({{"SkillId", "1"}, {"SkillName", "One"}, {"MaxLevel", "3"}})
             .Row({{"SkillId", "2000"}, {"SkillName", "Last"}, {"MaxLevel", "64"}}));
    EXPECT_EQ(g_GetFightSkill(2001, 1), nullptr);
    EXPECT_EQ(g_GetFightSkill(0, 1), nullptr);
    EXPECT_EQ(g_GetFightSkill(1, 0), nullptr);
    EXPECT_EQ(g_GetFightSkill(1, 65), nullptr);
    EXPECT_EQ(g_GetFightSkill(5, 1), nullptr);  // no row: nothing cached, null again
    EXPECT_EQ(g_GetFightSkill(5, 1), nullptr);
    // The manager is asked directly here, without g_GetFightSkill in between, so it has to turn a
    // negative id away by itself.
    EXPECT_EQ(g_FightSkillManager.GetSkill(KSkillRequest{-7, 1, nullptr}), nullptr);

    KFightSkill* one = g_GetFightSkill(1, 2);
    ASSERT_NE(one, nullptr);
    // Pointer equality is the point: a second request for the same id and level must return the
    // object already built, not an equal copy.
    EXPECT_EQ(g_GetFightSkill(1, 2), one);
    EXPECT_EQ(one->GetSkillId(), 1);
    EXPECT_EQ(one->GetLevel(), 2);
    EXPECT_STREQ(one->GetSkillName(), "One");
    KFightSkill* beyondMax = g_GetFightSkill(1, 64);  // MaxLevel is not checked here
    ASSERT_NE(beyondMax, nullptr);
    // The level is part of the identity, so level 64 of skill 1 is an object apart from level 2.
    EXPECT_NE(beyondMax, one);
    ASSERT_NE(g_GetFightSkill(2000, 64), nullptr);
    EXPECT_EQ(g_GetFightSkill(2000, 64)->GetLevel(), 64);

    // Release forgets the table and every object; Init builds anew.
    EXPECT_EQ(g_FightSkillManager.Release(), 1);
    // From here on the pointers taken above must not be used, since Release has dropped the
    // objects behind them.
    EXPECT_FALSE(g_FightSkillManager.IsValidSkill(1));
    EXPECT_EQ(g_GetFightSkill(1, 2), nullptr);
    EXPECT_EQ(g_FightSkillManager.GetLevelData(2000, 64), nullptr);
    // Load is not called again. Init alone has to bring back the rows and allow objects to be
    // built once more.
    EXPECT_EQ(g_FightSkillManager.Init(), 1);
    ASSERT_NE(g_GetFightSkill(2000, 64), nullptr);
    EXPECT_STREQ(g_GetFightSkill(2000, 64)->GetSkillName(), "Last");
}

// The rows differ in one or two cells each, so that a changed answer points to the cell that
// caused it. Level 4 is requested for the time and event checks to tell a skill's own level apart
// from the numbers in its row.
TEST_F(SkillFactoryTest, StateTimeEventLevelRangeCheckAndExperience) {
    Load(Table()
             .Row({{"SkillId", "1"}, {"IsAura", "1"}, {"StateTime", "30"}, {"EventSkillLevel", "-1"}})
             .Row({{"SkillId", "2"}, {"StateTime", "30"}, {"EventSkillLevel", "0"}})
             .Row({{"SkillId", "3"}, {"IsAura", "1"}, {"StateTime", "60"}})
             .Row({{"SkillId", "4"}, {"SkillType", "1"}, {"AttackRadius", "100"}})
             .Row({{"SkillId", "5"}, {"SkillType", "0"}, {"AttackRadius", "100"}, {"StartPosition", "2"}})
             .Row({{"SkillId", "6"}, {"SkillType", "15"}, {"AttackRadius", "100"}, {"StartPosition", "3"}})
             .Row({{"SkillId", "7"}, {"SkillType", "0"}, {"AttackRadius", "100"}})  // StartPosition 1
             .Row({{"SkillId", "8"}, {"SkillType", "7"}, {"AttackRadius", "100"}})
             .Row({{"SkillId", "9"}, {"SkillType", "3"}, {"AttackRadius", "100"}})
             .Row({{"SkillId", "10"}, {"SkillType", "3"}, {"AttackRadius", "0"}})
             .Row({{"SkillId", "11"}, {"SkillType", "3"}}));  // AttackRadius -1
    // An aura's time of 30 is raised to 45. The next two lines bound the rule: without IsAura 30
    // stays 30, and an aura's 60 is kept, so it is a lower limit and not a factor.
    EXPECT_EQ(g_GetFightSkill(1, 4)->GetStateTime(), 45);
    EXPECT_EQ(g_GetFightSkill(2, 4)->GetStateTime(), 30);
    EXPECT_EQ(g_GetFightSkill(3, 4)->GetStateTime(), 60);
    // An event level of -1 stands for the skill's own level, here 4, whereas 0 is a real value and
    // stays 0.
    EXPECT_EQ(g_GetFightSkill(1, 4)->GetEventSkillLevel(), 4);
    EXPECT_EQ(g_GetFightSkill(2, 4)->GetEventSkillLevel(), 0);
    // The row names no experience, and the answer is then this very large unsigned number rather
    // than 0.
    EXPECT_EQ(g_GetFightSkill(1, 4)->GetSkillExp(), 0xEFFFFFFFu);

    // Skill 4, of type 1, follows hasTarget both ways. Skills 5 and 9 need the check even without
    // a target, and 6, 7 and 8 do not need it even with one. Skills 10 and 11 share the type of 9
    // but have a radius of 0 and -1, which switches the check off.
    struct Case {
        int id, hasTarget, answer;
    } cases[] = {{4, 0, 0}, {4, 1, 1}, {5, 0, 1}, {6, 1, 0}, {7, 1, 0},
                 {8, 1, 0}, {9, 0, 1}, {10, 1, 0}, {11, 1, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(g_GetFightSkill(c.id, 1)->NeedsRangeCheck(c.hasTarget), c.answer) << c.id << " " << c.hasTarget;
}

// The first argument of GetLaunchDelay is the index of the unit, counted from 0. WaitTime is the
// base, and MslsGenerate chooses how MslsGenerateData is added to it.
TEST_F(SkillFactoryTest, LaunchDelaysByGenerateKind) {
    Load(Table()
             .Row({{"SkillId", "1"}, {"MslsGenerate", "5"}, {"MslsGenerateData", "2"}, {"ChildSkillNum", "5"}})
             .Row({{"SkillId", "2"}, {"MslsGenerate", "5"}, {"MslsGenerateData", "2"}, {"ChildSkillNum", "1"},
                   {"WaitTime", "3"}})
             .Row({{"SkillId", "3"}, {"MslsGenerate", "1"}, {"MslsGenerateData", "4"}, {"WaitTime", "3"}})
             .Row({{"SkillId", "4"}, {"MslsGenerate", "2"}, {"MslsGenerateData", "4"}, {"WaitTime", "3"}})
             .Row({{"SkillId", "5"}, {"MslsGenerate", "3"}, {"MslsGenerateData", "4"}})
             .Row({{"SkillId", "6"}, {"MslsGenerate", "4"}, {"MslsGenerateData", "4"}, {"WaitTime", "10"}})
             .Row({{"SkillId", "7"}, {"MslsGenerate", "9"}, {"MslsGenerateData", "4"}, {"WaitTime", "6"}}));
    const KFightSkill* five = g_GetFightSkill(1, 1);
    // Kind 5 delays a unit by its distance from the middle one. With five units the middle is
    // index 2, so index 0 waits 2 * 2 = 4, index 2 waits 0 and index 4 waits 4 again.
    const int expected[5] = {4, 2, 0, 2, 4};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(five->GetLaunchDelay(i, 1), expected[i]) << i;
    // With a single child there is no distance to count, so each index gets the plain WaitTime of
    // 3, even those past the child count.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(g_GetFightSkill(2, 1)->GetLaunchDelay(i, 1), 3);
    // Kind 1 adds the data once whatever the index, 3 + 4 = 7. Kind 2 below multiplies it by the
    // index, 3 + 2 * 4 = 11. Index 2 is used because index 1 could not tell the two apart.
    EXPECT_EQ(g_GetFightSkill(3, 1)->GetLaunchDelay(2, 1), 7);
    EXPECT_EQ(g_GetFightSkill(4, 1)->GetLaunchDelay(2, 1), 11);
    EXPECT_EQ(g_GetFightSkill(4, 1)->GetGenerateSpread(), 4);
    // Kind 9 is not a known one: the delay falls back to WaitTime alone and the spread to 0.
    EXPECT_EQ(g_GetFightSkill(7, 1)->GetLaunchDelay(2, 1), 6);
    EXPECT_EQ(g_GetFightSkill(7, 1)->GetGenerateSpread(), 0);
    // These answers are random, so only their bounds can be checked, and the rounds repeat the
    // draw to give a wrong bound a chance to show. R(4) yields 0 to 3, which makes the first range
    // 0 + 4 - 2 = 2 up to 3 + 4 - 2 = 5.
    for (int round = 0; round < 20; ++round) {
        const int three = g_GetFightSkill(5, 1)->GetLaunchDelay(1, 1);  // R(4) + 4 - 2
        EXPECT_GE(three, 2);
        EXPECT_LE(three, 5);
        const int four = g_GetFightSkill(6, 1)->GetLaunchDelay(0, 1);  // 10 + R(4)
        EXPECT_GE(four, 10);
        EXPECT_LE(four, 13);
        const int spread = g_GetFightSkill(5, 1)->GetGenerateSpread();  // R(4) + 2
        EXPECT_GE(spread, 2);
        EXPECT_LE(spread, 5);
    }
}

// Table numbers reach the delay arithmetic unfiltered, so a range of zero or less must be left out
// of the random draw, and sums and products must stop at the limits of int instead of wrapping.
TEST_F(SkillFactoryTest, HostileNumbersNeitherDivideByZeroNorOverflow) {
    // The capture has to stand before the table is loaded and the skills are built, or the message
    // checked at the end could be missed.
    skilltest::DebugLogCapture log(Folder());
    Load(Table()
             .Row({{"SkillId", "1"}, {"MslsGenerate", "3"}, {"MslsGenerateData", "0"}, {"WaitTime", "5"}})
             .Row({{"SkillId", "2"}, {"MslsGenerate", "4"}, {"MslsGenerateData", "-8"}, {"WaitTime", "5"}})
             .Row({{"SkillId", "3"}, {"MslsGenerate", "2"}, {"MslsGenerateData", "2147483647"},
                   {"WaitTime", "2147483647"}})
             .Row({{"SkillId", "4"}, {"MslsGenerate", "5"}, {"MslsGenerateData", "-2147483648"},
                   {"ChildSkillNum", "2147483647"}})
             .Row({{"SkillId", "5"}, {"MslsGenerate", "1"}, {"MslsGenerateData", "-2147483648"},
                   {"WaitTime", "-2147483648"}}));
    // A data value of 0 leaves no range to draw from, so only the WaitTime of 5 remains. The -8 of
    // skill 2 ends the same way.
    EXPECT_EQ(g_GetFightSkill(1, 1)->GetLaunchDelay(3, 1), 5);
    EXPECT_EQ(g_GetFightSkill(1, 1)->GetGenerateSpread(), 0);
    EXPECT_EQ(g_GetFightSkill(2, 1)->GetLaunchDelay(0, 1), 5);
    // The exact value would be 2147483647 + 7 * 2147483647, which is held at INT_MAX.
    EXPECT_EQ(g_GetFightSkill(3, 1)->GetLaunchDelay(7, 1), INT_MAX);
    // Kind 5 multiplies a distance of about half the child count by the lowest int, and the
    // product is held at INT_MIN. The next line does the same for a sum of two lowest ints.
    EXPECT_EQ(g_GetFightSkill(4, 1)->GetLaunchDelay(0, 1), INT_MIN);
    EXPECT_EQ(g_GetFightSkill(5, 1)->GetLaunchDelay(0, 1), INT_MIN);
    EXPECT_NE(log.Text().find("Skill 2: MslsGenerateData -8 gives no random range"), std::string::npos);
}

TEST_F(SkillFactoryTest, AutoSkillRowsTopmostWinsAndAutoCastComesFromItsReader) {
    // The header is row 1, so id 9 stands in row 2 and id 5 in rows 3 and 7. Ids 100, 0 and -1
    // have rows too, which shows that they are refused for their value and not for being absent.
    Folder().Write("\\settings\\fightskill\\autoskill.txt",
                   "AutoId\tName\n9\ta\n5\tb\n100\tc\n0\td\n-1\te\n5\tf\n");
    struct Reader : KSkillNeighbours {
        std::vector<std::pair<int, int>> asked;
        KAutoCastSetting* ReadAutoCast(ITabFile* table, int row, int level) override {
            asked.emplace_back(row, level);
            return table ? reinterpret_cast<KAutoCastSetting*>(&marker) : nullptr;
        }
        int marker = 0;
    } reader;
    g_SetSkillNeighbours(&reader);
    Load(Table().Row({{"SkillId", "1"}}));
    EXPECT_EQ(g_FightSkillManager.GetAutoSkillRow(5), 3);
    EXPECT_EQ(g_FightSkillManager.GetAutoSkillRow(9), 2);
    EXPECT_EQ(g_FightSkillManager.GetAutoSkillRow(100), 0);
    EXPECT_EQ(g_FightSkillManager.GetAutoSkillRow(0), 0);

    EXPECT_EQ(g_FightSkillManager.GetAutoCast(5, 2), reinterpret_cast<KAutoCastSetting*>(&reader.marker));
    EXPECT_EQ(g_FightSkillManager.GetAutoCast(5, 2), reinterpret_cast<KAutoCastSetting*>(&reader.marker));
    EXPECT_EQ(g_FightSkillManager.GetAutoCast(7, 1), nullptr);  // no row
    // Ids 0 and 100 and levels 0 and 65 are just out of range. They must be refused before the
    // reader is called, which the single entry in asked confirms.
    for (auto [id, level] : {std::pair{0, 1}, {100, 1}, {5, 0}, {5, 65}})
        EXPECT_EQ(g_FightSkillManager.GetAutoCast(id, level), nullptr);
    EXPECT_EQ(reader.asked, (std::vector<std::pair<int, int>>{{3, 2}}));  // read once, then cached
    // The order matters: the cached setting goes back through the reader, so Clear must run while
    // the reader is still registered. The reader is a local object and has to be withdrawn before
    // the test returns.
    g_FightSkillManager.Clear();  // frees through the reader
    g_SetSkillNeighbours(nullptr);
}

// An enchant collection of one item with the given properties.
std::unique_ptr<KFightSkillEnchant> Enchant(std::vector<std::pair<int, KEnchantProperty>> properties) {
    // The properties are set before the item is moved, because the collection owns it from AddItem
    // on.
    auto item = std::make_unique<KEnchantSkillItem>(1, "item", 0);
    for (const auto& [id, p] : properties) item->SetProperty(id, p);
    auto enchant = std::make_unique<KFightSkillEnchant>(0, 0, "set");
    enchant->AddItem(1, std::move(item));
    return enchant;
}

// Fills the pairs from the front, one for each value of an attribute. Kind 1 adds, kind 2 adds a
// percentage and kind 3 replaces. Pairs not given keep their initial state, and the list may not
// be longer than the pair array.
KEnchantProperty Property(std::initializer_list<std::pair<int, int>> pairs) {
    KEnchantProperty p;
    int k = 0;
    for (auto [kind, value] : pairs) {
        p.pair[k].nKind = kind;
        p.pair[k].nValue = value;
        ++k;
    }
    return p;
}

// Covers each way an enchantment can meet a level: attributes the level has and lacks, all three
// kinds, and the lists into which the results are sorted. The plain object of the same id and
// level is read beside it to show that it keeps its own values.
TEST_F(SkillFactoryTest, EnchantmentsChangeTheirOwnCopyOfTheLevel) {
    Load(Table().Row({{"SkillId", "7"},
                      {"SkillName", "Bolt"},
                      {"IsAura", "1"},
                      {"StateTime", "30"},
                      {"LvlSetScript", skilltest::kLevelScriptName},
                      {"LvlSetting1", "skill_cost_v"},
                      {"LvlData1", "100"},
                      {"LvlSetting2", "missile_range"},
                      {"LvlData2", "5,7,9"},
                      {"LvlSetting3", "poisondamage_v"},
                      {"LvlData3", "5,8,0"},
                      {"LvlSetting4", "skill_param2_v"},
                      {"LvlData4", "3,4"},
                      {"LvlSetting5", "firedamage_v"},
                      {"LvlData5", "10,20,30"},
                      {"LvlSetting6", "lifemax_v"},
                      {"LvlData6", "50"}}));
    const int cost = MA_SKILL_COST_V;
    const int fire = MA_FIREDAMAGE_V;
    const int attackRating = MA_ATTACKRATING_V;
    const int cold = MA_COLDDAMAGE_V;
    const int speed = MA_MISSLE_SPEED_V;
    const int confuse = KMagicAttribTable::GetId("state_confuse_attack");
    // The position of a pair is the position of the value it changes. For fire, {3, 99} acts on
    // the first value, {3, 0} on the second and {2, 50} on the third.
    auto enchant = Enchant({
        {cost, Property({{1, 10}, {0, 0}, {0, 0}})},
        {fire, Property({{3, 99}, {3, 0}, {2, 50}})},
        {attackRating, Property({{2, 50}})},              // percent alone, absent from the level
        {cold, Property({{1, 4}, {1, 6}})},               // add, absent from the level
        {speed, Property({{3, 12}})},                     // replace, absent from the level
        {confuse, Property({{1, 3}})},                    // state-attack class
    });
    // A second item adds to the same records.
    auto second = std::make_unique<KEnchantSkillItem>(2, "second", 0);
    // The cost now has 10 to add from the first item and 50 percent from this one. The percentage
    // is taken of the level's 100 and not of 110, which would give 165 instead of 160.
    second->SetProperty(cost, Property({{2, 50}}));
    enchant->AddItem(2, std::move(second));

    KFightSkill* plain = g_GetFightSkill(7, 1);
    // The collection must be complete by now, since the enchanted object is built on this first
    // request and later ones return it as it is.
    KFightSkill* enchanted = g_GetFightSkill(7, 1, enchant.get());
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(enchanted, nullptr);
    ASSERT_NE(enchanted, plain);
    // This also justifies the static_casts to KEnchantSkill further down.
    ASSERT_NE(dynamic_cast<KEnchantSkill*>(enchanted), nullptr);

    EXPECT_EQ(enchanted->GetCostValue(), 160);  // 100 + 100 * 50 / 100 + 10
    EXPECT_EQ(plain->GetCostValue(), 100);      // the shared plain object is untouched
    EXPECT_EQ(enchanted->GetFireDamage().nValue[0], 99);  // replaced
    EXPECT_EQ(enchanted->GetFireDamage().nValue[1], 20);  // a replacement 0 never overwrites
    EXPECT_EQ(enchanted->GetFireDamage().nValue[2], 45);  // 30 + 30 * 50 / 100
    EXPECT_EQ(enchanted->GetAttackRatingV(), 0);           // a percent of nothing adds nothing
    EXPECT_EQ(enchanted->GetAllAttribs().count(attackRating), 0u);
    EXPECT_EQ(enchanted->GetAllAttribs().at(cold).nValue[1], 6);  // an add enters as it is
    EXPECT_EQ(enchanted->GetColdDamage().nValue[0], 0);           // slot of the plain level
    // GetColdDamage keeps answering from the plain level, so the enchanted cold value has to be
    // read through this separate getter.
    EXPECT_EQ(static_cast<KEnchantSkill*>(enchanted)->GetEnchantColdDamage().nValue[0], 4);
    EXPECT_EQ(enchanted->GetMissileSpeed(), 12);
    // The three values of missile_range, 5, 7 and 9, each feed a getter of their own.
    EXPECT_EQ(enchanted->GetMissileRange(), 5);
    EXPECT_EQ(enchanted->GetMissileRange2(), 7);
    EXPECT_EQ(enchanted->GetMissileDamageRange(), 9);
    const KMagicAttrib poison = enchanted->GetPoisonDamage();
    EXPECT_EQ(poison.nValue[0], 5);
    EXPECT_EQ(poison.nValue[1], 8);
    // The third value is the product of the first two, 5 * 8 = 40, filled in on the enchanted copy
    // alone. The plain object still holds the 0 of the table.
    EXPECT_EQ(poison.nValue[2], 40);
    EXPECT_EQ(plain->GetPoisonDamage().nValue[2], 0);
    EXPECT_EQ(enchanted->GetParam2(), 4);       // the second value of skill_param2_v, as the plain level
    EXPECT_EQ(plain->GetParam2(), 4);
    EXPECT_EQ(enchanted->GetStateTime(), 45);   // not in the final map: the plain answer
    ASSERT_EQ(enchanted->GetStateAttackAttribs().size(), 1u);
    EXPECT_EQ(enchanted->GetStateAttackAttribs()[0].nAttribType, 1049);
    EXPECT_EQ(enchanted->GetStateAttackAttribs()[0].nValue[0], 3);
    const auto& missiles = static_cast<KEnchantSkill*>(enchanted)->GetEnchantMissileAttribs();
    EXPECT_EQ(missiles.size(), 2u);  // missile_range and missle_speed_v
    // Cost, fire, poison, cold and the missile attributes have places of their own, so only
    // lifemax_v is left for this list.
    const auto& other = static_cast<KEnchantSkill*>(enchanted)->GetEnchantOtherAttribs();
    ASSERT_EQ(other.size(), 1u);
    EXPECT_EQ(other[0].nAttribType, KMagicAttribTable::GetId("lifemax_v"));

    // The same pair with another collection gives the object built first.
    auto other_enchant = Enchant({{cost, Property({{1, 1000}})}});
    // The lookup sees that a collection is given but not which one, so the cost of 1000 has no
    // effect until the manager is cleared.
    EXPECT_EQ(g_GetFightSkill(7, 1, other_enchant.get()), enchanted);

    // After the manager is cleared, the enchantment is gone and a new one applies.
    g_FightSkillManager.Init();
    // The pointers plain and enchanted belong to the time before Init and are not used again. The
    // new object starts from the level's 100 and adds 1000.
    KFightSkill* again = g_GetFightSkill(7, 1, other_enchant.get());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetCostValue(), 1100);
    EXPECT_EQ(g_GetFightSkill(7, 1)->GetCostValue(), 100);
    EXPECT_EQ(g_GetFightSkill(8, 1, other_enchant.get()), nullptr);
}

}  // namespace

namespace {

// Characters reach skills through the module slot and not through the factory. Skill 3 has a row
// with a different number in nearly every cell, so that a mixed-up field shows; skill 8 has none
// and gives the fallback answers.
TEST_F(SkillFactoryTest, CharactersReadTheirSkillsThroughTheSkillsSlot) {
    skilltest::LoadSkills(Folder(), Table()
                                        .Row({{"SkillId", "3"}, {"AttackRadius", "250"}, {"CastActionId", "7"},
                                              {"IsPhysical", "1"}, {"IsAura", "1"}, {"Param1", "11"},
                                              {"Param2", "12"}, {"ChildSkillId", "4"}, {"ChildSkillNum", "5"},
                                              {"SkillType", "2"}, {"MslsGenerate", "2"},
                                              {"MslsGenerateData", "3"}, {"WaitTime", "1"}})
                                        .Text());
    ISkillModule& skills = *g_Modules.skills;
    KNpc& npc = g_Npc[1];
    // The character's own range differs from the skill's 250, which makes it visible which of the
    // two was returned.
    npc.m_nAttackRange = 99;
    EXPECT_EQ(skills.GetSkillRange(npc.m_nAttackRange, 3, 2), 250);
    EXPECT_EQ(skills.GetSkillRange(npc.m_nAttackRange, 8, 2), 99);  // unknown skill: the range stays
    EXPECT_EQ(skills.GetCastActionId(3, 1), 7);
    EXPECT_EQ(skills.GetCastActionId(8, 1), 4);
    EXPECT_EQ(skills.IsPhysical(3, 1), 1);
    EXPECT_EQ(skills.IsAura(3), 1);
    EXPECT_EQ(skills.IsAura(8), 0);
    // The argument matters for the launch delay, where it is the unit index: kind 2 gives 1 + 2 *
    // 3 = 7. The last entry, 99, is no known question and is answered with 0.
    struct Case {
        int what, arg, value;
    } cases[] = {{npc_skill_param1, 0, 11},    {npc_skill_param2, 0, 12},       {npc_skill_child_id, 0, 4},
                 {npc_skill_child_num, 0, 5},  {npc_skill_launch_delay, 2, 7},  {npc_skill_type, 0, 2},
                 {npc_skill_rush_state, 0, 0}, {99, 0, 0}};
    for (const Case& c : cases) EXPECT_EQ(skills.GetSkillValue(npc, 3, 1, c.what, c.arg), c.value) << c.what;
    EXPECT_EQ(skills.GetSkillValue(npc, 8, 1, npc_skill_param1, 0), 0);
    EXPECT_EQ(skills.GetSkillLevel(npc, 3), 0);  // no skill list yet: nothing is learnt
}

}  // namespace
