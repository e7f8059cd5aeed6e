// Whole-file reads and writes of the media loaders and savers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace media {
// Reads a game file (loose file, then package element) whole; false when it
// cannot be opened or read.
bool ReadWholeFile(const char* name, std::vector<uint8_t>& out);
// Replaces a file whole with the bytes (g_SaveWholeFile); false when that
// failed and the old file was left as it was.
bool WriteWholeFile(const char* path, const void* data, size_t size);
}  // namespace media
