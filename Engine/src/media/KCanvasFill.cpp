// Fills, alpha clears, checkerboards and the fade.
#include <algorithm>

#include "CanvasBlend.h"
#include "engine/KCanvas.h"
#include "engine/KDirectDraw.h"

using canvas::Mix;

void KCanvas::Clear(int, int, int, int, int colour) { FillCanvas(colour); }

void KCanvas::FillCanvas(int colour) {
    if (!m_pSurface) return;
    if (g_pDirectDraw) g_pDirectDraw->SurfaceChanging(m_pSurface.get());
    m_pSurface->Fill(static_cast<uint16_t>(colour));
}

void KCanvas::ClearAlpha(int x, int y, int width, int height, int colour, int alpha) {
    KClipper c;
    if (!MakeClip(x, y, width, height, &c)) return;
    int pitch = 0;
    auto* base = static_cast<uint8_t*>(LockCanvas(pitch));
    if (!base) return;
    const uint32_t w = static_cast<uint32_t>(32 - canvas::ClampAlpha(alpha));
    const uint32_t col = static_cast<uint16_t>(colour);
    for (int r = 0; r < c.height; ++r) {
        uint16_t* p = reinterpret_cast<uint16_t*>(base + static_cast<size_t>(c.y + r) * pitch) + c.x;
        for (int i = 0; i < c.width; ++i) p[i] = Mix(col, p[i], w, m_dwMask32);
    }
    UnlockCanvas();
}

void KCanvas::DotClear(int x, int y, int width, int height, int colour) {
    KClipper c;
    if (!MakeClip(x, y, width, height, &c)) return;
    int pitch = 0;
    auto* base = static_cast<uint8_t*>(LockCanvas(pitch));
    if (!base) return;
    const uint16_t col = static_cast<uint16_t>(colour);
    for (int r = 0; r < c.height; ++r) {
        uint16_t* p = reinterpret_cast<uint16_t*>(base + static_cast<size_t>(c.y + r) * pitch) + c.x;
        for (int i = r & 1; i < c.width; i += 2) p[i] = col;
    }
    UnlockCanvas();
}

void KCanvas::DrawFade(int x, int y, int width, int height, int level) {
    if (level < 0 || level > 31) return;
    KClipper c;
    if (!MakeClip(x, y, width, height, &c)) return;
    int pitch = 0;
    auto* base = static_cast<uint8_t*>(LockCanvas(pitch));
    if (!base) return;
    uint32_t m1, m2;
    if (m_dwMask16 == 0x7FFF) {
        m1 = 0x03E07C1F;
        m2 = 0xFC1F03E0;
    } else {
        m1 = 0x07E0F81F;
        m2 = 0xF81F07E0;
    }
    const uint32_t lv = static_cast<uint32_t>(level);
    const int pairs = c.width / 2;
    for (int r = 0; r < c.height; ++r) {
        uint16_t* p = reinterpret_cast<uint16_t*>(base + static_cast<size_t>(c.y + r) * pitch) + c.x;
        for (int i = 0; i < pairs; ++i, p += 2) {
            // Two pixels as one little-endian word: the first in the low half.
            const uint32_t w = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 16);
            const uint32_t o = ((((w & m1) * lv) >> 5) & m1) | ((((w & m2) >> 5) * lv) & m2);
            p[0] = static_cast<uint16_t>(o);
            p[1] = static_cast<uint16_t>(o >> 16);
        }
    }
    UnlockCanvas();
}
