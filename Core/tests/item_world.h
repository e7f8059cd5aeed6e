// A small item world for the item tests: property tables built from rows of
// named cells (a sword, a helm, a ring, a gold-suite armour, a potion, a
// script item, random magic attributes and upgrade rows), the generator's
// and class scripts' answers from a stand-in, attribute descriptions, and
// the item set started on that bank.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/KTabFile.h"
#include "item/KItem.h"
#include "item/KItemSet.h"
#include "item/KItemTables.h"
#include "skill/KMagicAttrib.h"
#include "skill_test_tables.h"
#include "support/WorldFixture.h"

namespace itemtest {

using skilltest::Table;

// Fills a table from table text as the bank's loading would from a file.
inline void Fill(KBasicPropertyTable& table, const std::string& text) {
    auto* tab = static_cast<KTabFileImpl*>(g_CreateTabFile());
    ASSERT_TRUE(tab->LoadBuffer(text.data(), text.size()));
    table.LoadFrom(tab);
    tab->Release();
}

// The generator script's answers: counts from GetLevelRANum, the luck
// threshold, levels 1..10 for every attribute; class scripts give a power
// and a colour, and InitGenInfo a table of numbers.
struct FakeScripts : IItemScripts {
    // Equal bounds leave no choice in the number of attributes, and a test that needs a range or
    // another threshold sets these fields on the fixture's object.
    int countLo = 2, countHi = 2, threshold = 0;
    // Set to false, this makes the three generator calls report failure, although they still write
    // their numbers. The class script calls do not look at it.
    bool generator = true;
    int power = 777;
    uint32_t color = 0xFF0000;
    // The nine entries not listed are 0.
    int32_t genInfo[12] = {5, 0, 7};
    bool GetLevelRANum(int, int, int* x, int* y) override {
        *x = countLo, *y = countHi;
        return generator;
    }
    bool CalcLuckyDecide(int, int, int* t) override {
        *t = threshold;
        return generator;
    }
    bool GetRandMATLevel(int, int, int* x, int* y) override {
        *x = 10, *y = 1;  // out of order on purpose
        return generator;
    }
    // Answers yes for any id, so every class counts as having a script.
    bool HasClassScript(uint32_t) override { return true; }
    bool InitGenInfo(uint32_t, int, int32_t params[12]) override {
        for (int i = 0; i < 12; ++i) params[i] = genInfo[i];
        return true;
    }
    bool CalcValueInfo(uint32_t, int, int* p, uint32_t* c) override {
        *p = power, *c = color;
        return true;
    }
};

inline int Id(const char* name) { return KMagicAttribTable::GetId(name); }

// The sword: {1, 1, 1, level 0}: durability 100..300, damage 10..20 /
// 5..8, accuracy 10..30 at BasicProp6; level 10 and group 0; three enhance
// entries needing 3, 5 and 6 levels, one strengthen entry needing 1.
inline Table::Cells SwordRow() {
    // The row has Level 0, yet the sword is added with level 10 by default and is found.
    // BasicProp3 to BasicProp5 are left out, so the accuracy lands at index 5 of the item's base
    // attributes, with empty entries before it.
    return {{"Name", "Ki\xD5m"}, {"Genre", "1"}, {"DetailType", "1"}, {"ParticularType", "1"}, {"Level", "0"},
            {"Icon", "sword"}, {"Intro", "Thanh ki\xD5m"}, {"Price", "1000"}, {"ItemValue", "50"},
            {"ItemWeight", "3"}, {"Category", "13"},
            {"BasicProp1Type", "durability_v"}, {"BasicProp1PA1Min", "100"}, {"BasicProp1PA1Max", "300"},
            {"BasicProp2Type", "physicsdamage_v"}, {"BasicProp2PA1Min", "10"}, {"BasicProp2PA1Max", "20"},
            {"BasicProp2PA2Min", "5"}, {"BasicProp2PA2Max", "8"},
            {"BasicProp6Type", "attackrating_v"}, {"BasicProp6PA1Min", "10"}, {"BasicProp6PA1Max", "30"},
            {"ReqProp1Type", "5"}, {"ReqProp1Value", "10"},
            {"Enh1Times", "3"}, {"EnhMA1Name", "colddamage_v"}, {"EnhMA1PA1Min", "1"}, {"EnhMA1PA1Max", "5"},
            {"Enh2Times", "5"}, {"EnhMA2Name", "firedamage_v"}, {"EnhMA2PA1Min", "2"}, {"EnhMA2PA1Max", "2"},
            {"Enh3Times", "6"}, {"EnhMA3Name", "lightingdamage_v"}, {"EnhMA3PA1Min", "1"}, {"EnhMA3PA1Max", "1"},
            {"Str1Times", "1"}, {"StrMA1Name", "poisondamage_v"}, {"StrMA1PA1Min", "3"}, {"StrMA1PA1Max", "6"}};
}

// Writes the cells in the order of the header in SetUp: name, level, weight, then the three MAxWar
// cells, of which the last two are 1. The ranges text must bring six cells, a minimum and a
// maximum for each of three values. The line break is left to the caller.
inline std::string MagicRow(const char* name, int level, int weight, int mult1, const char* ranges) {
    return std::string(name) + "\t" + std::to_string(level) + "\t" + std::to_string(weight) + "\t" +
           std::to_string(mult1) + "\t1\t1\t" + ranges;
}

// "#d1" is replaced by the value and the sign after it picks the form: in the sword's tip "#d1-"
// gives a plain 12 and "#d1+" gives +27.
constexpr const char* kDescIni =
    "[Descript]\n"
    "physicsdamage_v=S\xB8t th\xAD\xACng: #d1-\n"
    "attackrating_v=Ch\xDD""nh x\xB8""c: #d1+\n"
    "colddamage_v=B\xB9ng s\xB8t: #d1-\n"
    "firedamage_v=H\xE9""a s\xB8t: #d1-\n"
    "lightingdamage_v=L\xF4i s\xB8t: #d1-\n"
    "poisondamage_v=\xA7\xE9""c s\xB8t: #d1-\n";

class ItemWorld : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        // Hands over the address of a fixture member, so tests can change the answers later
        // through the same object.
        g_SetItemScripts(&scripts);
        auto bank = std::make_unique<KItemPropertyBank>();
        KItemPropertyBank& b = *bank;
        // The tables are filled by hand and not through Load, so the version has to be set here.
        b.SetVersion(1);
        Table melee;
        melee.Row(SwordRow());
        // Two rows share ParticularType 2 and differ in Level, 0 and 3. Their names and the Series
        // of the first let a test tell which one a lookup chose.
        melee.Row({{"Name", "Level-0 blade"}, {"Genre", "1"}, {"DetailType", "1"}, {"ParticularType", "2"},
                   {"Level", "0"}, {"Series", "3"}});
        melee.Row({{"Name", "Level-3 blade"}, {"Genre", "1"}, {"DetailType", "1"}, {"ParticularType", "2"},
                   {"Level", "3"}});
        melee.Row({{"Name", "Group 4 blade"}, {"Genre", "1"}, {"DetailType", "1"}, {"ParticularType", "3"},
                   {"Level", "0"}, {"ReqProp2Type", "7"}, {"ReqProp2Value", "4"}});
        // The general tables are indexed by detail type less one: 0 for type 1, 7 for the helm's
        // type 8 and 3 for the ring's type 4.
        Fill(b.m_General[0], melee.Text());
        Table helm;
        helm.Row({{"Name", "M\xE0"}, {"Genre", "1"}, {"DetailType", "8"}, {"ParticularType", "1"}, {"Level", "1"},
                  {"Icon", "helm"}, {"BindType", "1"}});
        Fill(b.m_General[7], helm.Text());
        Table ring;
        ring.Row({{"Name", "Nh\xDEn"}, {"Genre", "1"}, {"DetailType", "4"}, {"ParticularType", "1"}, {"Level", "1"},
                  {"Icon", "ring"}, {"Intro", "Nh\xDEn b\xB9""c"}, {"Price", "300"}, {"Valuable", "1"},
                  {"ReqProp1Type", "9"}, {"ReqProp1Value", "25"}, {"ReqProp2Type", "8"}, {"ReqProp2Value", "1"},
                  {"BasicProp1Type", "durability_v"}, {"BasicProp1PA1Min", "50"}, {"BasicProp1PA1Max", "50"}});
        Fill(b.m_General[3], ring.Text());
        Table gold;
        // SuiteID 7 ties this armour to the suite row below; the two numbers must stay equal.
        gold.Row({{"Name", "Gold armour"}, {"Genre", "3"}, {"DetailType", "3"}, {"ParticularType", "1"},
                  {"Level", "1"}, {"SuiteID", "7"}, {"Icon", "garmor"}});
        Fill(b.m_GoldEquip, gold.Text());
        Table goldInfo;
        goldInfo.Row({{"SuiteID", "7"}, {"SuiteNum1", "2"}, {"SuiteMA1Name", "firedamage_v"}, {"SuiteMA1PA1", "9"},
                      {"Name", "Gold suite"}});
        Fill(b.m_GoldInfo, goldInfo.Text());
        Table medicine;
        medicine.Row({{"Name", "Thu\xE8""c"}, {"Genre", "6"}, {"DetailType", "1"}, {"ParticularType", "1"},
                      {"Level", "1"}, {"Icon", "potion"}, {"Intro", "H\xE5""i m\xB8""u"}, {"ItemWeight", "3"},
                      {"Price", "20"}, {"Stack", "10"}, {"MagicName1", "physicsdamage_v"}, {"Value1", "100"},
                      {"Time1", "36"}});
        Fill(b.m_Medicine, medicine.Text());
        Table script;
        script.Row({{"Name", "Scroll"}, {"Genre", "7"}, {"DetailType", "1"}, {"ParticularType", "1"}, {"Level", "1"},
                    {"ClassName", "Scroll"}, {"ExtParam1", "11"}, {"ExtParam6", "66"}});
        Fill(b.m_ScriptItem, script.Text());
        // The column order must match what MagicRow writes, because cells are matched to the
        // header by position.
        std::string magic = "MagicName\tLevel\tMeleeWeapon\tMA1War\tMA2War\tMA3War\tMA1Min\tMA1Max\tMA2Min\tMA2Max\tMA3Min\tMA3Max\n";
        magic += MagicRow("colddamage_v", 1, 5, 2, "1\t10\t0\t0\t0\t0") + "\n";
        magic += MagicRow("colddamage_v", 2, 5, 1, "1\t10\t0\t0\t0\t0") + "\n";
        // The first value has equal bounds, 5 and 5, so it cannot vary; the second ranges over
        // 1..3.
        magic += MagicRow("firedamage_v", 1, 5, 1, "5\t5\t1\t3\t0\t0") + "\n";
        magic += MagicRow("lightingdamage_v", 10, 5, 1, "1\t4\t0\t0\t0\t0") + "\n";
        magic += MagicRow("poisondamage_v", 1, 1, 1, "1\t4\t0\t0\t0\t0") + "\n";
        Fill(b.m_MagicAttrib, magic);
        Table enhance;
        // The three rows belong to one EnhId, and their MagicNo values 1, 2 and 4 leave a gap at
        // 3. The first row alone has a Desc, the text that opens the cyan upgrade line in the tip.
        enhance.Row({{"EnhId", "2"}, {"MagicNo", "1"}, {"MagicName", "attackrating_v"}, {"EnhTimes1", "1"},
                     {"EnhTimes2", "2"}, {"EnhTimes3", "4"}, {"Desc", "C\xED""i "}});
        enhance.Row({{"EnhId", "2"}, {"MagicNo", "2"}, {"MagicName", "requirelevel"}, {"EnhTimes1", "10"},
                     {"EnhTimes2", "10"}, {"EnhTimes3", "10"}});
        enhance.Row({{"EnhId", "2"}, {"MagicNo", "4"}, {"MagicName", "physicsdamage_v"}, {"EnhTimes1", "100"}});
        Fill(b.m_Enhance, enhance.Text());
        // Both indexes are made from rows, so they have to come after the last Fill; rows added
        // later would be missing from them.
        b.BuildRandomLevelIndex();
        b.BuildSuiteIndexes();
        // Taken before the move below, which empties the unique_ptr. The bank itself stays at the
        // same address, now owned by the item set.
        bank_ = bank.get();
        ASSERT_TRUE(g_ItemSet.InitWith(std::move(bank)));
        // The file must be in the test folder before LoadDescriptions reads it.
        Folder().Write("\\settings\\MagicDesc.Ini", kDescIni);
        KMagicAttribTable::LoadDescriptions();
    }
    // Undoes the set-up in reverse: the descriptions go first, then the base fixture.
    void TearDown() override {
        KMagicAttribTable::ReleaseDescriptions();
        WorldFixture::TearDown();
    }

    // Valid after SetUp has passed, and for as long as the item set keeps the bank.
    KItemPropertyBank& Bank() { return *bank_; }
    // A sword of the given seed through the item set (lucky 0: no random
    // attributes unless given).
    KItem& Sword(uint32_t seed, const int32_t* genParams = nullptr, const uint8_t* rolls = nullptr,
                 int enhancement = 0, int level = 10) {
        // The -2 stands where a durability can be given and asks for a fresh item: with seed 12345
        // the sword starts at 174 of 174.
        const int index = g_ItemSet.Add(1, 1, 1, level, 0, enhancement, 0, 0, genParams, rolls, 1, seed, -2, nullptr);
        EXPECT_GT(index, 0);
        // If Add failed, the test is already marked as failed, and entry 0 keeps the returned
        // reference valid instead of indexing with a bad number.
        return g_Item[index > 0 ? index : 0];
    }

    FakeScripts scripts;

private:
    KItemPropertyBank* bank_ = nullptr;
};

}  // namespace itemtest
