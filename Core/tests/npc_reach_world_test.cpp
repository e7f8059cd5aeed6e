// Reachable points on a loaded map: the search for where a jump or a flash
// lands tests each point of its line on the scene, however far the point lies
// from the character.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "map/KMapCoords.h"
#include "map/KObstacle.h"
#include "map/KSubWorld.h"
#include "map/KSubWorldSet.h"
#include "map_test_world.h"
#include "npc/KNpcSet.h"
#include "scene/KScenePlaceC.h"
#include "support/WorldFixture.h"

namespace {

constexpr int kOx = 10 * 512, kOy = 10 * 1024;  // the origin of region (10, 10)

class ReachOnTheMap : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        WriteMapList(Folder(), {{1, "Town", "town"}});
        // Free ground, but for a jumpable cell, a wall and a cell of an
        // unknown kind, each on a row of its own.
        WriteMapRegions(Folder(), "town", 8, 8, 12, 12, [](map::KRegionFileWriter& w, int rx, int ry) {
            uint32_t words[16][32] = {};
            if (rx == 10 && ry == 10) {
                words[5][4] = map::MakeObstacle(3, 1);   // jumpable, row 4
                words[5][8] = map::MakeObstacle(1, 1);   // a wall, row 8
                words[5][12] = map::MakeObstacle(5, 1);  // unknown kind, row 12
            }
            w.SetObstacles(words);
        });
        Folder().Write("\\settings\\npc\\NpcGoldTemplate.txt", "Id\tName\n");
        Folder().Write("\\settings\\npc\\npcs.txt", "Name\tId\tKind\tCamp\nWolf\t1\t0\t5\n");
        ASSERT_EQ(g_SubWorldSet.Init(), 1);
        ASSERT_EQ(NpcSet.Init(), 1);
        ASSERT_TRUE(g_ScenePlace.StartLoader());
        SubWorld[0].LoadMap(1, map::PackRegionId(10, 10), 0);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (g_ScenePlace.LoadCursor() != -1 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(g_ScenePlace.LoadCursor(), -1);
    }
    void TearDown() override {
        NpcSet.Release();
        g_SubWorldSet.Release();
        g_ScenePlace.ClearAll();
        WorldFixture::TearDown();
    }
    // A character (of the player template) at the middle of cell (1, row) of
    // region (10, 10).
    KNpc& At(int row) {
        const int index = NpcSet.AddNpcAtMapPos(1, (0xFFFFu << 16) | 1u, 0, kOx + 48, kOy + row * 32 + 16, 0);
        EXPECT_GT(index, 0);
        return g_Npc[index];
    }
};

TEST_F(ReachOnTheMap, TheLineIsTestedPointByPointOnTheScene) {
    ASSERT_EQ(g_SceneBarrierAt(kOx + 5 * 32 + 16, kOy + 12 * 32 + 16), 5);
    struct Case {
        int row, towardsX, step, passJumpable;
        int result, distance, endX;  // endX relative to the start
    } cases[] = {
        // 200 units of free ground: 16 points of 12.
        {2, 200, 12, 1, 1, 192, 192},
        {2, 200, 32, 1, 1, 192, 192},
        // A jumpable cell at the fourth point: passed with the flag, not
        // counted.
        {4, 200, 32, 1, 1, 160, 192},
        {4, 200, 32, 0, 1, 96, 96},
        // A wall stops the search before it.
        {8, 200, 32, 1, 1, 96, 96},
        // A cell of a kind the search does not know fails it.
        {12, 200, 32, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " step " << c.step << " pass " << c.passJumpable);
        KNpc& npc = At(c.row);
        int sx, sy;
        npc.GetMapPos(&sx, &sy);
        int x = sx + c.towardsX, y = sy, distance = 1000;
        ASSERT_EQ(npc.GetReachablePoint(&x, &y, &distance, c.step, c.passJumpable), c.result);
        if (c.result) {
            EXPECT_EQ(distance, c.distance);
            EXPECT_EQ(x - sx, c.endX);
            EXPECT_EQ(y, sy);
        }
        NpcSet.Remove(npc.m_nIndex);
    }
}

TEST_F(ReachOnTheMap, AJumpOverFreeGroundLandsAtItsWholeLength) {
    KNpc& npc = At(2);
    int sx, sy;
    npc.GetMapPos(&sx, &sy);
    ASSERT_EQ(npc.DoJumpTo(sx + 200, sy, 1000), 1);
    EXPECT_EQ(npc.m_nDestX, sx + 192);
    EXPECT_EQ(npc.m_nJumpFrames, 16);
}

}  // namespace
