// What the characters need of the world around them: the current map's
// regions, cells and obstacles, the two clocks, the client character, the
// scene's object list, the lent presentation shell and the game-server link.
//
// The characters reach all of it through one object, g_NpcLink() (the module
// slot mapView, installed by the map), so the map,
// the scene and the shell can be plugged in (or replaced by a small grid in
// tests and benchmarks) without the NPC code knowing their classes.  The
// default link has no map: every region is missing, every clock stands at 0.
#pragma once

#include <cstdint>

#include "core/CoreNotify.h"

class iRepresentShell;
class KSceneNode;
class KNpcNotices;

// Map sizes: cells of 32 x 32 map units, regions of 16 x 32 cells, offsets
// inside a cell in 1/1024 of a unit.
constexpr int NPC_CELL_WIDTH = 32;
constexpr int NPC_CELL_HEIGHT = 32;
constexpr int NPC_REGION_CELLS_X = 16;
constexpr int NPC_REGION_CELLS_Y = 32;
// The loaded regions around the focus: indexes 0..8.
constexpr int NPC_LOADED_REGIONS = 9;

// Obstacle values of a map point.
enum {
    NPC_OBSTACLE_FREE = 0,
    NPC_OBSTACLE_FULL = 1,
    NPC_OBSTACLE_FULL2 = 2,
    NPC_OBSTACLE_JUMP = 3,
    NPC_OBSTACLE_JUMP2 = 4,
    NPC_OBSTACLE_OUTSIDE = 255,
};

class KNpcLink {
public:
    virtual ~KNpcLink() = default;

    // --- clocks
    // The sub-world frame counter (ages, cool-downs, animations).
    virtual uint32_t GetFrame() { return 0; }
    // The world loop counter (KNpc::Activate runs once per loop).
    virtual uint32_t GetLoop() { return 0; }
    // The scene's millisecond clock.
    virtual uint32_t GetMilliseconds() { return 0; }

    // --- the client
    // Index of the client character's NPC, 0 when none.
    virtual int GetClientNpc() { return 0; }

    // --- regions and places
    // True for a loaded region index (0..8 with a region behind it).
    virtual bool IsRegion(int /*region*/) { return false; }
    // Packed id (x low, y high 16 bits) of a loaded region, -1 otherwise.
    virtual int GetRegionId(int /*region*/) { return -1; }
    // Map units of a place; (0, 0) for a region that is not loaded.
    virtual void RegionToMap(int region, int cellX, int cellY, int fineX, int fineY, int* x, int* y);
    // The place of a map point in the loaded regions; region -1 outside them.
    virtual void MapToRegion(int x, int y, int* region, int* cellX, int* cellY, int* fineX, int* fineY);
    // Obstacle value at a place plus an offset in 1/1024 units.
    virtual int GetObstacle(int /*region*/, int /*cellX*/, int /*cellY*/, int /*fineX*/, int /*fineY*/,
                            int /*dx*/, int /*dy*/) {
        return NPC_OBSTACLE_OUTSIDE;
    }
    // Obstacle value of the scene at a map point, however far it lies from
    // any character (the search for a reachable point walks a line of them).
    virtual int GetBarrierAt(int /*x*/, int /*y*/) { return NPC_OBSTACLE_OUTSIDE; }
    // Links or unlinks an NPC in a region's NPC list.
    virtual void AddNpcToRegion(int /*region*/, int /*npc*/) {}
    virtual void RemoveNpcFromRegion(int /*region*/, int /*npc*/) {}
    // A character that changes region, named by packed ids (-1: none): it
    // leaves the old region's list and joins the new one's.  The client
    // character carries the map's loaded window and the scene's focus with
    // it, so its new region is loaded once this returns.  The answer is the
    // index of the region it stands in now, -1 when that region is not
    // loaded (the character is then in no list).
    virtual int MoveNpcRegion(int /*oldRegionId*/, int /*newRegionId*/, int /*npc*/) { return -1; }
    // Reference-counted cell occupancy of a region.
    virtual void AddNpcCell(int /*region*/, int /*cellX*/, int /*cellY*/) {}
    virtual void ReleaseNpcCell(int /*region*/, int /*cellX*/, int /*cellY*/) {}
    // World message 1001: the sub-world removes the NPC when it handles it.
    virtual void PostRemoveNpc(int /*npc*/, uint32_t /*id*/) {}

    // --- the scene
    // Adds or moves the scene object (kind, id), whose scene node the
    // character keeps in *node (null until placed); removing one that is not
    // placed does nothing.
    virtual void MoveSceneObject(int /*kind*/, uint32_t /*id*/, int /*x*/, int /*y*/, int /*z*/,
                                 KSceneNode** /*node*/, int /*flags*/) {}
    virtual void RemoveSceneObject(int /*kind*/, uint32_t /*id*/, KSceneNode** /*node*/) {}
    // The client character moves the focus while the scene follows it.
    virtual void SetFocus(int /*x*/, int /*y*/) {}
    // The listener position of sounds.
    virtual void GetFocus(int* x, int* y) {
        *x = 0;
        *y = 0;
    }
    // The screen point under a map point and back (picking).
    virtual void ScreenToMap(int x, int y, int height, int* mapX, int* mapY);

    // --- lent objects and settings
    // The lent presentation shell (null: nothing is drawn).
    virtual iRepresentShell* GetRepresent();
    // Sends one client packet on the game-server connection when one is lent.
    virtual void SendPacket(const void* data, int length);
    // Notification to the user interface (CORE_NOTIFY_ID with two values);
    // callers use the typed form, Tell().
    virtual void Notify(int id, intptr_t a, intptr_t b);
    KNpcNotices Tell();
    // The sound-effect volume percentage 0..100.
    virtual int GetSoundVolume() { return 100; }
    // The auto-play display option: hide shadows, afterimages and animation.
    virtual bool HideShadows() { return false; }
};

// The notifications through a link as typed calls, one function a line of
// core/CoreNotifyList.inc: g_NpcLink().Tell().BuffBar(0, 0).
class KNpcNotices {
public:
    explicit KNpcNotices(KNpcLink& link) : m_Link(link) {}
#define CORE_NOTIFY(ID, NUMBER, NAME, A, B) \
    void NAME(A a, B b) { m_Link.Notify(ID, ntf::ToWord(a), ntf::ToWord(b)); }
#include "core/CoreNotifyList.inc"
#undef CORE_NOTIFY

private:
    KNpcLink& m_Link;
};

inline KNpcNotices KNpcLink::Tell() { return KNpcNotices(*this); }

// The link in force (g_Modules.mapView); never null.  Tests put their own
// grid there with a ScopedOverride of the slot.
KNpcLink& g_NpcLink();
