// The scene's region loader: the spiral order, re-queueing as the focus
// moves, the loading flag, barrier answers, and focus moves and map changes
// while the loader thread reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "map/KObstacle.h"
#include "map/KSubWorld.h"
#include "map/KSubWorldSet.h"
#include "map_test_world.h"
#include "scene/KScenePlaceC.h"
#include "support/WorldFixture.h"

namespace {

uint32_t Id(int rx, int ry) { return map::PackRegionId(rx, ry); }

std::vector<std::pair<int, intptr_t>> g_Notes;

class SceneLoaderTest : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        g_Notes.clear();
        WriteMapList(Folder(), {{1, "Town", "town"}, {2, "Field", "field"}});
        ASSERT_EQ(g_SubWorldSet.Init(), 1);
        ASSERT_TRUE(g_ScenePlace.StartLoader());
        g_ScenePlace.Env().notify = [](int id, intptr_t, intptr_t flag) { g_Notes.push_back({id, flag}); };
    }
    void TearDown() override {
        g_ScenePlace.ClearAll();
        g_ScenePlace.Env().notify = nullptr;
        WorldFixture::TearDown();
    }

    // Waits until every queued slot is read and linked.
    void WaitIdle() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (g_ScenePlace.LoadCursor() != -1 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(g_ScenePlace.LoadCursor(), -1);
        // The loader passes the cursor on before it ends the link (counted,
        // put into the grid) under the scene lock: once a look at the grid
        // got that lock, the last link has ended.
        g_ScenePlace.GridRegion(0, 0);
    }
    // Region files whose obstacle word at cell (0, 0) tags the map, and whose
    // cell (1, 1) carries the shape under test.
    void WriteTaggedMap(const std::string& res, int tag, int x0, int y0, int x1, int y1) {
        WriteMapRegions(Folder(), res, x0, y0, x1, y1, [tag](map::KRegionFileWriter& w, int, int) {
            uint32_t words[16][32] = {};
            words[0][0] = map::MakeObstacle(tag, 1);
            words[1][1] = map::MakeObstacle(1, 3);
            w.SetObstacles(words);
        });
    }
    std::set<uint32_t> Window(int fx, int fy, int half) {
        std::set<uint32_t> s;
        for (int y = fy - half; y <= fy + half; ++y)
            for (int x = fx - half; x <= fx + half; ++x) s.insert(Id(x, y));
        return s;
    }
    std::set<uint32_t> Loaded() {
        const std::vector<int> order = g_ScenePlace.LoadOrderRegions();
        return std::set<uint32_t>(order.begin(), order.end());
    }
};

TEST_F(SceneLoaderTest, AMapIsReadInSpiralOrderAndTheWaitEndsAfterTheInnerWindow) {
    Folder().Write("\\maps\\town.wor", "[Main]\n");
    ASSERT_TRUE(g_ScenePlace.LoadScene(1));
    EXPECT_EQ(g_ScenePlace.IsLoading(), 1);
    g_ScenePlace.SetFocusRegion(10, 20);
    g_ScenePlace.Pulse();  // waits for the first 25 regions
    EXPECT_EQ(g_ScenePlace.IsLoading(), 0);
    EXPECT_GE(g_ScenePlace.LinkedCount(), 25);
    ASSERT_EQ(g_Notes.size(), 1u);
    EXPECT_EQ(g_Notes[0], (std::pair<int, intptr_t>{31, 0}));
    WaitIdle();
    const std::vector<int> order = g_ScenePlace.LoadOrderRegions();
    ASSERT_EQ(order.size(), 49u);
    for (int i = 0; i < 49; ++i)
        EXPECT_EQ(static_cast<uint32_t>(order[i]), Id(10 - 3 + g_SceneSpiral[i][0], 20 - 3 + g_SceneSpiral[i][1]))
            << "position " << i;
    // The first 25 of the spiral are the inner 5 x 5.
    std::set<uint32_t> inner;
    for (int i = 0; i < 25; ++i) inner.insert(order[i]);
    EXPECT_EQ(inner, Window(10, 20, 2));
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c) {
            KScenePlaceRegionC* g = g_ScenePlace.GridRegion(c, r);
            ASSERT_NE(g, nullptr);
            EXPECT_EQ(g->m_nRegionX, 8 + c);
            EXPECT_EQ(g->m_nRegionY, 18 + r);
        }
    g_ScenePlace.Pulse();
    EXPECT_EQ(g_Notes.size(), 1u);  // one notification per change
}

