// One region slot of the current map: the characters, ground objects and
// missiles standing in it, its neighbours in the loaded window and the
// occupied-cell sets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/KList.h"
#include "map/KMapCoords.h"
#include "map/KRegionNode.h"

// Which cells of a region somebody stands on: 16 words (cell x) of 32 bits
// (cell y) and the number of occupants of each cell (0 where the bit is
// clear).
class KCellFlags {
public:
    // Cells outside 16 x 32 are ignored.
    void Mark(int cx, int cy);
    void Unmark(int cx, int cy);
    bool Test(int cx, int cy) const;
    int Count(int cx, int cy) const;
    void Clear();
    uint32_t Word(int cx) const { return cx >= 0 && cx < 16 ? m_Bits[cx] : 0; }

private:
    static bool Inside(int cx, int cy) {
        return static_cast<unsigned>(cx) < 16u && static_cast<unsigned>(cy) < 32u;
    }
    static int At(int cx, int cy) { return cx * 32 + cy; }
    uint32_t m_Bits[16] = {};
    int m_Counts[16 * 32] = {};  // at At(cx, cy)
};

class KRegion {
public:
    KRegion();
    ~KRegion();
    KRegion(const KRegion&) = delete;
    KRegion& operator=(const KRegion&) = delete;

    // Clears and places the region at (rx, ry); 1.
    int Init(int rx, int ry);
    void SetOwner(int subWorld, int slot);
    // Links back the client-side characters made earlier for this region,
    // then creates the ones of the region file that do not exist yet and the
    // client-side ground objects.  A missing file leaves the region empty.
    void LoadFile(const char* mapPath, int rx, int ry);
    // Creates the characters and objects of an already read file's bytes.
    void LoadFromBytes(const uint8_t* data, size_t size, const char* nameForLog);
    // Takes everything out (characters, missiles, objects, player) and marks
    // the slot empty.
    void Clear();
    void Activate();

    // Characters: linked once (the membership count stays 0 or 1).
    void AddNpc(int npc);
    void RemoveNpc(int npc);
    void AddMissile(int missile);
    void RemoveMissile(int missile);
    void AddObject(int obj);
    void RemoveObject(int obj);
    // The client's player entry (index 1 only).
    int AddPlayer(KRegionNode* node);
    int RemovePlayer(KRegionNode* node);

    // Occupied cells of characters: the character code marks the cell it
    // enters and releases the one it leaves.
    void AddNpcCell(int cx, int cy) { m_NpcCells.Mark(cx, cy); }
    void ReleaseNpcCell(int cx, int cy) { m_NpcCells.Unmark(cx, cy); }
    bool HasNpcAt(int cx, int cy) const { return m_NpcCells.Test(cx, cy); }
    const KCellFlags& NpcCells() const { return m_NpcCells; }
    const KCellFlags& ObjCells() const { return m_ObjCells; }

    // The first character of the list on cell (cx, cy) that the predicate
    // accepts (any when null); 0 when none.  A single bit test first.
    int FindNpcInCell(int cx, int cy, bool (*accept)(int npc, void* ctx), void* ctx) const;
    // The first character of the list that the predicate accepts.
    int FindNpcIf(bool (*accept)(int npc, void* ctx), void* ctx) const;
    // The first ground object on a cell (of kind 3, item, for FindItemAt).
    int FindObjectAt(int cx, int cy) const;
    int FindItemAt(int cx, int cy) const;

    // Moves an object index between arrays without touching the cell sets
    // (a change of region inside the window).
    bool TakeObjectIndex(int obj);
    void PutObjectIndex(int obj) { m_Objects.push_back(obj); }
    KCellFlags& NpcCellsForUpdate() { return m_NpcCells; }

    // Indices in list order.
    std::vector<int> NpcIndices() const;
    std::vector<int> MissileIndices() const;
    const std::vector<int>& Objects() const { return m_Objects; }
    int NpcCount() const { return m_NpcList.GetNodeCount(); }

    int m_nOwner = -1;
    int m_nSlot = -1;
    uint32_t m_nRegionId = map::kNoRegion;
    int m_nNeighbourSlot[8];
    uint32_t m_nNeighbourId[8];
    KRegion* m_pNeighbour[8];
    int m_nOriginX = 0, m_nOriginY = 0;
    int m_nNpcTurn = 0, m_nObjTurn = 0;

    int RegionX() const { return map::RegionIdX(m_nRegionId); }
    int RegionY() const { return map::RegionIdY(m_nRegionId); }
    bool IsLoaded() const { return m_nRegionId != map::kNoRegion; }

private:
    void ResetLinks();

    KList m_NpcList;
    std::vector<int> m_Objects;
    KList m_MissileList;
    KList m_PlayerList;
    KCellFlags m_NpcCells;
    KCellFlags m_ObjCells;
};
