/*
 * Wires the world's modules and managers together, then starts and stops them. InstallWorld fills
 * g_Modules and the manager table, which the KCoreShell steps then work through. InitGlobalEnv
 * comes first and starts the script manager; StartWorld loads the settings and starts the other
 * managers. Shutting down mirrors this: StopWorld releases those managers, and Cleanup ends the
 * scene and releases the script manager.
 */
#include "core/KWorldStartup.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <cstring>

#include "core/CoreConsole.h"
#include "core/CoreGlobals.h"
#include "core/WorldInstall.h"
#include "core/WorldRegistrations.h"
#include "core/modules/AllModules.h"
#include "assembly/KCoreShell.h"
#include "core/KMiscMgr.h"
#include "core/ManagerTable.h"
#include "core/WorldReset.h"
#include "core/KStringResource.h"
#include "engine/KDebug.h"
#include "engine/KRandom.h"
#include "engine/KSoundCache.h"
#include "engine/KTimer.h"
#include "platform/CRuntime.h"
#include "protocol/Protocol.h"

namespace {

void PrintRule() {
    // 79 signs, a newline and the terminator make up the 81 bytes.
    char line[81];
    std::memset(line, '=', 79);
    line[79] = '\n';
    line[80] = 0;
    g_CoreConsole("%s", line);
}

// Starts one manager of the table, timed; prints its line with `number`.
int StartManager(int slot, int number) {
    IKManager* manager = GetManager(slot);
    KTimer timer;
    timer.Start();
    // A manager that fails to start prints no line and gets no world buffer; the 0 makes the
    // caller give up its own start.
    if (!manager->Init()) return 0;
    manager->SetWorldBuffer(GetWorldBuffer());
    g_CoreConsole("Manager [ %d ] %s Loaded.Used time : %u\n", number, manager->GetName(), timer.GetElapse());
    return 1;
}

}  // namespace

namespace {
bool g_bWorldInstalled = false;

// The world's own core: the shell, the settings, the scripts, the protocol.
void RegisterCore() {
    RegisterWorldReset("sound cache", [] { g_GetSoundCache().Release(); });
    RegisterCoreGlobals();
    RegisterCoreShell();
    RegisterGameSettings();
    RegisterLoadingScreen();
    RegisterScriptFunsFiles();
    RegisterScriptMgr();
    RegisterStringResource();
    RegisterProtocol();
    RegisterS2CDispatch();
    RegisterCoreHandlers();
    RegisterInterfaceHandlers();
}

}  // namespace

// Wires the world at most once; later calls see the flag and do nothing.
void EnsureWorldInstalled() {
    if (!g_bWorldInstalled) InstallWorld();
}

void ResetWorldState() {
    // The first call wires the world first, so that its resets are registered.
    EnsureWorldInstalled();
    // The resets run with the modules a test put in place (a character leaves
    // the test's own map), then start-up's modules come back.
    RunWorldResets();
    InstallWorld();
}

// ResetWorldState runs this again on a wired world, so each Register and Plug call here must bear
// being repeated.
void InstallWorld() {
    // Set before the plugging, so that a call to EnsureWorldInstalled from within it returns at
    // once instead of starting over.
    g_bWorldInstalled = true;
    KWorldModules& modules = g_Modules;
    // The defaults go in first, because the Plug calls below replace entries in this same table;
    // done later, this would wipe them out.
    modules = DefaultWorldModules();
    // Each plug puts its managers back (a test may have lent its own).
    for (int slot = 0; slot < MGR_COUNT; ++slot) PlugManager(slot, nullptr);
    RegisterCore();
    PlugMapAndScene(modules);
    PlugMapView(modules);
    PlugNpcs(modules);
    PlugPlayer(modules);
    PlugInput(modules);
    PlugSkills(modules);
    PlugMusic(modules);
    PlugObjects(modules);
    PlugItems(modules);
    PlugMissiles(modules);
    PlugAutoPath(modules);
    PlugTeam(modules);
    PlugChat(modules);
    PlugRepute(modules);
    PlugGuild(modules);
    PlugTrade(modules);
    PlugPartners(modules);
}

