// The scene's drawing tree: a binary space partition of the scenery by the
// base lines of its walls, whose leaf lists order the other scenery and the
// moving objects of the world from back (smaller y, higher on the screen)
// to front.  Main thread only, always under the scene lock.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "map/KRegionFile.h"

// What a drawing list holds: scenery pieces (kind 0) and the world's moving
// objects (kind 1).  Each entry heads two sub-lists (behind and in front of
// it); head points at the list head that holds the entry.
struct KSceneEntry {
    int kind = 0;
    KSceneEntry* next = nullptr;
    KSceneEntry* prev = nullptr;
    KSceneEntry* behind = nullptr;
    KSceneEntry* front = nullptr;
    KSceneEntry** head = nullptr;
};

class KScenePiece : public KSceneEntry {
public:
    int sx = 0, sy = 0;  // base-line start
    int ex = 0, ey = 0;  // base-line end
    float key1 = 0, key2 = 0;
    uint32_t imageId = 0;
    int16_t pos = -1;
    bool copy = false;   // allocated by a split, freed with the tree
    bool split = false;  // a part of its record's line
    bool wall = false;   // a splitter of the partition
    map::KSceneryRecord* rec = nullptr;

    // Start, end and links from the record again.
    void ResetFromRecord();
    bool Upright() const { return rec && (rec->flags & 0x300u) == 0x100u; }
    bool LineBased() const { return rec && (rec->flags & 0x300u) != 0; }
};

// A character counted against the limit of characters shown (another player
// or a pet): its mover says so with this bit of the pass mask at each place
// update, so that painting never reads the character to learn it.
constexpr uint32_t kSceneCountedCharacter = 16;

// A moving object of the world in the tree.
class KSceneNode : public KSceneEntry {
public:
    int x = 0, y = 0;
    int type = 0;   // 3 ground object, 6 character, 9 missile
    int index = 0;
    void* object = nullptr;
    uint32_t passMask = 0;  // bit 1, 2, 4: passes drawn; 8: carries a light;
                            // kSceneCountedCharacter: see there
    int px = 0, py = 0;     // position before the last move
    uint32_t moveTime = 0;
    int poolIndex = 0;
    int inTree = 0;  // 0 out, 1 in the tree, 2 waiting for a rebuild
    // The painting's place of the node in the frame numbered drawFrame
    // (worked out once a frame, read by every pass).
    int drawX = 0, drawY = 0;
    uint32_t drawFrame = 0;
    bool drawInView = false;
};

struct KBspChild {
    struct KBspNode* node = nullptr;
    KSceneEntry* list = nullptr;
};

struct KBspNode {
    KBspNode* parent = nullptr;
    KBspChild behind, front;
    int sx = 0, sy = 0, ex = 0, ey = 0;
    KScenePiece* first = nullptr;
    std::vector<KScenePiece*> more;
};

namespace scene {
// 0 behind (above the line on the screen), 1 on it, 2 in front.
int SideOfPoint(int px, int py, int ax, int ay, int bx, int by);
int DistanceFromLine(int px, int py, int ax, int ay, int bx, int by);
// Side of a segment: 0, 1, 2 as above, 3 crossing (with the crossing point).
int ClassifySegment(int x1, int y1, int x2, int y2, int ax, int ay, int bx, int by, int* ix, int* iy);
}  // namespace scene

class KSceneTree {
public:
    static constexpr int kPoolSize = 10000;

    KSceneTree();
    ~KSceneTree();
    KSceneTree(const KSceneTree&) = delete;
    KSceneTree& operator=(const KSceneTree&) = delete;

    // Pool of moving-object nodes (index 0 never given), made at the first
    // take: a tree that never holds a moving object (the program's scene
    // before the world starts) costs no pool.  Nodes given back are taken
    // again first, newest first, then the never-used ones in index order.
    KSceneNode* TakeNode();
    void GiveNode(KSceneNode* n);
    int FreeNodes() const { return static_cast<int>(m_Free.size()) + (kPoolSize - m_NextUnused); }

    void InsertDynamic(KSceneNode* n);
    void RemoveDynamic(KSceneNode* n);
    // Moves a node to (x, y): the same place in the drawing order as taking
    // it out and inserting it again, found near its old place when it stays
    // in a list that holds no scenery (such a list is sorted by y).
    void MoveDynamic(KSceneNode* n, int x, int y);

