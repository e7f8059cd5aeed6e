// Glyph runs: each byte a run, length in bits 0-4, coverage level in bits 5-7.
#include "CanvasBlend.h"
#include "engine/KCanvas.h"

namespace {
enum class GlyphMode { PerRun, Solid, Border };
}

static void DrawGlyph(KCanvas& cv, int x, int y, int width, int height, int colour, int alpha, const void* runs,
                      int border, GlyphMode mode) {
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
    const uint32_t col = static_cast<uint16_t>(colour);
    const uint16_t bord = static_cast<uint16_t>(border);
    const uint32_t a = static_cast<uint32_t>(alpha) & 31;
    for (int r = 0; r < c.height; ++r) {
        uint16_t* p = reinterpret_cast<uint16_t*>(base + static_cast<size_t>(c.y + r) * pitch) + c.x;
        int n = 0;
        while (n < width) {
            const uint8_t b = *s++;
            int len = b & 0x1F;
            const uint32_t level = b >> 5;
            if (len > width - n) len = width - n;  // a run never crosses the row end
            if (level) {
                switch (mode) {
                    case GlyphMode::PerRun: {
                        const uint32_t t = (a * 4 * level) >> 5;
                        for (int i = 0; i < len; ++i) p[n + i] = canvas::Mix(col, p[n + i], t, mask);
                        break;
                    }
                    case GlyphMode::Solid:
                        for (int i = 0; i < len; ++i) p[n + i] = canvas::Mix(col, p[n + i], a, mask);
                        break;
                    case GlyphMode::Border: {
                        const uint16_t v = level == 7 ? static_cast<uint16_t>(col) : bord;
                        for (int i = 0; i < len; ++i) p[n + i] = v;
                        break;
                    }
                }
            }
            n += len;
        }
    }
    cv.UnlockCanvas();
}

void KCanvas::DrawFont(int x, int y, int width, int height, int colour, int alpha, const void* runs) {
    DrawGlyph(*this, x, y, width, height, colour, alpha, runs, 0, GlyphMode::PerRun);
}

void KCanvas::DrawFontSolid(int x, int y, int width, int height, int colour, int alpha, const void* runs) {
    DrawGlyph(*this, x, y, width, height, colour, alpha, runs, 0, GlyphMode::Solid);
}

void KCanvas::DrawFontWithBorder(int x, int y, int width, int height, int colour, int alpha, const void* runs,
                                 int borderColour) {
    DrawGlyph(*this, x, y, width, height, colour, alpha, runs, borderColour, GlyphMode::Border);
}
