// The element cache shared by all packages: ten slots of decoded elements.
// A slot is keyed by element id and package, so that two packages holding
// the same id never answer for each other.  When all slots are used the one
// hit least recently goes (the lowest slot on ties).
#include <cstdlib>
#include <mutex>

#include "KPakReader.h"

namespace kpak {

namespace {
CacheSlot g_slots[KPakList::kCacheSlots];
int g_used = 0;

// The spare buffer: the last one dropped, when it is small enough to keep.
constexpr uint32_t kMaxSpare = 256u << 10;
CacheBuffer g_spare;

// Buffers up to kMaxSpare are allocated in whole 4 KB steps, so that one
// freed by an element serves most elements of about its size.
constexpr uint32_t kStep = 4096;
uint32_t Rounded(uint32_t size) {
    if (size > kMaxSpare) return size;
    return size == 0 ? kStep : (size + kStep - 1) / kStep * kStep;
}

void FreeSlot(CacheSlot& s) {
    CacheDropBuffer({s.buffer, s.capacity});
    s = CacheSlot{};
}

constinit std::mutex g_cacheLock;
}  // namespace

std::mutex& CacheLock() { return g_cacheLock; }

CacheBuffer CacheNewBuffer(uint32_t size) {
    // The spare fits when it holds the element without being more than
    // twice the element's own allocation.
    if (g_spare.data && g_spare.capacity >= size && g_spare.capacity <= 2 * Rounded(size)) {
        const CacheBuffer b = g_spare;
        g_spare = {};
        return b;
    }
    const uint32_t capacity = Rounded(size);
    auto* data = static_cast<unsigned char*>(std::malloc(capacity));
    return data ? CacheBuffer{data, capacity} : CacheBuffer{};
}

void CacheDropBuffer(CacheBuffer buffer) {
    if (!buffer.data) return;
    if (buffer.capacity > kMaxSpare) {
        std::free(buffer.data);
        return;
    }
    std::free(g_spare.data);
    g_spare = buffer;
}

unsigned char* CacheHandOut(CacheBuffer buffer, uint32_t size) {
    // Shrinking keeps the bytes and is done in place.
    constexpr uint32_t kSlack = 512;
    if (buffer.data && buffer.capacity - size >= kSlack)
        if (void* trimmed = std::realloc(buffer.data, size ? size : 1)) return static_cast<unsigned char*>(trimmed);
    return buffer.data;
}

int CacheUsed() { return g_used; }
const CacheSlot& CacheSlotAt(int i) { return g_slots[i]; }

int CacheFind(uint32_t id, int pak, int hint) {
    int found = -1;
    if (hint >= 0 && hint < g_used && g_slots[hint].id == id && g_slots[hint].pak == pak) {
        found = hint;
    } else {
        for (int i = 0; i < g_used; ++i)
            if (g_slots[i].id == id && g_slots[i].pak == pak) {
                found = i;
                break;
            }
    }
    if (found >= 0) g_slots[found].recency = 0xFFFFFFFFu;
    return found;
}

int CacheInsert(CacheBuffer buffer, const Entry& e, int pak, int elem) {
    int slot;
    if (g_used < KPakList::kCacheSlots) {
        slot = g_used++;
    } else {
        slot = 0;
        for (int i = 0; i < g_used; ++i) {
            if (g_slots[i].recency) --g_slots[i].recency;
            if (g_slots[i].recency < g_slots[slot].recency) slot = i;
        }
        FreeSlot(g_slots[slot]);
    }
    CacheSlot& s = g_slots[slot];
    s.buffer = buffer.data;
    s.capacity = buffer.capacity;
    s.id = e.id;
    s.size = static_cast<int32_t>(e.size);
    s.pak = pak;
    s.elem = elem;
    s.recency = 0xFFFFFFFFu;
    s.frameWords[0] = s.frameWords[1] = 0;
    return slot;
}

void CacheRemove(int slot) {
    if (slot < 0 || slot >= g_used) return;
    FreeSlot(g_slots[slot]);
    --g_used;
    if (slot != g_used) {
        g_slots[slot] = g_slots[g_used];
        g_slots[g_used] = CacheSlot{};
    }
}

unsigned char* CacheTake(int slot) {
    if (slot < 0 || slot >= g_used) return nullptr;
    CacheSlot& s = g_slots[slot];
    unsigned char* b = CacheHandOut({s.buffer, s.capacity}, static_cast<uint32_t>(s.size));
    s.buffer = nullptr;
    s.capacity = 0;
    CacheRemove(slot);
    return b;
}

void CacheRemovePak(int pak) {
    for (int i = g_used - 1; i >= 0; --i)
        if (g_slots[i].pak == pak) CacheRemove(i);
}

void CacheClear() {
    while (g_used > 0) CacheRemove(g_used - 1);
    std::free(g_spare.data);
    g_spare = {};
}

}  // namespace kpak
