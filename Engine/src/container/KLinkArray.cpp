/*
 * Links array indices into doubly linked lists without allocating per element, and pairs two such
 * lists to track which indices are free and which are in use. Entry 0 is the head of a ring, so
 * usable indices run from 1 to n - 1 and a link of 0 means the end. KIndexList moves an index
 * between its two lists, which have separate link arrays.
 */
#include "engine/KIndexList.h"
#include "engine/KLinkArray.h"

#include <new>

bool KLinkArray::Init(int n) {
    if (n == m_nSize && m_pNode) {
        RemoveAll();
        return true;
    }
    Clear();
    if (n <= 0) return false;
    m_pNode.reset(new (std::nothrow) KLinkNode[n]());
    if (!m_pNode) return false;
    // Set only once the array exists: size 0 makes the range checks elsewhere reject every index
    // while there is no array.
    m_nSize = n;
    return true;
}

int KLinkArray::IsLinked(int i) const {
    if (i <= 0 || i >= m_nSize) return 0;
    // A sole element has both links at 0, just like an unlinked one; only the head pointing at it
    // tells them apart.
    return (m_pNode[i].nPrev || m_pNode[i].nNext || m_pNode[0].nNext == i) ? 1 : 0;
}

void KLinkArray::Insert(int i) {
    if (i <= 0 || i >= m_nSize || IsLinked(i)) return;
    int first = m_pNode[0].nNext;
    m_pNode[i].nNext = first;
    m_pNode[i].nPrev = 0;
    m_pNode[first].nPrev = i;  // slot 0 when the list was empty: the head's last
    m_pNode[0].nNext = i;
    ++m_nCount;
}

void KLinkArray::Remove(int i) {
    if (!IsLinked(i)) return;
    int prev = m_pNode[i].nPrev, next = m_pNode[i].nNext;
    m_pNode[prev].nNext = next;
    m_pNode[next].nPrev = prev;
    m_pNode[i].nPrev = m_pNode[i].nNext = 0;
    --m_nCount;
}

void KLinkArray::RemoveAll() {
    if (!m_pNode) return;
    int i = m_pNode[0].nNext;
    // Only linked entries are reset, so the cost follows the count and not the array size.
    for (int k = 0; k < m_nCount && i > 0 && i < m_nSize; ++k) {
        int next = m_pNode[i].nNext;
        m_pNode[i].nPrev = m_pNode[i].nNext = 0;
        i = next;
    }
    m_pNode[0].nPrev = m_pNode[0].nNext = 0;
    m_nCount = 0;
}

void KLinkArray::InsertAll() {
    // A full list returns early and keeps its present order; otherwise the links are rewritten in
    // ascending order.
    if (!m_pNode || m_nCount == m_nSize - 1) return;
    for (int i = 1; i < m_nSize; ++i) {
        m_pNode[i].nPrev = i - 1;
        m_pNode[i].nNext = i + 1 < m_nSize ? i + 1 : 0;
    }
    m_pNode[0].nNext = m_nSize > 1 ? 1 : 0;
    m_pNode[0].nPrev = m_nSize > 1 ? m_nSize - 1 : 0;
    m_nCount = m_nSize - 1;
}

int KLinkArray::GetNext(int i) const {
    if (i < 0 || i >= m_nSize) return 0;
    return m_pNode[i].nNext;
}

int KLinkArray::GetPrev(int i) const {
    if (i < 0 || i >= m_nSize) return 0;
    return m_pNode[i].nPrev;
}

void KLinkArray::Clear() {
    m_pNode.reset();
    m_nCount = 0;
    m_nSize = 0;
}

int KIndexList::Init(int n) {
    bool ok = m_FreeList.Init(n);
    // The second Init runs even if the first failed; Release then empties both.
    ok = m_UseList.Init(n) && ok;
    if (!ok) {
        Release();
        return 0;
    }
    // Insert puts at the front, so counting down leaves the lowest index first: n = 4 gives 1, 2,
    // 3.
    for (int i = n - 1; i >= 1; --i) m_FreeList.Insert(i);
    m_nMax = n;
    return 1;
}

int KIndexList::Use(int i) {
    if (i < 0 || i >= m_nMax) return 0;
    // For an index already in use both calls do nothing, and the result is still 1.
    m_FreeList.Remove(i);
    m_UseList.Insert(i);
    return 1;
}

int KIndexList::Free(int i) {
    if (i < 0 || i >= m_nMax) return 0;
    m_UseList.Remove(i);
    m_FreeList.Insert(i);
    return 1;
}

void KIndexList::Release() {
    m_FreeList.Clear();
    m_UseList.Clear();
    m_nMax = 0;
}
