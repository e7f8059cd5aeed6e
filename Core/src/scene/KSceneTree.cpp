/*
 * Keeps the scenery and the moving objects in drawing order. Wall pieces partition the plane into
 * a binary tree, and each side without a further node has a list sorted by y, in which upright
 * pieces can carry sub-lists of their own behind and in front. Rebuild clears the tree and places
 * walls, lines, points and then the waiting moving objects; between rebuilds only moving objects
 * are inserted, moved and removed. The tree owns its nodes, the pool of moving objects and the
 * copies made by splitting walls, while the other pieces belong to the regions. Changes raise
 * m_nChanges.
 */
#include "scene/KSceneTree.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/KDebug.h"

namespace {

// Deeper partitions and sub-lists than this are not made: scenery that
// would go deeper is drawn from the list it reached (points and lines) or
// not at all (walls).  Keeps every walk's recursion bounded on any input.
constexpr int kMaxDepth = 200;

// States of a moving object's inTree: linked nowhere, linked in a list, or waiting in m_Pending
// for InsertPending.
enum { DYN_NONE = 0, DYN_TREE = 1, DYN_PENDING = 2 };

// Twice the signed area of the triangle P, A, B. With A left of B, a point with larger y gives a
// positive value: P (5, 5) against (0, 0)-(10, 0) gives 50, P (5, -5) gives -50.
int64_t Cross(int px, int py, int ax, int ay, int bx, int by) {
    return (int64_t{ax} - px) * (int64_t{by} - py) - (int64_t{ay} - py) * (int64_t{bx} - px);
}

int EntryY(const KSceneEntry* e) {
    if (e->kind == 1) return static_cast<const KSceneNode*>(e)->y;
    return static_cast<const KScenePiece*>(e)->sy;
}

// A null `before` appends at the end. The entry also records its list head, so that it can later
// be unlinked from the front without searching for its list.
void LinkBefore(KSceneEntry** head, KSceneEntry* before, KSceneEntry* n) {
    n->head = head;
    n->next = before;
    if (before) {
        n->prev = before->prev;
        before->prev = n;
    } else {
        KSceneEntry* last = *head;
        while (last && last->next) last = last->next;
        n->prev = last;
    }
    if (n->prev) n->prev->next = n;
    else *head = n;
}

}  // namespace

namespace scene {

// Answers 0 for behind (smaller y), 1 for on the line and 2 for in front. The line runs on past
// both its ends.
int SideOfPoint(int px, int py, int ax, int ay, int bx, int by) {
    auto near = [&](int qx, int qy) {
        const int64_t dx = int64_t{qx} - px, dy = int64_t{qy} - py;
        // A square of at most 10 means at most 3 units on each axis, so a point touching an end
        // counts as on the line.
        return dx * dx <= 10 && dy * dy <= 10;
    };
    if (near(ax, ay) || near(bx, by)) return 1;
    // Ordering the ends by x makes the sign of the product independent of the direction in which
    // the line was given.
    if (ax > bx) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    const int64_t c = Cross(px, py, ax, ay, bx, by);
    if (c >= -10 && c <= 10) return 1;
    return c < 0 ? 0 : 2;
}

// The cross product divided by the length, cut to whole units. A line of no length is treated as a
// point, which also avoids dividing by zero.
int DistanceFromLine(int px, int py, int ax, int ay, int bx, int by) {
    const double len = std::hypot(double(bx) - ax, double(by) - ay);
    if (len <= 0) return static_cast<int>(std::hypot(double(px) - ax, double(py) - ay));
    return static_cast<int>(std::fabs(static_cast<double>(Cross(px, py, ax, ay, bx, by))) / len);
}

// Answers 0, 1 or 2 as SideOfPoint does, or 3 when the ends lie on opposite sides. If one end is
// on the line, the other end decides, so a piece that only touches a line is not split. ix and iy
// are written only for 3.
int ClassifySegment(int x1, int y1, int x2, int y2, int ax, int ay, int bx, int by, int* ix, int* iy) {
    const int s1 = SideOfPoint(x1, y1, ax, ay, bx, by);
    const int s2 = SideOfPoint(x2, y2, ax, ay, bx, by);
    if (s1 == s2) return s1;
    if (s1 == 1) return s2;
    if (s2 == 1) return s1;
    // Crossing: the intersection of the two lines, relative to P1.
    const double rx = double(x2) - x1, ry = double(y2) - y1;
    const double sx = double(bx) - ax, sy = double(by) - ay;
    const double den = rx * sy - ry * sx;
    double t = 0;
    // For (0, 0)-(10, 10) against (0, 5)-(10, 5), den is -100 and t is -50 / -100 = 0.5, which
    // puts the crossing at (5, 5).
    if (den != 0) t = ((double(ax) - x1) * sy - (double(ay) - y1) * sx) / den;
    if (ix) *ix = x1 + static_cast<int>(rx * t);
    if (iy) *iy = y1 + static_cast<int>(ry * t);
    return 3;
}

}  // namespace scene

