/*
 * Keeps a window of 3 x 3 map regions in memory, with the characters in each region, the number
 * holding each cell and the obstacles. Slots run row by row from the corner region (m_nRX0,
 * m_nRY0). Positions are either map units or a slot, cell and fine offset, where 1024 fine units
 * make one map unit. Scene objects and packets are only recorded here. Tick moves the clocks on
 * and then activates the listed characters.
 */
#include "npc/KNpcGridLink.h"

#include <algorithm>

#include "npc/KNpc.h"

namespace {
constexpr int REGION_W = NPC_REGION_CELLS_X * NPC_CELL_WIDTH;
constexpr int REGION_H = NPC_REGION_CELLS_Y * NPC_CELL_HEIGHT;

// Rounds down for negative a too, with b above 0: -1 / 1024 gives -1, where plain division gives 0
// and would put a point just below the edge into cell 0.
int FloorDiv(int64_t a, int64_t b) { return int(a >= 0 ? a / b : -((-a + b - 1) / b)); }
}  // namespace

KNpcGridLink::KNpcGridLink(int regionX0, int regionY0)
    : regions(NPC_LOADED_REGIONS), m_nRX0(regionX0), m_nRY0(regionY0) {}

// Packs the world row above bit 16 and the column below it: with corner (5, 7), slot 4 is column
// 6, row 8, so 0x00080006. MoveNpcRegion unpacks the same layout.
int KNpcGridLink::GetRegionId(int region) {
    if (!IsRegion(region)) return -1;
    return ((m_nRY0 + region / 3) << 16) | (m_nRX0 + region % 3);
}

void KNpcGridLink::RegionToMap(int region, int cellX, int cellY, int fineX, int fineY, int* x, int* y) {
    if (!IsRegion(region)) {
        *x = *y = 0;
        return;
    }
    *x = (m_nRX0 + region % 3) * REGION_W + cellX * NPC_CELL_WIDTH + (fineX >> 10);
    *y = (m_nRY0 + region / 3) * REGION_H + cellY * NPC_CELL_HEIGHT + (fineY >> 10);
}

// A point outside the window leaves region at -1 and the rest at 0, so callers must test region
// first.
void KNpcGridLink::MapToRegion(int x, int y, int* region, int* cellX, int* cellY, int* fineX, int* fineY) {
    *region = -1;
    *cellX = *cellY = *fineX = *fineY = 0;
    // Division truncates toward zero, so a small negative x would otherwise count as column 0.
    if (x < 0 || y < 0) return;
    const int rx = x / REGION_W - m_nRX0, ry = y / REGION_H - m_nRY0;
    if (rx < 0 || rx > 2 || ry < 0 || ry > 2) return;
    *region = ry * 3 + rx;
    *cellX = (x % REGION_W) / NPC_CELL_WIDTH;
    *cellY = (y % REGION_H) / NPC_CELL_HEIGHT;
    *fineX = (x % NPC_CELL_WIDTH) << 10;
    *fineY = (y % NPC_CELL_HEIGHT) << 10;
}

int KNpcGridLink::GetObstacle(int region, int cellX, int cellY, int fineX, int fineY, int dx, int dy) {
    if (!IsRegion(region)) return NPC_OBSTACLE_OUTSIDE;
    // dx and dy are fine units and are added before the cell is worked out, so a step over a cell
    // or region border tests the cell it lands in. A fineX of 1000 with dx 100 makes 1100, one map
    // unit further on.
    const int64_t fx = (int64_t((m_nRX0 + region % 3) * REGION_W + cellX * NPC_CELL_WIDTH) << 10) + fineX + dx;
    const int64_t fy = (int64_t((m_nRY0 + region / 3) * REGION_H + cellY * NPC_CELL_HEIGHT) << 10) + fineY + dy;
    const int x = FloorDiv(fx, 1024), y = FloorDiv(fy, 1024);
    const int rx = FloorDiv(x, REGION_W) - m_nRX0, ry = FloorDiv(y, REGION_H) - m_nRY0;
    if (rx < 0 || rx > 2 || ry < 0 || ry > 2) return NPC_OBSTACLE_OUTSIDE;
    // Keys are cells counted over the whole map, as in SetObstacleAt; a cell with no entry is
    // free.
    auto it = m_Obstacles.find({FloorDiv(x, NPC_CELL_WIDTH), FloorDiv(y, NPC_CELL_HEIGHT)});
    return it == m_Obstacles.end() ? NPC_OBSTACLE_FREE : it->second;
}

