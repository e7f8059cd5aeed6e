// The character record, templates, elite templates and the NPC set.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/KColors.h"
#include "npc/KNpc.h"
#include "npc/KNpcGold.h"
#include "npc/KNpcGridLink.h"
#include "npc/KNpcSet.h"
#include "support/WorldFixture.h"

namespace {

// Joins cells with tabs and ends each row with CRLF, the form in which the fixture writes its
// settings tables. The first row holds the column names, so a test lists only the columns it
// needs.
std::string Table(const std::vector<std::vector<std::string>>& rows) {
    std::string out;
    for (const auto& r : rows) {
        for (size_t i = 0; i < r.size(); ++i) out += (i ? "\t" : "") + r[i];
        out += "\r\n";
    }
    return out;
}

// Stands in for the real level script with answers that are easy to trace: Life, AR and Defense
// return their own table parameter, ExDefense returns the level, MinDamage the series times 100,
// and any other key 1000. A value found in a template thus shows which argument reached the
// script.
const char* const kLevelScript =
    "function GetNpcKeyData(series, level, key, p1, p2, p3)\n"
    "  if key == \"Life\" then return p1 end\n"
    "  if key == \"AR\" then return p2 end\n"
    "  if key == \"Defense\" then return p3 end\n"
    "  if key == \"ExDefense\" then return level end\n"
    "  if key == \"MinDamage\" then return series * 100 end\n"
    "  return 1000\n"
    "end\n";

// Writes a small set of settings files and puts a fake map view in place. NpcSet.Init() is left to
// each test, so that a test can first change or remove a file, or check what happens before the
// set has started.
class NpcRecord : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        KColorTableEntry white{};
        std::strcpy(white.Name, "White");
        white.Color = 0xFFFFFFFF;
        g_SetColorTable(&white, 1);
        // The frame counter, the client character's index, the notices and the cell holders that
        // the tests set or read all belong to this link, so it has to be installed before any
        // character code runs.
        g_Modules.mapView = &link;
        Folder().Write("\\settings\\npc\\NpcGoldTemplate.txt",
                       Table({{"Id", "Name", "Life", "WalkSpeed", "RunSpeed", "AttackSpeed", "CastSpeed"},
                              {"1", "Gold1", "100", "2", "3", "4", "5"},
                              {"3", "Gold3", "100", "10", "20", "30", "40"}}));
        // Each row serves its own cases. Wolf has a drawable resource and level parameters, and
        // Fox has parameters that do not divide evenly by 100 and a name colour. Guard has camp 12
        // and Twin kind 9, both out of range, and their script paths differ only in case.
        Folder().Write("\\settings\\npc\\npcs.txt",
                       Table({{"Name", "Id", "Kind", "Camp", "WalkSpeed", "RunSpeed", "WalkFrame", "NpcResType",
                               "LevelScript", "LifeParam", "LifeParam1", "ARParam2", "DefenseParam3", "NameColor",
                               "HelmType"},
                              {"Wolf", "1", "0", "5", "6", "12", "10", "WolfRes", "", "1.5", "25000", "0", "0", "",
                               "7"},
                              {"Fox", "2", "0", "1", "4", "8", "10", "", "", "1.5", "9999", "250", "300",
                               "255,0,0", ""},
                              {"Guard", "3", "3", "12", "", "", "", "", "Script\\A.lua", "", "", "", "", "", ""},
                              {"Twin", "4", "9", "0", "", "", "", "", "script\\a.lua", "", "", "", "", "", ""}}));
        Folder().Write("\\script\\npclevelscript\\npclevelscript.lua", kLevelScript);
        // The least of the resource tables: one simple resource type.
        Folder().Write("\\settings\\fightskill\\stateeffect.txt", Table({{"Id", "PosType"}}));
        Folder().Write("\\settings\\player\\res\\player_act.txt", Table({{"Name"}, {"none"}, {"sit"}, {"stand"}}));
        Folder().Write("\\settings\\npc\\res\\npc_act.txt", Table({{"Name"}, {"none"}, {"sit"}, {"stand"}}));
        Folder().Write("\\settings\\player\\res\\menu_state.txt", Table({{"State", "Image"}}));
        Folder().Write("\\settings\\misc\\stall_adv.ini", "[Main]\r\nMaxStyle=0\r\n");
        Folder().Write("\\settings\\misc\\popo.ini", "[Main]\r\nPopoImage=\r\n");
        Folder().Write("\\Ui\\NpcBoBo.ini", "[Data]\r\nSelectImageNormal=\r\n");
        // Only WolfRes is defined, with a stature of 80. The picking test relies on both facts:
        // the stature gives the wolf its drawn height, and a character without a resource cannot
        // be picked.
        Folder().Write("\\settings\\npc\\res\\npc_type.txt",
                       Table({{"Name", "CharacterType", "ResFilePath", "Stature"}, {"WolfRes", "Npc", "\\spr", "80"}}));
        // The columns after Name repeat the action names written to npc_act.txt above, so the two
        // tables must be changed together.
        Folder().Write("\\settings\\npc\\res\\npc_res.txt",
                       Table({{"Name", "none", "sit", "stand"}, {"WolfRes", "", "", "wolf.spr"}}));
        link.represent = &represent;
    }
    // The set is released while the link is still installed, and the one-entry colour table from
    // SetUp is replaced before the next test can see it.
    void TearDown() override {
        NpcSet.Release();
        g_SetDefaultColorTable();
        WorldFixture::TearDown();
    }
    // Packs the template id into the high 16 bits and the level into the low 16, so Add(2, 1)
    // passes 0x00020001. It returns the new index, or 0 when no character was made. By default all
    // characters stand on the same spot.
    int Add(int templateId, int level, int kind = 0, int x = 600, int y = 1200) {
        return NpcSet.AddNpcAtMapPos(0, (uint32_t(templateId) << 16) | uint32_t(level), 0, x, y, kind);
    }
    KNpcGridLink link;
};

