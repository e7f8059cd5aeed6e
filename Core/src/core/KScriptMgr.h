// The world's script manager (manager 0): every script named in
// "\script\script.pak.txt", compiled from the package files only, each
// seeing MODULE_GAMECLIENT = 1 and the client script functions before its
// own code runs.  Callers run a script function through KScriptEnvGuard.
#pragma once

#include <cstdint>

#include "core/IKManager.h"
#include "engine/KLuaScript.h"
#include "engine/KQzScriptSet.h"

class KScriptMgr final : public IKManager {
public:
    const char* GetName() override { return "Script"; }
    // 0 only when the script set cannot be initialised.
    int Init() override;
    int Release() override;
    int Reserved3() override { return 0; }

    KLuaScript* GetScript(uint32_t id);
    KLuaScript* GetScriptByName(const char* path);
    int LuaInclude(lua_State* state, const char* path);
    int ReloadScript(const char* path, lua_State* state);
    KQzScriptSet& GetScriptSet() { return m_ScriptSet; }

    uint32_t m_dwPlayerScriptId = 0;     // "\script\player\player.lua"
    uint32_t m_dwItemGenScriptId = 0;    // "\script\item\function\generator.lua"
    uint32_t m_dwEnchantScriptId = 0;    // "\script\fightskill\enchantskill.lua"
    uint32_t m_dwAutoSkillScriptId = 0;  // "\script\fightskill\autoskill.lua"

private:
    KQzScriptSet m_ScriptSet;
};

extern KScriptMgr g_ScriptMgr;

// The list of scripts that the manager loads.
constexpr const char* SCRIPT_LIST_FILE = "\\script\\script.pak.txt";

// Called for every script before it runs: publishes MODULE_GAMECLIENT = 1 and
// registers the client script functions; 1, or 0 without a script or name.
int g_ScriptPreLoad(KLuaScript* script, const char* name);

// The client script functions every world script receives.  Modules add
// theirs at static initialisation:
//     namespace { const ClientScriptFunctions kFuns(kMyFuns); }
void RegisterClientScriptFunctions(const TLua_Funcs* table, int count);
int ClientScriptFunctionCount();
struct ClientScriptFunctions {
    template <int N>
    explicit ClientScriptFunctions(const TLua_Funcs (&table)[N]) {
        RegisterClientScriptFunctions(table, N);
    }
};

// Publishes the world context of a script call as script globals and
// restores the script's stack top when it ends.
class KScriptEnvGuard {
public:
    explicit KScriptEnvGuard(KLuaScript* script);
    ~KScriptEnvGuard() = default;
    KScriptEnvGuard(const KScriptEnvGuard&) = delete;
    KScriptEnvGuard& operator=(const KScriptEnvGuard&) = delete;

    // PlayerIndex, then the sub-world of the player's NPC (as SetSubWorld).
    void SetPlayerIndex(int playerIndex);
    // SubWorld and SubWorldID for an index of 0 or more; nothing for a
    // negative index.
    void SetSubWorld(int subWorldIndex);
    // ItemIndex.
    void SetItemIndex(int itemIndex);

private:
    void Publish(const char* name, int value);
    KLuaScript* m_pScript;
    KScriptSafeCall m_SafeCall;
};