    // Rebuilds from the scenery of the grid regions around a focus point.
    struct RegionScenery {
        const map::KSceneryHeader* header;
        std::vector<KScenePiece*>* pieces;
        std::vector<map::KSceneryRecord>* records;
    };
    void Rebuild(const std::vector<RegionScenery>& regions, int focusX, int focusY);
    // Full: empties everything (dynamic nodes are dropped from the tree but
    // stay with their owners).  Both forms walk the lists, so the scenery
    // pieces in the tree must still exist.  Keep: the dynamic nodes wait in the pending
    // list and go back in at the next rebuild.
    void Clear(bool keepDynamic);
    void InsertPending();

    // Back to front: behind child, splitter pieces, front child; a list entry
    // after its behind list and before its front list.  The visitor is
    // called directly (no wrapper per entry).
    template <class Visit>
    void SortedWalk(Visit&& visit) const {
        WalkNode(Root(), visit, true);
    }
    // Only the moving objects, in the same order.
    template <class Visit>
    void PlainWalk(Visit&& visit) const {
        auto moving = [&visit](KSceneEntry* e) {
            if (e->kind == 1) visit(static_cast<KSceneNode*>(e));
        };
        WalkNode(Root(), moving, false);
    }
    const std::vector<map::KSceneryRecord*>& HighList() const { return m_High; }
    // Another number whenever a moving object is put in, taken out, moved
    // or changed (Touch) and whenever the tree is emptied or rebuilt: a list
    // of the moving objects made while it stays the same is still the walk's.
    uint64_t Changes() const { return m_nChanges; }
    void Touch() { ++m_nChanges; }
    KBspNode* Root() const { return m_pRoot ? m_pRoot : const_cast<KBspNode*>(&m_Embedded); }
    int PendingCount() const { return static_cast<int>(m_Pending.size()); }

private:
    KSceneEntry** LeafList(int x, int y);
    void Link(KSceneEntry** head, KSceneEntry* before, KSceneEntry* n);
    void InsertPoint(KSceneEntry** head, KSceneEntry* n, int x, int y);
    void InsertLine(KSceneEntry** head, KScenePiece* p);
    void InsertWall(KScenePiece* p);
    void InsertWallAt(KBspNode* node, KScenePiece* p);
    KBspChild* Descend(KBspNode* node, int side);
    void DeleteNodes(KBspNode* n);
    void CollectDynamic(KSceneEntry* list);
    template <class Visit>
    static void WalkList(const KSceneEntry* e, Visit& visit) {
        for (; e; e = e->next) {
            if (e->behind) WalkList(e->behind, visit);
            visit(const_cast<KSceneEntry*>(e));
            if (e->front) WalkList(e->front, visit);
        }
    }
    template <class Visit>
    static void WalkChild(const KBspChild& c, Visit& visit, bool splitters) {
        if (c.node) WalkNode(c.node, visit, splitters);
        else WalkList(c.list, visit);
    }
    template <class Visit>
    static void WalkNode(const KBspNode* n, Visit& visit, bool splitters) {
        WalkChild(n->behind, visit, splitters);
        if (n->behind.node && n->behind.list) WalkList(n->behind.list, visit);
        if (splitters) {
            if (n->first) visit(n->first);
            for (KScenePiece* p : n->more) visit(p);
        }
        if (n->front.node && n->front.list) WalkList(n->front.list, visit);
        WalkChild(n->front, visit, splitters);
    }
    KScenePiece* NewCopy(const KScenePiece& from);

    KBspNode* m_pRoot = nullptr;
    KBspNode m_Embedded;
    std::vector<KSceneNode*> m_Pending;
    // Lists that hold scenery pieces (until the next clear).
    std::unordered_set<const KSceneEntry* const*> m_SceneryLists;
    std::vector<map::KSceneryRecord*> m_High;
    std::vector<std::unique_ptr<KScenePiece>> m_Copies;
    std::unique_ptr<KSceneNode[]> m_Pool;  // null until the first take
    std::vector<int> m_Free;               // given back, taken from the back
    int m_NextUnused = 1;                  // never taken: m_NextUnused..kPoolSize-1
    uint64_t m_nChanges = 0;
};
