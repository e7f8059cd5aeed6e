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

// Asks the system to back the whole 2 MB blocks inside [p, p + size) with
// large pages (one address-translation entry for 2 MB instead of 512).
// Returns the bytes advised: 0 where the system offers no large pages or
// the range holds no whole block.
size_t AdviseLargePages(void* p, size_t size);

// Lays the program's main heap on large pages: the heap is made to grow
// `reserve` bytes of address space at a time (taken from the system only
// where written) and is never handed back, all of it is advised as above,
// and what it holds already is moved onto large pages at once (a copy of
// the heap so far, where the system offers it).  A program that comes back
// to its heap after its core served other programs otherwise first waits
// for a page translation at many of its touches.  Returns the bytes
// advised (0 where the heap is not the system's break, as under the
// sanitizers' allocators, or where large pages are not offered).
size_t KeepHeapOnLargePages(size_t reserve);

// Blocks up to `largest` bytes are taken from the main heap from now on,
// not from mappings of their own, so that the heap's large pages (above)
// come to hold the big pixel blocks too: the frame, the ground, kept
// pictures, walked over every frame.  A block freed there stays with the
// heap for the next one.  False where the allocator takes no such setting
// (as under the sanitizers' allocators).
bool TakeLargeBlocksFromHeap(size_t largest);

// Hands the whole free pages held inside the heap back to the system (they
// read as zeros when taken again), where the allocator can; the heap's top
// and its size stay as they are (see KeepHeapOnLargePages).  Its work grows
// with the free blocks the heap holds: for after a large release of memory.
void ReturnFreeMemory();

namespace null {
// The figures the null backend answers (a fixed, ample default until set).
void SetMemoryStatusForTests(const MemoryStatus& status);
}  // namespace null

}  // namespace plat
