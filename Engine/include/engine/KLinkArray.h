// Index-linked lists over a fixed array of slots: the lists the world uses for
// its fixed object tables.  Slot 0 is the head (next = first index, prev = last
// index, 0 when empty); an index that is not linked has slot {0, 0}.
// Invalid indexes are ignored or answered with 0.
#pragma once

#include <memory>

struct KLinkNode {
    int nPrev;
    int nNext;
};

class KLinkArray {
public:
    KLinkArray() = default;
    ~KLinkArray() = default;
    KLinkArray(const KLinkArray&) = delete;
    KLinkArray& operator=(const KLinkArray&) = delete;

    // n equal to the current size empties the list; otherwise the slots are
    // made again, all {0, 0}.  True when slots exist (n of at least 1).
    bool Init(int n);
    // Adds i (0 < i < size) at the front; an index already linked, also the
    // only one, is left alone.
    void Insert(int i);
    // Unlinks i when it is linked; anything else is ignored.
    void Remove(int i);
    void RemoveAll();
    // Links 1 .. size-1 in ascending order, unless all are linked already.
    void InsertAll();
    // Neighbours of i (0 <= i < size), else 0; GetNext(0) is the first index
    // and GetPrev(0) the last.
    int GetNext(int i) const;
    int GetPrev(int i) const;
    int GetCount() const { return m_nCount; }
    int GetSize() const { return m_nSize; }
    // 1 when i is linked.
    int IsLinked(int i) const;
    // Frees the slots; count and size become 0.
    void Clear();

private:
    std::unique_ptr<KLinkNode[]> m_pNode;
    int m_nCount = 0;
    int m_nSize = 0;
};
