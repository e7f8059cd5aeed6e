// Glyph runs: each byte a run, length in bits 0-4, coverage level in bits 5-7.
#include "CanvasBlend.h"
#include "engine/KCanvas.h"

namespace {

enum class GlyphMode { PerRun, Solid, Border };

// One covered run of `len` pixels at p.  The blends weigh the colour, spread
// once per glyph, against each pixel.
template <GlyphMode kMode>
inline void Run(uint16_t* p, int len, uint32_t level, uint32_t spreadCol, uint32_t a, uint32_t mask, uint16_t col,
                uint16_t bord) {
    if constexpr (kMode == GlyphMode::Border) {
        const uint16_t v = level == 7 ? col : bord;
        for (int i = 0; i < len; ++i) p[i] = v;
    } else {
        const uint32_t t = kMode == GlyphMode::PerRun ? (a * 4 * level) >> 5 : a;
        const uint32_t s = spreadCol * t, u = 32 - t;
        for (int i = 0; i < len; ++i) p[i] = canvas::Fold(((s + canvas::Spread(p[i], mask) * u) >> 5) & mask);
    }
}

// The modes are compiled apart, so a row's runs (one to three pixels each,
// mostly) take no test of the mode.
template <GlyphMode kMode>
void DrawGlyph(KCanvas& cv, int x, int y, int width, int height, int colour, int alpha, const void* runs,
               int border) {
    if (!runs) return;
    KClipper c;
    if (!cv.MakeClip(x, y, width, height, &c)) return;
    // A glyph cut on the left or the right is not drawn at all.
    if (c.left || c.right) return;
    int pitch = 0;
    auto* base = static_cast<uint8_t*>(cv.LockCanvas(pitch));
    if (!base) return;
    const uint8_t* s = static_cast<const uint8_t*>(runs);
    // Skip the rows cut off at the top.
    for (int r = 0; r < c.top; ++r) {
        int n = 0;
        while (n < width) n += *s++ & 0x1F;
    }
    const uint32_t mask = cv.GetMask32();
    const uint16_t col = static_cast<uint16_t>(colour);
    const uint32_t spreadCol = canvas::Spread(col, mask);
    const uint16_t bord = static_cast<uint16_t>(border);
    const uint32_t a = static_cast<uint32_t>(alpha) & 31;
    uint8_t* row = base + static_cast<size_t>(c.y) * pitch + static_cast<size_t>(c.x) * 2;
    for (int r = 0; r < c.height; ++r, row += pitch) {
        uint16_t* p = reinterpret_cast<uint16_t*>(row);
        int n = 0;
        while (n < width) {
            const uint8_t b = *s++;
            int len = b & 0x1F;
            if (len > width - n) len = width - n;  // a run never crosses the row end
            if (b >> 5) Run<kMode>(p + n, len, b >> 5, spreadCol, a, mask, col, bord);
            n += len;
        }
    }
    cv.UnlockCanvas();
}

}  // namespace

void KCanvas::DrawFont(int x, int y, int width, int height, int colour, int alpha, const void* runs) {
    DrawGlyph<GlyphMode::PerRun>(*this, x, y, width, height, colour, alpha, runs, 0);
}

void KCanvas::DrawFontSolid(int x, int y, int width, int height, int colour, int alpha, const void* runs) {
    DrawGlyph<GlyphMode::Solid>(*this, x, y, width, height, colour, alpha, runs, 0);
}

void KCanvas::DrawFontWithBorder(int x, int y, int width, int height, int colour, int alpha, const void* runs,
                                 int borderColour) {
    DrawGlyph<GlyphMode::Border>(*this, x, y, width, height, colour, alpha, runs, borderColour);
}
