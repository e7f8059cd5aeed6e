#include "map/KPathMap.h"

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <new>

#include "engine/KDebug.h"
#include "engine/KScopedFile.h"
#include "platform/ByteReader.h"

KPathMap g_PathMap;

namespace {

constexpr int kHeaderBytes = 16;

// Floor division of a map unit by the cell size, as the grid's own cells
// run (map / 32 towards zero, as the path map always did).
int CellOf(int unit) { return unit / 32; }

}  // namespace

bool KPathMap::Load(int mapId) {
    Unload();
    char name[80];
    std::snprintf(name, sizeof name, "\\settings\\maps\\autopath\\%d.map", mapId);
    KScopedFile file;
    if (!file.Open(name)) return false;
    const unsigned int size = file.Size();
    if (size < kHeaderBytes) return false;
    uint8_t header[kHeaderBytes];
    if (file.Read(header, kHeaderBytes) != kHeaderBytes) return false;
    plat::ByteReader r(header, sizeof header);
    const int64_t minX = r.i32(), minY = r.i32(), maxX = r.i32(), maxY = r.i32();
    const int64_t w = (maxX - minX + 1) * 16, h = (maxY - minY + 1) * 32;
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide || w * h > kMaxCells) return false;
    const uint64_t need = kHeaderBytes + 2ull * static_cast<uint64_t>(w * h);
    if (size < need) return false;
    std::vector<uint8_t> bytes;
    try {
        bytes.resize(need);
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::copy(header, header + kHeaderBytes, bytes.begin());
    const unsigned int rest = static_cast<unsigned int>(need - kHeaderBytes);
    if (file.Read(bytes.data() + kHeaderBytes, rest) != rest) return false;
    return LoadFromBytes(bytes.data(), bytes.size(), mapId);
}

bool KPathMap::LoadFromBytes(const uint8_t* data, size_t size, int mapId) {
    Unload();
    plat::ByteReader r(data, size);
    const int64_t minX = r.i32(), minY = r.i32(), maxX = r.i32(), maxY = r.i32();
    if (!r.ok()) return false;
    // Sizes and corners in 64 bits: the grid must fit its 16-bit parent
    // links and its corners the map's 32-bit units.
    const int64_t w = (maxX - minX + 1) * 16, h = (maxY - minY + 1) * 32;
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide || w * h > kMaxCells) {
        g_DebugLog("Path map %d: unusable bounds\n", mapId);
        return false;
    }
    const int64_t unitLimit = INT32_MAX;
    if (minX * 512 < -unitLimit || (maxX + 1) * 512 > unitLimit || minY * 1024 < -unitLimit ||
        (maxY + 1) * 1024 > unitLimit)
        return false;
    if (r.remaining() < static_cast<uint64_t>(w * h) * 2) {
        g_DebugLog("Path map %d: %zu bytes, too short for its bounds\n", mapId, size);
        return false;
    }
    try {
        m_Grid.assign(static_cast<size_t>(w * h), GridCell{});
        m_Open.clear();
        m_Open.reserve(static_cast<size_t>(w * h));
    } catch (const std::bad_alloc&) {
        Unload();
        return false;
    }
    m_nWidth = static_cast<int>(w);
    m_nHeight = static_cast<int>(h);
    m_nOriginX = static_cast<int>(minX * 16);
    m_nOriginY = static_cast<int>(minY * 32);
    for (GridCell& c : m_Grid) {
        c.raw = r.i16();
        c.walkable = IsWalkableValue(c.raw) ? 1 : 0;
    }
    m_nRootX = m_nRootY = 0;
    m_nMapId = mapId;
    m_bLoaded = true;
    m_bSearching = false;
    return true;
}

void KPathMap::Unload() {
    m_bLoaded = false;
    m_bSearching = false;
    m_Grid.clear();
    m_Grid.shrink_to_fit();
    m_Open.clear();
    m_Open.shrink_to_fit();
    m_nWidth = m_nHeight = 0;
    m_nRootX = m_nRootY = 0;
    m_nMapId = -1;
}

void KPathMap::MapToCell(int x, int y, int* cx, int* cy) const {
    *cx = CellOf(x) - m_nOriginX;
    *cy = CellOf(y) - m_nOriginY;
}

uint32_t KPathMap::Heuristic(int x, int y) const {
    return static_cast<uint32_t>(std::abs(x - m_nDestX) + std::abs(y - m_nDestY)) * 10u;
}

int KPathMap::FindPath(int x0, int y0, int x1, int y1, int weights) {
    if (!m_bLoaded) return 0;
    int dx, dy, rx, ry;
    MapToCell(x0, y0, &dx, &dy);
    MapToCell(x1, y1, &rx, &ry);
    // A start or target off the grid has no route (it is not "found").
    if (!InGrid(rx, ry) || !InGrid(dx, dy)) return 0;
    if (!m_bSearching || rx != m_nRootX || ry != m_nRootY) StartSearch(rx, ry, dx, dy, weights);
    return FindPathTo(dx, dy) != NO_ROUTE ? 1 : 0;
}

