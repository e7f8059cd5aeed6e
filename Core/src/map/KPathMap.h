// The path map of the current map: a grid of 32 x 32 unit cells over the
// whole map, read from "\settings\maps\autopath\%d.map", and an A* search
// whose tree grows from the walk's target (the root), so that from every
// cell it reached the parent links lead to the target.  The tree and its
// open list survive between requests with the same root: each request only
// continues the search for the asking cell.
//
// File: four int32 region bounds (min x, min y, max x, max y), then
// W * H int16 cell values column by column, W = (max x - min x + 1) * 16,
// H = (max y - min y + 1) * 32.  Values 0 and 2..5 are walkable.
//
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class KPathMap {
public:
    // Largest grid side and cell count a file may give (the parent links
    // are 16-bit cell numbers).
    static constexpr int64_t kMaxSide = 32767;
    static constexpr int64_t kMaxCells = int64_t{1} << 24;
    static constexpr uint8_t kOpen = 9;
    static constexpr uint8_t kClosed = 10;

    // Answers of FindPathTo and GetWaypoint.
    enum { FOUND = 0, NO_ROUTE = 1, AT_ROOT = 2 };

    // Reads the path map of a map id; false (and unloaded) when the file is
    // missing or unusable.
    bool Load(int mapId);
    // The same from a file's bytes.
    bool LoadFromBytes(const uint8_t* data, size_t size, int mapId);
    void Unload();

    // 1 when a route leads from map point (x0, y0) to the root (x1, y1).
    // Both points must lie on walkable cells of the grid.
    int FindPath(int x0, int y0, int x1, int y1, int weights);
    // Continues the current search until the cell asks for is reached.
    int FindPathTo(int destX, int destY);
    // The map point (top-left corner) of the cell n steps from the cell of
    // (x, y) towards the root: FOUND, NO_ROUTE, or AT_ROOT.
    int GetWaypoint(int x, int y, int* wx, int* wy, int n) const;
    // The cells from a cell along the parent links up to, not including,
    // the root; empty when the cell has no route.
    std::vector<std::pair<int, int>> GetPath(int cx, int cy) const;
    // The route ahead of map point (x, y): the cells after its own along
    // the parent links, the root last, at most `most` of them; empty when
    // the point's cell has no route or is the root.
    std::vector<std::pair<int, int>> RouteAhead(int x, int y, size_t most) const;
    // Whether the straight line between two map points keeps to walkable
    // cells of the grid: every cell it passes through, and where it passes
    // exactly through a corner of cells, both cells beside that corner too
    // (the character cannot squeeze between two cells that touch only
    // there, and a line grazing a wall's corner would clip it).  Points off
    // the grid or below 0 are not clear.
    bool LineClear(int x0, int y0, int x1, int y1) const;
    // The map point at the middle of a grid cell.
    int CellMidX(int cx) const { return (m_nOriginX + cx) * 32 + 16; }
    int CellMidY(int cy) const { return (m_nOriginY + cy) * 32 + 16; }

    bool IsLoaded() const { return m_bLoaded; }
    int MapId() const { return m_nMapId; }
    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    int OriginX() const { return m_nOriginX; }
    int OriginY() const { return m_nOriginY; }
    int RootX() const { return m_nRootX; }
    int RootY() const { return m_nRootY; }
    // The grid cell of a map point (map / 32 - origin, towards zero).
    void MapToCell(int x, int y, int* cx, int* cy) const;
    bool InGrid(int cx, int cy) const {
        return cx >= 0 && cy >= 0 && cx < m_nWidth && cy < m_nHeight;
    }
    bool Walkable(int cx, int cy) const { return InGrid(cx, cy) && Cell(cx, cy).walkable; }
    // Cost from the root of a reached cell (0 for the root and untouched cells).
    uint32_t CostOf(int cx, int cy) const { return InGrid(cx, cy) ? Cell(cx, cy).g : 0; }
    uint8_t MarkOf(int cx, int cy) const { return InGrid(cx, cy) ? Cell(cx, cy).mark : 0; }
    size_t OpenCount() const { return m_Open.size(); }

    static bool IsWalkableValue(int value) { return value == 0 || (value >= 2 && value <= 5); }

private:
    // G is kept in 32 bits: the largest step cost times the largest cell
    // count stays far below its range.
    struct GridCell {
        uint8_t walkable = 0;
        uint8_t mark = 0;
        int16_t raw = 0;
        uint32_t g = 0;
        uint16_t parentX = 0, parentY = 0;
        float weight = 1.0f;
        uint32_t heapPos = 0;
    };
    struct OpenNode {
        uint16_t x, y;
        uint32_t f, h;
    };

    GridCell& Cell(int cx, int cy) { return m_Grid[static_cast<size_t>(cx) * m_nHeight + cy]; }
    const GridCell& Cell(int cx, int cy) const { return m_Grid[static_cast<size_t>(cx) * m_nHeight + cy]; }
    uint32_t Heuristic(int x, int y) const;
    void StartSearch(int rootX, int rootY, int destX, int destY, int weights);
    void Expand(int cx, int cy);
    void Push(const OpenNode& n);
    OpenNode PopMin();
    void SiftUp(size_t i);
    void SiftDown(size_t i);
    void Place(size_t i, const OpenNode& n);
    void RebuildHeap();

    std::vector<GridCell> m_Grid;
    std::vector<OpenNode> m_Open;
    int m_nRootX = 0, m_nRootY = 0;
    int m_nDestX = 0, m_nDestY = 0;
    int m_nMapId = -1;
    int m_nWidth = 0, m_nHeight = 0;
    int m_nOriginX = 0, m_nOriginY = 0;
    int m_nWeights = 0;
    bool m_bLoaded = false;
    bool m_bSearching = false;
};

extern KPathMap g_PathMap;
