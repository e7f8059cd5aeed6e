// A line of glyphs with a border, composed once and drawn many times.
//
// Drawing text glyph by glyph with KCanvas::DrawFontWithBorder decodes every
// glyph's runs again on each frame, and neighbouring glyph cells overlap (a
// byte advances half a cell).  A KGlyphLine composes the glyphs of a line
// into one mask of pixel kinds (untouched, core, rim) and draws that mask as
// one rectangle, giving exactly the pixels of the glyph-by-glyph drawing.
//
// The mask is kept packed, two bits a pixel: for each group of sixteen
// pixels of a row one 16-bit word of core pixels and one of rim pixels.  A
// line sits in one block of memory with its mask right behind it, so
// drawing a kept line reads a few hundred bytes in a row: many lines are
// drawn each frame and between two frames the rest of the drawing pushes
// them out of the processor's caches.
#pragma once

#include <cstddef>
#include <cstdint>

class KCanvas;

class KGlyphLine {
public:
    // One glyph of the line: its cell's column in the line (0 or more) and
    // its glyph runs (rows of run bytes covering the cell width each).
    struct Glyph {
        int x;
        const void* runs;
    };

    // The lines of one block are aligned to this.
    static constexpr size_t kAlign = alignof(uint64_t);

    // The bytes the composed line of these glyphs takes (the line and its
    // mask).
    static size_t SizeOf(int cellWidth, int cellHeight, const Glyph* glyphs, int count);

    // Composes the glyphs in order over cells of cellWidth x cellHeight into
    // `place` (SizeOf bytes, aligned to kAlign) and gives the line there: a
    // later glyph covers an earlier one wherever its runs cover (level 7:
    // core, 1 to 6: rim, 0: leaves the pixel as it is).  The line needs no
    // clean-up; it ends with its memory.
    static const KGlyphLine* Compose(void* place, int cellWidth, int cellHeight, const Glyph* glyphs, int count);

    // Draws the line with the line's column 0 at x and its top at y: core
    // pixels in colour, rim pixels in border (16-bit pixels).  Rows cut off
    // at the top or bottom are left out, as for a single glyph.  Returns
    // false, drawing nothing, when the clip rectangle cuts a glyph cell on
    // the left or the right: such a glyph is not drawn at all, so the caller
    // draws that line glyph by glyph instead.
    bool Draw(KCanvas& canvas, int x, int y, int colour, int border) const;

    // Lines are drawn with the processor's wide masked stores where it has
    // them; false draws with the plain code on any processor (the two give
    // the same pixels).
    static void UseWideStores(bool use);

    // The memory the line takes (SizeOf of its glyphs).
    size_t Bytes() const { return m_nBytes; }

private:
    KGlyphLine() = default;

    // The covered groups of sixteen pixels of one mask row: [first, end),
    // empty when equal.
    struct RowSpan {
        uint16_t first;
        uint16_t end;
    };
    const RowSpan* Rows() const { return reinterpret_cast<const RowSpan*>(this + 1); }
    // A row's mask: per group a core word, then a rim word (bit i: the
    // group's pixel i).
    const uint16_t* Mask(int row) const {
        return reinterpret_cast<const uint16_t*>(Rows() + m_nHeight) + static_cast<size_t>(row) * m_nGroups * 2;
    }

    uint32_t m_nBytes = 0;
    int32_t m_nLeft = 0;   // column of the first glyph cell in the line
    int32_t m_nWidth = 0;  // from the first cell's left edge to the last cell's right edge
    int32_t m_nHeight = 0;
    int32_t m_nGroups = 0;  // groups of sixteen pixels in a row
    // Followed by m_nHeight RowSpans, then m_nHeight rows of m_nGroups * 2
    // mask words.
};