int KNpcGridLink::GetBarrierAt(int x, int y) {
    const int rx = FloorDiv(x, REGION_W) - m_nRX0, ry = FloorDiv(y, REGION_H) - m_nRY0;
    if (rx < 0 || rx > 2 || ry < 0 || ry > 2) return NPC_OBSTACLE_OUTSIDE;
    auto it = m_Obstacles.find({FloorDiv(x, NPC_CELL_WIDTH), FloorDiv(y, NPC_CELL_HEIGHT)});
    return it == m_Obstacles.end() ? NPC_OBSTACLE_FREE : it->second;
}

// Accepts points outside the window, though GetBarrierAt still answers NPC_OBSTACLE_OUTSIDE for
// them.
void KNpcGridLink::SetObstacleAt(int x, int y, int value) {
    m_Obstacles[{FloorDiv(x, NPC_CELL_WIDTH), FloorDiv(y, NPC_CELL_HEIGHT)}] = value;
}

void KNpcGridLink::AddNpcToRegion(int region, int npc) {
    if (!IsRegion(region)) return;
    auto& list = regions[size_t(region)];
    // Listing a character once per region keeps Tick from activating it twice from the same list.
    if (std::find(list.begin(), list.end(), npc) == list.end()) list.push_back(npc);
}

void KNpcGridLink::RemoveNpcFromRegion(int region, int npc) {
    if (!IsRegion(region)) return;
    auto& list = regions[size_t(region)];
    list.erase(std::remove(list.begin(), list.end(), npc), list.end());
}

// Takes packed region ids, not slots, and returns the new slot, or -1 when the new region is -1 or
// outside the window. Removing comes first, so a move within one region leaves a single entry.
int KNpcGridLink::MoveNpcRegion(int oldRegionId, int newRegionId, int npc) {
    auto slotOf = [&](int id) {
        if (id == -1) return -1;
        const int x = (id & 0xFFFF) - m_nRX0, y = ((id >> 16) & 0xFFFF) - m_nRY0;
        return x < 0 || x > 2 || y < 0 || y > 2 ? -1 : y * 3 + x;
    };
    RemoveNpcFromRegion(slotOf(oldRegionId), npc);
    const int region = slotOf(newRegionId);
    AddNpcToRegion(region, npc);
    return region;
}

void KNpcGridLink::AddNpcCell(int region, int cellX, int cellY) {
    if (!IsRegion(region) || cellX > 15 || cellY > 31 || cellX < 0 || cellY < 0) return;
    // A count rather than a flag, because several characters can hold one cell; it is given up
    // when the last one releases it.
    ++cellHolders[{(m_nRX0 + region % 3) * NPC_REGION_CELLS_X + cellX, (m_nRY0 + region / 3) * NPC_REGION_CELLS_Y + cellY}];
}

void KNpcGridLink::ReleaseNpcCell(int region, int cellX, int cellY) {
    if (!IsRegion(region) || cellX > 15 || cellY > 31 || cellX < 0 || cellY < 0) return;
    auto it = cellHolders.find(
        {(m_nRX0 + region % 3) * NPC_REGION_CELLS_X + cellX, (m_nRY0 + region / 3) * NPC_REGION_CELLS_Y + cellY});
    // A release with no matching add is ignored, so counts never go below zero.
    if (it == cellHolders.end()) return;
    if (--it->second <= 0) cellHolders.erase(it);
}

void KNpcGridLink::MoveSceneObject(int kind, uint32_t id, int x, int y, int z, KSceneNode**, int flags) {
    // Kind and id form the key, so a repeated call replaces the object's old position.
    scene[{kind, id}] = SceneObject{kind, id, x, y, z, flags};
}

void KNpcGridLink::RemoveSceneObject(int kind, uint32_t id, KSceneNode**) { scene.erase({kind, id}); }

void KNpcGridLink::SendPacket(const void* data, int length) {
    if (!data || length <= 0) return;
    const auto* p = static_cast<const uint8_t*>(data);
    packets.emplace_back(p, p + length);
}

std::vector<int> KNpcGridLink::NpcsInRegions() const {
    std::vector<int> all;
    for (const auto& r : regions) all.insert(all.end(), r.begin(), r.end());
    return all;
}

void KNpcGridLink::Tick() {
    ++frame;
    ++loop;
    ms += 56;
    // NpcsInRegions returns a separate list, so Activate may move characters between regions
    // without upsetting this loop. One added during the tick waits for the next.
    for (int i : NpcsInRegions())
        if (g_IsNpcIndex(i)) g_Npc[i].Activate();
}
