#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/KCache.h"

namespace {

// Records every load and free; the resource is a heap copy of the name.
class RecordingCache : public KCache {
public:
    ~RecordingCache() override { Release(); }
    int LoadNode(KCacheNode* node) override {
        Note(std::string("load ") + node->GetName());
        if (failLoads) return 0;
        node->m_lpData = new std::string(node->GetName());
        return 1;
    }
    void FreeNode(KCacheNode* node) override {
        Note(std::string("free ") + node->GetName());
        delete static_cast<std::string*>(node->m_lpData);
        node->m_lpData = nullptr;
    }
    std::vector<std::string> Order() const {
        std::vector<std::string> v;
        for (KCacheNode* n = GetHead(); n; n = static_cast<KCacheNode*>(n->GetNext())) v.push_back(n->GetName());
        return v;
    }
    void Note(std::string line) {
        if (mirror) mirror->push_back(line);
        log.push_back(std::move(line));
    }
    std::vector<std::string> log;
    std::vector<std::string>* mirror = nullptr;  // a copy of the log that outlives the cache
    bool failLoads = false;
};

using V = std::vector<std::string>;

TEST(CacheTest, GrowsWhenEverythingIsInUse) {
    RecordingCache c;
    c.Init(2);
    c.NewNode("a");
    c.NewNode("b");
    KCacheNode* n = c.NewNode("c");
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(c.GetCapacity(), 3);
    EXPECT_EQ(c.GetFloor(), 2);
    EXPECT_EQ(c.Order(), (V{"c", "b", "a"}));
    EXPECT_EQ(c.log, (V{"load a", "load b", "load c"}));
    EXPECT_EQ(*static_cast<std::string*>(n->m_lpData), "c");
}

TEST(CacheTest, ReusesTheLeastRecentlyUsedAfterPrepare) {
    RecordingCache c;
    c.Init(2);
    c.NewNode("a");
    c.NewNode("b");
    c.Prepare();  // capacity equals the floor: nothing freed, marks cleared
    EXPECT_EQ(c.log, (V{"load a", "load b"}));
    KCacheNode* a = c.GetHead()->GetNext() ? static_cast<KCacheNode*>(c.GetHead()->GetNext()) : nullptr;
    ASSERT_NE(a, nullptr);
    KCacheNode* n = c.NewNode("c");
    EXPECT_EQ(n, a);  // the same node, renamed
    EXPECT_STREQ(n->GetName(), "c");
    EXPECT_EQ(c.GetCapacity(), 2);
    EXPECT_EQ(c.Order(), (V{"c", "b"}));
    EXPECT_EQ(c.log, (V{"load a", "load b", "free a", "load c"}));
    EXPECT_EQ(*static_cast<std::string*>(n->m_lpData), "c");
}

TEST(CacheTest, NewNodeAndGetNodeOrder) {
    RecordingCache c;
    KCacheNode* a = c.NewNode("a");
    c.NewNode("b");
    c.Prepare();
    EXPECT_EQ(c.NewNode("a"), a);  // found: not moved, not marked, not loaded
    EXPECT_EQ(c.Order(), (V{"b", "a"}));
    EXPECT_EQ(a->m_nUsed, 0);
    EXPECT_EQ(c.GetNode("a", a), a);  // hint of that name: to the front, marked
    EXPECT_EQ(c.Order(), (V{"a", "b"}));
    EXPECT_EQ(a->m_nUsed, 1);
    KCacheNode* upper = c.GetNode("A", a);  // case counts: a new node
    EXPECT_NE(upper, a);
    EXPECT_EQ(c.Order(), (V{"A", "a", "b"}));
    EXPECT_EQ(c.GetNode("b", nullptr), c.GetTail());  // no hint: NewNode, not moved
    EXPECT_EQ(c.log.size(), 3u);
}

TEST(CacheTest, PrepareFreesOldUnusedEntriesAboveTheFloor) {
    RecordingCache c;
    c.Init(2);
    for (const char* n : {"a", "b", "c", "d"}) c.NewNode(n);  // all used: grows to 4
    EXPECT_EQ(c.GetCapacity(), 4);
    c.Prepare();  // all were used: nothing freed
    EXPECT_EQ(c.log.size(), 4u);
    c.GetNode("d", c.GetHead());
    c.Prepare();  // a and b (the oldest) go; the count reaches the floor
    EXPECT_EQ(c.log, (V{"load a", "load b", "load c", "load d", "free a", "free b"}));
    EXPECT_EQ(c.GetNodeCount(), 4);  // the names stay
    KCacheNode* a = c.NewNode("a");
    EXPECT_EQ(a->m_lpData, nullptr);  // found again, without its resource

    RecordingCache big;  // 256 and 256: Prepare frees nothing
    for (int i = 0; i < 10; ++i) big.NewNode(std::to_string(i).c_str());
    big.Prepare();
    big.Prepare();
    EXPECT_EQ(big.log.size(), 10u);
}

TEST(CacheTest, ClearNodeReleaseAndFailedLoads) {
    RecordingCache c;
    c.failLoads = true;
    KCacheNode* n = c.NewNode("missing");
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->m_lpData, nullptr);  // stays, with no data
    EXPECT_EQ(c.NewNode("missing"), n);
    c.failLoads = false;
    c.NewNode("x");
    c.ClearNode("");
    c.ClearNode(nullptr);
    c.ClearNode("nothing");
    EXPECT_EQ(c.GetNodeCount(), 2);
    c.ClearNode("x");
    EXPECT_EQ(c.GetNodeCount(), 1);
    EXPECT_EQ(c.log.back(), "free x");
    c.Release();
    EXPECT_EQ(c.GetNodeCount(), 0);
    EXPECT_EQ(c.log.back(), "free missing");

    // Names are kept to 79 bytes and found again by their long form.
    std::string longName(100, 'n');
    KCacheNode* l = c.NewNode(longName.c_str());
    EXPECT_EQ(c.NewNode(longName.c_str()), l);
    EXPECT_EQ(c.GetNode(longName.c_str(), l), l);
    EXPECT_EQ(c.GetNodeCount(), 1);
}

TEST(CacheTest, DestroyedThroughTheBase) {
    V seen;
    auto* recording = new RecordingCache;
    recording->mirror = &seen;
    KCache* c = recording;
    c->NewNode("a");
    c->NewNode("b");
    delete c;  // the derived destructor runs and frees every resource
    EXPECT_EQ(seen, (V{"load a", "load b", "free b", "free a"}));
}

}  // namespace
