// The path map: grid bounds from a file, the search on small grids with
// walls (routes where there are, none where the walls close the way), the
// tree kept between requests, and the walk that follows it.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <queue>
#include <string>
#include <tuple>
#include <vector>

#include "core/CoreNotify.h"
#include "player/KAutoPath.h"
#include "map/KPathMap.h"
#include "player/KAutoAi.h"
#include "support/WorldFixture.h"

namespace {

// A path-map file: bounds, then the grid column by column.
struct PathFile {
    int32_t minX = 0, minY = 0, maxX = 0, maxY = 0;
    std::vector<int16_t> cells;  // column by column
    int w() const { return (maxX - minX + 1) * 16; }
    int h() const { return (maxY - minY + 1) * 32; }
    PathFile(int32_t a, int32_t b, int32_t c, int32_t d) : minX(a), minY(b), maxX(c), maxY(d) {
        cells.assign(static_cast<size_t>(w()) * h(), 0);
    }
    void Set(int x, int y, int16_t v) { cells[static_cast<size_t>(x) * h() + y] = v; }
    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> b(16 + cells.size() * 2);
        const int32_t head[4] = {minX, minY, maxX, maxY};
        std::memcpy(b.data(), head, 16);
        std::memcpy(b.data() + 16, cells.data(), cells.size() * 2);
        return b;
    }
};

std::vector<uint8_t> Header(int32_t a, int32_t b, int32_t c, int32_t d, size_t extra) {
    std::vector<uint8_t> v(16 + extra, 0);
    const int32_t head[4] = {a, b, c, d};
    std::memcpy(v.data(), head, 16);
    return v;
}

// The map point at the middle of a grid cell of a grid whose origin is (0, 0).
int Mid(int cell) { return cell * 32 + 16; }

// Cheapest cost from the root to every cell with the same moves as the
// search (8 neighbours, 10 and 14, no corner cutting): the reference.
uint32_t Dijkstra(const KPathMap& m, int rx, int ry, int dx, int dy) {
    const int w = m.Width(), h = m.Height();
    std::vector<uint32_t> dist(static_cast<size_t>(w) * h, UINT32_MAX);
    using Item = std::pair<uint32_t, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> q;
    dist[static_cast<size_t>(rx) * h + ry] = 0;
    q.push({0, rx * h + ry});
    while (!q.empty()) {
        auto [d, i] = q.top();
        q.pop();
        if (d != dist[i]) continue;
        const int cx = i / h, cy = i % h;
        for (int ny = cy - 1; ny <= cy + 1; ++ny)
            for (int nx = cx - 1; nx <= cx + 1; ++nx) {
                if ((nx == cx && ny == cy) || !m.Walkable(nx, ny)) continue;
                const bool diag = nx != cx && ny != cy;
                if (diag && (!m.Walkable(nx, cy) || !m.Walkable(cx, ny))) continue;
                const uint32_t nd = d + (diag ? 14 : 10);
                if (nd < dist[static_cast<size_t>(nx) * h + ny]) {
                    dist[static_cast<size_t>(nx) * h + ny] = nd;
                    q.push({nd, nx * h + ny});
                }
            }
    }
    return dist[static_cast<size_t>(dx) * h + dy];
}

// Every step of a path joins neighbours on walkable cells without cutting a
// corner, and the last one touches the root; gives the path's cost.
uint32_t CheckedCost(const KPathMap& m, int sx, int sy) {
    auto path = m.GetPath(sx, sy);
    EXPECT_FALSE(path.empty());
    path.emplace_back(m.RootX(), m.RootY());
    uint32_t cost = 0;
    for (size_t i = 1; i < path.size(); ++i) {
        const auto [ax, ay] = path[i - 1];
        const auto [bx, by] = path[i];
        EXPECT_TRUE(m.Walkable(ax, ay) && m.Walkable(bx, by));
        EXPECT_LE(std::abs(ax - bx), 1);
        EXPECT_LE(std::abs(ay - by), 1);
        const bool diag = ax != bx && ay != by;
        if (diag) EXPECT_TRUE(m.Walkable(ax, by) && m.Walkable(bx, ay)) << "corner cut at " << ax << "," << ay;
        cost += diag ? 14 : 10;
    }
    return cost;
}