// A percentage bonus is worked out from the base and truncated toward zero. The adders return the
// base or flat change plus the whole new bonus: with base 95 and 10 percent, adding a flat 7
// returns 9 + 7 = 16. The bonus was already in force, so a caller must not take the result as the
// net change.
TEST_F(NpcRecord, PercentBonusesAreAddedAndRemovedExactly) {
    KNpc& n = g_Npc[1];
    n.Init();
    // The five adders share one signature (base, percent, flat), so a member pointer lets the same
    // sequence run on each of them. The name only labels a failure.
    struct Case {
        int (KNpc::*add)(int, int, int);
        const char* name;
    } adders[] = {{&KNpc::AddMaxLife, "life"},         {&KNpc::AddMaxMana, "mana"},
                  {&KNpc::AddAttackRating, "rating"},  {&KNpc::AddDefense, "defence"},
                  {&KNpc::AddExDefence, "exdefence"}};
    for (const auto& c : adders) {
        n.Init();
        EXPECT_EQ((n.*c.add)(95, 0, 0), 95) << c.name;
        EXPECT_EQ((n.*c.add)(0, 10, 0), 9) << c.name << ": 9.5 truncates to 9";
        EXPECT_EQ((n.*c.add)(0, 0, 7), 16) << c.name << ": the re-added bonus and the flat delta";
        EXPECT_EQ((n.*c.add)(5, 0, 0), 15) << c.name << ": 100 base now carries 10";
        (n.*c.add)(-5, 0, 0);
        (n.*c.add)(0, -10, 0);
        (n.*c.add)(0, 0, -7);
        (n.*c.add)(-95, 0, 0);
    }
    EXPECT_EQ(n.m_nManaMax, 0);
    EXPECT_EQ(n.m_AttackRating.total, 0);
    EXPECT_EQ(n.m_Defence.total, 0);
    EXPECT_EQ(n.m_ExDefence.total, 0);
    // Negative bases truncate toward zero too.
    n.Init();
    // 10 percent of -95 is -9.5, which becomes -9 and not -10, giving -104. The next call takes
    // back base and percentage together, and the total returns to 0 with no rounding left over.
    n.AddDefense(-95, 10, 0);
    EXPECT_EQ(n.m_Defence.total, -95 - 9);
    n.AddDefense(95, -10, 0);
    EXPECT_EQ(n.m_Defence.total, 0);
}

TEST_F(NpcRecord, SpeedFlatAdditionsEnterInTenths) {
    KNpc& n = g_Npc[1];
    n.Init();
    // Flat additions are summed in tenths first and divided afterwards. 10 plus 15 tenths gives
    // 11, and 5 more tenths make 20, so the total is 12. Truncating each addition by itself would
    // lose the second one, since 5 / 10 is 0.
    n.AddWalkSpeed(10, 0, 0);
    EXPECT_EQ(n.AddWalkSpeed(0, 0, 15), 1);
    EXPECT_EQ(n.m_WalkSpeed.total, 11);
    n.AddWalkSpeed(0, 0, 5);  // flat 20 -> 2
    EXPECT_EQ(n.m_WalkSpeed.total, 12);
    // The percentage works on the base as for the other values: half of 33 is 16.5, cut to 16, so
    // the total is 49.
    n.AddRunSpeed(33, 50, 0);
    EXPECT_EQ(n.m_RunSpeed.total, 33 + 16);
    n.AddRunSpeed(-33, -50, 0);
    // Takes off in one step the 15 and 5 tenths that were added separately, which works because
    // the sum is kept and not the rounded parts.
    n.AddWalkSpeed(0, 0, -20);
    n.AddWalkSpeed(-10, 0, 0);
    EXPECT_EQ(n.m_WalkSpeed.total, 0);
    EXPECT_EQ(n.m_RunSpeed.total, 0);
}