// Takes the ends and keys from the record again. This undoes the shortening by InsertWallAt and
// the shared group keys set by Rebuild, so the same pieces can be placed anew each time.
void KScenePiece::ResetFromRecord() {
    next = prev = behind = front = nullptr;
    head = nullptr;
    split = false;
    wall = false;
    if (!rec) return;
    sx = rec->draw.x;
    sy = rec->draw.y;
    ex = rec->endX;
    ey = rec->endY;
    key1 = rec->key1;
    key2 = rec->key2;
}

KSceneTree::KSceneTree() = default;

KSceneTree::~KSceneTree() {
    // Only the partition's own nodes go: the lists may name scenery pieces
    // whose regions are gone already, so they are not walked.
    std::vector<KBspNode*> stack;
    if (m_pRoot) stack.push_back(m_pRoot);
    // m_Embedded is a member, so only its children are deleted here, not the node itself.
    for (KBspChild* c : {&m_Embedded.behind, &m_Embedded.front})
        if (c->node) stack.push_back(c->node);
    while (!stack.empty()) {
        KBspNode* n = stack.back();
        stack.pop_back();
        if (n->behind.node) stack.push_back(n->behind.node);
        if (n->front.node) stack.push_back(n->front.node);
        delete n;
    }
}

// Reuses a returned index first, then one never used; null when the pool is used up, which the
// caller has to expect. The pool is allocated once, at the first request, so node addresses stay
// valid.
KSceneNode* KSceneTree::TakeNode() {
    int i = 0;
    if (!m_Free.empty()) {
        i = m_Free.back();
        m_Free.pop_back();
    } else if (m_NextUnused < kPoolSize) {
        i = m_NextUnused++;
    } else {
        return nullptr;
    }
    if (!m_Pool) m_Pool.reset(new KSceneNode[kPoolSize]);
    KSceneNode* n = &m_Pool[i];
    *n = KSceneNode{};
    n->poolIndex = i;
    n->kind = 1;
    return n;
}

// Ignores a node that does not sit at its own index in this pool. It is unlinked before its index
// becomes free, otherwise a list would still run through a node handed out again.
void KSceneTree::GiveNode(KSceneNode* n) {
    if (!n || !m_Pool || n->poolIndex <= 0 || n->poolIndex >= kPoolSize || n != &m_Pool[n->poolIndex]) return;
    RemoveDynamic(n);
    n->object = nullptr;
    n->passMask = 0;
    m_Free.push_back(n->poolIndex);
}

// A point on the line (side 1) goes to the front, together with side 2.
KBspChild* KSceneTree::Descend(KBspNode* node, int side) { return side == 0 ? &node->behind : &node->front; }

// Follows the partition down to the list for a point. A child that has a node is always entered,
// up to the depth limit, so a list beside such a node is not reached.
KSceneEntry** KSceneTree::LeafList(int x, int y) {
    KBspNode* node = Root();
    for (int depth = 0;; ++depth) {
        KBspChild* c = Descend(node, scene::SideOfPoint(x, y, node->sx, node->sy, node->ex, node->ey));
        if (c->node && depth < kMaxDepth) {
            node = c->node;
            continue;
        }
        return &c->list;
    }
}

void KSceneTree::InsertDynamic(KSceneNode* n) {
    if (!n || n->inTree) return;
    ++m_nChanges;
    InsertPoint(LeafList(n->x, n->y), n, n->x, n->y);
    n->inTree = DYN_TREE;
}

