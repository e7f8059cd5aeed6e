// The client's character walks the map region by region as the game moves
// it: its own runs after clicks on the ground, the server's syncs of it,
// runs a window tells it to make, and jumps of the server beyond the loaded
// regions.  After every step it stands where it was sent, the map's
// window and the scene's focus are on its region, the scene (read by its
// loader thread) has the ground around it and draws it and the character
// beside it, characters left behind are no longer drawn, and a click on the
// ground sends its run.  Once over a wide map made for it, once from edge to
// edge of the sample map.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ServerMessages.h"
#include "WorldMessages.h"
#include "core/iCoreShell.h"
#include "map/KMapCoords.h"
#include "map/KSubWorld.h"
#include "map/KSubWorldSet.h"
#include "map_test_world.h"
#include "npc/KNpcSet.h"
#include "platform/ByteReader.h"
#include "platform/Win32Defs.h"
#include "player/KPlayer.h"
#include "map/KPathMap.h"
#include "player/KAutoPath.h"
#include "protocol/S2CDispatch.h"
#include "scene/KScenePlaceC.h"
#include "support/SampleGameRoot.h"
#include "support/WorldFixture.h"

namespace {

constexpr uint32_t kOwnId = 1000, kOwnPlayerId = 500;
constexpr uint32_t kCompanionId = 1100, kVillagerId = 1200;
constexpr uint8_t kRunRequest = 0x4C;
constexpr int kRegionW = 512, kRegionH = 1024;
constexpr int kViewW = 800, kViewH = 600;

// Painted characters of the last frame: index and map point.
struct Painted {
    int index, x, y;
};
std::vector<Painted> g_Painted;

// The presentation's projection, as far as the clicks of these tests need
// it: the middle of an 800 x 600 view is the camera's focus, and a pixel
// down is two map units down.
class ViewShell : public RecordingRepresentShell {
public:
    void ScreenToWorld(int* x, int* y, int) override {
        int fx, fy, h;
        g_ScenePlace.GetFocusPosition(&fx, &fy, &h);
        *x = fx + (*x - kViewW / 2);
        *y = fy + (*y - kViewH / 2) * 2;
    }
};

testkit::NpcSyncFields Player(uint32_t id, int x, int y, const char* name) {
    testkit::NpcSyncFields f;
    f.id = id;
    f.templateId = -1;
    f.kind = 1;
    f.level = 10;
    f.life = f.maxLife = 500;
    f.playerId = id + 1;
    f.x = x;
    f.y = y;
    f.name = name;
    return f;
}

class WalkTheMap : public WorldFixture {
protected:
    void TearDown() override {
        g_ScenePlace.Env() = KSceneEnvironment{};
        WorldFixture::TearDown();
    }

    void Feed(const testkit::Bytes& message) {
        std::vector<uint8_t> copy(message);
        Shell()->HandlePacket(copy.data(), static_cast<uint32_t>(copy.size()));
    }

    // Drawing goes through the test's view; the player runs.
    void Look() {
        KSceneEnvironment& env = g_ScenePlace.Env();
        env.shell = &view;
        env.paintObject = [](int type, int index, int x, int y, int, int, int pass) {
            if (type == 6 && pass == 4) g_Painted.push_back({index, x, y});
        };
        g_ScenePlace.SetViewSize(kViewW, kViewH);
        g_Player[1].m_nRunMode = 1;
    }

    // The own character at (x, y), a companion beside it and a villager who
    // stays at the start.
    // The server may name the map's sub-world by the map's id.
    void Enter(int x, int y, uint32_t subWorld = 0) {
        std::vector<testkit::Bytes> entry = testkit::EnterMapOne(kOwnId, kOwnPlayerId, x, y, "Walker");
        const uint32_t region = (static_cast<uint32_t>(y / kRegionH) << 16) | static_cast<uint32_t>(x / kRegionW);
        if (subWorld) entry[0] = testkit::ChangeMap(1, subWorld, region, 100);
        for (const testkit::Bytes& m : entry) Feed(m);
        Feed(testkit::NpcSync(Player(kVillagerId, x - 100, y - 100, "Villager")));
        Feed(testkit::SyncEnd());
        Feed(testkit::WorldEntered());
        ASSERT_GT(g_nClientPlayerNpc, 0);
        KNpc& me = Me();
        me.m_RunSpeed.base = me.m_RunSpeed.total = 30;
        startX_ = x;
        startY_ = y;
        Stop(x, y, "entered");
    }