TEST_F(NpcRecord, SmallAccessorsAndRangeCheckedSetters) {
    KNpc& n = g_Npc[1];
    // Must stay ahead of NpcSet.Init(): the same call with the same arguments succeeds further
    // down, once the set has started.
    EXPECT_EQ(n.SetEquipItem(2, 11, 12), 0) << "no look set before the NPC set starts";
    ASSERT_EQ(NpcSet.Init(), 1);
    n.Init();
    EXPECT_EQ(n.GetLifePercent(), 100) << "maximum 0";
    // 33 of 200 is 16.5 percent, and the fraction is dropped.
    n.SetLife(33, 200);
    EXPECT_EQ(n.GetLifePercent(), 16);
    n.SetKind(9);
    EXPECT_EQ(n.m_nKind, 0);
    n.SetKind(2);
    EXPECT_EQ(n.m_nKind, 2);
    n.SetCamp(10);
    EXPECT_EQ(n.m_nCamp, 0);
    n.SetCurrentCamp(-1);
    EXPECT_EQ(n.m_nCurrentCamp, 0);
    n.SetSeries(6);
    EXPECT_EQ(n.m_nSeries, 0);
    // A direction of 64 is refused and the earlier 40 stays, so a bad value does not turn the
    // character.
    n.SetDirection(40);
    EXPECT_EQ(n.SetDirection(64), 0);
    EXPECT_EQ(n.m_nDir, 40);
    EXPECT_EQ(n.SetActState(5), 0) << "no doing 5";
    EXPECT_EQ(n.m_nDoing, do_stand);
    // Unlike the setters above, a level that is too high is capped at 255 and not turned into 0.
    n.SetLevel(300);
    EXPECT_EQ(n.m_nLevel, 255);
    n.SetPkMode(4);
    EXPECT_EQ(n.m_nPkMode, 0);
    // The field keeps 31 characters, which leaves the last of its 32 bytes for the terminator.
    n.SetName("a name that is much longer than the thirty-two bytes of the field");
    EXPECT_EQ(std::string(n.m_szName).size(), 31u);
    // Series 6 is out of range here as it is in SetSeries, so nothing is added and the result is
    // 0. Series 2 takes the 5.
    EXPECT_EQ(n.AddMagicDeadlyStrike(6, 5), 0);
    EXPECT_EQ(n.AddMagicDeadlyStrike(2, 5), 5);
    EXPECT_EQ(n.GetSeriesDeadlyStrike(-1), 0);
    EXPECT_EQ(n.SetEquipItem(5, 1, 1), 0);
    EXPECT_EQ(n.SetEquipItem(2, 11, 12), 1);
    EXPECT_EQ(n.m_Look.parts[0][2][0], 11);
    // Index 0 means "no character" throughout, and 256 lies past the end of the table, so the
    // usable indexes are 1 to 255.
    EXPECT_EQ(g_GetNpc(0), nullptr);
    EXPECT_EQ(g_GetNpc(256), nullptr);
}

TEST_F(NpcRecord, CostIsCheckedOnlyForTheClientCharacter) {
    KNpc& n = g_Npc[1];
    n.Init();
    n.m_nIndex = 1;
    n.m_nMana = 10;
    n.m_nLife = 10;
    // The link names no client character yet, so a cost of 100 passes although the character has
    // only 10 mana and 10 life.
    for (int kind : {0, 1, 2, 3}) EXPECT_EQ(n.CheckCost(kind, 100, 0), 1) << "any kind passes for others";
    link.client = 1;
    // The cases run in order on the same character, so each starts from what the last one left.
    // Kind 0 takes mana: 10 - 4 leaves 6. With check set, the cost is only tested and the 6 stay.
    // 7 is then more than there is and is refused. Kind 2 takes life and may use it up: 10 - 10
    // leaves 0. Kinds 1 and 5 are refused even at a cost of 0.
    struct Case {
        int kind, amount, check, result, manaAfter, lifeAfter;
    } cases[] = {{0, 4, 0, 1, 6, 10}, {0, 6, 1, 1, 6, 10}, {0, 7, 0, 0, 6, 10},
                 {2, 10, 0, 1, 6, 0}, {1, 0, 0, 0, 6, 0},  {5, 0, 0, 0, 6, 0}};
    for (const auto& c : cases) {
        const size_t before = link.notices.size();
        EXPECT_EQ(n.CheckCost(c.kind, c.amount, c.check), c.result) << c.kind << " " << c.amount;
        EXPECT_EQ(n.m_nMana, c.manaAfter);
        EXPECT_EQ(n.m_nLife, c.lifeAfter);
        // A refusal for lack of mana or life tells the player. The refusals of kinds 1 and 5 are
        // silent.
        const bool message = !c.result && (c.kind == 0 || c.kind == 2);
        EXPECT_EQ(link.notices.size(), before + (message ? 1 : 0)) << c.kind;
    }
    ASSERT_FALSE(link.notices.empty());
    // The only refusal with a message in the table is the mana cost of 7, so this notice comes
    // from that case.
    EXPECT_EQ(link.notices[0].id, 26);
    EXPECT_EQ(link.notices[0].b, 0);
}

