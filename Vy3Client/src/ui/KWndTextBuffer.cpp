/*
 * Holds a zero-terminated byte string whose room grows by doubling from a base capacity. Assign
 * cuts the input to the limit, lets Reserve find the room, then copies the bytes and sets the
 * terminator; if Reserve refuses, the old text stays as it was.
 */
#include "ui/KWndTextBuffer.h"

#include <algorithm>
#include <climits>
#include <cstring>

void KWndTextBuffer::Init(int baseCapacity, int limit) {
    Free();
    m_nBase = std::max(baseCapacity, 16);
    m_nLimit = (limit > 0 && limit < m_nBase) ? m_nBase : limit;
    m_pData = new char[static_cast<size_t>(m_nBase) + 1]();
    m_nAllocated = m_nBase;
    m_nLength = 0;
}

void KWndTextBuffer::Free() {
    delete[] m_pData;
    m_pData = nullptr;
    m_nAllocated = 0;
    m_nLength = 0;
}

bool KWndTextBuffer::Reserve(int length, bool keep) {
    if (length < 0) length = 0;
    int size = m_nBase;
    // With a base of 16, a length of 40 gives 16, 32, 64. The check before doubling keeps size
    // from overflowing.
    while (size < length) {
        if (size > INT_MAX / 2) return false;
        size *= 2;
    }
    if (m_pData && size == m_nAllocated) {
        if (!keep) std::memset(m_pData, 0, static_cast<size_t>(m_nAllocated) + 1);
        return true;
    }
    char* block = new char[static_cast<size_t>(size) + 1]();
    if (keep && m_pData) std::memcpy(block, m_pData, static_cast<size_t>(std::min(m_nLength, size)));
    delete[] m_pData;
    m_pData = block;
    m_nAllocated = size;
    m_nLength = std::min(m_nLength, size);
    if (!keep) m_nLength = 0;
    return true;
}

void KWndTextBuffer::Assign(const char* bytes, int length) {
    if (!bytes || length < 0) length = 0;
    if (m_nLimit > 0 && length > m_nLimit) length = m_nLimit;
    if (!Reserve(length, false)) return;
    if (length) std::memcpy(m_pData, bytes, static_cast<size_t>(length));
    m_pData[length] = 0;
    m_nLength = length;
}
