/*
 * Hands out guarded memory blocks, small ones from per-size free lists cut out of chunks, larger
 * ones from a chunk of their own. A map ordered by address lets Free and ClassOf check a pointer
 * before its header is read. A separate stack allocator moves a top offset through chunks and
 * releases them all together. Neither takes a lock over its lists, so calls on one object must not
 * overlap.
 */
#include "engine/KMemManager.h"

#include <cstring>

#include "engine/KDebug.h"
#include "engine/KMemBase.h"

namespace {
constexpr uint32_t kFrontGuard = 0xDEADBEEFu;
constexpr uint32_t kBackGuard = 0xFEEBDAEDu;
// The order of the states matters: kOwnBlock and the class indices from 0 up are in use, anything
// below kOwnBlock is not, and the tests compare with that border.
constexpr int32_t kOwnBlock = -1;
constexpr int32_t kFreeElement = -2;
constexpr int32_t kQuarantined = -3;
constexpr uint32_t kClassSizes[KMemManager::CLASS_COUNT] = {16, 32, 64, 128, 256, 512, 1024};
// Room behind the caller's bytes for the back guard, rounded to keep the
// next element 16-byte aligned.
constexpr uint32_t kTail = 16;

inline size_t Align16(size_t n) { return (n + 15) & ~size_t(15); }
}  // namespace

// Sits at the start of a g_MemAlloc block with its elements directly behind it; other code steps
// between the two by adding or subtracting one Chunk.
struct alignas(16) KMemManager::Chunk {
    Chunk* next;
    Chunk* prev;
    int32_t count;
    int32_t elementSize;  // stride of the elements, header and tail included
    int32_t classIndex;   // -1 for a chunk holding one block of its own
    int32_t reserved;
};

struct alignas(16) KMemManager::Element {
    int32_t state;  // class index while in use, kOwnBlock, kFreeElement or kQuarantined
    uint32_t size;  // requested size, 0 while free
    uint32_t reserved;
    uint32_t guard;  // kFrontGuard, directly in front of the caller's bytes

    uint8_t* Data() { return reinterpret_cast<uint8_t*>(this + 1); }
    // The free-list link lies in the caller's bytes, so it holds only while the element is free.
    Element*& Link() { return *reinterpret_cast<Element**>(Data()); }
    // Copied bytewise because the guard follows the requested size at any alignment: for size 5 it
    // fills bytes 5 to 8.
    uint32_t BackGuard() {
        uint32_t g;
        std::memcpy(&g, Data() + size, 4);
        return g;
    }
    void SetBackGuard() { std::memcpy(Data() + size, &kBackGuard, 4); }
};


KMemManager g_MemManager;

KMemManager::KMemManager() {
    static_assert(sizeof(Chunk) == 32 && sizeof(Element) == 16, "headers keep 16-byte alignment");
}

KMemManager::~KMemManager() {
    while (m_chunkList) {
        Chunk* c = m_chunkList;
        uint8_t* base = reinterpret_cast<uint8_t*>(c + 1);
        for (int i = 0; i < c->count; ++i) {
            Element* e = reinterpret_cast<Element*>(base + size_t(i) * c->elementSize);
            if (e->state >= kOwnBlock)
                g_DebugLog("KMemManager::Leak Detected, Size = %d", static_cast<int>(e->size));
        }
        // Moves m_chunkList to the next chunk, which ends the loop.
        FreeChunk(c);
    }
}

uint32_t KMemManager::ClassSize(int index) {
    return index >= 0 && index < CLASS_COUNT ? kClassSizes[index] : 0;
}