TEST_F(NpcRecord, TemplatesGiveRowAndLevelValues) {
    ASSERT_EQ(NpcSet.Init(), 1);
    // Level 0 asks for the base record, which holds only what the table row gives. Asking again
    // returns the same pointer, so a change made through it would show for every user of that
    // template.
    KNpcTemplate* base = NpcSet.GetTemplate(1, 0, 0);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(NpcSet.GetTemplate(1, 0, 0), base) << "the base record is shared";
    EXPECT_EQ(base->m_nHorseType, -1);
    EXPECT_EQ(base->m_nNameColor, -1);
    EXPECT_EQ(base->m_nDeathFrame, 12);
    EXPECT_EQ(base->m_nHelmType, 7);

    // The arguments are template, series and level. The script's answers are divided by 100:
    // series 2 gives 200 and so a least damage of 2, while the greatest damage falls to the
    // default 1000 and becomes 10. ExDefense answers 10, which the integer division turns into 0.
    KNpcTemplate* wolf = NpcSet.GetTemplate(1, 2, 10);
    ASSERT_NE(wolf, nullptr);
    EXPECT_EQ(wolf->m_nLife, 375) << "(25000 / 100) * 1.5";
    EXPECT_EQ(wolf->m_nAttackRating, 100) << "a rating of 0 becomes 100";
    EXPECT_EQ(wolf->m_nDefence, 0) << "a defence of 0 stays";
    EXPECT_EQ(wolf->m_nExDefence, 10 / 100);
    EXPECT_EQ(wolf->m_nMinDamage, 2);
    EXPECT_EQ(wolf->m_nMaxDamage, 10);

    // Chosen so that the order of the arithmetic shows. 9999 * 1.5 / 100 is 149.985 and is cut to
    // 149, whereas an integer division first would give 99 * 1.5, cut to 148. The 250 and 300
    // become 2 and 3 in the same way.
    KNpcTemplate* fox = NpcSet.GetTemplate(2, 0, 1);
    ASSERT_NE(fox, nullptr);
    EXPECT_EQ(fox->m_nLife, 149) << "9999 * 1.5 / 100";
    EXPECT_EQ(fox->m_nAttackRating, 2);
    EXPECT_EQ(fox->m_nDefence, 3);
    // The text "255,0,0" puts red in bits 16 to 23 and leaves the top byte 0. A colour read from
    // the table therefore cannot be mistaken for the -1 that marks the wolf's missing one.
    EXPECT_EQ(uint32_t(fox->m_nNameColor), 0x00FF0000u);

    EXPECT_EQ(NpcSet.GetTemplate(3, 0, 0)->m_dwLevelScript, NpcSet.GetTemplate(4, 0, 0)->m_dwLevelScript)
        << "level script names differ only in case";
    // Without this check the comparison above would also hold if both names had given 0.
    EXPECT_NE(NpcSet.GetTemplate(3, 0, 0)->m_dwLevelScript, 0u);
    EXPECT_EQ(NpcSet.GetTemplate(99, 0, 1), nullptr);
    EXPECT_EQ(NpcSet.GetTemplateIdByName("Fox"), 2);
    EXPECT_EQ(NpcSet.GetTemplateIdByName("Nobody"), 0);
}

TEST_F(NpcRecord, LoadingClampsLevelAndSeriesAndRefusesBadTemplates) {
    ASSERT_EQ(NpcSet.Init(), 1);
    // Uses a slot of the table directly, without adding it to the set, so the index has to be set
    // by hand after Reset().
    KNpc& n = g_Npc[5];
    n.Reset();
    n.m_nIndex = 5;
    // The arguments are template, level and series. The level 300 is capped at 255 and the series
    // 7 becomes 0. The life is still 375 because the script returns the table parameter whatever
    // the level is.
    ASSERT_EQ(n.LoadTemplate(1, 300, 7), 1);
    EXPECT_EQ(n.m_nLevel, 255);
    EXPECT_EQ(n.m_nSeries, 0);
    EXPECT_STREQ(n.m_szName, "Wolf");
    EXPECT_EQ(n.m_nCamp, 5);
    EXPECT_EQ(n.m_nLifeMax, 375);
    EXPECT_EQ(n.m_nLife, 375);
    EXPECT_EQ(n.m_WalkSpeed.total, 6);
    EXPECT_EQ(n.m_RunSpeed.total, 12);
    // The helmet type 7 from the wolf's row ends up as the first part of the look.
    EXPECT_EQ(n.m_Look.parts[0][0][0], 7);
    EXPECT_EQ(n.m_Look.parts[0][3][0], -1);
    EXPECT_EQ(n.m_Look.parts[0][4][0], -1);
    EXPECT_EQ(n.LoadTemplate(65535, 1, 0), 0);
    EXPECT_EQ(n.LoadTemplate(-3, 1, 0), 0);
    // Level 0 is refused here, although GetTemplate takes it as the request for the base record.
    EXPECT_EQ(n.LoadTemplate(1, 0, 0), 0);
    EXPECT_EQ(n.LoadTemplate(99, 1, 0), 0);
    // A kind out of range from the table is stored as 0; a camp of 12 as 0.
    ASSERT_EQ(n.LoadTemplate(4, 1, 0), 1);
    EXPECT_EQ(n.m_nKind, 0);
    ASSERT_EQ(n.LoadTemplate(3, 1, 0), 1);
    EXPECT_EQ(n.m_nCamp, 0);
    // Player templates need no row.
    n.Reset();
    ASSERT_EQ(n.Load(NPC_TEMPLATE_FEMALE, 20, 2), 1);
    EXPECT_EQ(n.m_nStandFrames, 18);
    EXPECT_EQ(n.m_nRunFrames, 14);
}