TEST(PathMap, GridBoundsComeFromTheFile) {
    KPathMap m;
    PathFile f(2, 3, 4, 5);
    ASSERT_TRUE(m.LoadFromBytes(f.Bytes().data(), f.Bytes().size(), 7));
    EXPECT_EQ(m.Width(), 48);
    EXPECT_EQ(m.Height(), 96);
    EXPECT_EQ(m.OriginX(), 32);
    EXPECT_EQ(m.OriginY(), 96);
    EXPECT_EQ(m.MapId(), 7);
    int cx, cy;
    m.MapToCell(32 * 32 + 5, 96 * 32 + 40, &cx, &cy);
    EXPECT_EQ(cx, 0);
    EXPECT_EQ(cy, 1);
}

TEST(PathMap, UnusableBoundsAndShortFilesAreRefused) {
    struct Case {
        const char* what;
        int32_t a, b, c, d;
        size_t extra;
    } cases[] = {
        {"max below min", 5, 0, 4, 0, 4096},
        {"width wraps in 32 bits", INT32_MIN, 0, INT32_MAX, 0, 4096},
        {"height wraps in 32 bits", 0, -2147483647, 0, 2147483647, 4096},
        {"wider than the parent links", 0, 0, 2047, 0, 4096},
        {"more cells than the cap", 0, 0, 1023, 1022, 4096},
        {"corner beyond the map units", 4194303, 0, 4194303, 0, 2 * 16 * 32},
        {"one byte short", 0, 0, 0, 0, 2 * 16 * 32 - 1},
    };
    for (const Case& c : cases) {
        KPathMap m;
        const auto bytes = Header(c.a, c.b, c.c, c.d, c.extra);
        EXPECT_FALSE(m.LoadFromBytes(bytes.data(), bytes.size(), 1)) << c.what;
        EXPECT_FALSE(m.IsLoaded()) << c.what;
        EXPECT_EQ(m.FindPath(16, 16, 48, 48, 1), 0) << c.what;
    }
    KPathMap m;
    const auto exact = Header(0, 0, 0, 0, 2 * 16 * 32);
    EXPECT_TRUE(m.LoadFromBytes(exact.data(), exact.size(), 1));
    EXPECT_FALSE(m.LoadFromBytes(exact.data(), 15, 1)) << "a header cut short";
}

TEST(PathMap, WalkableCellValues) {
    const struct {
        int value;
        bool walkable;
    } cases[] = {{0, true}, {1, false}, {2, true}, {3, true}, {4, true}, {5, true}, {6, false}, {-1, false}, {32767, false}};
    PathFile f(0, 0, 0, 0);
    for (size_t i = 0; i < std::size(cases); ++i) f.Set(static_cast<int>(i), 0, static_cast<int16_t>(cases[i].value));
    KPathMap m;
    const auto b = f.Bytes();
    ASSERT_TRUE(m.LoadFromBytes(b.data(), b.size(), 1));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(m.Walkable(static_cast<int>(i), 0), cases[i].walkable) << cases[i].value;
}

TEST(PathMap, LoadsTheMapsFileFromTheGameFolder) {
    TestGameFolder folder;
    PathFile f(1, 1, 2, 1);
    folder.Write("\\settings\\maps\\autopath\\12.map", f.Bytes());
    KPathMap m;
    ASSERT_TRUE(m.Load(12));
    EXPECT_EQ(m.Width(), 32);
    EXPECT_EQ(m.Height(), 32);
    EXPECT_FALSE(m.Load(13));
    EXPECT_FALSE(m.IsLoaded());
}

