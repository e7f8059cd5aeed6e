// The skill table and the level records built from it: columns, level
// scripts, the setters that carry attributes into the record, the sorting of
// attributes, and rows and values the reader must survive.
#include <gtest/gtest.h>

#include <climits>

#include "core/CoreConsole.h"
#include "skill/KFightSkill.h"
#include "skill_test_tables.h"
#include "support/WorldFixture.h"

namespace {

using skilltest::Table;

// Builds skill tables as text, loads them into the global g_FightSkillManager and checks the
// settings, level records and attributes that come out. Load hands the table and optional scripts,
// as pairs of path and text, to skilltest::LoadSkills, which starts the manager anew, so skills of
// an earlier table are gone afterwards. The tests then ask the manager by skill id and level, or
// go through g_GetFightSkill for the values a skill derives from its record.
class SkillTablesTest : public WorldFixture {
protected:
    void Load(const Table& table, std::vector<std::pair<std::string, std::string>> scripts = {}) {
        skilltest::LoadSkills(Folder(), table.Text(), std::move(scripts));
    }
};

// A skill whose level script sets many kinds of attribute.
Table ScriptedSkill() {
    // The order of the LvlSetting and LvlData pairs matters. Pair 7 repeats the name of pair 1 to
    // show which one wins, and pair 8 has an unknown name that must not stop the ones after it.
    // Pair 14 has data that ends the list, so pair 15 is there only to prove that it is not
    // reached. CostValue is 99 so that a cost taken from the column would stand out.
    return Table().Row({{"SkillId", "7"},
                        {"SkillName", "Fire palm"},
                        {"MaxLevel", "20"},
                        {"CostValue", "99"},
                        {"TimePerCast", "20"},
                        {"LvlSetScript", "\\Script\\Skill\\LEVEL.lua"},
                        {"LvlSetting1", "skill_cost_v"},
                        {"LvlData1", "10+2"},
                        {"LvlSetting2", "missile_range"},
                        {"LvlData2", "5,7,9"},
                        {"LvlSetting3", "skill_param2_v"},
                        {"LvlData3", "3,4"},
                        {"LvlSetting4", "skill_appendskill"},
                        {"LvlData4", "100,2"},
                        {"LvlSetting5", "skill_appendskill2"},
                        {"LvlData5", "101,3"},
                        {"LvlSetting6", "firedamage_v"},
                        {"LvlData6", "0+5"},
                        {"LvlSetting7", "skill_cost_v"},
                        {"LvlData7", "1"},
                        {"LvlSetting8", "no_such_attribute"},
                        {"LvlData8", "1"},
                        {"LvlSetting9", "skill_flyevent"},
                        {"LvlData9", "12,30"},
                        {"LvlSetting10", "state_confuse_attack"},
                        {"LvlData10", "7"},
                        {"LvlSetting11", "skill_desc"},
                        {"LvlData11", "Burns"},
                        {"LvlSetting12", "lifemax_v"},
                        {"LvlData12", "0+10"},
                        {"LvlSetting13", "skill_attackradius"},
                        {"LvlData13", "400"},
                        {"LvlSetting14", "adddefense_v"},
                        {"LvlData14", "bad"},
                        {"LvlSetting15", "skill_statetime"},
                        {"LvlData15", "9"}});
}

TEST_F(SkillTablesTest, LevelRecordsForFirstMiddleAndLastLevels) {
    skilltest::DebugLogCapture log(Folder());
    Load(ScriptedSkill());
    // Data written as "a+b" grows with the level as a + b * level. The cost "10+2" gives 12 at
    // level 1, 30 at level 10 and 50 at level 20, and the fire damage "0+5" gives 5, 50 and 100.
    // Level 64 lies above the MaxLevel of 20, yet a record is built for it with the same formula:
    // 10 + 2 * 64 = 138.
    struct Case {
        int level;
        int cost;
        int fire;
        int life;
    } cases[] = {{1, 12, 5, 10}, {10, 30, 50, 100}, {20, 50, 100, 200}, {64, 138, 320, 640}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        const KSkillLevelData* d = g_FightSkillManager.GetLevelData(7, c.level);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->nCostValue, c.cost);  // the attribute overrides the column, the first of two wins
        EXPECT_EQ(d->nTimePerCast, 20);    // no attribute: the column
        // One attribute fills three fields: the values 5, 7 and 9 go into the range, the second
        // range and the damage range in that order.
        EXPECT_EQ(d->nMissileRange, 5);
        EXPECT_EQ(d->nMissileRange2, 7);
        EXPECT_EQ(d->nMissileDamageRange, 9);
        // Only the second value of "3,4" is compared here.
        EXPECT_EQ(d->nParam2, 4);
        // Two differently named attributes feed one list, in the order of their pairs.
        ASSERT_EQ(d->AppendSkills.size(), 2u);
        EXPECT_EQ(d->AppendSkills[0].nSkillId, 100);
        EXPECT_EQ(d->AppendSkills[0].nLevel, 2);
        EXPECT_EQ(d->AppendSkills[1].nSkillId, 101);
        EXPECT_EQ(d->AppendSkills[1].nLevel, 3);
        EXPECT_EQ(d->nFlySkillId, 12);
        EXPECT_EQ(d->nFlyEventTime, 30);
        EXPECT_EQ(d->nAttackRadius, 400);
        EXPECT_EQ(d->nStateTime, 0);  // after the script's table result ended the list
        EXPECT_EQ(d->dwSkillExp, 0xEFFFFFFFu);
        EXPECT_EQ(d->nSummon, 0);
        EXPECT_EQ(d->nValue28, 100);
        EXPECT_EQ(d->nValue22, -1);

        // Attributes that are no plain field of the record are sorted by kind: damage into a map
        // keyed by attribute, state attacks and the rest into lists of their own. The sizes
        // checked below also catch an attribute that lands in the wrong list.
        const KSkillLevelAttribs* a = g_FightSkillManager.GetLevelAttribs(7, c.level);
        ASSERT_NE(a, nullptr);
        ASSERT_EQ(a->GetDamageMap().count(MA_FIREDAMAGE_V), 1u);
        EXPECT_EQ(a->GetDamageMap().at(MA_FIREDAMAGE_V).nValue[0], c.fire);
        ASSERT_EQ(a->GetStateAttackList().size(), 1u);
        EXPECT_EQ(a->GetStateAttackList()[0].nAttribType, 1049);
        EXPECT_EQ(a->GetStateAttackList()[0].nValue[0], 7);
        ASSERT_EQ(a->GetOtherList().size(), 1u);
        EXPECT_EQ(a->GetOtherList()[0].nAttribType, KMagicAttribTable::GetId("lifemax_v"));
        EXPECT_EQ(a->GetOtherList()[0].nValue[0], c.life);
        EXPECT_STREQ(a->GetDescText(), "Burns");
        EXPECT_EQ(a->GetMissileList().size(), 1u);
        EXPECT_EQ(a->GetAllMap().count(KMagicAttribTable::GetId("adddefense_v")), 0u);  // neither number nor text

        KFightSkill* skill = g_GetFightSkill(7, c.level);
        ASSERT_NE(skill, nullptr);
        // The fight skill must show the same fire damage as the attribute map for that level.
        EXPECT_EQ(skill->GetFireDamage().nValue[0], c.fire);
        EXPECT_EQ(skill->GetColdDamage().nAttribType, 0);  // absent: zeros, never a stale record
        EXPECT_EQ(skill->GetColdDamage().nValue[0], 0);
    }
    const std::string lines = log.Text();
    // The repeated name is reported with skill and level. The log is searched for parts of lines
    // because it may hold others.
    EXPECT_NE(lines.find("[ERROR] Have Same Magic Name! SkillId[7], SkillLevel[1], MagicName[skill_cost_v]"),
              std::string::npos);
    EXPECT_NE(lines.find("[ERROR] Magicattrib(\"no_such_attribute\") not found!"), std::string::npos);
    EXPECT_NE(lines.find("__LoadMagicData Failed[ Fire palm - adddefense_v ]!"), std::string::npos);
}

