// The scene's drawing tree: the 2-D tests, walls splitting the plane, wall
// groups, and the order of scenery and moving objects in the leaf lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "scene/KSceneTree.h"

namespace {

using scene::ClassifySegment;
using scene::SideOfPoint;

TEST(SceneTree, SideOfAPointAgainstALine) {
    struct Case {
        int px, py, expected;
    };
    // Line from (0, 100) to (400, 100); behind is above it on the screen.
    const Case cases[] = {
        {200, 50, 0}, {200, 150, 2}, {200, 100, 1}, {3, 103, 1},  // within 3 units of an end
        {4, 104, 2},  {397, 97, 1},  {500, 99, 0},  {-50, 101, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.px << ", " << c.py << ")");
        EXPECT_EQ(SideOfPoint(c.px, c.py, 0, 100, 400, 100), c.expected);
        EXPECT_EQ(SideOfPoint(c.px, c.py, 400, 100, 0, 100), c.expected);  // order of the ends does not matter
    }
    int ix = 0, iy = 0;
    EXPECT_EQ(ClassifySegment(200, 0, 210, 200, 0, 100, 400, 100, &ix, &iy), 3);
    EXPECT_EQ(ix, 205);
    EXPECT_EQ(iy, 100);
    EXPECT_EQ(ClassifySegment(0, 0, 100, 50, 0, 100, 400, 100, nullptr, nullptr), 0);
    EXPECT_EQ(ClassifySegment(0, 100, 100, 150, 0, 100, 400, 100, nullptr, nullptr), 2);  // one end on the line
    EXPECT_EQ(scene::DistanceFromLine(50, 130, 0, 100, 400, 100), 30);
}

// Scenery of one region built by hand: records and their pieces.
struct Scenery {
    std::vector<map::KSceneryRecord> recs;
    std::vector<KScenePiece*> pieces;
    map::KSceneryHeader head;
    Scenery() { recs.reserve(16); }
    ~Scenery() {
        for (auto* p : pieces) delete p;
    }
    map::KSceneryRecord& Add(int x1, int y1, int x2, int y2, float k1, float k2, uint32_t flags, const char* name) {
        map::KSceneryRecord r;
        r.flags = flags;
        r.draw = {x1, y1, 0};
        r.endX = x2;
        r.endY = y2;
        r.key1 = k1;
        r.key2 = k2;
        std::snprintf(r.name, sizeof r.name, "%s", name);
        recs.push_back(r);
        return recs.back();
    }
    // Counts in file order: points, lines, walls.
    std::vector<KSceneTree::RegionScenery> Build(int points, int lines, int walls) {
        head.count = static_cast<uint32_t>(recs.size());
        head.points = static_cast<uint16_t>(points);
        head.lines = static_cast<uint16_t>(lines);
        head.walls = static_cast<uint16_t>(walls);
        for (auto& r : recs) {
            auto* p = new KScenePiece;
            p->rec = &r;
            p->ResetFromRecord();
            pieces.push_back(p);
        }
        return {{&head, &pieces, &recs}};
    }
};

std::string Name(const KSceneEntry* e) {
    if (e->kind == 1) return "npc" + std::to_string(static_cast<const KSceneNode*>(e)->index);
    const auto* p = static_cast<const KScenePiece*>(e);
    return std::string(p->rec->name) + (p->copy ? "'" : "");
}

std::vector<std::string> Order(const KSceneTree& t) {
    std::vector<std::string> out;
    t.SortedWalk([&](KSceneEntry* e) { out.push_back(Name(e)); });
    return out;
}

KSceneNode* Node(KSceneTree& t, int index, int x, int y) {
    KSceneNode* n = t.TakeNode();
    n->index = index;
    n->type = 6;
    n->x = n->px = x;
    n->y = n->py = y;
    n->passMask = 2;
    t.InsertDynamic(n);
    return n;
}

TEST(SceneTree, AWallCrossingASplitterIsCutIntoBothSides) {
    Scenery s;  // outlives the tree that names its pieces
    KSceneTree t;
    s.Add(0, 100, 400, 100, 0, 0, 0x100, "long");
    s.Add(200, 0, 210, 200, 5, 50, 0x100, "cross");
    s.Add(300, 0, 301, 200, 9, 90, 0x100, "edge");  // crosses at the x of its start: not cut
    t.Rebuild(s.Build(0, 0, 3), 0, 0);
    KBspNode* root = t.Root();
    ASSERT_EQ(root->first, s.pieces[0]);
    ASSERT_NE(root->behind.node, nullptr);
    ASSERT_NE(root->front.node, nullptr);
    KScenePiece* behind = root->behind.node->first;
    KScenePiece* front = root->front.node->first;
    EXPECT_EQ(behind, s.pieces[1]);
    EXPECT_TRUE(behind->split);
    EXPECT_EQ(behind->ex, 205);
    EXPECT_EQ(behind->ey, 100);
    EXPECT_TRUE(front->copy);
    EXPECT_EQ(front->sx, 205);
    EXPECT_EQ(front->ex, 210);
    // The edge wall went whole behind (its start's side) and was not copied.
    std::vector<std::string> order = Order(t);
    EXPECT_EQ(std::count(order.begin(), order.end(), "edge"), 1);
    EXPECT_EQ(std::count(order.begin(), order.end(), "edge'"), 0);
    EXPECT_FALSE(s.pieces[2]->split);
    // Back to front: the behind half, the long wall, the front half.
    const auto pos = [&](const std::string& n) { return std::find(order.begin(), order.end(), n) - order.begin(); };
    EXPECT_LT(pos("cross"), pos("long"));
    EXPECT_LT(pos("long"), pos("cross'"));
    // A rebuild starts again from the records: the cut piece is whole first.
    t.Rebuild({{&s.head, &s.pieces, &s.recs}}, 0, 0);
    EXPECT_EQ(Order(t), order);
}

TEST(SceneTree, WallsOfOneLineShareANode) {
    for (float dk1 : {0.009f, 0.01f}) {
        SCOPED_TRACE(dk1);
        KSceneTree t;
        Scenery s;
        s.Add(0, 100, 400, 100, 0.0f, 0, 0x100, "a");
        s.Add(0, 300, 300, 300, dk1, 15, 0x100, "b");  // a parallel wall further down
        t.Rebuild(s.Build(0, 0, 2), 0, 0);
        KBspNode* root = t.Root();
        ASSERT_EQ(root->first, s.pieces[0]);
        if (dk1 < 0.01f) {
            EXPECT_EQ(root->more.size(), 1u);  // grouped: one splitter node
            EXPECT_EQ(root->front.node, nullptr);
        } else {
            EXPECT_TRUE(root->more.empty());
            ASSERT_NE(root->front.node, nullptr);
            EXPECT_EQ(root->front.node->first, s.pieces[1]);
        }
    }
}

TEST(SceneTree, CharactersAroundAnUprightWallAreDrawnOnTheRightSide) {
    Scenery s;  // outlives the tree that names its pieces
    KSceneTree t;
    s.Add(100, 500, 300, 500, 0, 0, 0x100, "wall");  // an upright line piece
    t.Rebuild(s.Build(0, 1, 0), 200, 600);
    Node(t, 2, 200, 560);   // just below the wall: in front
    Node(t, 3, 200, 450);   // above: behind
    Node(t, 4, 200, 700);   // well below: after everything
    Node(t, 5, 200, 628);   // 128 below the wall's lowest end: still caught
    EXPECT_EQ(Order(t), (std::vector<std::string>{"npc3", "wall", "npc2", "npc5", "npc4"}));
    // Points sort by y among themselves; one of equal y goes after those there.
    KSceneTree u;
    Node(u, 7, 0, 10);
    Node(u, 8, 50, 10);
    Node(u, 9, 0, 5);
    EXPECT_EQ(Order(u), (std::vector<std::string>{"npc9", "npc7", "npc8"}));
}

TEST(SceneTree, DynamicNodesComeAndGoAndSurviveARebuild) {
    Scenery s;  // outlives the tree that names its pieces
    KSceneTree t;
    s.Add(0, 100, 400, 100, 0, 0, 0x100, "long");
    t.Rebuild(s.Build(0, 0, 1), 0, 0);
    KSceneNode* a = Node(t, 1, 10, 50);
    KSceneNode* b = Node(t, 2, 10, 150);
    EXPECT_EQ(Order(t), (std::vector<std::string>{"npc1", "long", "npc2"}));
    t.Clear(true);  // the focus region moved: the nodes wait
    EXPECT_EQ(t.PendingCount(), 2);
    EXPECT_TRUE(Order(t).empty());
    t.RemoveDynamic(a);  // an owner gives its node up meanwhile
    t.GiveNode(a);
    t.Rebuild({{&s.head, &s.pieces, &s.recs}}, 0, 0);
    EXPECT_EQ(Order(t), (std::vector<std::string>{"long", "npc2"}));
    t.RemoveDynamic(b);
    EXPECT_EQ(Order(t), (std::vector<std::string>{"long"}));
    t.GiveNode(b);
    // The pool hands out 9,999 nodes.
    std::vector<KSceneNode*> taken;
    while (KSceneNode* n = t.TakeNode()) taken.push_back(n);
    EXPECT_EQ(taken.size(), 9999u);
    for (auto* n : taken) t.GiveNode(n);
    EXPECT_EQ(t.FreeNodes(), 9999);
}

TEST(SceneTree, ThePoolHandsOutNodesInTheOrderOfAFreeStackFromIndexOne) {
    // Reference: the free indexes as one stack, 1 on top, given-back nodes
    // pushed on top.  Random takes and gives, also past the pool's end.
    KSceneTree t;
    EXPECT_EQ(t.FreeNodes(), KSceneTree::kPoolSize - 1);
    KSceneNode stranger;
    stranger.poolIndex = 3;
    t.GiveNode(&stranger);  // not the pool's (there is none yet): refused
    EXPECT_EQ(t.FreeNodes(), KSceneTree::kPoolSize - 1);
    std::vector<int> stack;
    for (int i = KSceneTree::kPoolSize - 1; i >= 1; --i) stack.push_back(i);
    std::vector<KSceneNode*> held;
    std::mt19937 rng(7);
    for (int step = 0; step < 30000; ++step) {
        const bool take = held.empty() || rng() % 3 != 0 || (step > 12000 && step < 16000);
        if (take) {
            KSceneNode* n = t.TakeNode();
            if (stack.empty()) {
                ASSERT_EQ(n, nullptr);
                continue;
            }
            ASSERT_NE(n, nullptr);
            ASSERT_EQ(n->poolIndex, stack.back());
            EXPECT_EQ(n->kind, 1);
            EXPECT_EQ(n->object, nullptr);
            n->object = n;  // leaves a mark a later take must clear
            stack.pop_back();
            held.push_back(n);
        } else {
            const size_t k = rng() % held.size();
            KSceneNode* n = held[k];
            held.erase(held.begin() + static_cast<long>(k));
            stack.push_back(n->poolIndex);
            t.GiveNode(n);
        }
        ASSERT_EQ(t.FreeNodes(), static_cast<int>(stack.size()));
    }
    t.GiveNode(&stranger);  // a node of the same index outside the pool
    EXPECT_EQ(t.FreeNodes(), static_cast<int>(stack.size()));
}

TEST(SceneTree, HostileSceneryCannotMakeTheTreeTooDeep) {
    // Three thousand parallel walls, each in front of the one before: the
    // partition stops deepening, the walks stay short and nothing breaks.
    Scenery s;
    s.recs.reserve(3000);
    for (int i = 0; i < 3000; ++i) s.Add(0, 20 * i, 400, 20 * i, 0.02f * static_cast<float>(i), 0, 0x100, "w");
    KSceneTree t;
    t.Rebuild(s.Build(0, 0, 3000), 0, 0);
    int depth = 0;
    for (KBspNode* n = t.Root(); n; n = n->front.node) ++depth;
    EXPECT_LE(depth, 201);
    size_t visited = 0;
    t.SortedWalk([&](KSceneEntry*) { ++visited; });
    EXPECT_GT(visited, 100u);
    EXPECT_LT(visited, 3000u);
    KSceneNode* n = Node(t, 1, 200, 20 * 2999 + 5);
    EXPECT_TRUE(n->inTree);
}

TEST(SceneTree, HighSceneryIsSortedByItsDrawPoint) {
    Scenery s;  // outlives the tree that names its pieces
    KSceneTree t;
    s.Add(0, 0, 0, 0, 0, 0, 0, "p");
    map::KSceneryRecord& h1 = s.Add(0, 0, 0, 0, 0, 0, 0, "h1");
    h1.draw = {0, 300, 5};
    map::KSceneryRecord& h2 = s.Add(0, 0, 0, 0, 0, 0, 0, "h2");
    h2.draw = {0, 200, 0};
    map::KSceneryRecord& h3 = s.Add(0, 0, 0, 0, 0, 0, 0, "h3");
    h3.draw = {0, 300, 1};
    auto regions = s.Build(1, 0, 0);
    s.head.high = 3;
    t.Rebuild(regions, 0, 0);
    std::vector<std::string> names;
    for (auto* r : t.HighList()) names.push_back(r->name);
    EXPECT_EQ(names, (std::vector<std::string>{"h2", "h3", "h1"}));
}

TEST(SceneTree, OrderAfterManyMovesIsTheOrderOfAFreshBuild) {
    // No scenery (one shared list), and a wall splitting the plane with an
    // upright line piece that catches the objects near it.
    for (bool scenery : {false, true}) {
        SCOPED_TRACE(scenery);
        constexpr int kCount = 60;
        auto make = [&](Scenery& s, KSceneTree& t) {
            if (!scenery) return;
            s.Add(0, 300, 600, 300, 0, 0, 0x100, "wall");
            s.Add(100, 150, 400, 150, 0, 0, 0x100, "fence");
            t.Rebuild(s.Build(0, 1, 1), 300, 300);
        };
        Scenery sm, sr, sf;  // outlive their trees
        KSceneTree moved, reinserted, fresh;
        make(sm, moved);
        make(sr, reinserted);
        make(sf, fresh);
        std::vector<KSceneNode*> a, b;
        std::mt19937 rng(47);
        std::uniform_int_distribution<int> coord(0, 599), step(-40, 40);
        for (int i = 0; i < kCount; ++i) {
            const int x = coord(rng), y = coord(rng) / 8 * 8;  // many equal y
            a.push_back(Node(moved, i, x, y));
            b.push_back(Node(reinserted, i, x, y));
        }
        for (int round = 0; round < 3000; ++round) {
            const int i = static_cast<int>(rng() % kCount);
            const int x = std::clamp(a[i]->x + step(rng), 0, 599);
            const int y = std::clamp(a[i]->y + step(rng), 0, 599) / 8 * 8;
            moved.MoveDynamic(a[i], x, y);
            reinserted.RemoveDynamic(b[i]);
            b[i]->x = x;
            b[i]->y = y;
            reinserted.InsertDynamic(b[i]);
            if (round % 100 == 0) ASSERT_EQ(Order(moved), Order(reinserted)) << "round " << round;
        }
        EXPECT_EQ(Order(moved), Order(reinserted));
        // Every object to a y of its own: the order no longer depends on the
        // history and equals a fresh insertion of all of them.
        std::vector<int> ys(kCount);
        for (int i = 0; i < kCount; ++i) ys[i] = 10 * i;
        std::shuffle(ys.begin(), ys.end(), rng);
        for (int i = 0; i < kCount; ++i) moved.MoveDynamic(a[i], a[i]->x, ys[i]);
        for (int i = 0; i < kCount; ++i) Node(fresh, i, a[i]->x, ys[i]);
        EXPECT_EQ(Order(moved), Order(fresh));
        // A node waiting for a rebuild moves into the tree like an insertion.
        moved.Clear(true);
        moved.MoveDynamic(a[0], 5, 5);
        EXPECT_EQ(a[0]->inTree, 1);
        EXPECT_EQ(moved.PendingCount(), kCount - 1);
    }
}

}  // namespace
