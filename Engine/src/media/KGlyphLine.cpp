// Glyph runs: each byte a run, length in bits 0-4, coverage level in bits 5-7.
#include "engine/KGlyphLine.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "engine/KCanvas.h"

namespace {

// Where the glyph cells of a line lie: from the first cell's left edge to
// the last cell's right edge.
struct Extent {
    int left = 0;
    int width = 0;
};

Extent ExtentOf(int cellWidth, const KGlyphLine::Glyph* glyphs, int count) {
    if (count <= 0) return {};
    int left = glyphs[0].x, right = glyphs[0].x + cellWidth;
    for (int i = 1; i < count; ++i) {
        left = std::min(left, glyphs[i].x);
        right = std::max(right, glyphs[i].x + cellWidth);
    }
    return {left, right - left};
}

int GroupsOf(int width) { return (width + 7) / 8; }

// Eight 16-bit pixels as one value (the compilers' vector extension: one
// register where the processor has such, plain words elsewhere).
typedef uint16_t Eight __attribute__((vector_size(16)));

// For each byte of eight mask bits, the eight pixel lanes it selects
// (0xFFFF where the bit is set, bit i for lane i), to draw a group of eight
// pixels with whole-register masking instead of a test per pixel.
struct LaneTable {
    uint16_t lanes[256][8];
    constexpr LaneTable() : lanes{} {
        for (int b = 0; b < 256; ++b)
            for (int i = 0; i < 8; ++i) lanes[b][i] = (b >> i & 1) ? 0xFFFF : 0;
    }
    Eight operator[](uint8_t bits) const {
        Eight e;
        std::memcpy(&e, lanes[bits], sizeof e);
        return e;
    }
};
alignas(16) constexpr LaneTable kLanes;

// Eight pixels at p: the core lanes set to colour, the rim lanes to border,
// the others left as they are (core and rim are never both set in a lane).
inline void MaskEight(uint16_t* p, Eight core, Eight rim, Eight colour, Eight border) {
    Eight px;
    std::memcpy(&px, p, sizeof px);
    px = (px & ~(core | rim)) | (colour & core) | (border & rim);
    std::memcpy(p, &px, sizeof px);
}

// Asks the processor to fetch the canvas memory of [p, p + bytes) into its
// caches for writing: a line's rows lie a canvas pitch apart, which the
// processor does not foresee, and each row is only a few dozen pixels.
inline void PrefetchForWrite(const uint8_t* p, size_t bytes) {
    if (!bytes) return;
    for (size_t at = 0; at < bytes; at += 64) __builtin_prefetch(p + at, 1);
    __builtin_prefetch(p + bytes - 1, 1);
}

}  // namespace

size_t KGlyphLine::SizeOf(int cellWidth, int cellHeight, const Glyph* glyphs, int count) {
    const int width = cellWidth > 0 && cellHeight > 0 ? ExtentOf(cellWidth, glyphs, count).width : 0;
    const size_t height = width > 0 ? static_cast<size_t>(cellHeight) : 0;
    const size_t bytes = sizeof(KGlyphLine) + height * sizeof(RowSpan) + height * GroupsOf(width) * 2;
    return (bytes + kAlign - 1) / kAlign * kAlign;
}

