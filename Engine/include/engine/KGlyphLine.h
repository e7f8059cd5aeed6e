// A line of glyphs with a border, composed once and drawn many times.
//
// Drawing text glyph by glyph with KCanvas::DrawFontWithBorder decodes every
// glyph's runs again on each frame, and neighbouring glyph cells overlap (a
// byte advances half a cell).  A KGlyphLine composes the glyphs of a line
// into one mask of pixel kinds (untouched, core, rim) and draws that mask as
// one rectangle, giving exactly the pixels of the glyph-by-glyph drawing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class KCanvas;

class KGlyphLine {
public:
    // One glyph of the line: its cell's column in the line (0 or more) and
    // its glyph runs (rows of run bytes covering the cell width each).
    struct Glyph {
        int x;
        const void* runs;
    };

    // Composes the glyphs in order over cells of cellWidth x cellHeight: a
    // later glyph covers an earlier one wherever its runs cover (level 7:
    // core, 1 to 6: rim, 0: leaves the pixel as it is).
    void Build(int cellWidth, int cellHeight, const Glyph* glyphs, int count);

    // Draws the line with the line's column 0 at x and its top at y: core
    // pixels in colour, rim pixels in border (16-bit pixels).  Rows cut off
    // at the top or bottom are left out, as for a single glyph.  Returns
    // false, drawing nothing, when the clip rectangle cuts a glyph cell on
    // the left or the right: such a glyph is not drawn at all, so the caller
    // draws that line glyph by glyph instead.
    bool Draw(KCanvas& canvas, int x, int y, int colour, int border) const;

    // Memory held, to keep a cache of lines within a budget.
    size_t Bytes() const { return m_Kinds.capacity() + m_Rows.capacity() * sizeof(RowSpan); }

private:
    // The covered columns of one mask row: [begin, end), empty when equal.
    struct RowSpan {
        int begin;
        int end;
    };

    int m_nLeft = 0;   // column of the first glyph cell in the line
    int m_nWidth = 0;  // from the first cell's left edge to the last cell's right edge
    int m_nHeight = 0;
    std::vector<uint8_t> m_Kinds;  // m_nHeight rows of m_nWidth pixel kinds
    std::vector<RowSpan> m_Rows;
};
