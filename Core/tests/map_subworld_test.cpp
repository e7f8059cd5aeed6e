// The current map: the 3 x 3 window of regions as the focus moves, the
// conversions against the loaded regions, moving characters between regions,
// the world messages and the map list.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "core/modules/INpcModule.h"
#include "core/modules/IObjectModule.h"
#include "core/modules/IPlayerModule.h"
#include "map/KSubWorld.h"
#include "map/KSubWorldSet.h"
#include "map_test_world.h"
#include "protocol/S2CDispatch.h"
#include "scene/KScenePlaceC.h"
#include "support/ScopedOverride.h"
#include "support/WorldFixture.h"

namespace {

uint32_t Id(int rx, int ry) { return map::PackRegionId(rx, ry); }

// The characters, objects and missiles of these tests: plain records behind
// the map's hooks.
struct FakeWorld {
    // The arrays are indexed directly by the character index, with no bounds check, so the hooks
    // must be given 0 to 255.
    KRegionNode npcNode[256];
    int npcSlot[256];
    uint32_t npcRegion[256];
    int npcCx[256] = {}, npcCy[256] = {};
    // Raised by a test to pretend that the index was freed and given to someone else. A queued
    // removal is honoured only while this number is unchanged.
    uint32_t npcGen[256] = {};
    std::vector<int> npcRemoved;
    std::vector<std::pair<int, int>> npcResSpecial;
    int client = 0;
    int objSlot[256];
    uint32_t objGen[256] = {};
    int objCx[256] = {}, objCy[256] = {};
    std::vector<int> objFreed;
    std::vector<std::string> log;
    std::vector<map::KRegionNpcRecord> npcMade;
    std::vector<std::pair<int, int>> npcMadeRegion;
    std::vector<map::KRegionObjRecord> objMade;
    // Keyed by packed region id and record index. AddScene fills it and FindScene answers from it,
    // which is how a region loaded a second time finds its characters already made.
    std::set<std::pair<uint32_t, int>> sceneNpcs;

    FakeWorld() {
        // Slot -1 together with kNoRegion means that the character is in no region. Zero would not
        // do, since 0 is a valid slot.
        for (int i = 0; i < 256; ++i) npcSlot[i] = objSlot[i] = -1, npcRegion[i] = map::kNoRegion;
    }
};
FakeWorld* g_W = nullptr;

// The map's modules over the fake records.  The per-test steps (activate,
// remove outdated) are left to the test.
class FakeNpcs final : public INpcModule {
public:
    // Regions link characters through these nodes and do not own them, so the array must stay in
    // place while any region list still refers to it.
    KRegionNode* Node(int i) override { return &g_W->npcNode[i]; }
    void Activate(int i) override {
        // Calling an empty std::function throws, so a test that sets no hook gets a step that does
        // nothing.
        if (onActivate) onActivate(i);
    }
    void SetPlace(int i, int slot, uint32_t id) override {
        g_W->npcSlot[i] = slot;
        g_W->npcRegion[i] = id;
    }
    int RegionSlot(int i) override { return g_W->npcSlot[i]; }
    bool Cell(int i, int* cx, int* cy) override {
        *cx = g_W->npcCx[i];
        *cy = g_W->npcCy[i];
        return true;
    }
    // Only records the call. Unlike the objects' Free below, it leaves the generation alone.
    void Remove(int i) override { g_W->npcRemoved.push_back(i); }
    uint32_t Generation(int i) override { return g_W->npcGen[i]; }
    void SetResSpecial(int i, int f) override { g_W->npcResSpecial.push_back({i, f}); }
    int FindScene(uint32_t id, int rec) override { return g_W->sceneNpcs.count({id, rec}) ? 1 : 0; }
    int AddScene(const map::KRegionNpcRecord& r, int rx, int ry) override {
        g_W->npcMade.push_back(r);
        g_W->npcMadeRegion.push_back({rx, ry});
        g_W->sceneNpcs.insert({map::PackRegionId(rx, ry), r.index});
        return 1;
    }
    void RemoveOutdated() override { ++removedOutdated; }

