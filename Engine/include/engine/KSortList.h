// Fixed-size records kept by unsigned 32-bit key, found by binary search.
#pragma once

#include <cstdint>

#include "engine/KMemClass.h"

class KSortList {
public:
    // Room for `capacity` records of `recordSize` bytes; 1 when allocated.
    int Init(int recordSize, int capacity);
    // Copies the record in under its key: 1, or 0 when full, not initialised,
    // the record is null or the key is present already.
    int Insert(uint32_t key, const void* record);
    // Copies the record of the key into out: 1, or 0 when not found.
    int Search(uint32_t key, void* out) const;
    int GetCount() const { return m_nCount; }
    void Free();

private:
    struct Index {
        uint32_t key;
        void* record;
    };
    KMemClass m_Records;
    KMemClass m_Index;
    int m_nCount = 0;
    int m_nRecordSize = 0;
    int m_nCapacity = 0;
};
