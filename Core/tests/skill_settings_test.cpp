// The fight settings: the Mix numbers, relation sets and their map, skill
// styles, relation keyword lists and the special-state rows.
#include <gtest/gtest.h>

#include <string>

#include "core/CoreConsole.h"
#include "skill/KFightSkillManager.h"
#include "skill/KFightSkillSetting.h"
#include "skill_test_tables.h"
#include "support/WorldFixture.h"

namespace {

// Writes small settings files into the test's folder, loads them and compares what the loaders
// made of them. Load fills the settings object inside the global g_FightSkillManager, so several
// loads within a test work on the same object and a reference taken once shows the values of the
// latest load. Relation keyword lists and special states bypass that object and are checked
// through free functions.
class SkillSettingsTest : public WorldFixture {
protected:
    KFightSkillSetting& Settings() { return g_FightSkillManager.GetFightSetting(); }
    int Load(const std::string& ini) {
        Folder().Write("\\settings\\fightskill\\skillsetting.ini", ini);
        return g_LoadSkillSetting(Settings());
    }
};

TEST_F(SkillSettingsTest, MixNumbersHaveTheirDefaults) {
    ASSERT_EQ(Load("[RelationSet]\nenemy=enemy\n"), 1);
    // A reference, not a copy: the checks after the second load and after the failed one read the
    // same object.
    const KFightSkillSetting& s = Settings();
    EXPECT_EQ(s.m_nHitPercentMin, 0);
    EXPECT_EQ(s.m_nHitPercentMax, 100);
    EXPECT_EQ(s.m_nDeadlyStrikeBaseRate, 100);
    EXPECT_EQ(s.m_nDeadlyStrikeDamagePercent, 100);
    EXPECT_EQ(s.m_nAttackFrameMin, 1);
    EXPECT_EQ(s.m_nAttackFrameMax, 54);
    EXPECT_EQ(s.m_nCastFrameMin, 1);
    EXPECT_EQ(s.m_nCastFrameMax, 54);
    EXPECT_EQ(s.m_nDefenceMaxPercent, 100);
    EXPECT_EQ(s.m_nStateBaseRateParam, 250);
    EXPECT_EQ(s.m_nStateBaseTimeParam, 250);

    ASSERT_EQ(Load("[Mix]\nHitPercentMin=5\nCastFrameMax=30\nDefenceMaxPercent=75\n"), 1);
    EXPECT_EQ(s.m_nHitPercentMin, 5);
    EXPECT_EQ(s.m_nCastFrameMax, 30);
    EXPECT_EQ(s.m_nDefenceMaxPercent, 75);
    // The [Mix] section above leaves this key out, so it reads as its default again.
    EXPECT_EQ(s.m_nStateBaseTimeParam, 250);

    // A missing file keeps the values and fails.
    Folder().Remove("\\settings\\fightskill\\skillsetting.ini");
    EXPECT_EQ(g_LoadSkillSetting(Settings()), 0);
    EXPECT_EQ(s.m_nCastFrameMax, 30);
}

// GetRelationByName reports whether the set exists, while GetRelationById reports nothing and
// answers an unusable id with three zero words.
TEST_F(SkillSettingsTest, RelationSetsAndTheirMap) {
    ASSERT_EQ(Load("[RelationSet]\nenemy=enemy,-dead\nfoes=+player,-dead\nfoes=npc\n"
                   "[RelationMap]\nenemy=3\nfoes=0\nnobody=4\n"),
              1);
    KRelationWords w;
    ASSERT_EQ(Settings().GetRelationByName("foes", &w), 1);
    EXPECT_EQ(w.all, 0);  // the later line of a repeated key wins
    // Only "npc" (bit 2) is left. Had the two "foes" lines been merged, the "+player" of the first
    // would have put bit 4 into w.all.
    EXPECT_EQ(w.any, 1 << 2);
    EXPECT_EQ(Settings().GetRelationByName("", &w), 0);
    EXPECT_EQ(Settings().GetRelationByName("Enemy", &w), 0);  // compared as bytes
    EXPECT_EQ(Settings().GetRelationByName(nullptr, &w), 0);
    Settings().GetRelationById(3, &w);
    EXPECT_EQ(w.any, 1 << 15);
    EXPECT_EQ(w.none, 1 << 7);
    // Id 0 is refused although the map gives it to "foes", 4 names a set that is not defined, and
    // -1 and 7 are not in the map. w still holds the words of "enemy" from the call before, so the
    // zeros also show that it is cleared.
    for (int id : {0, 4, -1, 7}) {
        Settings().GetRelationById(id, &w);
        EXPECT_EQ(w.all | w.any | w.none, 0) << id;
    }
    // Of the three map lines only enemy=3 is kept.
    EXPECT_EQ(Settings().m_RelationMap.size(), 1u);
}

TEST_F(SkillSettingsTest, AnEmptyOrOverlongRelationSetStopsTheLoadAndNoSkillIsRead) {
    const std::string longSet(200, 'x');
    for (const std::string& bad : {std::string("empty="), "long=" + longSet}) {
        SCOPED_TRACE(bad.substr(0, 10));
        // Row 4 is a good skill, so it can be missing only because the settings failed first. The
        // bad set stands between two good ones to show where reading stops.
        skilltest::LoadSkills(Folder(), "SkillId\tMaxLevel\n4\t1\n", {},
                              ("[RelationSet]\nenemy=enemy\n" + bad + "\nlater=self\n").c_str());
        EXPECT_FALSE(g_FightSkillManager.IsValidSkill(4));
        KRelationWords w;
        EXPECT_EQ(Settings().GetRelationByName("enemy", &w), 1);  // read before the bad key
        EXPECT_EQ(Settings().GetRelationByName("later", &w), 0);
    }
}

// Each keyword is one bit. A leading + puts it into all, a leading - into none, and a bare word
// into any: "self,,obj," gives 1 | 2 = 3 in any, and its empty pieces add nothing.
TEST_F(SkillSettingsTest, RelationKeywordLists) {
    struct Case {
        const char* text;
        int32_t all, any, none;
    } cases[] = {
        {"+player,-dead", 1 << 4, 0, 1 << 7},
        {"enemy,team", 0, (1 << 15) | (1 << 8), 0},
        {"self,,obj,", 0, 3, 0},
        {"unknown,+friend", 1 << 11, 0, 0},
        {"-union,+", 0, 0, 1 << 14},
        {"averyveryverylongkeyword,npc", 0, 1 << 2, 0},  // 20 characters or more: ignored
        {" npc", 0, 0, 0},                               // no trimming
        {"", 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Starting from 7 in each word shows that the parser overwrites old bits instead of adding
        // to them.
        KRelationWords w{7, 7, 7};
        g_LoadRelationSetting(c.text, &w);
        EXPECT_EQ(w.all, c.all) << c.text;
        EXPECT_EQ(w.any, c.any) << c.text;
        EXPECT_EQ(w.none, c.none) << c.text;
    }
    KRelationWords w{7, 7, 7};
    g_LoadRelationSetting(nullptr, &w);
    EXPECT_EQ(w.all | w.any | w.none, 0);
}

// A style numbered n becomes bit n - 1: A=1 gives 1 and B=3 gives 4, so "B,A" makes 5 in either
// order. 32 is the highest number that fits, and a style defined as 33 stays unknown.
TEST_F(SkillSettingsTest, SkillStylesMakeMasks) {
    SetConsoleCapture(true);
    ASSERT_EQ(Load("[RelationSet]\nenemy=enemy\n[SkillStyleDef]\n1=A\n3=B\n32=Top\n33=Beyond\n"
                   "[SkillStyle]\nReturnCurse=B,A\nIgnoreTrap=A,,B\nIgnoreSkill06=Top\nInfectCurse= A\n"),
              1);
    const KFightSkillSetting& s = Settings();
    EXPECT_EQ(s.m_StyleMask[STYLE_RETURN_CURSE], 5u);
    EXPECT_EQ(s.m_StyleMask[STYLE_IGNORE_TRAP], 5u);
    EXPECT_EQ(s.m_StyleMask[STYLE_IGNORE_SKILL01 + 5], 0x80000000u);
    // The space in front of "A" belongs to the name, so no style matches and the mask stays 0.
    EXPECT_EQ(s.m_StyleMask[STYLE_INFECT_CURSE], 0u);
    EXPECT_EQ(s.m_StyleMask[STYLE_IGNORE_INITIATIVE], 0u);
    EXPECT_EQ(s.ParseStyleMask("Beyond,B"), 4u);
    EXPECT_EQ(s.ParseStyleMask(nullptr), 0u);
    // The first message shows a space only because the name " A" carries it. The empty piece in
    // "A,,B" and the null list print nothing.
    EXPECT_EQ(TakeConsoleCapture(), "Unknown SkillStyle: A\nUnknown SkillStyle:Beyond\n");
    SetConsoleCapture(false);
}

TEST_F(SkillSettingsTest, SpecialStateRowsByExactName) {
    Folder().Write("\\settings\\fightskill\\specialstate.txt",
                   "StateName\tMaxFrame\tStateSpecialId\tStatePriority\tHeadWord\n"
                   "hurt\t10\t3\t1\tOuch\n"
                   "Hide\t99\t99\t99\tX\n"
                   "hide\t20\t4\t2\tLongWord\n"
                   "hurt\t11\t5\t6\tLate\n"
                   "unknown\t1\t1\t1\t1\n"
                   "shield\n");
    // The unknown name and the row with nothing but a name do not make the load fail.
    EXPECT_EQ(g_LoadSpecialStates(), 1);
    const KSpecialStateSetting* hurt = g_GetSpecialStateSetting(0);
    ASSERT_NE(hurt, nullptr);
    EXPECT_EQ(hurt->nId, 0);
    EXPECT_EQ(hurt->nMaxFrame, 10);  // the upper of two rows is read last
    EXPECT_EQ(hurt->nStateSpecialId, 3);
    EXPECT_STREQ(hurt->szHeadWord, "Ouch");
    const KSpecialStateSetting* hide = g_GetSpecialStateSetting(4);
    // The "Hide" row stands above "hide" and would be read after it, so a match that ignored case
    // would leave 99 here.
    EXPECT_EQ(hide->nMaxFrame, 20);  // "Hide" names no state
    EXPECT_EQ(hide->nStatePriority, 2);
    EXPECT_STREQ(hide->szHeadWord, "Long");  // four characters
    EXPECT_EQ(g_GetSpecialStateSetting(5)->nId, 5);
    EXPECT_EQ(g_GetSpecialStateSetting(5)->nMaxFrame, 0);
    EXPECT_EQ(g_GetSpecialStateSetting(1)->nMaxFrame, 0);
    // Ids outside the known states give null, whereas states 1 and 5 above have a record with zero
    // frames.
    EXPECT_EQ(g_GetSpecialStateSetting(6), nullptr);
    EXPECT_EQ(g_GetSpecialStateSetting(-1), nullptr);

    Folder().Remove("\\settings\\fightskill\\specialstate.txt");
    EXPECT_EQ(g_LoadSpecialStates(), 0);
    // A failed load still clears the earlier rows: "hurt" had 10 frames before, and its record
    // remains but is empty.
    EXPECT_EQ(g_GetSpecialStateSetting(0)->nMaxFrame, 0);
}

}  // namespace
