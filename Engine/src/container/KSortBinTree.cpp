/*
 * Maintains an unbalanced binary search tree of caller-owned nodes, ordered by the nodes' own
 * comparison methods. Search serves both lookup and insertion, as a miss returns the node under
 * which the key belongs. Removal relinks nodes instead of copying their contents, so pointers to
 * the other nodes stay valid. The parent links must stay exact, since removal and counting climb
 * through them.
 */
#include "engine/KSortBinTree.h"

TBinTreeNode* KSortBinTree::Search(const TBinTreeNode* key, int* found) const {
    if (found) *found = 0;
    TBinTreeNode* n = m_pRoot;
    TBinTreeNode* last = nullptr;
    while (n && key) {
        last = n;
        if (key->IsEqualTo(n)) {
            if (found) *found = 1;
            return n;
        }
        n = key->IsGreaterThan(n) ? n->m_pRight : n->m_pLeft;
    }
    // On a miss this is the last node visited, so callers need the found flag to tell it from a
    // match; it is null for an empty tree or a null key.
    return last;
}

TBinTreeNode* KSortBinTree::Insert(TBinTreeNode* node) {
    if (!node) return nullptr;
    if (!m_pRoot) {
        node->m_pParent = node->m_pLeft = node->m_pRight = nullptr;
        m_pRoot = node;
        return node;
    }
    int found = 0;
    TBinTreeNode* at = Search(node, &found);
    // An equal key is refused before the node's links are touched.
    if (found) return nullptr;
    node->m_pLeft = node->m_pRight = nullptr;
    node->m_pParent = at;
    if (node->IsGreaterThan(at))
        at->m_pRight = node;
    else
        at->m_pLeft = node;
    return node;
}

int KSortBinTree::RemoveKeyNode(const TBinTreeNode* key) {
    int found = 0;
    TBinTreeNode* n = Search(key, &found);
    return found ? RemoveThisNode(n) : 0;
}

namespace {
// Hangs one subtree where another hung, updating the root if there was no parent. It leaves the
// links of the old node and the children of the new one alone; the caller fixes those.
void Replace(TBinTreeNode*& root, TBinTreeNode* old, TBinTreeNode* with) {
    TBinTreeNode* p = old->m_pParent;
    if (!p)
        root = with;
    else if (p->m_pLeft == old)
        p->m_pLeft = with;
    else
        p->m_pRight = with;
    if (with) with->m_pParent = p;
}
}  // namespace

int KSortBinTree::RemoveThisNode(TBinTreeNode* node) {
    if (!node || !m_pRoot) return 0;
    // Only a node of this tree: its parents lead to this root.
    TBinTreeNode* top = node;
    while (top->m_pParent) top = top->m_pParent;
    if (top != m_pRoot) return 0;

    if (node->m_pLeft && node->m_pRight) {
        // The greatest node of the left subtree takes the node's place.
        TBinTreeNode* m = node->m_pLeft;
        while (m->m_pRight) m = m->m_pRight;
        // If the left child itself is the greatest, it keeps its own left subtree. Otherwise it is
        // first cut out of its place: with 5 over 3 and 8, and 4 right of 3, removing 5 lifts 4
        // out, puts 3 on its left and then 8 on its right.
        if (m != node->m_pLeft) {
            Replace(m_pRoot, m, m->m_pLeft);
            m->m_pLeft = node->m_pLeft;
            m->m_pLeft->m_pParent = m;
        }
        Replace(m_pRoot, node, m);
        m->m_pRight = node->m_pRight;
        m->m_pRight->m_pParent = m;
    } else {
        Replace(m_pRoot, node, node->m_pLeft ? node->m_pLeft : node->m_pRight);
    }
    node->m_pParent = node->m_pLeft = node->m_pRight = nullptr;
    return 1;
}

namespace {
int CountBelow(const TBinTreeNode* n) {
    int c = 0;
    // Iterative in-order walk through parent links: no recursion depth limit.
    const TBinTreeNode* cur = n;
    const TBinTreeNode* prev = n ? n->m_pParent : nullptr;
    const TBinTreeNode* stop = prev;
    while (cur && cur != stop) {
        const TBinTreeNode* next;
        // The previous node tells the direction. Coming from the parent is the first visit, the
        // only one counted; coming from a child means climbing back. For 2 over 1 and 3 the path
        // is 2, 1, 2, 3, 2 and the count 3.
        if (prev == cur->m_pParent) {
            ++c;
            next = cur->m_pLeft ? cur->m_pLeft : (cur->m_pRight ? cur->m_pRight : cur->m_pParent);
        } else if (prev == cur->m_pLeft) {
            next = cur->m_pRight ? cur->m_pRight : cur->m_pParent;
        } else {
            next = cur->m_pParent;
        }
        prev = cur;
        cur = next;
    }
    return c;
}
}  // namespace

int KSortBinTree::GetCount() const { return CountBelow(m_pRoot); }