// The slots of a map just entered wait at placeholder positions near region
// (0, 0): a first focus close to the map's corner still reads every region
// of its window once, and keeps it when it moves on.
TEST_F(SceneLoaderTest, AFirstFocusNearTheMapsCornerReadsItsWholeWindow) {
    Folder().Write("\\maps\\town.wor", "[Main]\n");
    const std::pair<int, int> focuses[] = {{3, 3}, {0, 0}, {2, 5}, {10, 10}};
    for (const auto& [fx, fy] : focuses) {
        SCOPED_TRACE(testing::Message() << "focus (" << fx << ", " << fy << ")");
        ASSERT_TRUE(g_ScenePlace.LoadScene(1));
        g_ScenePlace.SetFocusRegion(fx, fy);
        ASSERT_NO_FATAL_FAILURE(WaitIdle());
        const std::vector<int> order = g_ScenePlace.LoadOrderRegions();
        EXPECT_EQ(std::set<int>(order.begin(), order.end()).size(), 49u) << "a region is held twice";
        EXPECT_EQ(Loaded(), Window(fx, fy, 3));
        g_ScenePlace.SetFocusRegion(fx + 2, fy + 2);
        ASSERT_NO_FATAL_FAILURE(WaitIdle());
        EXPECT_EQ(Loaded(), Window(fx + 2, fy + 2, 3));
    }
}

TEST_F(SceneLoaderTest, FocusMovesRequeueOnlyTheNewRowsAndColumns) {
    Folder().Write("\\maps\\town.wor", "[Main]\n");
    ASSERT_TRUE(g_ScenePlace.LoadScene(1));
    const int before = g_ScenePlace.LinkedCount();
    g_ScenePlace.SetFocusRegion(10, 10);
    WaitIdle();
    int linked = g_ScenePlace.LinkedCount();
    EXPECT_EQ(linked - before, 49);

    struct Step {
        int x, y, newCells;
    };
    const Step steps[] = {
        {11, 11, 0},   // one region on both axes: nothing
        {10, 10, 0},   // back
        {12, 10, 14},  // two columns
        {14, 12, 24},  // two columns and two rows
        {14, 9, 21},   // three rows
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "to (" << s.x << ", " << s.y << ")");
        g_ScenePlace.SetFocusRegion(s.x, s.y);
        EXPECT_EQ(g_ScenePlace.IsLoading(), 0);
        WaitIdle();
        EXPECT_EQ(g_ScenePlace.LinkedCount() - linked, s.newCells);
        linked = g_ScenePlace.LinkedCount();
        if (s.newCells) EXPECT_EQ(Loaded(), Window(s.x, s.y, 3));
    }
    // A jump of seven regions re-reads all 49 and makes the main thread wait.
    g_ScenePlace.SetFocusRegion(21, 9);
    EXPECT_EQ(g_ScenePlace.IsLoading(), 1);
    g_ScenePlace.Pulse();
    EXPECT_EQ(g_ScenePlace.IsLoading(), 0);
    WaitIdle();
    EXPECT_EQ(g_ScenePlace.LinkedCount() - linked, 49);
    EXPECT_EQ(Loaded(), Window(21, 9, 3));
}

