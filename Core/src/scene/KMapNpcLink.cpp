// The characters' view of the map and the scene: the NPC link that the
// character code reaches the world through.
#include "core/WorldInstall.h"
#include "core/modules/IPlayerModule.h"
#include "core/modules/ISceneModule.h"
#include "map/KRegionFile.h"
#include "map/KSubWorld.h"
#include "map/KSubWorldSet.h"
#include "npc/Npc.h"
#include "scene/KScenePlaceC.h"

namespace {

// Gives the character code its clock, its map lookups and its scene nodes by forwarding each
// KNpcLink call to SubWorld[0], g_SubWorldSet, g_ScenePlace or a plugged module. The link keeps no
// state of its own. Calls that touch a region's contents first pass the region index through
// LoadedRegion, so for a missing or not yet loaded region the adds and removes do nothing.
// PlugMapView has to run before other code can reach the link through modules.mapView.
KRegion* LoadedRegion(int r) {
    KRegion* region = SubWorld[0].Region(r);
    return region && region->IsLoaded() ? region : nullptr;
}

class KMapNpcLink final : public KNpcLink {
public:
    // Counts in world time, not milliseconds: PaintItem and PaintSkill subtract stamps from this
    // value, so it must not be mixed with GetMilliseconds.
    uint32_t GetFrame() override { return SubWorld[0].m_dwCurrentTime; }
    uint32_t GetLoop() override { return g_SubWorldSet.m_nLoopRate; }
    uint32_t GetMilliseconds() override { return g_GetPaintClock(); }
    int GetClientNpc() override { return g_Modules.player->ClientNpc(); }

    bool IsRegion(int r) override { return LoadedRegion(r) != nullptr; }
    int GetRegionId(int r) override {
        KRegion* region = LoadedRegion(r);
        // -1 means no loaded region. The id itself is a packed value, unlike r, which is an index.
        return region ? static_cast<int>(region->m_nRegionId) : -1;
    }
    void RegionToMap(int r, int cx, int cy, int fx, int fy, int* x, int* y) override {
        SubWorld[0].RegionToMap(r, cx, cy, fx, fy, x, y);
    }
    void MapToRegion(int x, int y, int* r, int* cx, int* cy, int* fx, int* fy) override {
        *r = -1;
        *cx = *cy = *fx = *fy = 0;
        // The outputs are preset above, so a lookup that writes nothing leaves region -1 and zero
        // offsets.
        SubWorld[0].MapToRegion(x, y, r, cx, cy, fx, fy);
    }
    int GetObstacle(int r, int cx, int cy, int fx, int fy, int dx, int dy) override {
        return SubWorld[0].TestBarrierMoveFine(r, cx, cy, fx, fy, dx, dy);
    }
    int GetBarrierAt(int x, int y) override { return g_SceneBarrierAt(x, y); }
    void AddNpcToRegion(int r, int npc) override {
        if (KRegion* region = LoadedRegion(r)) region->AddNpc(npc);
    }
    void RemoveNpcFromRegion(int r, int npc) override {
        if (KRegion* region = LoadedRegion(r)) region->RemoveNpc(npc);
    }
    int MoveNpcRegion(int oldId, int newId, int npc) override {
        // Takes region ids as GetRegionId returns them, not region indexes; the casts turn them
        // back to unsigned.
        return SubWorld[0].MoveNpcRegion(static_cast<uint32_t>(oldId), static_cast<uint32_t>(newId), npc);
    }
    void AddNpcCell(int r, int cx, int cy) override {
        if (KRegion* region = LoadedRegion(r)) region->AddNpcCell(cx, cy);
    }
    void ReleaseNpcCell(int r, int cx, int cy) override {
        if (KRegion* region = LoadedRegion(r)) region->ReleaseNpcCell(cx, cy);
    }
    void PostRemoveNpc(int npc, uint32_t id) override {
        // The server id stands for the index's generation: the message is
        // dropped when the index names another character by then.
        SubWorld[0].PostMessage(WM_NPC_REMOVE, npc, static_cast<int>(id), 0);
    }

    void MoveSceneObject(int kind, uint32_t id, int x, int y, int, KSceneNode** node, int flags) override {
        g_ScenePlace.UpdateObject(kind, static_cast<int>(id), x, y, nullptr, node, static_cast<uint32_t>(flags));
    }
    void RemoveSceneObject(int kind, uint32_t id, KSceneNode** node) override {
        g_ScenePlace.RemoveObject(kind, static_cast<int>(id), node);
    }
    void SetFocus(int x, int y) override {
        // While the scene and the sub-world name different maps, the focus is left alone, since
        // the coordinates belong to the sub-world's map.
        if (g_ScenePlace.GetMapId() == SubWorld[0].m_nMapId) g_ScenePlace.SetFocus(x, y, 0);
    }
    void GetFocus(int* x, int* y) override {
        // Filled only because GetFocusPosition wants three outputs; the height is dropped.
        int h;
        g_ScenePlace.GetFocusPosition(x, y, &h);
    }
    void ScreenToMap(int x, int y, int height, int* mapX, int* mapY) override {
        // Converts the by-value copies in place: screen point in, map point out.
        g_ScenePlace.ScreenToMap(&x, &y, height);
        *mapX = x;
        *mapY = y;
    }
    int GetSoundVolume() override { return g_Modules.scene->SoundVolume(); }
};

KMapNpcLink g_MapNpcLink;


}  // namespace

void PlugMapView(KWorldModules& modules) {
    modules.mapView = &g_MapNpcLink;
}