// Also links an object that was waiting or not linked at all, through the remove and insert
// branch.
void KSceneTree::MoveDynamic(KSceneNode* n, int x, int y) {
    if (!n) return;
    ++m_nChanges;
    // The short way needs the object to stay in the same list, with no scenery in it. With scenery
    // there, a new position may belong in a piece's sub-list, which only InsertPoint finds out.
    if (n->inTree != DYN_TREE || n->head != LeafList(x, y) || m_SceneryLists.count(n->head)) {
        RemoveDynamic(n);
        n->x = x;
        n->y = y;
        InsertDynamic(n);
        return;
    }
    // Only moving objects here, sorted by y, one of equal y after those
    // there: the new place is between the last entry at or above y and the
    // first below it.
    const int oldY = n->y;
    n->x = x;
    n->y = y;
    KSceneEntry* after = nullptr;   // link after this one...
    KSceneEntry* before = nullptr;  // ...or before this one
    if (y >= oldY) {
        // With y values 10, 20, 30, 30, 40 and the 20 moving to 30, the walk stops at the second
        // 30 and links after it. If no neighbour is passed, the order still holds and only the
        // position changes.
        for (KSceneEntry* e = n->next; e && EntryY(e) <= y; e = e->next) after = e;
        if (!after) return;
    } else {
        for (KSceneEntry* e = n->prev; e && EntryY(e) > y; e = e->prev) before = e;
        if (!before) return;
    }
    KSceneEntry** head = n->head;
    // Unlinked before it is linked again, so that the neighbours read below no longer include the
    // object itself.
    if (n->prev) n->prev->next = n->next;
    else *head = n->next;
    if (n->next) n->next->prev = n->prev;
    if (after) {
        n->prev = after;
        n->next = after->next;
        if (after->next) after->next->prev = n;
        after->next = n;
    } else {
        n->next = before;
        n->prev = before->prev;
        if (before->prev) before->prev->next = n;
        else *head = n;
        before->prev = n;
    }
}

// Notes each list that has received scenery, which keeps MoveDynamic from taking its short way
// there. The note stays until Clear.
void KSceneTree::Link(KSceneEntry** head, KSceneEntry* before, KSceneEntry* n) {
    if (n->kind == 0) m_SceneryLists.insert(head);
    LinkBefore(head, before, n);
}

// Handles linked, waiting and unlinked objects alike and leaves the object ready for
// InsertDynamic.
void KSceneTree::RemoveDynamic(KSceneNode* n) {
    if (!n) return;
    ++m_nChanges;
    if (n->inTree == DYN_PENDING) {
        auto it = std::find(m_Pending.begin(), m_Pending.end(), n);
        if (it != m_Pending.end()) m_Pending.erase(it);
    } else if (n->inTree == DYN_TREE) {
        if (n->prev) n->prev->next = n->next;
        else if (n->head) *n->head = n->next;
        if (n->next) n->next->prev = n->prev;
    }
    n->next = n->prev = nullptr;
    n->head = nullptr;
    n->inTree = DYN_NONE;
}

