// Map coordinates: map point <-> region, cell and fine offset, directions,
// obstacle shapes.
#include <gtest/gtest.h>

#include <cstring>

#include "map/KMapCoords.h"
#include "map/KObstacle.h"

namespace {

// One row pairs a map point with the place it must split into. A region spans 512 by 1024 units
// and a cell 32 by 32: x = 512 * 3 + 100 lies in region 3, and 100 = 3 * 32 + 4 gives cell 3 and
// fine offset 4 << 10.
struct PlaceCase {
    int x, y;
    int rx, ry, cx, cy, fx, fy;
};

TEST(MapCoords, PointsSplitIntoRegionCellAndFineOffsetAndBack) {
    const PlaceCase cases[] = {
        {0, 0, 0, 0, 0, 0, 0, 0},
        {31, 31, 0, 0, 0, 0, 31 << 10, 31 << 10},
        {32, 32, 0, 0, 1, 1, 0, 0},
        {511, 1023, 0, 0, 15, 31, 31 << 10, 31 << 10},  // last cell of a region
        {512, 1023, 1, 0, 0, 31, 0, 31 << 10},
        {511, 1024, 0, 1, 15, 0, 31 << 10, 0},
        {512 * 3 + 100, 1024 * 5 + 700, 3, 5, 3, 21, 4 << 10, 28 << 10},
        {512 * 0xFFFF + 511, 1024 * 0x7FFF, 0xFFFF, 0x7FFF, 15, 0, 31 << 10, 0},
    };
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
        map::KRegionPlace p;
        ASSERT_TRUE(map::PointToPlace(c.x, c.y, &p));
        EXPECT_EQ(p.rx, c.rx);
        EXPECT_EQ(p.ry, c.ry);
        EXPECT_EQ(p.cx, c.cx);
        EXPECT_EQ(p.cy, c.cy);
        EXPECT_EQ(p.fx, c.fx);
        EXPECT_EQ(p.fy, c.fy);
        // Every row's point is non-negative, so a call that left these untouched would fail the
        // checks.
        int x = -1, y = -1;
        map::RegionCellToMap(p.rx, p.ry, p.cx, p.cy, p.fx, p.fy, &x, &y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(map::PointToRegionId(c.x, c.y), map::PackRegionId(c.rx, c.ry));
    }
}

TEST(MapCoords, PointsWithoutRegionAreRefused) {
    // Region numbers run to 0xFFFF across and 0x7FFF down; the last two rows are the first points
    // past those ends.
    const int bad[][2] = {{-1, 0}, {0, -1}, {-512, -1024}, {512 * 0x10000, 0}, {0, 1024 * 0x8000}};
    for (const auto& b : bad) {
        SCOPED_TRACE(testing::Message() << "(" << b[0] << ", " << b[1] << ")");
        map::KRegionPlace p;
        // A stale value shows that a refused call resets the place and does not just return false.
        p.rx = 7;
        EXPECT_FALSE(map::PointToPlace(b[0], b[1], &p));
        EXPECT_EQ(p.rx, 0);
        EXPECT_EQ(map::PointToRegionId(b[0], b[1]), map::kNoRegion);
        // Rows with a valid x fall back to -1, so this checks negative x only, and the null
        // outputs must not be written through.
        EXPECT_FALSE(map::PointToAbsCell(b[0] < 0 ? b[0] : -1, 0, nullptr, nullptr));
    }
}

TEST(MapCoords, PackedRegionIds) {
    EXPECT_EQ(map::PackRegionId(3, 5), (5u << 16) | 3u);
    EXPECT_EQ(map::RegionIdX((5u << 16) | 3u), 3);
    EXPECT_EQ(map::RegionIdY((5u << 16) | 3u), 5);
    // The largest pair packs to 0x7FFFFFFF, which must stay distinct from the refusal value.
    EXPECT_NE(map::PackRegionId(0xFFFF, 0x7FFF), map::kNoRegion);
}

TEST(MapCoords, RegionDirectionsAndSteps) {
    // The step tables and the lookup must agree on order, or a direction would come back as
    // another one.
    for (int d = 0; d < 8; ++d) EXPECT_EQ(map::RegionStepToDir(map::kRegionDirDx[d], map::kRegionDirDy[d]), d);
    EXPECT_EQ(map::RegionStepToDir(0, 1), map::DIR_S);
    EXPECT_EQ(map::RegionStepToDir(1, -1), map::DIR_NE);
    EXPECT_EQ(map::RegionStepToDir(0, 0), -1);
    EXPECT_EQ(map::RegionStepToDir(2, 0), -1);
}

TEST(MapCoords, MovementDirectionTablesAndOffsets) {
    // Index 0 points south, since y grows downwards, and a full turn has 64 steps scaled by 1024.
    // Index 8 is south-west: 1024 * sin 45° = 724.
    EXPECT_EQ(map::DirDy64(0), 1024);
    EXPECT_EQ(map::DirDx64(0), 0);
    EXPECT_EQ(map::DirDx64(8), -724);
    EXPECT_EQ(map::DirDx64(1), -100);
    EXPECT_EQ(map::DirDx64(16), -1024);  // west
    EXPECT_EQ(map::DirDy64(32), -1024);  // north
    EXPECT_EQ(map::DirDx64(48), 1024);   // east
    int x = 1000, y = 1000;
    g_OffsetByDirection(&x, &y, 100, 2, 8);  // direction 2 of 8 = 16 of 64, west
    EXPECT_EQ(x, 900);
    EXPECT_EQ(y, 1000);
    x = y = 1000;
    // A length of 1024 cancels the table scale, so the -1 entries move the point by exactly one
    // unit.
    g_OffsetByDirection(&x, &y, 1024, 9, 8);  // outside the count: both tables give -1
    EXPECT_EQ(x, 999);
    EXPECT_EQ(y, 999);
    EXPECT_EQ(g_PointDistance(0, 0, 3, 4), 5);
    EXPECT_EQ(g_PointDistance(0, 0, 1, 1), 1);
}

TEST(MapCoords, SplitFirstLine) {
    char a[16], b[16];
    EXPECT_EQ(g_SplitFirstLine("head\nrest\nmore", a, sizeof a, b, sizeof b), 1);
    EXPECT_STREQ(a, "head");
    EXPECT_STREQ(b, "rest\nmore");
    // The first buffer still holds "head" here, so the check proves it gets emptied.
    g_SplitFirstLine("no line feed", a, sizeof a, b, sizeof b);
    EXPECT_STREQ(a, "");
    EXPECT_STREQ(b, "no line feed");
    // The size counts the terminator: 8 leaves seven characters. The second buffer may be null
    // with size 0.
    g_SplitFirstLine("a very long first line\nx", a, 8, nullptr, 0);
    EXPECT_STREQ(a, "a very ");
}

// Shape 2 blocks x + y up to 32 and shape 5 from 32 on; shape 3 blocks x >= y and shape 4 x <= y,
// diagonals included. The other shapes listed block at every point tried.
TEST(MapObstacle, ShapesCutTheCellAlongItsDiagonals) {
    struct Case {
        int shape, ox, oy, expected;
    };
    const int kind = 1;
    const Case cases[] = {
        {2, 0, 0, kind}, {2, 31, 31, 0}, {2, 16, 16, kind}, {2, 17, 16, 0},  // diagonal x + y = 32 blocks
        {3, 5, 20, 0},   {3, 20, 5, kind}, {3, 10, 10, kind},
        {4, 20, 5, 0},   {4, 5, 20, kind}, {4, 10, 10, kind},
        {5, 0, 0, 0},    {5, 16, 16, kind}, {5, 31, 31, kind}, {5, 15, 16, 0},
        {0, 3, 3, kind}, {1, 31, 0, kind}, {6, 0, 31, kind}, {15, 7, 7, kind},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "shape " << c.shape << " at (" << c.ox << ", " << c.oy << ")");
        const uint32_t w = map::MakeObstacle(kind, c.shape);
        EXPECT_EQ(map::BarrierInCell(w, c.ox, c.oy), c.expected);
        // The fine variant takes 1/1024 units, so whole pixels scaled up must give the same
        // answer.
        EXPECT_EQ(map::BarrierInCellFine(w, c.ox * 1024, c.oy * 1024), c.expected);
    }
    // The kind sits in the low four bits, the shape above it.
    EXPECT_EQ(map::ObstacleKind(0x21), 1);
    EXPECT_EQ(map::ObstacleShape(0x21), 2);
    // Fine offsets decide inside the pixel: shape 2 at (16, 16) + 1/1024 is free.
    EXPECT_EQ(map::BarrierInCellFine(0x21, 16 * 1024, 16 * 1024 + 1), 0);
    EXPECT_EQ(map::BarrierInCell(0, 5, 5), 0);
}

}  // namespace
