/*
 * Converts between map points, regions, cells and fine offsets, and offers direction steps,
 * distances and a text splitter. PointToRegion holds the range check that the region id and place
 * conversions rely on, while the direction steps read one table built on first use. Apart from
 * that table nothing here keeps state.
 */
#include "map/KMapCoords.h"

#include <cmath>
#include <cstring>

namespace map {

namespace {

// The tables of the 64 directions, made once: -1024 sin and 1024 cos of
// 2 pi d / 64, truncated towards zero.
struct DirTables {
    int dx[64];
    int dy[64];
    DirTables() {
        for (int d = 0; d < 64; ++d) {
            const double a = 2.0 * 3.14159265358979323846 * d / 64.0;
            // The cast cuts off the tiny remainders of sin and cos: direction 16 gives exactly
            // -1024 and 0.
            dx[d] = static_cast<int>(-1024.0 * std::sin(a));
            dy[d] = static_cast<int>(1024.0 * std::cos(a));
        }
    }
};
const DirTables& Tables() {
    // Built at the first call, so it is ready even if another file's static initializer asks for a
    // direction.
    static const DirTables t;
    return t;
}

}  // namespace

// Both arrays are read by the same index and must follow KRegionDir: index 1, DIR_SW, is (-1, 1).
const int kRegionDirDx[8] = {0, -1, -1, -1, 0, 1, 1, 1};
const int kRegionDirDy[8] = {1, 1, 0, -1, -1, -1, 0, 1};

int RegionStepToDir(int dx, int dy) {
    for (int i = 0; i < 8; ++i)
        if (kRegionDirDx[i] == dx && kRegionDirDy[i] == dy) return i;
    return -1;
}

bool PointToRegion(int x, int y, int* rx, int* ry) {
    // Tested before dividing, because division rounds towards zero and -5 / 512 would give region
    // 0.
    if (x < 0 || y < 0) return false;
    const int ax = x / kRegionWidth;
    const int ay = y / kRegionHeight;
    // Both limits end at the same map unit: 65536 * 512 - 1 and 32768 * 1024 - 1 are each
    // 33554431. On failure the outputs are not written.
    if (ax > kMaxRegionX || ay > kMaxRegionY) return false;
    if (rx) *rx = ax;
    if (ry) *ry = ay;
    return true;
}

uint32_t PointToRegionId(int x, int y) {
    int rx, ry;
    if (!PointToRegion(x, y, &rx, &ry)) return kNoRegion;
    return PackRegionId(rx, ry);
}

bool PointToPlace(int x, int y, KRegionPlace* out) {
    KRegionPlace p;
    if (!PointToRegion(x, y, &p.rx, &p.ry)) {
        if (out) *out = KRegionPlace{};
        return false;
    }
    // For (1000, 2100) the region is (1, 2), leaving 488 and 52. That is cell (15, 1) with 8 and
    // 20 units over, stored as 8192 and 20480.
    const int lx = x - p.rx * kRegionWidth;
    const int ly = y - p.ry * kRegionHeight;
    p.cx = lx / kCellWidth;
    p.cy = ly / kCellHeight;
    p.fx = (lx - p.cx * kCellWidth) << kFineShift;
    p.fy = (ly - p.cy * kCellHeight) << kFineShift;
    if (out) *out = p;
    return true;
}

void RegionCellToMap(int rx, int ry, int cx, int cy, int fx, int fy, int* x, int* y) {
    // 64-bit on the way so that no input overflows; the result is cut back
    // to the 32-bit map unit.
    const int64_t mx = (static_cast<int64_t>(rx) * kRegionCellsX + cx) * kCellWidth + (fx >> kFineShift);
    const int64_t my = (static_cast<int64_t>(ry) * kRegionCellsY + cy) * kCellHeight + (fy >> kFineShift);
    if (x) *x = static_cast<int>(mx);
    if (y) *y = static_cast<int>(my);
}

bool PointToAbsCell(int x, int y, int* ax, int* ay) {
    // Unlike PointToRegion this sets no upper limit.
    if (x < 0 || y < 0) return false;
    if (ax) *ax = x / kCellWidth;
    if (ay) *ay = y / kCellHeight;
    return true;
}

int DirDx64(int d) { return d >= 0 && d < 64 ? Tables().dx[d] : 0; }
int DirDy64(int d) { return d >= 0 && d < 64 ? Tables().dy[d] : 0; }

}  // namespace map

void g_OffsetByDirection(int* x, int* y, int distance, int direction, int count) {
    int tx = -1, ty = -1;
    if (count > 0 && direction >= 0 && direction < count) {
        // Scales to 64 directions: 2 of 8 becomes 16, so a distance of 10 moves x by -10240 >> 10
        // = -10 and y by 0.
        const int i = static_cast<int>(static_cast<int64_t>(direction) * 64 / count);
        tx = map::DirDx64(i);
        ty = map::DirDy64(i);
    }
    // The shift rounds down, not towards zero, so with the fallback of -1 a distance of 10 still
    // moves by -1.
    if (x) *x += static_cast<int>((static_cast<int64_t>(distance) * tx) >> 10);
    if (y) *y += static_cast<int>((static_cast<int64_t>(distance) * ty) >> 10);
}

int g_PointDistance(int x1, int y1, int x2, int y2) {
    // Widened before subtracting, so far apart points cannot overflow int.
    const double dx = static_cast<double>(x2) - x1;
    const double dy = static_cast<double>(y2) - y1;
    return static_cast<int>(std::sqrt(dx * dx + dy * dy));
}

void g_RegionCellToMap(int rx, int ry, int cx, int cy, int fx, int fy, int* x, int* y) {
    map::RegionCellToMap(rx, ry, cx, cy, fx, fy, x, y);
}

int g_SplitFirstLine(const char* text, char* first, int firstSize, char* rest, int restSize) {
    auto put = [](char* out, int size, const char* s, size_t n) {
        if (!out || size <= 0) return;
        // Longer text is cut to leave room for the terminator.
        if (n > static_cast<size_t>(size - 1)) n = static_cast<size_t>(size - 1);
        if (n) std::memcpy(out, s, n);
        out[n] = '\0';
    };
    // Null counts as empty text, so both outputs end up empty.
    if (!text) text = "";
    const char* lf = std::strchr(text, '\n');
    if (!lf) {
        put(first, firstSize, "", 0);
        put(rest, restSize, text, std::strlen(text));
        return 1;
    }
    put(first, firstSize, text, static_cast<size_t>(lf - text));
    // Only the first line feed splits: "a\nb\nc" gives "a" and "b\nc".
    put(rest, restSize, lf + 1, std::strlen(lf + 1));
    return 1;
}