    std::function<void(int)> onActivate;
    int removedOutdated = 0;
};

class FakeObjects final : public IObjectModule {
public:
    void AddFromRegion(const map::KRegionObjRecord& r) override { g_W->objMade.push_back(r); }
    int RegionSlot(int i) override { return g_W->objSlot[i]; }
    uint32_t Generation(int i) override { return g_W->objGen[i]; }
    bool Cell(int i, int* cx, int* cy) override {
        *cx = g_W->objCx[i];
        *cy = g_W->objCy[i];
        return true;
    }
    void Free(int i) override {
        g_W->objFreed.push_back(i);
        // Freeing changes the generation, so a message still queued for the old object no longer
        // matches this index.
        ++g_W->objGen[i];
    }
    void Activate(int i) override {
        // Without a hook the step writes "obj N" to the log. A test that wants silence has to set
        // an empty hook.
        if (onActivate)
            onActivate(i);
        else
            g_W->log.push_back("obj " + std::to_string(i));
    }

    std::function<void(int)> onActivate;
};

class FakePlayer final : public IPlayerModule {
public:
    int ClientNpc() override { return g_W->client; }
    void UpdateAutoPath() override {
        // Off by default, so that tests comparing the whole log see only the entries they cause
        // themselves.
        if (logAutoPath) g_W->log.push_back("player");
    }
    bool logAutoPath = false;
};

class SubWorldTest : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        g_W = &fake;
        // These are addresses of members of this fixture, so they are valid for a single test
        // only. g_W has to be set as well, because nearly all the hooks read it without a null
        // check.
        g_Modules.npcs = &npcs;
        g_Modules.objects = &objects;
        g_Modules.player = &player;
        WriteMapList(Folder(), {{1, "Town", "town"}, {2, "Field", "field"}});
        ASSERT_EQ(g_SubWorldSet.Init(), 1);
    }
    void TearDown() override {
        // The base teardown runs while g_W is still set, so that a call into the fakes during it
        // still finds its records.
        WorldFixture::TearDown();
        g_W = nullptr;
    }

    // The packed ids of the nine slots.
    std::vector<uint32_t> Slots() const {
        std::vector<uint32_t> out;
        // The ids come in slot order, which says nothing about their position on the map. A slot
        // without a region gives kNoRegion.
        for (int i = 0; i < 9; ++i) out.push_back(SubWorld[0].Region(i)->m_nRegionId);
        return out;
    }

    ScopedOverride<KWorldModules> modules_{g_Modules};
    FakeWorld fake;
    FakeNpcs npcs;
    FakeObjects objects;
    FakePlayer player;
};

TEST_F(SubWorldTest, EnteringAMapLoadsTheFocusRegionAndItsEightNeighbours) {
    KSubWorld& w = SubWorld[0];
    w.LoadMap(1, Id(5, 5), 100);
    EXPECT_EQ(w.m_nMapId, 1);
    EXPECT_EQ(w.m_SubWorldID, 100);
    EXPECT_EQ(w.m_nMapMode, 1);
    EXPECT_STREQ(w.MapPath(), "\\maps\\town");
    const std::vector<uint32_t> slots = Slots();
    // Sets are compared because the slot order is free. A region loaded twice would still be
    // noticed: the set would shrink below the nine that are wanted.
    std::set<uint32_t> loaded(slots.begin(), slots.end());
    std::set<uint32_t> want;
    for (int y = 4; y <= 6; ++y)
        for (int x = 4; x <= 6; ++x) want.insert(Id(x, y));
    EXPECT_EQ(loaded, want);

    // Every region links to the window regions around it and to nothing outside.
    for (int s = 0; s < 9; ++s) {
        const KRegion& r = *w.Region(s);
        for (int d = 0; d < 8; ++d) {
            const int nx = r.RegionX() + map::kRegionDirDx[d], ny = r.RegionY() + map::kRegionDirDy[d];
            const bool inside = nx >= 4 && nx <= 6 && ny >= 4 && ny <= 6;
            SCOPED_TRACE(testing::Message() << "slot " << s << " dir " << d);
            // The id is filled in even when the neighbour is not loaded: region (4, 4) names (3,
            // 4) to its west. Only the slot and the pointer tell whether it is there.
            EXPECT_EQ(r.m_nNeighbourId[d], Id(nx, ny));
            // The focus has no neighbour outside the window, so this compares the inward links. An
            // outward link is checked on the south region below.
            if (r.m_nRegionId == Id(5, 5) || inside) {
                EXPECT_EQ(r.m_nNeighbourSlot[d], inside ? w.FindRegion(Id(nx, ny)) : -1);
                EXPECT_EQ(r.m_pNeighbour[d], inside ? w.Region(w.FindRegion(Id(nx, ny))) : nullptr);
            }
        }
    }
    const KRegion& south = *w.Region(w.FindRegion(Id(5, 6)));
    EXPECT_EQ(south.m_nNeighbourSlot[map::DIR_N], w.FindRegion(Id(5, 5)));
    EXPECT_EQ(south.m_nNeighbourSlot[map::DIR_S], -1);
    // Y grows towards the south, so north-west of (5, 6) is (4, 5).
    EXPECT_EQ(south.m_nNeighbourSlot[map::DIR_NW], w.FindRegion(Id(4, 5)));
}