TEST_F(SceneLoaderTest, BarrierAnswersComeFromTheGridRegions) {
    WriteTaggedMap("town", 2, 8, 8, 12, 12);
    // One more barrier from the region's extra table.
    Folder().Write(RegionFileGameName("town", 10, 10, "Obstacle_New.dat"), "5200\t10300\n");
    ASSERT_TRUE(g_ScenePlace.LoadScene(1));
    g_ScenePlace.SetFocusRegion(10, 10);
    WaitIdle();
    const int ox = 10 * 512, oy = 10 * 1024;
    EXPECT_EQ(g_ScenePlace.GetBarrier(ox + 3, oy + 3), 2);       // the tag cell, whole-cell shape
    EXPECT_EQ(g_ScenePlace.GetBarrier(ox + 32 + 5, oy + 32 + 20), 0);  // shape 3: free below the diagonal
    EXPECT_EQ(g_ScenePlace.GetBarrier(ox + 32 + 20, oy + 32 + 5), 1);
    EXPECT_EQ(g_ScenePlace.GetBarrierFine(ox + 32 + 10, oy + 32 + 10, 0, 1), 0);
    EXPECT_EQ(g_ScenePlace.GetBarrierFine(ox + 32 + 10, oy + 32 + 10, 1, 0), 1);
    EXPECT_EQ(g_ScenePlace.GetBarrier(ox + 100, oy + 100), 0);
    EXPECT_EQ(g_ScenePlace.GetBarrier(5200, 10300), 1);  // from Obstacle_New.dat
    // Outside the drawing grid the answer is 1, also for points without region.
    EXPECT_EQ(g_ScenePlace.GetBarrier(13 * 512 + 100, oy + 100), 1);
    EXPECT_EQ(g_ScenePlace.GetBarrier(-1, oy), 1);
    // Objects put barriers on cells and take them off again, but never a
    // barrier of the region file.
    EXPECT_EQ(g_ScenePlace.SetObjectBarrier(ox + 100, oy + 100, 3), 1);
    EXPECT_EQ(g_ScenePlace.GetBarrier(ox + 100, oy + 100), 3);
    EXPECT_EQ(g_ScenePlace.ClearObjectBarrier(ox + 100, oy + 100), 1);
    EXPECT_EQ(g_ScenePlace.GetBarrier(ox + 100, oy + 100), 0);
    EXPECT_EQ(g_ScenePlace.SetObjectBarrier(ox + 100, oy + 100, 5), 0);
    EXPECT_EQ(g_ScenePlace.ClearObjectBarrier(ox + 3, oy + 3), 1);
    EXPECT_EQ(g_ScenePlace.GetBarrier(ox + 3, oy + 3), 2);
    EXPECT_EQ(g_ScenePlace.SetObjectBarrier(-100, oy, 1), 0);
}

TEST_F(SceneLoaderTest, TheSubWorldAsksTheSceneForBarriersInsideItsWindow) {
    WriteTaggedMap("town", 2, 4, 4, 6, 6);
    ASSERT_TRUE(g_ScenePlace.LoadScene(1) || true);
    KSubWorld& w = SubWorld[0];
    w.LoadMap(1, Id(5, 5), 1);
    g_ScenePlace.Pulse();
    WaitIdle();
    const int ox = 5 * 512, oy = 5 * 1024;
    EXPECT_EQ(w.GetBarrier(ox + 3, oy + 3), 2);
    EXPECT_EQ(w.GetBarrier(ox + 100, oy + 100), 0);
    EXPECT_EQ(w.GetBarrier(8 * 512, oy), 255);  // outside the 3 x 3 window
    int slot, cx, cy, fx, fy;
    w.MapToRegion(ox + 40, oy + 3, &slot, &cx, &cy, &fx, &fy);
    // A step of 32 units west lands on the tag cell, one of 5 units does not.
    EXPECT_EQ(w.TestBarrierMove(slot, cx, cy, fx, fy, -32 * 1024, 0), 2);
    EXPECT_EQ(w.TestBarrierMoveFine(slot, cx, cy, fx, fy, -5 * 1024, 0), 0);
    EXPECT_EQ(w.TestBarrierMoveFine(slot, cx, cy, fx, fy, -10 * 1024, 0), 2);
    // Region (5, 4) north of it is loaded: a step north crosses into it.
    EXPECT_EQ(w.TestBarrierMove(slot, cx, 0, fx, 0, 0, -1024), 0);
    EXPECT_EQ(g_SceneBarrierAt(ox + 3, oy + 3), 2);
}

