// The intrusive doubly linked list node.  A list (KList) ends in two sentinel
// nodes: walking forwards a node is an element while its next link is set,
// walking backwards while its prev link is set.
#pragma once

class KNode {
public:
    KNode() = default;
    virtual ~KNode() = default;
    KNode(const KNode&) = delete;
    KNode& operator=(const KNode&) = delete;

    // The next (previous) element, or null at the end of the list or when the
    // node is not linked.
    KNode* GetNext() const;
    KNode* GetPrev() const;
    // Links this node in front of (behind) `node`, which must be linked or be
    // a list's tail (head) sentinel.  A node that is linked already, or a null
    // `node`, leaves everything as it is.
    void InsertBefore(KNode* node);
    void InsertAfter(KNode* node);
    // Unlinks the node; both links become null.  Nothing for an unlinked node.
    void Remove();
    // 1 when the node is in a list.
    int IsLinked() const { return m_pNext && m_pPrev ? 1 : 0; }

    KNode* m_pNext = nullptr;
    KNode* m_pPrev = nullptr;
};