TEST_F(SkillTablesTest, WithoutALevelScriptTheColumnsMakeTheRecord) {
    // Capture has to be on before the load, so that no message of the level building is missed.
    SetConsoleCapture(true);
    // Skill 3 names no level script at all and skill 4 names one that does not exist. Both must
    // still get a record from their columns, but each is reported with its own wording.
    Load(Table()
             .Row({{"SkillId", "3"}, {"SkillName", "Plain"}, {"MaxLevel", "5"}, {"CostValue", "8"},
                   {"EventSkillLevel", "-1"}, {"ChildSkillNum", "4"}})
             .Row({{"SkillId", "4"}, {"SkillName", "Lost"}, {"MaxLevel", "5"},
                   {"LvlSetScript", "\\script\\skill\\missing.lua"}}));
    const KSkillLevelData* plain = g_FightSkillManager.GetLevelData(3, 2);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->nCostValue, 8);
    // The table sets no attack radius, and the record then holds -1 rather than 0.
    EXPECT_EQ(plain->nAttackRadius, -1);
    EXPECT_EQ(plain->nChildSkillNum, 4);
    EXPECT_EQ(plain->dwSkillExp, 0xEFFFFFFFu);
    ASSERT_NE(g_FightSkillManager.GetLevelData(4, 1), nullptr);
    EXPECT_EQ(TakeConsoleCapture(),
              "[ERROR] Can't load skill level data script [Plain]\n"
              "[ERROR] Can't get skill level data script [Lost]\n");
    // Levels are built once: no second message.
    g_FightSkillManager.GetLevelData(3, 2);
    // Taking the captured text also empties it, so anything found here would come from the second
    // request alone.
    EXPECT_EQ(TakeConsoleCapture(), "");
    SetConsoleCapture(false);
    EXPECT_EQ(g_GetFightSkill(3, 2)->GetEventSkillLevel(), 2);  // -1: the skill's own level
}

