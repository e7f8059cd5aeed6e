// One region slot of the scene: the ground, scenery, lights and obstacles of
// one map region as the loader thread read them.
//
// A slot is written by the loader thread only while it reads it (state 2,
// under the scene's load lock) and is never in the drawing grid then; the
// main thread and the linking step touch its content only once it is
// loaded (state 3) and linked.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "map/KRegionFile.h"

struct KDrawImage;
class KScenePiece;

enum KSceneSlotState : uint32_t {
    SLOT_UNUSED = 0,
    SLOT_QUEUED = 1,
    SLOT_READING = 2,
    SLOT_LOADED = 3,
};

// A ground image: a 512 x 512 picture of one region's flat ground at half
// vertical scale, made once per scene and attached to a grid region.
// `wanted`: a repaint request asked for it while it was not drawn; it is
// drawn at the first paint that shows its region, so the pictures of grid
// regions off the screen are never made (nor their memory touched).
struct KGroundImage {
    char name[128] = {};
    uint32_t nameId = 0;
    int16_t pos = -1;
    bool inUse = false;
    bool drawn = false;
    bool wanted = false;
};

class KScenePlaceRegionC {
public:
    KScenePlaceRegionC() = default;
    ~KScenePlaceRegionC();
    KScenePlaceRegionC(const KScenePlaceRegionC&) = delete;
    KScenePlaceRegionC& operator=(const KScenePlaceRegionC&) = delete;

    // Releases the slot and gives it a region to read (state 1).
    void SetPosition(int rx, int ry);
    // Reads the region's file from the map path: a queued slot ends in
    // state 3 whatever the file held (a missing file leaves it empty) and
    // the answer is true; any other slot is left alone (false).
    bool Load(const char* mapPath);
    // Reads from file bytes already in memory (the file part of Load).
    void LoadFromBytes(const uint8_t* data, size_t size, const char* nameForLog);
    // Frees the content of a loaded slot (the state stays 3).
    void Release();

    // Copies the ground objects of a neighbour that reach into this region.
    void MergeNeighbour(const KScenePlaceRegionC& n);
    // Makes the scenery pieces (once, while in the drawing grid).
    void BuildPieces();
    void FreePieces();

    // Barrier at a map point inside this region (the caller checked that).
    int GetBarrier(int x, int y) const;
    int GetBarrierFine(int x, int y, int fx, int fy) const;
    int SetObjectBarrier(int x, int y, int kind);
    int ClearObjectBarrier(int x, int y);
    // Barrier kind 1 shape 1 on the cell of a map point.
    void SetCellBarrier(int x, int y);
    bool Contains(int x, int y) const;

    std::atomic<uint32_t> m_State{SLOT_UNUSED};
    // Changes with every SetPosition: a read is linked only when the slot
    // still has the ticket it was taken with.
    std::atomic<uint64_t> m_Ticket{0};
    uint32_t m_Merged = 0;
    int m_nOriginX = 0, m_nOriginY = 0;
    int m_nRegionX = 0, m_nRegionY = 0;

    map::KSceneryHeader m_Header;
    std::vector<map::KSceneryRecord> m_Scenery;
    std::vector<map::KLightRecord> m_Lights;
    std::vector<map::KGroundTile> m_Tiles;
    std::vector<map::KGroundObject> m_GroundObjects;
    std::vector<KScenePiece*> m_Pieces;  // one per non-high scenery record
    KGroundImage* m_pGroundImage = nullptr;

    uint32_t m_Obstacle[16][32] = {};
    uint8_t m_StaticObstacle[16][32] = {};
};
