#include "services/UiScriptFunctions.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/KGlobals.h"
#include "app/KScreenShot.h"
#include "app/KState.h"
#include "core/CoreIds.h"
#include "core/iCoreShell.h"
#include "services/KClientCallback.h"
#include "services/KUiContext.h"
#include "services/UiLifeCycle.h"
#include "services/UiScript.h"
#include "services/UiShortcutKeys.h"
#include "services/UiWindowRegistry.h"
#include "ui/KWndRoot.h"

namespace {

bool g_bFreeHandRun = false;
bool g_bDebugOutline = false;

const char* Str(lua_State* L, int index) {
    const char* text = lua_tostring(L, index);
    return text ? text : "";
}

int Int(lua_State* L, int index) {
    const lua_Number value = lua_tonumber(L, index);
    if (!(value > -2147483648.0 && value < 2147483648.0)) return 0;
    return static_cast<int>(value);
}

// --- command table and aliases --------------------------------------------

int LuaAddCommand(lua_State* L) {
    if (lua_gettop(L) < 4) return 0;
    KShortcutCommand record;
    record.uKey = Shortcut_ParseKeyText(Str(L, 1));
    std::snprintf(record.szName, sizeof(record.szName), "%s", Str(L, 2));
    std::snprintf(record.szScript, sizeof(record.szScript), "%s", Str(L, 3));
    record.uMask = static_cast<uint32_t>(Int(L, 4));
    Shortcut_Add(record);
    return 0;
}

int LuaRemoveCommand(lua_State* L) {
    if (lua_gettop(L) != 2) return 0;
    const uint32_t key = Shortcut_ParseKeyText(Str(L, 1));
    if (key) {
        Shortcut_Remove(Shortcut_FindByKeyInContext(key));
        return 0;
    }
    char name[32];
    std::snprintf(name, sizeof(name), "%s", Str(L, 2));
    if (name[0])
        Shortcut_Remove(Shortcut_FindByKeyText(name));
    else
        Shortcut_ClearCommands();
    return 0;
}

int LuaRegisterFunctionAlias(lua_State* L) {
    const int n = lua_gettop(L);
    if (n < 2) return 0;
    const int count = n >= 3 ? Int(L, 3) : 0;
    if (count < 0 || count > 64) return 0;
    std::vector<std::string> defaults;
    for (int i = 4; i <= n; ++i) defaults.emplace_back(Str(L, i));
    defaults.resize(static_cast<size_t>(count));
    Shortcut_RegisterAlias(Str(L, 1), Str(L, 2), count, defaults);
    return 0;
}

int LuaAddBlackList(lua_State* L) {
    const int n = lua_gettop(L);
    if (n < 1 || n > 2) return 0;
    Blacklist_Add(Str(L, 1), n == 2 ? Str(L, 2) : "");
    return 0;
}

int LuaRemoveBlackList(lua_State* L) {
    if (lua_gettop(L) != 1) return 0;
    const char* name = Str(L, 1);
    if (*name)
        Blacklist_Remove(name);
    else
        Blacklist_Clear();
    return 0;
}

int LuaSetPhrase(lua_State* L) {
    if (lua_gettop(L) != 2) return 0;
    const int n = Int(L, 1);
    if (n >= 0 && n < 10) UiWindowCall("KUiEmoteTable", "SetPhrase", n, reinterpret_cast<intptr_t>(Str(L, 2)));
    return 0;
}

// --- windows -----------------------------------------------------------------

void Toggle(const char* window, intptr_t a = 0, intptr_t b = 0) {
    if (UiWindowIsVisible(window))
        UiWindowClose(window, false);
    else
        UiWindowOpen(window, a, b);
}

int LuaOpen(lua_State* L) {
    if (lua_gettop(L) != 1) return 0;
    if (g_UiContext.GetModeMask() & 0x1) return 0;
    const char* name = Str(L, 1);
    struct Entry {
        const char* name;
        const char* window;
        int param;
    };
    static constexpr Entry kToggles[] = {
        {"team", "KUiTeamManage", 0},         {"status", "KUiStatus", 0},        {"Items", "KUiItem", 0},
        {"skills", "KUiFightSkills", 0},      {"friend", "KUiChatCentre", 0},    {"tasknote", "KUiTaskNote", 0},
        {"leftskill", "KUiSkillTree", 1},     {"rightskill", "KUiSkillTree", 0}, {"options", "KUiOptions", 0},
        {"newsmessage", "KUiNewsMessage", 0}, {"newsmessageex", "KUiNewsMessageEx", 0},
        {"battlereport", "KUiBattleReport", 0}, {"help", "KUiGuildManager", 0},
    };
    for (const Entry& entry : kToggles) {
        if (::strcasecmp(name, entry.name) == 0) {
            Toggle(entry.window, entry.param);
            return 0;
        }
    }
    if (::strcasecmp(name, "map") == 0) {
        UiWindowCall("KUiMiniMap", "SwitchMode");
    } else if (::strcasecmp(name, "system") == 0) {
        if (!UiCloseAllWindows(false)) UiWindowOpen("KUiESCDlg");
    } else if (::strcasecmp(name, "ibshop") == 0) {
        if (UiWindowIsVisible("KUiMarket"))
            UiWindowClose("KUiMarket", false);
        else if (g_UiContext.GetModeMask() == 0 && g_pCoreShell)
            g_pCoreShell->DoAction(ACT_OPEN_SHOP, reinterpret_cast<intptr_t>("Hot"), 0);
    }
    return 0;
}

int LuaFocus(lua_State* L) {
    if (lua_gettop(L) == 1 && ::strcasecmp(Str(L, 1), "commandline") == 0)
        UiWindowCall("KUiChatBar", "BeginWhisper", reinterpret_cast<intptr_t>(""));
    return 0;
}

void CyclePkMode() {
    int pair[2] = {0, 0};
    if (!g_pCoreShell || !g_pCoreShell->QueryData(54, reinterpret_cast<intptr_t>(&pair[0]),
                                                  reinterpret_cast<intptr_t>(&pair[1])))
        return;
    int mode = 0, sub = 7;
    if (pair[0] == 0) {
        mode = 1, sub = 1;
    } else if (pair[0] == 1) {
        mode = 1;
        sub = pair[1] == 1 ? 2 : pair[1] == 2 ? 3 : pair[1] == 3 ? 8 : (mode = 3, 4);
    }
    g_pCoreShell->DoAction(ACT_PK_MODE, mode, sub);
}

int LuaSwitch(lua_State* L) {
    if (lua_gettop(L) != 1) return 0;
    const char* name = Str(L, 1);
    if (::strcasecmp(name, "freehandrun") == 0) {
        g_bFreeHandRun = !g_bFreeHandRun;
        return 0;
    }
    if (::strcasecmp(name, "startautoplay") == 0) {
        Toggle("KUiAutoAI");
        return 0;
    }
    if (::strcasecmp(name, "showhidechat") == 0) {
        UiWindowCall("KUiChatBar", "AdjustToScreen");
        return 0;
    }
    if (::strcasecmp(name, "onoffautoai") == 0) {
        UiWindowCall("KUiAutoAI", "ToggleAutoPlay");
        return 0;
    }
    if (::strcasecmp(name, "showplayernumber") == 0) {
        UiWindowCall("KUiGameSpace", "TogglePlayerNumbers");
        return 0;
    }
    if (!g_pCoreShell) return 0;
    if (::strcasecmp(name, "sit") == 0) {
        g_pCoreShell->DoAction(ACT_SWITCH_STANCE, 2, 0);
    } else if (::strcasecmp(name, "horse") == 0) {
        g_pCoreShell->DoAction(ACT_SWITCH_STANCE, 4, 0);
    } else if (::strcasecmp(name, "pk") == 0) {
        CyclePkMode();
    } else {
        static constexpr const char* kShow[] = {"showplayername", "showplayerlife", "showplayermana", "showobjname"};
        for (int i = 0; i < 4; ++i) {
            if (::strcasecmp(name, kShow[i]) == 0) {
                const int now = g_pCoreShell->QueryData(55 + i, 0, 0);
                g_pCoreShell->DoAction(47 + i, 0, now ? 0 : 1);
            }
        }
    }
    return 0;
}

int LuaShortcutSkill(lua_State* L) {
    if (lua_gettop(L) == 1) UiWindowCall("KUiSkillTree", "ShortcutSkill", Int(L, 1));
    return 0;
}

int LuaDirectShortcutSkill(lua_State* L) {
    if (lua_gettop(L) == 1) UiWindowCall("KUiSkillTree", "DirectShortcutSkill", Int(L, 1));
    return 0;
}

int LuaShortcutUseItem(lua_State* L) {
    if (lua_gettop(L) == 1) UiWindowCall("KUiShortcutBar", "UseItem", Int(L, 1));
    return 0;
}

int LuaCreateTeam(lua_State* L) {
    if (lua_gettop(L) == 0 && g_pCoreShell) g_pCoreShell->TeamAction(TACT_CREATE, 0, 0);
    return 0;
}

int LuaPrintScreen(lua_State* L) {
    if (lua_gettop(L) == 0) SaveScreenShot(true, 100);
    return 0;
}

int LuaNothing(lua_State*) { return 0; }

int LuaExitGame(lua_State* L) {
    if (lua_gettop(L) != 0) return 0;
    if (UiWindowIsVisible("KUiESCDlg")) UiWindowClose("KUiESCDlg", false);
    SetState(CLIENT_STATE_SELSVR);
    return 0;
}

int LuaExit(lua_State* L) {
    if (lua_gettop(L) == 0) SetState(CLIENT_STATE_DEAD);
    return 0;
}

int LuaSay(lua_State* L) {
    if (lua_gettop(L) != 2) return 0;
    const char* name = Str(L, 1);
    if (!*name || IsSelfPlayerName(name)) return 0;
    UiWindowCall("KUiChatBar", "Whisper", reinterpret_cast<intptr_t>(name), reinterpret_cast<intptr_t>(Str(L, 2)));
    return 0;
}

int LuaChat(lua_State* L) {
    if (lua_gettop(L) != 2) return 0;
    UiWindowCall("KUiMsgPad", "ChatToChannel", reinterpret_cast<intptr_t>(Str(L, 1)),
                 reinterpret_cast<intptr_t>(Str(L, 2)));
    return 0;
}

int LuaDebug(lua_State* L) {
    if (lua_gettop(L) == 1 && ::strcasecmp(Str(L, 1), "ShowMouseWnd") == 0) {
        g_bDebugOutline = !g_bDebugOutline;
        WndRoot_SetDebugOutline(g_bDebugOutline);
    }
    return 0;
}

int LuaSwitchChannel(lua_State* L) {
    const int n = lua_gettop(L);
    if (n <= 1) UiWindowCall("KUiChatBar", "SwitchChannel", n == 1 ? Int(L, 1) : 0);
    return 0;
}

int LuaMouseMoveTo(lua_State* L) {
    int x = 0, y = 0;
    if (lua_gettop(L) != 1 || !Shortcut_GetMousePos(&x, &y) || !g_pCoreShell) return 0;
    int mode = Int(L, 1);
    mode = mode < 0 ? 0 : mode > 2 ? 2 : mode;
    g_pCoreShell->MoveTo(x, y, mode);
    return 0;
}

// --- add-in side ----------------------------------------------------------------

// The handle argument only has to be a number: a registration always binds
// to the connection whose line makes it.
int LuaRegisterEvent(lua_State* L) {
    if (lua_gettop(L) != 2 || !lua_isnumber(L, 2)) return 0;
    g_UiContext.RegisterEvent(Str(L, 1), UiScript_CurrentAddinConnection());
    return 0;
}

int LuaUnregisterEvent(lua_State* L) {
    if (lua_gettop(L) != 2 || !lua_isnumber(L, 2)) return 0;
    g_UiContext.UnregisterEvent(Str(L, 1), UiScript_CurrentAddinConnection());
    return 0;
}

int LuaSendEvent(lua_State* L) {
    if (lua_gettop(L) != 2) return 0;
    const int type = lua_type(L, 2);
    if (type == LUA_TNUMBER) {
        char text[16];
        std::snprintf(text, sizeof(text), "%d", Int(L, 2));
        g_UiContext.SendEvent(Str(L, 1), text);
    } else if (type == LUA_TSTRING) {
        g_UiContext.SendEvent(Str(L, 1), Str(L, 2));
    }
    return 0;
}

int LuaCreateAddinUnit(lua_State* L) {
    if (lua_gettop(L) == 1)
        UiWindowCall("KUiChatCentre", "CreateUnit", reinterpret_cast<intptr_t>(Str(L, 1)),
                     reinterpret_cast<intptr_t>(&AddinNotifier()));
    return 0;
}

int LuaDeleteAddinUnit(lua_State* L) {
    if (lua_gettop(L) == 1) UiWindowCall("KUiChatCentre", "DeleteUnit", reinterpret_cast<intptr_t>(Str(L, 1)));
    return 0;
}

const TLua_Funcs kFunctions[] = {
    {"Mouse_MoveTo", LuaMouseMoveTo},
    {"AddCommand", LuaAddCommand},
    {"RemoveCommand", LuaRemoveCommand},
    {"Open", LuaOpen},
    {"Focus", LuaFocus},
    {"Switch", LuaSwitch},
    {"ShortcutSkill", LuaShortcutSkill},
    {"DirectShortcutSkill", LuaDirectShortcutSkill},
    {"ShortcutUseItem", LuaShortcutUseItem},
    {"CreateTeam", LuaCreateTeam},
    {"PrintScreen", LuaPrintScreen},
    {"ClearMessage", LuaNothing},
    {"Say", LuaSay},
    {"Chat", LuaChat},
    {"RegisterFunctionAlias", LuaRegisterFunctionAlias},
    {"SetPhrase", LuaSetPhrase},
    {"ExitGame", LuaExitGame},
    {"Exit", LuaExit},
    {"SetChatFontSize", LuaNothing},
    {"AddBlackList", LuaAddBlackList},
    {"RemoveBlackList", LuaRemoveBlackList},
    {"Debug", LuaDebug},
    {"SwitchChannel", LuaSwitchChannel},
    {"RegisterEvent", LuaRegisterEvent},
    {"UnregisterEvent", LuaUnregisterEvent},
    {"SendEvent", LuaSendEvent},
    {"CreateAddinUnit", LuaCreateAddinUnit},
    {"DeleteAddinUnit", LuaDeleteAddinUnit},
    {"AutoReply", LuaNothing},
};

const TLua_Funcs kReplay[] = {
    {"AddCommand", LuaAddCommand},
    {"RegisterFunctionAlias", LuaRegisterFunctionAlias},
    {"SetPhrase", LuaSetPhrase},
    {"AddBlackList", LuaAddBlackList},
};

const TLua_Funcs kAddin[] = {
    {"RegisterEvent", LuaRegisterEvent},     {"UnregisterEvent", LuaUnregisterEvent},
    {"SendEvent", LuaSendEvent},             {"CreateAddinUnit", LuaCreateAddinUnit},
    {"DeleteAddinUnit", LuaDeleteAddinUnit},
};

}  // namespace

const TLua_Funcs* UiScriptFunctions() { return kFunctions; }
int UiScriptFunctionCount() { return static_cast<int>(std::size(kFunctions)); }
const TLua_Funcs* UiReplayFunctions() { return kReplay; }
int UiReplayFunctionCount() { return static_cast<int>(std::size(kReplay)); }
const TLua_Funcs* UiAddinFunctions() { return kAddin; }
int UiAddinFunctionCount() { return static_cast<int>(std::size(kAddin)); }

void UiScript_SetFreeHandRun(bool on) { g_bFreeHandRun = on; }
bool UiScript_GetFreeHandRun() { return g_bFreeHandRun; }
