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

void FreeSlot(CacheSlot& s) {
    std::free(s.buffer);
    s = CacheSlot{};
}
}  // namespace

namespace {
constinit std::mutex g_cacheLock;
}

std::mutex& CacheLock() { return g_cacheLock; }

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

int CacheInsert(unsigned char* buffer, const Entry& e, int pak, int elem) {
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
    s.buffer = buffer;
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
    unsigned char* b = g_slots[slot].buffer;
    g_slots[slot].buffer = nullptr;
    CacheRemove(slot);
    return b;
}

void CacheRemovePak(int pak) {
    for (int i = g_used - 1; i >= 0; --i)
        if (g_slots[i].pak == pak) CacheRemove(i);
}

}  // namespace kpak