void KPathMap::StartSearch(int rootX, int rootY, int destX, int destY, int weights) {
    m_nRootX = rootX;
    m_nRootY = rootY;
    m_nWeights = weights;
    m_Open.clear();
    for (GridCell& c : m_Grid) {
        c.mark = 0;
        c.g = 0;
        c.parentX = c.parentY = 0;
    }
    m_nDestX = destX;
    m_nDestY = destY;
    m_bSearching = true;
    const uint32_t h = Heuristic(rootX, rootY);
    Cell(rootX, rootY).mark = kOpen;
    Push({static_cast<uint16_t>(rootX), static_cast<uint16_t>(rootY), h, h});
}

int KPathMap::FindPathTo(int destX, int destY) {
    if (!m_bLoaded || !m_bSearching || !InGrid(destX, destY)) return NO_ROUTE;
    if (!Cell(m_nRootX, m_nRootY).walkable || !Cell(destX, destY).walkable) return NO_ROUTE;
    if (destX == m_nRootX && destY == m_nRootY) return AT_ROOT;
    if (Cell(destX, destY).mark != 0) return FOUND;
    if (destX != m_nDestX || destY != m_nDestY) {
        m_nDestX = destX;
        m_nDestY = destY;
        for (OpenNode& n : m_Open) {
            const uint32_t h = Heuristic(n.x, n.y);
            n.f = n.f - n.h + h;
            n.h = h;
        }
        RebuildHeap();
    }
    while (!m_Open.empty()) {
        const OpenNode n = PopMin();
        Expand(n.x, n.y);
        if (Cell(destX, destY).mark == kOpen) return FOUND;
    }
    return NO_ROUTE;
}

void KPathMap::Expand(int cx, int cy) {
    GridCell& here = Cell(cx, cy);
    here.mark = kClosed;
    for (int ny = cy - 1; ny <= cy + 1; ++ny) {
        for (int nx = cx - 1; nx <= cx + 1; ++nx) {
            if ((nx == cx && ny == cy) || !InGrid(nx, ny)) continue;
            GridCell& next = Cell(nx, ny);
            if (!next.walkable || next.mark == kClosed) continue;
            const bool diagonal = nx != cx && ny != cy;
            // No corner cutting: both cells beside a diagonal must be free.
            if (diagonal && (!Cell(nx, cy).walkable || !Cell(cx, ny).walkable)) continue;
            uint32_t cost = diagonal ? 14 : 10;
            if (m_nWeights) cost = static_cast<uint32_t>(static_cast<float>(cost) * here.weight);
            const uint32_t g = here.g + cost;
            if (next.mark == kOpen) {
                if (next.g > g) {
                    next.g = g;
                    next.parentX = static_cast<uint16_t>(cx);
                    next.parentY = static_cast<uint16_t>(cy);
                    OpenNode& node = m_Open[next.heapPos];
                    node.f = node.h + g;
                    SiftUp(next.heapPos);
                }
                continue;
            }
            next.mark = kOpen;
            next.g = g;
            next.parentX = static_cast<uint16_t>(cx);
            next.parentY = static_cast<uint16_t>(cy);
            const uint32_t h = Heuristic(nx, ny);
            Push({static_cast<uint16_t>(nx), static_cast<uint16_t>(ny), h + g, h});
        }
    }
}

// ---- the open list: a binary min-heap on F, each cell knowing its place

void KPathMap::Place(size_t i, const OpenNode& n) {
    m_Open[i] = n;
    Cell(n.x, n.y).heapPos = static_cast<uint32_t>(i);
}

void KPathMap::SiftUp(size_t i) {
    const OpenNode n = m_Open[i];
    while (i > 0) {
        const size_t parent = (i - 1) / 2;
        if (m_Open[parent].f <= n.f) break;
        Place(i, m_Open[parent]);
        i = parent;
    }
    Place(i, n);
}

void KPathMap::SiftDown(size_t i) {
    const OpenNode n = m_Open[i];
    const size_t count = m_Open.size();
    for (;;) {
        size_t child = 2 * i + 1;
        if (child >= count) break;
        if (child + 1 < count && m_Open[child + 1].f <= m_Open[child].f) ++child;
        if (m_Open[child].f >= n.f) break;
        Place(i, m_Open[child]);
        i = child;
    }
    Place(i, n);
}

void KPathMap::Push(const OpenNode& n) {
    m_Open.push_back(n);
    SiftUp(m_Open.size() - 1);
}

KPathMap::OpenNode KPathMap::PopMin() {
    const OpenNode top = m_Open.front();
    const OpenNode last = m_Open.back();
    m_Open.pop_back();
    if (!m_Open.empty()) {
        m_Open[0] = last;
        SiftDown(0);
    }
    return top;
}

