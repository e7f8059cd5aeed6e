// Mouse cursor files read in memory: static cursors and icons (the icon
// directory with its device-independent bitmaps), animated cursors (the
// RIFF "ACON" form with its frames, steps, rates and sequence) and bare
// cursor resources (hot spot followed by the bitmap).  Every field is
// checked; a file that does not hold a usable cursor is refused whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct KUiCursorFrame {
    int32_t width = 0;
    int32_t height = 0;
    int32_t hotX = 0;
    int32_t hotY = 0;
    std::vector<uint32_t> pixels;  // 0xAARRGGBB, rows top-down
};

struct KUiCursorImage {
    std::vector<KUiCursorFrame> frames;
    // Animated cursors: the frame shown at each step and how long, in
    // sixtieths of a second.  One step of frame 0 for a static cursor.
    std::vector<uint32_t> sequence;
    std::vector<uint32_t> rates;
};

enum {
    CURSOR_MAX_SIDE = 256,
    CURSOR_MAX_FRAMES = 64,
    CURSOR_MAX_STEPS = 1024,
    CURSOR_MAX_ENTRIES = 64,
    CURSOR_MAX_FILE = 4 * 1024 * 1024,
};

// Reads a cursor file's bytes.  False (and *error set) when it holds no
// usable cursor; out is then empty.
bool ParseCursorFile(const void* data, size_t size, KUiCursorImage& out, std::string* error = nullptr);
