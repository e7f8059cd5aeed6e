// Physical memory figures of the machine, for caches that give memory back
// when it runs short.
#pragma once

#include <cstdint>

namespace plat {

struct MemoryStatus {
    uint64_t totalPhysical = 0;      // bytes
    uint64_t availablePhysical = 0;  // bytes
};

// The current figures; false (and zeros) when they cannot be read.  With the
// null backend the figures set by SetMemoryStatusForTests are answered.
bool GetMemoryStatus(MemoryStatus* out);

namespace null {
// The figures the null backend answers (a fixed, ample default until set).
void SetMemoryStatusForTests(const MemoryStatus& status);
}  // namespace null

}  // namespace plat
