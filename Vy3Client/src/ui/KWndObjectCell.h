// An object as the toolkit's object cells and the root's hand keep it: what
// it is (a kind and an index, which only the program's object source reads),
// where it lies in its container (cell column and row, its size in cells)
// and the container's place.  The program turns its own records into these
// at its boundary.
#pragma once

#include <cstdint>

struct KWndObjectCell {
    int32_t nKind;    // 0: no object
    int32_t nIndex;
    int32_t nX;       // cell column
    int32_t nY;       // cell row
    int32_t nWidth;   // in cells
    int32_t nHeight;  // in cells
    int32_t nPlace;   // the container's place
};

// The kinds the cells tell apart: none, an item (drawn from its record,
// framed by its quality, sorted, and held only once) and shop goods (drawn
// from their record).
enum : int32_t {
    WND_CELL_NONE = 0,
    WND_CELL_ITEM = 5,
    WND_CELL_GOODS = 11,
};
