#include "platform/Memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <sys/mman.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>

#include "platform/Backend.h"

// The sanitizers bring their own allocators, which do not grow the break.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VY_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define VY_OWN_ALLOCATOR 1
#endif
#endif

namespace plat {
namespace {
std::mutex g_NullLock;
MemoryStatus g_Null{uint64_t(8) << 30, uint64_t(4) << 30};

// "<Key>:   <n> kB" lines of /proc/meminfo.
bool ReadMemInfo(MemoryStatus* out) {
    FILE* f = std::fopen("/proc/meminfo", "r");
    if (!f) return false;
    char line[256];
    bool haveTotal = false, haveAvail = false;
    unsigned long long freeKb = 0;
    bool haveFree = false;
    while (std::fgets(line, sizeof line, f)) {
        unsigned long long kb = 0;
        if (std::sscanf(line, "MemTotal: %llu", &kb) == 1) {
            out->totalPhysical = kb * 1024ull;
            haveTotal = true;
        } else if (std::sscanf(line, "MemAvailable: %llu", &kb) == 1) {
            out->availablePhysical = kb * 1024ull;
            haveAvail = true;
        } else if (std::sscanf(line, "MemFree: %llu", &kb) == 1) {
            freeKb = kb;
            haveFree = true;
        }
    }
    std::fclose(f);
    if (!haveAvail && haveFree) {
        out->availablePhysical = freeKb * 1024ull;
        haveAvail = true;
    }
    return haveTotal && haveAvail;
}
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE) && !defined(VY_OWN_ALLOCATOR)
// The start of the heap (the lowest of the mappings named so), null when
// it cannot be read.
char* HeapStart() {
    FILE* f = std::fopen("/proc/self/maps", "r");
    if (!f) return nullptr;
    char line[512];
    unsigned long lowest = 0;
    // Only the starts of lines are read (a line longer than the buffer
    // comes in pieces), and only a line whose name field is the heap's
    // (a file's name starts with '/', and a newline in it is escaped).
    bool atStart = true;
    while (std::fgets(line, sizeof line, f)) {
        const size_t n = std::strlen(line);
        const bool whole = atStart;
        atStart = n > 0 && line[n - 1] == '\n';
        unsigned long lo = 0, hi = 0, offset = 0, inode = 0;
        unsigned major = 0, minor = 0;
        char perms[5] = {};
        int name = 0;
        if (!whole || std::sscanf(line, "%lx-%lx %4s %lx %x:%x %lu %n", &lo, &hi, perms, &offset, &major, &minor,
                                  &inode, &name) != 7 || name <= 0)
            continue;
        if (std::strcmp(line + name, "[heap]\n") == 0 && (!lowest || lo < lowest)) lowest = lo;
    }
    std::fclose(f);
    return reinterpret_cast<char*>(lowest);
}
#endif
}  // namespace

void PrepareForWriting(void* p, size_t size) {
#ifdef MADV_POPULATE_WRITE
    const long page = sysconf(_SC_PAGESIZE);
    if (!p || page <= 0) return;
    const auto mask = static_cast<uintptr_t>(page) - 1;
    const uintptr_t first = (reinterpret_cast<uintptr_t>(p) + mask) & ~mask;
    const uintptr_t end = (reinterpret_cast<uintptr_t>(p) + size) & ~mask;
    // Older kernels refuse the advice: the pages then come at first write.
    if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#else
    (void)p;
    (void)size;
#endif
}

size_t AdviseLargePages(void* p, size_t size) {
#ifdef MADV_HUGEPAGE
    constexpr uintptr_t kBlock = uintptr_t{2} << 20;
    if (!p) return 0;
    const uintptr_t first = (reinterpret_cast<uintptr_t>(p) + kBlock - 1) & ~(kBlock - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(p) + size) & ~(kBlock - 1);
    if (end <= first || madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE) != 0) return 0;
    return end - first;
#else
    (void)p;
    (void)size;
    return 0;
#endif
}

size_t KeepHeapOnLargePages(size_t reserve) {
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE) && !defined(VY_OWN_ALLOCATOR)
    if (reserve == 0 || reserve > size_t(INT_MAX)) return 0;
    // A heap that handed its top back and grew again would grow without the
    // advice: it keeps what it took.
    if (mallopt(M_TOP_PAD, static_cast<int>(reserve)) != 1 || mallopt(M_TRIM_THRESHOLD, INT_MAX) != 1) return 0;
    // The heap grows by the reserve at its next growth: blocks are taken
    // until it does (each below the size malloc maps by itself), then given
    // back to it.
    char* const before = static_cast<char*>(sbrk(0));
    void* held[256];
    size_t n = 0;
    while (n < std::size(held) && static_cast<char*>(sbrk(0)) == before)
        if (!(held[n++] = std::malloc(size_t{64} << 10))) break;
    char* const after = static_cast<char*>(sbrk(0));
    while (n) std::free(held[--n]);
    if (after <= before || before == reinterpret_cast<char*>(-1)) return 0;
    // The whole heap, from its start: what it holds already is laid on
    // large pages now, block by block (the system's background work would
    // take its time to).
    char* start = HeapStart();
    if (!start || start > before) start = before;
    const size_t advised = AdviseLargePages(start, static_cast<size_t>(after - start));
#ifdef MADV_COLLAPSE
    constexpr uintptr_t kBlock = uintptr_t{2} << 20;
    const uintptr_t first = (reinterpret_cast<uintptr_t>(start) + kBlock - 1) & ~(kBlock - 1);
    const uintptr_t used = (reinterpret_cast<uintptr_t>(before) + kBlock - 1) & ~(kBlock - 1);
    // Older systems do not know the request: those blocks stay as they are.
    if (advised && used > first) madvise(reinterpret_cast<void*>(first), used - first, MADV_COLLAPSE);
#endif
    return advised;
#else
    (void)reserve;
    return 0;
#endif
}

bool TakeLargeBlocksFromHeap(size_t largest) {
#if defined(__GLIBC__) && !defined(VY_OWN_ALLOCATOR)
    return largest > 0 && largest <= size_t(INT_MAX) && mallopt(M_MMAP_THRESHOLD, static_cast<int>(largest)) == 1;
#else
    (void)largest;
    return false;
#endif
}

void ReturnFreeMemory() {
#if defined(__GLIBC__) && !defined(VY_OWN_ALLOCATOR)
    // A pad larger than any top leaves the top (and the break) alone.
    malloc_trim(SIZE_MAX / 2);
#endif
}

bool GetMemoryStatus(MemoryStatus* out) {
    if (!out) return false;
    *out = MemoryStatus{};
    if (CurrentBackend() == Backend::Null) {
        std::lock_guard<std::mutex> g(g_NullLock);
        *out = g_Null;
        return true;
    }
    if (ReadMemInfo(out)) return true;
    *out = MemoryStatus{};
    return false;
}

namespace null {
void SetMemoryStatusForTests(const MemoryStatus& status) {
    std::lock_guard<std::mutex> g(g_NullLock);
    g_Null = status;
}
}  // namespace null

}  // namespace plat
