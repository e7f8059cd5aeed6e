/*
 * Packs palettes and single colours into 16-bit pixels through g_RGB. Tinting and hue turning
 * first widen the whole input into a scratch vector of 24-bit entries, then change and pack them
 * one by one, so in is no longer read once out is written.
 */
#include "PaletteMath.h"

#include <cstddef>
#include <vector>

#include "engine/KColors.h"

namespace pictura {

void Pal24BytesTo16(const uint8_t* rgb, uint16_t* out, int count) {
    for (int i = 0; i < count; ++i) out[i] = g_RGB(rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]);
}

void TintPalette(const uint16_t* in, uint16_t* out, int count, uint32_t colour) {
    std::vector<KPAL24> p(static_cast<size_t>(count));
    g_Pal16ToPal24(in, p.data(), count);
    const uint32_t R = (colour >> 16) & 0xFF, G = (colour >> 8) & 0xFF, B = colour & 0xFF;
    // The shift divides by 256, not 255, so even a tint channel of 0xFF darkens a little: 255
    // becomes (255 * 255) >> 8 = 254.
    for (int i = 0; i < count; ++i)
        out[i] = g_RGB(static_cast<int>((R * p[i].Red) >> 8), static_cast<int>((G * p[i].Green) >> 8),
                       static_cast<int>((B * p[i].Blue) >> 8));
}

void ShiftPalette(const uint16_t* in, uint16_t* out, int count, uint32_t shift) {
    std::vector<KPAL24> p(static_cast<size_t>(count));
    g_Pal16ToPal24(in, p.data(), count);
    const float turn = static_cast<float>(shift);
    for (int i = 0; i < count; ++i) {
        float h = 0, s = 0, v = 0, r = 0, g = 0, b = 0;
        g_RGBToHSV(p[i].Red, p[i].Green, p[i].Blue, &h, &s, &v);
        g_HSVToRGB(h + turn, s, v, &r, &g, &b);
        // Keeps each channel within a byte and cuts its fraction: 99.9 gives 99, 255.6 gives 255.
        auto clamp = [](float f) { return f < 0 ? 0 : f > 255 ? 255 : static_cast<int>(f); };
        out[i] = g_RGB(clamp(r), clamp(g), clamp(b));
    }
}

uint16_t PixelOf(uint32_t rgb) {
    return g_RGB(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                 static_cast<int>(rgb & 0xFF));
}

bool Display555() { return g_GetRGBBitMask16() == 0x7FFF; }

}  // namespace pictura