// Walls and the cheapest routes around them, against the reference search.
TEST(PathMap, RoutesAroundWallsAreTheCheapestOnes) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> walls;
        int sx, sy, rx, ry;
    };
    std::vector<Case> cases = {
        {"straight, open", {}, 1, 5, 12, 5},
        {"straight down a column", {}, 7, 2, 7, 29},
        {"wall with a gap at its end", {}, 2, 10, 12, 10},
        {"U-shaped pocket", {}, 8, 12, 8, 20},
    };
    for (int y = 0; y < 31; ++y) cases[2].walls.push_back({7, y});
    for (int x = 4; x <= 12; ++x) cases[3].walls.push_back({x, 16});
    for (int y = 8; y <= 16; ++y) cases[3].walls.push_back({4, y}), cases[3].walls.push_back({12, y});
    for (const Case& c : cases) {
        PathFile f(0, 0, 0, 0);
        for (auto [x, y] : c.walls) f.Set(x, y, 1);
        KPathMap m;
        const auto b = f.Bytes();
        ASSERT_TRUE(m.LoadFromBytes(b.data(), b.size(), 1));
        ASSERT_EQ(m.FindPath(Mid(c.sx), Mid(c.sy), Mid(c.rx), Mid(c.ry), 1), 1) << c.what;
        EXPECT_EQ(CheckedCost(m, c.sx, c.sy), Dijkstra(m, c.rx, c.ry, c.sx, c.sy)) << c.what;
    }
}

TEST(PathMap, ClosedWallsBlockedEndsAndCornersGiveNoRoute) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> walls;
        int sx, sy, rx, ry;
    };
    std::vector<Case> cases = {
        {"full wall across", {}, 2, 10, 12, 10},
        {"start on a wall", {{2, 10}}, 2, 10, 12, 10},
        {"target on a wall", {{12, 10}}, 2, 10, 12, 10},
        // (3, 3) and (4, 4) touch at a corner only; every other way is walled.
        {"diagonal corner only", {{4, 3}, {3, 4}, {2, 2}, {3, 2}, {4, 2}, {2, 3}, {2, 4}, {5, 4}, {4, 5}, {5, 5}, {5, 3}, {3, 5}},
         3, 3, 4, 4},
    };
    for (int y = 0; y < 32; ++y) cases[0].walls.push_back({7, y});
    for (const Case& c : cases) {
        PathFile f(0, 0, 0, 0);
        for (auto [x, y] : c.walls) f.Set(x, y, 6);
        KPathMap m;
        const auto b = f.Bytes();
        ASSERT_TRUE(m.LoadFromBytes(b.data(), b.size(), 1));
        EXPECT_EQ(m.FindPath(Mid(c.sx), Mid(c.sy), Mid(c.rx), Mid(c.ry), 1), 0) << c.what;
        int wx, wy;
        EXPECT_EQ(m.GetWaypoint(Mid(c.sx), Mid(c.sy), &wx, &wy, 2), KPathMap::NO_ROUTE) << c.what;
    }
}

TEST(PathMap, PointsOffTheGridAreRefused) {
    PathFile f(1, 1, 1, 1);  // cells 16..31 across, 32..63 down
    KPathMap m;
    const auto b = f.Bytes();
    ASSERT_TRUE(m.LoadFromBytes(b.data(), b.size(), 1));
    const int inX = Mid(20), inY = Mid(40);
    EXPECT_EQ(m.FindPath(inX, inY, Mid(35), inY, 1), 0) << "target east of the grid";
    EXPECT_EQ(m.FindPath(inX, inY, inX, Mid(10), 1), 0) << "target north of the grid";
    EXPECT_EQ(m.FindPath(Mid(2), inY, inX, inY, 1), 0) << "start west of the grid";
    EXPECT_EQ(m.FindPath(-5000, -5000, inX, inY, 1), 0) << "start at negative units";
    EXPECT_EQ(m.FindPath(inX, inY, Mid(30), Mid(60), 1), 1);
}

