// The shell's list queries, map, team and territory answers that read the
// client character and the characters around it: its map position, the map
// information with the time of day, the players in view and the territory
// words of characters (the team keeps the team window's stored value).
#include "core/CoreIds.h"
#include "core/CoreRecords.h"
#include "core/ShellIdHandlers.h"
#include "core/ShellRows.h"
#include "map/KSubWorld.h"
#include "npc/Npc.h"
#include "scene/KScenePlaceC.h"
#include "shell/KShellCommon.h"

using namespace shell;

namespace {

int MapX(int, int) {
    const KNpc* npc = ClientNpc();
    int x = 0, y = 0;
    if (npc) npc->GetMapPos(&x, &y);
    return x;
}

int MapY(int, int) {
    const KNpc* npc = ClientNpc();
    int x = 0, y = 0;
    if (npc) npc->GetMapPos(&x, &y);
    return y;
}

// SACT_MAP_INFO: the scene's map information and the time of day in minutes.
int MapInfo(void* record, int) {
    auto* info = static_cast<KUiMapInfo*>(record);
    if (!info) return 0;
    g_ScenePlace.GetMapInfo(info->szName, sizeof info->szName, &info->nMapId, &info->nFocusX, &info->nFocusY);
    info->nTimeOfDay = static_cast<int32_t>((SubWorld[0].m_dwCurrentTime / 100) % 1440);
    return 1;
}

int SendPlayerList(int, int) {
    const KNpc* npc = ClientNpc();
    NpcSet.SendPlayerList(npc ? npc->m_nCamp : 0);
    return 0;
}

// GACT_GET_ID: the territory word of the client character (null record) or
// of the character of a server id.
int TerritoryWord(uint32_t id, int) {
    const KNpc* npc = id ? NpcOfId(id) : ClientNpc();
    return npc ? static_cast<int>(npc->m_dwGuildId) : 0;
}


}  // namespace

void RegisterWorldShellRows() {
    RegisterShellRow<ShellRow::List::PlayerPos, MapX>();
    RegisterShellRow<ShellRow::List::PlayerPosY, MapY>();
    RegisterShellRow<ShellRow::Scene::MapInfo, MapInfo>();
    RegisterShellRow<ShellRow::Team::Team2, SendPlayerList>();
    RegisterShellRow<ShellRow::Guild::GetId, TerritoryWord>();
}
