// Map coordinates: map units, regions, cells and fine offsets.
//
// A map point is (x, y) in map units, x to the east, y to the south.  A cell
// is 32 x 32 units; a region is 16 cells across and 32 down (512 x 1024
// units).  The packed region id is (ry << 16) | (rx & 0xFFFF); -1 means no
// region.  Inside a region a point is the cell (cx 0..15, cy 0..31) and the
// fine offset inside the cell in 1/1024 unit (0..32767).
//
// Map points are never negative on a real map; a point with a negative
// coordinate, or so far out that its region does not fit the packed id, has
// no region: every conversion here refuses it instead of truncating it into
// region 0.
#pragma once

#include <cstdint>

namespace map {

constexpr int kCellWidth = 32;
constexpr int kCellHeight = 32;
constexpr int kRegionCellsX = 16;
constexpr int kRegionCellsY = 32;
constexpr int kRegionWidth = kCellWidth * kRegionCellsX;    // 512
constexpr int kRegionHeight = kCellHeight * kRegionCellsY;  // 1024
constexpr int kFineShift = 10;                              // 1/1024 unit
constexpr int kFineCellWidth = kCellWidth << kFineShift;    // 32768
constexpr int kFineCellHeight = kCellHeight << kFineShift;

// Largest region x and y a packed id can hold with the id staying positive.
constexpr int kMaxRegionX = 0xFFFF;
constexpr int kMaxRegionY = 0x7FFF;

constexpr uint32_t kNoRegion = 0xFFFFFFFFu;

constexpr uint32_t PackRegionId(int rx, int ry) {
    return (static_cast<uint32_t>(ry) << 16) | (static_cast<uint32_t>(rx) & 0xFFFFu);
}
constexpr int RegionIdX(uint32_t id) { return static_cast<int>(id & 0xFFFFu); }
constexpr int RegionIdY(uint32_t id) { return static_cast<int>(id >> 16); }

// The region (rx, ry) of a map point; false for a point that has none.
bool PointToRegion(int x, int y, int* rx, int* ry);
// The packed id of a point's region, kNoRegion when it has none.
uint32_t PointToRegionId(int x, int y);

// A point inside a region: cell and fine offset.
struct KRegionPlace {
    int rx = 0, ry = 0;  // region
    int cx = 0, cy = 0;  // cell within the region
    int fx = 0, fy = 0;  // fine offset within the cell, 1/1024 unit
};
// Splits a map point; false (and a zeroed place) for a point without region.
bool PointToPlace(int x, int y, KRegionPlace* out);
// The map point of a region position: (rx * 16 + cx) * 32 + (fx >> 10),
// likewise y.  Works without a loaded map.
void RegionCellToMap(int rx, int ry, int cx, int cy, int fx, int fy, int* x, int* y);

// The absolute cell of a map point (x / 32, y / 32); false when negative.
bool PointToAbsCell(int x, int y, int* ax, int* ay);

// The eight region directions used for neighbour links.
enum KRegionDir { DIR_S = 0, DIR_SW, DIR_W, DIR_NW, DIR_N, DIR_NE, DIR_E, DIR_SE, DIR_COUNT };
extern const int kRegionDirDx[8];
extern const int kRegionDirDy[8];
// The direction of a step (dx, dy), each -1..1 and not both 0; -1 otherwise.
int RegionStepToDir(int dx, int dy);

// The 64 movement directions, clockwise on the screen from 0 south (16 west,
// 32 north, 48 east), as 1/1024-unit steps truncated towards zero.
// d outside 0..63 gives 0.
int DirDx64(int d);
int DirDy64(int d);

}  // namespace map

// x += distance * dx(i) >> 10, y += distance * dy(i) >> 10 with
// i = direction * 64 / count; a direction outside 0 .. count - 1 (or a count
// of 0 or less) moves by -1 on both tables' behalf.
void g_OffsetByDirection(int* x, int* y, int distance, int direction, int count);
// The distance of two map points, truncated.
int g_PointDistance(int x1, int y1, int x2, int y2);
// g_RegionCellToMap: map::RegionCellToMap under its world name.
void g_RegionCellToMap(int rx, int ry, int cx, int cy, int fx, int fy, int* x, int* y);
// Splits text at its first line feed: the first output gets the text before
// it, the second the text after it.  Without a line feed the first output is
// emptied and the second gets the whole text.  Either output may be null;
// each is written with at most size - 1 bytes and terminated.  Returns 1.
int g_SplitFirstLine(const char* text, char* first, int firstSize, char* rest, int restSize);