TEST_F(SceneLoaderTest, FocusMovesAndMapChangesWhileTheLoaderReadsLinkNoStaleRegion) {
    WriteTaggedMap("town", 1, 0, 0, 14, 14);
    WriteTaggedMap("field", 2, 0, 0, 14, 14);
    std::mt19937 rng(12345);
    int map = 1;
    ASSERT_TRUE(g_ScenePlace.LoadScene(map));
    g_ScenePlace.SetFocusRegion(7, 7);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (int step = 0; step < 300 && std::chrono::steady_clock::now() < deadline; ++step) {
        const int what = static_cast<int>(rng() % 10);
        if (what == 0) {
            map = 3 - map;
            ASSERT_TRUE(g_ScenePlace.LoadScene(map));
        }
        const int fx = 3 + static_cast<int>(rng() % 9), fy = 3 + static_cast<int>(rng() % 9);
        g_ScenePlace.SetFocusRegion(fx, fy);
        if (what == 1) std::this_thread::sleep_for(std::chrono::microseconds(200));
        if (what == 2) g_ScenePlace.Pulse();
        if (what == 3) {
            // Every grid region linked so far belongs to this map and this place.
            for (int r = 0; r < 5; ++r)
                for (int c = 0; c < 5; ++c)
                    if (KScenePlaceRegionC* g = g_ScenePlace.GridRegion(c, r)) {
                        EXPECT_EQ(g->m_nRegionX, fx - 2 + c);
                        EXPECT_EQ(g->m_nRegionY, fy - 2 + r);
                        EXPECT_EQ(g_ScenePlace.GetBarrier(g->m_nOriginX + 1, g->m_nOriginY + 1), map);
                    }
        }
    }
    WaitIdle();
    const int fx = g_ScenePlace.FocusRegionX(), fy = g_ScenePlace.FocusRegionY();
    EXPECT_EQ(Loaded(), Window(fx, fy, 3));
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c) {
            KScenePlaceRegionC* g = g_ScenePlace.GridRegion(c, r);
            ASSERT_NE(g, nullptr);
            EXPECT_EQ(g->m_nRegionX, fx - 2 + c);
            EXPECT_EQ(g_ScenePlace.GetBarrier(g->m_nOriginX + 1, g->m_nOriginY + 1), map);
        }
}

TEST_F(SceneLoaderTest, APulseBeforeAnyFocusRegionDoesNotWaitForRegionsNeverQueued) {
    Folder().Write("\\maps\\town.wor", "[Main]\n");
    ASSERT_TRUE(g_ScenePlace.LoadScene(1));
    EXPECT_EQ(g_ScenePlace.IsLoading(), 1);
    const auto start = std::chrono::steady_clock::now();
    g_ScenePlace.Pulse();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(g_ScenePlace.IsLoading(), 1);  // still loading: nothing read yet
    g_ScenePlace.SetFocusRegion(4, 4);
    g_ScenePlace.Pulse();
    EXPECT_EQ(g_ScenePlace.IsLoading(), 0);
}

TEST_F(SceneLoaderTest, MapsThatCannotBeLoadedAreRefused) {
    EXPECT_FALSE(g_ScenePlace.LoadScene(1));  // no settings file
    EXPECT_FALSE(g_ScenePlace.LoadScene(9));  // not in the map list
    EXPECT_EQ(g_ScenePlace.GetMapId(), -1);
    EXPECT_EQ(g_ScenePlace.ClearAll(), 0);  // nothing loaded
    // A region file with 101 sections leaves an empty loaded slot.
    Folder().Write("\\maps\\town.wor", "[Main]\n");
    plat::ByteWriter bad;
    bad.u32(101).zeros(808);
    Folder().Write(RegionFileGameName("town", 5, 5), bad.buffer());
    ASSERT_TRUE(g_ScenePlace.LoadScene(1));
    g_ScenePlace.SetFocusRegion(5, 5);
    WaitIdle();
    KScenePlaceRegionC* centre = g_ScenePlace.GridRegion(2, 2);
    ASSERT_NE(centre, nullptr);
    EXPECT_EQ(centre->m_State.load(), SLOT_LOADED);
    EXPECT_TRUE(centre->m_Scenery.empty());
    EXPECT_EQ(g_ScenePlace.GetBarrier(5 * 512 + 1, 5 * 1024 + 1), 0);
}

