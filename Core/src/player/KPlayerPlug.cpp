// Where the player plugs into the world: start-up, the world reset, the
// client character for the map and the characters, the player id of client
// packets and the script context.
#include "core/CoreHooks.h"
#include "core/WorldReset.h"
#include "map/KMapHooks.h"
#include "npc/KNpc.h"
#include "player/KPlayer.h"

namespace {

void InitPlayers() {
    for (int i = 0; i < MAX_PLAYER; ++i) g_Player[i].Init(i);
}

const bool kHooked = [] {
    g_WorldHooks.playerSettingInit = InitPlayers;
    g_WorldHooks.clientPlayerServerId = [] { return g_Player[1].m_dwID; };
    g_WorldHooks.playerSubWorldIndex = [](int player) {
        if (player < 1 || player >= MAX_PLAYER) return -1;
        const KNpc* npc = g_GetNpc(g_Player[player].m_nIndex);
        return npc ? npc->m_nSubWorld : -1;
    };
    KMapHooks& map = g_MapHooks();
    map.clientNpc = [] { return g_nClientPlayerNpc; };
    map.playerUpdateAutoPath = [] { g_Player[1].UpdateAutoPath(); };
    map.playerLogoutReset = [] {
        g_Player[1].OnLogout(0);
        g_Player[1].Reset();
    };
    return true;
}();

const WorldResetRegistrar kReset("players", InitPlayers);

}  // namespace
