// The player's settings tables, attributes, experience, levels, leadership
// and factions, from small tables and the server's messages.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/CoreCalls.h"
#include "core/CoreConsole.h"
#include "core/CoreIds.h"
#include "core/CoreNotify.h"
#include "core/KSysMsg.h"
#include "core/iCoreShell.h"
#include "npc/KNpcSet.h"
#include "player/KFactionSetting.h"
#include "player/KPlayer.h"
#include "player/KPlayerSetting.h"
#include "protocol/S2CDispatch.h"
#include "support/InstantSpecials.h"
#include "support/PlayerWorld.h"
#include "support/WorldMessages.h"

namespace {

using Bytes = std::vector<uint8_t>;
// AddCharacter gives this id to the character and the current-player message names it again. The
// two have to agree for the player to be bound.
constexpr uint32_t kNpcId = 0x00ABCDEF;

// FACTION holds the series number that later lookups use. The tests calculate with row 1: bases
// 35, 25, 25 and 15, 1.5 damage per strength, 0.5 attack rating per dexterity, 10 life per
// vitality and 2 mana per energy. A change here moves the expected numbers below.
const char* const kBaseValues =
    "FACTION\tSTRENGTH\tDEXTERITY\tVITALITY\tENERGY\tMAX_LIFE\tMAX_STAMINA\tMAX_MANA\tWEIGHT\tWALK_SPEED\t"
    "RUN_SPEED\tATTACK_SPEED\tCAST_SPEED\tPHYSIC_DAMAGE_STR\tPHYSIC_DAMAGE_DEX\tMAGIC_DAMAGE_ENG\t"
    "ATTACK_RATE_DEX\tEVADE_DEX\tLIFE_VIT\tSTAMINA_VIT\tMANA_ENG\tMAGIC_DEADLY_ENG\n"
    "1\t35\t25\t25\t15\t0\t0\t0\t0\t0\t0\t0\t0\t1.5\t0\t0\t0.5\t0.25\t10\t0\t2\t0.1\n"
    "2\t15\t20\t20\t45\t0\t0\t0\t0\t0\t0\t0\t0\t1\t0\t0\t1\t1\t5\t0\t4\t0.5\n";
const char* const kLevelAdd =
    "FACTION\tLIFE\tSTAMINA\tMANA\tLEAD_EXP_SHARE\tPHYSICS_RESIST\tPOISON_RESIST\tCOLD_RESIST\tFIRE_RESIST\t"
    "LIGHTING_RESIST\n1\t1\t1\t1\t1\t1\t1\t1\t1\t1\n";
// The third row needs more experience than 32 bits can hold, so a narrower read anywhere on the
// way would show up.
const char* const kWarrior =
    "LEVEL\tEXP_UPGRADE\tSTRENGTH\tDEXTERITY\tVITALITY\tENERGY\n"
    "1\t100\t1\t2\t3\t4\n2\t300\t2\t2\t2\t2\n3\t9000000000\t3\t3\t3\t3\n";
const char* const kOneLevel = "LEVEL\tEXP_UPGRADE\tSTRENGTH\tDEXTERITY\tVITALITY\tENERGY\n1\t50\t1\t1\t1\t1\n";

// Each test works on a character bound to player 1 or on the global settings, and reads the
// outcome from the character's fields and the captured system messages.
class PlayerLevels : public PlayerWorldFixture {
protected:
    void SetUp() override {
        PlayerWorldFixture::SetUp();
        callback.onNotify = [this](int id, intptr_t p1, intptr_t p2) {
            if (id == NTF_SYSTEM_MESSAGE) {
                const auto* rec = reinterpret_cast<const KSysMsgRecord*>(p1);
                records.push_back(*rec);
                const auto* extra = reinterpret_cast<const uint8_t*>(p2);
                // Gets an entry for every record, an empty one when there are no extra bytes, so
                // extras[i] always belongs to records[i].
                extras.emplace_back(extra ? Bytes(extra, extra + rec->extraLength) : Bytes());
            }
            return 0;
        };
    }
    void WriteTables() {
        Folder().Write("\\settings\\player\\base_value.txt", kBaseValues);
        Folder().Write("\\settings\\player\\level_add.txt", kLevelAdd);
        Folder().Write("\\settings\\player\\warrior_level.txt", kWarrior);
        Folder().Write("\\settings\\player\\wizard_level.txt", kOneLevel);
        Folder().Write("\\settings\\player\\summoner_level.txt", kOneLevel);
    }
    // Binds the client player to a character of `series` at `level`.
    KNpc& Bind(int series, int level) {
        // The character has to exist before the message that names it. Series and level are
        // written only afterwards, so what the sync itself derives from them does not follow the
        // arguments. A test that needs that sets them before dispatching, as the next-level test
        // does.
        const int index = AddCharacter(kNpcId, level);
        Dispatch(TestCurrentPlayer(kNpcId));
        EXPECT_EQ(g_nClientPlayerNpc, index);
        KNpc& npc = g_Npc[index];
        npc.SetSeries(series);
        npc.m_nLevel = level;
        return npc;
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (const KSysMsgRecord& r : records) out.push_back(r.text);
        return out;
    }

