// An unbalanced binary search tree of caller-owned nodes; a derived node
// supplies the ordering.
#pragma once

class TBinTreeNode {
public:
    virtual ~TBinTreeNode() = default;
    // Nonzero when this node's key is greater than (equal to, less than) the
    // other's.
    virtual int IsGreaterThan(const TBinTreeNode* other) const = 0;
    virtual int IsEqualTo(const TBinTreeNode* other) const = 0;
    virtual int IsLessThan(const TBinTreeNode* other) const = 0;

    TBinTreeNode* m_pParent = nullptr;
    TBinTreeNode* m_pLeft = nullptr;
    TBinTreeNode* m_pRight = nullptr;
};

class KSortBinTree {
public:
    KSortBinTree() = default;
    KSortBinTree(const KSortBinTree&) = delete;
    KSortBinTree& operator=(const KSortBinTree&) = delete;

    // Links the node and gives it back; null when an equal node is in the tree
    // (or for a null node).
    TBinTreeNode* Insert(TBinTreeNode* node);
    // The equal node with *found = 1, else the last node visited with
    // *found = 0 (null for an empty tree).  `found` may be null.
    TBinTreeNode* Search(const TBinTreeNode* key, int* found) const;
    // Removes the node equal to the key node: 1, or 0 when there is none.
    int RemoveKeyNode(const TBinTreeNode* key);
    // Unlinks a node of this tree: 1, or 0 for null or a node not in it.
    int RemoveThisNode(TBinTreeNode* node);
    TBinTreeNode* GetRoot() const { return m_pRoot; }
    int GetCount() const;

private:
    TBinTreeNode* m_pRoot = nullptr;
};
