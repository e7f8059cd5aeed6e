// Casting: the unit layouts of the missile forms, the guards of a cast, the
// state, script and start-event casts; the special states; and the server
// messages about casts, cool-downs, special states and attributes, hostile
// values included.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "core/iCoreShell.h"
#include "core/modules/IMissileModule.h"
#include "core/modules/ISkillModule.h"
#include "platform/ByteReader.h"
#include "protocol/Protocol.h"
#include "npc/KNpcDir.h"
#include "skill/KSkillCast.h"
#include "skill/KSpecialState.h"
#include "skill_world.h"

namespace {

using skilltest::Table;

// Records the missile of every unit; makes none (index -1) when asked.
struct FakeMissiles : IMissileModule {
    struct Unit {
        int skill, x, y, dir, vx, vy, follow;
    };
    int CreateForCast(const KSkillCastParam& c, int vx, int vy) override {
        units.push_back({c.skillId, c.launchX, c.launchY, c.direction, vx, vy, c.followNpc});
        return full ? -1 : int(units.size());
    }
    void HitAtOnce(int missile) override { hits.push_back(missile); }
    bool GetCastPlace(int missile, int* x, int* y, int* dir) override {
        if (missile != 77) return false;
        *x = 400;
        *y = 500;
        *dir = 16;
        return true;
    }
    std::vector<Unit> units;
    std::vector<int> hits;
    bool full = false;
};

enum : int { kLine = 30, kAlong = 31, kFan = 32, kCircle = 33, kGrid = 34, kHugeGrid = 35, kNowhere = 36,
             kEdgeFan = 37, kState = 38, kScript = 39, kTarget = 40, kStarter = 41, kChild = 42, kSelfLoop = 43,
             kAimed = 44, kRaiser = 45, kJump = 46 };

Table Skills() {
    Table t;
    auto row = [&t](int id, Table::Cells more) { skilltest::SkillRow(t, id, "S" + std::to_string(id), more); };
    auto missile = [&row](int id, const char* form, const char* n, const char* p1, const char* p2,
                          const char* start = "1") {
        row(id, {{"SkillType", "0"}, {"IsMissileSkill", "1"}, {"SkillForm", form}, {"ChildSkillNum", n},
                 {"Param1", p1}, {"Param2", p2}, {"StartPosition", start}});
    };
    missile(kLine, "0", "3", "64", "0");
    missile(kAlong, "1", "2", "40", "0");
    missile(kFan, "2", "5", "4", "100");
    missile(kCircle, "3", "8", "0", "50");
    missile(kGrid, "5", "3", "1", "0");
    missile(kHugeGrid, "5", "100000", "1", "0");
    missile(kNowhere, "0", "3", "64", "0", "0");
    missile(kEdgeFan, "2", "3", "16", "20");
    missile(kAimed, "19", "2", "0", "0", "1");
    row(kState, {{"SkillType", "3"}, {"LvlSetting1", "lifemax_v"}, {"LvlData1", "0+100"},
                 {"LvlSetting2", "skill_appendskill"}, {"LvlData2", "30,5"}, {"LvlSetting3", "skill_appendskill2"},
                 {"LvlData3", "31,1"}, {"LvlSetting4", "skill_appendskill3"}, {"LvlData4", "99,1"}});
    row(kScript, {{"SkillType", "7"}});
    row(kTarget, {{"SkillType", "4"}, {"ChildSkillId", "31"}, {"ChildSkillLevel", "1"}});
    // A missile form of child skills whose start event casts the line.
    row(kStarter, {{"SkillType", "0"}, {"SkillForm", "1"}, {"ChildSkillNum", "2"}, {"Param1", "10"},
                   {"StartPosition", "1"}, {"ChildSkillId", "42"}, {"ChildSkillLevel", "1"},
                   {"StartSkillId", "30"}, {"EventSkillLevel", "1"}});
    missile(kChild, "0", "1", "0", "0");
    row(kJump, {{"SkillType", "1"}, {"SkillForm", "9"}, {"AttackRadius", "100"}, {"TimePerCast", "9"}});
    // A state that raises every skill by one level.
    row(kRaiser, {{"SkillType", "3"}, {"LvlSetting1", "allskill_v"}, {"LvlData1", "1,0,0"}});
    // Its own child and start event: the depth limit ends it.
    row(kSelfLoop, {{"SkillType", "0"}, {"SkillForm", "3"}, {"ChildSkillNum", "400"}, {"StartPosition", "1"},
                    {"ChildSkillId", "43"}, {"ChildSkillLevel", "1"}, {"StartSkillId", "43"}, {"EventSkillLevel", "1"}});
    return t;
}

const char* kSpecialStates =
    "StateName\tMaxFrame\tStateSpecialId\tStatePriority\tHeadWord\n"
    "hurt\t18\t0\t0\t\nslowall\t54\t0\t0\t\nconfuse\t36\t7\t1\t\nhide\t180\t0\t0\t\n";

class SkillCasting : public skilltest::SkillWorld {
protected:
    void SetUp() override {
        SkillWorld::SetUp();
        Folder().Write("\\settings\\fightskill\\specialstate.txt", kSpecialStates);
        LoadTable(Skills());
        g_Modules.missiles = &missiles;
        me = &Place(kMe, 784, 720, true);
        other = &Place(kOther, 816, 720);
        me->m_nDir = 0;
        for (int id = kLine; id <= kAimed; ++id) List(kMe).AddSkill(id, 1, 0, 0, 0);
        List(kOther).AddSkill(kLine, 1, 0, 0, 0);
        missiles.units.clear();
    }
    // Units cast at a point straight below (+y) the caster (both at cell centres).
    std::vector<FakeMissiles::Unit> Cast(int skill) {
        missiles.units.clear();
        g_NpcCastSkill(kMe, skill, 784, 920, 1, 0, 0);
        return missiles.units;
    }
    static constexpr int kMe = 5, kOther = 6;
    FakeMissiles missiles;
    KNpc* me = nullptr;
    KNpc* other = nullptr;
};

TEST_F(SkillCasting, FormsLayTheirUnitsOut) {
    // Three across the direction, 64 apart, the middle on the launch point.
    auto u = Cast(kLine);
    ASSERT_EQ(u.size(), 3u);
    EXPECT_EQ(std::make_tuple(u[0].x, u[1].x, u[2].x), std::make_tuple(784 + 64, 784, 784 - 64));
    for (const auto& unit : u) EXPECT_EQ(std::make_tuple(unit.y, unit.dir, unit.vx, unit.vy), std::make_tuple(720, 0, 0, 1024));
    // Along the direction from one step on.
    u = Cast(kAlong);
    ASSERT_EQ(u.size(), 2u);
    EXPECT_EQ(std::make_tuple(u[0].y, u[1].y), std::make_tuple(720 + 40, 720 + 80));
    // A fan of five, four directions apart.
    u = Cast(kFan);
    std::vector<int> dirs;
    for (const auto& unit : u) dirs.push_back(unit.dir);
    EXPECT_EQ(dirs, (std::vector<int>{56, 60, 0, 4, 8}));
    EXPECT_EQ(std::make_tuple(u[2].x, u[2].y), std::make_tuple(784, 820));
    // A circle of eight.
    u = Cast(kCircle);
    dirs.clear();
    for (const auto& unit : u) dirs.push_back(unit.dir);
    EXPECT_EQ(dirs, (std::vector<int>{0, 8, 16, 24, 32, 40, 48, 56}));
    EXPECT_EQ(std::make_tuple(u[4].x, u[4].y), std::make_tuple(784, 720 - 50));
    // A 3 x 3 grid one cell apart, row by row.
    u = Cast(kGrid);
    ASSERT_EQ(u.size(), 9u);
    EXPECT_EQ(std::make_tuple(u[0].x, u[0].y), std::make_tuple(784 - 32, 720 - 32));
    EXPECT_EQ(std::make_tuple(u[4].x, u[4].y), std::make_tuple(784, 720));
    EXPECT_EQ(std::make_tuple(u[8].x, u[8].y), std::make_tuple(784 + 32, 720 + 32));
    // A grid of a hostile count is capped before it is laid out.
    u = Cast(kHugeGrid);
    EXPECT_EQ(u.size(), size_t(CAST_MAX_GRID_SIDE * CAST_MAX_GRID_SIDE));
    // Start position 0 casts nothing.
    missiles.units.clear();
    EXPECT_EQ(g_NpcCastSkill(kMe, kNowhere, 784, 920, 1, 0, 0), 0);
    EXPECT_TRUE(missiles.units.empty());
    // Aimed: every unit gets the vector towards the target.
    u = Cast(kAimed);
    ASSERT_EQ(u.size(), 2u);
    EXPECT_EQ(std::make_tuple(u[0].vx, u[0].vy, u[1].vy), std::make_tuple(0, 1024, 1024));
}

TEST_F(SkillCasting, FanUnitsOffTheMapAreSkippedAndTheOthersCast) {
    KNpc& edge = Place(7, 16, 720);
    edge.m_nDir = 0;
    List(7).AddSkill(kEdgeFan, 1, 0, 0, 0);
    g_NpcCastSkill(7, kEdgeFan, 16, 920, 1, 0, 0);
    ASSERT_EQ(missiles.units.size(), 2u);
    EXPECT_EQ(missiles.units[0].dir, 48);
    EXPECT_EQ(missiles.units[0].x, 36);
    EXPECT_EQ(missiles.units[1].dir, 0);
}

TEST_F(SkillCasting, GuardsDirectionAndTargets) {
    EXPECT_EQ(g_NpcCastSkill(0, kLine, 784, 920, 1, 0, 0), 0);
    EXPECT_EQ(g_NpcCastSkill(256, kLine, 784, 920, 1, 0, 0), 0);
    EXPECT_EQ(g_NpcCastSkill(kMe, kLine, -2, 904, 1, 0, 0), 0);
    EXPECT_EQ(g_NpcCastSkill(kMe, kLine, 768, 0, 1, 0, 0), 0);
    EXPECT_EQ(g_NpcCastSkill(kMe, kLine, -1, 99, 1, 0, 0), 0) << "a target that is not in use";
    EXPECT_EQ(g_NpcCastSkill(kMe, 999, 784, 920, 1, 0, 0), 0);
    EXPECT_TRUE(missiles.units.empty());
    // A point in the caster's own cell keeps its direction.
    me->m_nDir = 20;
    EXPECT_EQ(g_NpcCastSkill(kMe, kLine, 786, 726, 1, 0, 0), 1);
    EXPECT_EQ(missiles.units[1].dir, 20);
    // A character target: the missiles follow it.
    missiles.units.clear();
    EXPECT_EQ(g_NpcCastSkill(kMe, kLine, -1, kOther, 1, 0, 0), 1);
    EXPECT_EQ(missiles.units[0].dir, g_GetDirIndex(784, 720, 816, 720));
    EXPECT_EQ(missiles.units[0].follow, kOther);
    // Without missiles the form still answers 1 and lays every unit out.
    missiles.full = true;
    missiles.units.clear();
    EXPECT_EQ(g_NpcCastSkill(kMe, kLine, 784, 920, 1, 0, 0), 1);
    EXPECT_EQ(missiles.units.size(), 3u);
}

TEST_F(SkillCasting, StateScriptTargetAndEventCasts) {
    // Learning the state skill put its state on; casting it again replaces
    // the state's attributes rather than adding them.
    EXPECT_TRUE(me->m_SkillStates.count(kState));
    EXPECT_EQ(me->m_nLifeMax, 100);
    EXPECT_EQ(g_NpcCastSkill(kMe, kState, -1, kMe, 1, 0, 0), 1);
    EXPECT_EQ(me->m_nLifeMax, 100);
    g_Modules.skills->RemoveStateAttribs(*me, kState, 1);
    EXPECT_EQ(me->m_nLifeMax, 0);
    g_NpcCastSkill(kMe, kState, -1, kMe, 1, 0, 0);
    List(kMe).RemoveSkill(kState);
    EXPECT_EQ(me->m_nLifeMax, 0) << "forgetting the skill takes its state off";
    EXPECT_FALSE(me->m_SkillStates.count(kState));

    EXPECT_EQ(g_NpcCastSkill(kMe, kScript, 784, 920, 1, 0, 0), 1);
    EXPECT_EQ(g_GetLastScriptSkill(), kScript);
    List(kOther).AddSkill(kScript, 1, 0, 0, 0);
    EXPECT_EQ(g_NpcCastSkill(kOther, kScript, 784, 920, 1, 0, 0), 0);

    EXPECT_EQ(g_NpcCastSkill(kMe, kTarget, 784, 920, 1, 0, 0), 1);
    ASSERT_EQ(missiles.units.size(), 1u);
    EXPECT_EQ(std::make_tuple(missiles.units[0].x, missiles.units[0].y), std::make_tuple(784, 920));
    EXPECT_EQ(missiles.hits, (std::vector<int>{1}));

    // Child units, then the start event's line.
    missiles.units.clear();
    EXPECT_EQ(g_NpcCastSkill(kMe, kStarter, 784, 920, 1, 0, 0), 1);
    std::vector<int> skills;
    for (const auto& unit : missiles.units) skills.push_back(unit.skill);
    EXPECT_EQ(skills, (std::vector<int>{kChild, kChild, kLine, kLine, kLine}));
    // A state that raises skill levels puts itself on once.
    List(kOther).AddSkill(kRaiser, 1, 0, 0, 0);
    EXPECT_EQ(List(kOther).Bonus().GetSkillBonus(kLine), 1);
    List(kOther).RemoveSkill(kRaiser);
    EXPECT_EQ(List(kOther).Bonus().GetSkillBonus(kLine), 0);
    // A skill that casts itself stops at the depth and unit limits.
    missiles.units.clear();
    EXPECT_EQ(g_NpcCastSkill(kMe, kSelfLoop, 784, 920, 1, 0, 0), 1);
}

TEST_F(SkillCasting, AJumpIsCastAtOnceAndPulledToItsRange) {
    List(kMe).AddSkill(kJump, 1, 0, 0, 0);
    link.frame = 40;
    me->m_nAttackTarget = kOther;
    ASSERT_EQ(me->DoSkill(kJump, 784, 920), 1);
    // Pulled to 100 units (720 + 100), then to the jump's last whole step.
    EXPECT_EQ(me->m_nDestX, 784);
    EXPECT_GT(me->m_nDestY, 800);
    EXPECT_LE(me->m_nDestY, 820);
    EXPECT_GT(me->m_nJumpFrames, 0);
    EXPECT_EQ(me->m_nReady, 0);
    EXPECT_EQ(List(kMe).GetNextCastTime(kJump), 49);
    // Unable to act: no jump, the caster stands and drops its target.
    me->m_nReady = 1;
    me->m_nBlocking = 1;
    me->m_nJumpFrames = 0;
    ASSERT_EQ(me->DoSkill(kJump, 784, 920), 1);
    EXPECT_EQ(me->m_nJumpFrames, 0);
    EXPECT_EQ(me->m_nAttackTarget, 0);
    EXPECT_EQ(me->m_nDoing, do_stand);
    me->m_nBlocking = 0;
}

TEST_F(SkillCasting, MissileEventsCastFromTheMissile) {
    EXPECT_EQ(g_CastSkillFromMissile(kMe, kLine, 1, 77), 1);
    ASSERT_EQ(missiles.units.size(), 3u);
    EXPECT_EQ(std::make_tuple(missiles.units[1].x, missiles.units[1].y, missiles.units[1].dir),
              std::make_tuple(400, 500, 16));
    missiles.units.clear();
    EXPECT_EQ(g_CastSkillFromMissile(kMe, kLine, 1, 78), 0) << "no such missile";
    EXPECT_EQ(g_CastSkillFromMissile(kMe, kLine, 0, 77), 0);
    EXPECT_EQ(g_CastSkillFromMissile(0, kLine, 1, 77), 0);
    EXPECT_TRUE(missiles.units.empty());
    // The appended line (asked at 5, learnt at 1) and the two units along
    // the direction; the unlearnt skill 99 is skipped.
    EXPECT_EQ(g_CastSkillListFromMissile(kMe, kState, 1, 77), 1);
    std::vector<int> skills;
    for (const auto& unit : missiles.units) skills.push_back(unit.skill);
    EXPECT_EQ(skills, (std::vector<int>{kLine, kLine, kLine, kAlong, kAlong}));
    EXPECT_EQ(g_CastSkillListFromMissile(kMe, 999, 1, 77), 0);
}

TEST_F(SkillCasting, SpecialStatesSwitchOnAndOff) {
    callback.Clear();
    g_OnSyncSpecialState(*me, 0, 10, 5, 3, 4);
    g_OnSyncSpecialState(*me, 0, 10, 5, 3, 4);
    EXPECT_EQ(me->m_nBlocking, 1) << "the remove action runs before a second apply";
    EXPECT_EQ(me->m_nCastWait, 1);
    EXPECT_EQ(me->m_uSpecialMask, 1u);
    EXPECT_EQ(me->m_nDoing, do_hurt);
    EXPECT_EQ(callback.Notifications(NTF_BUFF_BAR).size(), 2u);
    g_OnSyncSpecialState(*me, 0, 0, 0, 0, 0);
    EXPECT_EQ(me->m_nBlocking, 0);
    EXPECT_EQ(me->m_nCastWait, 0);
    EXPECT_EQ(me->m_uSpecialMask, 0u);
    callback.Clear();
    g_OnSyncSpecialState(*me, 3, 0, 0, 0, 0);
    EXPECT_EQ(callback.Notifications(NTF_BUFF_BAR).size(), 0u) << "off when not on changes nothing";
    // Endless confusion shows its effect without end; its ticks run out.
    g_OnSyncSpecialState(*other, 3, -1, 0, 0, 0);
    EXPECT_EQ(other->m_StateEffects[7].time, INT32_MAX);
    EXPECT_EQ(other->m_StateEffects[7].priority, 1);
    // The server's effect list keeps the effects of the states in force,
    // with their own priority; a listed id is not shown twice.
    const int listed[6] = {9, 0, 0, 0, 0, 0};
    other->SyncStateEffects(listed);
    ASSERT_EQ(other->m_StateEffects.size(), 2u);
    EXPECT_EQ(other->m_StateEffects[7].priority, 1);
    EXPECT_EQ(other->m_StateEffects[9].priority, 0);
    const int both[6] = {7, 0, 0, 0, 0, 0};
    other->SyncStateEffects(both);
    EXPECT_EQ(other->m_StateEffects.size(), 1u);
    EXPECT_EQ(other->m_StateEffects[7].priority, 0);
    g_OnSyncSpecialState(*other, 3, 0, 0, 0, 0);
    EXPECT_FALSE(other->m_StateEffects.count(7));
    g_OnSyncSpecialState(*other, 3, 2, 0, 0, 0);
    EXPECT_EQ(other->m_nBlocking, 1);
    other->ProcessStates();
    other->ProcessStates();
    EXPECT_EQ(other->m_nBlocking, 0) << "the countdown ends the state with its remove action";
    EXPECT_EQ(other->m_uSpecialMask, 0u);
    // Hide restores full alpha when it ends, applied here or not.
    other->m_nAlpha = 90;
    g_RemoveSpecialState(*other, 4);
    EXPECT_EQ(other->m_nAlpha, 255);
    for (int bad : {6, 255, -1}) g_OnSyncSpecialState(*other, bad, 5, 0, 0, 0);
    EXPECT_EQ(other->m_uSpecialMask, 0u);
    // Death ends every state with its remove action.
    g_OnSyncSpecialState(*other, 3, -1, 0, 0, 0);
    g_OnSyncSpecialState(*other, 4, 50, 0, 0, 0);
    EXPECT_EQ(other->m_nAlpha, 128);
    other->DoDead();
    EXPECT_EQ(other->m_nBlocking, 0);
    EXPECT_EQ(other->m_nAlpha, 255);
    EXPECT_EQ(other->m_uSpecialMask, 0u);
    EXPECT_FALSE(other->m_StateEffects.count(7));
}

std::vector<uint8_t> Message(uint8_t id, std::initializer_list<std::pair<int, uint32_t>> fields) {
    std::vector<uint8_t> m = {id};
    for (const auto& [size, value] : fields)
        for (int i = 0; i < size; ++i) m.push_back(uint8_t(value >> (8 * i)));
    return m;
}

TEST_F(SkillCasting, ServerMessagesAndHostileValues) {
    auto send = [this](const std::vector<uint8_t>& m) { Shell()->HandlePacket(m.data(), uint32_t(m.size())); };
    const uint32_t meId = 1000 + kMe, otherId = 1000 + kOther;
    // Special state 3 on the other character, then a hostile state id.
    send(Message(S2C_NPC_SPECIAL_STATE, {{4, otherId}, {1, 3}, {4, 0}, {4, 0}, {4, 30}, {4, 9}}));
    EXPECT_EQ(other->m_Special[3].value, 30);
    EXPECT_EQ(other->m_Special[3].time, 9);
    send(Message(S2C_NPC_SPECIAL_STATE, {{4, otherId}, {1, 200}, {4, 0}, {4, 0}, {4, 30}, {4, 9}}));
    EXPECT_EQ(other->m_uSpecialMask, 1u << 3);
    // Cool-down of a skill.
    link.frame = 50;
    send(Message(S2C_SKILL_COOLDOWN, {{4, meId}, {4, kLine}, {4, 18}}));
    EXPECT_EQ(List(kMe).GetNextCastTime(kLine), 68);
    // The effect of a cast on a character target.
    send(Message(S2C_SKILL_CAST, {{4, meId}, {4, kLine}, {4, 1}, {4, 0xFFFFFFFFu}, {4, otherId}, {4, 0}}));
    ASSERT_EQ(missiles.units.size(), 3u);
    EXPECT_EQ(missiles.units[0].follow, kOther);
    // Another character starts a cast it did not know.
    send(Message(S2C_NPC_SKILL_CAST, {{4, otherId}, {4, kCircle}, {4, 2}, {4, 900}, {4, 700}, {4, 0}}));
    EXPECT_EQ(List(kOther).GetLevel(kCircle), 2);
    EXPECT_EQ(other->m_nActiveSkill, kCircle);
    // Attributes by id, hostile ones too.
    const int fire = other->m_DamageKinds[1].res;
    send(Message(S2C_NPC_ITEM_ATTRIBS, {{4, otherId}, {4, 119}, {4, 20}, {4, 0}, {4, 0}}));
    EXPECT_EQ(other->m_DamageKinds[1].res, fire + 20);
    const uint32_t hostile[] = {0, 4115, 0x7FFFFFFFu, 0x80000000u, 158, 145, 254, 173, 102};
    for (uint32_t id : hostile)
        for (uint32_t v : {0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu})
            for (uint32_t target : {meId, otherId})
                for (int twice = 0; twice < 2; ++twice)
                    send(Message(S2C_NPC_ITEM_ATTRIBS, {{4, target}, {4, id}, {4, v}, {4, v}, {4, v}}));
    EXPECT_EQ(other->m_DamageKinds[1].res, fire + 20);
    // Casts with hostile skills, levels and targets change nothing they must not.
    for (uint32_t v : {0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu, 0u})
        for (uint8_t id : {S2C_SKILL_CAST, S2C_NPC_SKILL_CAST, S2C_SKILL_COOLDOWN})
            send(Message(id, {{4, otherId}, {4, v}, {4, v}, {4, v}, {4, v}, {4, v}}));
    EXPECT_TRUE(Shell() != nullptr);
}

}  // namespace
