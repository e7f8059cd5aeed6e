// Intrusive doubly linked list of KNode between a head and a tail sentinel.
// The list does not own its nodes: it never deletes them.
#pragma once

#include "engine/KNode.h"

class KList {
public:
    KList();
    // Unlinks the remaining nodes (they are not deleted).
    virtual ~KList();
    KList(const KList&) = delete;
    KList& operator=(const KList&) = delete;

    // First (last) element, or null when empty.
    KNode* GetHead() const;
    KNode* GetTail() const;
    // Links a node at the front (end).  A null or already linked node is left
    // alone.
    void AddHead(KNode* node);
    void AddTail(KNode* node);
    // Links `node` behind `after`; `after` may be the head sentinel (then the
    // node goes to the front).
    void AddAfter(KNode* after, KNode* node);
    // Takes the first (last) element out and gives it, or null when empty.
    KNode* RemoveHead();
    KNode* RemoveTail();
    // Unlinks a node of this list.
    void Remove(KNode* node);
    int IsEmpty() const { return m_ListHead.m_pNext == &m_ListTail ? 1 : 0; }
    // Number of elements (a walk).
    int GetNodeCount() const;
    // The sentinels, for walks that start before the first element.
    KNode* GetHeadSentinel() { return &m_ListHead; }
    KNode* GetTailSentinel() { return &m_ListTail; }

protected:
    KNode m_ListHead;
    KNode m_ListTail;
};
