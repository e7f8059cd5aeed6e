// Lights and the light map: breathing placed lights, lights summed into the
// cells they reach, the walls' shadows, and the map handed to the shell only
// while dynamic lights are on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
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

// A map that has lit nothing yet (its cells are made at the first use)
// answers as an empty one: the ambient colour, no occluder, every light
// seen; the first post and the first map work on it.
TEST(SceneLight, AFreshMapAnswersAsAnEmptyOne) {
    KLightMap fresh;
    for (int i = 0; i < KLightMap::kCells; ++i) {
        const int col = i % KLightMap::kCols, row = i / KLightMap::kCols;
        ASSERT_EQ(fresh.ColourMap()[i], KLightMap::kAmbient) << i;
        ASSERT_EQ(fresh.ColourAt(col, row), KLightMap::kAmbient) << i;
        ASSERT_EQ(fresh.OccluderAt(col, row), 0u) << i;
    }
    EXPECT_TRUE(fresh.CanSee(C(3), C(3), C(40), C(90)));
    fresh.ClearOccluders();
    EXPECT_EQ(fresh.OccluderAt(5, 5), 0u);

    KLightMap posts;
    posts.AddPost(C(5), C(5), 9);
    EXPECT_EQ(posts.OccluderAt(5, 5), 9u);
    EXPECT_FALSE(posts.CanSee(C(7), C(5), C(3), C(5)));
    KLightMap walls;
    walls.AddWall(C(2), C(2), C(12), C(2), 4);
    EXPECT_EQ(walls.OccluderAt(7, 2), 4u);

    KLightMap lit;
    const KLightBase one = Light(C(10), C(20), 32);
    lit.Compute({&one});
    EXPECT_EQ(Red(lit, 10, 20), (79 + 16 * 3) / 4);
    KLightMap dark;
    dark.Compute({});
    for (int i = 0; i < KLightMap::kCells; ++i) ASSERT_EQ(dark.ColourMap()[i], KLightMap::kAmbient) << i;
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

// The light map in its plain form: every cell within radius / 32 - 1
// columns and rows of the light's cell, an integer division and a square
// root per cell, the channels summed one by one, then the smoothing.
std::vector<uint32_t> PlainMap(const KLightMap& m, const std::vector<KLightBase>& lights) {
    constexpr int W = KLightMap::kCols, H = KLightMap::kRows;
    std::vector<uint32_t> acc[3];
    for (auto& a : acc) a.assign(KLightMap::kCells, 16);
    for (const KLightBase& l : lights) {
        const int64_t rx = int64_t{l.x} - m.OriginX(), ry = int64_t{l.y} - m.OriginY();
        if (rx < 0 || ry < 0 || rx / 32 >= W || ry / 32 >= H || l.radius < 32) continue;
        const int lcol = int(rx / 32), lrow = int(ry / 32), reach = int(std::min<int64_t>(l.radius / 32, W + H)) - 1;
        const uint32_t c6[3] = {(l.colour >> 18) & 63, (l.colour >> 10) & 63, (l.colour >> 2) & 63};
        for (int row = std::max(0, lrow - reach); row <= std::min(H - 1, lrow + reach); ++row)
            for (int col = std::max(0, lcol - reach); col <= std::min(W - 1, lcol + reach); ++col) {
                const int64_t dx = col * 32 + 16 - rx, dy = row * 32 + 16 - ry;
                if (!m.CanSee(col * 32 + 16, row * 32 + 16, int(rx), int(ry))) continue;
                const int64_t q = (dx * dx + dy * dy) / l.radius;
                const int64_t w = 65536 - int64_t(std::sqrt(double(q * 65536)));
                if (w <= 0) continue;
                for (int c = 0; c < 3; ++c) acc[c][size_t(row * W + col)] += uint32_t((w * c6[c]) >> 16);
            }
    }
    std::vector<uint32_t> out(KLightMap::kCells, 0xFF101010u);
    for (int row = 1; row < H - 1; ++row)
        for (int col = 1; col < W - 1; ++col) {
            uint32_t v = 0xFF000000u;
            for (int c = 0; c < 3; ++c) {
                const auto& a = acc[c];
                const uint32_t mean =
                    (a[row * W + col] + a[(row - 1) * W + col] + a[(row + 1) * W + col] + a[row * W + col - 1]) / 4;
                v |= std::min(mean, 255u) << (16 - 8 * c);
            }
            out[size_t(row * W + col)] = v;
        }
    return out;
}

// The map as computed against the plain form, over lights at the grid's
// edges and beyond, overlapping ones, grey and coloured ones of every
// strength, breathing radii, radii around a cell's size and far larger than
// the grid, with and without walls; the same map object computes one case
// after another (what it keeps from light to light must not leak), with
// the wide steps and without.
TEST(SceneLight, MapsMatchThePlainFormOverATableOfLights) {
    uint32_t rng = 2024;
    auto next = [&](uint32_t n) {
        rng = rng * 1103515245u + 12345u;
        return (rng >> 8) % n;
    };
    auto crowd = [&](int count, int radius, uint32_t colour) {
        std::vector<KLightBase> v;
        for (int i = 0; i < count; ++i)
            v.push_back(Light(int(next(48 * 32 + 200)) - 100, int(next(96 * 32 + 200)) - 100, radius, colour));
        return v;
    };
    std::vector<KLightBase> mixed;
    for (int i = 0; i < 40; ++i) {
        const uint32_t colour = 0xFF000000u | next(0x1000000);
        mixed.push_back(Light(int(next(48 * 32)), int(next(96 * 32)), 32 + int(next(700)), colour));
    }
    // On cell centres a cell's two squares often leave remainders that add
    // up to the radius exactly.
    std::vector<KLightBase> centred;
    for (int radius = 40; radius < 1000; radius += 7)
        centred.push_back(Light(C(int(next(48))), C(int(next(96))), radius, 0xFFFCFCFCu));
    struct Case {
        const char* what;
        std::vector<KLightBase> lights;
        bool walls;
    } cases[] = {
        {"full lights on cell centres, radii 40 to 1000", centred, false},
        {"characters' lights, some off the grid", crowd(200, 320, 0xFF808080u), false},
        {"the same behind walls and posts", crowd(60, 320, 0xFF808080u), true},
        {"coloured lights of mixed radii, overlapping", mixed, false},
        {"the same with walls", mixed, true},
        {"at the four corners and edges",
         {Light(0, 0, 320), Light(48 * 32 - 1, 0, 333, 0xFF336699u), Light(0, 96 * 32 - 1, 400, 0xFF808080u),
          Light(48 * 32 - 1, 96 * 32 - 1, 257), Light(16, 50 * 32, 96), Light(47 * 32 + 31, 1500, 96)},
         false},
        {"radii around one cell", {Light(C(20), C(40), 31), Light(C(21), C(40), 32), Light(C(22) + 15, C(41), 33),
                                   Light(C(25) - 16, C(45) - 16, 63), Light(C(25), C(45), 64)},
         false},
        {"breathing radii 52 to 60, grey and full white",
         {Light(C(30), C(30), 52, 0xFF808080u), Light(C(30) + 3, C(30) - 5, 57, 0xFF808080u),
          Light(C(31), C(31), 60, 0xFFFFFFFFu), Light(C(31), C(31), 55, 0xFFFFFFFFu)},
         false},
        {"strengths from none to full", {Light(C(10), C(10), 320, 0xFF000000u), Light(C(11), C(12), 320, 0xFF040404u),
                                         Light(C(12), C(14), 320, 0xFFFCFCFCu), Light(C(13), C(16), 320, 0xFFFC0000u)},
         false},
        {"far larger than the grid", {Light(40, 3000, 5000), Light(1500, 20, 70000, 0xFF336699u)}, false},
    };
    KLightMap m;
    for (const bool wide : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(wide ? "wide steps" : "plain steps");
            const bool was = KLightMap::AllowWide(wide);
            m.ClearOccluders();
            if (c.walls) {
                for (int i = 0; i < 12; ++i) {
                    const int sx = int(next(48 * 32)), sy = int(next(96 * 32));
                    m.AddWall(sx, sy, sx + 40 + int(next(300)), sy + int(next(200)) - 100, m.NextOccluderId());
                    m.AddPost(int(next(48 * 32)), int(next(96 * 32)), m.NextOccluderId());
                }
            }
            std::vector<const KLightBase*> list;
            for (const KLightBase& l : c.lights) list.push_back(&l);
            m.Compute(list);
            KLightMap::AllowWide(was);
            const std::vector<uint32_t> want = PlainMap(m, c.lights);
            int wrong = 0;
            for (int i = 0; i < KLightMap::kCells; ++i)
                if (m.ColourMap()[i] != want[size_t(i)] && ++wrong <= 3)
                    ADD_FAILURE() << "cell " << i % 48 << "," << i / 48 << ": " << std::hex << m.ColourMap()[i]
                                  << " instead of " << want[size_t(i)];
            EXPECT_EQ(wrong, 0);
        }
    }
}