int KCoreShell::InitGlobalEnv() {
    g_FindDebugWindow("#32770", "DebugWin");
    g_GetSoundCache().Init(256);
    // Without the loader nothing further is set up, and the shell reports 0.
    if (!g_Modules.scene->StartLoader()) {
        g_DebugLog("the scene's loader thread did not start");
        return 0;
    }
    g_Modules.scene->InvalidateImages();
    g_Modules.scene->ClearFocus();
    g_MiscMgr.Init();
    std::srand(static_cast<unsigned>(std::time(nullptr)));

    PrintRule();
    g_CoreConsole("MaxSubWorldCount = %d\tMaxPlayerCount = %d\tMaxNpcCount = %d\n", MAX_SUBWORLD, MAX_PLAYER,
                  MAX_NPC);
    g_CoreConsole("MaxItemCount = %d\tMaxObjCount = %d\n", MAX_ITEM, MAX_OBJ);
    g_CoreConsole("MaxPlayerLevel = %d\tMaxNpcLevel = %d\n",
                  g_Modules.player->MaxLevel(), MAX_NPC_LEVEL);
    g_CoreConsole("MaxSkillCount = %d\tMaxSkillLevel = %d\tMaxMissileCount = %d\n", MAX_SKILL, MAX_SKILL_LEVEL,
                  MAX_MISSILE);
    PrintRule();

    S2CSetLateIdsVariable(true);
    g_RandomSeed(g_GetTickCount());
    g_Modules.music->Init();
    g_Modules.autoPlay->LoadConfig(0);
    g_Modules.player->LoadFactionSettings();
    // The shared buffer is cleared before the first manager receives it. Clearing it later would
    // wipe what managers had stored there.
    std::memset(GetWorldBuffer(), 0, WORLD_BUFFER_SIZE);
    return StartManager(MGR_SCRIPT, 0);
}

int KCoreShell::StartWorld() {
    // Missing player or partner settings are only reported; start-up goes on.
    if (!g_Modules.player->LoadSettings()) g_CoreConsole("[ERROR] PlayerSetting Loading Failed!!!!!!\n");
    if (!g_Modules.partners->LoadSettings()) g_CoreConsole("[ERROR] PartnerSetting Loading Failed!!!!!!\n");
    g_Modules.partners->CreatePool(6);
    g_Modules.items->FillMoveTable();
    g_ShowLoadingProgress(10);
    // The table's managers after the script manager, numbered from 0 on the
    // console; together they fill the loading bar from 10 to 90.
    constexpr int kTableManagers = MGR_COUNT - 1;
    for (int i = 0; i < kTableManagers; ++i) {
        // Multiplying before dividing keeps the steps in whole numbers: with 8 managers, i = 3
        // gives 10 + 240 / 8 = 40. The bar stays below 90 until the loop is done.
        g_ShowLoadingProgress(10 + i * 80 / kTableManagers);
        // The first manager that fails ends start-up. Starting at MGR_SCRIPT + 1 for MGR_COUNT - 1
        // managers relies on the script manager having slot 0.
        if (!StartManager(MGR_SCRIPT + 1 + i, i)) return 0;
    }
    g_ShowLoadingProgress(90);
    g_Modules.skills->LoadAttribDescriptions();
    g_OpenStringResource();
    g_Modules.player->InitPlayers();
    g_Modules.player->LoadTitleSettings();
    g_Modules.player->LoadPkParams();

    char stamp[64];
    std::time_t now = std::time(nullptr);
    std::tm local{};
    plat::LocalTime(now, &local);
    std::strftime(stamp, sizeof stamp, "%a %b %e %H:%M:%S %Y", &local);
    g_DebugLog("End of Init, Game Started! %s\n", stamp);
    g_ShowLoadingProgress(100);
    return 1;
}

int KCoreShell::StopWorld() {
    // Released in the reverse of the starting order, so a manager goes before those started ahead
    // of it. The script manager is left for Cleanup.
    for (int slot = MGR_COUNT - 1; slot > MGR_SCRIPT; --slot) GetManager(slot)->Release();
    g_Modules.repute->ClearSettings();
    return 1;
}

int KCoreShell::Cleanup() {
    g_Modules.map->Clear();
    g_Modules.scene->ClearAll();
    g_Modules.scene->InvalidateImages();
    g_Modules.scene->ClearFocus();
    g_Modules.scene->Terminate();
    // Dropped only after the scene has been cleared and terminated, so the scene's shut-down steps
    // still find the pointer in place.
    g_pRepresentShell = nullptr;
    GetManager(MGR_SCRIPT)->Release();
    g_MiscMgr.Release();
    return 1;
}
