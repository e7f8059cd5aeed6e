/*
 * Runs fixed sequences of calls against the engine's containers and compares their contents,
 * counts and refusals, with a random run against a simple model for the slot finder. In the index
 * lists 0 is both the ring's head and the answer for "none", so usable indexes start at 1 and a
 * table of n slots holds n - 1 entries. The pointer list and the sort tree link nodes that the
 * tests themselves own, while the hash table and the sort list keep copies. Each test builds its
 * own containers, so the tests can run in any order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/KFindBinTree.h"
#include "engine/KHashTable.h"
#include "engine/KIndexList.h"
#include "engine/KLinkArray.h"
#include "engine/KList.h"
#include "engine/KSortBinTree.h"
#include "engine/KSortList.h"
#include "engine/KStrList.h"

namespace {

// Starts at the head index 0 and follows the links until they lead back to 0. The size check stops
// the walk on a broken ring: with 8 slots it ends after at most 9 entries, and the comparison
// fails instead of hanging.
std::vector<int> Forward(const KLinkArray& a) {
    std::vector<int> v;
    for (int i = a.GetNext(0); i && v.size() <= size_t(a.GetSize()); i = a.GetNext(i)) v.push_back(i);
    return v;
}

// The same walk over the other set of links. Comparing it with Forward shows a removal that mended
// one direction but not the other.
std::vector<int> Backward(const KLinkArray& a) {
    std::vector<int> v;
    for (int i = a.GetPrev(0); i && v.size() <= size_t(a.GetSize()); i = a.GetPrev(i)) v.push_back(i);
    return v;
}

TEST(LinkArrayTest, InsertRemoveAndBadIndexes) {
    KLinkArray a;
    EXPECT_EQ(a.GetNext(0), 0);  // no slots: every index is out of range
    a.Insert(1);
    EXPECT_EQ(a.GetCount(), 0);
    ASSERT_TRUE(a.Init(8));
    a.Insert(3);
    a.Insert(5);
    // Insert links at the front, so 3 then 5 reads 5, 3, and the head's previous index is the
    // oldest entry.
    EXPECT_EQ(Forward(a), (std::vector<int>{5, 3}));
    EXPECT_EQ(a.GetPrev(0), 3);
    EXPECT_EQ(a.GetCount(), 2);

    // Already present (also as the only element), 0, size and negatives: ignored.
    for (int bad : {5, 3, 0, 8, 9, -1}) a.Insert(bad);
    EXPECT_EQ(Forward(a), (std::vector<int>{5, 3}));
    EXPECT_EQ(a.GetCount(), 2);

    a.Remove(3);
    EXPECT_EQ(Forward(a), (std::vector<int>{5}));
    EXPECT_EQ(a.GetPrev(0), 5);
    // A lone element has the head index 0 on both sides, so its presence cannot be told from a
    // non-zero neighbour. Linking it twice would raise the count to 2.
    a.Insert(5);  // the only element
    EXPECT_EQ(a.GetCount(), 1);
    for (int bad : {3, 0, 8, -2, 100}) a.Remove(bad);
    EXPECT_EQ(a.GetCount(), 1);
    a.Remove(5);
    EXPECT_EQ(a.GetCount(), 0);
    EXPECT_EQ(a.GetNext(0), 0);
    EXPECT_EQ(a.GetPrev(0), 0);
    // Init(8) allows indexes 0 to 7. Reading outside that range gives 0, the same as the end of
    // the list, so a walk from a bad index simply stops.
    EXPECT_EQ(a.GetNext(-1), 0);
    EXPECT_EQ(a.GetNext(8), 0);

    // Middle removal keeps both directions consistent.
    for (int i : {1, 2, 3, 4}) a.Insert(i);
    a.Remove(3);
    // Front insertion of 1 to 4 gives 4, 3, 2, 1. Taking out 3 must join 4 and 2 in both
    // directions.
    EXPECT_EQ(Forward(a), (std::vector<int>{4, 2, 1}));
    EXPECT_EQ(Backward(a), (std::vector<int>{1, 2, 4}));
}

TEST(LinkArrayTest, InsertAllRemoveAllAndReinit) {
    KLinkArray a;
    ASSERT_TRUE(a.Init(5));
    // Links 1 to 4 in ascending order, the reverse of what four Insert calls in that order would
    // leave. Index 0 stays out because it is the head.
    a.InsertAll();
    EXPECT_EQ(Forward(a), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(Backward(a), (std::vector<int>{4, 3, 2, 1}));
    EXPECT_EQ(a.GetCount(), 4);
    a.Remove(2);
    a.InsertAll();  // not all linked: relinked in ascending order
    EXPECT_EQ(Forward(a), (std::vector<int>{1, 2, 3, 4}));
    a.RemoveAll();
    EXPECT_EQ(a.GetCount(), 0);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(a.IsLinked(i), 0);
    a.Insert(2);
    EXPECT_TRUE(a.Init(5));  // same size: emptied
    EXPECT_EQ(a.GetCount(), 0);
    EXPECT_EQ(a.GetNext(0), 0);
    // A refused Init also drops the slots of the earlier one. The three calls at the end have no
    // expectation of their own: they pass by returning from an array with no slots.
    EXPECT_FALSE(a.Init(0));
    EXPECT_EQ(a.GetSize(), 0);
    a.InsertAll();
    a.RemoveAll();
    a.Clear();
}

// Use and Free move an index between a free list and a used list. Init(4) leaves 1 to 3 to hand
// out, and FindFree answers 0 when none is left.
TEST(IndexListTest, FreeAndUsedIndexes) {
    KIndexList l;
    EXPECT_EQ(l.FindFree(), 0);
    EXPECT_EQ(l.Use(1), 0);  // not initialised: out of range
    ASSERT_EQ(l.Init(4), 1);
    EXPECT_EQ(l.GetMax(), 4);
    EXPECT_EQ(l.FindFree(), 1);
    EXPECT_EQ(l.Use(1), 1);
    EXPECT_EQ(l.FindFree(), 2);
    EXPECT_EQ(l.GetCount(), 1);
    EXPECT_EQ(l.Use(3), 1);
    EXPECT_EQ(l.FindNext(0), 3);  // used list, newest first
    EXPECT_EQ(l.FindNext(3), 1);
    EXPECT_EQ(l.FindPrev(0), 1);
    EXPECT_EQ(l.Free(1), 1);
    // The free list held only 2 at this point. The freed 1 goes in front of it and is the next to
    // be handed out.
    EXPECT_EQ(l.FindFree(), 1);  // freed indexes go to the front
    EXPECT_EQ(l.GetCount(), 1);
    EXPECT_EQ(l.Use(4), 0);
    EXPECT_EQ(l.Free(-1), 0);
    EXPECT_EQ(l.FindNext(4), 0);

    // Exhaust the table.
    while (int i = l.FindFree()) l.Use(i);
    // Only 3 was in use before the loop, which then took 1 and 2. Three entries fill a table of
    // four, as 0 is reserved.
    EXPECT_EQ(l.GetCount(), 3);
    EXPECT_EQ(l.FindFree(), 0);
    l.Release();
    EXPECT_EQ(l.GetMax(), 0);
    EXPECT_EQ(l.GetCount(), 0);
}

TEST(ListTest, FrontBackAndWalks) {
    KList list;
    EXPECT_EQ(list.GetHead(), nullptr);
    EXPECT_EQ(list.RemoveHead(), nullptr);
    EXPECT_EQ(list.RemoveTail(), nullptr);
    EXPECT_EQ(list.IsEmpty(), 1);
    KNode a, b, c;
    list.AddTail(&b);
    list.AddHead(&a);
    list.AddTail(&c);
    list.AddHead(&a);  // already linked: left alone
    EXPECT_EQ(list.GetNodeCount(), 3);
    EXPECT_EQ(list.GetHead(), &a);
    EXPECT_EQ(list.GetTail(), &c);
    // Neighbours at the two ends read as null, so the head sentinel, which AddAfter accepts as a
    // position further down, does not show up in a walk.
    EXPECT_EQ(a.GetNext(), &b);
    EXPECT_EQ(c.GetNext(), nullptr);
    EXPECT_EQ(a.GetPrev(), nullptr);
    EXPECT_EQ(c.GetPrev(), &b);
    list.Remove(&b);
    // Remove clears the raw links too, which lets the same node be added again a few lines below.
    EXPECT_EQ(b.m_pNext, nullptr);
    EXPECT_EQ(b.m_pPrev, nullptr);
    EXPECT_EQ(b.GetNext(), nullptr);
    // Adding after the head sentinel is the same as adding at the front. The order is now b, a, c,
    // which the three removals confirm from both ends.
    list.AddAfter(list.GetHeadSentinel(), &b);
    EXPECT_EQ(list.GetHead(), &b);
    EXPECT_EQ(list.RemoveTail(), &c);
    EXPECT_EQ(list.RemoveHead(), &b);
    EXPECT_EQ(list.RemoveHead(), &a);
    EXPECT_EQ(list.IsEmpty(), 1);

    // Nodes still linked when the list goes are unlinked, not left dangling.
    KNode survivor;
    {
        // The node is declared outside this block and outlives the list. The list must reset the
        // node's links as it goes, or they would point into a destroyed object.
        KList scoped;
        scoped.AddHead(&survivor);
    }
    EXPECT_EQ(survivor.IsLinked(), 0);
}

TEST(ListTest, NodesDeletedThroughTheBase) {
    // Static because a local struct cannot use the automatic variables of the function around it.
    // The count reaches 3 only if deleting through KNode runs the derived destructor.
    static int destroyed = 0;
    struct Counted : KStrNode {
        ~Counted() override { ++destroyed; }
    };
    KStrList list;
    for (const char* n : {"one", "two", "two"}) {
        auto* s = new Counted;
        s->SetName(n);
        list.AddTail(s);
    }
    KStrNode* two = list.Find("two");
    ASSERT_NE(two, nullptr);
    // Find compares the whole name with regard to case, so neither "tw" nor "TWO" matches, and of
    // two equal names the one nearer the front is returned.
    EXPECT_EQ(two, list.GetHead()->GetNext());  // the first from the front
    EXPECT_EQ(list.Find("tw"), nullptr);
    EXPECT_EQ(list.Find("TWO"), nullptr);
    EXPECT_EQ(list.Find(nullptr), nullptr);
    while (KNode* n = list.RemoveHead()) delete n;
    EXPECT_EQ(destroyed, 3);

    KStrNode longName;
    std::string s(120, 'x');
    longName.SetName(s.c_str());
    EXPECT_EQ(std::strlen(longName.GetName()), 79u);
    longName.SetName(nullptr);
    EXPECT_STREQ(longName.GetName(), "");
}

TEST(HashTableTest, AddFindDeleteAndRename) {
    // Each character is weighted by its position counted from 1: 97 * 1 + 98 * 2 = 293, and 293 %
    // 256 = 37. The weights separate "abc" (bucket 78) from "acb" (bucket 77).
    EXPECT_EQ(KHashTable::Bucket("ab"), ('a' * 1 + 'b' * 2) % 256);
    // Characters count as unsigned. A signed 0xFF would be -1 and give a negative bucket.
    EXPECT_EQ(KHashTable::Bucket("\xFF"), 255);
    KHashTable t;
    KStrNode n;
    n.SetName("abc");
    t.Add(&n);
    KStrNode* f = t.Find("abc");
    ASSERT_NE(f, nullptr);
    EXPECT_NE(f, &n);  // a copy of its own
    EXPECT_STREQ(f->GetName(), "abc");
    EXPECT_EQ(n.IsLinked(), 0);
    EXPECT_EQ(t.Find("acb"), nullptr);
    t.Delete("abc");
    EXPECT_EQ(t.Find("abc"), nullptr);
    t.Delete("abc");  // nothing left: ignored
    t.Add(nullptr);
    EXPECT_EQ(t.Find(nullptr), nullptr);

    // A linked hash node moves its entry in the table on rename.
    KHashNode h;
    // A rename reaches the table only while the node is linked in some list. Add stores a copy and
    // does not link h itself, so the holder list below supplies that link; the rename then has to
    // take out "first" and put in "second".
    h.SetHashTable(&t);
    h.SetName("first");  // not linked: only the name
    EXPECT_EQ(t.Find("first"), nullptr);
    KList holder;
    holder.AddHead(&h);
    t.Add(&h);
    h.SetName("second");
    EXPECT_EQ(t.Find("first"), nullptr);
    EXPECT_NE(t.Find("second"), nullptr);
    holder.Remove(&h);
    t.Add(&n);  // left in the table: freed with it
}

// Init takes a depth and gives 2 to that power slots: depth 2 makes 4, depth 5 makes 32 and depth
// 0 a single one.
TEST(FindBinTreeTest, LowestFreeSlot) {
    KFindBinTree t;
    EXPECT_EQ(t.FindFree(), 0);  // not built
    ASSERT_EQ(t.Init(2), 1);
    for (int expect : {0, 1, 2, 3}) EXPECT_EQ(t.FindFree(), expect);
    EXPECT_EQ(t.GetCount(), 4);
    // Here 0 means "none left", although 0 is also a valid slot. A caller tells them apart by the
    // count, which stays at 4.
    EXPECT_EQ(t.FindFree(), 0);  // full
    EXPECT_EQ(t.GetCount(), 4);
    t.Remove(1);
    EXPECT_EQ(t.GetCount(), 3);
    t.Remove(1);   // already free: the counts stay right
    t.Remove(4);   // out of range
    t.Remove(-1);
    EXPECT_EQ(t.GetCount(), 3);
    EXPECT_EQ(t.FindFree(), 1);
    t.Remove(3);
    t.Remove(0);
    // Slot 3 was freed before slot 0, yet 0 comes first: the lowest number decides, not the order
    // of freeing.
    EXPECT_EQ(t.FindFree(), 0);
    EXPECT_EQ(t.FindFree(), 3);
    EXPECT_EQ(t.Init(-1), 0);
    EXPECT_EQ(t.Init(KFindBinTree::MAX_DEPTH + 1), 0);

    ASSERT_EQ(t.Init(0), 1);  // one slot
    EXPECT_EQ(t.FindFree(), 0);
    EXPECT_EQ(t.GetCount(), 1);

    // Against a model: always the lowest free slot.
    ASSERT_EQ(t.Init(5), 1);
    // Mirrors the 32 slots of the tree. The fixed seed repeats the same steps on each run, so a
    // failure can be reproduced.
    std::vector<bool> used(32, false);
    std::mt19937 rng(7);
    for (int step = 0; step < 500; ++step) {
        // Two steps in three on average take a slot, so the tree tends to fill up and the full
        // case gets its turn.
        if (rng() % 3) {
            auto it = std::find(used.begin(), used.end(), false);
            int got = t.FindFree();
            // With the model full, the returned 0 names no slot, so the count is checked instead
            // of the number.
            if (it == used.end()) {
                EXPECT_EQ(t.GetCount(), 32);
            } else {
                ASSERT_EQ(got, int(it - used.begin()));
                used[size_t(got)] = true;
            }
        } else {
            int s = int(rng() % 32);
            t.Remove(s);
            used[size_t(s)] = false;
        }
        ASSERT_EQ(t.GetCount(), int(std::count(used.begin(), used.end(), true)));
    }
}

// The comparisons cast the other node without a check, so a tree may hold nothing but IntNode
// objects.
struct IntNode : TBinTreeNode {
    explicit IntNode(int k) : key(k) {}
    int IsGreaterThan(const TBinTreeNode* o) const override { return key > static_cast<const IntNode*>(o)->key; }
    int IsEqualTo(const TBinTreeNode* o) const override { return key == static_cast<const IntNode*>(o)->key; }
    int IsLessThan(const TBinTreeNode* o) const override { return key < static_cast<const IntNode*>(o)->key; }
    int key;
};

// Visits left subtree, node, right subtree, which yields ascending keys for a sound search tree.
// One vector comparison then checks both the order and the set of keys.
void InOrder(const TBinTreeNode* n, std::vector<int>& out) {
    if (!n) return;
    InOrder(n->m_pLeft, out);
    out.push_back(static_cast<const IntNode*>(n)->key);
    InOrder(n->m_pRight, out);
}

TEST(SortBinTreeTest, InsertSearchRemove) {
    KSortBinTree t;
    IntNode k5(5);
    // Starts at 7 so that the 0 expected below must have been written by Search.
    int found = 7;
    EXPECT_EQ(t.Search(&k5, &found), nullptr);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(t.RemoveThisNode(&k5), 0);
    std::vector<std::unique_ptr<IntNode>> nodes;
    // This order puts 50 at the root and gives 40 the children 35 and 45. The search and the
    // two-child removals below depend on that shape.
    for (int k : {50, 30, 70, 20, 40, 60, 80, 35, 45}) {
        nodes.push_back(std::make_unique<IntNode>(k));
        ASSERT_EQ(t.Insert(nodes.back().get()), nodes.back().get());
    }
    IntNode dup(40);
    EXPECT_EQ(t.Insert(&dup), nullptr);
    EXPECT_EQ(t.GetCount(), 9);
    IntNode k40(40), k42(42);
    EXPECT_EQ(t.Search(&k40, &found), nodes[4].get());
    EXPECT_EQ(found, 1);
    // A miss returns the last node on the path. 42 passes 50, 30 and 40 and ends at 45, which has
    // no left child.
    TBinTreeNode* stop = t.Search(&k42, &found);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(static_cast<IntNode*>(stop)->key, 45);

    // Two children: the greatest of the left subtree takes the place.
    EXPECT_EQ(t.RemoveKeyNode(&k40), 1);
    std::vector<int> order;
    InOrder(t.GetRoot(), order);
    EXPECT_EQ(order, (std::vector<int>{20, 30, 35, 45, 50, 60, 70, 80}));
    EXPECT_EQ(t.RemoveKeyNode(&k40), 0);
    EXPECT_EQ(t.RemoveThisNode(&dup), 0);  // never in the tree
    EXPECT_EQ(t.RemoveThisNode(nullptr), 0);
    EXPECT_EQ(t.RemoveThisNode(t.GetRoot()), 1);  // the root, with two children
    order.clear();
    InOrder(t.GetRoot(), order);
    EXPECT_EQ(order, (std::vector<int>{20, 30, 35, 45, 60, 70, 80}));
    // 45, the greatest key left of the old root, has moved to the top, so its link to a parent
    // must be cleared.
    EXPECT_EQ(t.GetRoot()->m_pParent, nullptr);
    // The nodes for 40 and 50 are out already. Their removal is refused without touching the
    // count, so the loop can simply name them all.
    for (auto& n : nodes) t.RemoveThisNode(n.get());
    EXPECT_EQ(t.GetRoot(), nullptr);
    EXPECT_EQ(t.GetCount(), 0);

    // Nodes of another tree are refused.
    KSortBinTree other;
    IntNode a(1), b(2);
    other.Insert(&a);
    other.Insert(&b);
    IntNode c(3);
    t.Insert(&c);
    // b hangs below a in the other tree. Having a parent is therefore no proof of membership; the
    // node must belong to this very tree.
    EXPECT_EQ(t.RemoveThisNode(&b), 0);
    EXPECT_EQ(other.GetCount(), 2);
}

TEST(SortListTest, KeysInOrderAndFullList) {
    struct Rec {
        int32_t a;
        char name[12];
    };
    KSortList l;
    Rec r{1, "x"};
    EXPECT_EQ(l.Insert(1, &r), 0);  // not initialised
    EXPECT_EQ(l.Search(1, &r), 0);
    ASSERT_EQ(l.Init(sizeof(Rec), 3), 1);
    for (uint32_t k : {20u, 10u, 30u}) {
        Rec x{int32_t(k), "r"};
        EXPECT_EQ(l.Insert(k, &x), 1);
    }
    Rec again{99, "dup"};
    EXPECT_EQ(l.Insert(20, &again), 0);
    EXPECT_EQ(l.Insert(40, &again), 0);  // full
    // Each record must still carry its own key. Had the refused insert replaced the record under
    // 20, this would read 99.
    for (uint32_t k : {10u, 20u, 30u}) {
        Rec out{};
        EXPECT_EQ(l.Search(k, &out), 1);
        EXPECT_EQ(out.a, int32_t(k));
    }
    Rec out{};
    EXPECT_EQ(l.Search(15, &out), 0);
    EXPECT_EQ(l.Insert(5, nullptr), 0);

    // Keys compare unsigned.
    ASSERT_EQ(l.Init(sizeof(Rec), 4), 1);
    // Read as signed, 0xFFFFFFFF would be -1 and sort before 0. Four inserts fit here, so the
    // second Init has dropped the three older records.
    for (uint32_t k : {0x80000000u, 1u, 0xFFFFFFFFu, 0u}) {
        Rec x{int32_t(k & 0xFF), "u"};
        EXPECT_EQ(l.Insert(k, &x), 1);
    }
    for (uint32_t k : {0u, 1u, 0x80000000u, 0xFFFFFFFFu}) EXPECT_EQ(l.Search(k, &out), 1) << k;
    l.Free();
    EXPECT_EQ(l.Search(1, &out), 0);
    EXPECT_EQ(l.Init(0, 3), 0);
    EXPECT_EQ(l.Init(8, -1), 0);
}

}  // namespace
