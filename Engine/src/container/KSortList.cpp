/*
 * Holds fixed-size records that can be looked up by a unique key. Records stay in arrival order in
 * one block, while a second block holds an index of keys and record pointers sorted by key. Insert
 * shifts only index entries, and Search halves the index. Init must come first; it drops earlier
 * contents and fixes the capacity.
 */
#include "engine/KSortList.h"

#include <cstring>

int KSortList::Init(int recordSize, int capacity) {
    Free();
    if (recordSize <= 0 || capacity <= 0) return 0;
    // Multiplied in 64 bits so that a large product is caught by the limit instead of wrapping.
    uint64_t bytes = uint64_t(recordSize) * uint64_t(capacity);
    if (bytes > 0x7FFFFFFFu) return 0;
    if (!m_Records.Alloc(static_cast<uint32_t>(bytes)) ||
        !m_Index.Alloc(static_cast<uint32_t>(sizeof(Index) * size_t(capacity)))) {
        Free();
        return 0;
    }
    m_nRecordSize = recordSize;
    m_nCapacity = capacity;
    return 1;
}

int KSortList::Insert(uint32_t key, const void* record) {
    if (!record || m_nCapacity == 0 || m_nCount >= m_nCapacity) return 0;
    Index* idx = static_cast<Index*>(m_Index.GetMemPtr());
    int at = m_nCount;
    for (int i = 0; i < m_nCount; ++i) {
        // Keys ascend, so an equal key turns up before the first greater one and the scan may stop
        // there.
        if (idx[i].key == key) return 0;
        if (idx[i].key > key) {
            at = i;
            break;
        }
    }
    uint8_t* place = static_cast<uint8_t*>(m_Records.GetMemPtr()) + size_t(m_nCount) * size_t(m_nRecordSize);
    std::memcpy(place, record, size_t(m_nRecordSize));
    // The ranges overlap, hence memmove. Keys 30, 10, 20 land in records 0, 1, 2, while the index
    // reads 10, 20, 30 and points to records 1, 2, 0.
    std::memmove(idx + at + 1, idx + at, sizeof(Index) * size_t(m_nCount - at));
    idx[at].key = key;
    idx[at].record = place;
    ++m_nCount;
    return 1;
}

int KSortList::Search(uint32_t key, void* out) const {
    if (m_nCount == 0) return 0;
    const Index* idx = static_cast<const Index*>(m_Index.GetMemPtr());
    int lo = 0, hi = m_nCount - 1;
    while (lo <= hi) {
        int mid = lo + (hi - lo) / 2;
        if (idx[mid].key == key) {
            // A null out turns the search into a plain test for the key.
            if (out) std::memcpy(out, idx[mid].record, size_t(m_nRecordSize));
            return 1;
        }
        if (idx[mid].key < key)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return 0;
}

void KSortList::Free() {
    m_Records.Free();
    m_Index.Free();
    m_nCount = m_nRecordSize = m_nCapacity = 0;
}