// A map asked for again with nothing changed stands as it was; any change
// of what it is made from (a light's place, radius or colour, a light more
// or fewer, the origin, the occluders) makes it anew: after each change it
// equals a new map of the same lights.
TEST(SceneLight, AMapIsMadeAnewWhenWhatItIsMadeFromChanges) {
    const std::vector<KLightBase> start = {Light(C(10), C(20), 320, 0xFF808080u),
                                           Light(C(14) + 5, C(26) - 3, 300, 0xFF336699u)};
    using Change = void (*)(std::vector<KLightBase>& lights, KLightMap& m);
    struct Case {
        const char* what;
        Change change;
    } cases[] = {
        {"nothing", [](std::vector<KLightBase>&, KLightMap&) {}},
        {"the same light moved by one unit", [](std::vector<KLightBase>& l, KLightMap&) { l[0].x += 1; }},
        {"moved down", [](std::vector<KLightBase>& l, KLightMap&) { l[0].y += 1; }},
        {"a radius", [](std::vector<KLightBase>& l, KLightMap&) { l[1].radius -= 1; }},
        {"a colour", [](std::vector<KLightBase>& l, KLightMap&) { l[1].colour ^= 0x00000400u; }},
        {"a light more", [](std::vector<KLightBase>& l, KLightMap&) { l.push_back(Light(C(30), C(50), 320)); }},
        {"a light fewer", [](std::vector<KLightBase>& l, KLightMap&) { l.pop_back(); }},
        {"the origin", [](std::vector<KLightBase>&, KLightMap& m) { m.SetOrigin(32, 0); }},
        {"a post", [](std::vector<KLightBase>&, KLightMap& m) { m.AddPost(C(12), C(20), m.NextOccluderId()); }},
        {"a wall", [](std::vector<KLightBase>&, KLightMap& m) {
             m.AddWall(C(11), C(24), C(16), C(24), m.NextOccluderId());
         }},
    };
    // The map asked for before the change and after it, against one made
    // only after it.
    auto make = [&](const Case& c, bool before) {
        auto map = std::make_unique<KLightMap>();
        std::vector<KLightBase> lights = start;
        auto compute = [&] {
            std::vector<const KLightBase*> list;
            for (const KLightBase& l : lights) list.push_back(&l);
            map->Compute(list);
        };
        map->AddPost(C(18), C(22), map->NextOccluderId());
        if (before) compute();
        c.change(lights, *map);
        compute();
        return map;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto again = make(c, true), fresh = make(c, false);
        EXPECT_EQ(std::memcmp(again->ColourMap(), fresh->ColourMap(), KLightMap::kCells * sizeof(uint32_t)), 0);
    }
    // Clearing the occluders lights the cells behind them again.
    KLightMap m;
    const KLightBase l = Light(C(10), C(20), 320);
    for (int row = 10; row <= 30; ++row) m.AddPost(C(14), C(row), 7);
    m.Compute({&l});
    const uint32_t shaded = m.ColourAt(17, 20);
    m.ClearOccluders();
    m.Compute({&l});
    EXPECT_NE(m.ColourAt(17, 20), shaded);
}

