// Random path-map files through the reader and the search (a few routes
// between points the data chooses, waypoints and paths read back).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "map/KPathMap.h"

namespace {

int Pick(const uint8_t* data, size_t size, size_t at, int range) {
    if (range <= 0 || size == 0) return 0;
    return static_cast<int>(data[at % size]) * 131 % range;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static KPathMap map;
    if (!map.LoadFromBytes(data, size, 1)) return 0;
    const int w = map.Width(), h = map.Height();
    const int ox = map.OriginX() * 32, oy = map.OriginY() * 32;
    size_t found = 0;
    for (size_t i = 0; i < 4; ++i) {
        const int x0 = ox + Pick(data, size, i * 4, w) * 32, y0 = oy + Pick(data, size, i * 4 + 1, h) * 32;
        const int x1 = ox + Pick(data, size, i * 4 + 2, w) * 32, y1 = oy + Pick(data, size, i * 4 + 3, h) * 32;
        if (map.FindPath(x0, y0, x1, y1, static_cast<int>(i & 1))) {
            int wx, wy;
            found += map.GetWaypoint(x0, y0, &wx, &wy, 2) == KPathMap::FOUND;
            int cx, cy;
            map.MapToCell(x0, y0, &cx, &cy);
            found += map.GetPath(cx, cy).size();
        }
    }
    return found > 0x7FFFFFFF;
}