TEST_F(NpcRecord, WithoutALevelScriptNoLevelIsMade) {
    // The script has to be gone before the set starts. The base record needs no script and is
    // still made, but a record for a level is not, and so no character can be added.
    Folder().Remove("\\script\\npclevelscript\\npclevelscript.lua");
    ASSERT_EQ(NpcSet.Init(), 1);
    EXPECT_NE(NpcSet.GetTemplate(1, 0, 0), nullptr);
    EXPECT_EQ(NpcSet.GetTemplate(1, 0, 5), nullptr);
    EXPECT_EQ(Add(1, 5), 0);
    EXPECT_EQ(NpcSet.GetUsedCount(), 0) << "the index stays free";
}

TEST_F(NpcRecord, GoldTemplatesAddAndRemoveTheirSpeeds) {
    ASSERT_EQ(NpcSet.Init(), 1);
    // The count is the highest id in the table and not the number of rows: ids 1 and 3 give 3,
    // with a gap at 2.
    EXPECT_EQ(g_GetGoldTemplateCount(), 3);
    const int i = Add(1, 1);
    ASSERT_GT(i, 0);
    KNpc& n = g_Npc[i];
    // The speeds before any elite template, against which every later step is compared.
    const int walk = n.m_WalkSpeed.total, run = n.m_RunSpeed.total;
    const int attack = n.m_AttackSpeed.total, cast = n.m_CastSpeed.total;
    n.SetGoldTemplate(3);
    EXPECT_EQ(n.m_WalkSpeed.total, walk + 10);
    n.SetGoldTemplate(3);
    EXPECT_EQ(n.m_WalkSpeed.total, walk + 10) << "the same template again changes nothing";
    // Changing from one template to another takes off the old speeds before adding the new. The
    // run speed is then 3 above its start and not 20 + 3.
    n.SetGoldTemplate(1);
    EXPECT_EQ(n.m_RunSpeed.total, run + 3);
    n.SetGoldTemplate(0);
    EXPECT_EQ(n.m_WalkSpeed.total, walk);
    EXPECT_EQ(n.m_RunSpeed.total, run);
    EXPECT_EQ(n.m_AttackSpeed.total, attack);
    EXPECT_EQ(n.m_CastSpeed.total, cast);
    n.SetGoldTemplate(2);  // a gap: nothing read for it
    n.SetGoldTemplate(9);  // above the count: stored, adds nothing
    EXPECT_EQ(n.GetGoldTemplate(), 9);
    EXPECT_EQ(n.m_WalkSpeed.total, walk);
    // A negative id is refused and the stored 9 stays.
    n.SetGoldTemplate(-1);
    EXPECT_EQ(n.GetGoldTemplate(), 9);
    n.SetGoldTemplate(3);
    // Death takes the elite template off together with its speeds, so a character that is used
    // again does not keep the bonus.
    n.DoDeath();
    EXPECT_EQ(n.GetGoldTemplate(), 0);
    EXPECT_EQ(n.m_WalkSpeed.total, walk);
}

TEST_F(NpcRecord, GoldTableFailures) {
    // Id 15 is accepted, while 0 and 16 fail the whole load, as does a life of 0. An id that is
    // not a number, such as "x", does not fail it.
    struct Case {
        const char* id;
        const char* life;
        int result;
    } cases[] = {{"16", "10", 0}, {"0", "10", 0}, {"x", "10", 1}, {"", "10", 1}, {"2", "0", 0}, {"15", "1", 1}};
    for (const auto& c : cases) {
        // The first row is valid in each pass, so the result depends on the second row alone.
        Folder().Write("\\settings\\npc\\NpcGoldTemplate.txt",
                       Table({{"Id", "Life"}, {"1", "5"}, {c.id, c.life}}));
        EXPECT_EQ(g_LoadGoldNpcTemplates(), c.result) << c.id << " " << c.life;
    }
    Folder().Remove("\\settings\\npc\\NpcGoldTemplate.txt");
    EXPECT_EQ(g_LoadGoldNpcTemplates(), 0);
    EXPECT_EQ(NpcSet.Init(), 0) << "the NPC set cannot start without them";
}

// ---------------------------------------------------------------- the set

