// A room of cells holding item pool indexes (0 or below: free): the player's
// rooms, the shop display, stalls and the trade boxes.  Every item takes one
// cell.  Lookups and searches use the usable part of the grid, row by row,
// left to right.  Main thread only.
#pragma once

#include <cstdint>
#include <memory>

class KItemGrid {
public:
    // Frees the old cells and makes width x height zeroed ones; a negative
    // usable size means the full size.  0 for a size that is not positive.
    int Create(int width, int height, int usableWidth = -1, int usableHeight = -1);
    void Free();

    int32_t* GetCellPtr(int x, int y);
    int GetCell(int x, int y) const;
    int SetCell(int value, int x, int y);
    int ClearCell(int x, int y) { return SetCell(0, x, y); }
    void Clear();
    int CountUsed() const;
    // The first free cell inside; 0 when none.
    int FindFreeCell(int* x, int* y) const;
    // 1 when the new usable size fits the grid, is both zero or both
    // non-zero and still holds every occupied cell.
    int SetUsableSize(int w, int h);
    // Full-size bounds: stores item in a free cell (item > 0).
    int PlaceIfFree(int item, int x, int y);
    // Full-size bounds: zeroes the cell when it holds item.
    int ClearIfHolds(int item, int x, int y);
    // The first cell holding a pool index 1..3999; 0 when none.
    int FindItem(int item, int* x, int* y) const;
    // The first w x h block of free cells, scanning columns, then rows; the
    // usable width is the row stride.  0 when none.
    int FindFreeArea(int w, int h, int* x, int* y) const;
    // Walks the occupied cells inside in order: calls fn(item, x, y) until
    // it answers true; that cell's item, or 0.
    template <class F>
    int FindIf(F&& fn, int* x = nullptr, int* y = nullptr) const {
        if (m_UsableWidth <= 0 || m_UsableHeight <= 0) return 0;
        for (int n = 0; n < m_UsableWidth * m_UsableHeight; ++n) {
            const int cx = n % m_UsableWidth, cy = n / m_UsableWidth;
            const int v = m_Cells[cx + cy * m_Width];
            if (v > 0 && fn(v, cx, cy)) {
                if (x) *x = cx;
                if (y) *y = cy;
                return v;
            }
        }
        return 0;
    }

    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < m_UsableWidth && y < m_UsableHeight; }
    bool InsideFull(int x, int y) const { return m_Cells && x >= 0 && y >= 0 && x < m_Width && y < m_Height; }
    int Width() const { return m_Width; }
    int Height() const { return m_Height; }
    int UsableWidth() const { return m_UsableWidth; }
    int UsableHeight() const { return m_UsableHeight; }

private:
    std::unique_ptr<int32_t[]> m_Cells;
    int m_UsableWidth = 0, m_UsableHeight = 0;
    int m_Width = 0, m_Height = 0;
};
