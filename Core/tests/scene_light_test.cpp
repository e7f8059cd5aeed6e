// Lights and the light map: breathing placed lights, lights summed into the
// cells they reach, the walls' shadows, and the map handed to the shell only
// while dynamic lights are on.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "scene/KSceneLight.h"
#include "scene/KSceneTree.h"
#include "support/RecordingRepresentShell.h"

namespace {

map::KLightRecord Record(int32_t x, int32_t y, uint32_t colour, int32_t r1, int32_t r2) {
    map::KLightRecord rec;
    const int32_t fields[7] = {x, y, 0, static_cast<int32_t>(colour), r1, r2, 0};
    std::memcpy(rec.raw, fields, sizeof fields);
    return rec;
}

uint32_t Zero(uint32_t) { return 0; }
uint32_t Max(uint32_t n) { return n - 1; }

KLightBase Light(int x, int y, int radius, uint32_t colour = 0xFFFFFFFF) {
    KLightBase l;
    l.x = x;
    l.y = y;
    l.radius = radius;
    l.colour = colour;
    return l;
}

// One channel of a colour-map cell.
int Red(const KLightMap& m, int col, int row) { return static_cast<int>((m.ColourAt(col, row) >> 16) & 0xFF); }

// The centre of a cell in map units, for a grid whose origin is (0, 0).
int C(int cell) { return cell * 32 + 16; }

TEST(SceneLight, PlacedLightsBreatheBetweenTheirRadii) {
    auto light = g_MakePlacedLight(Record(100, 200, 0xFF00FF00, 60, 40), 1000, Zero);
    ASSERT_TRUE(light);
    EXPECT_FLOAT_EQ(light->lowest, 52);
    EXPECT_FLOAT_EQ(light->highest, 60);
    EXPECT_EQ(light->radius, 52);
    EXPECT_FLOAT_EQ(light->period, 87.5f);
    auto other = g_MakePlacedLight(Record(0, 0, 0, 40, 60), 1000, Max);
    EXPECT_EQ(other->radius, 59);
    EXPECT_FLOAT_EQ(other->period, 101.5f);

    // Half a period swings it from lowest to highest; it then turns back.
    int seenLow = 100, seenHigh = 0;
    uint32_t now = 1000;
    for (int i = 0; i < 200; ++i) {
        now += 7;
        light->Step(now);
        seenLow = std::min(seenLow, light->radius);
        seenHigh = std::max(seenHigh, light->radius);
        ASSERT_GE(light->radius, 52);
        ASSERT_LE(light->radius, 60);
    }
    EXPECT_EQ(seenLow, 52);
    EXPECT_EQ(seenHigh, 60);

    EXPECT_FALSE(g_MakePlacedLight(Record(0, 0, 0, -1, 60), 0, Zero)) << "a negative radius is no light";
}

TEST(SceneLight, LightsAreSummedIntoTheCellsTheyReach) {
    KLightMap m;
    const KLightBase one = Light(C(10), C(20), 32);
    m.Compute({&one});
    // The light's own cell gets 63 on 16; a cell is the mean of itself and
    // the cells above, below and to the left.
    EXPECT_EQ(Red(m, 10, 20), (79 + 16 * 3) / 4);
    EXPECT_EQ(Red(m, 10, 21), (79 + 16 * 3) / 4) << "below: its upper neighbour is lit";
    EXPECT_EQ(Red(m, 11, 20), (79 + 16 * 3) / 4) << "right: its left neighbour is lit";
    EXPECT_EQ(Red(m, 9, 20), 16) << "left: only the left neighbour counts";
    EXPECT_EQ(Red(m, 12, 20), 16) << "radius 32 lights its own cell only";
    EXPECT_EQ(m.ColourAt(0, 0), 0xFF101010u) << "border cells keep the ambient colour";

    const KLightBase two = Light(C(10), C(20), 32);
    m.Compute({&one, &two});
    EXPECT_EQ(Red(m, 10, 20), (16 + 63 + 63 + 16 * 3) / 4);

    // Channels are taken apart: a pure red light adds nothing to green.
    const KLightBase red = Light(C(10), C(20), 32, 0xFFFF0000);
    m.Compute({&red});
    EXPECT_EQ(Red(m, 10, 20), (79 + 48) / 4);
    EXPECT_EQ((m.ColourAt(10, 20) >> 8) & 0xFF, 16u);
}

TEST(SceneLight, RadiusAndPlaceDecideWhatIsLit) {
    struct Case {
        const char* what;
        KLightBase light;
        bool litNear;  // cell (11, 20)'s own light before smoothing shows in (12, 20)
    } cases[] = {
        {"radius 31 lights nothing", Light(C(11), C(20), 31), false},
        {"radius 64 reaches the next ring", Light(C(11), C(20), 64), true},
        {"outside the grid lights nothing inside its radius", Light(-40, C(20), 640), false},
        {"beyond the far edge likewise", Light(48 * 32 + 10, C(20), 640), false},
    };
    for (const Case& c : cases) {
        KLightMap m;
        m.Compute({&c.light});
        EXPECT_EQ(Red(m, 13, 20) > 16, c.litNear) << c.what;  // left neighbour (12, 20) lit?
    }
    // A light near the left edge still lights the cells beside it in its rings.
    KLightMap m;
    const KLightBase edge = Light(C(1), C(20), 160);
    m.Compute({&edge});
    EXPECT_GT(Red(m, 2, 23), 16);
    EXPECT_GT(Red(m, 4, 17), 16);
}

// Whole maps of lights off their cells' centres, crossing, larger than the
// grid and behind a wall, against maps recorded from the plain form (rings
// of cells, a square root and an integer division per cell): every cell's
// weight stays what it was.
TEST(SceneLight, WholeMapsMatchTheRecordedOnes) {
    auto hash = [](const KLightMap& m) {
        uint32_t h = 2166136261u;
        for (int i = 0; i < KLightMap::kCells; ++i) h = (h ^ m.ColourMap()[i]) * 16777619u;
        return h;
    };
    std::vector<KLightBase> crowd;
    for (int i = 0; i < 120; ++i)
        crowd.push_back(Light(200 + (i % 20) * 37 + i % 5, 300 + (i / 20) * 53 + i % 3, 320, 0xFF808080));
    struct Case {
        const char* what;
        std::vector<KLightBase> lights;
        bool wall;
        uint32_t hash;
    } cases[] = {
        {"off its cell's centre", {Light(C(10) + 7, C(20) - 11, 300)}, false, 0xB52F29A2u},
        {"two coloured ones, a wall between",
         {Light(5 * 32 + 3, 40 * 32 + 29, 333, 0xFF8040C0), Light(9 * 32 + 30, 44 * 32 + 1, 257, 0xFF10F070)},
         true,
         0x7B010EE4u},
        {"a radius far larger than the grid", {Light(40, 3000, 5000)}, false, 0x8B2FF2F5u},
        {"a radius beyond the rings' limit", {Light(1500, 20, 70000, 0xFF336699)}, false, 0xB6C19FA4u},
        {"a crowd of characters' lights", crowd, false, 0x829EE02Du},
    };
    for (const Case& c : cases) {
        KLightMap m;
        if (c.wall) m.AddWall(9 * 32, 38 * 32, 12 * 32, 47 * 32, 7);
        std::vector<const KLightBase*> list;
        for (const KLightBase& l : c.lights) list.push_back(&l);
        m.Compute(list);
        EXPECT_EQ(hash(m), c.hash) << c.what;
    }
}

TEST(SceneLight, WallsCastShadowsFromTheirFarSide) {
    // A light at column 10; a wall across columns 14..18 on row 20 would not
    // shade a horizontal ray, so the wall stands upright: a post column.
    KLightMap m;
    for (int row = 10; row <= 30; ++row) m.AddPost(C(14), C(row), 7);
    const KLightBase l = Light(C(10), C(20), 320);
    EXPECT_TRUE(m.CanSee(C(12), C(20), C(10), C(20)));
    EXPECT_FALSE(m.CanSee(C(16), C(20), C(10), C(20))) << "behind the posts";
    EXPECT_TRUE(m.CanSee(C(14), C(20), C(10), C(20))) << "the post's own cell is not hidden by itself";

    // Two walls in one line of sight: the second one blocks.
    KLightMap w;
    w.AddWall(C(5), C(40), C(25), C(41), 1);
    w.AddWall(C(5), C(44), C(25), C(45), 2);
    EXPECT_NE(w.OccluderAt(10, 40), 0u);
    EXPECT_FALSE(w.CanSee(C(10), C(48), C(10), C(36))) << "two walls between";
    EXPECT_TRUE(w.CanSee(C(10), C(38), C(10), C(36))) << "nothing between";
    // A wall drawn from right to left casts no shadow.
    KLightMap r;
    r.AddWall(C(25), C(40), C(5), C(41), 1);
    EXPECT_EQ(r.OccluderAt(10, 40), 0u);
    EXPECT_TRUE(r.CanSee(C(10), C(48), C(10), C(36)));

    // Summed into the map: the shadowed cells stay dark.
    m.Compute({&l});
    EXPECT_GT(Red(m, 13, 20), 16);
    EXPECT_EQ(Red(m, 17, 20), 16);
    // Without its occluders the same cell is lit again.
    m.ClearOccluders();
    EXPECT_TRUE(m.CanSee(C(16), C(20), C(10), C(20)));
    m.Compute({&l});
    EXPECT_GT(Red(m, 17, 20), 16);
}

TEST(SceneLight, WallCellsTouchSideToSideAndSkipTheBorder) {
    KLightMap m;
    m.AddWall(C(2), C(2), C(12), C(7), 3);
    int marked = 0;
    for (int row = 0; row < KLightMap::kRows; ++row)
        for (int col = 0; col < KLightMap::kCols; ++col) marked += m.OccluderAt(col, row) != 0;
    EXPECT_GE(marked, 11);
    // Walking the marked cells from the start reaches the end by side steps.
    std::vector<std::pair<int, int>> todo = {{2, 2}};
    std::vector<bool> seen(KLightMap::kCells, false);
    bool reached = false;
    while (!todo.empty()) {
        auto [c, r] = todo.back();
        todo.pop_back();
        if (!KLightMap::Inside(c, r) || seen[KLightMap::Index(c, r)] || m.OccluderAt(c, r) == 0) continue;
        seen[KLightMap::Index(c, r)] = true;
        reached |= c == 12 && r == 7;
        todo.insert(todo.end(), {{c + 1, r}, {c - 1, r}, {c, r + 1}, {c, r - 1}});
    }
    EXPECT_TRUE(reached);

    KLightMap edge;
    edge.AddWall(-100, C(0), 48 * 32 + 100, C(0), 4);
    for (int col = 0; col < KLightMap::kCols; ++col) EXPECT_EQ(edge.OccluderAt(col, 0), 0u);
    edge.AddWall(-100000000, C(5), 100000000, C(5), 5);
    EXPECT_EQ(edge.OccluderAt(0, 5), 0u);
    EXPECT_EQ(edge.OccluderAt(1, 5), 5u) << "a wall far longer than the grid is drawn where it crosses it";
    EXPECT_EQ(edge.OccluderAt(46, 5), 5u);
}

TEST(SceneLight, TheMapGoesToTheShellOnlyWhileDynamicLightsAreOn) {
    KSceneTree tree;
    KSceneLighting lights;
    const std::vector<map::KLightRecord> recs = {Record(512 + C(3), 1024 + C(3), 0xFFFFFFFF, 64, 64),
                                                 Record(0, 0, 0, -5, 10)};
    lights.Rebuild({{&recs}}, tree, 512, 1024, true, 0);
    EXPECT_EQ(lights.PlacedCount(), 1u);
    RecordingRepresentShell shell;
    lights.Paint(tree, &shell, false, nullptr);
    EXPECT_TRUE(shell.calls.empty());
    lights.Paint(tree, &shell, true, nullptr);
    ASSERT_EQ(shell.calls.size(), 1u);
    EXPECT_EQ(shell.calls[0].op, "NotifyScenePosition");
    EXPECT_EQ(shell.calls[0].args[0], 512);
    EXPECT_EQ(shell.calls[0].args[1], 1024);
    const auto* colours = reinterpret_cast<const uint32_t*>(shell.calls[0].args[2]);
    EXPECT_GT((colours[KLightMap::Index(3, 3)] >> 16) & 0xFF, 16u);
}

}  // namespace
