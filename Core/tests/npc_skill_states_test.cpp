// Skill states that carry attribute lists: put on, renewed, paused and
// resumed, replaced, ended by the countdown and removed, each time with the
// attributes following and the client's state bar told.
#include <gtest/gtest.h>

#include <vector>

#include "npc/KNpc.h"
#include "skill_world.h"

namespace {

using skilltest::Table;

enum : int { kGuard = 70, kAura = 71 };

class NpcSkillStates : public skilltest::SkillWorld {
protected:
    void SetUp() override {
        SkillWorld::SetUp();
        Table t;
        skilltest::SkillRow(t, kGuard, "Guard", {{"StateSpecialId", "12"}});
        skilltest::SkillRow(t, kAura, "Aura", {{"IsAura", "1"}});
        LoadTable(t);
        me = &Place(kMe, 784, 720, true);
        auto messages = callback.onNotify;
        callback.onNotify = [this, messages](int id, intptr_t a, intptr_t b) {
            if (id == 79) ++barTold;
            return messages(id, a, b);
        };
    }
    // fireres_p by v.
    static std::vector<KMagicAttrib> Fire(int v) { return {KMagicAttrib{119, {v, 0, 0}}}; }
    int Res() const { return me->m_DamageKinds[1].res; }
    int Add(int skill, int level, int v, int time, int force = 0, int paused = 0, int end = 0) {
        return me->AddSkillState(0, skill, level, Fire(v), time, force, 0, 0, 0, end, paused);
    }
    static constexpr int kMe = 5;
    KNpc* me = nullptr;
    int barTold = 0;
};

TEST_F(NpcSkillStates, AttributesFollowTheStateThroughItsLife) {
    ASSERT_EQ(Add(kGuard, 3, 10, 50), 1);
    EXPECT_EQ(Res(), 10);
    EXPECT_EQ(barTold, 1);
    EXPECT_TRUE(me->HasStateEffect(12));
    EXPECT_FALSE(me->HasStateEffect(13));
    int level = 0, time = 0, paused = -1;
    ASSERT_EQ(me->GetSkillStateInfo(kGuard, &level, nullptr, &time, nullptr, &paused), 1);
    EXPECT_EQ(level, 3);
    EXPECT_EQ(time, 50);
    EXPECT_EQ(paused, 0);
    EXPECT_EQ(me->m_SkillStates[kGuard].endValue, 50) << "end value 0 becomes the time";

    // A lower level keeps the state, its time and its attributes.
    EXPECT_EQ(Add(kGuard, 2, 40, 5), 1);
    EXPECT_EQ(Res(), 10);
    EXPECT_EQ(me->m_SkillStates[kGuard].time, 50);
    // The same level renews; paused takes the attributes off but keeps it.
    EXPECT_EQ(Add(kGuard, 3, 10, 80, 0, 1), 1);
    EXPECT_EQ(Res(), 0);
    EXPECT_EQ(me->m_SkillStates[kGuard].time, 80);
    EXPECT_EQ(me->m_SkillStates[kGuard].paused, 1);
    EXPECT_EQ(Add(kGuard, 3, 10, 80, 0, 1), 1);
    EXPECT_EQ(Res(), 0) << "a paused state stays paused without taking off twice";
    EXPECT_EQ(Add(kGuard, 3, 10, 60), 1);
    EXPECT_EQ(Res(), 10);
    EXPECT_EQ(me->m_SkillStates[kGuard].paused, 0);
    // A higher level replaces: the old list off, the new one on.
    EXPECT_EQ(Add(kGuard, 4, 25, 60), 1);
    EXPECT_EQ(Res(), 25);
    // So does a forced lower one.
    EXPECT_EQ(Add(kGuard, 1, 4, 60, 1), 1);
    EXPECT_EQ(Res(), 4);
    EXPECT_EQ(me->m_SkillStates[kGuard].level, 1);

    // Time 0 for a present state: it ends at the next countdown, and only
    // then do its attributes go.
    EXPECT_EQ(Add(kGuard, 9, 100, 0), 1);
    EXPECT_EQ(Res(), 4);
    const int told = barTold;
    me->ProcessStates();
    EXPECT_EQ(me->m_SkillStates.count(kGuard), 0u);
    EXPECT_EQ(Res(), 0);
    EXPECT_GT(barTold, told);
}

TEST_F(NpcSkillStates, CountdownAndRemovalTakeTheAttributesOff) {
    ASSERT_EQ(Add(kGuard, 1, 7, 2), 1);
    for (int tick = 0; tick < 3; ++tick) {
        EXPECT_EQ(Res(), 7) << tick;
        me->ProcessStates();
    }
    EXPECT_EQ(Res(), 0);
    EXPECT_TRUE(me->m_SkillStates.empty());
    // A paused state removed gives nothing back twice.
    ASSERT_EQ(Add(kGuard, 1, 7, 20, 0, 1), 1);
    EXPECT_EQ(Res(), 0);
    me->RemoveSkillState(kGuard);
    EXPECT_EQ(Res(), 0);
    ASSERT_EQ(Add(kGuard, 1, 7, 20), 1);
    me->RemoveSkillState(kGuard);
    EXPECT_EQ(Res(), 0);
    EXPECT_FALSE(me->HasStateEffect(12));
    // An aura never ends by its end value.
    ASSERT_EQ(Add(kAura, 1, 3, 20, 0, 0, 9), 1);
    EXPECT_EQ(me->m_SkillStates[kAura].endValue, -1);
}

TEST_F(NpcSkillStates, UnknownSkillsAndEmptyListsAddNothing) {
    EXPECT_EQ(Add(99, 1, 5, 10), 0);
    EXPECT_EQ(Add(0, 1, 5, 10), 0);
    EXPECT_EQ(Add(2000, 1, 5, 10), 0);
    EXPECT_EQ(me->AddSkillState(0, kGuard, 1, {}, 10, 0, 0, 0, 0, 0, 0), 0);
    EXPECT_TRUE(me->m_SkillStates.empty());
    EXPECT_EQ(Res(), 0);
    EXPECT_EQ(barTold, 0);
    EXPECT_EQ(me->GetSkillStateInfo(kGuard, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
}

}  // namespace
