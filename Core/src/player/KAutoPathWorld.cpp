// The walk's view of the world: the client's character in the character
// table, the barriers of the current map, the user interface.
#include "core/CoreNotifyHelpers.h"
#include "core/KSysMsg.h"
#include "engine/KRandom.h"
#include "player/KAutoPath.h"
#include "map/KSubWorld.h"
#include "map/KSubWorldSet.h"
#include "npc/Npc.h"
#include "player/Player.h"

namespace {

// Reads live world state for the walker and passes its moves on, caching nothing: the character is
// looked up again on each call that needs it, and an index of 0 or outside the table counts as no
// character.
KNpc* ClientNpc() {
    const int i = g_nClientPlayerNpc;
    return i > 0 && i < MAX_NPC ? &g_Npc[i] : nullptr;
}

class KWorldWalker final : public KAutoPathWorld {
public:
    bool ClientPoint(int* x, int* y) override {
        KNpc* npc = ClientNpc();
        // A negative region means no map point, so WalkToward gives up without sending a run.
        if (!npc || npc->m_nRegion < 0) return false;
        npc->GetMapPos(x, y);
        return true;
    }
    void MoveTo(int x, int y) override {
        if (KNpc* npc = ClientNpc()) npc->MoveTo(x, y, 0);
    }
    int StepLength() override {
        KNpc* npc = ClientNpc();
        // The floor of 1 keeps FreeDistance's probes advancing; a step of 10 gives 50 probes up to
        // 500.
        return npc && npc->m_WalkSpeed.total > 0 ? npc->m_WalkSpeed.total : 1;
    }
    bool Blocked(int x, int y, int dx, int dy) override {
        int slot, cx, cy, fx, fy;
        SubWorld[0].MapToRegion(x, y, &slot, &cx, &cy, &fx, &fy);
        // A point without a region slot counts as blocked, which ends a probe there.
        if (slot < 0) return true;
        return SubWorld[0].TestBarrierMoveFine(slot, cx, cy, fx, fy, dx, dy) != 0;
    }
    uint32_t Random(uint32_t n) override { return g_Random(n); }
    uint32_t Frame() override { return g_SubWorldSet.m_nLoopRate; }
    void ShowAutoPath(int a, int b) override { ntf::AutoPath(a, b); }
    void SystemMessage(const char* text) override { g_ShowSystemMessage(text); }
    bool AutoPlayOn() override { return g_AutoAi().enabled != 0; }
};

}  // namespace

KAutoPathWorld& g_DefaultAutoPathWorld() {
    // Built on first use, so initialisation order between source files doesn't matter.
    static KWorldWalker walker;
    return walker;
}
