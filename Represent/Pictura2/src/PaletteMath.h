// Palette conversions of the image store, on raw palette bytes.
#pragma once

#include <cstdint>

namespace pictura {
// count red, green, blue byte triples into pixels of the display's layout.
void Pal24BytesTo16(const uint8_t* rgb, uint16_t* out, int count);
// The palette tinted by 0x??RRGGBB: each channel c becomes (C * c) >> 8.
void TintPalette(const uint16_t* in, uint16_t* out, int count, uint32_t colour);
// The palette with its hue turned by shift degrees.
void ShiftPalette(const uint16_t* in, uint16_t* out, int count, uint32_t shift);
// A 0x00RRGGBB colour as a pixel of the display's layout.
uint16_t PixelOf(uint32_t rgb);
// True when the display packs 5-5-5.
bool Display555();
}  // namespace pictura