// Links the new elements in address order and returns the first. The caller must store it as a
// free-list head or use it at once.
KMemManager::Element* KMemManager::NewChunk(uint32_t size, int count, int classIndex) {
    // A size of 3000 gives 16 + 3000 + 4 = 3020, rounded up to a stride of 3024. A class of 64
    // takes 16 + 64 + 16 = 96.
    size_t stride = Align16(sizeof(Element) + size_t(size) + 4);
    if (classIndex >= 0) stride = sizeof(Element) + size + kTail;
    void* raw = g_MemAlloc(sizeof(Chunk) + stride * size_t(count));
    if (!raw) return nullptr;
    Chunk* c = static_cast<Chunk*>(raw);
    c->count = count;
    c->elementSize = static_cast<int32_t>(stride);
    c->classIndex = classIndex;
    c->reserved = 0;
    c->prev = nullptr;
    c->next = m_chunkList;
    if (m_chunkList) m_chunkList->prev = c;
    m_chunkList = c;
    uint8_t* base = reinterpret_cast<uint8_t*>(c + 1);
    // Keyed by the first element's address, not the chunk's; FindElement measures offsets from it
    // and FreeChunk erases by it.
    m_chunksByAddress[reinterpret_cast<uintptr_t>(base)] = c;
    for (int i = 0; i < count; ++i) {
        Element* e = reinterpret_cast<Element*>(base + size_t(i) * stride);
        e->state = kFreeElement;
        e->size = 0;
        e->reserved = 0;
        e->guard = kFrontGuard;
        e->Link() = i + 1 < count ? reinterpret_cast<Element*>(base + size_t(i + 1) * stride) : nullptr;
    }
    return reinterpret_cast<Element*>(base);
}

// Does not touch the free lists, so outside the destructor it is used only for chunks holding one
// block of their own.
void KMemManager::FreeChunk(Chunk* c) {
    if (c->prev) c->prev->next = c->next;
    else m_chunkList = c->next;
    if (c->next) c->next->prev = c->prev;
    m_chunksByAddress.erase(reinterpret_cast<uintptr_t>(c + 1));
    g_MemFree(c);
}

void* KMemManager::Malloc(size_t n) {
    if (n > 0x7FFFFFFFu) return nullptr;
    Element* e = nullptr;
    if (n <= MAX_CLASS) {
        int k = CLASS_COUNT - 1;
        // The comparison is strict: 15 bytes use the class of 16, but 16 bytes already use the
        // class of 32. If no earlier class is larger, the last one serves.
        for (int i = 0; i < CLASS_COUNT - 1; ++i) {
            if (kClassSizes[i] > n) {
                k = i;
                break;
            }
        }
        if (!m_freeList[k]) {
            m_freeList[k] = NewChunk(kClassSizes[k], static_cast<int>(CHUNK_BYTES / kClassSizes[k]), k);
            if (!m_freeList[k]) return nullptr;
        }
        e = m_freeList[k];
        m_freeList[k] = e->Link();
        e->state = k;
    } else {
        e = NewChunk(static_cast<uint32_t>(n), 1, kOwnBlock);
        if (!e) return nullptr;
        e->state = kOwnBlock;
    }
    // The size must be set before the back guard, whose place is computed from it.
    e->size = static_cast<uint32_t>(n);
    e->guard = kFrontGuard;
    e->SetBackGuard();
    return e->Data();
}

void* KMemManager::Calloc(size_t n) {
    void* p = Malloc(n);
    if (p) std::memset(p, 0, n);
    return p;
}

// Takes the last chunk starting at or below the pointer, then accepts only the exact start of an
// element's data. With a stride of 96, offsets 16 and 112 pass, while 20 is refused.
KMemManager::Element* KMemManager::FindElement(const void* pointer) const {
    uintptr_t a = reinterpret_cast<uintptr_t>(pointer);
    auto it = m_chunksByAddress.upper_bound(a);
    if (it == m_chunksByAddress.begin()) return nullptr;
    --it;
    const Chunk* c = it->second;
    uintptr_t offset = a - it->first;
    if (offset >= uintptr_t(c->count) * uintptr_t(c->elementSize)) return nullptr;
    if (offset % uintptr_t(c->elementSize) != sizeof(Element)) return nullptr;
    return reinterpret_cast<Element*>(a - sizeof(Element));
}

