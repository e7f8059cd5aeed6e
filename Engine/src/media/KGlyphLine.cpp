// Glyph runs: each byte a run, length in bits 0-4, coverage level in bits 5-7.
#include "engine/KGlyphLine.h"

#include <algorithm>
#include <cstring>

#include "engine/KCanvas.h"

namespace {

// The kind of each pixel of a line's mask.
enum : uint8_t { kUntouched = 0, kCore = 1, kRim = 2 };

// One mask row over n pixels.  Branch-free, so the compiler does it many
// pixels at a time.
void DrawRow(uint16_t* __restrict p, const uint8_t* __restrict kinds, int n, uint16_t colour, uint16_t border) {
    for (int i = 0; i < n; ++i) {
        const uint8_t k = kinds[i];
        p[i] = k == kCore ? colour : (k == kRim ? border : p[i]);
    }
}

}  // namespace

void KGlyphLine::Build(int cellWidth, int cellHeight, const Glyph* glyphs, int count) {
    m_nLeft = m_nWidth = m_nHeight = 0;
    m_Kinds.clear();
    m_Rows.clear();
    if (cellWidth <= 0 || cellHeight <= 0 || count <= 0) return;
    int left = glyphs[0].x, right = glyphs[0].x + cellWidth;
    for (int i = 1; i < count; ++i) {
        left = std::min(left, glyphs[i].x);
        right = std::max(right, glyphs[i].x + cellWidth);
    }
    m_nLeft = left;
    m_nWidth = right - left;
    m_nHeight = cellHeight;
    m_Kinds.assign(static_cast<size_t>(m_nWidth) * m_nHeight, kUntouched);
    // The same walk over the runs as DrawFontWithBorder: a run never crosses
    // its row's end.
    for (int g = 0; g < count; ++g) {
        const auto* s = static_cast<const uint8_t*>(glyphs[g].runs);
        uint8_t* row = m_Kinds.data() + (glyphs[g].x - left);
        for (int r = 0; r < cellHeight; ++r, row += m_nWidth) {
            int n = 0;
            while (n < cellWidth) {
                const uint8_t b = *s++;
                const int len = std::min(b & 0x1F, cellWidth - n);
                if (b >> 5) std::memset(row + n, (b >> 5) == 7 ? kCore : kRim, static_cast<size_t>(len));
                n += len;
            }
        }
    }
    // Each row is drawn over its covered columns only.
    m_Rows.resize(static_cast<size_t>(m_nHeight));
    for (int r = 0; r < m_nHeight; ++r) {
        const uint8_t* k = m_Kinds.data() + static_cast<size_t>(r) * m_nWidth;
        int begin = 0, end = m_nWidth;
        while (begin < end && k[begin] == kUntouched) ++begin;
        while (end > begin && k[end - 1] == kUntouched) --end;
        m_Rows[static_cast<size_t>(r)] = {begin, end};
    }
}

bool KGlyphLine::Draw(KCanvas& canvas, int x, int y, int colour, int border) const {
    if (m_nWidth <= 0) return true;
    KClipper c;
    // Nothing visible: no glyph of the line would be drawn either.
    if (!canvas.MakeClip(x + m_nLeft, y, m_nWidth, m_nHeight, &c)) return true;
    // The first or last cell is cut (or lies wholly outside).
    if (c.left || c.right) return false;
    int pitch = 0;
    auto* base = static_cast<uint8_t*>(canvas.LockCanvas(pitch));
    if (!base) return true;
    uint8_t* line = base + static_cast<size_t>(c.y) * pitch + static_cast<size_t>(c.x) * 2;
    for (int r = 0; r < c.height; ++r, line += pitch) {
        const int src = c.top + r;
        const RowSpan span = m_Rows[static_cast<size_t>(src)];
        if (span.begin == span.end) continue;
        DrawRow(reinterpret_cast<uint16_t*>(line) + span.begin,
                m_Kinds.data() + static_cast<size_t>(src) * m_nWidth + span.begin, span.end - span.begin,
                static_cast<uint16_t>(colour), static_cast<uint16_t>(border));
    }
    canvas.UnlockCanvas();
    return true;
}
