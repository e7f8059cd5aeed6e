// Free-slot finder over 2^depth slots: a complete binary tree whose nodes
// count the used slots below them.  FindFree takes the lowest free slot.
#pragma once

#include <vector>

class KFindBinTreeNode {
public:
    int CanInsert() const { return m_nCount < m_nCapacity ? 1 : 0; }
    int GetRef() const { return m_nCount; }
    void Init(KFindBinTreeNode* parent, int capacity);
    // Marks the lowest free slot below this node used and gives its number
    // relative to this node (see KFindBinTree::FindFree).
    int Insert(int slot);
    // Frees the slot (relative number, `bits` levels below); 0 when it was not
    // in use (nothing changes then).
    int Remove(int slot, int bits);

    KFindBinTreeNode* m_pParent = nullptr;
    KFindBinTreeNode* m_pChild[2] = {nullptr, nullptr};
    int m_nCapacity = 0;
    int m_nCount = 0;
};

class KFindBinTree {
public:
    static constexpr int MAX_DEPTH = 20;

    // Builds the tree over 2^depth slots (0 <= depth <= 20); 0 otherwise.
    int Init(int depth);
    // Marks the lowest free slot used and gives its number (slot 0 is a valid
    // slot); 0 when all are used.
    int FindFree();
    // Frees a used slot; other values are ignored.
    void Remove(int slot);
    int GetCount() const { return m_Nodes.empty() ? 0 : m_Nodes[0].m_nCount; }
    int GetDepth() const { return m_nDepth; }

private:
    int m_nDepth = 0;
    std::vector<KFindBinTreeNode> m_Nodes;  // m_Nodes[0] is the root
};