TEST(PathMap, WaypointsFollowTheTreeAndTheTreeIsKeptForTheSameTarget) {
    PathFile f(0, 0, 0, 0);
    KPathMap m;
    const auto b = f.Bytes();
    ASSERT_TRUE(m.LoadFromBytes(b.data(), b.size(), 1));
    ASSERT_EQ(m.FindPath(Mid(1), Mid(5), Mid(11), Mid(5), 1), 1);
    int wx = 0, wy = 0;
    ASSERT_EQ(m.GetWaypoint(Mid(1), Mid(5), &wx, &wy, 2), KPathMap::FOUND);
    EXPECT_EQ(wx, 3 * 32);
    EXPECT_EQ(wy, 5 * 32);
    ASSERT_EQ(m.GetWaypoint(Mid(10), Mid(5), &wx, &wy, 5), KPathMap::FOUND) << "stops at the root";
    EXPECT_EQ(wx, 11 * 32);
    EXPECT_EQ(m.GetWaypoint(Mid(11), Mid(5), &wx, &wy, 2), KPathMap::AT_ROOT);
    EXPECT_EQ(m.GetWaypoint(Mid(1), Mid(30), &wx, &wy, 2), KPathMap::NO_ROUTE) << "not reached yet";

    // Another start towards the same target continues the same tree.
    const uint32_t before = m.CostOf(1, 5);
    ASSERT_EQ(m.FindPath(Mid(1), Mid(30), Mid(11), Mid(5), 1), 1);
    EXPECT_EQ(m.CostOf(1, 5), before);
    // The continued tree was grown towards another cell first: its route
    // is a sound one, not always the cheapest.
    EXPECT_GE(CheckedCost(m, 1, 30), Dijkstra(m, 11, 5, 1, 30));
    // A new target starts again.
    ASSERT_EQ(m.FindPath(Mid(1), Mid(5), Mid(3), Mid(5), 1), 1);
    EXPECT_EQ(m.CostOf(1, 5), 20u);
}

// ---- the walk

struct FakeWalker : KAutoPathWorld {
    int px = 0, py = 0;
    bool hasClient = true;
    bool autoPlay = false;
    std::vector<std::pair<int, int>> moves;
    std::vector<std::pair<int, int>> blockedFrom;  // blocked cells (map cell of the step's end)
    std::vector<std::array<int, 3>> notes;
    std::vector<std::string> messages;
    bool ClientPoint(int* x, int* y) override {
        *x = px;
        *y = py;
        return hasClient;
    }
    void MoveTo(int x, int y) override { moves.emplace_back(x, y); }
    int StepLength() override { return 20; }
    bool Blocked(int x, int y, int dx, int dy) override {
        const int ex = (x + (dx >> 10)) / 32, ey = (y + (dy >> 10)) / 32;
        for (auto [bx, by] : blockedFrom)
            if (bx == ex && by == ey) return true;
        return false;
    }
    uint32_t Random(uint32_t) override { return 0; }
    void ShowAutoPath(int a, int b) override { notes.push_back({NTF_AUTO_PATH, a, b}); }
    void SystemMessage(const char* text) override { messages.emplace_back(text); }
    bool AutoPlayOn() override { return autoPlay; }
};

struct AutoPathTest : ::testing::Test {
    KPathMap map;
    KAutoPath walk{map};
    FakeWalker world;
    void SetUp() override {
        PathFile f(0, 0, 3, 1);  // 64 x 64 cells
        for (int y = 0; y < 50; ++y) f.Set(30, y, 1);
        const auto b = f.Bytes();
        ASSERT_TRUE(map.LoadFromBytes(b.data(), b.size(), 5));
        walk.SetWorld(&world);
    }
};

TEST_F(AutoPathTest, AWalkNeedsTheLoadedMapAndARoute) {
    EXPECT_EQ(walk.Walk(6, Mid(2), Mid(2), Mid(50), Mid(2)), 0) << "another map's id";
    EXPECT_EQ(walk.Walk(5, Mid(2), Mid(2), Mid(30), Mid(2)), 0) << "target on a wall";
    EXPECT_FALSE(walk.IsActive());
    EXPECT_EQ(walk.Walk(5, Mid(2), Mid(2), Mid(50), Mid(2)), 1);
    EXPECT_TRUE(walk.IsActive());
}

