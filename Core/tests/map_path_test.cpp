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

// A straight line keeps to walkable cells, and where it passes exactly
// through a corner of cells both cells beside the corner must be free: a
// line through a wall's corner is not clear, one a unit beside it on the
// free side is.
TEST(PathMap, StraightLinesKeepToWalkableCellsAndNeverCutAWallsCorner) {
    PathFile f(0, 0, 0, 0);  // 16 x 32 cells
    f.Set(5, 5, 1);          // map units 160..191 on both axes
    for (int y = 10; y < 32; ++y) f.Set(12, y, 1);
    KPathMap m;
    const auto b = f.Bytes();
    ASSERT_TRUE(m.LoadFromBytes(b.data(), b.size(), 1));
    struct Case {
        const char* what;
        int x0, y0, x1, y1;
        bool clear;
    } const cases[] = {
        {"open ground, steep", 16, 16, 140, 300, true},
        {"within one cell", 10, 10, 20, 20, true},
        {"through the blocked cell", 144, 176, 208, 176, false},
        {"exactly through its corner, diagonally", 144, 240, 240, 144, false},
        {"exactly through its corner, back the other way", 240, 144, 144, 240, false},
        {"exactly through its corner, shallow", 96, 256, 288, 128, false},
        {"a unit beside the corner on the free side", 145, 240, 241, 144, true},
        {"a unit beside the corner on the free side, shallow", 96, 257, 288, 129, true},
        {"a unit beside the corner on the wall's side", 143, 240, 239, 144, false},
        {"along the blocked cell's edge, outside it", 192, 100, 192, 300, true},
        {"along the blocked cell's edge, inside it", 191, 100, 191, 300, false},
        {"into the wall's end from above", 360, 100, 400, 330, false},
        {"past the wall's end", 360, 100, 500, 315, true},
        {"ending on a wall", 300, 400, 400, 400, false},
        {"starting off the grid", 16, 1100, 16, 900, false},
        {"below zero", -20, 16, 40, 16, false},
    };
    for (const Case& c : cases) EXPECT_EQ(m.LineClear(c.x0, c.y0, c.x1, c.y1), c.clear) << c.what;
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
    uint32_t frame = 0;
    uint32_t Frame() override { return frame; }
    void ShowAutoPath(int a, int b) override { notes.push_back({NTF_AUTO_PATH, a, b}); }
    void SystemMessage(const char* text) override { messages.emplace_back(text); }
    bool AutoPlayOn() override { return autoPlay; }
};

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

struct AutoPathTest : ::testing::Test {
    KPathMap map;
    KAutoPath walk{map};
    FakeWalker world;
    void SetUp() override {
        PathFile f(0, 0, 3, 1);  // 64 x 64 cells
        for (int y = 0; y < 50; ++y) f.Set(30, y, 1);
        Load(f);
        walk.SetWorld(&world);
    }
    void Load(const PathFile& f) {
        const auto b = f.Bytes();
        ASSERT_TRUE(map.LoadFromBytes(b.data(), b.size(), 5));
    }

