#include "engine/KMemBase.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_set>

#include "engine/KDebug.h"

namespace {

constexpr uint32_t kMarker = 0x499602D2u;  // 1234567890

// Header in front of every block; 32 bytes so the caller's bytes keep the
// 16-byte alignment of the system allocator.
struct alignas(16) BlockHead {
    BlockHead* next;
    BlockHead* prev;
    uint64_t size;
    uint32_t reserved;
    uint32_t marker;
};
static_assert(sizeof(BlockHead) == 32, "block header keeps 16-byte alignment");

// The live list: an intrusive doubly linked list with a sentinel, plus a set
// of the headers in it, so that a pointer is checked against our own records
// before anything in front of it is read.  It is created on first use and never
// destroyed, so blocks freed by other objects during unload stay valid; the
// leak report runs from a separate object's destructor.
struct KMemList {
    BlockHead head{};
    std::unordered_set<const BlockHead*> live;
    std::mutex lock;  // loader threads allocate too

    KMemList() { head.next = head.prev = &head; }

    void Insert(BlockHead* b) {
        b->prev = &head;
        b->next = head.next;
        head.next->prev = b;
        head.next = b;
        live.insert(b);
    }
    void Remove(BlockHead* b) {
        b->prev->next = b->next;
        b->next->prev = b->prev;
        live.erase(b);
    }
    void ReportLeaks() {
        std::lock_guard<std::mutex> g(lock);
        for (BlockHead* b = head.next; b != &head; b = b->next)
            g_DebugLog("KMemList::Leak Detected, Size = %d", static_cast<int>(b->size));
    }
};

KMemList& List() {
    static KMemList* list = new KMemList;
    return *list;
}

struct LeakReporter {
    LeakReporter() { List(); }
    ~LeakReporter() { List().ReportLeaks(); }
} g_leakReporter;

}  // namespace

void* g_MemAlloc(size_t size) {
    void* raw = nullptr;
    if (size <= SIZE_MAX - sizeof(BlockHead) - 16)
        raw = std::aligned_alloc(16, (sizeof(BlockHead) + size + 15) & ~size_t(15));
    if (!raw) {
        g_MessageBox("g_MemAlloc() Failed, Size = %d", static_cast<int>(size));
        return nullptr;
    }
    BlockHead* b = static_cast<BlockHead*>(raw);
    b->size = size;
    b->reserved = 0;
    b->marker = kMarker;
    KMemList& l = List();
    {
        std::lock_guard<std::mutex> g(l.lock);
        l.Insert(b);
    }
    return b + 1;
}

void g_MemFree(void* pointer) {
    if (!pointer) return;
    BlockHead* b = static_cast<BlockHead*>(pointer) - 1;
    KMemList& l = List();
    {
        std::unique_lock<std::mutex> g(l.lock);
        if (l.live.count(b) == 0) {
            g.unlock();
            g_MessageBox("g_MemFree() Failed, Size = %d", 0);
            return;
        }
        if (b->marker != kMarker) {
            int size = static_cast<int>(b->size);
            g.unlock();
            g_MessageBox("g_MemFree() Failed, Size = %d", size);
            return;
        }
        l.Remove(b);
    }
    b->marker = 0;
    std::free(b);
}

size_t g_MemLiveBlocks() {
    KMemList& l = List();
    std::lock_guard<std::mutex> g(l.lock);
    return l.live.size();
}

void g_MemCopy(void* destination, const void* source, size_t length) {
    if (!destination || !source || length == 0) return;
    std::memmove(destination, source, length);
}

void g_MemCopyMmx(void* destination, const void* source, size_t length) {
    g_MemCopy(destination, source, length);
}

void g_MemFill(void* buffer, size_t length, uint8_t value) {
    if (!buffer || length == 0) return;
    std::memset(buffer, value, length);
}

void g_MemFill(void* buffer, size_t length, uint16_t value) {
    g_MemFill(buffer, length, static_cast<uint8_t>(value & 0xFF));
}

void g_MemFill(void* buffer, size_t length, uint32_t value) {
    g_MemFill(buffer, length, static_cast<uint8_t>(value & 0xFF));
}

void g_MemZero(void* buffer, size_t length) {
    g_MemFill(buffer, length, static_cast<uint8_t>(0));
}

int g_MemComp(const void* a, const void* b, size_t length) {
    if (length == 0) return 1;
    if (!a || !b) return a == b ? 1 : 0;
    return std::memcmp(a, b, length) == 0 ? 1 : 0;
}

void g_MemXore(void* buffer, int length, uint32_t value) {
    if (!buffer || length <= 0) return;
    uint8_t* p = static_cast<uint8_t*>(buffer);
    for (int i = 0; i + 4 <= length; i += 4) {
        uint32_t w;
        std::memcpy(&w, p + i, 4);
        w ^= value;
        std::memcpy(p + i, &w, 4);
    }
}

void g_MemInfo() {}
