/*
 * Finds the characters in a square or circle of cells by walking the loaded regions it touches,
 * and looks for free map points. Init has to run first: it picks the start region and copies that
 * region's character list. Next and NextInRange then resume where the last call stopped and move
 * on to a neighbouring region when the list runs out. The centre is held relative to the current
 * region, so it shifts with each step between regions.
 */
#include "npc/KRegionSearch.h"

#include "map/KMapCoords.h"
#include "map/KRegion.h"
#include "map/KSubWorld.h"
#include "npc/Npc.h"

KRegionSearchRules g_RegionSearchRules;

void KRegionNpcSearch::Init(int listType, KSubWorld* subWorld, int centreX, int centreY, int size, int searcher,
                            uint64_t mask, uint32_t flags) {
    // Both refusals return before a field is written: a fresh search then finds nothing, and one
    // used before keeps its old state.
    if (searcher > 255 || size < 1) return;
    if (subWorld && (centreX > 0 || centreY > 0) && searcher < 1) return;
    m_nListType = listType;
    m_pSubWorld = subWorld;
    m_nCentreX = centreX;
    m_nCentreY = centreY;
    m_nSize = size;
    m_pSearcher = searcher >= 1 ? g_GetNpc(searcher) : nullptr;
    m_nMask = mask;
    m_nFlags = flags;
    m_bEast = true;
    m_pRegion = nullptr;
    m_List.clear();
    m_nPos = 0;
    m_Visited.clear();
    if (FindStartRegion()) StartList();
}

bool KRegionNpcSearch::FindStartRegion() {
    if (!m_pSubWorld) return false;
    const KSubWorld& w = *m_pSubWorld;
    // A region is 16 cells wide and 32 high, so it reaches the square when its origin lies past
    // the square's edge less one region. With centre 100 and size 10 the bound is cell 79: a
    // region starting at cell 80 ends at 95, where the square begins.
    const int64_t left = (int64_t{m_nCentreX} - m_nSize / 2 - 16) * w.m_nCellWidth;
    const int64_t top = (int64_t{m_nCentreY} - m_nSize / 2 - 32) * w.m_nCellHeight;
    const KRegion* best = nullptr;
    auto consider = [&](int slot) {
        const KRegion* r = w.Region(slot);
        if (!r || !r->IsLoaded() || r->m_nOriginX <= left || r->m_nOriginY <= top) return;
        if (!best || r->m_nRegionId < best->m_nRegionId) best = r;
    };
    consider(w.m_nFocusSlot);
    for (int s : w.m_nFocusNeighbour) consider(s);
    // The cell sizes are tested here because the next lines divide by them.
    if (!best || w.m_nCellWidth <= 0 || w.m_nCellHeight <= 0) return false;
    const int64_t rx = int64_t{m_nCentreX} - best->m_nOriginX / w.m_nCellWidth;
    const int64_t ry = int64_t{m_nCentreY} - best->m_nOriginY / w.m_nCellHeight;
    if (m_nSize + 2 * rx <= 0 || m_nSize + 2 * ry <= 0) return false;
    m_nRelX = static_cast<int>(rx);
    m_nRelY = static_cast<int>(ry);
    m_pRegion = best;
    return true;
}

void KRegionNpcSearch::StartList() {
    m_Visited.push_back(m_pRegion);
    // The list is a copy, so changes to the region's own list do not upset the walk. Other list
    // types walk the regions with an empty list.
    m_List = m_nListType == LIST_NPC ? m_pRegion->NpcIndices() : std::vector<int>{};
    m_nPos = 0;
}

bool KRegionNpcSearch::NextRegion() {
    const KRegion* r = m_pRegion;
    const KRegion* next = nullptr;
    // True when the square reaches past the region's 16 columns. With size 10 and relative x 20,
    // 10 + 40 is above 32, so the walk goes east and x becomes 4.
    if (m_bEast && m_nSize + 2 * m_nRelX > 32 && r->m_pNeighbour[map::DIR_E]) {
        next = r->m_pNeighbour[map::DIR_E];
        m_nRelX -= 16;
    } else if (!m_bEast && 2 * m_nRelX - m_nSize < -2 && r->m_pNeighbour[map::DIR_W]) {
        next = r->m_pNeighbour[map::DIR_W];
        m_nRelX += 16;
    } else if (m_nSize + 2 * m_nRelY > 64 && r->m_pNeighbour[map::DIR_S]) {
        next = r->m_pNeighbour[map::DIR_S];
        m_bEast = !m_bEast;
        m_nRelY -= 32;
    }
    m_pRegion = next;
    if (!next) return false;
    StartList();
    return true;
}

bool KRegionNpcSearch::InSquare(int cx, int cy) const {
    // Doubling keeps the half cell of odd sizes. The far edge is excluded: size 4 takes offsets -2
    // to 1, size 3 takes -1 to 1.
    const int64_t dx = (int64_t{cx} - m_nRelX) * 2, dy = (int64_t{cy} - m_nRelY) * 2;
    return -m_nSize <= dx && dx < m_nSize && -m_nSize <= dy && dy < m_nSize;
}

KNpc* KRegionNpcSearch::NextMatching(bool circle) {
    if (!m_pSearcher) return nullptr;
    while (m_pRegion) {
        while (m_nPos < m_List.size()) {
            KNpc* npc = g_GetNpc(m_List[m_nPos++]);
            if (!npc) continue;
            if (circle) {
                const int64_t dx = int64_t{npc->m_nCellX} - m_nRelX, dy = int64_t{npc->m_nCellY} - m_nRelY;
                // Compares squared diameters, edge included: with size 4 a character 2 cells away
                // still counts.
                if (int64_t{m_nSize} * m_nSize < 4 * (dx * dx + dy * dy)) continue;
            } else if (!InSquare(npc->m_nCellX, npc->m_nCellY)) {
                continue;
            }
            if (g_RegionSearchRules.partnerState && g_RegionSearchRules.partnerState(*npc) == 2) continue;
            if (g_RegionSearchRules.relation && !g_RegionSearchRules.relation(*m_pSearcher, *npc, m_nMask, m_nFlags))
                continue;
            return npc;
        }
        if (!NextRegion()) break;
    }
    return nullptr;
}

KNpc* KRegionNpcSearch::Next() { return NextMatching(false); }
KNpc* KRegionNpcSearch::NextInRange() { return NextMatching(true); }

int g_CanPlaceAt(const KSubWorld& w, int x, int y, int evenOnly) {
    int slot, cx, cy;
    w.MapToRegion(x, y, &slot, &cx, &cy, nullptr, nullptr);
    const KRegion* r = w.Region(slot);
    if (slot < 0 || !r || !r->IsLoaded()) return 0;
    if (evenOnly && ((cx & 1) || (cy & 1))) return 0;
    return r->ObjCells().Test(cx, cy) ? 0 : 1;
}

// Ring i holds the points whose x and y offsets add up to 32 * i; ring 2 has (64, 0), (32, 32),
// (0, 64) and their mirror images. The starting point itself is not tried.
void g_FindFreePoint(const KSubWorld& w, int* x, int* y, int evenOnly) {
    for (int i = 1; i <= 9; ++i)
        for (int j = 0; j <= i; ++j) {
            const int a = 32 * (i - j), b = 32 * j;
            const int tries[4][2] = {{*x + a, *y + b}, {*x - a, *y + b}, {*x + a, *y - b}, {*x - a, *y - b}};
            for (const auto& t : tries)
                if (g_CanPlaceAt(w, t[0], t[1], evenOnly)) {
                    *x = t[0];
                    *y = t[1];
                    return;
                }
        }
}
