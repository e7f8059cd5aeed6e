// Reduces a set of 24-bit colours to a palette of at most 256 entries.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>

class KOctreeNode {
public:
    KOctreeNode() = default;
    virtual ~KOctreeNode() = default;
    KOctreeNode(const KOctreeNode&) = delete;
    KOctreeNode& operator=(const KOctreeNode&) = delete;

    // Adds a colour under this node at the given depth; true when it made a
    // new leaf.
    bool Insert(uint8_t r, uint8_t g, uint8_t b, int depth);
    int QueryIndex(uint8_t r, uint8_t g, uint8_t b, int depth) const;
    // Folds every child into this node; the number of children merged.
    int Merge();
    bool IsLeaf() const;
    // Has children, and all of them are leaves.
    bool IsFather() const;
    uint32_t RefenceSum() const;
    void Free();

    uint32_t m_nCount = 0;
    uint32_t m_nRed = 0, m_nGreen = 0, m_nBlue = 0;
    int m_nIndex = 0;
    std::unique_ptr<KOctreeNode> m_pChild[8];
};

class KOctree {
public:
    static constexpr int kMaxColors = 256;

    KOctree() = default;
    virtual ~KOctree() = default;

    void Insert(uint8_t r, uint8_t g, uint8_t b);
    // Merges the least used groups until at most 256 leaves remain.
    void ReduceNode();
    void InitPalette();
    // Fills the palette from the leaves under the node (the root when null).
    void MakePalette(KOctreeNode* node = nullptr);
    // The palette index of the leaf a colour ends in.  A colour that was never
    // inserted gets the index of a nearby leaf (0 for an empty tree).
    int QueryIndex(uint8_t r, uint8_t g, uint8_t b) const;

    int GetLeafCount() const { return m_nLeafCount; }
    int GetColorCount() const { return m_nColors; }
    const uint8_t* GetPalette() const { return m_Palette.get(); }

private:
    void GetMinSumNode(KOctreeNode* node);

    int m_nLeafCount = 0;
    KOctreeNode m_Root;
    std::unique_ptr<uint8_t[]> m_Palette;
    uint32_t m_nMinSum = std::numeric_limits<int32_t>::max();
    int m_nColors = 0;
    KOctreeNode* m_pMinNode = nullptr;
};
