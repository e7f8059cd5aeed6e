// Searches of the loaded regions: the characters standing inside a square
// or a circle of cells around a point (area effects), walking the regions
// that the area touches one after the other, east along a row of regions,
// west along the next; and a free point near a map point.  A search lives on
// its caller's stack and holds nothing.  Main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class KNpc;
class KRegion;
class KSubWorld;

// What decides whether a character found in the area is handed out: the
// relation test between the searcher and it (null: every character) and the
// state of a character's attached partner record (null: none is in state 2).
struct KRegionSearchRules {
    bool (*relation)(const KNpc& searcher, const KNpc& npc, uint64_t mask, uint32_t flags) = nullptr;
    int (*partnerState)(const KNpc& npc) = nullptr;
};
extern KRegionSearchRules g_RegionSearchRules;

class KRegionNpcSearch {
public:
    enum { LIST_NPC = 0, LIST_PLAYER = 1, LIST_OBJECT = 2, LIST_MISSILE = 3 };

    // Does nothing for a searcher index above 255, a size below 1, or a
    // searcher index below 1 with a sub-world and a positive centre.
    void Init(int listType, KSubWorld* subWorld, int centreX, int centreY, int size, int searcher, uint64_t mask,
              uint32_t flags);
    // The next character inside the square / the circle (diameter size);
    // null when none is left or the search has no searcher.
    KNpc* Next();
    KNpc* NextInRange();

    // The regions visited so far (the current one last), for tests.
    const std::vector<const KRegion*>& Visited() const { return m_Visited; }
    bool Active() const { return m_pRegion != nullptr; }
    int RelativeX() const { return m_nRelX; }
    int RelativeY() const { return m_nRelY; }

private:
    bool FindStartRegion();
    bool NextRegion();
    void StartList();
    bool InSquare(int cx, int cy) const;
    KNpc* NextMatching(bool circle);

    int m_nCentreX = 0, m_nCentreY = 0;
    int m_nSize = 0;
    KNpc* m_pSearcher = nullptr;
    bool m_bEast = true;
    int m_nRelX = 0, m_nRelY = 0;
    int m_nListType = LIST_NPC;
    KSubWorld* m_pSubWorld = nullptr;
    const KRegion* m_pRegion = nullptr;
    std::vector<int> m_List;  // the current region's characters, in list order
    size_t m_nPos = 0;
    uint64_t m_nMask = 0;
    uint32_t m_nFlags = 0;
    std::vector<const KRegion*> m_Visited;
};

// 1 when the map point lies in a loaded region, (with the flag) on a cell
// whose x and y are both even, on a cell no ground object occupies.
int g_CanPlaceAt(const KSubWorld& w, int x, int y, int evenOnly);
// Moves a map point to the first free point on rings of 32 units around it
// (9 rings); unchanged when none is free.
void g_FindFreePoint(const KSubWorld& w, int* x, int* y, int evenOnly);