    KNpc& Me() { return g_Npc[g_nClientPlayerNpc]; }
    std::string Where() {
        int x, y;
        Position(&x, &y);
        return "(" + std::to_string(x) + "," + std::to_string(y) + ") doing " + std::to_string(Me().m_nDoing);
    }
    void Position(int* x, int* y) { Me().GetMapPos(x, y); }

    // A world tick, as the game loop gives it.
    void Tick() { Shell()->Pulse(); }
    // Ticks until the character stands at (x, y), at most `limit`.
    bool RunsTo(int x, int y, int limit = 200) {
        for (int i = 0; i < limit; ++i) {
            Tick();
            int px, py;
            Position(&px, &py);
            if (px == x && py == y && Me().m_nDoing == do_stand) return true;
        }
        return false;
    }
    // The scene's loader has read every region it was given (as it has
    // long before a player walks that far).
    void WaitForLoader() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (g_ScenePlace.LoadCursor() != -1 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(g_ScenePlace.LoadCursor(), -1) << "the loader did not catch up";
    }

    // A left click on the screen point that shows (x, y), or the run there
    // that a window tells the character to make (the shell's move with the
    // run mode): the run request for that point goes out (for a point off
    // the map, `sent` takes the point asked for instead, or nothing when no
    // request went out).
    void Click(int x, int y, bool told = false, std::optional<std::pair<int, int>>* sent = nullptr) {
        int fx, fy, h;
        g_ScenePlace.GetFocusPosition(&fx, &fy, &h);
        const int sx = kViewW / 2 + (x - fx), sy = kViewH / 2 + (y - fy) / 2;
        ASSERT_TRUE(sx >= 0 && sx < kViewW && sy >= 0 && sy < kViewH) << "(" << x << "," << y << ") is off the view";
        net.sent.clear();
        g_Player[1].m_nFramesSinceDrag = 5;
        if (told) {
            EXPECT_EQ(Shell()->MoveTo(sx, sy, 2), 1);
        } else {
            Shell()->ProcessMouseInput(WM_LBUTTONDOWN, MK_LBUTTON, MAKE_POS_LPARAM(sx, sy));
            Shell()->ProcessMouseInput(WM_LBUTTONUP, 0, MAKE_POS_LPARAM(sx, sy));
        }
        if (sent) {
            sent->reset();
            if (net.sent.empty()) return;
        }
        ASSERT_EQ(net.sent.size(), 1u) << "the move to (" << x << "," << y << ") sent nothing";
        const std::vector<uint8_t>& p = net.sent[0];
        ASSERT_EQ(p[0], kRunRequest);
        int32_t tx = 0, ty = 0;
        std::memcpy(&tx, p.data() + p.size() - 8, 4);
        std::memcpy(&ty, p.data() + p.size() - 4, 4);
        if (sent) {
            *sent = std::make_pair(tx, ty);
            return;
        }
        EXPECT_EQ(tx, x);
        EXPECT_EQ(ty, y);
    }

