// A plain map for the characters: a 3 x 3 window of regions with settable
// obstacles, clocks and client character, and records of what the
// characters asked of the map and the scene.  Used where no sub-world is
// loaded (tests, benchmarks, tools).
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "npc/KNpcLink.h"

class KNpcGridLink : public KNpcLink {
public:
    // The window's top-left region in region coordinates.
    explicit KNpcGridLink(int regionX0 = 0, int regionY0 = 0);

    uint32_t GetFrame() override { return frame; }
    uint32_t GetLoop() override { return loop; }
    uint32_t GetMilliseconds() override { return ms; }
    int GetClientNpc() override { return client; }
    bool IsRegion(int region) override { return region >= 0 && region < NPC_LOADED_REGIONS; }
    int GetRegionId(int region) override;
    void RegionToMap(int region, int cellX, int cellY, int fineX, int fineY, int* x, int* y) override;
    void MapToRegion(int x, int y, int* region, int* cellX, int* cellY, int* fineX, int* fineY) override;
    int GetObstacle(int region, int cellX, int cellY, int fineX, int fineY, int dx, int dy) override;
    int GetBarrierAt(int x, int y) override;
    void AddNpcToRegion(int region, int npc) override;
    void RemoveNpcFromRegion(int region, int npc) override;
    // The window stays where it is, whoever moves.
    int MoveNpcRegion(int oldRegionId, int newRegionId, int npc) override;
    void AddNpcCell(int region, int cellX, int cellY) override;
    void ReleaseNpcCell(int region, int cellX, int cellY) override;
    void PostRemoveNpc(int npc, uint32_t id) override { removals.emplace_back(npc, id); }
    void MoveSceneObject(int kind, uint32_t id, int x, int y, int z, KSceneNode** node, int flags) override;
    void RemoveSceneObject(int kind, uint32_t id, KSceneNode** node) override;
    void SetFocus(int x, int y) override {
        focusX = x;
        focusY = y;
    }
    void GetFocus(int* x, int* y) override {
        *x = focusX;
        *y = focusY;
    }
    iRepresentShell* GetRepresent() override { return represent; }
    void SendPacket(const void* data, int length) override;
    void Notify(int id, intptr_t a, intptr_t b) override { notices.push_back({id, a, b}); }

    // The obstacle value of the map cell holding the map point (x, y).
    void SetObstacleAt(int x, int y, int value);
    // Every NPC of the window's regions, region by region (the tick order).
    std::vector<int> NpcsInRegions() const;
    // One world loop: both clocks step and every NPC of the regions runs.
    void Tick();

    uint32_t frame = 1;
    uint32_t loop = 1;
    uint32_t ms = 0;
    int client = 0;
    int focusX = 0, focusY = 0;
    iRepresentShell* represent = nullptr;
    std::vector<std::vector<int>> regions;
    std::map<std::pair<int, int>, int> cellHolders;  // map cell -> holders
    std::vector<std::pair<int, uint32_t>> removals;
    struct SceneObject {
        int kind;
        uint32_t id;
        int x, y, z, flags;
    };
    std::map<std::pair<int, uint32_t>, SceneObject> scene;  // by (kind, id)
    struct Notice {
        int id;
        intptr_t a, b;
    };
    std::vector<Notice> notices;
    std::vector<std::vector<uint8_t>> packets;

private:
    int m_nRX0, m_nRY0;
    std::map<std::pair<int, int>, int> m_Obstacles;
};
