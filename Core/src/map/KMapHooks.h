// What the map asks of the world's object tables (characters, ground objects,
// missiles, the client's player) without depending on their headers.  The
// owners of those tables fill the function pointers once at start-up; a null
// pointer means the owner has nothing to do there, and the map goes on.
#pragma once

#include <cstdint>

#include "engine/KNode.h"

namespace map {
struct KRegionNpcRecord;
struct KRegionObjRecord;
}  // namespace map

// The list node that every character and missile carries for its region:
// its own index and how many region lists hold it (at most 1).
class KRegionNode : public KNode {
public:
    int m_nIndex = 0;
    int m_nRef = 0;
};

struct KMapHooks {
    // Characters, index 1..255.
    KRegionNode* (*npcNode)(int npc) = nullptr;
    void (*npcActivate)(int npc) = nullptr;
    void (*npcSetResSpecial)(int npc, int flag) = nullptr;
    // Stores the character's region slot (-1 none) and packed region id.
    void (*npcSetPlace)(int npc, int slot, uint32_t regionId) = nullptr;
    int (*npcRegionSlot)(int npc) = nullptr;
    bool (*npcCell)(int npc, int* cx, int* cy) = nullptr;
    void (*npcRemove)(int npc) = nullptr;  // frees the index
    // Changes whenever the index is freed or handed out.
    uint32_t (*npcGeneration)(int npc) = nullptr;
    int (*clientNpc)() = nullptr;  // the client's character, 0 none
    int (*npcKind)(int npc) = nullptr;  // 0 monster, 1 player, 2 partner, 3 dialogue
    void (*npcReattachScene)(int slot, uint32_t regionId) = nullptr;
    int (*npcFindScene)(uint32_t regionId, int record) = nullptr;
    // Creates a client-side character from a region file record (kind, stand
    // command and facing set); its index, 0 or less on failure.
    int (*npcAddScene)(const map::KRegionNpcRecord& rec, int rx, int ry) = nullptr;
    void (*npcClearFrameFlags)() = nullptr;
    void (*npcRemoveOutdated)() = nullptr;
    void (*npcRemoveAll)() = nullptr;
    // Map change: shift the cast times, end the cast, stand.
    void (*npcOnMapChange)(int npc, int clockDelta) = nullptr;

    // Ground objects, index 1..255.
    void (*objActivate)(int obj) = nullptr;
    void (*objRemoveSilently)(int obj) = nullptr;  // leaves the scene, no sound
    void (*objFree)(int obj) = nullptr;
    void (*objSetRegionSlot)(int obj, int slot) = nullptr;
    int (*objRegionSlot)(int obj) = nullptr;
    bool (*objCell)(int obj, int* cx, int* cy) = nullptr;
    int (*objKind)(int obj) = nullptr;
    uint32_t (*objGeneration)(int obj) = nullptr;
    // Creates a client-side object from a region file record when its kind
    // is a client-side one.
    void (*objAddFromRegion)(const map::KRegionObjRecord& rec) = nullptr;

    // Missiles, index 1..499.
    KRegionNode* (*missileNode)(int missile) = nullptr;
    void (*missileActivate)(int missile) = nullptr;
    void (*missileRemove)(int missile) = nullptr;
    void (*missileSetRegionSlot)(int missile, int slot) = nullptr;
    int (*missileRegionSlot)(int missile) = nullptr;

    // The client's player and the rest of the world.
    void (*playerUpdateAutoPath)() = nullptr;
    void (*playerLogoutReset)() = nullptr;
    void (*teamClear)() = nullptr;
    void (*musicUpdate)(int mapId, uint32_t clock) = nullptr;
    void (*musicStop)() = nullptr;
    void (*onMapEntered)(int mapId) = nullptr;  // auto path stop, path map load
    void (*autoAiLoadConfig)(int runtimeOnly) = nullptr;
};

// The one hook table of the world.
KMapHooks& g_MapHooks();
