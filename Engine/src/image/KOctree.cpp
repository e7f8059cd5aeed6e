/*
 * Reduces a set of colours to a palette by means of a tree that branches on one bit each of red,
 * green and blue per level. Insert adds colours into leaf sums, ReduceNode folds the least used
 * leaves into their parents until at most kMaxColors remain, MakePalette(nullptr) averages and
 * numbers the leaves, and QueryIndex then finds a colour's number. The calls belong in that order:
 * an Insert after ReduceNode can give a merged node children again, and its own sums then no
 * longer reach the palette.
 */
#include "engine/KOctree.h"

#include <cstring>

namespace {
constexpr int kDepth = 5;

// Takes one bit per channel, from the top down. For (200, 100, 50) at depth 1 the mask is 0x40:
// red and green have it, blue does not, so 4 + 2 + 0 = child 6.
int ChildNumber(uint8_t r, uint8_t g, uint8_t b, int depth) {
    uint8_t mask = static_cast<uint8_t>(0x80 >> depth);
    return ((r & mask) ? 4 : 0) + ((g & mask) ? 2 : 0) + ((b & mask) ? 1 : 0);
}
}  // namespace

bool KOctreeNode::Insert(uint8_t r, uint8_t g, uint8_t b, int depth) {
    // Five levels use the upper five bits, so channel values 8 to 15 share a leaf.
    if (depth >= kDepth) {
        bool isNew = m_nCount == 0;
        m_nRed += r;
        m_nGreen += g;
        m_nBlue += b;
        ++m_nCount;
        return isNew;
    }
    auto& child = m_pChild[ChildNumber(r, g, b, depth)];
    if (!child) child = std::make_unique<KOctreeNode>();
    return child->Insert(r, g, b, depth + 1);
}

int KOctreeNode::QueryIndex(uint8_t r, uint8_t g, uint8_t b, int depth) const {
    // Tested before the depth, since a merged node is a leaf above the bottom level.
    if (IsLeaf()) return m_nIndex;
    // The fallback below passes kDepth, which leaves next null, so each further level also takes
    // its first child until a leaf answers.
    const KOctreeNode* next = depth < kDepth ? m_pChild[ChildNumber(r, g, b, depth)].get() : nullptr;
    if (!next) {
        // Not inserted: go on through the first child there is.
        for (const auto& c : m_pChild)
            if (c) return c->QueryIndex(r, g, b, kDepth);
        return m_nIndex;
    }
    return next->QueryIndex(r, g, b, depth + 1);
}

// Adds only the direct children's own sums, so the node must be a father as IsFather defines it;
// deeper counts would be lost.
int KOctreeNode::Merge() {
    int merged = 0;
    for (auto& c : m_pChild) {
        if (!c) continue;
        m_nCount += c->m_nCount;
        m_nRed += c->m_nRed;
        m_nGreen += c->m_nGreen;
        m_nBlue += c->m_nBlue;
        c.reset();
        ++merged;
    }
    return merged;
}

bool KOctreeNode::IsLeaf() const {
    for (const auto& c : m_pChild)
        if (c) return false;
    return true;
}

bool KOctreeNode::IsFather() const {
    bool any = false;
    for (const auto& c : m_pChild) {
        if (!c) continue;
        if (!c->IsLeaf()) return false;
        any = true;
    }
    return any;
}

uint32_t KOctreeNode::RefenceSum() const {
    uint32_t sum = 0;
    for (const auto& c : m_pChild)
        if (c) sum += c->m_nCount;
    return sum;
}

void KOctreeNode::Free() {
    for (auto& c : m_pChild) c.reset();
}

void KOctree::Insert(uint8_t r, uint8_t g, uint8_t b) {
    if (m_Root.Insert(r, g, b, 0)) ++m_nLeafCount;
}

void KOctree::GetMinSumNode(KOctreeNode* node) {
    if (node->IsFather()) {
        uint32_t sum = node->RefenceSum();
        // Strictly less, so the first of equal fathers wins.
        if (sum < m_nMinSum) {
            m_nMinSum = sum;
            m_pMinNode = node;
        }
        return;
    }
    for (auto& c : node->m_pChild)
        if (c) GetMinSumNode(c.get());
}

void KOctree::ReduceNode() {
    while (m_nLeafCount > kMaxColors) {
        m_pMinNode = nullptr;
        m_nMinSum = std::numeric_limits<int32_t>::max();
        GetMinSumNode(&m_Root);
        if (!m_pMinNode) break;
        int merged = m_pMinNode->Merge();
        // The children go but this node becomes a leaf: merging 3 drops the count by 2. Merging a
        // lone child leaves the count alone yet shortens the tree, so the loop still advances.
        m_nLeafCount -= merged - 1;
        m_nMinSum = std::numeric_limits<int32_t>::max();
    }
}

void KOctree::InitPalette() {
    m_nColors = 0;
    if (!m_Palette) {
        m_Palette = std::make_unique<uint8_t[]>(kMaxColors * 3);
        std::memset(m_Palette.get(), 0, kMaxColors * 3);
    }
}

// Null starts a new numbering at the root; a node continues the current one.
void KOctree::MakePalette(KOctreeNode* node) {
    if (!node) {
        InitPalette();
        node = &m_Root;
    }
    if (!m_Palette) InitPalette();
    if (node->IsLeaf()) {
        if (node->m_nCount == 0) return;  // an empty tree has no colours
        if (m_nColors >= kMaxColors) {
            // More leaves than entries (the tree was not reduced): share the last.
            node->m_nIndex = kMaxColors - 1;
            return;
        }
        node->m_nIndex = m_nColors;
        uint8_t* e = &m_Palette[m_nColors * 3];
        e[0] = static_cast<uint8_t>(node->m_nRed / node->m_nCount);
        e[1] = static_cast<uint8_t>(node->m_nGreen / node->m_nCount);
        e[2] = static_cast<uint8_t>(node->m_nBlue / node->m_nCount);
        ++m_nColors;
        return;
    }
    for (auto& c : node->m_pChild)
        if (c) MakePalette(c.get());
}

int KOctree::QueryIndex(uint8_t r, uint8_t g, uint8_t b) const { return m_Root.QueryIndex(r, g, b, 0); }
