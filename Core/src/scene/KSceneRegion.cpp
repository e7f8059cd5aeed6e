/*
 * Holds the content of one region slot through its life: it is given a place, read from disk,
 * joined with its neighbours, asked for barriers and emptied for reuse. Load moves the slot from
 * queued through reading to loaded and fills the vectors and the two obstacle tables, while
 * Release empties them again without changing the state. The scenery pieces point into the scenery
 * records of the same slot, so they are built after the load and freed before the records go.
 */
#include "scene/KSceneRegion.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/KHeld.h"
#include "engine/KTabFile.h"
#include "map/KMapCoords.h"
#include "map/KObstacle.h"
#include "scene/KSceneTree.h"

KScenePlaceRegionC::~KScenePlaceRegionC() { FreePieces(); }

// Release runs while the state is still loaded, because it skips any other state. The ticket goes
// up before the slot shows as queued, so a read taken for the earlier place no longer matches it.
void KScenePlaceRegionC::SetPosition(int rx, int ry) {
    Release();
    m_nRegionX = rx;
    m_nRegionY = ry;
    m_Ticket.fetch_add(1, std::memory_order_acq_rel);
    m_State.store(SLOT_QUEUED, std::memory_order_release);
}

// Acts on a loaded slot only. The ground image is handed back, not destroyed, and the merge mask
// is cleared so that neighbours can be merged again after the next load.
void KScenePlaceRegionC::Release() {
    if (m_State.load(std::memory_order_acquire) != SLOT_LOADED) return;
    m_Merged = 0;
    if (m_pGroundImage) {
        m_pGroundImage->inUse = false;
        m_pGroundImage->drawn = false;
        m_pGroundImage->wanted = false;
        m_pGroundImage = nullptr;
    }
    // Pieces hold pointers into m_Scenery, so they go before the records do.
    FreePieces();
    m_Tiles.clear();
    m_Tiles.shrink_to_fit();
    m_GroundObjects.clear();
    m_GroundObjects.shrink_to_fit();
    m_Scenery.clear();
    m_Scenery.shrink_to_fit();
    m_Lights.clear();
    m_Header = map::KSceneryHeader{};
    std::memset(m_Obstacle, 0, sizeof m_Obstacle);
    std::memset(m_StaticObstacle, 0, sizeof m_StaticObstacle);
}

bool KScenePlaceRegionC::Load(const char* mapPath) {
    if (m_State.load(std::memory_order_acquire) != SLOT_QUEUED) return false;
    if (!mapPath || !*mapPath) {
        m_State.store(SLOT_LOADED, std::memory_order_release);
        return true;
    }
    m_State.store(SLOT_READING, std::memory_order_release);
    m_nOriginX = m_nRegionX * map::kRegionWidth;
    m_nOriginY = m_nRegionY * map::kRegionHeight;
    char name[260];
    if (map::RegionFileName(name, sizeof name, mapPath, m_nRegionX, m_nRegionY, "Region_C.dat")) {
        std::vector<uint8_t> bytes;
        if (map::ReadGameFile(name, &bytes)) {
            LoadFromBytes(bytes.data(), bytes.size(), name);
        }
    }
    // The table's cells are set after the region file is read, since parsing the obstacle section
    // fills the same array. They add blocked cells to whatever the file gave.
    if (map::RegionFileName(name, sizeof name, mapPath, m_nRegionX, m_nRegionY, "Obstacle_New.dat")) {
        if (KHeldTab t{g_OpenTabFile(name)}) {
            const int h = t->GetHeight();
            for (int row = 1; row <= h; ++row) {
                int x = -1, y = -1;
                t->GetInteger(row, 1, -1, &x);
                t->GetInteger(row, 2, -1, &y);
                SetCellBarrier(x, y);
            }
        }
    }
    m_State.store(SLOT_LOADED, std::memory_order_release);
    return true;
}

void KScenePlaceRegionC::LoadFromBytes(const uint8_t* data, size_t size, const char* nameForLog) {
    map::KRegionFile file;
    if (!file.Parse(data, size, nameForLog)) return;
    map::ParseGroundSection(file.Section(map::SEC_GROUND), &m_Tiles, &m_GroundObjects);
    map::ParseScenerySection(file.Section(map::SEC_SCENERY), &m_Header, &m_Scenery, &m_Lights);
    if (map::ParseObstacleSection(file.Section(map::SEC_OBSTACLE), m_Obstacle)) {
        // Remembers which cells the map itself blocks, so that ClearObjectBarrier can tell them
        // from cells blocked by an object.
        for (int x = 0; x < 16; ++x)
            for (int y = 0; y < 32; ++y) m_StaticObstacle[x][y] = m_Obstacle[x][y] != 0;
    } else {
        std::memset(m_StaticObstacle, 0, sizeof m_StaticObstacle);
    }
}

bool KScenePlaceRegionC::Contains(int x, int y) const {
    return x >= m_nOriginX && y >= m_nOriginY && x - m_nOriginX < map::kRegionWidth &&
           y - m_nOriginY < map::kRegionHeight;
}

void KScenePlaceRegionC::SetCellBarrier(int x, int y) {
    if (!Contains(x, y)) return;
    const int cx = (x - m_nOriginX) / map::kCellWidth;
    const int cy = (y - m_nOriginY) / map::kCellHeight;
    m_Obstacle[cx][cy] = map::MakeObstacle(1, 1);
    m_StaticObstacle[cx][cy] = 1;
}

