/*
 * Keeps a list of named nodes that are reused once the capacity is reached. Nodes enter or return
 * at the head, and the tail is the one to be recycled. Init sets the capacity before nodes are
 * asked for, NewNode and GetNode hand them out, and Release frees them all. A node's m_nUsed mark
 * shields it from recycling until Prepare clears the marks.
 */
#include "engine/KCache.h"

#include "engine/KStrBase.h"

namespace {
// The name as a node keeps it (at most 79 bytes), so that long names are found
// again.
struct NodeName {
    explicit NodeName(const char* name) { g_StrCpyLen(text, name, KStrNode::NAME_SIZE); }
    char text[KStrNode::NAME_SIZE];
};
}  // namespace

// Deletes the nodes without calling FreeNode; only Release runs that hook on the whole list.
KCache::~KCache() {
    while (KNode* n = m_List.RemoveHead()) delete n;
}

void KCache::Init(int n) {
    m_nCapacity = n;
    m_nFloor = n;
}

int KCache::LoadNode(KCacheNode*) { return 0; }

void KCache::FreeNode(KCacheNode*) {}

void KCache::Release() {
    while (KNode* n = m_List.RemoveHead()) {
        FreeNode(static_cast<KCacheNode*>(n));
        delete n;
    }
}

KCacheNode* KCache::CreateAtFront(const char* name) {
    KCacheNode* node = new KCacheNode;
    node->SetName(name);
    m_List.AddHead(node);
    LoadNode(node);
    node->m_nUsed = 1;
    return node;
}

KCacheNode* KCache::NewNode(const char* name) {
    NodeName key(name);
    if (KStrNode* found = m_List.Find(key.text)) return static_cast<KCacheNode*>(found);

    if (m_List.GetNodeCount() < m_nCapacity) return CreateAtFront(key.text);

    KCacheNode* last = GetTail();
    // Only the tail is tested. If it is still in use, the capacity grows instead: after Init(2)
    // with two used nodes, a third name makes it 3.
    if (!last || last->m_nUsed) {
        ++m_nCapacity;
        return CreateAtFront(key.text);
    }
    last->Remove();
    // Freed under the old name, then loaded under the new one.
    FreeNode(last);
    last->SetName(key.text);
    LoadNode(last);
    m_List.AddHead(last);
    last->m_nUsed = 1;
    return last;
}

KCacheNode* KCache::GetNode(const char* name, KCacheNode* hint) {
    NodeName key(name);
    // The hint must be a live node of this list, since its name is read and it may be relinked.
    if (!hint || !g_StrCmp(hint->GetName(), key.text)) return NewNode(key.text);
    hint->Remove();
    m_List.AddHead(hint);
    hint->m_nUsed = 1;
    return hint;
}

void KCache::ClearNode(const char* name) {
    if (!name || !*name) return;
    NodeName key(name);
    KStrNode* found = m_List.Find(key.text);
    if (!found) return;
    KCacheNode* node = static_cast<KCacheNode*>(found);
    node->Remove();
    FreeNode(node);
    delete node;
}

void KCache::Prepare() {
    int handled = 0;
    for (KCacheNode* n = GetTail(); n && m_nCapacity - handled > m_nFloor && !n->m_nUsed;
         n = static_cast<KCacheNode*>(n->GetPrev())) {
        FreeNode(n);
        ++handled;
    }
    for (KNode* n = m_List.GetHead(); n; n = n->GetNext()) static_cast<KCacheNode*>(n)->m_nUsed = 0;
}