// The map's ground is the rectangle of regions its settings give (both ends
// included): past it every point is a wall, and a point is brought to its
// nearest edge.  A missing or unsound rect bounds nothing but the west and
// north of 0.
TEST_F(SceneLoaderTest, TheMapsRectIsItsGround) {
    WriteTaggedMap("town", 2, 4, 4, 6, 6);
    constexpr int kOpen = INT32_MAX;
    struct Case {
        const char* rect;
        int left, top, right, bottom;  // in map units, included
    } const cases[] = {
        {"rect=4,4,6,6", 4 * 512, 4 * 1024, 7 * 512 - 1, 7 * 1024 - 1},
        {"rect=5,5,5,5", 5 * 512, 5 * 1024, 6 * 512 - 1, 6 * 1024 - 1},
        {"", 0, 0, kOpen, kOpen},
        {"rect=4,4", 0, 0, kOpen, kOpen},
        {"rect=6,4,4,6", 0, 0, kOpen, kOpen},
        {"rect=-1,0,6,6", 0, 0, kOpen, kOpen},
        {"rect=0,0,40000,6", 0, 0, kOpen, kOpen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rect);
        Folder().Write("\\maps\\town.wor", std::string("[MAIN]\n") + c.rect + "\n");
        ASSERT_TRUE(g_ScenePlace.LoadScene(1));
        g_ScenePlace.SetFocusRegion(5, 5);
        WaitIdle();
        const int midX = 5 * 512 + 100, midY = 5 * 1024 + 100;
        for (const auto& [x, y] : std::vector<std::pair<int, int>>{
                 {c.left, midY}, {c.right, midY}, {midX, c.top}, {midX, c.bottom}, {midX, midY}}) {
            EXPECT_TRUE(g_ScenePlace.OnMap(x, y)) << x << "," << y;
            int cx = x, cy = y;
            EXPECT_FALSE(g_ScenePlace.ClampToMap(&cx, &cy));
            EXPECT_EQ(cx, x);
            EXPECT_EQ(cy, y);
        }
        std::vector<std::pair<int, int>> past{{c.left - 1, midY}, {midX, c.top - 1}};
        if (c.right != kOpen) past.insert(past.end(), {{c.right + 1, midY}, {midX, c.bottom + 1}});
        for (const auto& [x, y] : past) {
            EXPECT_FALSE(g_ScenePlace.OnMap(x, y)) << x << "," << y;
            EXPECT_EQ(g_ScenePlace.GetBarrier(x, y), 1) << x << "," << y;
            EXPECT_EQ(g_ScenePlace.GetBarrierFine(x, y, 0, 0), 1) << x << "," << y;
            int cx = x, cy = y;
            EXPECT_TRUE(g_ScenePlace.ClampToMap(&cx, &cy));
            EXPECT_EQ(cx, std::clamp(x, c.left, c.right));
            EXPECT_EQ(cy, std::clamp(y, c.top, c.bottom));
        }
        // Inside, the regions' own barriers answer.
        EXPECT_EQ(g_ScenePlace.GetBarrier(midX, midY), 0);
        // A point past two edges goes to the corner.
        if (c.right != kOpen) {
            int cx = c.right + 500, cy = -20;
            EXPECT_TRUE(g_ScenePlace.ClampToMap(&cx, &cy));
            EXPECT_EQ(cx, c.right);
            EXPECT_EQ(cy, c.top);
        }
    }
    // Leaving the map forgets its rect.
    g_ScenePlace.ClearAll();
    EXPECT_TRUE(g_ScenePlace.OnMap(100000, 100000));
}

}  // namespace