    std::vector<KSysMsgRecord> records;
    std::vector<Bytes> extras;
};

TEST_F(PlayerLevels, LevelUpTakesItsValuesFromTheTables) {
    WriteTables();
    ASSERT_EQ(g_PlayerSetting.LoadAll(), 1);
    // The limit is 200 although the tables written here end at level 3, so it does not come from
    // their length.
    EXPECT_EQ(g_PlayerSetting.m_nMaxPlayerLevel, 200);
    EXPECT_EQ(g_PlayerSetting.GetLevelExp(1, 3), 9000000000LL);  // read as a 64-bit decimal
    EXPECT_EQ(g_PlayerSetting.GetLevelExp(2, 1), 50);
    EXPECT_EQ(g_PlayerSetting.GetLevelExp(4, 1), 0);  // no table for the series
    EXPECT_EQ(g_PlayerSetting.GetLevelExp(1, 4), 0);  // beyond the table

    KNpc& npc = Bind(1, 1);
    KPlayer& p = g_Player[1];
    // One value is taken from the base set and one from the current set, since a level-up has to
    // raise both. The order is strength, dexterity, vitality, energy.
    const int strength = p.m_BaseAttrib[0], vitality = p.m_CurAttrib[2];
    const int lifeMax = npc.m_nLifeMax;
    // A value other than 0 makes the reset by the level-up visible.
    p.m_nExp = 77;
    // The effect's files have to be there before the message arrives, because the effect is looked
    // for right after the dispatch.
    WriteInstantSpecials(Folder());
    Dispatch(testkit::LevelUp(5, 0, 2, 0));
    EXPECT_EQ(npc.m_nLevel, 2);
    EXPECT_EQ(PlayingSpecial(npc), "\\spr\\is0.spr") << "the level-up effect";
    EXPECT_EQ(p.m_nExp, 0);
    EXPECT_EQ(p.m_nNextLevelExp, 9000000000LL);  // the row of the level after the new one
    EXPECT_EQ(p.m_BaseAttrib[0], strength + 5);
    EXPECT_EQ(p.m_CurAttrib[2], vitality + 2);
    // Two points of vitality at ten life each.
    EXPECT_EQ(npc.m_nLifeMax, lifeMax + 20);
    EXPECT_EQ(npc.m_nLife, npc.m_nLifeMax);
    EXPECT_EQ(npc.m_nStrength, p.m_CurAttrib[0]);
    // The damage is cut to a whole number: a strength of 41 would give 61.5 and be stored as 61.
    EXPECT_EQ(npc.m_nStrengthDamage, static_cast<int>(p.m_CurAttrib[0] * 1.5f));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_STREQ(records[0].text, "Ch\xF3" "c m\xF5ng b\xB9n th\xA8ng l\xAAn c\xCAp 2");
    EXPECT_EQ(records[0].mode, 2);
    EXPECT_EQ(records[0].kind, 3);
    EXPECT_EQ(records[0].option, 3);
    // The new level is in byte 0, the 5 points of strength start at byte 4 and the 2 points of
    // vitality at byte 8.
    EXPECT_EQ(extras[0], (Bytes{2, 0, 0, 0, 5, 0, 0, 0, 2, 0, 0, 0}));

    // The level-up window's queries read the same tables.
    uint8_t record[12] = {};
    // Returns 0 even though the record is filled, so the result cannot be read as a failure.
    EXPECT_EQ(CoreQuery::LevelUpAttrib(*Shell(), record, 0), 0);
    EXPECT_EQ(record[0], 2);
    EXPECT_EQ(record[4], p.m_BaseAttrib[0]);
    // Selectors 1 to 4 read an attribute column of the row for level arg: 4 at level 1 is energy,
    // 4. Level 21 lies beyond the table and gives 0. Selectors 5 and 6 turn points into life and
    // mana for the series: 7 × 10 = 70 and 5 × 2 = 10. An unknown selector gives 0.
    struct Query {
        int sub, arg, value;
    } queries[] = {{1, 1, 1}, {4, 1, 4}, {2, 3, 3}, {3, 21, 0}, {5, 7, 70}, {6, 5, 10}, {7, 1, 0}};
    for (const Query& q : queries)
        EXPECT_EQ(Shell()->QueryData(QRY_LEVELUP_VALUE, q.sub, q.arg), q.value) << q.sub << " " << q.arg;

    // At the highest level nothing happens.
    npc.m_nLevel = 200;
    // Clears the effect left by the first level-up, so that the empty name checked below proves no
    // new one was started.
    npc.m_Res.PlaySpecial(nullptr, 0, 0, 0, 0);
    Dispatch(testkit::LevelUp(1, 1, 1, 1));
    EXPECT_EQ(npc.m_nLevel, 200);
    EXPECT_EQ(records.size(), 1u);
    EXPECT_EQ(PlayingSpecial(npc), "");
}

// The current-player sync keeps the character's level and takes the
// experience its next level needs from the table, so that the experience
// shown is a share of that level's need.
TEST_F(PlayerLevels, CurrentPlayerSyncTakesTheNextLevelsExperience) {
    WriteTables();
    ASSERT_EQ(g_PlayerSetting.LoadAll(), 1);
    const int index = AddCharacter(kNpcId, 2);
    // Series and level are set before the sync here, because the message handler uses them to
    // choose the table and the row.
    g_Npc[index].SetSeries(1);
    Bytes sync = TestCurrentPlayer(kNpcId);
    // Bytes 17 to 24 hold the experience with the low byte first. The other seven are cleared so
    // that the total is exactly 150.
    for (int i = 0; i < 8; ++i) sync[17 + i] = uint8_t(i == 0 ? 150 : 0);  // experience 150
    Dispatch(sync);
    ASSERT_EQ(g_nClientPlayerNpc, index);
    KPlayer& p = g_Player[1];
    EXPECT_EQ(g_Npc[index].m_nLevel, 2);
    EXPECT_EQ(p.m_nNextLevelExp, 9000000000LL);  // row 3, the level after 2
    g_Npc[index].m_nLevel = 1;
    // The same message at level 1 now takes row 2, which needs 300, and 150 of 300 gives the 50
    // percent below.
    Dispatch(sync);
    EXPECT_EQ(p.m_nNextLevelExp, 300);
    int percent = -1;
    ASSERT_EQ(p.GetExpPercent(&percent), 1);
    EXPECT_EQ(percent, 50);
}

TEST_F(PlayerLevels, BrokenTablesFailWithTheirMessageAndLeaveNothing) {
    SetConsoleCapture(true);
    // Each row breaks one table in its own way: series 1 is renumbered to 2 and so goes missing, a
    // vitality cell is empty, most columns are absent, or the file the loader wants was never
    // written. The member pointer calls the matching loader alone, so the message can come from
    // nowhere else.
    struct Case {
        const char* file;
        std::string text;
        int (KPlayerSetting::*load)();
        const char* message;
    } cases[] = {
        {"\\settings\\player\\base_value.txt", std::string(kBaseValues).replace(std::string(kBaseValues).find("\n1\t") + 1, 1, "2"),
         &KPlayerSetting::LoadAttribBaseValue, "ERROR: [LoadAttribBaseValue] LEVEL (1) not found!!!\n"},
        {"\\settings\\player\\warrior_level.txt", "LEVEL\tEXP_UPGRADE\tSTRENGTH\tDEXTERITY\tVITALITY\tENERGY\n1\t5\t1\t1\t\t1\n",
         &KPlayerSetting::LoadNormalLevelWarrior, "ERROR: [LoadNormalLevelWarrior] LEVEL (1) illegal content!!!\n"},
        {"\\settings\\player\\level_add.txt", "FACTION\tLIFE\n1\t5\n", &KPlayerSetting::LoadAttribLevelAdd,
         "ERROR: [LoadAttribLevelAdd] FACTION (1) illegal content!!!\n"},
        {"\\settings\\player\\nothing.txt", "", &KPlayerSetting::LoadNormalLevelSummoner,
         "ERROR: [LoadNormalLevelSummoner] File \"\\settings\\player\\summoner_level.txt\" not found!!!\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // A new object for each case, since the state of an earlier load must not influence the
        // next one.
        KPlayerSetting setting;
        Folder().Write(c.file, c.text);
        // Drops what was printed so far, so that the comparison below sees the output of this one
        // load.
        TakeConsoleCapture();
        EXPECT_EQ((setting.*c.load)(), 0);
        EXPECT_EQ(TakeConsoleCapture(), c.message);
        // A failed load must not leave half a table behind: there are no rows and every factor
        // reads 0.
        EXPECT_EQ(setting.BaseValueRows(), 0);
        EXPECT_EQ(setting.GetFactor(1, KBaseValueRow::LIFE_VIT), 0.0f);
    }
    // A second load keeps the first table.
    Folder().Write("\\settings\\player\\base_value.txt", kBaseValues);
    KPlayerSetting setting;
    ASSERT_EQ(setting.LoadAttribBaseValue(), 1);
    TakeConsoleCapture();
    EXPECT_EQ(setting.LoadAttribBaseValue(), 0);
    EXPECT_EQ(TakeConsoleCapture(), "ERROR: [LoadAttribBaseValue] Reduplicated loading!!!\n");
    // The count includes the heading line: one heading and two series make 3. The refused second
    // load has not touched it.
    EXPECT_EQ(setting.BaseValueRows(), 3);
    SetConsoleCapture(false);
}

TEST_F(PlayerLevels, AttributesMoveTheCharacterValuesByTruncatedDifferences) {
    WriteTables();
    ASSERT_EQ(g_PlayerSetting.LoadAll(), 1);
    KNpc& npc = Bind(1, 5);
    KPlayer& p = g_Player[1];
    p.m_CurAttrib[1] = 10;  // dexterity 10 at 0.5 rating a point
    // Only differences are applied to the rating, so the value it starts from does not matter
    // here.
    const int rating = npc.m_AttackRating.base;
    p.ApplyDexterity(1);  // trunc(5.5) - trunc(5.0) = 0
    EXPECT_EQ(npc.m_AttackRating.base, rating);
    // The total is truncated and not each gain, so half points add up. Going from 10 to 12 yields
    // 1, whereas truncating 0.5 twice would yield nothing.
    p.ApplyDexterity(1);  // 6 - 5
    EXPECT_EQ(npc.m_AttackRating.base, rating + 1);
    EXPECT_EQ(p.m_CurAttrib[1], 12);

    p.ApplyStrength(-100000);  // never below 0
    EXPECT_EQ(p.m_CurAttrib[0], 0);
    EXPECT_EQ(p.ApplyEnergy(0), 0);

    // The server's attribute value is reached by the difference; the
    // remaining points are taken as sent; other selectors change nothing.
    callback.Clear();
    // After the id come the selector, where 2 is vitality, the new base value 40 as 32 bits from
    // byte 2, and the remaining points from byte 10.
    Bytes attrib = {0x6A, 2, 40, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0};
    const int vitality = p.m_CurAttrib[2];
    Dispatch(attrib);
    EXPECT_EQ(p.m_BaseAttrib[2], 40);
    // 22 is the base vitality before the message. The current value moves by the same 18 points
    // and is not set to 40, so whatever it holds beyond the base survives.
    EXPECT_EQ(p.m_CurAttrib[2], vitality + 40 - 22);
    EXPECT_EQ(p.m_wRemainPoints, 7);
    attrib[1] = 9;
    Dispatch(attrib);
    EXPECT_EQ(p.m_BaseAttrib[2], 40);
    // Two notifications for two messages: the one with the unknown selector changes no attribute
    // but is still announced.
    EXPECT_EQ(callback.Notifications(NTF_PLAYER_ATTRIB_CHANGED).size(), 2u);

    // A reset brings the bases to the series' row.
    Dispatch(Bytes{0x69});
    // For series 1 these are 35, 25, 25 and 15 from the table.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(p.m_BaseAttrib[i], g_PlayerSetting.GetBaseAttribute(1, i)) << i;
    // Series 0 has no row, so the reset has to fail. The 1 written next would be overwritten if it
    // changed the bases before giving up.
    npc.SetSeries(0);
    p.m_BaseAttrib[0] = 1;
    EXPECT_EQ(p.ResetAttributesToBase(), 0);
    EXPECT_EQ(p.m_BaseAttrib[0], 1);
}

TEST_F(PlayerLevels, ExperienceMessagesTellTheChangeTheServerSent) {
    Bind(1, 5);
    KPlayer& p = g_Player[1];
    p.m_nExp = 1000;
    // The total jumps from 1000 to five thousand million, but the text has to say 123.
    Dispatch(testkit::Experience(5000000000ULL, 123));  // not the difference of the totals
    Dispatch(testkit::Experience(10, -4999999990LL));
    // A change of 0 sets the total and shows no text, which is why only two are expected.
    Dispatch(testkit::Experience(10, 0));
    EXPECT_EQ(Texts(), (std::vector<std::string>{
                           "B\xB9n nh\xCBn \xAE\xAD\xEE" "c <c=purple>123<c> \xAEi\xD3m kinh nghi\xD6m.",
                           "B\xB9n b\xDE m\xCAt <c=purple>4999999990<c> \xAEi\xD3m kinh nghi\xD6m.",
                       }));
    EXPECT_EQ(p.m_nExp, 10);
    EXPECT_EQ(records[0].mode, 0);
}

TEST_F(PlayerLevels, ExperiencePercentRules) {
    // A need of 0 reports failure. Otherwise the share is experience × 100 / need, kept between
    // -100 and 100: 50 of 200 is 25, and -1000 of 200 would be -500. In the last row next / 100 is
    // 0 in whole numbers and cannot serve as divisor, so the answer is 0.
    struct Case {
        int64_t next, exp;
        int result, percent;
    } cases[] = {
        {0, 50, 0, 0},
        {200, 50, 1, 25},
        {200, 400, 1, 100},             // clamped
        {200, -1000, 1, -100},
        {50000000, 10, 1, 0},           // large: divided by next / 100
        {50000000, 25000000, 1, 50},
        {99, 20000000, 1, 0},           // too large an experience for a tiny next
    };
    for (const Case& c : cases) {
        KPlayer& p = g_Player[1];
        p.m_nNextLevelExp = c.next;
        p.m_nExp = c.exp;
        // The unlikely start value shows that the percentage is written even when the call returns
        // 0.
        int out = -7;
        EXPECT_EQ(p.GetExpPercent(&out), c.result) << c.next << " " << c.exp;
        EXPECT_EQ(out, c.percent) << c.next << " " << c.exp;
    }
    EXPECT_EQ(g_Player[1].GetExpPercent(nullptr), 0);
}

TEST_F(PlayerLevels, LeadershipLevelsFollowTheTable) {
    std::string lead = "EXP\tVALUE\n";
    // Row n holds n × 100 in its second column. The x in the first and the 3 in the third must not
    // affect the result.
    for (int i = 0; i < 100; ++i) lead += "x\t" + std::to_string((i + 1) * 100) + "\t3\n";
    Folder().Write("\\settings\\player\\level_lead_exp.txt", lead);
    ASSERT_EQ(g_PlayerSetting.Init(), 1);
    // A level is left as soon as its value is reached, so 100 already gives level 2 and 250 gives
    // 3. The search starts at the hint and only goes up: 250 with hint 50 stays at 50. Results
    // stop at 100, also for a hint of 120.
    struct Case {
        uint32_t exp;
        int hint, level;
    } cases[] = {{0, 0, 1}, {50, 0, 1}, {100, 0, 2}, {250, 0, 3}, {250, 3, 3}, {250, 2, 3},
                 {250, 50, 50}, {10000, 0, 100}, {99999, 0, 100}, {5, 120, 100}};
    for (const Case& c : cases)
        EXPECT_EQ(g_PlayerSetting.GetLeadLevel(c.exp, c.hint), c.level) << c.exp << " " << c.hint;
    EXPECT_EQ(g_PlayerSetting.GetLeadExp(1), 100u);
    // Level 101 is past the last row and reads 0.
    EXPECT_EQ(g_PlayerSetting.GetLeadExp(101), 0u);
    EXPECT_EQ(g_PlayerSetting.GetTeamLimit(1), 11);
    EXPECT_EQ(g_PlayerSetting.GetTeamLimit(100), 11);

    Bind(1, 5);
    Dispatch(Bytes{0x66, 0x2C, 0x01, 0, 0});  // 300: level 4
    EXPECT_EQ(g_Player[1].m_nLeadLevel, 4);
    // 300 is exactly the value of level 3, so the player is at level 4 and its row asks for 400.
    EXPECT_EQ(g_Player[1].m_nNextLeadExp, 400);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_STREQ(records[0].text, "\xA7i\xD2u khi\xD3n \xAE\xBCng c\xCAp c\xF1" "a b\xB9n t\xA8ng \xAE\xD5n 4!");
    EXPECT_EQ(records[0].mode, 2);
    Dispatch(Bytes{0x66, 0x2D, 0x01, 0, 0});  // the same level: no message
    EXPECT_EQ(records.size(), 1u);
}

TEST_F(PlayerLevels, FactionSettingsAndChoices) {
    // Section 1 is complete, 2 has a series in lower case and an empty camp, 3 lacks nearly
    // everything, and 4 does not exist. The differences between present, empty and missing keys
    // are what the checks below tell apart.
    Folder().Write("\\settings\\faction\\FactionInfo.ini",
                   "[0]\nName=none\n"
                   "[1]\nSeries=S_WOOD\nName=Blade\nShowName=Blade Hall\nCamp=C_EVIL\nRoute=2\n"
                   "[Route_1_1]\nCount=2\n0=11\n1=12\n"
                   "[Route_1_2]\nCount=3\n0=21\n2=23\n"
                   "[2]\nSeries=s_wood\nCamp=\n"
                   "[3]\nRoute=0\n");
    Folder().Write("\\settings\\faction\\default.ini", "[Skill]\n1=11\n2=7\n");
    ASSERT_EQ(g_FactionSetting.Load(), 1);
    const KFactionSetting::Faction* blade = g_FactionSetting.GetFaction(1);
    EXPECT_EQ(blade->series, 2);
    EXPECT_EQ(blade->camp, 2);
    EXPECT_STREQ(g_FactionSetting.GetName(1), "Blade");
    EXPECT_STREQ(g_FactionSetting.GetShowName(1), "Blade Hall");
    EXPECT_STREQ(g_FactionSetting.GetName(4), "");
    EXPECT_EQ(g_FactionSetting.GetFaction(2)->series, 0);  // lower case matches nothing
    EXPECT_EQ(g_FactionSetting.GetFaction(2)->camp, 9);    // present but empty
    EXPECT_EQ(g_FactionSetting.GetFaction(3)->camp, 0);    // missing
    EXPECT_EQ(g_FactionSetting.GetDefaultSkill(2), 7);

    int32_t ids[25];
    struct Route {
        int faction, route, count;
        int32_t first;
    } routes[] = {{1, 1, 2, 11}, {1, 2, 3, 21}, {1, 3, 0, -1}, {0, 1, 0, -1}, {4, 1, 0, -1}, {1, 0, 0, 0}};
    for (const Route& r : routes) {
        // The -1 marks slots that were not written. An unknown faction or route leaves them alone,
        // but route 0 of faction 1 writes a 0 into the first slot while it also returns 0.
        std::fill(std::begin(ids), std::end(ids), -1);
        EXPECT_EQ(g_FactionSetting.GetRoute(ids, r.faction, r.route), r.count) << r.faction << " " << r.route;
        EXPECT_EQ(ids[0], r.first) << r.faction << " " << r.route;
    }
    // This route announces three skills but has only the keys 0 and 2, so its middle slot is the
    // gap.
    g_FactionSetting.GetRoute(ids, 1, 2);
    EXPECT_EQ(ids[1], 0);  // a missing key reads 0
    EXPECT_EQ(ids[2], 23);
    // The second argument is the faction: 23 belongs to faction 1 and not to 2. Skill 0 is refused
    // although the gap in the route reads as 0.
    EXPECT_EQ(g_FactionSetting.IsRouteSkill(23, 1), 1);
    EXPECT_EQ(g_FactionSetting.IsRouteSkill(23, 2), 0);
    EXPECT_EQ(g_FactionSetting.IsRouteSkill(0, 1), 0);

    // The server's faction message: the faction, the camp, then the notice.
    Bind(1, 30);
    KPlayer& p = g_Player[1];
    callback.Clear();
    // Byte 1 is the camp and byte 2 the faction. The character gets camp 3 from the message, not
    // the camp 2 that the settings give faction 1.
    Dispatch(Bytes{0x64, 3, 1, 0, 0, 0, 0, 0});
    EXPECT_EQ(p.m_cFaction.GetFaction(), 1);
    EXPECT_EQ(g_Npc[p.m_nIndex].m_nCamp, 3);
    EXPECT_EQ(callback.Notifications(NTF_PLAYER_BASE_CHANGED).size(), 1u);
    EXPECT_EQ(p.m_cFaction.SetFaction(1), 0);  // the current one
    // Faction 4 has no section and is refused, and the current faction stays. Faction 2 is
    // accepted below even though its series was not recognised.
    EXPECT_EQ(p.m_cFaction.SetFaction(4), 0);
    EXPECT_EQ(p.m_cFaction.GetFaction(), 1);
    EXPECT_EQ(p.m_cFaction.SetFaction(2), 1);

    // Without FactionInfo.ini the load fails and every record is zero.
    Folder().Remove("\\settings\\faction\\FactionInfo.ini");
    // Unlike the player tables, this object may be loaded again. The failed load clears the old
    // data first, including the default skills, although their own file is still there.
    EXPECT_EQ(g_FactionSetting.Load(), 0);
    EXPECT_STREQ(g_FactionSetting.GetName(1), "");
    EXPECT_EQ(g_FactionSetting.GetDefaultSkill(2), 0);
}

}  // namespace
