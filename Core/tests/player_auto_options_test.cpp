// The auto-play options the window sets and reads by number.
#include <gtest/gtest.h>

#include <cstring>

#include "core/CoreNotify.h"
#include "core/modules/IAutoPlayModule.h"
#include "player/KAutoAi.h"
#include "support/WorldFixture.h"

namespace {

class AutoOptionsTest : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        LendCallback();
    }
    int Set(int id, intptr_t first, intptr_t second) { return g_Modules.autoPlay->SetAutoAiOption(id, first, second); }
    int Get(int id, intptr_t out = 0, intptr_t param = 0) { return g_Modules.autoPlay->GetAutoAiOption(id, out, param); }
    KAutoAi& ai() { return g_AutoAi(); }
};

TEST_F(AutoOptionsTest, WordsAreStoredAndReadBackByTheirNumbers) {
    EXPECT_EQ(Get(0), 1);  // stay near the anchor by default
    EXPECT_EQ(Get(8), 150);
    struct Case {
        int set, value, get, read;
    } cases[] = {{17, 0, 0, 0}, {16, 3, 1, 3}, {39, 6, 2, 6}, {40, 9, 3, 9}, {41, 40, 4, 40},
                 {42, 2, 5, 2}, {35, 1, 6, 1}, {37, 300, 8, 300}, {31, 1, 10, 1}, {34, 1, 11, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(Set(c.set, 0, c.value), 0) << c.set;
        EXPECT_EQ(Get(c.get), c.read) << c.set;
    }
    Set(32, 0, 0);
    EXPECT_EQ(ai().inviteInterval, 18);
    Set(32, 0, 5);
    EXPECT_EQ(ai().inviteInterval, 90);
    EXPECT_EQ(Set(0, 0, 1), 1);  // answers the enabled flag
    EXPECT_EQ(Set(52, 0, 1), 1);
    EXPECT_EQ(Get(12), 0);
    ResetWorldState();
    EXPECT_EQ(Get(0), 1);
    EXPECT_EQ(ai().enabled, 0);
}

TEST_F(AutoOptionsTest, IndexesInsideOptionWordsAreChecked) {
    Set(45, 77, 2);
    Set(45, 78, 3);   // no fourth assist skill
    Set(45, 79, -1);
    Set(51, 81, 3);
    Set(51, 82, 4);   // no fifth combo skill
    EXPECT_EQ(ai().assistSkills[2], 77);
    EXPECT_EQ(ai().comboSkills[3], 81);
    EXPECT_EQ(ai().combo, 0);
    Set(43, 12, 5);
    Set(43, -1, 5);  // ignored
    ASSERT_EQ(ai().itemLimits.size(), 1u);
    Set(43, 12, 0);
    EXPECT_TRUE(ai().itemLimits.empty());
    // Combo without a called-out pet tells the window.
    Set(50, 0, 1);
    bool told = false;
    for (const auto& c : callback.Notifications(NTF_AUTO_AI)) told = told || c.param2 == 12;
    EXPECT_TRUE(told);
}

TEST_F(AutoOptionsTest, TheFollowNameAndTheMoveTargetKeepTheirSizes) {
    const std::string longName(40, 'x');
    Set(36, reinterpret_cast<intptr_t>(longName.c_str()), 0);
    Set(36, reinterpret_cast<intptr_t>(""), 0);  // leaves the name
    char name[32] = {};
    EXPECT_EQ(Get(7, reinterpret_cast<intptr_t>(name)), 1);
    EXPECT_EQ(std::strlen(name), 31u);
    EXPECT_EQ(Get(7, 0), 0);

    EXPECT_EQ(Get(9, 0, 2), 0);
    const int32_t point[2] = {100, 200};
    Set(38, 1, 2);
    Set(38, reinterpret_cast<intptr_t>(point), 4);
    Set(38, reinterpret_cast<intptr_t>(point), 5);
    EXPECT_EQ(Get(9, 0, 2), 1);
    int32_t read[2] = {};
    EXPECT_EQ(Get(9, reinterpret_cast<intptr_t>(read), 5), 1);
    EXPECT_EQ(read[1], 200);
    EXPECT_EQ(Get(9, 0, 5), 0);
    EXPECT_EQ(Get(9, reinterpret_cast<intptr_t>(read), 7), 0);
    KAutoMoveTarget copy;
    EXPECT_EQ(Get(9, reinterpret_cast<intptr_t>(&copy), 1), 1);
    EXPECT_EQ(copy.points[0][0], 100);
    EXPECT_EQ(Get(60), 0);
    EXPECT_EQ(Set(99, 0, 1), 0);
}

}  // namespace
