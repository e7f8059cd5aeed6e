// The world manager "Subworld": the map list, the sub-worlds, their per-tick
// step and their world messages, and the world's frame counters.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/IKManager.h"

struct KMapRecord {
    uint16_t goldNpcCount = 0;
    char MapName[64] = {};
    char ResName[64] = {};
    char MapType[64] = {};
    char NormalDropFile[64] = {};
    std::vector<std::string> GoldNpc;  // up to five, 253 bytes each
};

class KSubWorldSet final : public IKManager {
public:
    const char* GetName() override { return "Subworld"; }
    // Reads "\settings\maps\maplist.txt"; 0 when it is missing.
    int Init() override;
    int Release() override;
    // Leaves the game world: every sub-world's map, the player, the team,
    // the music, the characters.
    void Clear();
    void Pulse();
    void ProcessMessages();

    int GetMapName(int mapId, char* out, int size) const;
    int GetResName(int mapId, char* out, int size) const;
    int GetMapType(int mapId, char* out, int size) const;
    int GetInfoPath(int mapId, char* out, int size) const;
    int SearchWorld(int subWorldId) const;
    const KMapRecord* FindMap(int mapId) const;
    // Adds a record as a map-list row would (the first of an id stays).
    bool AddMap(uint32_t templateId, std::unique_ptr<KMapRecord> rec);

    // Back to the state before the first start (tests, world reset).
    void Reset();

    uint32_t m_nLoopRate = 0;    // world frame counter
    uint32_t m_nPulseCount = 0;  // pulse counter
    int m_nSubWorldCount = 1;

private:
    std::map<uint32_t, std::unique_ptr<KMapRecord>> m_MapList;
};

extern KSubWorldSet g_SubWorldSet;
