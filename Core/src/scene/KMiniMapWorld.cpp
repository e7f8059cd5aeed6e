// The little map's view of the world: the client's character and the dots
// of the characters in the character table.  The relation and duel tests of
// the characters do not exist yet: every other player counts as peaceful.
#include <cstring>

#include "map/KMapCoords.h"
#include "npc/Npc.h"
#include "player/Player.h"
#include "scene/KSceneMiniMap.h"

namespace {

KNpc* ClientNpc() {
    const int i = g_nClientPlayerNpc;
    return i > 0 && i < MAX_NPC ? &g_Npc[i] : nullptr;
}

// The name cut to the field and ended there (every team member of every frame).
void CopyName(char* out, size_t size, const char* name) {
    const size_t n = strnlen(name, size - 1);
    std::memcpy(out, name, n);
    out[n] = 0;
}

bool PixelOf(const KNpc& npc, int* x, int* y) {
    if (npc.m_nRegion < 0) return false;
    const int64_t cx = int64_t{map::RegionIdX(static_cast<uint32_t>(npc.m_nRegionId))} * 16 + npc.m_nCellX;
    const int64_t cy = int64_t{map::RegionIdY(static_cast<uint32_t>(npc.m_nRegionId))} * 32 + npc.m_nCellY;
    *x = static_cast<int>(cx * 2);
    *y = static_cast<int>(cy);
    return true;
}

class KWorldMiniMap final : public KMiniMapWorld {
public:
    bool ClientExists() override { return ClientNpc() != nullptr; }
    bool ClientPixel(int* x, int* y, int* dir) override {
        KNpc* me = ClientNpc();
        if (!me || !PixelOf(*me, x, y)) return false;
        *dir = me->m_nDir;
        return true;
    }
    void Dots(std::vector<KMiniMapDot>* out, bool* inTeam) override {
        KNpc* me = ClientNpc();
        *inTeam = g_Player[1].m_nTeamId != 0;
        const bool ownSide = g_Player[1].m_cTask.GetValue(0) != 0;
        // The records' lines asked for all at once first: their loads
        // overlap instead of each dot waiting for its own.
        for (int i = NpcSet.GetNextNpcIndex(0); i > 0; i = NpcSet.GetNextNpcIndex(i))
            if (const KNpc* npc = g_GetNpc(i)) {
                __builtin_prefetch(&npc->m_nKind);
                __builtin_prefetch(&npc->m_nTeamMember);
            }
        for (int i = NpcSet.GetNextNpcIndex(0); i > 0; i = NpcSet.GetNextNpcIndex(i)) {
            KNpc* npc = g_GetNpc(i);
            if (!npc || npc == me) continue;
            KMiniMapDot d;
            if (!PixelOf(*npc, &d.x, &d.y)) {
                if (!npc->m_nTeamMember) continue;
                d.x = npc->m_nMapX / 16;
                d.y = npc->m_nMapY / 32;
            }
            switch (npc->m_nKind) {
                case kind_player:
                    d.cls = KMiniMapDot::PLAYER;
                    d.teammate = npc->m_nTeamMember != 0;
                    // Only team members' names are ever shown on the map.
                    if (d.teammate) CopyName(d.name, sizeof d.name, npc->m_szName);
                    break;
                case kind_normal:
                    d.cls = ownSide && me && npc->m_nCamp == me->m_nCamp ? KMiniMapDot::SELF_NPC
                                                                         : KMiniMapDot::FIGHT_NPC;
                    break;
                case kind_dialoger: d.cls = KMiniMapDot::NORMAL_NPC; break;
                default: continue;
            }
            out->push_back(d);
        }
    }
};

}  // namespace

KMiniMapWorld& g_DefaultMiniMapWorld() {
    static KWorldMiniMap world;
    return world;
}