TEST_F(AutoPathTest, StepsHeadForTheWaypointAndANearTargetIsWalkedToDirectly) {
    // Below the wall's end the way east is straight.
    ASSERT_EQ(walk.Walk(5, Mid(2), Mid(55), Mid(50), Mid(55)), 1);
    world.px = Mid(2);
    world.py = Mid(55);
    walk.Step(5, world.px, world.py);
    ASSERT_EQ(world.moves.size(), 1u);
    EXPECT_EQ(world.moves[0], std::make_pair(Mid(8), Mid(55))) << "the straight way east as far as 200 units reach";

    world.moves.clear();
    walk.WalkToward(world.px + 1000, world.py);
    ASSERT_EQ(world.moves.size(), 1u);
    EXPECT_EQ(world.moves[0].first, world.px + 500) << "a free heading goes 500 units";
    EXPECT_EQ(walk.Heading(), 6) << "east";

    // A barrier three steps east: the best neighbouring heading is taken.
    world.moves.clear();
    world.blockedFrom = {{(world.px + 60) / 32, world.py / 32}};
    walk.WalkToward(world.px + 1000, world.py);
    ASSERT_EQ(world.moves.size(), 1u);
    EXPECT_NE(walk.Heading(), 6);
}

// The character of the fake world runs 10 units a step towards the last
// point it was sent to, as the real one does between two steps.
struct Runner {
    FakeWalker& world;
    size_t seen = 0;
    int destX, destY;
    Runner(FakeWalker& w) : world(w), destX(w.px), destY(w.py) {}
    void Run() {
        if (world.moves.size() > seen) {
            seen = world.moves.size();
            std::tie(destX, destY) = world.moves.back();
        }
        const int dx = destX - world.px, dy = destY - world.py;
        const double d = std::sqrt(double(dx) * dx + double(dy) * dy);
        if (d <= 10) {
            world.px = destX;
            world.py = destY;
        } else {
            world.px += static_cast<int>(std::lround(dx * 10 / d));
            world.py += static_cast<int>(std::lround(dy * 10 / d));
        }
    }
};