TEST_F(NpcRecord, IndexesAreHandedOutUntilTheTableIsFull) {
    ASSERT_EQ(NpcSet.Init(), 1);
    EXPECT_EQ(Add(1, 1), 1) << "the first free index is 1";
    // Index 0 is never handed out, so the table is full with MAX_NPC - 1 characters. The indexes
    // come in rising order as long as none is freed.
    for (int i = 2; i < MAX_NPC; ++i) ASSERT_EQ(Add(1, 1), i);
    // The message is compared in full, so only the one call that fails may run while the output is
    // captured.
    testing::internal::CaptureStdout();
    EXPECT_EQ(Add(1, 1), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[ERROR] NpcCount is have full! Can not add anymore!\n");
    // Leaves exactly one free index, which the next character must get. The name "Fox" shows that
    // nothing of the wolf that held it remains.
    NpcSet.Remove(77);
    EXPECT_EQ(Add(2, 1), 77);
    EXPECT_STREQ(g_Npc[77].m_szName, "Fox");
    // Neither index can hold a character, so both calls do nothing and the count stays at 255.
    NpcSet.Remove(0);
    NpcSet.Remove(256);
    EXPECT_EQ(NpcSet.GetUsedCount(), 255);
    NpcSet.RemoveAll();
    EXPECT_EQ(NpcSet.GetUsedCount(), 0);
    EXPECT_TRUE(link.NpcsInRegions().empty());
    EXPECT_TRUE(link.cellHolders.empty());
}

TEST_F(NpcRecord, PlacesOffTheMapAndKinds) {
    ASSERT_EQ(NpcSet.Init(), 1);
    // A position outside the map does not stop the character from being made. It gets an index but
    // region -1 and no cell, which is why only one cell holder is counted at the end of the test.
    const int off = Add(1, 1, 1, 99999, 99999);
    ASSERT_GT(off, 0) << "known but off the map";
    EXPECT_EQ(g_Npc[off].m_nRegion, -1);
    EXPECT_EQ(g_Npc[off].m_nKind, 1);
    // Kind 7 is out of range and is stored as 0, while the character itself is still added.
    const int odd = Add(1, 1, 7);
    EXPECT_EQ(g_Npc[odd].m_nKind, 0);
    EXPECT_EQ(NpcSet.AddNpcAtMapPos(0, (1u << 16) | 1u, 1, 600, 600, 0), 0) << "only sub-world 0";
    int x, y;
    g_Npc[odd].GetMapPos(&x, &y);
    EXPECT_EQ(x, 600);
    EXPECT_EQ(y, 1200);
    EXPECT_EQ(g_Npc[odd].m_nHomeX, 600);
    EXPECT_EQ(link.cellHolders.size(), 1u);
}

TEST_F(NpcRecord, IdsMapBothWays) {
    ASSERT_EQ(NpcSet.Init(), 1);
    const int a = Add(1, 1), b = Add(2, 1);
    EXPECT_EQ(NpcSet.SetNpcId(a, 1000), 1);
    NpcSet.SetNpcId(b, 2000);
    NpcSet.SetPlayerId(b, 77);
    EXPECT_EQ(NpcSet.SearchID(1000), a);
    EXPECT_EQ(NpcSet.SearchID(2000), b);
    EXPECT_EQ(NpcSet.SearchPlayerID(77), b);
    EXPECT_EQ(NpcSet.SearchID(0), 0);
    // An id nobody has gives 0, the same answer as for id 0, so a caller can test the result as an
    // index.
    EXPECT_EQ(NpcSet.SearchID(5), 0);
    EXPECT_EQ(NpcSet.SetNpcId(0, 5), 0);
    EXPECT_EQ(NpcSet.SetNpcId(300, 5), 0);
    NpcSet.SetNpcId(a, 1001);  // a new id replaces the old entry
    EXPECT_EQ(NpcSet.SearchID(1000), 0);
    EXPECT_EQ(NpcSet.SearchID(1001), a);
    // Removing a character also clears its two lookups, or a later search would return an index
    // that is free or has been given to someone else.
    NpcSet.Remove(b);
    EXPECT_EQ(NpcSet.SearchID(2000), 0);
    EXPECT_EQ(NpcSet.SearchPlayerID(77), 0);
    EXPECT_EQ(NpcSet.SearchName("Wolf"), a);
    // The name matches, but the character was added with kind 0 and is not a player.
    EXPECT_EQ(NpcSet.SearchPlayerName("Wolf"), 0);
    EXPECT_EQ(NpcSet.SearchLivingByKey(1), a);
    // Starting from 0 gives the first used index, and 0 comes back after the last one. A start
    // outside the table ends the walk at once.
    EXPECT_EQ(NpcSet.GetNextNpcIndex(0), a);
    EXPECT_EQ(NpcSet.GetNextNpcIndex(a), 0);
    EXPECT_EQ(NpcSet.GetNextNpcIndex(-1), 0);
    EXPECT_EQ(NpcSet.GetNextNpcIndex(400), 0);
}

TEST_F(NpcRecord, OutdatedNpcsAndRequestsAge) {
    ASSERT_EQ(NpcSet.Init(), 1);
    link.frame = 5000;
    // Covers the cases on both sides of the age limit of 1000 frames. At frame 5000 a sync at 4000
    // is just young enough and one at 3999 is too old. The partner and the client character were
    // last synced at 0 and stay for other reasons.
    const int kept = Add(1, 1), gone = Add(1, 1), partner = Add(1, 1, 2), pet = Add(1, 1, 2), me = Add(1, 1, 1);
    g_Npc[kept].m_uLastSync = 4000;
    g_Npc[gone].m_uLastSync = 3999;
    g_Npc[partner].m_uLastSync = 0;
    int control = 0;
    // Having a partner control at all is what keeps this one. The pet has the same kind and age
    // but no control, and is removed.
    g_Npc[partner].m_pPartnerCtrl = &control;
    g_Npc[pet].m_uLastSync = 0;
    g_Npc[me].m_uLastSync = 0;
    link.client = me;
    // One more id than there are slots. The twentieth is dropped without pushing out an older one,
    // and can be stored only after the removal of id 3 frees a slot.
    for (uint32_t id = 1; id <= 20; ++id) NpcSet.AddRequestedNpcId(id);
    EXPECT_TRUE(NpcSet.IsNpcIdRequested(19));
    EXPECT_FALSE(NpcSet.IsNpcIdRequested(20)) << "19 slots";
    NpcSet.RemoveRequestedNpcId(3);
    EXPECT_FALSE(NpcSet.IsNpcIdRequested(3));
    NpcSet.AddRequestedNpcId(20);
    EXPECT_TRUE(NpcSet.IsNpcIdRequested(20));

    NpcSet.RemoveOutdatedNpcs();
    EXPECT_TRUE(NpcSet.IsUsed(kept)) << "exactly 1000 frames old";
    EXPECT_FALSE(NpcSet.IsUsed(gone)) << "1001 frames old";
    EXPECT_TRUE(NpcSet.IsUsed(partner));
    EXPECT_FALSE(NpcSet.IsUsed(pet));
    EXPECT_TRUE(NpcSet.IsUsed(me));

    // Id 20 was requested at frame 5000, so its age is 100 here and 101 at the next frame. A
    // request lapses only when it is older than 100 frames, after which the id may be asked for
    // again.
    link.frame = 5100;
    NpcSet.RemoveOutdatedNpcs();
    EXPECT_TRUE(NpcSet.IsNpcIdRequested(20)) << "100 frames old";
    link.frame = 5101;
    NpcSet.RemoveOutdatedNpcs();
    EXPECT_FALSE(NpcSet.IsNpcIdRequested(20)) << "101 frames old";
    EXPECT_FALSE(NpcSet.IsUsed(kept));
    // Unsigned ages across the wrap of the counter.
    const int late = Add(1, 1);
    // The subtraction wraps: 10 - 0xFFFFFFF0 is 26 in 32 bits, well below the limit. Comparing the
    // counters directly would make the last sync look far in the future.
    link.frame = 10;
    g_Npc[late].m_uLastSync = 0xFFFFFFF0u;
    NpcSet.RemoveOutdatedNpcs();
    EXPECT_TRUE(NpcSet.IsUsed(late));
}

TEST_F(NpcRecord, SceneNpcsHoldNoCell) {
    ASSERT_EQ(NpcSet.Init(), 1);
    // The new character takes the current frame as its last sync, so that it does not start out as
    // outdated.
    link.frame = 42;
    const int i = NpcSet.AddSceneNpc(1, 3, 4, 700, 1300, 9);
    ASSERT_GT(i, 0);
    EXPECT_EQ(g_Npc[i].m_nClientOnly, 1);
    EXPECT_TRUE(link.cellHolders.empty());
    EXPECT_EQ(g_Npc[i].m_uLastSync, 42u);
    // The search key packs the third argument of AddSceneNpc into the high 16 bits and the second
    // into the low 16. The 9 is the number passed last.
    EXPECT_EQ(NpcSet.SearchSceneNpc((4 << 16) | 3, 9), i);
    // A negative position is refused outright, unlike the far-off one in PlacesOffTheMapAndKinds,
    // which still yields a character.
    EXPECT_EQ(NpcSet.AddSceneNpc(1, 0, 0, -5, 0, 0), 0);
}

TEST_F(NpcRecord, PickingUnderTheMouse) {
    ASSERT_EQ(NpcSet.Init(), 1);
    // Drawn height 80 * 887 >> 9 = 138 units above the feet.
    const int wolf = Add(1, 1, 0, 1000, 2000);
    const int fox = Add(2, 1, 0, 1000, 1800);  // no resource: never picked
    ASSERT_GT(wolf, 0);
    ASSERT_GT(fox, 0);
    EXPECT_EQ(g_Npc[wolf].m_Res.GetHeight(), 80);
    // The area reaches from the feet at y 2000 up to 2000 - 138 = 1862, both ends included, and 50
    // units to either side. 1861 and 2001 therefore miss, as do the x values 949 and 1051. The
    // point at y 1800 is on the fox, which has no resource to be hit.
    struct Case {
        int x, y, strict, found;
    } cases[] = {{1000, 1900, 0, wolf}, {1000, 2000, 0, wolf}, {1000, 1862, 0, wolf}, {1000, 1861, 0, 0},
                 {1000, 2001, 0, 0},    {1049, 1950, 0, wolf}, {1080, 1950, 0, 0},     {1000, 1800, 0, 0},
                 // 50 to the side is still near enough, 51 never is, strict or not.
                 {1050, 1950, 0, wolf}, {1051, 1950, 0, 0},    {950, 1950, 1, wolf},   {949, 1950, 1, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(NpcSet.SearchNpcAtPoint(c.x, c.y, 0, c.strict, 0), c.found) << c.x << "," << c.y;
    link.client = wolf;
    EXPECT_EQ(NpcSet.SearchNpcAtPoint(1000, 1900, 0, 0, 0), 0) << "the client character only in self mode";
    EXPECT_EQ(NpcSet.SearchNpcAtPoint(1000, 1900, 0, 0, 1), wolf);
    // A relation test decides who may be picked.
    link.client = 0;
    // The callback is asked about the relation given by the flags, here 8. Its answer 0 rules out
    // the wolf although the point lies on it.
    EXPECT_EQ(NpcSet.SearchNpcAtPoint(1000, 1900, 8, 0, 0, [](int, int, int) { return 0; }), 0);
    // An enemy is taken at once when near; one 51 to the side is not, even
    // in strict mode, which lets enemies through its side limit.
    auto enemies = [](int, int, int) { return 1; };
    EXPECT_EQ(NpcSet.SearchNpcAtPoint(1049, 1950, 8, 1, 0, enemies), wolf);
    EXPECT_EQ(NpcSet.SearchNpcAtPoint(1051, 1950, 8, 1, 0, enemies), 0);
    // Characters that exist only on the client, such as those made by AddSceneNpc, are passed over
    // when picking.
    g_Npc[wolf].m_nClientOnly = 1;
    EXPECT_EQ(NpcSet.SearchNpcAtPoint(1000, 1900, 0, 0, 0), 0);
}

TEST_F(NpcRecord, PlayersInView) {
    ASSERT_EQ(NpcSet.Init(), 1);
    const int me = Add(1, 1, 1), a = Add(1, 1, 1), b = Add(1, 1, 1), monster = Add(1, 1, 0);
    const int away = Add(1, 1, 1, 99999, 99999);
    ASSERT_GT(away, 0);
    ASSERT_GT(monster, 0);
    link.client = me;
    g_Npc[b].m_nTeamMember = 1;
    g_Npc[b].SetName("Bee");
    g_Npc[b].m_nLevel = 42;
    // Without an array the calls only count. The client's own character, the monster and the
    // player off the map are left out, which leaves a and b. The Ex form also leaves out b, a
    // member of the team.
    EXPECT_EQ(NpcSet.GetPlayersInView(nullptr, 0), 2);
    EXPECT_EQ(NpcSet.GetPlayersInViewEx(nullptr, 0), 1);
    KNpcViewEntry entries[4];
    EXPECT_EQ(NpcSet.GetPlayersInView(entries, 1), 1) << "never more than asked";
    ASSERT_EQ(NpcSet.GetPlayersInView(entries, 4), 2);
    // The order of the entries is not part of the contract, so the entry is found by its index.
    const KNpcViewEntry& bee = entries[0].index == b ? entries[0] : entries[1];
    EXPECT_STREQ(bee.name, "Bee");
    EXPECT_EQ(bee.level, 42);
    EXPECT_EQ(NpcSet.GetPlayersInViewEx(entries, 4), 1);
    EXPECT_EQ(entries[0].index, a);

    // Only players showing a recruiting sign are listed.
    g_Npc[a].SetMenuState(1, "team", 4);
    NpcSet.SendPlayerList(0);
    ASSERT_FALSE(link.notices.empty());
    EXPECT_EQ(link.notices.back().id, 10);
    // Field b of the notice carries the number of players listed: only a shows the sign.
    EXPECT_EQ(link.notices.back().b, 1);
    g_Npc[a].SetCamp(0);
    NpcSet.SendPlayerList(1);
    EXPECT_EQ(link.notices.back().b, 0);
}

TEST_F(NpcRecord, InstantSpecialsAndGameSounds) {
    Folder().Write("\\settings\\player\\res\\instant_special.txt",
                   Table({{"Id", "Name", "Image", "A", "B"}, {"0", "revive", "\\spr\\revive.spr", "3", "4"}}));
    // The sound file it names is never written, so entry 1 exists in the list but cannot be
    // loaded.
    Folder().Write("\\settings\\SoundList.txt", "[Game]\r\n1=\\sound\\missing.wav\r\n");
    ASSERT_EQ(NpcSet.Init(), 1);
    char path[80];
    int a = 0, b = 0;
    EXPECT_EQ(NpcSet.GetInstantSpecial(0, path, sizeof(path), &a, &b), 1);
    EXPECT_STREQ(path, "\\spr\\revive.spr");
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 4);
    // The call still reports success when the path does not fit, so a caller with a small buffer
    // has to look at the path as well as at the result.
    EXPECT_EQ(NpcSet.GetInstantSpecial(0, path, 5, &a, &b), 1);
    EXPECT_STREQ(path, "") << "a path that does not fit is not copied";
    EXPECT_EQ(NpcSet.GetInstantSpecial(20, path, sizeof(path), &a, &b), 0);
    EXPECT_EQ(NpcSet.GetInstantSpecial(-1, path, sizeof(path), nullptr, nullptr), 0);
    EXPECT_EQ(NpcSet.PlaySound(0), 0) << "an empty entry";
    EXPECT_EQ(NpcSet.PlaySound(1), 0) << "a missing file";
    EXPECT_EQ(NpcSet.PlaySound(30), 0);
}

}  // namespace