TEST_F(SubWorldTest, TheWindowFollowsTheFocusAcrossRegions) {
    KSubWorld& w = SubWorld[0];
    w.LoadMap(1, Id(5, 5), 100);
    const std::vector<uint32_t> before = Slots();
    // One region east: the three regions east of the new window come in,
    // the six that stay keep their slots.
    w.LoadMap(1, Id(6, 5), 100);
    const std::vector<uint32_t> after = Slots();
    int kept = 0;
    for (int s = 0; s < 9; ++s) {
        // The window goes from x 4..6 to x 5..7. The three slots that held x = 4 are reused for x
        // = 7, and the other six must not be touched, since characters and objects refer to their
        // region by slot.
        const int x = map::RegionIdX(before[s]);
        if (x >= 5) {
            EXPECT_EQ(after[s], before[s]);
            ++kept;
        } else {
            EXPECT_EQ(map::RegionIdX(after[s]), 7);
        }
    }
    EXPECT_EQ(kept, 6);
    // On a one-region step the focus slot index changes, while the regions themselves stay where
    // they are.
    EXPECT_EQ(w.Region(w.m_nFocusSlot)->m_nRegionId, Id(6, 5));

    // A jump far away: the old focus slot takes the new focus, every slot is replaced.
    const int oldFocus = w.m_nFocusSlot;
    w.LoadMap(1, Id(20, 30), 100);
    EXPECT_EQ(w.m_nFocusSlot, oldFocus);
    EXPECT_EQ(w.Region(oldFocus)->m_nRegionId, Id(20, 30));
    for (uint32_t id : Slots()) {
        EXPECT_LE(std::abs(map::RegionIdX(id) - 20), 1);
        EXPECT_LE(std::abs(map::RegionIdY(id) - 30), 1);
    }

    // The server names the focus with 16-bit region numbers: the farthest
    // jump still only re-centres the window.
    w.LoadMap(1, Id(60000, 30000), 100);
    EXPECT_EQ(w.Region(w.m_nFocusSlot)->m_nRegionId, Id(60000, 30000));
    w.LoadMap(1, Id(5, 5), 100);
    EXPECT_EQ(w.Region(w.m_nFocusSlot)->m_nRegionId, Id(5, 5));
}

TEST_F(SubWorldTest, AMapTheSceneRefusesIsNotRecordedAndIsTriedAgain) {
    // Stops the loader in its destructor, so it also ends when an ASSERT leaves the test early.
    // Being a local, it is gone before TearDown runs.
    struct RunningScene {
        RunningScene() { started = g_ScenePlace.StartLoader(); }
        ~RunningScene() { g_ScenePlace.Terminate(); }
        bool started;
    } scene;
    ASSERT_TRUE(scene.started);
    Folder().Write("\\maps\\town.wor", "[Main]\n");
    KSubWorld& w = SubWorld[0];
    ASSERT_TRUE(w.LoadMap(1, Id(5, 5), 100));
    EXPECT_FALSE(w.LoadMap(77, Id(5, 5), 101));  // not in the map list
    // A refused map does not leave the old one in place: both ids go to -1 and region (5, 5) is no
    // longer loaded.
    EXPECT_EQ(w.m_nMapId, -1);
    EXPECT_EQ(w.m_SubWorldID, -1);
    EXPECT_EQ(w.FindRegion(Id(5, 5)), -1);
    EXPECT_FALSE(w.OnServerChangeMap(77, 101, Id(5, 5), 1000));
    // The id must stay -1 after the failure. Had 77 been recorded, a repeated message for it would
    // count as the map already entered and would only set the clock.
    EXPECT_EQ(w.m_nMapId, -1);
    // The same map again, once it can be entered, is entered.
    EXPECT_TRUE(w.OnServerChangeMap(1, 100, Id(5, 5), 2000));
    EXPECT_EQ(w.m_nMapId, 1);
    EXPECT_GE(w.FindRegion(Id(5, 5)), 0);
    // A focus without a region is reported as a failure even though the map itself is entered.
    EXPECT_FALSE(w.LoadMap(1, map::kNoRegion, 100));
}

