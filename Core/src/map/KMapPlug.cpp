// Where the map and the scene plug into the world: the tick and view steps,
// the manager slot, the world reset, the scene actions of the shell and the
// server's map-change message.
#include <cstdio>

#include "core/CoreGlobals.h"
#include "core/CoreHooks.h"
#include "core/CoreNotifyHelpers.h"
#include "core/ManagerTable.h"
#include "core/WorldReset.h"
#include "map/KSubWorld.h"
#include "map/KSubWorldSet.h"
#include "protocol/S2CDispatch.h"
#include "scene/KScenePlaceC.h"

namespace {

// S2C_CHANGE_MAP: {id, int32 map template id, int32 sub-world id, uint32
// packed region id, 1 byte, uint32 server world clock}.
void OnChangeMap(plat::ByteReader& msg) {
    const int mapId = msg.i32();
    const int subWorldId = msg.i32();
    const uint32_t regionId = msg.u32();
    msg.skip(1);
    const uint32_t clock = msg.u32();
    if (!msg.ok()) return;
    SubWorld[0].OnServerChangeMap(mapId, subWorldId, regionId, clock);
}
const S2CHandlerRegistrar kChangeMap(S2C_CHANGE_MAP, 18, OnChangeMap);

void ResetMapAndScene() {
    g_ScenePlace.ResetState();
    SubWorld[0].ResetState();
    g_SubWorldSet.Reset();
}

const bool kHooked = [] {
    g_WorldHooks.subWorldProcessMessages = [] { g_SubWorldSet.ProcessMessages(); };
    g_WorldHooks.subWorldPulse = [] { g_SubWorldSet.Pulse(); };
    g_WorldHooks.subWorldClear = [] { g_SubWorldSet.Clear(); };
    g_WorldHooks.sceneStartLoader = [] { g_ScenePlace.StartLoader(); };
    g_WorldHooks.sceneTerminate = [] { g_ScenePlace.Terminate(); };
    g_WorldHooks.sceneInvalidateImages = [] { g_ScenePlace.InvalidateImages(); };
    g_WorldHooks.sceneClearFocus = [] { g_ScenePlace.ClearFocus(); };
    g_WorldHooks.sceneClearAll = [] { g_ScenePlace.ClearAll(); };
    g_WorldHooks.scenePulse = [] {
        g_ScenePlace.Env().autoCamera = g_bAutoCamera;
        g_ScenePlace.Pulse();
    };
    g_WorldHooks.sceneFollowFocus = [] { g_ScenePlace.FollowFocus(); };
    g_WorldHooks.scenePaint = [] { g_ScenePlace.Paint(); };
    g_WorldHooks.sceneSetViewSize = [](int w, int h) {
        g_ScenePlace.SetViewSize(w, h);
        return g_ScenePlace.View().bottom;
    };
    g_WorldHooks.sceneResolveImagesAgain = [] {
        g_ScenePlace.InvalidateImages();
        return 1;
    };
    g_WorldHooks.subWorldMapId = [](int i) { return i >= 0 && i < MaxSubWorldCount ? SubWorld[i].m_SubWorldID : 0; };
    g_CoreShellHooks.sceneAction = [](int id, intptr_t record, intptr_t param) {
        return g_ScenePlace.SceneAction(id, record, param);
    };
    return true;
}();

const ManagerPlug kPlug(MGR_SUBWORLD, &g_SubWorldSet);
const WorldResetRegistrar kReset("map and scene", ResetMapAndScene);

}  // namespace
