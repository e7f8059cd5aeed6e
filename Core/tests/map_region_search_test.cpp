// Region searches: the regions an area touches, visited row by row, the
// characters inside a square or a circle around a point, the rules that
// leave some out, and the free point near a map point.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "npc/KRegionSearch.h"
#include "map/KSubWorld.h"
#include "map/KSubWorldSet.h"
#include "map_test_world.h"
#include "npc/KNpc.h"
#include "npc/KNpcSet.h"
#include "object/KObj.h"
#include "support/WorldFixture.h"

namespace {

uint32_t Id(int rx, int ry) { return map::PackRegionId(rx, ry); }

class RegionSearchTest : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        WriteMapList(Folder(), {{1, "Town", "town"}});
        WriteMapRegions(Folder(), "town", 4, 4, 6, 6, [](map::KRegionFileWriter&, int, int) {});
        Folder().Write("\\settings\\npc\\NpcGoldTemplate.txt", "Id\tName\n");
        Folder().Write("\\settings\\npc\\npcs.txt", "Name\tId\tKind\tCamp\nWolf\t1\t0\t5\n");
        Folder().Write("\\settings\\obj\\ObjData.txt", "Name\tX\tKind\nTree\t\tMapObj\n");
        Folder().Write("\\settings\\obj\\MoneyObj.txt", "Id\n");
        ASSERT_EQ(g_SubWorldSet.Init(), 1);
        ASSERT_EQ(NpcSet.Init(), 1);
        ASSERT_EQ(ObjSet.Init(), 1);
        SubWorld[0].LoadMap(1, Id(5, 5), 100);
        searcher = Add(5 * 16 + 1, 5 * 32 + 1);
    }
    void TearDown() override {
        g_RegionSearchRules = {};
        NpcSet.Release();
        WorldFixture::TearDown();
    }
    // A character at the middle of an absolute cell.
    int Add(int cx, int cy) {
        const int i = NpcSet.AddNpcAtMapPos(1, (0xFFFFu << 16) | 1u, 0, cx * 32 + 16, cy * 32 + 16, 0);
        EXPECT_GT(i, 0);
        return i;
    }
    std::vector<uint32_t> VisitAll(int cx, int cy, int size) {
        KRegionNpcSearch s;
        s.Init(KRegionNpcSearch::LIST_NPC, &SubWorld[0], cx, cy, size, searcher, 0, 0);
        while (s.Next()) {
        }
        std::vector<uint32_t> ids;
        for (const KRegion* r : s.Visited()) ids.push_back(r->m_nRegionId);
        return ids;
    }
    std::set<int> Found(int cx, int cy, int size, bool circle, int who = -1) {
        KRegionNpcSearch s;
        s.Init(KRegionNpcSearch::LIST_NPC, &SubWorld[0], cx, cy, size, who < 0 ? searcher : who, 0, 0);
        std::set<int> out;
        while (KNpc* n = circle ? s.NextInRange() : s.Next()) out.insert(n->m_nIndex);
        return out;
    }
    int searcher = 0;
};

TEST_F(RegionSearchTest, TheAreaDecidesWhichRegionsAreWalkedAndInWhatOrder) {
    EXPECT_EQ(VisitAll(5 * 16 + 8, 5 * 32 + 16, 4), (std::vector<uint32_t>{Id(5, 5)}))
        << "a square inside one region";
    // Size 20 on the corner of four regions: the northern two from west to
    // east, then the southern two from east to west.
    EXPECT_EQ(VisitAll(6 * 16, 6 * 32, 20), (std::vector<uint32_t>{Id(5, 5), Id(6, 5), Id(6, 6), Id(5, 6)}));
    // Wider than a region: a whole row, then the next row backwards.
    EXPECT_EQ(VisitAll(5 * 16 + 8, 5 * 32 + 31, 24),
              (std::vector<uint32_t>{Id(4, 5), Id(5, 5), Id(6, 5), Id(6, 6), Id(5, 6), Id(4, 6)}));
}

