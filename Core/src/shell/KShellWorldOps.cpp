// The shell's list queries, map, team and territory answers that read the
// client character and the characters around it: its map position, the map
// information with the time of day, the players in view and the territory
// words of characters (the team keeps the team window's stored value).
#include "core/CoreIds.h"
#include "core/CoreRecords.h"
#include "core/ShellIdHandlers.h"
#include "map/KSubWorld.h"
#include "npc/Npc.h"
#include "scene/KScenePlaceC.h"
#include "shell/KShellCommon.h"

using namespace shell;

namespace {

int MapX(intptr_t, intptr_t) {
    const KNpc* npc = ClientNpc();
    int x = 0, y = 0;
    if (npc) npc->GetMapPos(&x, &y);
    return x;
}

int MapY(intptr_t, intptr_t) {
    const KNpc* npc = ClientNpc();
    int x = 0, y = 0;
    if (npc) npc->GetMapPos(&x, &y);
    return y;
}

// SACT_MAP_INFO: the scene's map information and the time of day in minutes.
int MapInfo(intptr_t record, intptr_t) {
    auto* info = Record<KUiMapInfo>(record);
    if (!info) return 0;
    g_ScenePlace.GetMapInfo(info->szName, sizeof info->szName, &info->nMapId, &info->nFocusX, &info->nFocusY);
    info->nTimeOfDay = static_cast<int32_t>((SubWorld[0].m_dwCurrentTime / 100) % 1440);
    return 1;
}

int SendPlayerList(intptr_t, intptr_t) {
    const KNpc* npc = ClientNpc();
    NpcSet.SendPlayerList(npc ? npc->m_nCamp : 0);
    return 0;
}

// GACT_GET_ID: the territory word of the client character (null record) or
// of the character of a server id.
int TerritoryWord(intptr_t id, intptr_t) {
    const KNpc* npc = id ? NpcOfId(static_cast<uint32_t>(id)) : ClientNpc();
    return npc ? static_cast<int>(npc->m_dwGuildId) : 0;
}

const ShellIdRegistrar kRegistrars[] = {
    {SHELL_OP_QUERY_LIST, LST_PLAYER_POS, MapX},
    {SHELL_OP_QUERY_LIST, LST_PLAYER_POS_Y, MapY},
    {SHELL_OP_SCENE_ACTION, SACT_MAP_INFO, MapInfo},
    {SHELL_OP_TEAM_ACTION, TACT_2, SendPlayerList},
    {SHELL_OP_GUILD_ACTION, GACT_GET_ID, TerritoryWord},
};

}  // namespace
