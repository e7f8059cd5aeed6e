// Splits the indexes 1 .. max-1 of a fixed table into free and used ones.
#pragma once

#include "engine/KLinkArray.h"

class KIndexList {
public:
    KIndexList() = default;
    ~KIndexList() { Release(); }
    KIndexList(const KIndexList&) = delete;
    KIndexList& operator=(const KIndexList&) = delete;

    // All of 1 .. n-1 free, in ascending order.  0 when the lists could not be
    // made.
    int Init(int n);
    // The first free index, or 0 when none is free.
    int FindFree() const { return m_FreeList.GetNext(0); }
    // Moves i (0 <= i < max) from the free list to the front of the used list.
    // 1, or 0 for an index out of range.
    int Use(int i);
    // The reverse.
    int Free(int i);
    // Neighbours in the used list (FindNext(0) is the first used index).
    int FindNext(int i) const { return m_UseList.GetNext(i); }
    int FindPrev(int i) const { return m_UseList.GetPrev(i); }
    int GetCount() const { return m_UseList.GetCount(); }
    int GetMax() const { return m_nMax; }
    void Release();

private:
    KLinkArray m_FreeList;
    KLinkArray m_UseList;
    int m_nMax = 0;
};
