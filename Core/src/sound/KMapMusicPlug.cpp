// Where the map music plugs into the world: start-up, the frame step, the
// map's stop, the lent music object's volume, the world reset.
#include "core/CoreHooks.h"
#include "core/WorldReset.h"
#include "map/KMapHooks.h"
#include "npc/KNpc.h"
#include "player/KPlayer.h"
#include "scene/KWeather.h"
#include "sound/KMapMusic.h"

namespace {

int ClientFight() {
    const int i = g_nClientPlayerNpc;
    return i > 0 && i < MAX_NPC ? g_Npc[i].m_nFightMode : 0;
}

const bool kHooked = [] {
    g_WorldHooks.mapMusicInit = [] { g_MapMusic.Init(); };
    g_WorldHooks.sceneMusicVolume = [] { return g_MapMusic.VolumeFactor(); };
    g_WorldHooks.applyMusicVolume = [](int curved) { g_MapMusic.SetVolumeFactor(curved); };
    KMapHooks& map = g_MapHooks();
    map.musicUpdate = [](int mapId, uint32_t clock) { g_MapMusic.Update(mapId, clock, ClientFight()); };
    map.musicStop = [] { g_MapMusic.Stop(); };
    return true;
}();

// The lent music object may be gone already: the reset does not touch it.
const WorldResetRegistrar kReset("map music", [] { g_MapMusic = KMapMusic{}; });

}  // namespace

void g_SetMusicVolume(int option) { g_MapMusic.SetVolumeFactor(g_VolumeCurve(option)); }
