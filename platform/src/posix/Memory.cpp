#include "platform/Memory.h"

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
