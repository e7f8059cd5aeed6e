// Physical memory figures of the machine, for caches that give memory back
// when it runs short; pages made ready for writing in one go.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat {

struct MemoryStatus {
    uint64_t totalPhysical = 0;      // bytes
    uint64_t availablePhysical = 0;  // bytes
};

// The current figures; false (and zeros) when they cannot be read.  With the
// null backend the figures set by SetMemoryStatusForTests are answered.
bool GetMemoryStatus(MemoryStatus* out);

// Makes the whole pages inside [p, p + size) present and writable now, in
// one call where the system offers it: cheaper than a page fault at each
// page's first write for a block about to be written all over.  Contents
// stay as they are; does nothing where the system cannot.
void PrepareForWriting(void* p, size_t size);

namespace null {
// The figures the null backend answers (a fixed, ample default until set).
void SetMemoryStatusForTests(const MemoryStatus& status);
}  // namespace null

}  // namespace plat
