/*
 * Hands out slot numbers from 0 to 2^depth - 1, each slot being a leaf of a full binary tree.
 * Nodes count the used leaves below them, so FindFree follows one path down to a free leaf, while
 * Remove finds the leaf from the slot's bits and uncounts it up to the root. Init must succeed
 * before either has any effect.
 */
#include "engine/KFindBinTree.h"

#include <cstddef>

void KFindBinTreeNode::Init(KFindBinTreeNode* parent, int capacity) {
    m_pParent = parent;
    m_nCapacity = capacity;
    m_nCount = 0;
}

int KFindBinTreeNode::Insert(int slot) {
    KFindBinTreeNode* n = this;
    for (;;) {
        ++n->m_nCount;
        if (!n->m_pChild[0]) return slot;
        // The right child is taken unchecked: a node with room whose left child is full has its
        // room on the right. This holds only because FindFree checks the root first.
        int bit = n->m_pChild[0]->CanInsert() ? 0 : 1;
        slot = (slot << 1) | bit;
        n = n->m_pChild[bit];
    }
}

int KFindBinTreeNode::Remove(int slot, int bits) {
    KFindBinTreeNode* n = this;
    // The highest bit picks the first turn: slot 2 at depth 2 is binary 10, so right, then left.
    for (int b = bits - 1; b >= 0 && n; --b) n = n->m_pChild[(slot >> b) & 1];
    if (!n || n->m_pChild[0] || n->m_nCount == 0) return 0;  // not a used leaf
    for (; n; n = n->m_pParent) --n->m_nCount;
    return 1;
}

int KFindBinTree::Init(int depth) {
    m_Nodes.clear();
    m_nDepth = 0;
    if (depth < 0 || depth > MAX_DEPTH) return 0;
    std::size_t total = (std::size_t(1) << (depth + 1)) - 1;
    m_Nodes.resize(total);
    // Heap layout: children of node k are 2k+1 and 2k+2.
    for (std::size_t k = 0; k < total; ++k) {
        int level = 0;
        for (std::size_t x = k + 1; x > 1; x >>= 1) ++level;
        KFindBinTreeNode* parent = k ? &m_Nodes[(k - 1) / 2] : nullptr;
        m_Nodes[k].Init(parent, 1 << (depth - level));
        if (2 * k + 2 < total) {
            m_Nodes[k].m_pChild[0] = &m_Nodes[2 * k + 1];
            m_Nodes[k].m_pChild[1] = &m_Nodes[2 * k + 2];
        }
    }
    m_nDepth = depth;
    return 1;
}

int KFindBinTree::FindFree() {
    if (m_Nodes.empty() || !m_Nodes[0].CanInsert()) return 0;
    return m_Nodes[0].Insert(0);
}

void KFindBinTree::Remove(int slot) {
    if (m_Nodes.empty() || slot < 0 || slot >= (1 << m_nDepth)) return;
    m_Nodes[0].Remove(slot, m_nDepth);
}
