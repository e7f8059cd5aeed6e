// The current map: its 3 x 3 window of regions around the client's
// character, the coordinate conversions against the loaded regions, the
// barrier tests, the per-frame step and the queue of world messages.
//
// All of it runs on the main thread.
#pragma once

#include <cstdint>
#include <memory>

#include "map/KObstacle.h"
#include "map/KRegion.h"
#include "world/KSubject.h"
#include "world/KWorldMsg.h"

constexpr int MaxSubWorldCount = 1;
constexpr int kSubWorldRegionCount = 9;

class KSubWorld : public virtual KSubject {
public:
    KSubWorld();
    ~KSubWorld() override;

    // Enters a map (a new map id) and/or centres the window on a region.
    // False when the running scene refused the map (the old one is left and
    // none is recorded) or the region id names no region.
    bool LoadMap(int mapId, uint32_t regionId, int subWorldId);
    void LeaveMap();
    // The server's map change (S2C_CHANGE_MAP): the client character's casts
    // follow the server clock; a new map id enters that map and drops every
    // other character; the world clock takes the server's value.  False
    // when the new map could not be entered.
    bool OnServerChangeMap(int mapId, int subWorldId, uint32_t regionId, uint32_t serverClock);
    // Back to the state before the first map (tests, world reset).
    void ResetState();
    // Slot 0..8 holding the packed id, -1 when none.
    int FindRegion(uint32_t regionId) const;
    // The place of a map point in the loaded regions: slot -1 (and zero cell
    // and offsets) when the region is not loaded or the point has none.
    void MapToRegion(int x, int y, int* slot, int* cx, int* cy, int* fx, int* fy) const;
    // Map point of a place; (0, 0) for a slot outside 0..8 or not loaded.
    void RegionToMap(int slot, int cx, int cy, int fx, int fy, int* x, int* y) const;
    // Moves a character between the regions' lists.  The client character
    // re-centres the window (and the scene's focus) on its new region first.
    // Answers the slot it stands in afterwards, -1 when none.
    int MoveNpcRegion(uint32_t oldId, uint32_t newId, int npc);

    // Barrier kind at a map point: 255 outside the loaded regions.
    int GetBarrier(int x, int y) const;
    // Barrier kind where a step of (dx, dy) fine units from a place leads
    // (one cell at most on each axis): 255 when that leaves the window.
    int TestBarrierMove(int slot, int cx, int cy, int fx, int fy, int dx, int dy) const;
    int TestBarrierMoveFine(int slot, int cx, int cy, int fx, int fy, int dx, int dy) const;

    void Activate();
    void ProcessMessages();
    void HandleMessage(const KWorldMsgNode& msg);
    int PostMessage(int id, int p1, int p2, int p3);
    int QueuedMessages() const { return m_Messages.Count(); }

    KRegion* Region(int slot) const {
        return m_Region && slot >= 0 && slot < kSubWorldRegionCount ? &m_Region[slot] : nullptr;
    }
    const char* MapPath() const { return m_szMapPath; }

    int m_nIndex = 0;
    int m_SubWorldID = -1;
    int m_nMapId = -1;
    int m_nMapMode = 0;
    int m_nRegionWidth = 3, m_nRegionHeight = 3, m_nTotalRegion = kSubWorldRegionCount;
    int m_nCellWidth = 32, m_nCellHeight = 32;
    uint32_t m_dwCurrentTime = 0;  // the world clock, one step a frame
    int m_nFocusSlot = 0;
    int m_nFocusNeighbour[8];

private:
    // Where a step leads: the slot, cell and offsets after carrying; false
    // when a needed neighbour is not loaded.
    bool StepPlace(int* slot, int* cx, int* cy, int* fx, int* fy, int dx, int dy) const;
    int BarrierBeyondLoaded(int slot, int cx, int cy, int fx, int fy, int dx, int dy) const;
    int ChooseSlotFor(int rx, int ry, int focusSlot, const int* taken) const;

    std::unique_ptr<KRegion[]> m_Region;
    KWorldMsgQueue m_Messages;
    char m_szMapPath[80] = {};
};

extern KSubWorld SubWorld[MaxSubWorldCount];

// The scene's barrier at a map point, without the loaded-region test.
int g_SceneBarrierAt(int x, int y);