// Looks in the list for an upright piece that catches the point and goes on in that piece's
// sub-list; when none does, the point is placed by y. Past the depth limit nothing catches, so the
// loop ends.
void KSceneTree::InsertPoint(KSceneEntry** head, KSceneEntry* n, int x, int y) {
    for (int depth = 0;; ++depth) {
        if (!*head) {
            Link(head, nullptr, n);
            return;
        }
        KScenePiece* caught = nullptr;
        int side = 0;
        if (depth < kMaxDepth) {
            for (KSceneEntry* e = *head; e; e = e->next) {
                if (e->kind != 0) continue;
                auto* p = static_cast<KScenePiece*>(e);
                if (!p->Upright()) continue;
                const int s = scene::SideOfPoint(x, y, p->sx, p->sy, p->ex, p->ey);
                const int minx = std::min(p->sx, p->ex), maxx = std::max(p->sx, p->ex);
                const int miny = std::min(p->sy, p->ey), maxy = std::max(p->sy, p->ey);
                // For a piece from (100, 200) to (160, 230), x must be 88 to 172. A point on or in
                // front of it is caught for y 197 to 358, a point behind it only for y 200 to 230.
                if (!(int64_t{minx} - 13 < x && x < int64_t{maxx} + 13)) continue;
                const bool in = s != 0 ? (int64_t{y} >= int64_t{miny} - 3 && int64_t{y} <= int64_t{maxy} + 128)
                                       : (y >= miny && y <= maxy);
                if (!in) continue;
                caught = p;
                side = s;
                // The first piece that has the point behind it ends the search; otherwise the last
                // one that catches wins.
                if (s == 0) break;
            }
        }
        if (caught) {
            // Here a point on the line goes behind, unlike in Descend.
            head = side == 2 ? &caught->front : &caught->behind;
            continue;
        }
        KSceneEntry* before = nullptr;
        for (KSceneEntry* e = *head; e; e = e->next) {
            bool inFront;
            if (e->kind == 0 && static_cast<KScenePiece*>(e)->LineBased()) {
                auto* p = static_cast<KScenePiece*>(e);
                // The point comes before a line only when it is above both ends: against ends at
                // 200 and 230, y 190 goes before it and y 215 after it.
                inFront = y < p->sy && y < p->ey;
            } else {
                inFront = y < EntryY(e);
            }
            if (inFront) {
                before = e;
                break;
            }
        }
        Link(head, before, n);
        return;
    }
}

// A line whose two ends both fit in the box of a piece already there, widened by 7 units in x,
// goes into that piece's sub-list. Rebuild inserts the longest lines first, so that they are there
// to take in the shorter ones.
void KSceneTree::InsertLine(KSceneEntry** head, KScenePiece* p) {
    for (int depth = 0;; ++depth) {
        if (!*head) {
            Link(head, nullptr, p);
            return;
        }
        KScenePiece* host = nullptr;
        if (depth < kMaxDepth) {
            for (KSceneEntry* e = *head; e; e = e->next) {
                if (e->kind != 0) continue;
                auto* q = static_cast<KScenePiece*>(e);
                const int64_t minx = int64_t{std::min(q->sx, q->ex)} - 7, maxx = int64_t{std::max(q->sx, q->ex)} + 7;
                const int miny = std::min(q->sy, q->ey), maxy = std::max(q->sy, q->ey);
                auto inside = [&](int x, int y) { return x >= minx && x <= maxx && y >= miny && y <= maxy; };
                if (inside(p->sx, p->sy) && inside(p->ex, p->ey)) {
                    host = q;
                    break;
                }
            }
        }
        if (host) {
            const int d1 = scene::DistanceFromLine(p->sx, p->sy, host->sx, host->sy, host->ex, host->ey);
            const int d2 = scene::DistanceFromLine(p->ex, p->ey, host->sx, host->sy, host->ex, host->ey);
            // The end farther from the host decides the side, because the nearer one may lie on
            // the host's line and say nothing.
            const int fx = d1 > d2 ? p->sx : p->ex, fy = d1 > d2 ? p->sy : p->ey;
            const int s = scene::SideOfPoint(fx, fy, host->sx, host->sy, host->ex, host->ey);
            head = s == 2 ? &host->front : &host->behind;
            continue;
        }
        const int top = std::min(p->sy, p->ey);
        KSceneEntry* before = nullptr;
        for (KSceneEntry* e = *head; e; e = e->next) {
            if (e->kind != 0) continue;
            auto* q = static_cast<KScenePiece*>(e);
            // Goes before the first piece that has both ends below the line's upper end; moving
            // objects are passed over.
            if (top < q->sy && top < q->ey) {
                before = e;
                break;
            }
        }
        Link(head, before, p);
        return;
    }
}

// Shares the record and image of the original. The caller must set the ends, and the copy lives in
// m_Copies until Clear.
KScenePiece* KSceneTree::NewCopy(const KScenePiece& from) {
    auto c = std::make_unique<KScenePiece>();
    c->kind = 0;
    c->rec = from.rec;
    c->key1 = from.key1;
    c->key2 = from.key2;
    c->imageId = from.imageId;
    c->pos = from.pos;
    c->copy = true;
    c->split = true;
    KScenePiece* raw = c.get();
    m_Copies.push_back(std::move(c));
    return raw;
}

