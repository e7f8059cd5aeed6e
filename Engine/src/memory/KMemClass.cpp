/*
 * Two move-only style owners of one heap buffer each: KMemClass takes its block from g_MemAlloc,
 * KMemClass1 from malloc, and each gives it back in its destructor.
 */
#include "engine/KMemClass.h"

#include <cstdlib>
#include <utility>

#include "engine/KMemBase.h"

KMemClass::~KMemClass() { Free(); }

// Leaves the source with a null pointer and length 0, so its destructor frees nothing and the
// block keeps one owner.
KMemClass::KMemClass(KMemClass&& other) noexcept
    : m_lpMemPtr(std::exchange(other.m_lpMemPtr, nullptr)),
      m_lpMemLen(std::exchange(other.m_lpMemLen, 0)) {}

KMemClass& KMemClass::operator=(KMemClass&& other) noexcept {
    if (this != &other) {
        Free();
        m_lpMemPtr = std::exchange(other.m_lpMemPtr, nullptr);
        m_lpMemLen = std::exchange(other.m_lpMemLen, 0);
    }
    return *this;
}

void* KMemClass::Alloc(uint32_t size) {
    // A repeated size returns the same block with its old bytes. A different size frees the old
    // block first and carries nothing over.
    if (size == m_lpMemLen) return m_lpMemPtr;
    Free();
    if (size == 0) return nullptr;
    m_lpMemPtr = g_MemAlloc(size);
    if (m_lpMemPtr) m_lpMemLen = size;
    return m_lpMemPtr;
}

void KMemClass::Free() {
    if (m_lpMemPtr) g_MemFree(m_lpMemPtr);
    m_lpMemPtr = nullptr;
    m_lpMemLen = 0;
}

void KMemClass::Zero() {
    if (m_lpMemPtr) g_MemZero(m_lpMemPtr, m_lpMemLen);
}

void KMemClass::Fill(uint8_t value) {
    if (m_lpMemPtr) g_MemFill(m_lpMemPtr, m_lpMemLen, value);
}

void KMemClass::Fill(uint16_t value) {
    if (m_lpMemPtr) g_MemFill(m_lpMemPtr, m_lpMemLen, value);
}

void KMemClass::Fill(uint32_t value) {
    if (m_lpMemPtr) g_MemFill(m_lpMemPtr, m_lpMemLen, value);
}

KMemClass1::~KMemClass1() { Free(); }

KMemClass1::KMemClass1(KMemClass1&& other) noexcept
    : m_dwLen(std::exchange(other.m_dwLen, 0)), m_lpPtr(std::exchange(other.m_lpPtr, nullptr)) {}

KMemClass1& KMemClass1::operator=(KMemClass1&& other) noexcept {
    if (this != &other) {
        Free();
        m_dwLen = std::exchange(other.m_dwLen, 0);
        m_lpPtr = std::exchange(other.m_lpPtr, nullptr);
    }
    return *this;
}

// Takes a new block even when the length is unchanged. Length 0 still requests one byte, so null
// means failure alone.
void* KMemClass1::Alloc(uint32_t length) {
    Free();
    m_lpPtr = std::malloc(length ? length : 1);
    m_dwLen = m_lpPtr ? length : 0;
    return m_lpPtr;
}

void KMemClass1::Free() {
    std::free(m_lpPtr);
    m_lpPtr = nullptr;
}
