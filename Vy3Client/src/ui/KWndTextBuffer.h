// A growable byte string for the message lists: a base capacity, doubled as
// the text needs, and a limit on the bytes kept.
#pragma once

#include <cstdint>

class KWndTextBuffer {
public:
    KWndTextBuffer() = default;
    ~KWndTextBuffer() { Free(); }
    KWndTextBuffer(const KWndTextBuffer&) = delete;
    KWndTextBuffer& operator=(const KWndTextBuffer&) = delete;

    // The base capacity is at least 16; a limit above 0 is at least the base.
    void Init(int baseCapacity, int limit);
    void Free();
    // Room for length bytes (and a terminator); keep copies the old bytes,
    // otherwise the data is zero-filled.
    bool Reserve(int length, bool keep);
    // Replaces the text with length bytes (cut to the limit when there is
    // one).
    void Assign(const char* bytes, int length);

    const char* Data() const { return m_pData ? m_pData : ""; }
    int Length() const { return m_nLength; }
    int Capacity() const { return m_nAllocated; }
    int Limit() const { return m_nLimit; }

private:
    int m_nBase = 16;
    int m_nLimit = 0;
    int m_nLength = 0;
    char* m_pData = nullptr;
    int m_nAllocated = 0;
};