TEST_F(SubWorldTest, AFocusAtTheMapCornerLoadsOnlyRegionsThatExist) {
    KSubWorld& w = SubWorld[0];
    w.LoadMap(1, Id(0, 0), 100);
    int loaded = 0;
    for (uint32_t id : Slots()) loaded += id != map::kNoRegion;
    // Column -1 and row -1 do not exist, so of the nine places only the 2 x 2 block (0, 0) to (1,
    // 1) is filled.
    EXPECT_EQ(loaded, 4);
    const KRegion& f = *w.Region(w.m_nFocusSlot);
    EXPECT_EQ(f.m_nNeighbourSlot[map::DIR_W], -1);
    EXPECT_EQ(f.m_nNeighbourSlot[map::DIR_N], -1);
    EXPECT_NE(f.m_nNeighbourSlot[map::DIR_SE], -1);
    // Five slots hold kNoRegion at this point. A plain comparison of ids would return one of them,
    // so the lookup has to refuse this id itself.
    EXPECT_EQ(w.FindRegion(map::kNoRegion), -1);
    // A region id with no region changes nothing.
    w.LoadMap(1, map::kNoRegion, 100);
    EXPECT_EQ(w.Region(w.m_nFocusSlot)->m_nRegionId, Id(0, 0));
}