    // Everything the player sees of the character standing at (x, y).
    void Stop(int x, int y, const std::string& what) {
        SCOPED_TRACE(what + " at (" + std::to_string(x) + "," + std::to_string(y) + ")");
        KNpc& me = Me();
        ASSERT_GE(me.m_nRegion, 0) << "the character left the map";
        int px, py;
        Position(&px, &py);
        EXPECT_EQ(px, x);
        EXPECT_EQ(py, y);
        const uint32_t id = map::PointToRegionId(x, y);
        const int rx = map::RegionIdX(id), ry = map::RegionIdY(id);
        KSubWorld& w = SubWorld[0];
        ASSERT_EQ(w.Region(me.m_nRegion)->m_nRegionId, id);
        EXPECT_EQ(w.m_nFocusSlot, me.m_nRegion) << "the window is not centred on the character";
        for (int dir = 0; dir < 8; ++dir) {
            const bool onMap = rx + map::kRegionDirDx[dir] >= 0 && ry + map::kRegionDirDy[dir] >= 0;
            EXPECT_EQ(w.m_nFocusNeighbour[dir] >= 0, onMap) << "neighbour " << dir;
        }
        EXPECT_EQ(g_ScenePlace.FocusRegionX(), rx);
        EXPECT_EQ(g_ScenePlace.FocusRegionY(), ry);

        // The server keeps the companion beside the player.
        Feed(testkit::NpcSync(Player(kCompanionId, x - 64, y + 64, "Companion")));
        ASSERT_NO_FATAL_FAILURE(WaitForLoader());
        // Two ticks: a character put somewhere glides there over one.
        Tick();
        Tick();
        Shell()->UpdateView();
        for (int col = 0; col < 5; ++col)
            for (int row = 0; row < 5; ++row) {
                const KScenePlaceRegionC* r = g_ScenePlace.GridRegion(col, row);
                ASSERT_NE(r, nullptr) << "no ground at " << col << "," << row;
                EXPECT_EQ(r->m_nRegionX, rx - 2 + col);
                EXPECT_EQ(r->m_nRegionY, ry - 2 + row);
            }
        g_Painted.clear();
        g_ScenePlace.Paint();
        auto drawnNear = [&](int index, int cx, int cy) {
            for (const Painted& p : g_Painted)
                if (p.index == index && std::abs(p.x - cx) < 32 && std::abs(p.y - cy) < 32) return true;
            return false;
        };
        EXPECT_TRUE(drawnNear(me.m_nIndex, x, y)) << "the character is not drawn";
        EXPECT_TRUE(drawnNear(NpcSet.SearchID(kCompanionId), x - 64, y + 64)) << "the companion is not drawn";
        const int villager = NpcSet.SearchID(kVillagerId);
        if (std::abs(x - startX_) > 3 * kRegionW || std::abs(y - startY_) > 3 * kRegionH) {
            EXPECT_EQ(g_Npc[villager].m_nRegion, -1) << "the villager far behind is still on the map";
            int nodes = 0;
            g_ScenePlace.Tree().PlainWalk([&](const KSceneNode* n) { nodes += n->type == 6 && n->index == villager; });
            EXPECT_EQ(nodes, 0) << "the villager far behind is still in the scene";
            for (const Painted& p : g_Painted) EXPECT_NE(p.index, villager) << "the villager far behind is drawn";
        }
    }

    // One region further by (dx, dy) regions, moved in the way `how` names:
    // 0 two clicks on the ground, 1 the server's sync of it, 2 two runs a
    // window tells it to make.  The stop is checked, and a click sends the
    // character a little further.
    void Step(int dx, int dy, int how) {
        int x, y;
        Position(&x, &y);
        const int tx = x + dx * kRegionW, ty = y + dy * kRegionH;
        static const char* const kHow[] = {"clicks", "server sync", "told run"};
        SCOPED_TRACE(std::string(kHow[how]) + " to (" + std::to_string(tx) + "," + std::to_string(ty) + ")");
        if (how == 1) {
            testkit::NpcSyncFields own = Player(kOwnId, tx, ty, "Walker");
            own.playerId = kOwnPlayerId;
            Feed(testkit::NpcSync(own));
        } else {
            // Half a region at a time: the view reaches no further.
            const int mx = x + dx * kRegionW / 2, my = y + dy * kRegionH / 2;
            ASSERT_NO_FATAL_FAILURE(Click(mx, my, how == 2));
            ASSERT_TRUE(RunsTo(mx, my)) << "did not get half way: " << Where();
            ASSERT_NO_FATAL_FAILURE(Click(tx, ty, how == 2));
            ASSERT_TRUE(RunsTo(tx, ty)) << "did not arrive: " << Where();
        }
        ASSERT_NO_FATAL_FAILURE(Stop(tx, ty, kHow[how]));
        // A few steps on: the click still sends the run, and it is made.
        ASSERT_NO_FATAL_FAILURE(Click(tx + 32, ty + 32));
        ASSERT_TRUE(RunsTo(tx + 32, ty + 32)) << "the clicked run was not made";
        ASSERT_NO_FATAL_FAILURE(Stop(tx + 32, ty + 32, "after the click"));
    }
    // `count` regions in one direction, each step moved another way.
    void Leg(int dx, int dy, int count) {
        for (int i = 0; i < count; ++i) {
            SCOPED_TRACE("region " + std::to_string(i + 1) + " of " + std::to_string(count) + " towards (" +
                         std::to_string(dx) + "," + std::to_string(dy) + ")");
            ASSERT_NO_FATAL_FAILURE(Step(dx, dy, (i + legs_) % 3));
        }
        ++legs_;
    }
    // Jumps of the server: its position of the player (0x51) beyond the
    // loaded regions, and its teleport (0xAE).
    void Jump(int x, int y) {
        plat::ByteWriter m;
        m.u8(0x51).u32(static_cast<uint32_t>(x)).u32(static_cast<uint32_t>(y));
        Feed(m.buffer());
        ASSERT_NO_FATAL_FAILURE(Stop(x, y, "position of the server"));
    }
    void Teleport(int x, int y) {
        plat::ByteWriter m;
        m.u8(0xAE).u32(kOwnId).i32(y).i32(x).u32(1);
        Feed(m.buffer());
        ASSERT_NO_FATAL_FAILURE(Stop(x, y, "teleport"));
    }

