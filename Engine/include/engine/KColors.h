// Colour values of the engine: packing 8-bit channels into the display's
// 16-bit pixels (5-6-5 or 5-5-5), named colours, hue-saturation-value and
// palette conversions.
#pragma once

#include <cstdint>

#include "engine/KSprHead.h"  // KPAL24: palette entry of sprite files (red, green, blue)

#pragma pack(push, 1)
// Palette entry of bitmaps: blue, green, red and a spare byte.
struct KPAL32 {
    uint8_t Blue;
    uint8_t Green;
    uint8_t Red;
    uint8_t Alpha;
};
// One entry handed to g_SetColorTable: a name (0-terminated) and its value.
struct KColorTableEntry {
    char Name[32];
    uint32_t Color;  // 0xAARRGGBB
};
#pragma pack(pop)
static_assert(sizeof(KPAL24) == 3 && sizeof(KPAL32) == 4 && sizeof(KColorTableEntry) == 36);

using KRGBFunc = unsigned short (*)(int r, int g, int b);

unsigned short g_RGB565(int r, int g, int b);
unsigned short g_RGB555(int r, int g, int b);
// The packing function of the display's current layout (g_RGB565 until the
// display says otherwise).
extern KRGBFunc g_RGB;

// The display's 16-bit colour mask: 0xFFFF for 5-6-5, 0x7FFF for 5-5-5 (5-6-5
// while no display exists).
uint32_t g_GetRGBBitMask16();

// In-place conversion of a block of width x height pixels between layouts.
void g_555To565(int width, int height, void* pixels);
void g_565To555(int width, int height, void* pixels);

// Channel fields of a pixel in the display's layout (5 or 6 bits each).
uint8_t g_Red(unsigned short c);
uint8_t g_Green(unsigned short c);
uint8_t g_Blue(unsigned short c);

// Named colours.
int g_SetColorTable(const KColorTableEntry* entries, int count);
int g_SetDefaultColorTable();
uint32_t _g_GetColorValue(const char* text, uint32_t defaultValue);
const char* g_FindColorName(uint32_t value);

// Colour space (channels 0..255, hue in degrees).
int g_RGBToHSV(float r, float g, float b, float* h, float* s, float* v);
int g_HSVToRGB(float h, float s, float v, float* r, float* g, float* b);
int g_ColorToHue(uint32_t value, float* h);

// Palettes.
void g_Pal24ToPal16(const KPAL24* pal24, unsigned short* pixels, int count);
void g_Pal16ToPal24(const unsigned short* pixels, KPAL24* pal24, int count);
void g_Pal24ToPal32(const KPAL24* pal24, KPAL32* pal32, int count);
void g_Pal32ToPal24(const KPAL32* pal32, KPAL24* pal24, int count);
void g_Pal32ToPal16(const KPAL32* pal32, unsigned short* pixels, int count);
void g_Pal32ToPal16Gray(const KPAL32* pal32, unsigned short* pixels, int count);
void g_Pal24ToPal16Gray(const KPAL24* pal24, unsigned short* pixels, int count);
// 32 blocks of count pixels, full brightness first (pixels holds 32 x count).
void g_Pal24ToPal16Lum(const KPAL24* pal24, unsigned short* pixels, int count);
void g_Pal32ToPal16Lum(const KPAL32* pal32, unsigned short* pixels, int count);
void g_Pal24ToPal16Style(const KPAL24* pal24, unsigned short* pixels, int count);
void g_Pal32ToPal16Style(const KPAL32* pal32, unsigned short* pixels, int count);
void g_SetColorStyle(int r, int g, int b);
