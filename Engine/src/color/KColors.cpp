/*
 * Converts colours between 8-bit channels, 16-bit pixels in 565 or 555 layout, names or written
 * values, and hue, saturation and value. The palette functions turn 24-bit or 32-bit entries into
 * pixels that are plain, grey, darkened in steps or tinted. Three pieces of state steer the
 * pixels: the g_RGB pointer, the screen's bit mask and the tint set by g_SetColorStyle. Names live
 * in one shared map, which g_SetColorTable must fill before text is converted.
 */
#include "engine/KColors.h"

#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include "engine/KDirectDraw.h"

// The 32-bit, grey, darkened and tinted conversions pack through this pointer, while
// g_Pal24ToPal16 and g_Pal16ToPal24 ask Is565, so the two must name the same layout.
KRGBFunc g_RGB = g_RGB565;

unsigned short g_RGB565(int r, int g, int b) {
    // The masks keep a green or blue above 255 out of its neighbour's bits; red's excess falls off
    // in the cast. (255, 128, 0) gives 0xF800 | 0x0400 = 0xFC00.
    return static_cast<unsigned short>(((r >> 3) << 11) | (((g >> 2) << 5) & 0x7FF) | ((b >> 3) & 0x1F));
}

unsigned short g_RGB555(int r, int g, int b) {
    return static_cast<unsigned short>((((r & 0xFF) >> 3) << 10) | (((g & 0xFF) >> 3) << 5) | ((b & 0xFF) >> 3));
}

uint32_t g_GetRGBBitMask16() {
    // Without a display object the layout counts as 565.
    return g_pDirectDraw ? g_pDirectDraw->GetRGBBitMask16() : 0xFFFF;
}

static bool Is565() { return g_GetRGBBitMask16() == 0xFFFF; }

void g_555To565(int width, int height, void* pixels) {
    if (!pixels || width <= 0 || height <= 0) return;
    uint16_t* p = static_cast<uint16_t*>(pixels);
    const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
    // Red and green move up one bit and green's new low bit stays 0, so white 0x7FFF becomes
    // 0xFFDF, not 0xFFFF. The pixels change in place, so convert a buffer once.
    for (size_t i = 0; i < n; ++i) p[i] = static_cast<uint16_t>(((p[i] >> 5) << 6) | (p[i] & 0x1F));
}

void g_565To555(int width, int height, void* pixels) {
    if (!pixels || width <= 0 || height <= 0) return;
    uint16_t* p = static_cast<uint16_t*>(pixels);
    const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
    // Drops green's lowest bit: 0xFFDF goes back to 0x7FFF, and so does 0xFFFF.
    for (size_t i = 0; i < n; ++i) p[i] = static_cast<uint16_t>(((p[i] >> 6) << 5) | (p[i] & 0x1F));
}

uint8_t g_Red(unsigned short c) { return static_cast<uint8_t>(Is565() ? (c >> 11) & 0x1F : (c >> 10) & 0x1F); }
// Channels are returned unscaled: green runs to 63 in 565 and to 31 in 555.
uint8_t g_Green(unsigned short c) { return static_cast<uint8_t>(Is565() ? (c >> 5) & 0x3F : (c >> 5) & 0x1F); }
uint8_t g_Blue(unsigned short c) { return static_cast<uint8_t>(c & 0x1F); }

// ---------------------------------------------------------------------------
// Named colours

namespace {
std::map<std::string, uint32_t>& ColorMap() {
    static std::map<std::string, uint32_t> m;
    return m;
}

// White space is skipped even when the symbol is not found, so p may move on a false result.
bool SkipSymbol(const char*& p, char symbol) {
    if (!p) return false;
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
    if (*p != symbol) return false;
    ++p;
    return true;
}

int GetInt(const char*& p, int def) {
    if (!p) return def;
    auto white = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (white(*p)) ++p;
    bool neg = false;
    if (*p == '-') {
        neg = true;
        ++p;
        while (white(*p)) ++p;
    }
    // Summed unsigned, so that a long number wraps instead of overflowing a signed int.
    uint32_t v = 0;
    bool any = false;
    while (*p >= '0' && *p <= '9') {
        v = v * 10 + static_cast<uint32_t>(*p - '0');
        ++p;
        any = true;
    }
    if (!any) return def;
    return static_cast<int>(neg ? 0u - v : v);
}

uint32_t ConvertColorText(const char* text) {
    if (std::strchr(text, ',')) {
        const char* p = text;
        int c[4] = {0, 0, 0, 0};
        c[0] = GetInt(p, 0);
        // Stops at the first missing comma and leaves the other parts 0: "255,128,0" gives
        // 0x00FF8000 and "1,2,3,4" gives 0x04010203.
        for (int i = 1; i < 4 && SkipSymbol(p, ','); ++i) c[i] = GetInt(p, 0);
        const uint32_t r = static_cast<uint32_t>(c[0]), g = static_cast<uint32_t>(c[1]),
                       b = static_cast<uint32_t>(c[2]), a = static_cast<uint32_t>(c[3]);
        return ((r << 16) & 0xFFFFFF) | ((g & 0xFF) << 8) | (b & 0xFF) | (a << 24);
    }
    // Hexadecimal after the first two characters ("0x..."), read from the end;
    // a character that is no digit repeats the value the one after it added.
    const size_t len = std::strlen(text);
    uint32_t sum = 0, last = 0, weight = 1;
    // For "0x1F", F adds 15 and then 1 adds 16, giving 31. Text of two characters or fewer gives
    // 0.
    for (size_t i = len; i-- > 2;) {
        const char ch = text[i];
        uint32_t v;
        if (ch >= '0' && ch <= '9') v = static_cast<uint32_t>(ch - '0') * weight;
        else if (ch >= 'A' && ch <= 'F') v = static_cast<uint32_t>(ch - 'A' + 10) * weight;
        else v = last;
        sum += v;
        last = v;
        weight *= 16;
    }
    return sum;
}
}  // namespace

