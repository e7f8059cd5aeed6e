#include "platform/Memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/Backend.h"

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
