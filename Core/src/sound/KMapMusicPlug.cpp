// Where the map music plugs into the world: its module (start-up, the frame
// step, the map's stop, the lent music object's volume), the world reset.
#include "core/WorldInstall.h"
#include "core/WorldReset.h"
#include "core/modules/IMusicModule.h"
#include "npc/Npc.h"
#include "player/Player.h"
#include "sound/KMapMusic.h"

namespace {

int ClientFight() {
    const int i = g_nClientPlayerNpc;
    return i > 0 && i < MAX_NPC ? g_Npc[i].m_nFightMode : 0;
}

class KMusicModule final : public IMusicModule {
public:
    void Init() override { g_MapMusic.Init(); }
    void ApplyVolume(int curved) override { g_MapMusic.SetVolumeFactor(curved); }
    void Update(int mapId, uint32_t clock) override { g_MapMusic.Update(mapId, clock, ClientFight()); }
    void PlayStage(int mapId, uint32_t clock) override { g_MapMusic.PlayStage(mapId, clock, ClientFight()); }
    void PlayFile(const char* file) override { g_MapMusic.PlayFile(file); }
    void Stop() override { g_MapMusic.Stop(); }
    int Volume() override { return g_MapMusic.VolumeFactor(); }
};

KMusicModule g_MusicModule;

// The lent music object may be gone already: the reset does not touch it.

}  // namespace

void PlugMusic(KWorldModules& modules) {
    modules.music = &g_MusicModule;
    RegisterWorldReset("map music", [] { g_MapMusic = KMapMusic{}; });
}
