// One world tick of 255 characters on a 3 x 3 region map: half of them walk
// between way points, half attack their neighbours.  Reports the time per
// tick (goal: well under 1 ms on one core).
#include <benchmark/benchmark.h>

#include "npc/KNpc.h"
#include "core/modules/ISkillModule.h"
#include "npc/KNpcGridLink.h"

namespace {

// Every skill learnt at level 1, physical, and every cast goes out.
class AllSkills final : public ISkillModule {
public:
    int GetSkillLevel(KNpc&, int) override { return 1; }
    int IsPhysical(int, int) override { return 1; }
    int CastSkill(KNpc&, int, int, int, int) override { return 1; }
};
AllSkills g_AllSkills;

void Setup(KNpcGridLink& link) {
    g_Modules.mapView = &link;
    g_Modules.skills = &g_AllSkills;
    link.client = 1;
    for (int i = 1; i < MAX_NPC; ++i) {
        KNpc& n = g_Npc[i];
        n.Reset();
        n.m_nIndex = i;
        n.m_WalkSpeed.base = n.m_WalkSpeed.total = 6;
        n.m_RunSpeed.base = n.m_RunSpeed.total = 12;
        n.m_nStandFrames = 15;
        n.m_nWalkFrames = 10;
        n.m_nAttackFrames = 18;
        n.m_nDeathFrames = 10;
        // Spread over the middle of the window, within the client's view.
        const int x = 520 + (i % 16) * 30, y = 1040 + (i / 16) * 60;
        n.SetPosition(x, y);
        n.m_nHomeX = x;
        n.m_nHomeY = y;
        n.m_uLastSync = link.frame;
        n.m_nActiveSkill = 1;
    }
}

void BM_NpcTick(benchmark::State& state) {
    KNpcGridLink link;
    Setup(link);
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 1; i < MAX_NPC; ++i) {
            KNpc& n = g_Npc[i];
            n.m_uLastSync = link.frame + 1;
            if (n.m_nDoing != do_stand) continue;
            // Walkers go back and forth around their home point.
            int x, y;
            n.GetMapPos(&x, &y);
            const int side = x >= n.m_nHomeX ? -1 : 1;
            if (i % 2)
                n.SendCommand(cmd_walk, n.m_nHomeX + side * 60, n.m_nHomeY + side * 30);
            else
                n.SendCommand(cmd_skill, 1, -1, i + 1 < MAX_NPC ? i + 1 : 1);
        }
        state.ResumeTiming();
        link.Tick();
    }
    state.SetItemsProcessed(state.iterations() * (MAX_NPC - 1));
    int onMap = 0, walking = 0, fighting = 0;
    for (int i = 1; i < MAX_NPC; ++i) {
        onMap += g_Npc[i].m_nRegion >= 0;
        walking += g_Npc[i].m_nDoing == do_walk;
        fighting += g_Npc[i].m_nDoing == do_attack;
    }
    // Every character must still be on the map, or the tick measured less.
    state.counters["on_map"] = onMap;
    state.counters["walking"] = walking;
    state.counters["fighting"] = fighting;
    g_Modules = DefaultWorldModules();
}
BENCHMARK(BM_NpcTick)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
