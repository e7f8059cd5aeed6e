// The repute settings table and the player's repute entries.
#include <gtest/gtest.h>

#include "SocialMessages.h"
#include "core/modules/IReputeModule.h"
#include "social/KPlayerRepute.h"
#include "player/KPlayer.h"
#include "support/PlayerWorld.h"

namespace {

// Loads small repute tables from a test folder and reads them back as camps, classes and levels,
// then feeds repute messages in and reads the player's entries. Settings and entries are separate
// stores behind the same module: the table comes from a file, the entries from the server. A load
// replaces what the previous one built, so several tables can be tried in a row.
class ReputeTest : public PlayerWorldFixture {
protected:
    int Load(const std::string& rows) {
        Folder().Write("\\settings\\player\\repute.txt",
                       "CampId\tCampName\tClassId\tClassName\tDefaultLevel\tLimit\tLevelId\tLevelName\tLevelUp\tReqLevel\n" + rows);
        return g_Modules.repute->LoadSettings();
    }
    const KReputeCamp* Camp(int id) { return g_ReputeSetting().GetCamp(id); }
};

TEST_F(ReputeTest, TheTableBuildsCampsClassesAndLevelsByTheirIds) {
    // The second row leaves both camp columns empty and so continues camp 1 with class 2. Its
    // limit of -1 is stored as 0, as is the default level of -3 in the first row.
    ASSERT_EQ(Load("1\tNorth\t1\tGuards\t-3\t500\t1\tFriend\t100\t10\n"
                   "\t\t2\tTraders\t2\t-1\t1\tKnown\t-5\t0\n"),
              1);
    ASSERT_NE(Camp(1), nullptr);
    EXPECT_STREQ(Camp(1)->name, "North");
    EXPECT_EQ(Camp(0), nullptr);
    EXPECT_EQ(Camp(2), nullptr);
    const KReputeClass* guards = Camp(1)->GetClass(1);
    ASSERT_NE(guards, nullptr);
    EXPECT_EQ(guards->defaultLevel, 0);  // negative becomes 0
    EXPECT_EQ(guards->limit, 500);
    EXPECT_EQ(Camp(1)->GetClass(2)->limit, 0);
    int up = 0, req = 0;
    EXPECT_EQ(g_Modules.repute->GetLevelSetting(1, 1, 1, &up, &req), 1);
    EXPECT_EQ(up, 100);
    EXPECT_EQ(req, 10);
    EXPECT_STREQ(g_Modules.repute->GetName(1, 2, 1), "Known");
    EXPECT_EQ(g_Modules.repute->GetLevelSetting(1, 2, 2, &up, &req), 0);
    g_Modules.repute->ClearSettings();
    EXPECT_EQ(Camp(1), nullptr);
}

// Ids have to run from 1 without a gap. A gap among classes fails the camp and with it the load,
// while a gap among levels costs just the class, and the load still returns 1.
TEST_F(ReputeTest, GapsInTheIdsFailTheirLevel) {
    struct Case {
        const char* what;
        std::string rows;
        bool loads;
        bool class1;
    } cases[] = {
        {"class ids 1, 2 and 4", "1\tN\t1\tA\t0\t0\t1\tL\t0\t0\n\t\t2\tB\t0\t0\t1\tL\t0\t0\n\t\t4\tD\t0\t0\t1\tL\t0\t0\n",
         false, false},
        {"a level id of 2 alone fails its class", "1\tN\t1\tA\t0\t0\t2\tL\t0\t0\n", true, false},
        {"a camp id of 2 alone", "2\tN\t1\tA\t0\t0\t1\tL\t0\t0\n", false, false},
        {"a camp id above 100", "101\tN\t1\tA\t0\t0\t1\tL\t0\t0\n", false, false},
        {"a repeated class id is ignored", "1\tN\t1\tA\t0\t0\t1\tL\t0\t0\n\t\t1\tB\t0\t0\t1\tL\t0\t0\n", true, true},
        {"a level id above 10 leaves the class without levels", "1\tN\t1\tA\t0\t0\t11\tL\t0\t0\n", true, true},
        {"no data rows", "", false, false},
    };
    for (const Case& c : cases) {
        // The table without rows comes after one that loaded class 1, so it also shows that a
        // failed load leaves nothing of the earlier table behind.
        EXPECT_EQ(Load(c.rows), c.loads ? 1 : 0) << c.what;
        EXPECT_EQ(Camp(1) != nullptr && Camp(1)->GetClass(1) != nullptr, c.class1) << c.what;
    }
}

TEST_F(ReputeTest, TheServerSetsOneEntryPerCampAndClass) {
    // The arguments after the sub-type are camp, class, level and points. Camp 3 with class 2
    // arrives twice and keeps the later 6 and 900, so two entries remain, for classes 2 and 5.
    Dispatch(testkit::Repute(1, 3, 2, 4, 500));
    Dispatch(testkit::Repute(1, 3, 5, 1, 10));
    Dispatch(testkit::Repute(1, 3, 2, 6, 900));  // replaces the first
    Dispatch(testkit::Repute(2, 3, 7, 1, 10));   // another sub-type: nothing
    testkit::Bytes cut = testkit::Repute(1, 4, 4, 4, 4);
    cut.pop_back();
    Dispatch(cut);
    ASSERT_EQ(g_PlayerRepute().m_Entries.size(), 2u);
    int level = 0, points = 0;
    EXPECT_EQ(g_Modules.repute->GetRepute(3, 2, &level, &points), 1);
    EXPECT_EQ(level, 6);
    EXPECT_EQ(points, 900);
    EXPECT_EQ(g_Modules.repute->GetRepute(3, 7, &level, &points), 0);
    g_Player[1].Reset();
    EXPECT_TRUE(g_PlayerRepute().m_Entries.empty());
}

}  // namespace
