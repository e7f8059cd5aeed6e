// Where the walk to a far point plugs into the world: the auto-play module's
// path-finding part (the path map loaded on every new map, the walk stopped
// and stepped), and the scene actions that start a walk.  The auto-play
// behaviour itself keeps the module's do-nothing defaults.
#include <cstdint>

#include "core/CoreIds.h"
#include "core/CoreNotify.h"
#include "core/CoreNotifyHelpers.h"
#include "core/KSysMsg.h"
#include "core/ShellIdHandlers.h"
#include "core/ShellRows.h"
#include "core/WorldInstall.h"
#include "core/WorldReset.h"
#include "core/modules/IAutoPlayModule.h"
#include "player/KAutoPath.h"
#include "map/KPathMap.h"
#include "map/KSubWorld.h"
#include "map/KSubWorldSet.h"
#include "npc/Npc.h"
#include "player/Player.h"

int g_StartAutoPathTo(int x, int y) {
    const int me = g_nClientPlayerNpc;
    if (me <= 0 || me >= MAX_NPC || g_Npc[me].m_nRegion < 0) return 0;
    g_Player[1].m_nTargetObject = 0;
    int px, py;
    g_Npc[me].GetMapPos(&px, &py);
    if (!g_AutoPath.Walk(SubWorld[0].m_SubWorldID, px, py, x, y)) return 0;
    ntf::AutoPath(1, 1);
    return 1;
}

namespace {

const char kNoRoute[] = "T\xE4" "a \xAE\xE9 n\xB5y kh\xABng th\xD3 t\xF9 tim \xAE\xAD\xEAng!";
const char kOtherMap[] = "Kh\xB8" "c b\xB6n \xAE\xE5 kh\xABng th\xD3 t\xF9 t\xD7m \xAE\xAD\xEAng!";

// SACT_AUTO_PATH: a mini-map pixel (16 x 32 units), the flag's.  The walk
// aims at the middle of the pixel, so that it ends in the pixel and the
// position shown is the flag's.
int OnAutoPath(int x, int y) {
    if (g_AutoAi().enabled) g_AutoAi().SetEnabled(0);
    const int64_t mx = int64_t{x} * 16 + 8, my = int64_t{y} * 32 + 16;
    if (mx <= INT32_MAX && my <= INT32_MAX && mx >= INT32_MIN && my >= INT32_MIN &&
        g_StartAutoPathTo(static_cast<int>(mx), static_cast<int>(my))) return 1;
    g_ShowSystemMessage(kNoRoute);
    return 0;
}

// SACT_AUTO_PATH_FAIL: a point in cells of 32 units; x 0 is another map's.
int OnAutoPathTo(int x, int y) {
    if (x == 0) {
        g_ShowSystemMessage(kOtherMap);
        return 0;
    }
    const int64_t mx = int64_t{x} * 32, my = int64_t{y} * 32;
    if (mx <= INT32_MAX && my <= INT32_MAX && mx >= INT32_MIN && my >= INT32_MIN &&
        g_StartAutoPathTo(static_cast<int>(mx), static_cast<int>(my))) {
        ntf::MapFlag(static_cast<int>(mx), static_cast<int>(my));
        return 1;
    }
    g_ShowSystemMessage(kNoRoute);
    return 0;
}


class KAutoPathModule final : public IAutoPlayModule {
public:
    void LoadConfig(int runtimeOnly) override { g_AutoAi().LoadConfig(runtimeOnly); }
    int Pulse() override { return g_AutoAi().Pulse(); }
    int UpdateFollow() override { return g_AutoAi().UpdateFollow(); }
    int UpdateFight() override { return g_AutoAi().UpdateFight(); }
    void AssignPartnerPickup(KNpc& partner, int everyTick) override {
        g_AutoAi().AssignPartnerPickup(partner, everyTick);
    }
    void NoteDroppedItem(uint32_t serverId) override { g_AutoAi().PushRecentId(serverId); }
    void RecordTargetPosition(int npc) override { g_AutoAi().NoteAttack(npc); }
    void OnHandSkillChanged() override { g_AutoAi().UseFightSkill(); }
    void PlayerTick() override { g_AutoAi().PlayerTick(); }
    void OnMapEntered(int mapId) override {
        g_AutoPath.Stop();
        g_PathMap.Load(mapId);
    }
    int GetAutoAiOption(int option) override { return g_AutoAi().GetOption(option); }
    int SetAutoAiOption(int option, int first, int value) override {
        return g_AutoAi().SetOption(option, first, value);
    }
    int SetAutoFollowName(const char* name) override {
        g_AutoAi().SetFollowName(name);
        return 0;
    }
    int GetAutoFollowName(char* buffer, int size) override { return g_AutoAi().GetFollowName(buffer, size); }
    int SetAutoMoveTarget(const KAutoMoveTarget* target) override {
        if (target) g_AutoAi().moveTarget = *target;
        return 0;
    }
    int SetAutoMovePoint(int index, int x, int y) override {
        g_AutoAi().SetMovePoint(index, x, y);
        return 0;
    }
    int GetAutoMoveTarget(KAutoMoveTarget* target) override {
        if (!target) return 0;
        *target = g_AutoAi().moveTarget;
        return 1;
    }
    int SetAutoRoute(const KAutoRoute* route) override {
        g_AutoAi().SetRoute(route);
        return 0;
    }
    // A manual move or sitting down also ends the route over several maps.
    // Without a walk there is nothing to end or to tell.
    int StopAutoPath() override {
        if (g_AutoPath.IsActive()) g_AutoPath.Stop();
        g_AutoAi().StartAutoPath(0);
        return 1;
    }
    // The walk steps on every frame whose number is not a multiple of 18.
    void StepAutoPath() override {
        if (!g_AutoPath.IsActive() || g_SubWorldSet.m_nLoopRate % 18 == 0) return;
        const int me = g_nClientPlayerNpc;
        if (me <= 0 || me >= MAX_NPC) return;
        int x, y;
        g_Npc[me].GetMapPos(&x, &y);
        g_AutoPath.Step(SubWorld[0].m_SubWorldID, x, y);
    }
};

KAutoPathModule g_AutoPathModule;

}  // namespace

void RegisterAutoPathShellRows() {
    RegisterShellRow<ShellRow::Scene::AutoPath, OnAutoPath>();
    RegisterShellRow<ShellRow::Scene::AutoPathFail, OnAutoPathTo>();
}

void PlugAutoPath(KWorldModules& modules) {
    modules.autoPlay = &g_AutoPathModule;
    RegisterAutoPathShellRows();
    RegisterWorldReset("path map", [] {
        g_PathMap.Unload();
        g_AutoPath.Reset();
    });
}
