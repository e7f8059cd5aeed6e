/*
 * Loads the world's scripts into one set and prepares the globals they see. Function tables
 * registered by other modules gather in a shared list, which g_ScriptPreLoad hands to a script as
 * the set loads it, so tables have to be registered before Init. After that, scripts are found by
 * id or path, and a caller publishes player, item and sub-world through KScriptEnvGuard before
 * running a script function.
 */
#include "core/KScriptMgr.h"

#include <vector>

#include "core/WorldRegistrations.h"
#include "core/modules/IMapModule.h"
#include "core/modules/IPlayerModule.h"
#include "core/ManagerTable.h"
#include "core/WorldReset.h"
#include "engine/KDebug.h"
#include "engine/KFilePath.h"

KScriptMgr g_ScriptMgr;

namespace {

// The list is a local static so that it exists at its first use, even when another file's static
// initialiser registers a table before this file's globals are built.
std::vector<TLua_Funcs>& ClientFunctions() {
    static std::vector<TLua_Funcs> funcs;
    return funcs;
}

constexpr unsigned kScriptCapacity = 1000;

}  // namespace

void RegisterClientScriptFunctions(const TLua_Funcs* table, int count) {
    if (!table) return;
    for (int i = 0; i < count; ++i)
        if (table[i].name && table[i].func) ClientFunctions().push_back(table[i]);
}

int ClientScriptFunctionCount() { return static_cast<int>(ClientFunctions().size()); }

int g_ScriptPreLoad(KLuaScript* script, const char* name) {
    if (!script || !name || !*name) return 0;
    script->PushNumber(1);
    script->SetGlobalName("MODULE_GAMECLIENT");
    const std::vector<TLua_Funcs>& funcs = ClientFunctions();
    if (!funcs.empty()) script->RegisterFunctions(funcs.data(), static_cast<int>(funcs.size()));
    return 1;
}

int KScriptMgr::Init() {
    m_ScriptSet.Release();
    if (!m_ScriptSet.Init(kScriptCapacity)) return 0;
    // The callback has to be set before the loading call below, otherwise the scripts would start
    // without MODULE_GAMECLIENT and the client functions.
    m_ScriptSet.SetPreLoadCallBack(g_ScriptPreLoad);
    // World scripts come from the package files only.
    m_ScriptSet.SetCanUseUnpackFile(0);
    m_ScriptSet.LoadScriptInPackPartnerFile(SCRIPT_LIST_FILE);

    // The ids are computed from the path text and set even when a script failed to load; failures
    // are only logged, and Init still returns 1.
    m_dwPlayerScriptId = g_FileName2Id("\\script\\player\\player.lua");
    m_dwItemGenScriptId = g_FileName2Id("\\script\\item\\function\\generator.lua");
    m_dwEnchantScriptId = g_FileName2Id("\\script\\fightskill\\enchantskill.lua");
    m_dwAutoSkillScriptId = g_FileName2Id("\\script\\fightskill\\autoskill.lua");

    g_DebugLog("Script Loaded: Total[%d] Failed[%d]\n", static_cast<int>(m_ScriptSet.GetScriptCount()),
               static_cast<int>(m_ScriptSet.GetFailedScriptCount()));
    return 1;
}

int KScriptMgr::Release() {
    m_ScriptSet.Release();
    return 1;
}

KLuaScript* KScriptMgr::GetScript(uint32_t id) { return m_ScriptSet.GetScript(id); }

KLuaScript* KScriptMgr::GetScriptByName(const char* path) {
    return path ? m_ScriptSet.GetScript(path) : nullptr;
}

int KScriptMgr::LuaInclude(lua_State* state, const char* path) {
    if (!state || !path) return 0;
    return m_ScriptSet.LuaInclude(state, path);
}

int KScriptMgr::ReloadScript(const char* path, lua_State* state) {
    if (!path) return 0;
    return m_ScriptSet.ReloadScript(path, state);
}

KScriptEnvGuard::KScriptEnvGuard(KLuaScript* script) : m_pScript(script), m_SafeCall(script) {}

void KScriptEnvGuard::Publish(const char* name, int value) {
    if (!m_pScript) return;
    m_pScript->PushNumber(value);
    m_pScript->SetGlobalName(name);
}

void KScriptEnvGuard::SetPlayerIndex(int playerIndex) {
    Publish("PlayerIndex", playerIndex);
    const int subWorld = g_Modules.player->SubWorldIndex(playerIndex);
    SetSubWorld(subWorld);
}

void KScriptEnvGuard::SetSubWorld(int subWorldIndex) {
    // A negative index leaves SubWorld and SubWorldID as they were, so values from an earlier call
    // can remain.
    if (subWorldIndex < 0) return;
    Publish("SubWorld", subWorldIndex);
    Publish("SubWorldID", g_Modules.map->SubWorldMapId(subWorldIndex));
}

void KScriptEnvGuard::SetItemIndex(int itemIndex) { Publish("ItemIndex", itemIndex); }

void RegisterScriptMgr() {
    PlugManager(MGR_SCRIPT, &g_ScriptMgr);
    RegisterWorldReset("script manager", [] { g_ScriptMgr.Release(); });
}