void KPathMap::RebuildHeap() {
    for (size_t i = 0; i < m_Open.size(); ++i) Place(i, m_Open[i]);
    for (size_t i = m_Open.size() / 2; i-- > 0;) SiftDown(i);
}

// ---- reading the tree

int KPathMap::GetWaypoint(int x, int y, int* wx, int* wy, int n) const {
    if (!m_bLoaded || !m_bSearching) return NO_ROUTE;
    int cx, cy;
    MapToCell(x, y, &cx, &cy);
    if (!InGrid(cx, cy) || Cell(cx, cy).mark == 0) return NO_ROUTE;
    if (cx == m_nRootX && cy == m_nRootY) return AT_ROOT;
    for (int i = 0; i < n && !(cx == m_nRootX && cy == m_nRootY); ++i) {
        const GridCell& c = Cell(cx, cy);
        cx = c.parentX;
        cy = c.parentY;
    }
    *wx = (m_nOriginX + cx) * 32;
    *wy = (m_nOriginY + cy) * 32;
    return FOUND;
}

std::vector<std::pair<int, int>> KPathMap::GetPath(int cx, int cy) const {
    std::vector<std::pair<int, int>> path;
    if (!m_bLoaded || !m_bSearching || !InGrid(cx, cy) || Cell(cx, cy).mark == 0) return path;
    // A tree has no cycles, but the walk is bounded by the cell count all the same.
    const size_t limit = m_Grid.size();
    while (!(cx == m_nRootX && cy == m_nRootY) && path.size() < limit) {
        path.emplace_back(cx, cy);
        const GridCell& c = Cell(cx, cy);
        cx = c.parentX;
        cy = c.parentY;
    }
    return path;
}

std::vector<std::pair<int, int>> KPathMap::RouteAhead(int x, int y, size_t most) const {
    std::vector<std::pair<int, int>> route;
    if (!m_bLoaded || !m_bSearching) return route;
    int cx, cy;
    MapToCell(x, y, &cx, &cy);
    if (!InGrid(cx, cy) || Cell(cx, cy).mark == 0) return route;
    // Bounded by the cell count as well: a tree has no cycles.
    const size_t limit = std::min(most, m_Grid.size());
    while (!(cx == m_nRootX && cy == m_nRootY) && route.size() < limit) {
        const GridCell& c = Cell(cx, cy);
        cx = c.parentX;
        cy = c.parentY;
        if (!InGrid(cx, cy)) break;
        route.emplace_back(cx, cy);
    }
    return route;
}

bool KPathMap::LineClear(int x0, int y0, int x1, int y1) const {
    if (!m_bLoaded || x0 < 0 || y0 < 0 || x1 < 0 || y1 < 0) return false;
    int cx, cy, ex, ey;
    MapToCell(x0, y0, &cx, &cy);
    MapToCell(x1, y1, &ex, &ey);
    if (!Walkable(cx, cy) || !Walkable(ex, ey)) return false;
    // Cell by cell along the line: the next cell is across the grid line
    // (vertical or horizontal) that the line meets first.  The distances
    // to those lines are compared exactly, in whole map units scaled by the
    // other axis's length, so that a line through a corner is seen as one.
    const int64_t dx = int64_t{x1} - x0, dy = int64_t{y1} - y0;
    const int sx = dx > 0 ? 1 : -1, sy = dy > 0 ? 1 : -1;
    const int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    // Map units from the start to the next grid line on each axis.
    auto nextX = [&](int cell) {
        const int64_t line = int64_t{m_nOriginX + cell + (sx > 0 ? 1 : 0)} * 32;
        return sx > 0 ? line - x0 : x0 - line;
    };
    auto nextY = [&](int cell) {
        const int64_t line = int64_t{m_nOriginY + cell + (sy > 0 ? 1 : 0)} * 32;
        return sy > 0 ? line - y0 : y0 - line;
    };
    // Each pass moves one cell nearer the end on one axis at least: at most
    // the two distances in cells.
    while (cx != ex || cy != ey) {
        const bool moveX = cx != ex, moveY = cy != ey;
        if (moveX && moveY) {
            // Which line comes first: tx = nextX / adx against ty = nextY / ady.
            const int64_t tx = nextX(cx) * ady, ty = nextY(cy) * adx;
            if (tx == ty) {
                // Through a corner: both cells beside it must be free.
                if (!Walkable(cx + sx, cy) || !Walkable(cx, cy + sy)) return false;
                cx += sx;
                cy += sy;
            } else if (tx < ty) {
                cx += sx;
            } else {
                cy += sy;
            }
        } else if (moveX) {
            cx += sx;
        } else {
            cy += sy;
        }
        if (!Walkable(cx, cy)) return false;
    }
    return true;
}
