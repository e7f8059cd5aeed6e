// Where the map and the scene plug into the world: the tick and view steps,
// the manager slot, the world reset, the scene actions of the shell and the
// server's map-change message.
#include <cstdio>

#include "core/CoreGlobals.h"
#include "core/WorldInstall.h"
#include "core/WorldRegistrations.h"
#include "core/modules/IMapModule.h"
#include "core/modules/IMusicModule.h"
#include "core/modules/ISceneModule.h"
#include "core/CoreNotifyHelpers.h"
#include "core/ManagerTable.h"
#include "core/WorldReset.h"
#include "map/KSubWorld.h"
#include "map/KSubWorldSet.h"
#include "npc/Npc.h"
#include "protocol/S2CDispatch.h"
#include "scene/KObjectPaint.h"
#include "scene/KScenePlaceC.h"
#include "core/ShellRows.h"

namespace {

// S2C_CHANGE_MAP: {id, int32 map template id, int32 sub-world id, uint32
// packed region id, 1 byte, uint32 server world clock}.
void OnChangeMap(plat::ByteReader& msg) {
    // The reads must follow the wire order: 4 + 4 + 4 bytes, one skipped, then 4, so 17 after the
    // message id.
    const int mapId = msg.i32();
    const int subWorldId = msg.i32();
    const uint32_t regionId = msg.u32();
    msg.skip(1);
    const uint32_t clock = msg.u32();
    // One test covers the reads above: a message cut short leaves the current map untouched.
    if (!msg.ok()) return;
    SubWorld[0].OnServerChangeMap(mapId, subWorldId, regionId, clock);
}

// Run through the world reset that PlugMapAndScene registers. It clears the shared scene, the
// overhead screen, sub-world 0 and then the sub-world set, the same objects that both modules and
// the NPC link forward to.
void ResetMapAndScene() {
    g_ScenePlace.ResetState();
    g_SetOverheadScreen(nullptr, 0);
    SubWorld[0].ResetState();
    g_SubWorldSet.Reset();
}

class KMapModule final : public IMapModule {
public:
    void ProcessMessages() override { g_SubWorldSet.ProcessMessages(); }
    void Pulse() override { g_SubWorldSet.Pulse(); }
    void Clear() override { g_SubWorldSet.Clear(); }
    // An index outside 0 to MaxSubWorldCount - 1 answers 0 instead of reading past the array.
    int SubWorldMapId(int i) override { return i >= 0 && i < MaxSubWorldCount ? SubWorld[i].m_SubWorldID : 0; }
};

// A stateless front for g_ScenePlace. KMapNpcLink calls the same object directly, so a focus or
// node changed on one path is seen on the other.
class KSceneModule final : public ISceneModule {
public:
    bool LoadScene(int mapId) override { return g_ScenePlace.LoadScene(mapId); }
    bool IsStarted() override { return g_ScenePlace.IsStarted(); }
    void SetFocusRegion(int regionX, int regionY) override { g_ScenePlace.SetFocusRegion(regionX, regionY); }
    int GetBarrier(int x, int y) override { return g_ScenePlace.GetBarrier(x, y); }
    int GetBarrierFine(int x, int y, int fineX, int fineY) override {
        return g_ScenePlace.GetBarrierFine(x, y, fineX, fineY);
    }
    bool OnMap(int x, int y) override { return g_ScenePlace.OnMap(x, y); }
    bool ClampToMap(int* x, int* y) override { return g_ScenePlace.ClampToMap(x, y); }
    void SetTimeOfDay(uint32_t frame) override { g_ScenePlace.SetTimeOfDay(frame); }
    bool StartLoader() override { return g_ScenePlace.StartLoader(); }
    void Terminate() override { g_ScenePlace.Terminate(); }
    void InvalidateImages() override { g_ScenePlace.InvalidateImages(); }
    void ClearFocus() override { g_ScenePlace.ClearFocus(); }
    void ClearAll() override { g_ScenePlace.ClearAll(); }
    void Pulse() override {
        // Copied before each pulse, so a change of the global flag takes effect at the next pulse
        // and a value set elsewhere in Env() is overwritten.
        g_ScenePlace.Env().autoCamera = g_bAutoCamera;
        g_ScenePlace.Pulse();
    }
    void FollowFocus() override { g_ScenePlace.FollowFocus(); }
    void Paint() override { g_ScenePlace.Paint(); }
    int SetViewSize(int w, int h) override {
        g_ScenePlace.SetViewSize(w, h);
        // Read after the resize, so the answer is the bottom edge of the view as the scene now
        // holds it.
        return g_ScenePlace.View().bottom;
    }
    int ResolveImagesAgain() override {
        // Does the same as InvalidateImages; the fixed 1 reports nothing about whether images were
        // found.
        g_ScenePlace.InvalidateImages();
        return 1;
    }
    void PaintObject(int kind, int index, int x, int y, int width, int height,
                     const KObjectIconStyle& style) override {
        // Item kinds are drawn with the style's item options; for other kinds the style's
        // placement becomes the paint flags.
        g_PaintObjectIcon(kind, index, x, y, width, height, style);
    }
    // Needs the music module plugged in by the time of the call; there is no null test.
    int MusicVolume() override { return g_Modules.music->Volume(); }
    int SoundVolume() override { return g_GetSoundVolume(); }
    void PlaceObject(int kind, int index, int x, int y, KSceneNode** node, uint32_t passMask) override {
        // The null argument is the same as in KMapNpcLink::MoveSceneObject. In passMask, bit 8
        // matters beyond painting: KSceneLighting::Light collects nodes that have it as light
        // carriers.
        g_ScenePlace.UpdateObject(kind, index, x, y, nullptr, node, passMask);
    }
    void RemoveObject(int kind, int index, KSceneNode** node) override { g_ScenePlace.RemoveObject(kind, index, node); }
    void SetObjectBarrier(int x, int y, int kind) override { g_ScenePlace.SetObjectBarrier(x, y, kind); }
    void ClearObjectBarrier(int x, int y) override { g_ScenePlace.ClearObjectBarrier(x, y); }
    void ScreenToMap(int* x, int* y, int height) override { g_ScenePlace.ScreenToMap(x, y, height); }
    void SetDisplaySwitch(int word, int value) override {
        // Words 0 to 7 are stored, others ignored. PaintCharacter reads word 3 plus the
        // character's class, where a value of 1 hides what the character says.
        if (word >= 0 && word < 8) g_ScenePlace.m_DisplaySwitch[word] = value;
    }
};

// Both live as long as the program, so the raw pointers stored in KWorldModules stay valid.
KMapModule g_MapModule;
KSceneModule g_SceneModule;

}  // namespace

// Only connects things: no map is loaded and no scene is started here. Until it has run,
// modules.map and modules.scene are not set by this code and S2C_CHANGE_MAP has no handler from
// it.
void PlugMapAndScene(KWorldModules& modules) {
    RegisterS2CHandler(S2C_CHANGE_MAP, 0, OnChangeMap);
    // The manager slot and g_MapModule lead to the same g_SubWorldSet, so work done through either
    // acts on one set.
    PlugManager(MGR_SUBWORLD, &g_SubWorldSet);
    RegisterWorldReset("map and scene", ResetMapAndScene);
    modules.map = &g_MapModule;
    modules.scene = &g_SceneModule;
    RegisterWorldShellRows();
    RegisterOptionShellRows();
    RegisterSceneShellRows();
    RegisterWeather();
    RegisterWeatherHandlers();
}
