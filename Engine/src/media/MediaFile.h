// Whole-file reads and writes of the media loaders and savers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace media {
// Reads a game file (loose file, then package element) whole; false when it
// cannot be opened or read.
bool ReadWholeFile(const char* name, std::vector<uint8_t>& out);
// Creates (or truncates) a file and writes the bytes; false when the file
// cannot be created or not every byte was written.
bool WriteWholeFile(const char* path, const void* data, size_t size);
}  // namespace media