int g_SetColorTable(const KColorTableEntry* entries, int count) {
    if (!entries || count <= 0) return 0;
    auto& m = ColorMap();
    m.clear();
    for (int i = 0; i < count; ++i) {
        const char* name = entries[i].Name;
        // strnlen stops at the array's end, so a name that fills it needs no terminator. A
        // repeated name keeps its last colour.
        m[std::string(name, strnlen(name, sizeof(entries[i].Name)))] = entries[i].Color;
    }
    return 1;
}

int g_SetDefaultColorTable() {
    ColorMap().clear();
    return 1;
}

uint32_t _g_GetColorValue(const char* text, uint32_t defaultValue) {
    auto& m = ColorMap();
    // While the map is empty even a written number gives the default.
    if (!text || !*text || std::strcmp(text, "-1") == 0 || m.empty()) return defaultValue;
    auto it = m.find(text);
    if (it != m.end()) return it->second;
    const uint32_t v = ConvertColorText(text);
    // Parsed text is kept beside the real names, so g_FindColorName may return it as a name.
    m.emplace(text, v);
    return v;
}

// The pointer belongs to a map key and lasts until the table is cleared. If names share a value,
// the first in byte order wins.
const char* g_FindColorName(uint32_t value) {
    for (const auto& [name, v] : ColorMap())
        if (v == value) return name.c_str();
    return "";
}

// ---------------------------------------------------------------------------
// Colour space

int g_RGBToHSV(float r, float g, float b, float* h, float* s, float* v) {
    const float mx = std::fmax(r, std::fmax(g, b));
    const float mn = std::fmin(r, std::fmin(g, b));
    const float d = mx - mn;
    float hue = 0, sat = 0;
    if (d > 0) {
        // Green below blue makes this negative, which the later + 360 corrects: (255, 0, 128)
        // gives about -30, then 330. Greys skip the branch and keep hue and saturation 0.
        if (r == mx) hue = 60.0f * std::fmod((g - b) / d, 6.0f);
        else if (g == mx) hue = 60.0f * ((b - r) / d + 2.0f);
        else hue = 60.0f * ((r - g) / d + 4.0f);
        sat = mx > 0 ? d / mx : 0.0f;
    }
    if (hue < 0) hue += 360.0f;
    if (h) *h = hue;
    if (s) *s = sat;
    if (v) *v = mx;
    return 1;
}

int g_HSVToRGB(float h, float s, float v, float* r, float* g, float* b) {
    const float c = s * v;
    // Picks one of six 60-degree sectors. For h = 90, s = 1, v = 1, hh is 1.5 and x is 0.5, giving
    // (0.5, 1, 0). A hue of 360 wraps to 0, but h must not be negative, or no sector matches.
    const float hh = std::fmod(h / 60.0f, 6.0f);
    const float x = c * (1.0f - std::fabs(std::fmod(hh, 2.0f) - 1.0f));
    float rr = 0, gg = 0, bb = 0;
    if (hh >= 0 && hh < 1) rr = c, gg = x;
    else if (hh >= 1 && hh < 2) rr = x, gg = c;
    else if (hh >= 2 && hh < 3) gg = c, bb = x;
    else if (hh >= 3 && hh < 4) gg = x, bb = c;
    else if (hh >= 4 && hh < 5) rr = x, bb = c;
    else if (hh >= 5 && hh < 6) rr = c, bb = x;
    const float m = v - c;
    if (r) *r = rr + m;
    if (g) *g = gg + m;
    if (b) *b = bb + m;
    return 1;
}

int g_ColorToHue(uint32_t value, float* h) {
    float s, v;
    // The 0 to 255 range needs no scaling, as hue depends only on ratios of channel differences.
    return g_RGBToHSV(static_cast<float>((value >> 16) & 0xFF), static_cast<float>((value >> 8) & 0xFF),
                      static_cast<float>(value & 0xFF), h, &s, &v);
}

// ---------------------------------------------------------------------------
// Palettes

namespace {
// All zero until g_SetColorStyle is called, so tinted palettes come out black before that.
uint8_t g_style[3] = {0, 0, 0};
}