// A refused row must not disturb its neighbours: good rows stand before and after the bad ones,
// and the checks cover both.
TEST_F(SkillTablesTest, RowsOutOfRangeShortOrRepeatedAreHandled) {
    Table t;
    // 64 is the highest MaxLevel that is accepted; the rows below try 65 and -1, and both lose
    // their skill.
    t.Row({{"SkillId", "5"}, {"SkillName", "Five"}, {"MaxLevel", "64"}, {"ReqLevel", "3"}});
    t.Raw("0\tZero\t1");
    t.Raw("2001\tBeyond\t1");
    t.Raw("-3\tNegative\t1");
    t.Raw("6\tTooHigh\t65");
    t.Raw("8\tNegativeMax\t-1");
    t.Raw("7\tFirst\t1");
    t.Raw("7\tSecond\t2");
    t.Raw("9");                       // short: no name, MaxLevel 0
    t.Raw("x\tText id\t1");           // not a number
    // In 32 bits 99999999999 becomes 1215752191, which is still far above 64, so the row is
    // refused for its level.
    t.Raw("10\tHuge\t99999999999");   // wraps, out of range
    t.Raw("");
    Load(t);
    EXPECT_TRUE(g_FightSkillManager.IsValidSkill(5));
    EXPECT_EQ(g_FightSkillManager.GetMaxLevel(5), 64);
    // Rows count from 1 with the header as the first, so the first skill stands in row 2.
    EXPECT_EQ(g_FightSkillManager.GetSkillRow(5), 2);
    for (int gone : {0, 2001, -3, 6, 8, 10})
        EXPECT_FALSE(g_FightSkillManager.IsValidSkill(gone)) << gone;
    // For a repeated id the later row wins, with its name and its MaxLevel.
    EXPECT_STREQ(g_FightSkillManager.GetSkillName(7), "Second");
    EXPECT_EQ(g_FightSkillManager.GetMaxLevel(7), 2);
    EXPECT_TRUE(g_FightSkillManager.IsValidSkill(9));
    EXPECT_STREQ(g_FightSkillManager.GetSkillName(9), "");
    EXPECT_EQ(g_FightSkillManager.GetMaxLevel(9), 0);
    // Asking for a refused skill is allowed: the name is empty, the script id 0 and the record
    // null, so callers need not test the id first.
    EXPECT_STREQ(g_FightSkillManager.GetSkillName(6), "");
    EXPECT_EQ(g_FightSkillManager.GetLevelScriptId(6), 0u);
    EXPECT_EQ(g_FightSkillManager.GetLevelData(6, 1), nullptr);
    // Levels run from 1 to 64, and either neighbour of that range gives null even for a valid
    // skill.
    EXPECT_EQ(g_FightSkillManager.GetLevelAttribs(5, 65), nullptr);
    EXPECT_EQ(g_FightSkillManager.GetLevelAttribs(5, 0), nullptr);
}

