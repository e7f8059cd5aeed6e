// Cursor files made in memory for tests: a static cursor (icon directory with
// one bitmap entry), a bare cursor resource and an animated cursor.
#pragma once

#include <cstdint>
#include <vector>

struct UiCursorSpec {
    int width = 4;
    int height = 4;
    int bits = 1;  // 1, 4, 8, 24 or 32
    int hotX = 1;
    int hotY = 2;
    int colorsUsed = 0;
    uint8_t fill = 0x55;  // byte pattern of the colour plane
    uint8_t mask = 0x00;  // byte pattern of the mask plane (1 bits: transparent)
};

// The device-independent bitmap of a cursor (header, palette, planes).
std::vector<uint8_t> UiMakeCursorDib(const UiCursorSpec& spec);
// A .cur file with one entry.
std::vector<uint8_t> UiMakeCurFile(const UiCursorSpec& spec);
// A bare resource: hot spot, then the bitmap.
std::vector<uint8_t> UiMakeCursorResource(const UiCursorSpec& spec);
// An animated cursor of `frames` cursors; steps, rates and sequence when
// given (empty: left out).
std::vector<uint8_t> UiMakeAniFile(int frames, int steps, const std::vector<uint32_t>& rates,
                                   const std::vector<uint32_t>& sequence, uint32_t defaultRate = 6);