void g_Pal24ToPal16(const KPAL24* pal24, unsigned short* pixels, int count) {
    if (!pal24 || !pixels || count <= 0) return;
    const bool is565 = Is565();
    for (int i = 0; i < count; ++i) {
        const int r = pal24[i].Red, g = pal24[i].Green, b = pal24[i].Blue;
        pixels[i] = static_cast<unsigned short>(is565 ? ((g >> 2) << 5) | (b >> 3) | ((r >> 3) << 11)
                                                      : ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
    }
}

void g_Pal16ToPal24(const unsigned short* pixels, KPAL24* pal24, int count) {
    if (!pal24 || !pixels || count <= 0) return;
    // Low bits lost in packing return as 0: 565 white becomes (248, 252, 248).
    const bool is565 = Is565();
    for (int i = 0; i < count; ++i) {
        const unsigned c = pixels[i];
        if (is565) {
            pal24[i].Red = static_cast<uint8_t>((c >> 11) << 3);
            pal24[i].Green = static_cast<uint8_t>(((c >> 5) & 0x3F) << 2);
        } else {
            pal24[i].Red = static_cast<uint8_t>(((c >> 10) & 0x1F) << 3);
            pal24[i].Green = static_cast<uint8_t>(((c >> 5) & 0x1F) << 3);
        }
        pal24[i].Blue = static_cast<uint8_t>((c & 0x1F) << 3);
    }
}

void g_Pal24ToPal32(const KPAL24* pal24, KPAL32* pal32, int count) {
    if (!pal24 || !pal32 || count <= 0) return;
    for (int i = 0; i < count; ++i) pal32[i] = KPAL32{pal24[i].Blue, pal24[i].Green, pal24[i].Red, 0};
}

void g_Pal32ToPal24(const KPAL32* pal32, KPAL24* pal24, int count) {
    if (!pal24 || !pal32 || count <= 0) return;
    for (int i = 0; i < count; ++i) pal24[i] = KPAL24{pal32[i].Red, pal32[i].Green, pal32[i].Blue};
}

void g_Pal32ToPal16(const KPAL32* pal32, unsigned short* pixels, int count) {
    if (!pal32 || !pixels || count <= 0) return;
    for (int i = 0; i < count; ++i) pixels[i] = g_RGB(pal32[i].Red, pal32[i].Green, pal32[i].Blue);
}

static unsigned short Gray(int r, int g, int b) {
    // The weights add up to 100, so white stays 255; pure red gives 7650 / 100 = 76.
    const int y = (30 * r + 59 * g + 11 * b) / 100;
    return g_RGB(y, y, y);
}

void g_Pal32ToPal16Gray(const KPAL32* pal32, unsigned short* pixels, int count) {
    if (!pal32 || !pixels || count <= 0) return;
    for (int i = 0; i < count; ++i) pixels[i] = Gray(pal32[i].Red, pal32[i].Green, pal32[i].Blue);
}

void g_Pal24ToPal16Gray(const KPAL24* pal24, unsigned short* pixels, int count) {
    if (!pal24 || !pixels || count <= 0) return;
    for (int i = 0; i < count; ++i) pixels[i] = Gray(pal24[i].Red, pal24[i].Green, pal24[i].Blue);
}

// Writes 32 palettes one after another, full brightness first and 1/32 last, so pixels must hold
// 32 * count entries. A red of 200 at n = 16 becomes 100. Entry i at level n lies at (32 - n) *
// count + i.
template <class Pal>
static void ToLum(const Pal* pal, unsigned short* pixels, int count) {
    if (!pal || !pixels || count <= 0) return;
    for (int n = 32; n >= 1; --n) {
        for (int i = 0; i < count; ++i)
            *pixels++ = g_RGB(n * pal[i].Red / 32, n * pal[i].Green / 32, n * pal[i].Blue / 32);
    }
}

void g_Pal24ToPal16Lum(const KPAL24* pal24, unsigned short* pixels, int count) { ToLum(pal24, pixels, count); }
void g_Pal32ToPal16Lum(const KPAL32* pal32, unsigned short* pixels, int count) { ToLum(pal32, pixels, count); }

// A tint of 255 keeps a channel and 0 removes it; red 200 with tint 128 gives 100.
template <class Pal>
static void ToStyle(const Pal* pal, unsigned short* pixels, int count) {
    if (!pal || !pixels || count <= 0) return;
    for (int i = 0; i < count; ++i)
        pixels[i] = g_RGB(pal[i].Red * g_style[0] / 255, pal[i].Green * g_style[1] / 255,
                          pal[i].Blue * g_style[2] / 255);
}

void g_Pal24ToPal16Style(const KPAL24* pal24, unsigned short* pixels, int count) { ToStyle(pal24, pixels, count); }
void g_Pal32ToPal16Style(const KPAL32* pal32, unsigned short* pixels, int count) { ToStyle(pal32, pixels, count); }

// Keeps the low 8 bits of each value, so 256 acts as 0. Pixels already converted do not change.
void g_SetColorStyle(int r, int g, int b) {
    g_style[0] = static_cast<uint8_t>(r);
    g_style[1] = static_cast<uint8_t>(g);
    g_style[2] = static_cast<uint8_t>(b);
}