// A point outside the region counts as blocked (1). Inside, the local point is split into a cell
// and the offset within that cell, which the shape test needs.
int KScenePlaceRegionC::GetBarrier(int x, int y) const {
    if (!Contains(x, y)) return 1;
    const int lx = x - m_nOriginX, ly = y - m_nOriginY;
    const int cx = lx / map::kCellWidth, cy = ly / map::kCellHeight;
    return map::BarrierInCell(m_Obstacle[cx][cy], lx - cx * map::kCellWidth, ly - cy * map::kCellHeight);
}

int KScenePlaceRegionC::GetBarrierFine(int x, int y, int fx, int fy) const {
    if (!Contains(x, y)) return 1;
    const int lx = x - m_nOriginX, ly = y - m_nOriginY;
    const int cx = lx / map::kCellWidth, cy = ly / map::kCellHeight;
    const int ox = lx - cx * map::kCellWidth, oy = ly - cy * map::kCellHeight;
    // One map unit is 1024 fine units: offset 3 with a fine part of 512 gives 3 * 1024 + 512 =
    // 3584.
    return map::BarrierInCellFine(m_Obstacle[cx][cy], fx + ox * 1024, fy + oy * 1024);
}

int KScenePlaceRegionC::SetObjectBarrier(int x, int y, int kind) {
    if (!Contains(x, y) || kind < 0 || kind > 4) return 0;
    const int cx = (x - m_nOriginX) / map::kCellWidth, cy = (y - m_nOriginY) / map::kCellHeight;
    // The added 16 keeps the cell nonzero even for kind 0; kind 2 is stored as 18.
    m_Obstacle[cx][cy] = static_cast<uint32_t>(kind) + 16;
    return 1;
}

int KScenePlaceRegionC::ClearObjectBarrier(int x, int y) {
    if (!Contains(x, y)) return 0;
    const int cx = (x - m_nOriginX) / map::kCellWidth, cy = (y - m_nOriginY) / map::kCellHeight;
    if (!m_StaticObstacle[cx][cy]) m_Obstacle[cx][cy] = 0;
    return 1;
}

namespace {

// Sorts by layer, then order, then lower edge, then kind. The height counts double: y 100 with
// height 50 has its edge at 200. The sum is 64-bit so that it cannot overflow.
bool GroundLess(const map::KGroundObject& a, const map::KGroundObject& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.order != b.order) return a.order < b.order;
    const int64_t ab = int64_t{a.y} + 2 * int64_t{a.height}, bb = int64_t{b.y} + 2 * int64_t{b.height};
    if (ab != bb) return ab < bb;
    return a.kind < b.kind;
}

}  // namespace

void KScenePlaceRegionC::MergeNeighbour(const KScenePlaceRegionC& n) {
    if (&n == this) return;
    const int dx = n.m_nRegionX - m_nRegionX, dy = n.m_nRegionY - m_nRegionY;
    if (dx < -1 || dx > 1 || dy < -1 || dy > 1 || (dx == 0 && dy == 0)) return;
    // Numbers the neighbours 0 to 8, with 4 for the region itself: west (-1, 0) gives 1,
    // south-east (1, 1) gives 8. The bit in m_Merged stops a second merge from copying the same
    // objects twice.
    const int d = dx * 3 + dy + 4;
    if (m_Merged & (1u << d)) return;
    m_Merged |= 1u << d;
    bool copied = false;
    for (const auto& g : n.m_GroundObjects) {
        // Copies carry the direction number, never 4, so a region does not pass on what it got
        // from another neighbour.
        if (g.kind != 4) continue;
        const int64_t x = g.x, y = g.y, w = g.width, h2 = 2 * int64_t{g.height};
        if (x < m_nOriginX + map::kRegionWidth && m_nOriginX < x + w && y < m_nOriginY + map::kRegionHeight &&
            m_nOriginY < y + h2) {
            map::KGroundObject c = g;
            c.kind = static_cast<uint8_t>(d);
            // Before its equals.
            auto at = std::find_if(m_GroundObjects.begin(), m_GroundObjects.end(),
                                   [&](const map::KGroundObject& e) { return !GroundLess(e, c); });
            m_GroundObjects.insert(at, c);
            copied = true;
        }
    }
    // The picture was made without the new objects, so it has to be drawn again.
    if (copied && m_pGroundImage) m_pGroundImage->drawn = false;
}

void KScenePlaceRegionC::BuildPieces() {
    if (!m_Pieces.empty()) return;
    // The high records at the end get no piece: count 10 with high 3 makes 7. A header with high
    // above count gives 0 instead of wrapping round.
    const uint32_t n = m_Header.count >= m_Header.high ? m_Header.count - m_Header.high : 0;
    m_Pieces.reserve(n);
    for (uint32_t i = 0; i < n && i < m_Scenery.size(); ++i) {
        auto* p = new KScenePiece;
        p->rec = &m_Scenery[i];
        p->ResetFromRecord();
        m_Pieces.push_back(p);
    }
}

// Deletes the pieces without unlinking them from any drawing tree, so a tree that names them must
// be cleared before this and not walked after it.
void KScenePlaceRegionC::FreePieces() {
    for (KScenePiece* p : m_Pieces) delete p;
    m_Pieces.clear();
}
