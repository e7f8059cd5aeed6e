// Small helpers for draw records that widgets fill themselves.
#pragma once

#include <cstdint>

#include "represent/iRepresentShell.h"

// A colour word 0xAARRGGBB as a record colour (the top byte as its alpha).
inline KDrawColor DrawColorFromWord(uint32_t word) {
    return {static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word >> 16),
            static_cast<uint8_t>(word >> 24)};
}

// Fills a screen rectangle with one alpha-rectangle record whose colour word
// carries the record's alpha byte; nothing for a colour word of 0 unless
// `always`, an empty rectangle or no shell.
void FillScreenAlphaRect(int x, int y, int width, int height, uint32_t color, bool always = false);