namespace {

// The first piece sets the node's line, kept left to right. Later pieces on the same line only
// stretch it: a node from x 100 to 200 that gets a piece from 180 to 260 then reaches to 260.
void AddSplitter(KBspNode* node, KScenePiece* p) {
    p->wall = true;
    if (!node->first) {
        node->first = p;
        node->sx = p->sx, node->sy = p->sy, node->ex = p->ex, node->ey = p->ey;
        if (node->sx > node->ex) {
            std::swap(node->sx, node->ex);
            std::swap(node->sy, node->ey);
        }
        return;
    }
    node->more.push_back(p);
    for (int k = 0; k < 2; ++k) {
        const int x = k ? p->ex : p->sx, y = k ? p->ey : p->sy;
        if (x < node->sx) node->sx = x, node->sy = y;
        if (x > node->ex) node->ex = x, node->ey = y;
    }
}

}  // namespace

// A wall with no extent in x is left out of the tree. The first wall placed becomes the root, so
// the order of calls shapes the tree.
void KSceneTree::InsertWall(KScenePiece* p) {
    if (p->sx == p->ex) return;
    if (!m_pRoot) {
        m_pRoot = new KBspNode;
        AddSplitter(m_pRoot, p);
        return;
    }
    InsertWallAt(m_pRoot, p);
}

// Works from a list of jobs instead of recursing, since each split adds a second piece to place.
void KSceneTree::InsertWallAt(KBspNode* start, KScenePiece* first) {
    // Pieces still to place, each with the node it goes to next.
    struct Job {
        KBspNode* node;
        KScenePiece* piece;
        int depth;
    };
    std::vector<Job> jobs{{start, first, 0}};
    auto goTo = [&](KBspNode* node, int side, KScenePiece* p, int depth) {
        if (p->sx == p->ex) return;  // nothing to split by
        KBspChild* c = Descend(node, side);
        if (c->node) {
            // Beyond the depth limit the piece is dropped and so gets no place in the tree.
            if (depth + 1 < kMaxDepth) jobs.push_back({c->node, p, depth + 1});
            return;
        }
        auto* n = new KBspNode;
        n->parent = node;
        AddSplitter(n, p);
        c->node = n;
    };
    while (!jobs.empty()) {
        Job j = jobs.back();
        jobs.pop_back();
        KBspNode* node = j.node;
        KScenePiece* p = j.piece;
        // Comparing the floats exactly works because Rebuild has given the pieces of one group the
        // same keys. It keeps a group together even where the geometry is slightly off.
        if (node->first && p->key1 == node->first->key1 && p->key2 == node->first->key2) {
            AddSplitter(node, p);
            continue;
        }
        int ix = 0, iy = 0;
        const int s = scene::ClassifySegment(p->sx, p->sy, p->ex, p->ey, node->sx, node->sy, node->ex, node->ey, &ix, &iy);
        if (s == 1) {
            AddSplitter(node, p);
            continue;
        }
        if (s == 0 || s == 2) {
            goTo(node, s, p, j.depth);
            continue;
        }
        const int startSide = scene::SideOfPoint(p->sx, p->sy, node->sx, node->sy, node->ex, node->ey);
        const int mine = startSide == 2 ? 2 : 0;
        // The crossing, cut to whole units, falls on an end in x, so a split would leave a half
        // without width. The whole piece goes to the side of its start.
        if (ix == p->sx || ix == p->ex) {
            goTo(node, mine, p, j.depth);
            continue;
        }
        KScenePiece* c = NewCopy(*p);
        // The copy takes the far part before the original is shortened. A piece (0, 0)-(100, 100)
        // crossed at (40, 40) keeps (0, 0)-(40, 40), and the copy gets (40, 40)-(100, 100) on the
        // other side.
        c->sx = ix, c->sy = iy, c->ex = p->ex, c->ey = p->ey;
        p->ex = ix, p->ey = iy;
        p->split = true;
        goTo(node, mine, p, j.depth);
        goTo(node, mine == 2 ? 0 : 2, c, j.depth);
    }
}