// Gives -1 for a block with its own chunk and -2 for a pointer that is unknown, free or
// quarantined.
int KMemManager::ClassOf(const void* pointer) const {
    Element* e = FindElement(pointer);
    if (!e || e->state < kOwnBlock) return -2;
    return e->state;
}

void KMemManager::Free(void* p) {
    if (!p) {
        g_DebugLog("KMemManager::Free(p); p = NULL!");
        return;
    }
    Element* e = FindElement(p);
    if (!e || e->state < kOwnBlock || e->state >= CLASS_COUNT) {
        // Not handed out by this manager, already given back, or quarantined.
        g_DebugLog("KMemManager::Free(p); p is not a block of this manager!");
        return;
    }
    if (e->guard != kFrontGuard || e->BackGuard() != kBackGuard) {
        g_MessageBox("Memory Corrupted : Size = %d", static_cast<int>(e->size));
        // A damaged block joins no free list, so its memory is not handed out again; its chunk
        // stays until the manager is destroyed.
        e->state = kQuarantined;
        return;
    }
    if (e->state == kOwnBlock) {
        e->size = 0;
        e->state = kFreeElement;
        // The only element of such a chunk lies right behind the chunk header, so one Chunk back
        // is the header. The element is gone after this call.
        FreeChunk(reinterpret_cast<Chunk*>(e) - 1);
        return;
    }
    int k = e->state;
    e->size = 0;
    e->state = kFreeElement;
    // The element goes to the front, so the next request of this class gets it first.
    e->Link() = m_freeList[k];
    m_freeList[k] = e;
}

KMemStack::~KMemStack() { FreeAllChunks(); }

// Releases all chunks first, so pointers from earlier pushes become invalid.
void KMemStack::Init(int chunkSize) {
    FreeAllChunks();
    m_nChunkSize = chunkSize > 0 ? chunkSize : 0;
}

void* KMemStack::Push(int size) {
    if (size < 0) return nullptr;
    // An oversized request raises the chunk size for later chunks too.
    if (size > m_nChunkSize) m_nChunkSize = size;
    int start = static_cast<int>(Align16(static_cast<size_t>(m_nStackTop)));
    // With a top of 90 and an end of 100, the start is 96; pushing 8 bytes would reach 104, so a
    // new chunk begins and the old remainder stays unused. The 64-bit sum cannot overflow.
    if (m_nChunkTop == 0 || int64_t(m_nStackEnd) < int64_t(start) + size) {
        if (!AllocNewChunk()) return nullptr;
        start = 0;
    }
    uint8_t* p = m_pStack[m_nChunkTop - 1] + start;
    m_nStackTop = start + size;
    return p;
}

// Single pieces are not given back; their memory goes with all the chunks.
void KMemStack::Free(void*) {}

int KMemStack::AllocNewChunk() {
    if (m_nChunkTop >= MAX_CHUNK) {
        g_MessageBox("KMemStack : Chunk over flow");
        return 0;
    }
    void* p = g_MemAlloc(static_cast<size_t>(m_nChunkSize));
    if (!p) return 0;
    m_pStack[m_nChunkTop++] = static_cast<uint8_t*>(p);
    m_nStackTop = 0;
    m_nStackEnd = m_nChunkSize;
    return 1;
}

void KMemStack::FreeAllChunks() {
    for (int i = 0; i < m_nChunkTop; ++i) {
        g_MemFree(m_pStack[i]);
        m_pStack[i] = nullptr;
    }
    m_nChunkTop = 0;
    m_nStackTop = 0;
    m_nStackEnd = 0;
}

// Counts earlier chunks as full at the current chunk size: two chunks of 100 with a top of 30 give
// 130.
int KMemStack::GetStackSize() const {
    if (m_nChunkTop == 0) return 0;
    return (m_nChunkTop - 1) * m_nChunkSize + m_nStackTop;
}
