// Obstacle words: one 32-bit word a cell.  Bits 0-3 are the barrier kind
// (0 free), bits 4-7 the cell's shape.  Shapes 2 to 5 cut the cell along a
// diagonal and only one half carries the barrier; every other shape covers
// the whole cell.  With (px, py) the point's offset in its 32 x 32 cell:
//   shape 2: barrier where px + py <= 32 (top-left corner)
//   shape 3: barrier where px >= py     (top-right half)
//   shape 4: barrier where py >= px     (bottom-left half)
//   shape 5: barrier where px + py >= 32 (bottom-right half)
// The fine forms compare px * 1024 + fine x (and likewise y) against 32768.
#pragma once

#include <cstdint>

namespace map {

constexpr int kBarrierNone = 0;
constexpr int kBarrierOutsideLoaded = 255;  // the point is not in the loaded map
constexpr int kBarrierOffMap = 1;           // the point is off the map's ground: a wall

constexpr int ObstacleKind(uint32_t word) { return static_cast<int>(word & 15u); }
constexpr int ObstacleShape(uint32_t word) { return static_cast<int>((word >> 4) & 15u); }
constexpr uint32_t MakeObstacle(int kind, int shape) {
    return (static_cast<uint32_t>(kind) & 15u) | ((static_cast<uint32_t>(shape) & 15u) << 4);
}

// Barrier kind of a word at offset (ox, oy) 0..31 inside its cell.
int BarrierInCell(uint32_t word, int ox, int oy);
// The same with offsets in 1/1024 unit (0..32767 inside the cell).
int BarrierInCellFine(uint32_t word, int fx, int fy);

}  // namespace map
