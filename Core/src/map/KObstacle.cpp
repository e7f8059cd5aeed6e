/*
 * Tells whether a point in a cell is blocked, at whole-unit and fine scale, through one shared
 * diagonal test.
 */
#include "map/KObstacle.h"

namespace map {

namespace {

// The 64-bit offsets keep ox + oy from overflowing.
int Shaped(uint32_t word, int64_t ox, int64_t oy, int64_t bound) {
    const int kind = ObstacleKind(word);
    switch (ObstacleShape(word)) {
    case 2: return ox + oy > bound ? 0 : kind;
    case 3: return ox < oy ? 0 : kind;
    case 4: return oy < ox ? 0 : kind;
    case 5: return ox + oy < bound ? 0 : kind;
    default: return kind;
    }
}

}  // namespace

int BarrierInCell(uint32_t word, int ox, int oy) { return Shaped(word, ox, oy, 32); }

int BarrierInCellFine(uint32_t word, int fx, int fy) { return Shaped(word, fx, fy, 0x8000); }

}  // namespace map
