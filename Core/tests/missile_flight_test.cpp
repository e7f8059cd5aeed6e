// Missiles on a loaded map: the template table, the live table and its
// limit, flight by move kind in sub-steps, launch delays, collisions, life
// end, vanishing and the one removal that follows, and the event skills.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "missile_test_world.h"
#include "npc/KNpcDir.h"

namespace {

using missiletest::CellX;
using missiletest::CellY;
using missiletest::kOx;
using missiletest::MissileSkill;

// Templates: 1 straight with sub-steps, 2 straight in one step, 3 homing,
// 4 returning, 5 circling, 6 standing with a vanish animation, 7 speed 0,
// 8 a negative speed, 9 animations of 0 and 65 directions, 10 the sprite's
// own information, 11 flying above the characters, 12 a speed no window
// holds; rows 0 and 600 are skipped.
const char* kMissiles =
    "MissileId\tMoveKind\tSpeed\tLifeTime\tMissileHeight\tCollidRange\tDmgRange\tColVanish\tAutoExplode\tParam1\t"
    "Param2\tAnimFile1\tAnimFileInfo1\tAnimFile2\tAnimFileInfo2\tOffX2\tOffY2\tAnimFile3\tAnimFileInfo3\t"
    "AnimFile4\tAnimFileInfo4\tLoopPlay\n"
    "1\t1\t25\t40\t10\t1\t1\t1\t0\t0\t0\t\\spr\\start.spr\t4,1,1\t\\spr\\fly.spr\t16,8,1\t3\t-2\t"
    "\\spr\\vanish.spr\t8,2,3\t\\spr\\hit.spr\t6,1,2\t1\n"
    "2\t7\t25\t40\t10\t1\t1\t1\t0\t0\t0\n"
    "3\t5\t25\t40\t10\t1\t1\t1\t0\t22\t0\n"
    "4\t100\t10\t20\t10\t1\t1\t0\t0\t0\t0\n"
    "5\t3\t10\t200\t10\t1\t1\t0\t0\t1\t1\n"
    "6\t0\t10\t5\t10\t1\t1\t0\t0\t0\t0\t\t\t\t\t\t\t\\spr\\vanish.spr\t8,2,3\n"
    "7\t1\t0\t40\t10\n"
    "8\t1\t-5\t40\t10\t1\t1\t0\t1\n"
    "9\t0\t0\t3\t10\t1\t1\t0\t1\t0\t0\t\t\t\t\t\t\t\\spr\\v.spr\t8,0,1\t\\spr\\h.spr\t8,65,1\n"
    "10\t1\t10\t40\t10\t\t\t\t\t\t\t\t\t\\spr\\info.spr\n"
    "11\t7\t10\t40\t30\n"
    "12\t1\t2000000000\t40\t10\n"
    "0\t1\t99\n"
    "600\t1\t99\n";

skilltest::Table Skills() {
    skilltest::Table t;
    for (int id = 1; id <= 12; ++id) MissileSkill(t, id);
    // 20: template 6 whose vanish event casts skill 101 (template 1).
    t.Row({{"SkillId", "120"}, {"SkillName", "E"}, {"MaxLevel", "20"}, {"LvlSetScript", skilltest::kLevelScriptName},
           {"SkillType", "0"}, {"IsMissileSkill", "1"}, {"SkillForm", "0"}, {"ChildSkillNum", "1"},
           {"StartPosition", "1"}, {"ChildSkillId", "6"}, {"ChildSkillLevel", "1"}, {"EventSkillLevel", "1"},
           {"VanishedSkillId", "101"}});
    // 21: three missiles of template 11 launched 3 frames apart.
    t.Row({{"SkillId", "121"}, {"SkillName", "D"}, {"MaxLevel", "20"}, {"LvlSetScript", skilltest::kLevelScriptName},
           {"SkillType", "0"}, {"IsMissileSkill", "1"}, {"SkillForm", "0"}, {"ChildSkillNum", "3"},
           {"Param1", "64"}, {"StartPosition", "1"}, {"ChildSkillId", "11"}, {"ChildSkillLevel", "1"},
           {"MslsGenerate", "2"}, {"MslsGenerateData", "3"}});
    return t;
}

class Missiles : public missiletest::MissileWorld {
protected:
    void SetUp() override {
        MissileWorld::SetUp();
        Start(kMissiles, Skills());
        if (!HasFatalFailure()) {
            g_NpcSkillList(me).AddSkill(120, 1, 0, 0, 0);
            g_NpcSkillList(me).AddSkill(121, 1, 0, 0, 0);
        }
    }
};

TEST_F(Missiles, TemplatesReadByColumnWithTheirDefaults) {
    const KMissileTemplate* fly = g_MissileManager.Template(1);
    ASSERT_TRUE(fly && fly->bLoaded);
    EXPECT_EQ(fly->nHeight, 10 << 10);
    EXPECT_EQ(fly->anims[0][MANIM_FLY].nFrames, 16);
    EXPECT_EQ(fly->anims[0][MANIM_FLY].nDirs, 8);
    EXPECT_EQ(fly->anims[0][MANIM_FLY].nOffX, 3);
    EXPECT_EQ(fly->anims[0][MANIM_VANISH].nInterval, 3);
    EXPECT_EQ(fly->nRed, 255);
    EXPECT_EQ(fly->nLightRadius, 50);
    // Speed 0 without auto explode flies at 10; with it a speed stays.
    EXPECT_EQ(g_MissileManager.Template(7)->nSpeed, 10);
    EXPECT_EQ(g_MissileManager.Template(8)->nSpeed, -5);
    EXPECT_FALSE(g_MissileManager.Template(13)->bLoaded);
    EXPECT_EQ(g_MissileManager.Template(600), nullptr);
    EXPECT_EQ(g_MissileManager.Template(0), nullptr);
}

// A new read empties the templates of the last one before filling its own.
TEST_F(Missiles, ReadingTheTableAgainReplacesEveryTemplate) {
    ASSERT_TRUE(g_MissileManager.Template(7)->bLoaded);
    Folder().Write("\\settings\\fightskill\\missile.txt", "MissileId\tMissileHeight\n1\t4\n13\t6\n");
    g_MissileManager.LoadTemplates();
    EXPECT_FALSE(g_MissileManager.Template(7)->bLoaded);
    EXPECT_EQ(g_MissileManager.Template(7)->nSpeed, 0);
    EXPECT_TRUE(g_MissileManager.Template(1)->bLoaded);
    EXPECT_EQ(g_MissileManager.Template(1)->nHeight, 4 << 10);
    EXPECT_TRUE(g_MissileManager.Template(13)->bLoaded);
    EXPECT_EQ(g_MissileManager.Template(13)->nHeight, 6 << 10);
}

TEST_F(Missiles, AnEmptyInfoCellAsksTheSprite) {
    represent.images["\\spr\\info.spr"] = KImageInfo{12, 250, 0, 0, 0, 0, 4, 1, 0};
    represent.images["\\spr\\one.spr"] = KImageInfo{12, 1, 0, 0, 0, 0, 4, 0, 0};
    Folder().Write("\\settings\\fightskill\\missile.txt",
                   "MissileId\tAnimFile2\tAnimFileInfo2\n10\t\\spr\\info.spr\t\n11\t\\spr\\one.spr\t\n"
                   "12\t\\spr\\info.spr\t5\n");
    g_MissileManager.LoadTemplates();
    const KMissileAnim& a = g_MissileManager.Template(10)->anims[0][MANIM_FLY];
    EXPECT_EQ(a.nFrames, 12);
    EXPECT_EQ(a.nDirs, 4);
    EXPECT_EQ(a.nInterval, 4);  // 250 ms
    EXPECT_EQ(a.nDrawStyle, 1);
    EXPECT_EQ(g_MissileManager.Template(11)->anims[0][MANIM_FLY].nInterval, 1);  // 1 counts as 50 ms
    // A short cell keeps the defaults for what it leaves out.
    const KMissileAnim& b = g_MissileManager.Template(12)->anims[0][MANIM_FLY];
    EXPECT_EQ(b.nFrames, 5);
    EXPECT_EQ(b.nDirs, 16);
    EXPECT_EQ(b.nInterval, 1);
    EXPECT_EQ(b.nDrawStyle, 1);
}

TEST_F(Missiles, TheLiveTableHoldsFourHundredNinetyNine) {
    std::set<int> got;
    for (int i = 0; i < MAX_MISSILE - 1; ++i) {
        const int m = g_MissileManager.Create(0, CellX(1), CellY(1));
        ASSERT_GT(m, 0);
        got.insert(m);
    }
    EXPECT_EQ(got.size(), 499u);
    EXPECT_EQ(*got.begin(), 1);
    // Full: the next one and a cast get none, and nothing else changes.
    EXPECT_EQ(g_MissileManager.Create(0, CellX(1), CellY(1)), 0);
    EXPECT_EQ(Launch(1, CellX(2), CellY(2)), -1);
    EXPECT_EQ(g_MissileManager.UsedCount(), 499);
    EXPECT_EQ(g_GetMissile(7)->m_nIndex, 7);
    // A removed entry is handed out again.
    g_MissileManager.Remove(7);
    EXPECT_EQ(g_GetMissile(7), nullptr);
    EXPECT_EQ(Launch(1, CellX(2), CellY(2)), 7);
    g_MissileManager.Remove(7);
    g_MissileManager.Remove(7);  // twice: no harm
    EXPECT_EQ(g_MissileManager.UsedCount(), 498);
    // Outside the loaded regions or the sub-worlds: none.
    EXPECT_EQ(g_MissileManager.Create(0, 50, 50), 0);
    EXPECT_EQ(g_MissileManager.Create(-1, CellX(1), CellY(1)), 0);
}

TEST_F(Missiles, EachMoveKindStepsItsWay) {
    struct Case {
        int templateId;
        int frames;
        int dx, dy;        // from the launch point after the frames
        int homingSteps;   // param 1 afterwards (homing counts its steps), -1 unchecked
    } cases[] = {
        {1, 1, 25, 0, -1},  // 10 + 10 + 5
        {1, 3, 75, 0, -1},
        {2, 3, 75, 0, -1},  // one step of 25
        {7, 2, 20, 0, -1},  // speed 0 from the table flies at 10
        {8, 4, 0, 0, -1},   // a negative speed stands still
        {6, 3, 0, 0, -1},   // a standing kind
        // Homing without a target counts its sub-steps: 22, 23, 24 (reset), 1.
        {3, 1, 25, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templateId);
        const int x0 = CellX(2), y0 = CellY(10);
        const int m = Launch(c.templateId, x0, y0);
        ASSERT_GT(m, 0);
        Tick(c.frames);
        int x = 0, y = 0;
        Pos(m, &x, &y);
        EXPECT_EQ(x - x0, c.dx);
        EXPECT_EQ(y - y0, c.dy);
        if (c.homingSteps >= 0) EXPECT_EQ(g_Missile[m].m_nParam[0], c.homingSteps);
        g_MissileManager.RemoveAll();
    }
}

TEST_F(Missiles, ASpeedPastTheLoadedWindowFailsAtOnce) {
    const int m = Launch(12, CellX(2), CellY(10));
    ASSERT_GT(m, 0);
    Tick();
    EXPECT_EQ(g_Missile[m].m_nState, MSTATE_VANISHING);
    int x = 0, y = 0;
    Pos(m, &x, &y);
    EXPECT_EQ(x, CellX(2));  // not a step taken
    Tick();
    EXPECT_EQ(g_GetMissile(m), nullptr);
}

TEST_F(Missiles, SubStepsTestTheCellsTheyEnter) {
    // A target in the next cell, 7 units past the launch point's cell edge.
    const int target = AddNpc(CellX(3), CellY(10));
    ASSERT_GT(target, 0);
    const int x0 = kOx + 2 * 32 + 25;
    // Sub-steps: the second step starts in the target's cell and collides.
    const int sub = Launch(1, x0, CellY(10));
    Tick();
    int x = 0, y = 0;
    Pos(sub, &x, &y);
    EXPECT_EQ(x - x0, 10);
    EXPECT_EQ(g_Missile[sub].m_nState, MSTATE_VANISHING);
    g_MissileManager.RemoveAll();
    // One step of 25 tests only where it starts: it passes into the cell and
    // collides on the next frame.
    const int whole = Launch(2, x0, CellY(10));
    Tick();
    EXPECT_EQ(g_Missile[whole].m_nState, MSTATE_FLYING);
    Tick();
    Pos(whole, &x, &y);
    EXPECT_EQ(x - x0, 25);
    EXPECT_EQ(g_Missile[whole].m_nState, MSTATE_VANISHING);
}

TEST_F(Missiles, HomingReAimsAtItsFollowTarget) {
    const int target = AddNpc(CellX(2), CellY(20));
    ASSERT_GT(target, 0);
    const int m = Launch(3, CellX(2), CellY(10), 1024, 0, 0, target);
    ASSERT_GT(m, 0);
    Tick();
    // The third sub-step, 20 units along, found the counter at 24 and aimed
    // at the target (-20, 320) away, 320 units by the truncated length.
    EXPECT_EQ(g_Missile[m].m_nParam[0], 1);
    EXPECT_EQ(g_Missile[m].m_nVx, -20 * 1024 / 320);
    EXPECT_EQ(g_Missile[m].m_nVy, 1024);
    EXPECT_EQ(g_Missile[m].m_nDir, g_GetDirIndex(0, 0, -20, 320));
    EXPECT_EQ(g_Missile[m].m_nParam[1], 320 / 5 + 1 - 1);  // steps left, one taken
}

TEST_F(Missiles, ReturningAndCirclingPaths) {
    // Kind 100 turns at half its life and comes back along its way.
    const int x0 = CellX(2), y0 = CellY(10);
    const int back = Launch(4, x0, y0);
    int x = 0, y = 0;
    Tick(10);
    Pos(back, &x, &y);
    EXPECT_EQ(x - x0, 100);
    Tick(10);
    Pos(back, &x, &y);
    EXPECT_EQ(x - x0, 0);
    EXPECT_EQ(g_Missile[back].m_nDir, 16);  // 48 - 32
    g_MissileManager.RemoveAll();
    // Kind 3 turns one direction a frame and closes its circle after 64.
    const int round = Launch(5, x0, y0);
    Tick();
    EXPECT_EQ(g_Missile[round].m_nAngle, 1);
    EXPECT_EQ(g_Missile[round].m_nDir, 16);
    Tick(63);
    Pos(round, &x, &y);
    EXPECT_EQ(x, x0);
    EXPECT_EQ(y, y0);
    EXPECT_EQ(g_Missile[round].m_nState, MSTATE_FLYING);
}

TEST_F(Missiles, ALaunchDelayShiftsStartAndLife) {
    const int m = Launch(1, CellX(2), CellY(10), 1024, 0, 6);
    ASSERT_GT(m, 0);
    EXPECT_EQ(g_Missile[m].m_nLifeTime, 46);
    Tick(6);
    EXPECT_EQ(g_Missile[m].m_nState, MSTATE_CREATED);
    int x = 0, y = 0;
    Pos(m, &x, &y);
    EXPECT_EQ(x, CellX(2));
    Tick();
    EXPECT_EQ(g_Missile[m].m_nState, MSTATE_FLYING);
}

TEST_F(Missiles, ACastLaysOutChildMissilesWithTheirDelays) {
    ASSERT_EQ(g_NpcCastSkill(me, 121, CellX(12), CellY(2), 1, 0, 0), 1);
    std::vector<int> starts;
    for (int i : g_MissileManager.Used()) starts.push_back(g_Missile[i].m_nStartFrame);
    std::sort(starts.begin(), starts.end());
    EXPECT_EQ(starts, (std::vector<int>{0, 3, 6}));
    Tick(4);
    int flying = 0;
    for (int i : g_MissileManager.Used()) flying += g_Missile[i].m_nState == MSTATE_FLYING;
    EXPECT_EQ(flying, 2);
}

TEST_F(Missiles, LifeEndVanishesAndTheEffectDecidesRemoval) {
    // Template 6 lives 5 frames; its vanish animation 3 x 8 / 2 = 12 frames.
    const int m = Launch(6, CellX(2), CellY(10));
    Tick(5);
    EXPECT_EQ(g_Missile[m].m_nState, MSTATE_FLYING);
    Tick();
    EXPECT_EQ(g_Missile[m].m_nState, MSTATE_VANISHING);
    ASSERT_EQ(g_Missile[m].m_Res.m_Effects.size(), 1u);
    Tick(11);
    EXPECT_NE(g_GetMissile(m), nullptr);
    Tick();
    EXPECT_EQ(g_GetMissile(m), nullptr);
    EXPECT_EQ(g_MissileManager.UsedCount(), 0);
}

TEST_F(Missiles, TheRemovalIsPostedOnce) {
    const int m = Launch(2, CellX(2), CellY(10));
    g_Missile[m].Vanish(0);
    // Both the step and the drawing find it vanished without effects.
    g_Missile[m].Activate();
    g_Missile[m].Draw(0, 0);
    g_Missile[m].Activate();
    EXPECT_EQ(SubWorld[0].QueuedMessages(), 1);
    SubWorld[0].ProcessMessages();
    EXPECT_EQ(g_GetMissile(m), nullptr);
    // The entry's next owner is not taken by a stale message.
    const int again = Launch(2, CellX(2), CellY(10));
    EXPECT_EQ(again, m);
    SubWorld[0].ProcessMessages();
    EXPECT_NE(g_GetMissile(again), nullptr);
}

TEST_F(Missiles, TheVanishEventNeedsTheLauncher) {
    // At life end the vanish event casts skill 101: a second missile.
    KSkillCastParam c;
    c.Init(120, me, 1, 0);
    c.launchX = CellX(2);
    c.launchY = CellY(10);
    ASSERT_GT(g_MissileManager.CreateForCast(c, 1024, 0), 0);
    Tick(6);
    EXPECT_EQ(g_MissileManager.UsedCount(), 2);
    g_MissileManager.RemoveAll();
    // A launcher whose slot was taken by another: no event.
    const int m = g_MissileManager.CreateForCast(c, 1024, 0);
    ASSERT_GT(m, 0);
    g_Npc[me].m_dwID += 1;
    Tick();
    EXPECT_EQ(g_Missile[m].m_nState, MSTATE_VANISHING);
    Tick(6);
    EXPECT_EQ(g_MissileManager.UsedCount(), 0);
}

TEST_F(Missiles, BadDirectionCountsSpawnNoEffect) {
    const int m = Launch(9, CellX(2), CellY(10));
    ASSERT_GT(m, 0);
    g_Missile[m].PlayEffect(MANIM_VANISH, CellX(2), CellY(10), 0, 0);
    g_Missile[m].PlayEffect(MANIM_HIT, CellX(2), CellY(10), 0, 0);
    EXPECT_TRUE(g_Missile[m].m_Res.m_Effects.empty());
    // Its life ends with nothing to wait for: gone at once.
    Tick(5);
    EXPECT_EQ(g_GetMissile(m), nullptr);
}

}  // namespace
