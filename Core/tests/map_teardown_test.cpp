// The end of the world's objects: the map's regions and the characters' and
// missiles' list nodes go in either order, also when the program exits with
// a live map full of characters and missiles.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "core/modules/IMissileModule.h"
#include "core/modules/INpcModule.h"
#include "missile_test_world.h"
#include "support/ScopedOverride.h"

namespace {

using missiletest::CellX;
using missiletest::CellY;
using missiletest::MissileSkill;

// Nodes on the heap behind the region's hooks, so that a touch of a freed
// node is seen by the address checker.
struct HeapNodes {
    std::unique_ptr<KRegionNode> npc[4];
    std::unique_ptr<KRegionNode> missile[4];
    std::unique_ptr<KRegionNode> player = std::make_unique<KRegionNode>();
    HeapNodes() {
        for (auto& n : npc) n = std::make_unique<KRegionNode>();
        for (auto& n : missile) n = std::make_unique<KRegionNode>();
    }
};
HeapNodes* g_Nodes = nullptr;

class Npcs final : public INpcModule {
public:
    KRegionNode* Node(int i) override { return i >= 1 && i <= 3 ? g_Nodes->npc[i].get() : nullptr; }
};
class Missiles final : public IMissileModule {
public:
    KRegionNode* Node(int i) override { return i >= 1 && i <= 3 ? g_Nodes->missile[i].get() : nullptr; }
};

class RegionTeardown : public ::testing::Test {
protected:
    void SetUp() override { g_Nodes = &nodes; }
    void TearDown() override { g_Nodes = nullptr; }

    // A region holding characters 1..3, missiles 1..3 and the player.
    std::unique_ptr<KRegion> Filled() {
        auto region = std::make_unique<KRegion>();
        region->Init(5, 5);
        for (int i = 1; i <= 3; ++i) {
            region->AddNpc(i);
            region->AddMissile(i);
        }
        region->AddPlayer(nodes.player.get());
        return region;
    }

    HeapNodes nodes;
    Npcs npcs;
    Missiles missiles;
    ScopedOverride<INpcModule*> npcSlot_{g_Modules.npcs, &npcs};
    ScopedOverride<IMissileModule*> missileSlot_{g_Modules.missiles, &missiles};
};

// The nodes go first (their tables ended before the map): the region's end
// must not reach into them, and the remaining nodes stay linked in order.
TEST_F(RegionTeardown, NodesThatGoFirstLeaveTheRegionsLists) {
    auto region = Filled();
    nodes.npc[2].reset();
    nodes.missile[1].reset();
    nodes.player.reset();
    EXPECT_EQ(region->NpcIndices(), (std::vector<int>{1, 3}));
    EXPECT_EQ(region->MissileIndices(), (std::vector<int>{2, 3}));
    for (auto& n : nodes.npc) n.reset();
    for (auto& n : nodes.missile) n.reset();
    EXPECT_EQ(region->NpcCount(), 0);
    region.reset();
}

// The region goes first: its nodes are left unlinked and end on their own.
TEST_F(RegionTeardown, ARegionThatGoesFirstLeavesItsNodesUnlinked) {
    auto region = Filled();
    region.reset();
    for (int i = 1; i <= 3; ++i) {
        EXPECT_FALSE(nodes.npc[i]->IsLinked());
        EXPECT_FALSE(nodes.missile[i]->IsLinked());
    }
    EXPECT_FALSE(nodes.player->IsLinked());
}

const char* kMissileTable =
    "MissileId\tMoveKind\tSpeed\tLifeTime\tMissileHeight\tCollidRange\tDmgRange\n"
    "1\t1\t10\t1000\t10\t1\t1\n";

class WorldExit : public missiletest::MissileWorld {
protected:
    void SetUp() override {
        MissileWorld::SetUp();
        skilltest::Table skills;
        MissileSkill(skills, 1);
        Start(kMissileTable, skills);
    }
};

// The program exits (std::exit runs the ends of the program's objects in
// whatever order they came) with characters and missiles standing in the
// map's regions: it ends cleanly.
TEST_F(WorldExit, ExitingWithALiveMapEndsCleanly) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EXIT(
        {
            for (int i = 0; i < 20; ++i) AddNpc(CellX(i % 16), CellY(i / 16 + 2));
            for (int i = 0; i < 20; ++i) Launch(1, CellX(2), CellY(i % 28));
            Tick(2);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
