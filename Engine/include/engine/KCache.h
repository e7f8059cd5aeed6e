// Resources loaded by name (sprites, sounds, scripts), kept in most-recently-
// used order.  The cache grows when everything is in use and otherwise reuses
// the least recently used entry.  A derived cache loads and frees the
// resource itself (LoadNode, FreeNode) and calls Release in its destructor.
#pragma once

#include "engine/KStrList.h"

class KCacheNode : public KStrNode {
public:
    void* m_lpData = nullptr;  // the cached resource, null when not loaded
    int m_nUsed = 0;           // used since the last Prepare
};

class KCache {
public:
    KCache() = default;
    // Deletes any nodes left (without FreeNode: a derived cache frees its
    // resources with Release in its own destructor).
    virtual ~KCache();
    KCache(const KCache&) = delete;
    KCache& operator=(const KCache&) = delete;

    // Capacity and floor become n.
    virtual void Init(int n);
    // The node of that name, as it is, when there is one; otherwise a new (or
    // reused least recently used) node, loaded, at the front and marked used.
    // Names are kept to 79 bytes.
    virtual KCacheNode* NewNode(const char* name);
    // With a hint of that very name: the hint, moved to the front and marked
    // used.  Otherwise NewNode.
    virtual KCacheNode* GetNode(const char* name, KCacheNode* hint);
    virtual int LoadNode(KCacheNode* node);
    virtual void FreeNode(KCacheNode* node);
    // Frees and deletes every node.
    virtual void Release();

    // Frees and deletes the node of that name (null or empty: nothing).
    void ClearNode(const char* name);
    // Once a frame: frees the resources of unused nodes from the back while
    // the capacity stays above the floor, then clears every used mark.
    void Prepare();

    int GetCapacity() const { return m_nCapacity; }
    int GetFloor() const { return m_nFloor; }
    int GetNodeCount() const { return m_List.GetNodeCount(); }
    KCacheNode* GetHead() const { return static_cast<KCacheNode*>(m_List.GetHead()); }
    KCacheNode* GetTail() const { return static_cast<KCacheNode*>(m_List.GetTail()); }

protected:
    KCacheNode* CreateAtFront(const char* name);

    int m_nCapacity = 256;
    int m_nFloor = 256;
    KStrList m_List;
};