    ViewShell view;
    int startX_ = 0, startY_ = 0, legs_ = 0;
};

// A wide map of free ground (regions 0..31 on both axes) whose region files
// are missing: every region is loaded empty.
class WalkTheWideMap : public WalkTheMap {
protected:
    void SetUp() override {
        WalkTheMap::SetUp();
        WriteMapList(Folder(), {{1, "Plain", "plain"}});
        WriteMapRegions(Folder(), "plain", 12, 12, 12, 12, [](map::KRegionFileWriter&, int, int) {});
        Folder().Write("\\settings\\npc\\NpcGoldTemplate.txt", "Id\tName\n");
        Folder().Write("\\settings\\npc\\npcs.txt", "Name\tId\tKind\tCamp\n");
        ASSERT_EQ(g_SubWorldSet.Init(), 1);
        ASSERT_EQ(NpcSet.Init(), 1);
        LendCallback();
        LendNetClient();
        ASSERT_TRUE(g_ScenePlace.StartLoader());
        Look();
    }
    void TearDown() override {
        NpcSet.Release();
        g_SubWorldSet.Release();
        g_ScenePlace.ClearAll();
        WalkTheMap::TearDown();
    }
};

TEST_F(WalkTheWideMap, EightRegionsEveryWayAndBackAndALongDiagonal) {
    // The middle of region (12, 12), a cell's middle.
    ASSERT_NO_FATAL_FAILURE(Enter(12 * kRegionW + 240, 12 * kRegionH + 496));
    for (const auto& [dx, dy] : std::vector<std::pair<int, int>>{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        ASSERT_NO_FATAL_FAILURE(Leg(dx, dy, 8));
        ASSERT_NO_FATAL_FAILURE(Leg(-dx, -dy, 8));
    }
    ASSERT_NO_FATAL_FAILURE(Leg(1, 1, 9));
    ASSERT_NO_FATAL_FAILURE(Leg(-1, -1, 9));
    // The server moves it far: three regions away, then a teleport back.
    int x, y;
    Position(&x, &y);
    ASSERT_NO_FATAL_FAILURE(Jump(x - 3 * kRegionW, y + 3 * kRegionH));
    ASSERT_NO_FATAL_FAILURE(Leg(1, 0, 2));
    ASSERT_NO_FATAL_FAILURE(Teleport(x, y));
    // It dies, is revived and put back at the start far away, and walks on.
    Feed(testkit::IdAnd(0x5E, kOwnId, {}));
    ASSERT_TRUE(Me().IsDead());
    Feed({0x88, static_cast<uint8_t>(kOwnId), static_cast<uint8_t>(kOwnId >> 8), 0, 0, 0});
    ASSERT_FALSE(Me().IsDead());
    ASSERT_NO_FATAL_FAILURE(Jump(startX_, startY_));
    ASSERT_NO_FATAL_FAILURE(Leg(0, 1, 3));
}

// The sample game folder (<build>/sample-game) started as the game starts
// it; the player enters where the living world puts him.
// The walk to a far point (the mini-map's click, the flag's button) over
// the wide map, whose path map has a wall across the straight way: the
// character runs the route one leg at a time, stops being steered as it
// arrives, and a click on the ground ends the walk and is obeyed.
class AutoWalkTheWideMap : public WalkTheWideMap {
protected:
    void SetUp() override {
        WalkTheWideMap::SetUp();
        // Regions 11..14 across and 11..13 down; a wall of cells across
        // the way east of the start, open below.
        const int32_t bounds[4] = {11, 11, 14, 13};
        const int w = 4 * 16, h = 3 * 32;
        std::vector<int16_t> cells(static_cast<size_t>(w) * h, 0);
        for (int y = 20; y < 60; ++y) cells[static_cast<size_t>(33) * h + y] = 1;
        std::string file(16 + cells.size() * 2, '\0');
        std::memcpy(file.data(), bounds, 16);
        std::memcpy(file.data() + 16, cells.data(), cells.size() * 2);
        Folder().Write("\\settings\\maps\\autopath\\1.map", file);
    }
    // Ticks while the walk lasts (at most `limit`): the run requests sent,
    // none twice in a row to the same point.
    int WalkTicks(int limit, int* runs) {
        int ticks = 0;
        std::pair<int32_t, int32_t> last{-1, -1};
        *runs = 0;
        for (; ticks < limit && g_AutoPath.IsActive(); ++ticks) {
            net.sent.clear();
            Tick();
            for (const std::vector<uint8_t>& p : net.sent) {
                if (p.empty() || p[0] != kRunRequest) continue;
                std::pair<int32_t, int32_t> to;
                std::memcpy(&to.first, p.data() + p.size() - 8, 4);
                std::memcpy(&to.second, p.data() + p.size() - 4, 4);
                EXPECT_NE(to, last) << "the same run again at tick " << ticks;
                last = to;
                ++*runs;
            }
        }
        return ticks;
    }
};

TEST_F(AutoWalkTheWideMap, RunsLegByLegEndsOnArrivalAndGivesWayToAClick) {
    const int x0 = 12 * kRegionW + 240, y0 = 12 * kRegionH + 496;
    ASSERT_NO_FATAL_FAILURE(Enter(x0, y0, 1));
    ASSERT_TRUE(g_PathMap.IsLoaded());
    Me().m_RunSpeed.base = Me().m_RunSpeed.total = 10;
    const int tx = x0 + 640, ty = y0 + 8;
    ASSERT_EQ(g_StartAutoPathTo(tx, ty), 1);
    int runs = 0;
    const int ticks = WalkTicks(1000, &runs);
    ASSERT_FALSE(g_AutoPath.IsActive()) << "still walking at " << Where();
    int px, py;
    Position(&px, &py);
    const bool there = (px / 32 == tx / 32 && py / 32 == ty / 32) || (px - tx) * (px - tx) + (py - ty) * (py - ty) <= 32 * 32;
    EXPECT_TRUE(there) << "the walk ended short of the flag at " << Where();
    EXPECT_GT(ticks, 70) << "the wall is walked around";
    EXPECT_LE(runs * 5, ticks) << runs << " runs in " << ticks << " ticks";
    // It goes on to the flag itself and is steered no more.
    net.sent.clear();
    ASSERT_TRUE(RunsTo(tx, ty, 20)) << Where();
    for (int i = 0; i < 20; ++i) Tick();
    EXPECT_TRUE(net.sent.empty()) << "a request after the arrival";

    // Back towards the start and out again; a click on the ground on the
    // way, or a run a window tells, ends the walk, and the character runs
    // where it was told and stays there.
    for (const bool told : {false, true}) {
        SCOPED_TRACE(told ? "a told run" : "a click");
        ASSERT_EQ(g_StartAutoPathTo(told ? tx : x0, told ? ty : y0), 1);
        ASSERT_EQ(WalkTicks(8, &runs), 8);
        ASSERT_TRUE(g_AutoPath.IsActive());
        Position(&px, &py);
        const int cx = px + 96, cy = py - 256;
        ASSERT_NO_FATAL_FAILURE(Click(cx, cy, told));
        EXPECT_FALSE(g_AutoPath.IsActive());
        net.sent.clear();
        ASSERT_TRUE(RunsTo(cx, cy)) << "the click was undone: " << Where();
        for (int i = 0; i < 40; ++i) Tick();
        EXPECT_TRUE(net.sent.empty()) << "the walk steered on";
        Position(&px, &py);
        EXPECT_EQ(std::make_pair(px, py), std::make_pair(cx, cy));
    }
}

// A press on the mini-map sets the flag on one of its pixels (16 x 32 map
// units) and walks there: the walk aims at the middle of that pixel and
// ends in it, so the character stands in the flag's pixel and the header
// shows the flag's cell, from whichever side it came.
TEST_F(AutoWalkTheWideMap, TheFlagsWalkEndsInTheFlagsPixel) {
    const int x0 = 12 * kRegionW + 240, y0 = 12 * kRegionH + 496;
    ASSERT_NO_FATAL_FAILURE(Enter(x0, y0, 1));
    Me().m_RunSpeed.base = Me().m_RunSpeed.total = 10;
    struct Flag {
        const char* what;
        int fx, fy;  // mini-map pixels
    } const flags[] = {
        {"south-east, by the wall's end", (x0 + 290) / 16, (y0 + 600) / 32},
        {"back north-west", (x0 - 200) / 16, (y0 - 300) / 32},
        {"north-east past the wall", (x0 + 460) / 16, (y0 - 150) / 32},
    };
    for (const Flag& f : flags) {
        SCOPED_TRACE(f.what);
        ASSERT_EQ(Shell()->SceneAction(SACT_AUTO_PATH, f.fx, f.fy), 1);
        EXPECT_EQ(g_AutoPath.TargetX(), f.fx * 16 + 8);
        EXPECT_EQ(g_AutoPath.TargetY(), f.fy * 32 + 16);
        int runs = 0;
        WalkTicks(2000, &runs);
        ASSERT_FALSE(g_AutoPath.IsActive()) << "still walking at " << Where();
        for (int i = 0; i < 60; ++i) Tick();
        int px, py;
        Position(&px, &py);
        EXPECT_EQ(std::make_pair(px / 16, py / 32), std::make_pair(f.fx, f.fy)) << "stands at " << Where();
        // The header's cell: map units / 256 across and / 512 down.
        EXPECT_EQ(std::make_pair(px / 256, py / 512), std::make_pair(f.fx / 16, f.fy / 16));
    }
}

class WalkTheSampleMap : public WalkTheMap {
protected:
    void SetUp() override {
        WalkTheMap::SetUp();
        std::string why;
        ASSERT_TRUE(sample_.Enter(&why)) << why;
        ResetWorldState();
        ASSERT_EQ(Shell()->InitGlobalEnv(), 1);
        started_ = true;
        ASSERT_EQ(Shell()->StartWorld(), 1);
        LendNetClient();
        Look();
    }
    void TearDown() override {
        if (started_) {
            Shell()->StopWorld();
            Shell()->Cleanup();
        }
        WalkTheMap::TearDown();
    }

private:
    SampleGameRoot sample_;
    bool started_ = false;
};

// The sample map is 7 x 7 regions; the start (1600, 3200) is in region
// (3, 3): three regions to the east, west and north edges and back, three
// to the south edge and back, clear of the gate south of the start.
TEST_F(WalkTheSampleMap, FromTheStartToEveryEdgeAndBack) {
    ASSERT_NO_FATAL_FAILURE(Enter(1600, 3200));
    EXPECT_EQ(SubWorld[0].m_nMapId, 1);
    ASSERT_NO_FATAL_FAILURE(Leg(1, 0, 3));
    ASSERT_NO_FATAL_FAILURE(Leg(-1, 0, 6));
    ASSERT_NO_FATAL_FAILURE(Leg(1, 0, 3));
    ASSERT_NO_FATAL_FAILURE(Leg(0, -1, 3));
    ASSERT_NO_FATAL_FAILURE(Leg(0, 1, 6));
    ASSERT_NO_FATAL_FAILURE(Leg(0, -1, 3));
}

// The sample map's ground is regions 0..6 on both axes: x 0..3583, y
// 0..7167 (its settings' rect).  Clicks past each edge walk the character
// to the edge and no further; every run asked of the server lies on the
// map; the character stays on the map and drawn.  A run the character is
// told to make past the edge without a click (a command, as the server or a
// script gives) stops at the edge as at a wall.
class WalkTheSampleMapEdges : public WalkTheSampleMap {
protected:
    static constexpr int kRight = 7 * kRegionW - 1, kBottom = 7 * kRegionH - 1;

    // On the map, standing at (x, y), and drawn there.
    void Seen(int x, int y, const std::string& what) {
        SCOPED_TRACE(what + " at (" + std::to_string(x) + "," + std::to_string(y) + ")");
        ASSERT_GE(Me().m_nRegion, 0) << "the character left the map";
        int px, py;
        Position(&px, &py);
        EXPECT_EQ(px, x);
        EXPECT_EQ(py, y);
        ASSERT_NO_FATAL_FAILURE(WaitForLoader());
        Tick();
        Shell()->UpdateView();
        g_Painted.clear();
        g_ScenePlace.Paint();
        bool drawn = false;
        for (const Painted& p : g_Painted) drawn |= p.index == Me().m_nIndex && std::abs(p.x - x) < 32 && std::abs(p.y - y) < 32;
        EXPECT_TRUE(drawn) << "the character is not drawn";
    }

    // Clicks as far as the view reaches towards (dx, dy) until the
    // character stands at the edge, then past it where it stands: by a
    // click and by a window's run, neither of which asks for anything.
    void ClickPastTheEdge(int dx, int dy) {
        const std::string way = "towards (" + std::to_string(dx) + "," + std::to_string(dy) + ")";
        SCOPED_TRACE(way);
        for (int i = 0; i < 12; ++i) {
            int x, y;
            Position(&x, &y);
            const int cx = x + dx * 390, cy = y + dy * 580;
            // The nearest point of the map to the click.
            const int nx = std::clamp(cx, 0, kRight), ny = std::clamp(cy, 0, kBottom);
            if (nx == x && ny == y) {
                for (const bool told : {false, true}) {
                    std::optional<std::pair<int, int>> sent;
                    ASSERT_NO_FATAL_FAILURE(Click(cx, cy, told, &sent));
                    EXPECT_FALSE(sent.has_value()) << "a run to the point the character stands on ("
                                                   << sent->first << "," << sent->second << "), told " << told;
                    ASSERT_NO_FATAL_FAILURE(Seen(x, y, "after a click past the edge " + way));
                }
                return;
            }
            std::optional<std::pair<int, int>> sent;
            ASSERT_NO_FATAL_FAILURE(Click(cx, cy, i % 2 == 1, &sent));
            ASSERT_TRUE(sent.has_value()) << "the move to (" << nx << "," << ny << ") sent nothing";
            const auto [tx, ty] = *sent;
            EXPECT_TRUE(tx >= 0 && tx <= kRight && ty >= 0 && ty <= kBottom)
                << "the run to (" << tx << "," << ty << ") asked for a point off the map";
            ASSERT_EQ(tx, nx);
            ASSERT_EQ(ty, ny);
            ASSERT_TRUE(RunsTo(tx, ty)) << "did not get to the edge: " << Where();
            ASSERT_NO_FATAL_FAILURE(Seen(tx, ty, "after a click " + way));
        }
        FAIL() << "never got to the edge: " << Where();
    }

    // A run told past the edge by command, not by a click: the character
    // keeps to the map at every step, sliding along the edge as along any
    // wall, and stays drawn.
    void RunPastTheEdge(int tx, int ty) {
        SCOPED_TRACE("a run told to (" + std::to_string(tx) + "," + std::to_string(ty) + ")");
        Me().SendCommand(cmd_run, tx, ty);
        for (int i = 0; i < 150; ++i) {
            Tick();
            ASSERT_GE(Me().m_nRegion, 0) << "the character left the map";
            int x, y;
            Position(&x, &y);
            ASSERT_TRUE(x >= 0 && x <= kRight && y >= 0 && y <= kBottom) << "off the map: " << Where();
        }
        int x, y;
        Position(&x, &y);
        ASSERT_NO_FATAL_FAILURE(Seen(x, y, "after the told run"));
    }
};

TEST_F(WalkTheSampleMapEdges, ClicksAndRunsPastEveryEdgeStopAtIt) {
    ASSERT_NO_FATAL_FAILURE(Enter(1600, 3200));
    for (const auto& [dx, dy] : std::vector<std::pair<int, int>>{{1, 0}, {0, 1}, {-1, 0}, {0, -1}}) {
        ASSERT_NO_FATAL_FAILURE(ClickPastTheEdge(dx, dy));
        int x, y;
        Position(&x, &y);
        ASSERT_NO_FATAL_FAILURE(RunPastTheEdge(x + dx * 400, y + dy * 400));
        // Back to the middle of the map for the next edge.
        Me().SendCommand(cmd_run, 1600, 3200);
        ASSERT_TRUE(RunsTo(1600, 3200, 600)) << "did not get back: " << Where();
    }
    // A corner: past the east and south edges at once.
    ASSERT_NO_FATAL_FAILURE(ClickPastTheEdge(1, 1));
    ASSERT_NO_FATAL_FAILURE(RunPastTheEdge(kRight + 300, kBottom + 300));
}

}  // namespace