// The walk from a point to a light as first written (a division a step),
// the occluders' extents as the walls were drawn.
bool PlainCanSee(const KLightMap& m, const std::map<uint32_t, std::pair<float, float>>& extents, int cx, int cy,
                 int lx, int ly) {
    auto floor32 = [](int64_t v) { return int(v >= 0 ? v / 32 : -((-v + 31) / 32)); };
    const int cCol = floor32(cx), cRow = floor32(cy), lCol = floor32(lx), lRow = floor32(ly);
    if (cCol == lCol && cRow == lRow) return true;
    const uint32_t own = m.OccluderAt(cCol, cRow);
    const int64_t dx = int64_t{lx} - cx, dy = int64_t{ly} - cy;
    const bool alongX = std::llabs(dx) >= std::llabs(dy);
    const int64_t n = alongX ? std::llabs(int64_t{lCol} - cCol) : std::llabs(int64_t{lRow} - cRow);
    const int64_t major = alongX ? std::llabs(dx) : std::llabs(dy);
    for (int64_t i = 1; i < n && major > 0; ++i) {
        const int64_t x = alongX ? cx + (dx > 0 ? 32 : -32) * i : cx + dx * 32 * i / major;
        const int64_t y = alongX ? cy + dy * 32 * i / major : cy + (dy > 0 ? 32 : -32) * i;
        const uint32_t id = m.OccluderAt(floor32(x), floor32(y));
        if (id != 0 && id != own) return false;
    }
    if (own == 0) return true;
    const auto [ex, ey] = extents.at(own);
    if (ex == 0) return true;
    return ex * float(cy - ly) - ey * float(cx - lx) < 0;
}

