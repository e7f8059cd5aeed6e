/*
 * Keeps item numbers in one flat array, in rows of m_Width, and reads, writes and searches it.
 * Create allocates the array and sets the full and usable sizes; after Free both are zero, so
 * bounds tests fail and searches end without touching memory. Searches stay in the usable part,
 * while PlaceIfFree and ClearIfHolds accept cells of the full grid. A value above zero marks a
 * cell as taken.
 */
#include "item/KItemGrid.h"

#include <algorithm>

#include "item/KItem.h"

int KItemGrid::Create(int width, int height, int usableWidth, int usableHeight) {
    Free();
    // Free has already run, so a refused size leaves an empty grid, not the old one.
    if (width <= 0 || height <= 0) return 0;
    m_Cells = std::make_unique<int32_t[]>(static_cast<size_t>(width) * static_cast<size_t>(height));
    m_Width = width;
    m_Height = height;
    m_UsableWidth = usableWidth < 0 ? width : std::min(usableWidth, width);
    m_UsableHeight = usableHeight < 0 ? height : std::min(usableHeight, height);
    return 1;
}

void KItemGrid::Free() {
    m_Cells.reset();
    m_Width = m_Height = m_UsableWidth = m_UsableHeight = 0;
}

int32_t* KItemGrid::GetCellPtr(int x, int y) { return Inside(x, y) ? &m_Cells[x + y * m_Width] : nullptr; }

int KItemGrid::GetCell(int x, int y) const { return Inside(x, y) ? m_Cells[x + y * m_Width] : 0; }

int KItemGrid::SetCell(int value, int x, int y) {
    if (!Inside(x, y)) return 0;
    m_Cells[x + y * m_Width] = value;
    return 1;
}

void KItemGrid::Clear() {
    if (m_Cells) std::fill(m_Cells.get(), m_Cells.get() + m_Width * m_Height, 0);
}

int KItemGrid::CountUsed() const {
    int n = 0;
    // Answering false keeps FindIf walking to the last usable cell, so each occupied one is
    // counted.
    FindIf([&n](int, int, int) {
        ++n;
        return false;
    });
    return n;
}

int KItemGrid::FindFreeCell(int* x, int* y) const {
    for (int n = 0; n < m_UsableWidth * m_UsableHeight; ++n) {
        // With a usable width of 5 in a grid 6 wide, n = 7 is x 2, y 1, stored at index 2 + 1 * 6
        // = 8.
        const int cx = n % m_UsableWidth, cy = n / m_UsableWidth;
        if (m_Cells[cx + cy * m_Width] <= 0) {
            *x = cx;
            *y = cy;
            return 1;
        }
    }
    return 0;
}

int KItemGrid::SetUsableSize(int w, int h) {
    if (!m_Cells || w < 0 || h < 0 || w > m_Width || h > m_Height || (w == 0) != (h == 0)) return 0;
    if (w * h < CountUsed()) return 0;
    m_UsableWidth = w;
    m_UsableHeight = h;
    return 1;
}

int KItemGrid::PlaceIfFree(int item, int x, int y) {
    if (item <= 0 || !InsideFull(x, y) || m_Cells[x + y * m_Width] > 0) return 0;
    m_Cells[x + y * m_Width] = item;
    return 1;
}

int KItemGrid::ClearIfHolds(int item, int x, int y) {
    if (!InsideFull(x, y) || m_Cells[x + y * m_Width] != item) return 0;
    m_Cells[x + y * m_Width] = 0;
    return 1;
}

int KItemGrid::FindItem(int item, int* x, int* y) const {
    if (item <= 0 || item >= MAX_ITEM_COUNT) return 0;
    return FindIf([item](int v, int, int) { return v == item; }, x, y) ? 1 : 0;
}

int KItemGrid::FindFreeArea(int w, int h, int* x, int* y) const {
    if (w <= 0 || h <= 0) return 0;
    // A block wider or taller than the usable part makes a loop bound negative, so no position is
    // tried and the answer is 0.
    for (int cx = 0; cx <= m_UsableWidth - w; ++cx) {
        for (int cy = 0; cy <= m_UsableHeight - h; ++cy) {
            bool free = true;
            for (int j = 0; j < h && free; ++j)
                for (int i = 0; i < w && free; ++i) free = m_Cells[(cx + i) + (cy + j) * m_Width] <= 0;
            if (free) {
                *x = cx;
                *y = cy;
                return 1;
            }
        }
    }
    return 0;
}