// Empties a list and its sub-lists: moving objects go to m_Pending, pieces lose their links. It
// reads and writes the pieces, so they must still exist.
void KSceneTree::CollectDynamic(KSceneEntry* list) {
    std::vector<KSceneEntry*> stack;
    if (list) stack.push_back(list);
    while (!stack.empty()) {
        KSceneEntry* e = stack.back();
        stack.pop_back();
        while (e) {
            // Read first, because the links of the entry are cleared below.
            KSceneEntry* next = e->next;
            if (e->behind) stack.push_back(e->behind);
            if (e->front) stack.push_back(e->front);
            if (e->kind == 1) {
                auto* n = static_cast<KSceneNode*>(e);
                n->next = n->prev = nullptr;
                n->head = nullptr;
                n->inTree = DYN_PENDING;
                m_Pending.push_back(n);
            } else {
                e->next = e->prev = e->behind = e->front = nullptr;
                e->head = nullptr;
            }
            e = next;
        }
    }
}

void KSceneTree::DeleteNodes(KBspNode* root) {
    std::vector<KBspNode*> stack;
    if (root) stack.push_back(root);
    while (!stack.empty()) {
        KBspNode* n = stack.back();
        stack.pop_back();
        CollectDynamic(n->behind.list);
        CollectDynamic(n->front.list);
        if (n->behind.node) stack.push_back(n->behind.node);
        if (n->front.node) stack.push_back(n->front.node);
        // m_Embedded is part of the tree object; it is only emptied, never deleted.
        if (n != &m_Embedded) delete n;
    }
}

// With keepDynamic the moving objects stay in m_Pending for a later InsertPending. Without it they
// are only marked as unlinked; their pool nodes stay taken until GiveNode.
void KSceneTree::Clear(bool keepDynamic) {
    ++m_nChanges;
    DeleteNodes(m_pRoot);
    m_pRoot = nullptr;
    DeleteNodes(&m_Embedded);
    m_Embedded.behind = KBspChild{};
    m_Embedded.front = KBspChild{};
    m_Copies.clear();
    m_High.clear();
    m_SceneryLists.clear();
    if (!keepDynamic) {
        for (KSceneNode* n : m_Pending) n->inTree = DYN_NONE;
        m_Pending.clear();
    }
}

void KSceneTree::InsertPending() {
    ++m_nChanges;
    std::vector<KSceneNode*> pending;
    pending.swap(m_Pending);
    for (KSceneNode* n : pending) {
        // InsertDynamic refuses an object whose state is not DYN_NONE, so the waiting mark has to
        // go first.
        n->inTree = DYN_NONE;
        InsertDynamic(n);
    }
}