// A skill's setting stays where it is while the manager lives: a new start
// empties it and a table that names the skill again fills it in place (level
// records keep pointers to it).
TEST_F(SkillTablesTest, ASkillsSettingKeepsItsPlaceAcrossStarts) {
    Load(Table().Row({{"SkillId", "5"}, {"SkillName", "Five"}, {"MaxLevel", "3"}}).Row({{"SkillId", "6"},
                                                                                          {"SkillName", "Six"},
                                                                                          {"MaxLevel", "1"}}));
    // The pointer is kept over the second load on purpose. Comparing it afterwards shows that the
    // setting was refilled where it stood and not allocated again.
    const KSkillSetting* five = g_FightSkillManager.GetSetting(5);
    ASSERT_NE(five, nullptr);
    Load(Table().Row({{"SkillId", "5"}, {"SkillName", "Again"}, {"MaxLevel", "2"}}));
    EXPECT_EQ(g_FightSkillManager.GetSetting(5), five);
    EXPECT_STREQ(five->szName, "Again");
    EXPECT_EQ(g_FightSkillManager.GetMaxLevel(5), 2);
    EXPECT_FALSE(g_FightSkillManager.IsValidSkill(6));
    // A skill the new table does not name is reported as null, so a caller can't take its emptied
    // setting for a skill.
    EXPECT_EQ(g_FightSkillManager.GetSetting(6), nullptr);
    EXPECT_STREQ(g_FightSkillManager.GetSkillName(6), "");
}

TEST_F(SkillTablesTest, MissingFilesLeaveNoSkills) {
    // The skill must be valid first; otherwise the checks after the failed start would pass
    // without proving anything.
    Load(Table().Row({{"SkillId", "5"}, {"MaxLevel", "1"}}));
    ASSERT_TRUE(g_FightSkillManager.IsValidSkill(5));

    Folder().Remove("\\settings\\fightskill\\skillsetting.ini");  // settings fail: skill.txt is not read
    // Init runs directly on the folder as it now stands. The skill table is still there, so only
    // the missing settings can account for the lost skill.
    g_FightSkillManager.Init();
    EXPECT_FALSE(g_FightSkillManager.IsValidSkill(5));

    skilltest::LoadSkills(Folder(), "SkillId\tMaxLevel\n");  // the header alone
    EXPECT_FALSE(g_FightSkillManager.IsValidSkill(5));
    EXPECT_EQ(g_FightSkillManager.LoadSkillTable(nullptr), 0);
    EXPECT_EQ(g_GetFightSkill(5, 1), nullptr);
}