TEST_F(SubWorldTest, ConversionsAgainstTheLoadedRegions) {
    KSubWorld& w = SubWorld[0];
    // The outputs start at 7 so that a call that leaves them untouched does not pass for one that
    // clears them.
    int slot = 7, cx = 7, cy = 7, fx = 7, fy = 7;
    w.MapToRegion(100, 100, &slot, &cx, &cy, &fx, &fy);  // nothing loaded yet
    EXPECT_EQ(slot, -1);
    w.LoadMap(1, Id(5, 5), 100);
    struct Case {
        int x, y;
        uint32_t region;
        int cx, cy;
    };
    // A region is 512 x 1024 map units, or 16 x 32 cells of 32 units. The cases sit on both edges:
    // 6 * 512 - 1 = 3071 is the last unit of region 5, in cell 15, and 3072 is the first unit of
    // region 6, in cell 0.
    const Case cases[] = {
        {5 * 512, 5 * 1024, Id(5, 5), 0, 0},
        {6 * 512 - 1, 6 * 1024 - 1, Id(5, 5), 15, 31},
        {6 * 512, 5 * 1024 + 33, Id(6, 5), 0, 1},
        {4 * 512, 4 * 1024, Id(4, 4), 0, 0},
        {7 * 512 - 1, 7 * 1024 - 1, Id(6, 6), 15, 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
        w.MapToRegion(c.x, c.y, &slot, &cx, &cy, &fx, &fy);
        ASSERT_EQ(slot, w.FindRegion(c.region));
        EXPECT_EQ(cx, c.cx);
        EXPECT_EQ(cy, c.cy);
        int x, y;
        // The way back needs fx and fy, the rest inside the cell: 3071 = 5 * 512 + 15 * 32 + 31.
        // Without them the result would be the corner of the cell.
        w.RegionToMap(slot, cx, cy, fx, fy, &x, &y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
    // The window covers x 2048..3583 and y 4096..7167. The points lie just past its east and west
    // edges and at -1 on either axis, where a truncating division would give region 0 instead of
    // -1.
    for (auto p : {std::pair{7 * 512, 5 * 1024}, std::pair{-1, 5000}, std::pair{3000, -1}, std::pair{4 * 512 - 1, 5000}}) {
        w.MapToRegion(p.first, p.second, &slot, &cx, &cy, &fx, &fy);
        EXPECT_EQ(slot, -1);
        EXPECT_EQ(cx + cy + fx + fy, 0);
    }
    int x = 1, y = 1;
    // Slots run from 0 to 8. Anything else gives the point (0, 0) and does not read past the
    // regions.
    w.RegionToMap(9, 0, 0, 0, 0, &x, &y);
    EXPECT_EQ(x + y, 0);
    w.RegionToMap(-1, 0, 0, 0, 0, &x, &y);
    EXPECT_EQ(x + y, 0);
    EXPECT_EQ(w.GetBarrier(-5, 10), 255);
    EXPECT_EQ(w.GetBarrier(100000, 10), 255);
    EXPECT_EQ(w.TestBarrierMove(-1, 0, 0, 0, 0, 0, 0), 255);
    // A step off the window's west edge has no neighbour to land in.
    const int west = w.FindRegion(Id(4, 5));
    // The move of -200 against an offset of 100 crosses the west side of cell 0. That leads into
    // the region to the west, which is not loaded, and the answer is the same 255 as for a blocked
    // or unknown place.
    EXPECT_EQ(w.TestBarrierMove(west, 0, 5, 100, 100, -200, 0), 255);
    EXPECT_EQ(w.TestBarrierMove(west, 0, 5, 100, 100, -40 * 1024, 0), 255);  // more than a cell
}

TEST_F(SubWorldTest, RegionFilesCreateTheirClientSideCharactersOnce) {
    WriteMapRegions(Folder(), "town", 4, 4, 6, 6, [](map::KRegionFileWriter& f, int rx, int ry) {
        // Only one of the nine files gets records, so whatever is made must come from region (6,
        // 5), east of the focus.
        if (rx == 6 && ry == 5) {
            f.AddNpc(11, 6 * 512 + 40, 5 * 1024 + 40, 2, 3, "guard");
            f.AddNpc(12, 6 * 512 + 90, 5 * 1024 + 90, 0, 0, "dog");
            f.AddObject(5, 0, 6 * 512 + 10, 5 * 1024 + 10, 0);
        }
    });
    KSubWorld& w = SubWorld[0];
    w.LoadMap(1, Id(5, 5), 100);
    ASSERT_EQ(fake.npcMade.size(), 2u);
    EXPECT_EQ(fake.npcMade[0].templateId, 11u);
    EXPECT_EQ(fake.npcMade[1].index, 1);
    EXPECT_EQ(fake.npcMadeRegion[0], (std::pair<int, int>{6, 5}));
    ASSERT_EQ(fake.objMade.size(), 1u);
    EXPECT_EQ(fake.objMade[0].templateId, 5u);
    // Leave the region and come back: its records are not made again.
    w.LoadMap(1, Id(3, 5), 100);
    w.LoadMap(1, Id(5, 5), 100);
    // FindScene now answers 1 for both records, which stops AddScene from being called again.
    // Objects have no such lookup in their module, and only the characters are counted here.
    EXPECT_EQ(fake.npcMade.size(), 2u);
}

TEST_F(SubWorldTest, CharactersMoveBetweenRegionsAndLeaveTheWindow) {
    KSubWorld& w = SubWorld[0];
    w.LoadMap(1, Id(5, 5), 100);
    const int npc = 9;
    // kNoRegion as the source means that the character enters the world and there is no list to
    // take it from.
    w.MoveNpcRegion(map::kNoRegion, Id(5, 5), npc);
    EXPECT_EQ(fake.npcSlot[npc], w.FindRegion(Id(5, 5)));
    EXPECT_EQ(w.Region(fake.npcSlot[npc])->NpcIndices(), std::vector<int>{npc});
    w.MoveNpcRegion(Id(5, 5), Id(6, 5), npc);
    EXPECT_TRUE(w.Region(w.FindRegion(Id(5, 5)))->NpcIndices().empty());
    EXPECT_EQ(w.Region(w.FindRegion(Id(6, 5)))->NpcIndices(), std::vector<int>{npc});
    // One reference after the move: the old region let go of the node when the new one took it.
    // Two would mean that it is still linked in both.
    EXPECT_EQ(fake.npcNode[npc].m_nRef, 1);
    // Walking out of the window: the character leaves the loaded world.
    w.MoveNpcRegion(Id(6, 5), Id(7, 5), npc);
    EXPECT_EQ(fake.npcSlot[npc], -1);
    // The region id is still recorded although there is no slot for it, so the character's place
    // on the map stays known while it is outside the window.
    EXPECT_EQ(fake.npcRegion[npc], Id(7, 5));
    EXPECT_EQ(fake.npcNode[npc].m_nRef, 0);
    EXPECT_EQ(fake.npcResSpecial.back(), (std::pair<int, int>{npc, 1}));

    // The client's character carries the window with it instead.
    fake.client = 4;
    w.MoveNpcRegion(map::kNoRegion, Id(5, 5), 4);
    w.MoveNpcRegion(Id(5, 5), Id(6, 5), 4);
    EXPECT_EQ(w.Region(w.m_nFocusSlot)->m_nRegionId, Id(6, 5));
    // The same step took character 9 out of the world. For the client's character the window moves
    // as well, so (7, 5) is loaded by the time it needs a slot and the character ends up linked in
    // the focus region.
    w.MoveNpcRegion(Id(6, 5), Id(7, 5), 4);
    EXPECT_EQ(w.Region(w.m_nFocusSlot)->m_nRegionId, Id(7, 5));
    EXPECT_EQ(fake.npcSlot[4], w.m_nFocusSlot);
    EXPECT_EQ(w.Region(w.m_nFocusSlot)->NpcIndices(), std::vector<int>{4});
}

TEST_F(SubWorldTest, ARegionStepRunsItsListsInOrderAndToleratesLeavers) {
    KSubWorld& w = SubWorld[0];
    w.LoadMap(1, Id(5, 5), 100);
    const int slot = w.FindRegion(Id(5, 5));
    KRegion& r = *w.Region(slot);
    for (int npc : {5, 6, 7}) r.AddNpc(npc);
    r.AddNpc(6);  // already linked: stays where it is
    EXPECT_EQ(r.NpcIndices(), (std::vector<int>{5, 6, 7}));
    fake.client = 7;
    // The player's step belongs to the region that holds the client's character, so both the
    // client index and its slot are set before Activate.
    fake.npcSlot[7] = slot;
    // Character 5 leaves its region during its own step: the walk goes on.
    npcs.onActivate = [](int i) {
        g_W->log.push_back("npc " + std::to_string(i));
        // This unlinks the very node the walk is standing on. Characters 6 and 7 still have to get
        // their turn, so the walk cannot depend on the links of that node after the call.
        if (i == 5) SubWorld[0].Region(SubWorld[0].FindRegion(Id(5, 5)))->RemoveNpc(5);
    };
    player.logAutoPath = true;
    r.Activate();
    // The player comes last, after every character of the region has made its step.
    EXPECT_EQ(fake.log, (std::vector<std::string>{"npc 5", "npc 6", "npc 7", "player"}));
    EXPECT_EQ(r.NpcIndices(), (std::vector<int>{6, 7}));
    // The clock runs one frame a step once a map is entered.
    const uint32_t clock = w.m_dwCurrentTime;
    fake.log.clear();
    g_SubWorldSet.Pulse();
    EXPECT_EQ(w.m_dwCurrentTime, clock + 1);
    // Pulse steps all the loaded regions, but only the one with the client's character calls the
    // player, so it runs once a frame and not once a region.
    EXPECT_EQ(std::count(fake.log.begin(), fake.log.end(), "player"), 1);
}

TEST_F(SubWorldTest, CellFlagsCountTheirOccupants) {
    KRegion r;
    r.Init(1, 1);
    r.AddNpcCell(3, 4);
    r.AddNpcCell(3, 4);
    EXPECT_TRUE(r.HasNpcAt(3, 4));
    // Two characters may share a cell, so the flag is backed by a count. It goes out only with the
    // last release.
    EXPECT_EQ(r.NpcCells().Count(3, 4), 2);
    r.ReleaseNpcCell(3, 4);
    EXPECT_TRUE(r.HasNpcAt(3, 4));
    r.ReleaseNpcCell(3, 4);
    EXPECT_FALSE(r.HasNpcAt(3, 4));
    r.ReleaseNpcCell(3, 4);  // unmarking a free cell does nothing
    EXPECT_EQ(r.NpcCells().Count(3, 4), 0);
    r.AddNpcCell(16, 0);  // outside the region: ignored
    r.AddNpcCell(0, 32);
    r.AddNpcCell(-1, 0);
    // Each column has one 32-bit word with a bit for each row. A row of 32 or a column of -1 or 16
    // has no place in it, and no other cell may be marked instead.
    for (int x = 0; x < 16; ++x) EXPECT_EQ(r.NpcCells().Word(x), 0u);
    r.AddNpcCell(15, 31);
    EXPECT_EQ(r.NpcCells().Word(15), 0x80000000u);
}

TEST_F(SubWorldTest, WorldMessagesRunAtTheStartOfTheNextTick) {
    KSubWorld& w = SubWorld[0];
    w.LoadMap(1, Id(5, 5), 100);
    const int slot = w.FindRegion(Id(5, 5));
    fake.objSlot[3] = slot;
    // The position is set before AddObject, because the region asks the module for the cell in
    // order to mark it.
    fake.objCx[3] = 2;
    fake.objCy[3] = 2;
    w.Region(slot)->AddObject(3);
    EXPECT_EQ(w.Region(slot)->FindObjectAt(2, 2), 3);
    // The object's step asks to leave: the message waits for the next tick.
    objects.onActivate = [](int i) {
        g_W->log.push_back("obj " + std::to_string(i));
        // Removing the object right here would change the list that the region is walking. Posting
        // puts the removal off until the walk is over.
        KWorldMsgNode::Post(WM_OBJ_REMOVE, i);
    };
    g_SubWorldSet.Pulse();
    EXPECT_EQ(fake.log, std::vector<std::string>{"obj 3"});
    EXPECT_TRUE(fake.objFreed.empty());
    EXPECT_EQ(w.QueuedMessages(), 1);
    // An empty hook replaces the posting one, so no new message can be queued behind the one being
    // processed.
    objects.onActivate = [](int) {};
    g_SubWorldSet.ProcessMessages();
    EXPECT_EQ(fake.objFreed, std::vector<int>{3});
    EXPECT_TRUE(w.Region(slot)->Objects().empty());
    // 0 means that no object was found, so it cannot serve as the index of a real one.
    EXPECT_EQ(w.Region(slot)->FindObjectAt(2, 2), 0);
    EXPECT_EQ(w.QueuedMessages(), 0);
}

TEST_F(SubWorldTest, ARemovalMessageNeverFreesAReusedIndex) {
    KSubWorld& w = SubWorld[0];
    w.LoadMap(1, Id(5, 5), 100);
    // A message takes the generation of its target at the moment it is posted, here 0. Both
    // generations are then raised to 1 before the queue runs, so neither message matches any more.
    KWorldMsgNode::Post(WM_OBJ_REMOVE, 8);
    KWorldMsgNode::Post(WM_NPC_REMOVE, 20);
    ++fake.objGen[8];  // freed and handed to a new object since
    ++fake.npcGen[20];
    w.ProcessMessages();
    EXPECT_TRUE(fake.objFreed.empty());
    EXPECT_TRUE(fake.npcRemoved.empty());
    // Posted again under the new generation, the same indexes are accepted. This shows that it was
    // the old number, and not the index, that held the first messages back.
    KWorldMsgNode::Post(WM_OBJ_REMOVE, 8);
    KWorldMsgNode::Post(WM_NPC_REMOVE, 20);
    KWorldMsgNode::Post(WM_NPC_REMOVE, 300);  // out of range: ignored
    KWorldMsgNode::Post(12345, 1);            // unknown: ignored
    w.ProcessMessages();
    EXPECT_EQ(fake.objFreed, std::vector<int>{8});
    EXPECT_EQ(fake.npcRemoved, std::vector<int>{20});
}

TEST_F(SubWorldTest, ObjectsChangeRegionInsideTheWindow) {
    KSubWorld& w = SubWorld[0];
    w.LoadMap(1, Id(5, 5), 100);
    const int a = w.FindRegion(Id(5, 5)), b = w.FindRegion(Id(6, 5));
    fake.objCx[4] = 1;
    fake.objCy[4] = 1;
    // The arguments are the old slot, the new slot and the object. Old slot -1 means that it was
    // in no region, and in that case its cell is marked too.
    KWorldMsgNode::Post(WM_OBJ_CHANGE_REGION, -1, a, 4);
    w.ProcessMessages();
    EXPECT_EQ(w.Region(a)->Objects(), std::vector<int>{4});
    EXPECT_TRUE(w.Region(a)->ObjCells().Test(1, 1));
    // Between two loaded regions the index moves, the cell flags stay.
    KWorldMsgNode::Post(WM_OBJ_CHANGE_REGION, a, b, 4);
    w.ProcessMessages();
    EXPECT_TRUE(w.Region(a)->Objects().empty());
    EXPECT_EQ(w.Region(b)->Objects(), std::vector<int>{4});
    EXPECT_TRUE(w.Region(a)->ObjCells().Test(1, 1));
    EXPECT_FALSE(w.Region(b)->ObjCells().Test(1, 1));
    // New slot -1 takes the object out of its region without putting it anywhere else.
    KWorldMsgNode::Post(WM_OBJ_CHANGE_REGION, b, -1, 4);
    KWorldMsgNode::Post(WM_OBJ_CHANGE_REGION, 40, -7, 4);  // bad slots: nothing
    w.ProcessMessages();
    EXPECT_TRUE(w.Region(b)->Objects().empty());
}

TEST_F(SubWorldTest, LeavingTheMapDiscardsTheQueueAndKeepsTheIndex) {
    KSubWorld& w = SubWorld[0];
    w.LoadMap(1, Id(5, 5), 100);
    KWorldMsgNode::Post(WM_OBJ_REMOVE, 8);
    g_SubWorldSet.Clear();
    EXPECT_EQ(w.QueuedMessages(), 0);
    EXPECT_EQ(w.m_SubWorldID, -1);
    EXPECT_EQ(w.m_nMapId, -1);
    // The sub-world keeps its own number while everything about the map is reset. The regions take
    // their owner from it, so a cleared number would carry over into the next map.
    EXPECT_EQ(w.m_nIndex, 0);
    for (uint32_t id : Slots()) EXPECT_EQ(id, map::kNoRegion);
    // The next map still names sub-world 0 as the regions' owner.
    w.LoadMap(2, Id(1, 1), 7);
    EXPECT_EQ(w.Region(w.m_nFocusSlot)->m_nOwner, 0);
    EXPECT_STREQ(w.MapPath(), "\\maps\\field");
}

TEST_F(SubWorldTest, MapListLookups) {
    char buf[64];
    EXPECT_EQ(g_SubWorldSet.GetMapName(1, buf, sizeof buf), 1);
    EXPECT_STREQ(buf, "Town");
    // Map 3 has no row in the list. Its name is still answered, as an empty string, while the
    // resource name below fails for the same id. Only an id out of range, such as 70000, makes the
    // name lookup fail.
    EXPECT_EQ(g_SubWorldSet.GetMapName(3, buf, sizeof buf), 1);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(g_SubWorldSet.GetMapName(70000, buf, sizeof buf), 0);
    EXPECT_EQ(g_SubWorldSet.GetResName(2, buf, sizeof buf), 1);
    EXPECT_STREQ(buf, "field");
    EXPECT_EQ(g_SubWorldSet.GetResName(3, buf, sizeof buf), 0);
    EXPECT_EQ(g_SubWorldSet.GetInfoPath(2, buf, sizeof buf), 1);
    // This path is built from the map id, not from the folder name in the list.
    EXPECT_STREQ(buf, "\\settings\\maps\\2\\info.txt");
    EXPECT_EQ(g_SubWorldSet.GetMapType(1, buf, sizeof buf), 1);
    EXPECT_STREQ(buf, "normal");
    // Two rows with one id: the first stays.
    WriteMapList(Folder(), {{1, "First", "a"}, {1, "Second", "b"}});
    // The list on disk has changed, so the loaded one is released before Init reads it again.
    g_SubWorldSet.Release();
    g_SubWorldSet.m_nSubWorldCount = 1;
    ASSERT_EQ(g_SubWorldSet.Init(), 1);
    g_SubWorldSet.GetMapName(1, buf, sizeof buf);
    EXPECT_STREQ(buf, "First");
    Folder().Remove("\\settings\\maps\\maplist.txt");
    EXPECT_EQ(g_SubWorldSet.Init(), 0);
}

TEST_F(SubWorldTest, TheServersMapChangeEntersTheMapAndTakesItsClock) {
    // Byte 0 is the message id, followed by the map at 1, the sub-world at 5, the focus region at
    // 9, one byte left at 0 and the clock at 14, 18 bytes in all. The numbers are not aligned,
    // hence StoreLE32 at byte offsets.
    uint8_t msg[18] = {0x49};
    plat::StoreLE32(msg + 1, 2);
    plat::StoreLE32(msg + 5, 55);
    plat::StoreLE32(msg + 9, Id(3, 4));
    plat::StoreLE32(msg + 14, 123456);
    DispatchServerMessage(msg, sizeof msg);
    KSubWorld& w = SubWorld[0];
    EXPECT_EQ(w.m_nMapId, 2);
    EXPECT_EQ(w.m_SubWorldID, 55);
    EXPECT_EQ(w.Region(w.m_nFocusSlot)->m_nRegionId, Id(3, 4));
    EXPECT_EQ(w.m_dwCurrentTime, 123456u);
    EXPECT_EQ(npcs.removedOutdated, 1);
    // The same map again only takes the clock.
    plat::StoreLE32(msg + 14, 5);
    DispatchServerMessage(msg, sizeof msg);
    // Still 1: the outdated characters are removed on entering a map, not on each message.
    EXPECT_EQ(npcs.removedOutdated, 1);
    // The clock goes back from 123456 to 5. The server's value is taken as it is, even when it is
    // smaller.
    EXPECT_EQ(w.m_dwCurrentTime, 5u);
    // A short message is dropped before the handler.
    plat::StoreLE32(msg + 1, 1);
    // One byte short of the 18. The message names map 1 this time, so if it reached the handler
    // the map id would change from 2.
    DispatchServerMessage(msg, 17);
    EXPECT_EQ(w.m_nMapId, 2);
}

}  // namespace
