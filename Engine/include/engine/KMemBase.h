// The engine's memory functions: guarded blocks kept in one live list (leaks
// are reported when the library unloads) and the plain memory helpers.
#pragma once

#include <cstddef>
#include <cstdint>

// A block of `size` bytes, 16-byte aligned, entered in the live list.  Null
// (after a message box "g_MemAlloc() Failed, Size = %d") when it cannot be
// had.  A size of 0 gives a valid, empty block.
void* g_MemAlloc(size_t size);

// Frees a block from g_MemAlloc; null is ignored.  A pointer that is not a
// live block of g_MemAlloc (never handed out, or already freed) is refused
// with "g_MemFree() Failed, Size = %d" (size 0: nothing is read in front of
// a foreign pointer); a live block whose marker was overwritten is reported
// the same way with its recorded size and kept, not freed.
void g_MemFree(void* pointer);

// Number of live blocks of g_MemAlloc (for leak checks in tests and tools).
size_t g_MemLiveBlocks();

void g_MemCopy(void* destination, const void* source, size_t length);
void g_MemCopyMmx(void* destination, const void* source, size_t length);
// Every form fills each byte with the low byte of the value: a 16-bit or
// 32-bit value does not repeat as a whole.
void g_MemFill(void* buffer, size_t length, uint8_t value);
void g_MemFill(void* buffer, size_t length, uint16_t value);
void g_MemFill(void* buffer, size_t length, uint32_t value);
void g_MemZero(void* buffer, size_t length);
// 1 when the first `length` bytes are equal, else 0.
int g_MemComp(const void* a, const void* b, size_t length);
// XORs every whole 32-bit word of the buffer with the value (a trailing part
// shorter than 4 bytes is left alone); nothing for a length of 0 or less.
void g_MemXore(void* buffer, int length, uint32_t value);
void g_MemInfo();