TEST_F(SkillTablesTest, TargetsGiveKindRelationWordsAndWeaponDefaults) {
    Load(Table()
             .Row({{"SkillId", "1"}, {"TargetEnemy", "1"}, {"TargetAlly", "1"}, {"WeaponSkill", "1"},
                   {"WeaponLimit", "3"}})
             .Row({{"SkillId", "2"}, {"TargetAlly", "1"}, {"TargetSelf", "1"}, {"WeaponSkill", "1"},
                   {"WeaponLimit", "30"}})
             .Row({{"SkillId", "3"}, {"TargetAlly", "1"}})
             .Row({{"SkillId", "4"}, {"TargetSelf", "1"}, {"WeaponLimit", "4"}})
             .Row({{"SkillId", "5"}}));
    // An enemy target decides alone: skill 1 also has TargetAlly, yet gets kind 8 and no ally
    // bits. With an ally target, TargetSelf only moves bit 0: skill 2 has it in any, which makes
    // 256 + 512 + 1 = 769, and skill 3 has it in none, which shuts the caster out. Self alone
    // gives kind 2, and no target at all gives kind 0 with empty words.
    struct Case {
        int id, kind;
        int32_t all, any, none;
    } cases[] = {
        {1, 8, 0, 1 << 15, 1 << 7},               // enemy,-dead
        {2, 4, 0, (1 << 8) | (1 << 9) | 1, 0},    // team,camp,self
        {3, 4, 0, (1 << 8) | (1 << 9), 1},        // team,camp,-self
        {4, 2, 1, 0, 0},                          // +self
        {5, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const KFightSkill* s = g_GetFightSkill(c.id, 1);
        ASSERT_NE(s, nullptr) << c.id;
        EXPECT_EQ(s->GetTargetKind(), c.kind) << c.id;
        // GetRelation fills the array in the order all, any, none.
        int32_t words[3];
        s->GetRelation(words);
        EXPECT_EQ(words[0], c.all) << c.id;
        EXPECT_EQ(words[1], c.any) << c.id;
        EXPECT_EQ(words[2], c.none) << c.id;
    }
    const KFightSkillSetting& fight = g_FightSkillManager.GetFightSetting();
    // Skill 1 has WeaponSkill set and WeaponLimit 3, which makes it the default for 3. Where no
    // default was recorded the answer is 0.
    EXPECT_EQ(fight.GetWeaponDefaultSkill(3), 1);
    EXPECT_EQ(fight.GetWeaponDefaultSkill(4), 0);  // not a weapon skill
    EXPECT_EQ(fight.GetWeaponDefaultSkill(30), 0);
}

TEST_F(SkillTablesTest, StateReplaceTypeComesFromTheStateScriptForSkillsWithoutEnemyOrAllyTargets) {
    // The script notes every id it is asked about in the global "seen", so the test can tell a
    // skill that was never asked from one whose answer was dropped.
    const char* script =
        "seen = \"\"\n"
        "function GetStateGroupReplaceType(id)\n"
        "  seen = seen .. id .. \",\"\n"
        "  if id == 21 then return 5 elseif id == 22 then return 9 elseif id == 23 then return -1 end\n"
        "  return \"x\"\n"
        "end\n";
    Load(Table()
             .Row({{"SkillId", "21"}, {"TargetSelf", "1"}})
             .Row({{"SkillId", "22"}})
             .Row({{"SkillId", "23"}})
             .Row({{"SkillId", "24"}})
             .Row({{"SkillId", "25"}, {"TargetEnemy", "1"}})
             .Row({{"SkillId", "26"}, {"TargetAlly", "1"}}),
         {{"\\script\\fightskill\\statereplaceregular.lua", script}});
    // Only the 5 for skill 21 is taken over. The answers 9, -1 and the text "x" all end as type 0,
    // the same value that skills 25 and 26 have without being asked.
    for (auto [id, type] : {std::pair{21, 5}, {22, 0}, {23, 0}, {24, 0}, {25, 0}, {26, 0}})
        EXPECT_EQ(g_GetFightSkill(id, 1)->GetStateReplaceType(), type) << id;
    // Looking the script up by its path gives the instance that answered the questions, so its
    // globals still hold the list.
    KLuaScript* s = g_ScriptMgr.GetScriptByName("\\script\\fightskill\\statereplaceregular.lua");
    ASSERT_NE(s, nullptr);
    KScriptSafeCall guard(s);
    // GetGlobal puts the value on top of the script's stack, where index -1 reads it.
    s->GetGlobal("seen");
    // Each of the four ids appears once and in table order; 25 and 26 are missing because they
    // have an enemy or an ally target.
    EXPECT_STREQ(s->GetStr(-1), "21,22,23,24,");
}

}  // namespace