TEST_F(RegionSearchTest, CharactersInsideTheSquareOrTheCircleAreFound) {
    const int cx = 6 * 16, cy = 6 * 32;  // a corner of four regions
    const int near = Add(cx + 1, cy + 1);
    const int west = Add(cx - 4, cy);
    const int corner = Add(cx + 4, cy - 4);  // inside the square, outside the circle
    const int far = Add(cx + 6, cy);         // outside both
    const int edge = Add(cx - 5, cy);        // the square's left edge is included
    const int right = Add(cx + 5, cy);       // its right edge is not; the circle's is
    EXPECT_EQ(Found(cx, cy, 10, false), (std::set<int>{near, west, corner, edge}));
    EXPECT_EQ(Found(cx, cy, 10, true), (std::set<int>{near, west, edge, right}));
    (void)far;

    // Without a searcher nothing is handed out.
    KRegionNpcSearch none;
    none.Init(KRegionNpcSearch::LIST_NPC, &SubWorld[0], 0, 0, 10, 0, 0, 0);
    EXPECT_EQ(none.Next(), nullptr);
}

TEST_F(RegionSearchTest, RefusedSearchesChangeNothing) {
    const struct {
        int size, who;
    } cases[] = {{10, 256}, {0, 1}, {-3, 1}};
    for (const auto& c : cases) {
        KRegionNpcSearch s;
        s.Init(KRegionNpcSearch::LIST_NPC, &SubWorld[0], 6 * 16, 6 * 32, c.size, c.who, 0, 0);
        EXPECT_FALSE(s.Active()) << c.size << " " << c.who;
        EXPECT_TRUE(s.Visited().empty());
    }
    KRegionNpcSearch outside;
    outside.Init(KRegionNpcSearch::LIST_NPC, &SubWorld[0], 50 * 16, 50 * 32, 10, searcher, 0, 0);
    EXPECT_EQ(outside.Next(), nullptr) << "an area beyond the loaded regions";
}

TEST_F(RegionSearchTest, TheRelationAndPartnerRulesLeaveCharactersOut) {
    const int cx = 5 * 16 + 8, cy = 5 * 32 + 16;
    const int a = Add(cx, cy), b = Add(cx + 1, cy), c = Add(cx, cy + 1);
    g_RegionSearchRules.relation = [](const KNpc&, const KNpc& npc, uint64_t mask, uint32_t) {
        return ((mask >> (npc.m_nIndex & 63)) & 1) != 0;
    };
    g_RegionSearchRules.partnerState = [](const KNpc& npc) { return npc.m_nCellY == 17 ? 2 : 0; };
    KRegionNpcSearch s;
    s.Init(KRegionNpcSearch::LIST_NPC, &SubWorld[0], cx, cy, 6, searcher, (1ull << a) | (1ull << c), 0);
    std::set<int> found;
    while (KNpc* n = s.Next()) found.insert(n->m_nIndex);
    EXPECT_EQ(found, std::set<int>{a}) << "b fails the relation, c's partner is in state 2";
    (void)b;
}

TEST_F(RegionSearchTest, AFreePointIsTheFirstFreeOneOnTheRings) {
    const int x = (5 * 16 + 4) * 32 + 8, y = (5 * 32 + 4) * 32 + 8;
    EXPECT_EQ(g_CanPlaceAt(SubWorld[0], x, y, 0), 1);
    EXPECT_EQ(g_CanPlaceAt(SubWorld[0], x + 32, y, 1), 0) << "an odd cell";
    EXPECT_EQ(g_CanPlaceAt(SubWorld[0], 100, 100, 0), 0) << "outside the loaded regions";
    ASSERT_GT(ObjSet.AddObject(0, 1, 0, 0, x, y, KObjAddRecord{}), 0);
    ASSERT_GT(ObjSet.AddObject(0, 1, 0, 0, x + 32, y, KObjAddRecord{}), 0);
    EXPECT_EQ(g_CanPlaceAt(SubWorld[0], x, y, 0), 0);
    int fx = x, fy = y;
    g_FindFreePoint(SubWorld[0], &fx, &fy, 0);
    EXPECT_EQ(fx, x - 32) << "ring 1: east is taken, west is next";
    EXPECT_EQ(fy, y);
    fx = x, fy = y;
    g_FindFreePoint(SubWorld[0], &fx, &fy, 1);
    EXPECT_EQ(fx, x + 64) << "even cells only: ring 2";
    EXPECT_EQ(fy, y);
}

}  // namespace
