/*
 * Packs map points into region ids and builds the map-change message around its focus point.
 */
#include "GameMessages.h"

namespace ts {

uint32_t RegionIdOf(Point p) {
    // For (1700,3200), 3200 / 1024 = 3 and 1700 / 512 = 3, giving 0x00030003.
    return (static_cast<uint32_t>(p.y / 1024) << 16) | (static_cast<uint32_t>(p.x / 512) & 0xFFFF);
}

Message BuildChangeMap(uint32_t mapId, uint32_t stage, Point focus, uint32_t serverFrame) {
    return testkit::ChangeMap(mapId, stage, RegionIdOf(focus), serverFrame);
}

}  // namespace ts