// Walls must come first, because a node made later would hide the list already filled on that
// side. Points follow the lines, so that they can be caught by upright pieces already in place.
// The regions' pieces from the last build must still be alive when this starts, since Clear walks
// them.
void KSceneTree::Rebuild(const std::vector<RegionScenery>& regions, int focusX, int focusY) {
    Clear(true);
    // Within the scenery's coordinate range, so that no product overflows.
    const int64_t lim = map::kSceneCoordLimit;
    const int fx = static_cast<int>(std::clamp<int64_t>(focusX, -lim, lim));
    const int fy = static_cast<int>(std::clamp<int64_t>(focusY, -lim, lim));
    m_Embedded.sx = fx - 1024;
    m_Embedded.sy = fy - 2048;
    m_Embedded.ex = fx + 1024;
    m_Embedded.ey = fy - 2048;

    std::vector<KScenePiece*> points, lines, walls;
    for (const RegionScenery& r : regions) {
        if (!r.header || !r.pieces || !r.records) continue;
        std::vector<KScenePiece*>& ps = *r.pieces;
        for (KScenePiece* p : ps) p->ResetFromRecord();
        const size_t np = r.header->points, nl = r.header->lines, nw = r.header->walls;
        for (size_t i = 0; i < ps.size(); ++i) {
            // Pieces lie in the order points, lines, walls: with 3, 2 and 4 of them, indices 0-2,
            // 3-4 and 5-8.
            if (i < np) points.push_back(ps[i]);
            else if (i < np + nl) lines.push_back(ps[i]);
            else if (i < np + nl + nw) walls.push_back(ps[i]);
        }
        const uint32_t count = static_cast<uint32_t>(r.records->size());
        const uint32_t high = std::min<uint32_t>(r.header->high, count);
        // The high records are the last ones: 10 records with 3 high give indices 9, 8, 7. The
        // stable sort below keeps that order for equal y and h.
        for (uint32_t i = count; i > count - high; --i) m_High.push_back(&(*r.records)[i - 1]);
    }
    std::stable_sort(m_High.begin(), m_High.end(), [](const map::KSceneryRecord* a, const map::KSceneryRecord* b) {
        if (a->draw.y != b->draw.y) return a->draw.y < b->draw.y;
        return a->draw.h < b->draw.h;
    });

    // Walls: groups of pieces on one line, longest group first.
    struct Group {
        float k1, k2;
        int lx, ly, rx, ry;
        int64_t len2 = 0;
        int order;
        std::vector<KScenePiece*> pieces;
    };
    std::vector<Group> groups;
    for (KScenePiece* p : walls) {
        Group* g = nullptr;
        for (auto it = groups.rbegin(); it != groups.rend(); ++it) {
            // Walls with nearly equal keys count as one line, and the newest group is tried first.
            // Each piece then takes the group's keys, on which the exact comparison in
            // InsertWallAt relies.
            if (std::fabs(it->k1 - p->key1) < 0.01f && std::fabs(it->k2 - p->key2) < 16.0f) {
                g = &*it;
                break;
            }
        }
        if (!g) {
            groups.push_back(Group{p->key1, p->key2, p->sx, p->sy, p->ex, p->ey, 0, static_cast<int>(groups.size()), {}});
            g = &groups.back();
        }
        p->key1 = g->k1;
        p->key2 = g->k2;
        auto at = std::upper_bound(g->pieces.begin(), g->pieces.end(), p,
                                   [](const KScenePiece* a, const KScenePiece* b) { return a->sx < b->sx; });
        g->pieces.insert(at, p);
        if (p->sx < g->lx) g->lx = p->sx, g->ly = p->sy;
        if (p->ex > g->rx) g->rx = p->ex, g->ry = p->ey;
    }
    for (Group& g : groups) {
        const int64_t dx = int64_t{g.lx} - g.rx, dy = int64_t{g.ly} - g.ry;
        g.len2 = dx * dx + dy * dy;
    }
    std::sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
        if (a.len2 != b.len2) return a.len2 > b.len2;
        // The order number is unique, so groups of equal length always sort the same way, the
        // later one first.
        return a.order > b.order;
    });
    for (Group& g : groups)
        for (KScenePiece* p : g.pieces) InsertWall(p);

    // Lines, longest first.
    auto len2 = [](const KScenePiece* p) {
        const int64_t dx = int64_t{p->ex} - p->sx, dy = int64_t{p->ey} - p->sy;
        return dx * dx + dy * dy;
    };
    std::stable_sort(lines.begin(), lines.end(),
                     [&](const KScenePiece* a, const KScenePiece* b) { return len2(a) > len2(b); });
    for (KScenePiece* p : lines) {
        KBspNode* node = Root();
        for (int depth = 0;; ++depth) {
            const int d1 = scene::DistanceFromLine(p->sx, p->sy, node->sx, node->sy, node->ex, node->ey);
            const int d2 = scene::DistanceFromLine(p->ex, p->ey, node->sx, node->sy, node->ex, node->ey);
            // As in InsertLine, the end farther from the node's line picks the side.
            const int fx = d1 > d2 ? p->sx : p->ex, fy = d1 > d2 ? p->sy : p->ey;
            const int s = scene::SideOfPoint(fx, fy, node->sx, node->sy, node->ex, node->ey);
            KBspChild* c = Descend(node, s);
            if (c->node && depth < kMaxDepth) {
                node = c->node;
                continue;
            }
            InsertLine(&c->list, p);
            break;
        }
    }
    // The same descent as LeafList, so scenery points and moving objects at one place start from
    // the same list.
    for (KScenePiece* p : points) {
        KBspNode* node = Root();
        for (int depth = 0;; ++depth) {
            const int s = scene::SideOfPoint(p->sx, p->sy, node->sx, node->sy, node->ex, node->ey);
            KBspChild* c = Descend(node, s);
            if (c->node && depth < kMaxDepth) {
                node = c->node;
                continue;
            }
            InsertPoint(&c->list, p, p->sx, p->sy);
            break;
        }
    }
    // Last, so that the moving objects find the finished partition and its pieces; they are placed
    // by their current positions.
    InsertPending();
}