const KGlyphLine* KGlyphLine::Compose(void* place, int cellWidth, int cellHeight, const Glyph* glyphs, int count) {
    auto* line = new (place) KGlyphLine();
    line->m_nBytes = static_cast<uint32_t>(SizeOf(cellWidth, cellHeight, glyphs, count));
    if (cellWidth <= 0 || cellHeight <= 0 || count <= 0) return line;
    const Extent e = ExtentOf(cellWidth, glyphs, count);
    line->m_nLeft = e.left;
    line->m_nWidth = e.width;
    line->m_nHeight = cellHeight;
    line->m_nGroups = GroupsOf(e.width);
    const size_t rowBytes = static_cast<size_t>(line->m_nGroups) * 2;
    auto* rows = reinterpret_cast<RowSpan*>(line + 1);
    auto* mask = reinterpret_cast<uint8_t*>(rows + cellHeight);
    std::memset(mask, 0, rowBytes * static_cast<size_t>(cellHeight));
    // The same walk over the runs as DrawFontWithBorder: a run never crosses
    // its row's end.  A covered pixel becomes core or rim, whatever an
    // earlier glyph made it.
    for (int g = 0; g < count; ++g) {
        const auto* s = static_cast<const uint8_t*>(glyphs[g].runs);
        const int x0 = glyphs[g].x - e.left;
        for (int r = 0; r < cellHeight; ++r) {
            uint8_t* m = mask + static_cast<size_t>(r) * rowBytes;
            int n = 0;
            while (n < cellWidth) {
                const uint8_t b = *s++;
                const int len = std::min(b & 0x1F, cellWidth - n);
                if (b >> 5) {
                    const int set = (b >> 5) == 7 ? 0 : 1;  // byte of the group set: core 0, rim 1
                    for (int col = x0 + n; col < x0 + n + len; ++col) {
                        const auto bit = static_cast<uint8_t>(1u << (col & 7));
                        m[(col >> 3) * 2 + set] |= bit;
                        m[(col >> 3) * 2 + (set ^ 1)] &= static_cast<uint8_t>(~bit);
                    }
                }
                n += len;
            }
        }
    }
    // Each row is drawn over its covered groups only.
    for (int r = 0; r < cellHeight; ++r) {
        const uint8_t* m = mask + static_cast<size_t>(r) * rowBytes;
        int first = 0, end = line->m_nGroups;
        while (first < end && !(m[first * 2] | m[first * 2 + 1])) ++first;
        while (end > first && !(m[end * 2 - 2] | m[end * 2 - 1])) --end;
        rows[r] = {static_cast<uint16_t>(first), static_cast<uint16_t>(end)};
    }
    return line;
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
    const auto col = static_cast<uint16_t>(colour);
    const auto bord = static_cast<uint16_t>(border);
    const Eight colour8 = col - Eight{};
    const Eight border8 = bord - Eight{};
    uint8_t* first = base + static_cast<size_t>(c.y) * pitch + static_cast<size_t>(c.x) * 2;
    // Every row's pixels are asked for first, so that their fetches from
    // memory overlap instead of one waiting for the other.
    uint8_t* line = first;
    for (int r = 0; r < c.height; ++r, line += pitch) {
        const RowSpan span = Rows()[c.top + r];
        const int end = std::min(span.end * 8, m_nWidth);
        if (span.first < span.end) PrefetchForWrite(line + span.first * 16, size_t(end - span.first * 8) * 2);
    }
    // Groups are drawn eight pixels at once.  The line's last group may be
    // short: while its eight pixels lie on the canvas row it is drawn the
    // same way (its pixels past the line's width are written back as they
    // were), else pixel by pixel.
    const int whole = c.x + m_nGroups * 8 <= canvas.GetWidth() ? m_nGroups : m_nWidth / 8;
    line = first;
    for (int r = 0; r < c.height; ++r, line += pitch) {
        const int src = c.top + r;
        const RowSpan span = Rows()[src];
        const uint8_t* m = Mask(src);
        auto* p = reinterpret_cast<uint16_t*>(line);
        for (int g = span.first; g < span.end; ++g) {
            const uint8_t core = m[g * 2], rim = m[g * 2 + 1];
            if (!(core | rim)) continue;
            uint16_t* q = p + g * 8;
            if (g < whole) {
                MaskEight(q, kLanes[core], kLanes[rim], colour8, border8);
            } else {
                // Only bits of pixels inside the line are ever set.
                for (unsigned bits = core | rim; bits; bits &= bits - 1) {
                    const int i = std::countr_zero(bits);
                    q[i] = (core >> i & 1) ? col : bord;
                }
            }
        }
    }
    canvas.UnlockCanvas();
    return true;
}
