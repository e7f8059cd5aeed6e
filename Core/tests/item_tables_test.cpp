// Reading the item property tables: file paths of a version, header-only
// files, defaults and narrow fields, keys and duplicate rows, the column
// sets of each row kind, and a bank whose files stop part way.
#include "item_world.h"

namespace itemtest {
namespace {

using ItemTables = WorldFixture;

TEST_F(ItemTables, AVersionReadsItsThreeDigitFolderAndAHeaderOnlyFileLoadsEmpty) {
    // The version number is padded to three digits in the path, so version 1 is looked up under
    // \001\.
    Folder().Write("\\settings\\item\\001\\other\\medicine.txt",
                   "Name\tGenre\tDetailType\tParticularType\tLevel\nPotion\t6\t1\t1\t1\n");
    KBPT_Medicine table;
    EXPECT_EQ(table.Load(2), 0);
    EXPECT_EQ(table.Load(1), 1);
    EXPECT_EQ(table.RowCount(), 1);
    ASSERT_NE(table.Find({6, 1, 1, 1}), nullptr);
    EXPECT_STREQ(table.Find({6, 1, 1, 1})->Name, "Potion");

    // The second file replaces the first and has a header without rows. Load still returns 1 and
    // the potion is gone: a load replaces the earlier rows instead of adding to them.
    Folder().Write("\\settings\\item\\001\\other\\medicine.txt", "Name\tGenre\n");
    EXPECT_EQ(table.Load(1), 1);
    EXPECT_EQ(table.RowCount(), 0);
    EXPECT_TRUE(table.Rows().empty());
}

TEST_F(ItemTables, ItemRowDefaultsNarrowFieldsAndCutTexts) {
    KBPT_Equipment armor("equip\\general\\armor");
    const std::string longName(80, 'n');
    // The first two rows share the key {1, 3, 1, 1}. The first has an overlong name, numbers too
    // big for a byte and empty cells; the third has tabs alone.
    Fill(armor,
         "Name\tGenre\tDetailType\tParticularType\tLevel\tWidth\tHeight\tSeries\tBasicProp1Type\tBindType\n" +
             longName + "\t1\t3\t1\t1\t300\t\t\tno_such_attribute\t257\n"
             "Second\t1\t3\t1\t1\t2\t2\t4\tdurability_v\t1\n"
             "\t\t\t\t\t\t\t\t\t\n");
    EXPECT_EQ(armor.RowCount(), 3);
    const KBASICPROP_EQUIPMENT* first = armor.RowAt(0);
    EXPECT_EQ(std::string(first->Name), std::string(63, 'n'));
    EXPECT_EQ(first->Width, 44);  // the low byte of 300
    // An empty cell takes the field's own default, which is 1 for Height but -1 for Series.
    EXPECT_EQ(first->Height, 1);
    EXPECT_EQ(first->Series, -1);
    // 257 is 256 + 1, so its low byte leaves 1.
    EXPECT_EQ(first->BindType, 1);
    // An attribute name that is not known leaves the type 0, and the row is still kept.
    EXPECT_EQ(first->BasicProp[0].Type, 0);
    EXPECT_EQ(first->Str[0].Type, 0);
    EXPECT_EQ(first->Str[1].Times, 0);
    // The later row of a key wins; an empty row is entered under {0, 0, 0, 0}.
    const KBASICPROP_EQUIPMENT* found = armor.Find({1, 3, 1, 1});
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->Name, "Second");
    EXPECT_EQ(found->BasicProp[0].Type, kDurabilityAttrib);
    EXPECT_NE(armor.Find({0, 0, 0, 0}), nullptr);
}

TEST_F(ItemTables, EachRowKindReadsItsOwnColumns) {
    // The three tables get the same text below and differ in the extension kind given here, so
    // differing ExtParam values come from that kind alone.
    KBPT_Other skill("other\\skillitem", EXT_SKILL_ITEM), task("other\\taskquest", EXT_NONE),
        script("other\\scriptitem", EXT_SCRIPT_ITEM);
    const std::string other = "Genre\tDetailType\tParticularType\tLevel\tSkillID\tExtParam1\tExtParam6\tStack\n"
                              "8\t1\t1\t1\t42\t5\t6\t\n";
    Fill(skill, other);
    Fill(task, other);
    Fill(script, other);
    // The skill kind takes its first parameter from SkillID (42) and not from ExtParam1 (5).
    EXPECT_EQ(skill.RowAt(0)->ExtParam[0], 42);
    EXPECT_EQ(skill.RowAt(0)->ExtParam[1], 1);  // SkillLevel's default
    EXPECT_EQ(skill.RowAt(0)->Stack, 1);
    // With EXT_NONE the filled SkillID and ExtParam cells are ignored and all six parameters stay
    // 0.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(task.RowAt(0)->ExtParam[i], 0);
    EXPECT_EQ(script.RowAt(0)->ExtParam[0], 5);
    EXPECT_EQ(script.RowAt(0)->ExtParam[5], 6);

    KBPT_MagicAttrib magic;
    Fill(magic, "MagicName\tLevel\tMeleeWeapon\tMeleeWeapon2\tMantle3\tMA1War\tMA1Min\n"
                "firedamage_v\t3\t1\t0\t9\t4\t\n");
    // The key holds the attribute's numeric id, so the name in the text must be turned into an id
    // before the lookup.
    const KBASICPROP_MAGICATTRIB* m = magic.Find({KMagicAttribTable::GetId("firedamage_v"), 3});
    ASSERT_NE(m, nullptr);
    // MeleeWeapon is 1 and MeleeWeapon2 is 0: groups 0 and 1 both show the 1, while group 2 shows
    // the 0.
    EXPECT_EQ(m->Group[0].Weight[0], 1);
    EXPECT_EQ(m->Group[1].Weight[0], 1);
    EXPECT_EQ(m->Group[2].Weight[0], 0);
    EXPECT_EQ(m->Group[3].Weight[15], 9);  // the mantle is detail type 16
    // MA1War (4) reaches group 1; group 2 has no such column here and reads -1.
    EXPECT_EQ(m->Group[1].Multiplier[0], 4);
    EXPECT_EQ(m->Group[2].Multiplier[0], -1);
    // -1 stands for "not given", both for the empty MA1Min cell and for the missing Series column.
    EXPECT_EQ(m->MA[0], -1);
    EXPECT_EQ(m->Series, -1);

    KBPT_EnhanceAttrib enhance;
    Fill(enhance, "EnhId\tMagicNo\tEnhTimes16\tDesc\n3\t2\t16\tUp\n");
    ASSERT_NE(enhance.Find({3, 2}), nullptr);
    EXPECT_EQ(enhance.Find({3, 2})->EnhTimes[15], 16);

    KBPT_SuiteInfo info("equip\\goldinfo");
    Fill(info, "SuiteID\tEffectMale\tSuiteCount\tHead\tBook\n5\t70000\t300\tH\tB\n");
    ASSERT_NE(info.Find(5), nullptr);
    // 70000 keeps its low 16 bits, 4464, and the 300 below keeps its low byte, 44.
    EXPECT_EQ(info.Find(5)->EffectMale, 70000 & 0xFFFF);
    EXPECT_EQ(info.Find(5)->SuiteCount, 300 & 0xFF);
    EXPECT_STREQ(info.Find(5)->PartText[12], "B");

    KBPT_EquipEffect effect;
    Fill(effect, "Genre\tWeapon\n1\t10\n1\t20\n");
    ASSERT_NE(effect.Find(1), nullptr);
    EXPECT_EQ(effect.Find(1)->Weapon, 10);  // the first row of a genre stays
}

TEST_F(ItemTables, ABankStopsAtItsFirstMissingFileAndLeavesTheRestEmpty) {
    const std::string head = "Name\tGenre\tDetailType\tParticularType\tLevel\n";
    // The names stand in detail type order, starting at 1: armor is third and has type 3, mantle
    // is sixteenth and has type 16.
    static const char* const kGeneral[17] = {"meleeweapon", "rangeweapon", "armor",  "ring",  "amulet", "boots",
                                             "belt",        "helm",        "cuff",   "pendant", "horse", "mask",
                                             "book",        "zhen",        "signet", "mantle", "chop"};
    for (const char* name : kGeneral) Folder().Write(std::string("\\settings\\item\\001\\equip\\general\\") + name + ".txt", head);
    // Overwrites the header-only file that the loop wrote, so that one general table has a row to
    // find.
    Folder().Write("\\settings\\item\\001\\equip\\general\\armor.txt", head + "Armour\t1\t3\t1\t1\n");
    Folder().Write("\\settings\\item\\001\\equip\\greenequip.txt", head);
    // This file is valid, but the load stops before it, which the null result for {6, 1, 1, 1}
    // shows.
    Folder().Write("\\settings\\item\\001\\other\\medicine.txt", head + "Potion\t6\t1\t1\t1\n");
    KItemPropertyBank bank;
    EXPECT_EQ(bank.Load(1), 0);  // goldequip is missing
    EXPECT_EQ(bank.GetVersion(), 1);
    // Rows read before the stop stay in the bank and can be found, although Load returned 0.
    EXPECT_NE(g_FindPropertyRow(bank, {1, 3, 1, 1}), nullptr);
    EXPECT_EQ(g_FindPropertyRow(bank, {6, 1, 1, 1}), nullptr);
    // Arguments in range give an empty list, not null; the three calls below each push one
    // argument out of range and get null.
    EXPECT_EQ(bank.GetCandidates(1, 0, 1)->size(), 0u);
    EXPECT_EQ(bank.GetCandidates(19, 0, 1), nullptr);
    EXPECT_EQ(bank.GetCandidates(1, 4, 1), nullptr);
    EXPECT_EQ(bank.GetCandidates(1, 0, 11), nullptr);
}

}  // namespace
}  // namespace itemtest