    // A run the walk sent: where the character stood, the point, the frame.
    struct Sent {
        int fromX, fromY, x, y;
        uint32_t frame;
    };
    // Walks from (x0, y0) to (x1, y1) with the runner, a frame a step, until
    // the walk ends (at most `limit` steps) and the character stands; on
    // the way every point the character passes is on walkable ground, every
    // run follows a straight line clear on the path map, reaches no further
    // than a run may go and comes at least the least gap after the last,
    // and no run goes to the point of the one before.
    std::vector<Sent> WalkOut(int x0, int y0, int x1, int y1, int limit = 5000) {
        // The world's frames go on from walk to walk.
        const uint32_t frame = world.frame + 100;
        world = FakeWalker{};
        world.frame = frame;
        world.px = x0;
        world.py = y0;
        std::vector<Sent> sent;
        EXPECT_EQ(walk.Walk(5, x0, y0, x1, y1), 1);
        Runner runner(world);
        for (int steps = 0; steps < limit && walk.IsActive(); ++steps) {
            const int fx = world.px, fy = world.py;
            walk.Step(5, fx, fy);
            for (size_t i = sent.size(); i < world.moves.size(); ++i) {
                const auto [x, y] = world.moves[i];
                SCOPED_TRACE("run " + std::to_string(i) + " from (" + std::to_string(fx) + "," + std::to_string(fy) +
                             ") to (" + std::to_string(x) + "," + std::to_string(y) + ")");
                EXPECT_TRUE(map.LineClear(fx, fy, x, y)) << "the run crosses a wall";
                EXPECT_LE(std::abs(x - fx), KAutoPath::kMaxRun);
                EXPECT_LE(std::abs(y - fy), KAutoPath::kMaxRun);
                if (!sent.empty()) {
                    EXPECT_GE(world.frame - sent.back().frame, KAutoPath::kRunGap) << "more than two runs a second";
                    EXPECT_FALSE(x == sent.back().x && y == sent.back().y) << "the same run again";
                }
                sent.push_back({fx, fy, x, y, world.frame});
            }
            runner.Run();
            int cx, cy;
            map.MapToCell(world.px, world.py, &cx, &cy);
            EXPECT_TRUE(map.Walkable(cx, cy)) << "on a wall at (" << world.px << "," << world.py << ")";
            ++world.frame;
        }
        EXPECT_FALSE(walk.IsActive()) << "the walk never ended";
        for (int i = 0; i < 1000 && !(world.px == runner.destX && world.py == runner.destY); ++i) runner.Run();
        return sent;
    }
};

TEST_F(AutoPathTest, AWalkNeedsTheLoadedMapAndARoute) {
    EXPECT_EQ(walk.Walk(6, Mid(2), Mid(2), Mid(50), Mid(2)), 0) << "another map's id";
    EXPECT_EQ(walk.Walk(5, Mid(2), Mid(2), Mid(30), Mid(2)), 0) << "target on a wall";
    EXPECT_FALSE(walk.IsActive());
    EXPECT_EQ(walk.Walk(5, Mid(2), Mid(2), Mid(50), Mid(2)), 1);
    EXPECT_TRUE(walk.IsActive());
}

