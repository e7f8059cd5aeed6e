// Size-class pool allocator for small blocks, with a guard word in front of
// and behind every block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

class KMemManager {
public:
    static constexpr int CLASS_COUNT = 7;
    static constexpr uint32_t CHUNK_BYTES = 16384;
    static constexpr uint32_t MAX_CLASS = 1024;

    KMemManager();
    ~KMemManager();
    KMemManager(const KMemManager&) = delete;
    KMemManager& operator=(const KMemManager&) = delete;

    // A block of at least `size` bytes, 16-byte aligned, or null.  Sizes up to
    // 1024 come from the first class of 16, 32, ..., 1024 bytes that is
    // greater than the size (1024 for 1024); larger ones get a chunk of their
    // own.
    void* Malloc(size_t size);
    // The same, zeroed.
    void* Calloc(size_t size);
    // Gives a block back.  Null is logged and ignored; a pointer this manager
    // did not hand out (or already took back) is logged and ignored; a block
    // whose guards were overwritten is reported with "Memory Corrupted : Size
    // = %d" and quarantined: it is never handed out again and is released
    // only with the manager.
    void Free(void* pointer);

    // The class a live block came from (0..6, -1 for a block of its own), or
    // -2 when the pointer is not a live block of this manager.
    int ClassOf(const void* pointer) const;
    static uint32_t ClassSize(int index);

private:
    struct Chunk;
    struct Element;
    Element* NewChunk(uint32_t size, int count, int classIndex);
    void FreeChunk(Chunk* chunk);
    Element* FindElement(const void* pointer) const;

    Chunk* m_chunkList = nullptr;  // front of the chunk list
    Element* m_freeList[CLASS_COUNT] = {};
    // Chunk element areas by start address: how pointers are checked against
    // this manager's own records before anything in front of them is read.
    std::map<uintptr_t, Chunk*> m_chunksByAddress;
};

extern KMemManager g_MemManager;

// Chunked stack allocator: memory is given back only all at once.
class KMemStack {
public:
    static constexpr int MAX_CHUNK = 10;

    KMemStack() = default;
    ~KMemStack();
    KMemStack(const KMemStack&) = delete;
    KMemStack& operator=(const KMemStack&) = delete;

    // Frees all chunks and sets the chunk size.
    void Init(int chunkSize);
    // `size` bytes, 16-byte aligned, or null (negative size, or the eleventh
    // chunk, refused with "KMemStack : Chunk over flow").  A size above the
    // chunk size raises the chunk size for chunks made from now on.
    void* Push(int size);
    // Does nothing: memory comes back with FreeAllChunks.
    void Free(void* pointer);
    int AllocNewChunk();
    void FreeAllChunks();
    int GetChunkSize() const { return m_nChunkSize; }
    // (chunk count - 1) x chunk size + bytes used in the last chunk.
    int GetStackSize() const;

private:
    uint8_t* m_pStack[MAX_CHUNK] = {};
    int m_nStackTop = 0;    // bytes used in the last chunk
    int m_nStackEnd = 0;    // capacity of the last chunk
    int m_nChunkTop = 0;    // chunk count
    int m_nChunkSize = 65536;
};