// Around the end of the wall and back up to the target: a run goes out for
// each stretch of the route, never the same point twice in a row and never
// on most steps; the walk ends on the step that enters the target's cell,
// and the character goes on to the target point itself.
TEST_F(AutoPathTest, AWalkSendsARunPerLegAndEndsOnArrival) {
    struct Case {
        const char* what;
        int fromX, fromY, toX, toY;
    } const cases[] = {
        {"straight east below the wall", Mid(2), Mid(55), Mid(50), Mid(55)},
        {"around the end of the wall", Mid(2), Mid(2), Mid(50) + 5, Mid(2) - 7},
        {"diagonal down and back", Mid(40), Mid(2), Mid(10), Mid(60)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world = FakeWalker{};
        world.px = c.fromX;
        world.py = c.fromY;
        ASSERT_EQ(walk.Walk(5, c.fromX, c.fromY, c.toX, c.toY), 1);
        Runner runner(world);
        int steps = 0;
        for (; steps < 2000 && walk.IsActive(); ++steps) {
            const size_t before = world.moves.size();
            walk.Step(5, world.px, world.py);
            if (world.moves.size() > before && before > 0)
                EXPECT_NE(world.moves.back(), world.moves[before - 1]) << "the same run again at step " << steps;
            if (walk.IsActive()) {
                // Not yet in the target's cell.
                EXPECT_FALSE(world.px / 32 == c.toX / 32 && world.py / 32 == c.toY / 32) << "step " << steps;
            }
            runner.Run();
        }
        ASSERT_FALSE(walk.IsActive()) << "the walk never ended";
        EXPECT_EQ(world.px / 32, c.toX / 32) << "ended outside the target's cell";
        EXPECT_EQ(world.py / 32, c.toY / 32);
        ASSERT_EQ(world.messages.size(), 1u);
        EXPECT_EQ(world.messages[0], "\xA7\xB7 \xAE\xD5n n\xACi c\xC7n \xAE\xD5n!");
        EXPECT_LE(world.moves.size() * 4, size_t(steps)) << world.moves.size() << " runs in " << steps << " steps";
        ASSERT_FALSE(world.moves.empty());
        EXPECT_EQ(world.moves.back(), std::make_pair(c.toX, c.toY)) << "the last leg ends on the target";
        const size_t runs = world.moves.size();
        for (int i = 0; i < 20; ++i) runner.Run();
        EXPECT_EQ(world.px, c.toX);
        EXPECT_EQ(world.py, c.toY);
        walk.Step(5, world.px, world.py);
        EXPECT_EQ(world.moves.size(), runs) << "a walk that ended steers no more";
    }
}

// A character that stops on its way (the server held it) takes a detour
// and is then sent along its leg again; one that goes on is left to run.
TEST_F(AutoPathTest, AStoppedCharacterIsSentAgain) {
    world.px = Mid(2);
    world.py = Mid(55);
    ASSERT_EQ(walk.Walk(5, world.px, world.py, Mid(50), Mid(55)), 1);
    walk.Step(5, world.px, world.py);
    ASSERT_EQ(world.moves.size(), 1u);
    world.px += 10;
    walk.Step(5, world.px, world.py);
    EXPECT_EQ(world.moves.size(), 1u) << "it runs along its leg";
    world.px += 10;
    ASSERT_EQ(walk.Walk(5, world.px, world.py, Mid(50), Mid(55)), 1);
    walk.Step(5, world.px, world.py);
    EXPECT_EQ(world.moves.size(), 1u) << "the same walk asked for again keeps the leg";
    walk.Step(5, world.px, world.py);
    walk.Step(5, world.px, world.py);
    ASSERT_GE(world.moves.size(), 3u);
    EXPECT_NE(world.moves[1], world.moves[0]) << "a detour first";
    EXPECT_EQ(world.moves[2], world.moves[0]) << "then the leg again";
}

TEST_F(AutoPathTest, TenStepsWithoutProgressEndTheWalk) {
    ASSERT_EQ(walk.Walk(5, Mid(2), Mid(2), Mid(50), Mid(2)), 1);
    for (int i = 0; i < 10; ++i) walk.Step(5, Mid(2), Mid(2));
    EXPECT_TRUE(walk.IsActive()) << "the first step only records the distance";
    walk.Step(5, Mid(2), Mid(2));
    EXPECT_FALSE(walk.IsActive());
    ASSERT_EQ(world.messages.size(), 1u);
    EXPECT_EQ(world.messages[0], "\xA7\xB7 \xAE\xD5n n\xACi c\xC7n \xAE\xD5n!");
    ASSERT_FALSE(world.notes.empty());
    EXPECT_EQ(world.notes.back(), (std::array<int, 3>{NTF_AUTO_PATH, 1, 0}));
}

// The end of a walk shows the auto-play mark again while auto-play is on,
// as the world's own walker tells it from the auto-play switch.
TEST_F(AutoPathTest, AWalkEndingWithAutoPlayOnShowsItsMarkAgain) {
    world.autoPlay = true;
    ASSERT_EQ(walk.Walk(5, Mid(2), Mid(2), Mid(50), Mid(2)), 1);
    walk.Stop();
    ASSERT_GE(world.notes.size(), 2u);
    EXPECT_EQ(world.notes[world.notes.size() - 2], (std::array<int, 3>{NTF_AUTO_PATH, 1, 0}));
    EXPECT_EQ(world.notes.back(), (std::array<int, 3>{NTF_AUTO_PATH, 2, 1}));

    KAutoPathWorld& real = g_DefaultAutoPathWorld();
    g_AutoAi().enabled = 1;
    EXPECT_TRUE(real.AutoPlayOn());
    g_AutoAi().enabled = 0;
    EXPECT_FALSE(real.AutoPlayOn());
}

TEST_F(AutoPathTest, AStepOnAnotherSubWorldStopsTheWalk) {
    ASSERT_EQ(walk.Walk(5, Mid(2), Mid(2), Mid(50), Mid(2)), 1);
    walk.Step(9, Mid(2), Mid(2));
    EXPECT_FALSE(walk.IsActive());
    EXPECT_TRUE(world.moves.empty());
    EXPECT_EQ(world.notes.size(), 1u);
}

}  // namespace