TEST_F(AutoPathTest, AStraightWayIsOneRunAndTheHeadingWalkerSteersAroundBarriers) {
    // Below the wall's end the way east is straight: one run to the target.
    ASSERT_EQ(walk.Walk(5, Mid(2), Mid(55), Mid(50), Mid(55)), 1);
    world.px = Mid(2);
    world.py = Mid(55);
    walk.Step(5, world.px, world.py);
    ASSERT_EQ(world.moves.size(), 1u);
    EXPECT_EQ(world.moves[0], std::make_pair(Mid(50), Mid(55)));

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

// Around the end of the wall and back up to the target: a run goes out for
// each straight leg of the route; the walk ends on the step that enters
// the target's cell, and the character goes on to the target point itself.
TEST_F(AutoPathTest, AWalkSendsARunPerLegAndEndsInTheTargetsCell) {
    struct Case {
        const char* what;
        int fromX, fromY, toX, toY;
        size_t runs;  // at most: to each end of the wall, then to the target
    } const cases[] = {
        {"straight east below the wall", Mid(2), Mid(55), Mid(50), Mid(55), 1},
        {"around the end of the wall", Mid(2), Mid(2), Mid(50) + 5, Mid(2) - 7, 3},
        {"diagonal down and back", Mid(40), Mid(2), Mid(10), Mid(60), 3},
        {"to a target's cell corner", Mid(2), Mid(52), 50 * 32, 52 * 32, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Sent> sent = WalkOut(c.fromX, c.fromY, c.toX, c.toY);
        EXPECT_LE(sent.size(), c.runs);
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(std::make_pair(sent.back().x, sent.back().y), std::make_pair(c.toX, c.toY))
            << "the last run ends on the target";
        ASSERT_EQ(world.messages.size(), 1u);
        EXPECT_EQ(world.messages[0], "\xA7\xB7 \xAE\xD5n n\xACi c\xC7n \xAE\xD5n!");
        EXPECT_EQ(world.px, c.toX);
        EXPECT_EQ(world.py, c.toY);
        walk.Step(5, world.px, world.py);
        EXPECT_EQ(world.moves.size(), sent.size()) << "a walk that ended steers no more";
    }
}

// The walk ends only in the target's cell: a character that comes within a
// few units of the target from a neighbouring cell walks on into it.
TEST_F(AutoPathTest, TheWalkEndsInTheTargetsCellNotBesideIt) {
    ASSERT_EQ(walk.Walk(5, Mid(2), Mid(52), 50 * 32, 52 * 32), 1);
    world.px = 50 * 32 - 3;
    world.py = 52 * 32 - 3;
    world.frame = 100;
    walk.Step(5, world.px, world.py);
    EXPECT_TRUE(walk.IsActive()) << "ended in the cell beside the target's";
    ASSERT_EQ(world.moves.size(), 1u);
    EXPECT_EQ(world.moves[0], std::make_pair(50 * 32, 52 * 32));
    world.px = 50 * 32;
    world.py = 52 * 32;
    ++world.frame;
    walk.Step(5, world.px, world.py);
    EXPECT_FALSE(walk.IsActive());
    EXPECT_EQ(world.moves.size(), 1u);
}

// The straight line from the start to the target passes exactly through
// the corner of a blocked cell: the walk goes round the corner in two legs
// instead of clipping it.
TEST_F(AutoPathTest, ALineThroughAWallsCornerIsNotTaken) {
    PathFile f(0, 0, 0, 0);
    f.Set(5, 5, 1);
    ASSERT_NO_FATAL_FAILURE(Load(f));
    const std::vector<Sent> sent = WalkOut(144, 240, 240, 144);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_NE(std::make_pair(sent[0].x, sent[0].y), std::make_pair(240, 144));
    EXPECT_EQ(std::make_pair(world.px, world.py), std::make_pair(240, 144));
}

// A staircase route (two steps across, one down, over and over) along a
// sloping corridor is walked as one straight run.
TEST_F(AutoPathTest, AStaircaseRouteIsOneLeg) {
    PathFile f(0, 0, 3, 1);  // 64 x 64 cells, walkable only along x = 2y
    for (int x = 0; x < 64; ++x)
        for (int y = 0; y < 64; ++y)
            if (std::abs(x - 2 * y) > 3) f.Set(x, y, 1);
    ASSERT_NO_FATAL_FAILURE(Load(f));
    ASSERT_EQ(map.FindPath(Mid(2), Mid(1), Mid(60), Mid(30), 1), 1);
    int turns = 0;
    const auto route = map.GetPath(2, 1);
    for (size_t i = 2; i < route.size(); ++i) {
        const int ax = route[i - 1].first - route[i - 2].first, ay = route[i - 1].second - route[i - 2].second;
        const int bx = route[i].first - route[i - 1].first, by = route[i].second - route[i - 1].second;
        turns += ax != bx || ay != by;
    }
    ASSERT_GE(turns, 10) << "the route is a staircase";
    const std::vector<Sent> sent = WalkOut(Mid(2), Mid(1), Mid(60), Mid(30));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(std::make_pair(sent[0].x, sent[0].y), std::make_pair(Mid(60), Mid(30)));
}

// The sample game's first map (7 x 7 regions) with its wall of path cells
// (56..57 across, 40..180 down): from east of the wall to a point west of
// it the route goes north along the wall, over its end and down south-west;
// a run a straight stretch, the first one 2,500 units north.
TEST_F(AutoPathTest, TheSampleMapsRouteRoundTheWallIsARunAStretch) {
    PathFile f(0, 0, 6, 6);
    for (int x = 56; x <= 57; ++x)
        for (int y = 40; y <= 180; ++y) f.Set(x, y, 1);
    ASSERT_NO_FATAL_FAILURE(Load(f));
    const int tx = 75 * 16 + 8, ty = 98 * 32 + 16;  // a mini-map flag's point
    const std::vector<Sent> sent = WalkOut(1940, 3840, tx, ty);
    ASSERT_GE(sent.size(), 2u);
    EXPECT_LE(sent.size(), 3u) << "north, over the end of the wall, down to the target";
    EXPECT_LT(sent[0].y, 1280 + 32) << "north to the wall's end in one run";
    EXPECT_EQ(std::make_pair(sent.back().x, sent.back().y), std::make_pair(tx, ty));
    EXPECT_EQ(std::make_pair(world.px, world.py), std::make_pair(tx, ty));
}

// A leg longer than a run may go is split into even parts.
TEST_F(AutoPathTest, ALegLongerThanARunGoesInEvenParts) {
    PathFile f(0, 0, 23, 0);  // 384 cells across: 12,288 units
    ASSERT_NO_FATAL_FAILURE(Load(f));
    struct Case {
        int toX;
        size_t runs;
    } const cases[] = {{Mid(2) + 5000, 1}, {Mid(2) + 5001, 2}, {Mid(190), 2}, {Mid(380), 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toX);
        const std::vector<Sent> sent = WalkOut(Mid(2), Mid(10), c.toX, Mid(10));
        ASSERT_EQ(sent.size(), c.runs);
        const int part = (c.toX - Mid(2)) / static_cast<int>(c.runs);
        for (const Sent& s : sent) {
            EXPECT_EQ(s.y, Mid(10));
            EXPECT_NEAR(s.x - s.fromX, part, 1) << "an uneven part";
        }
    }
}

// Short legs round a row of walls (a slalom) come quicker than two a
// second: the character waits at the end of a leg for the next run and is
// not taken for stuck; the walk arrives.
TEST_F(AutoPathTest, ShortLegsWaitForTheRateOfRunsAndStillArrive) {
    // Walls every other column, open above row 11 and below row 10 by turns.
    PathFile f(0, 0, 3, 1);
    for (int k = 0; k < 10; ++k)
        for (int y = 0; y < 64; ++y)
            if (k % 2 ? y < 11 : y > 10) f.Set(6 + 2 * k, y, 1);
    ASSERT_NO_FATAL_FAILURE(Load(f));
    const std::vector<Sent> sent = WalkOut(Mid(2), Mid(10), Mid(28), Mid(10));
    EXPECT_GE(sent.size(), 5u);
    EXPECT_EQ(std::make_pair(world.px, world.py), std::make_pair(Mid(28), Mid(10)));
    ASSERT_EQ(world.messages.size(), 1u);
}

// A character that stops on its way (the server or a barrier held it) is
// steered on around the scene's barriers once the rate of runs lets it;
// one that goes on is left to run.
TEST_F(AutoPathTest, AStoppedCharacterIsSentOnAgain) {
    world.px = Mid(2);
    world.py = Mid(55);
    ASSERT_EQ(walk.Walk(5, world.px, world.py, Mid(50), Mid(55)), 1);
    walk.Step(5, world.px, world.py);
    ASSERT_EQ(world.moves.size(), 1u);
    for (int i = 0; i < 2; ++i) {
        world.px += 10;
        ++world.frame;
        walk.Step(5, world.px, world.py);
    }
    EXPECT_EQ(world.moves.size(), 1u) << "it runs along its leg";
    ASSERT_EQ(walk.Walk(5, world.px, world.py, Mid(50), Mid(55)), 1);
    walk.Step(5, world.px, world.py);
    EXPECT_EQ(world.moves.size(), 1u) << "the same walk asked for again keeps the run";
    // It stands: sent on once ten frames have passed since the last run.
    while (world.frame < KAutoPath::kRunGap - 1) {
        ++world.frame;
        walk.Step(5, world.px, world.py);
        EXPECT_EQ(world.moves.size(), 1u) << "frame " << world.frame;
    }
    ++world.frame;
    walk.Step(5, world.px, world.py);
    ASSERT_EQ(world.moves.size(), 2u);
    EXPECT_NE(world.moves[1], world.moves[0]);
    EXPECT_EQ(world.moves[1], std::make_pair(world.px + 500, world.py)) << "east as far as a run of the walker goes";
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