// Whether a point sees a light, against the plain walk: cell centres and
// points between them, inside the grid and beyond it, lights near and far,
// among walls of every slope and posts.
TEST(SceneLight, SightMatchesThePlainWalk) {
    uint32_t rng = 77;
    auto next = [&](uint32_t n) {
        rng = rng * 1103515245u + 12345u;
        return int((rng >> 8) % n);
    };
    KLightMap m;
    std::map<uint32_t, std::pair<float, float>> extents;
    for (int i = 0; i < 30; ++i) {
        const int sx = next(48 * 32), sy = next(96 * 32), ex = sx + 1 + next(400), ey = sy + next(600) - 300;
        const uint32_t wall = m.NextOccluderId(), post = m.NextOccluderId();
        extents[wall] = {float(ex - sx), float(std::abs(ey - sy))};
        extents[post] = {0, 0};
        m.AddWall(sx, sy, ex, ey, wall);
        m.AddPost(next(48 * 32), next(96 * 32), post);
    }
    int shaded = 0;
    for (int i = 0; i < 20000; ++i) {
        const bool centre = i % 2 == 0;
        const int cx = centre ? C(next(48)) : next(48 * 32 + 400) - 200;
        const int cy = centre ? C(next(96)) : next(96 * 32 + 400) - 200;
        const int reach = i % 3 == 0 ? 2000 : 400;
        const int lx = cx + next(2 * reach) - reach, ly = cy + next(2 * reach) - reach;
        const bool want = PlainCanSee(m, extents, cx, cy, lx, ly);
        shaded += !want;
        ASSERT_EQ(m.CanSee(cx, cy, lx, ly), want) << cx << "," << cy << " to " << lx << "," << ly;
    }
    EXPECT_GT(shaded, 1000) << "the walls hide many of the lights";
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

// The moving objects' lights: only the nodes that carry one (pass bit 8)
// are asked for, all in one call, and each lit one adds a grey light of
// radius 320 at its place; an unlit one adds nothing.
TEST(SceneLight, ObjectsCarryingALightAreLitWhereThePlaceSays) {
    KSceneTree tree;
    struct Object {
        int index, mask;
    } objects[] = {{1, 8 | 2}, {2, 2}, {3, 8}, {4, 8}};
    for (const Object& o : objects) {
        KSceneNode* n = tree.TakeNode();
        n->type = 6;
        n->index = o.index;
        n->x = n->px = 512 + C(5 * o.index);
        n->y = n->py = 1024 + C(10);
        n->passMask = static_cast<uint32_t>(o.mask);
        tree.InsertDynamic(n);
    }
    static std::vector<int> asked;
    asked.clear();
    // Index 1 at (C(10), C(20)) in the grid, 3 at (C(30), C(60)); 4 has none.
    auto place = [](KLightCarrier* carriers, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            KLightCarrier& c = carriers[i];
            asked.push_back(c.index);
            ASSERT_NE(c.node, nullptr);
            EXPECT_EQ(c.node->index, c.index);
            c.lit = c.index != 4;
            c.x = 512 + C(c.index * 10);
            c.y = 1024 + C(c.index * 20);
            c.height = 7;
        }
    };
    KSceneLighting lights;
    lights.Rebuild({}, tree, 512, 1024, true, 0);
    RecordingRepresentShell shell;
    lights.Paint(tree, &shell, true, place);
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (std::vector<int>{1, 3, 4}));

    KLightMap want;
    want.SetOrigin(512, 1024);
    const KLightBase one = Light(512 + C(10), 1024 + C(20), 320, 0xFF808080u);
    const KLightBase three = Light(512 + C(30), 1024 + C(60), 320, 0xFF808080u);
    want.Compute({&one, &three});
    EXPECT_EQ(std::memcmp(lights.Map().ColourMap(), want.ColourMap(), KLightMap::kCells * sizeof(uint32_t)), 0);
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

    // A shell that does not read the map is still told the origin, but no
    // map is made for it: no carrier is asked for, the map stays as it was.
    struct Blind : RecordingRepresentShell {
        bool UsesLightMap() const override { return false; }
    } blind;
    static int asked;
    asked = 0;
    auto place = [](KLightCarrier*, size_t count) { asked += int(count) + 1; };
    KSceneLighting fresh;
    fresh.Rebuild({{&recs}}, tree, 512, 1024, true, 0);
    fresh.Paint(tree, &blind, true, place);
    EXPECT_EQ(asked, 0);
    ASSERT_EQ(blind.calls.size(), 1u);
    EXPECT_EQ(blind.calls[0].op, "NotifyScenePosition");
    EXPECT_EQ(blind.calls[0].args[0], 512);
    EXPECT_EQ(blind.calls[0].args[1], 1024);
    EXPECT_EQ(fresh.Map().ColourAt(3, 3), KLightMap::kAmbient);
}

}  // namespace
