// Owners of one memory block.  Both are move-only: a block has exactly one
// owner and is freed exactly once.
#pragma once

#include <cstddef>
#include <cstdint>

// Owns one block from g_MemAlloc and its size.
class KMemClass {
public:
    KMemClass() = default;
    ~KMemClass();
    KMemClass(const KMemClass&) = delete;
    KMemClass& operator=(const KMemClass&) = delete;
    KMemClass(KMemClass&& other) noexcept;
    KMemClass& operator=(KMemClass&& other) noexcept;

    // The same size as now keeps the current block and its bytes; another
    // size frees the old block and takes a new one (the size is stored only
    // on success).  Null on failure, and for size 0 when no block is held.
    void* Alloc(uint32_t size);
    // Frees the block; the size becomes 0.
    void Free();
    // Work on the whole block, when there is one.
    void Zero();
    void Fill(uint8_t value);
    void Fill(uint16_t value);
    void Fill(uint32_t value);

    void* GetMemPtr() const { return m_lpMemPtr; }
    uint32_t GetMemLen() const { return m_lpMemLen; }

private:
    void* m_lpMemPtr = nullptr;
    uint32_t m_lpMemLen = 0;
};

// Owns one block from the general heap and its length.
class KMemClass1 {
public:
    KMemClass1() = default;
    ~KMemClass1();
    KMemClass1(const KMemClass1&) = delete;
    KMemClass1& operator=(const KMemClass1&) = delete;
    KMemClass1(KMemClass1&& other) noexcept;
    KMemClass1& operator=(KMemClass1&& other) noexcept;

    // Takes a new block of `length` bytes (an earlier block is freed first)
    // and stores length and pointer.  Null when it cannot be had.
    void* Alloc(uint32_t length);
    // Frees the block and clears the pointer; the length stays.
    void Free();
    uint32_t GetMemLen() const { return m_dwLen; }
    void* GetMemPtr() const { return m_lpPtr; }

private:
    uint32_t m_dwLen = 0;
    void* m_lpPtr = nullptr;
};
