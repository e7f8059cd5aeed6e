/*
 * Implements the functions that script lines can call, and groups them in three tables for the
 * three script environments, which read them through the pointer and count getters at the end. A
 * handler reads its arguments from the Lua stack with Str and Int, checks their number, then acts
 * through the shortcut table, a window operation (UiCall), the core (App().Core()) or the program
 * window. A wrong argument count or an absent core generally makes the call do nothing rather than
 * raise a script error. Handlers for mouse actions work only while a mouse hot key runs, since
 * they take the cursor from Shortcut_GetMousePos. Apart from two on/off flags, the handlers keep
 * no state of their own here.
 */
#include "services/UiScriptFunctions.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "context/KSaveReport.h"
#include "context/KAppContext.h"
#include "net/KLogin.h"
#include "context/KScreenShot.h"
#include "context/KState.h"
#include "context/KUiHooks.h"
#include "engine/KFile.h"
#include "engine/KHeld.h"
#include "engine/KIniFile.h"
#include "core/CoreCalls.h"
#include "core/CoreIds.h"
#include "core/CoreRecords.h"
#include "core/iCoreShell.h"
#include "engine/KFilePath.h"
#include "platform/CRuntime.h"
#include "platform/Win32Defs.h"
#include "context/KAppContext.h"
#include "services/KClientCallback.h"
#include "services/KUiContext.h"
#include "services/UiLifeCycle.h"
#include "services/UiObjectCells.h"
#include "services/UiScript.h"
#include "services/UiShortcutKeys.h"
#include "services/UiWindowRegistry.h"
#include "ui/KWndRoot.h"

namespace {

// Flipped by Switch("freehandrun") and shared with the rest of the client through the setter and
// getter at the end.
bool g_bFreeHandRun = false;
// The last value handed to WndRoot_SetDebugOutline from here; kept so that each
// Debug("ShowMouseWnd") call can pass the opposite one.
bool g_bDebugOutline = false;

// Gives "" where Lua has no text to give: a missing argument, nil, a boolean, a table. A number is
// turned into a string in place on the stack, so lua_type must be read before this call if the
// original type matters. The pointer belongs to Lua and holds only while the value stays on the
// stack.
const char* Str(lua_State* L, int index) {
    const char* text = lua_tostring(L, index);
    return text ? text : "";
}

// The test is written as a negated range so that NaN, which fails every comparison, gives 0 as
// well. In range, the fraction is cut toward zero: 2.9 gives 2 and -2.9 gives -2. 2147483648 and
// -2147483648 are both outside and give 0; casting a value beyond the int range would be
// undefined. An argument that is no number also reads as 0.
int Int(lua_State* L, int index) {
    const lua_Number value = lua_tonumber(L, index);
    if (!(value > -2147483648.0 && value < 2147483648.0)) return 0;
    return static_cast<int>(value);
}

// --- command table and aliases --------------------------------------------

int LuaAddCommand(lua_State* L) {
    // Extra arguments are tolerated here, where handlers such as RemoveCommand want an exact
    // number.
    if (lua_gettop(L) < 4) return 0;
    // Charged before any work, so a line that cannot pay for the search ends with the table
    // unchanged.
    UiScript_Charge(L, Shortcut_GetCount());  // the table is searched
    KShortcutCommand record;
    record.uKey = Shortcut_ParseKeyText(Str(L, 1));
    // The name and the script are cut to what the record holds, 31 and 127 characters.
    std::snprintf(record.szName, sizeof(record.szName), "%s", Str(L, 2));
    std::snprintf(record.szScript, sizeof(record.szScript), "%s", Str(L, 3));
    record.uMask = static_cast<uint32_t>(Int(L, 4));
    // The result is dropped: a script is not told when the record is refused or the table is full.
    Shortcut_Add(record);
    return 0;
}

// Removes by key when the first argument parses to one, and looks at the name only otherwise. With
// neither a key nor a name, as in RemoveCommand("", ""), the whole command table is cleared.
int LuaRemoveCommand(lua_State* L) {
    if (lua_gettop(L) != 2) return 0;
    UiScript_Charge(L, Shortcut_GetCount());
    const uint32_t key = Shortcut_ParseKeyText(Str(L, 1));
    if (key) {
        Shortcut_Remove(Shortcut_FindByKeyInContext(key));
        return 0;
    }
    // Same size as KShortcutCommand::szName, so a long name is cut to the same 31 characters that
    // AddCommand stored and still matches.
    char name[32];
    std::snprintf(name, sizeof(name), "%s", Str(L, 2));
    if (name[0])
        Shortcut_Remove(Shortcut_FindByKeyText(name));
    else
        Shortcut_ClearCommands();
    return 0;
}

// Arguments are the alias, the function, an optional parameter count and then the default values.
// The defaults are fitted to the count: with a count of 2 and the single default "a" the list
// becomes {"a", ""}, and with a count of 1 and the defaults "a", "b" only "a" is kept.
int LuaRegisterFunctionAlias(lua_State* L) {
    const int n = lua_gettop(L);
    if (n < 2) return 0;
    const int count = n >= 3 ? Int(L, 3) : 0;
    // Must come before the resize below: a negative count cast to size_t would ask for an enormous
    // vector.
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

// An empty name clears the whole list, so the call needs its one argument even then; without one
// nothing happens.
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
    // Phrase slots run from 0 to 9; other numbers are ignored.
    const int n = Int(L, 1);
    if (n >= 0 && n < 10) UiCall<UIOP(KUiEmoteTable, SetPhrase)>(n, Str(L, 2));
    return 0;
}

// --- windows -----------------------------------------------------------------

// A window the scripts toggle by name: hidden when it shows, else opened
// with the parameters given.
template <UiWindowId window, auto... params>
void Toggle() {
    if (UiWindowIsVisible(window))
        UiWindowClose(window, false);
    else
        UiOpen<window>(params...);
}

// Looks the name up, without regard to case, first among the plain toggles and then among the
// names that need their own handling. An unknown name does nothing.
int LuaOpen(lua_State* L) {
    if (lua_gettop(L) != 1) return 0;
    // While bit 0x1 of the mode mask is set no window is opened, and none is closed, through this
    // call.
    if (App().UiContext().GetModeMask() & 0x1) return 0;
    const char* name = Str(L, 1);
    struct Entry {
        const char* name;
        void (*toggle)();
    };
    // Each row holds its own instance of Toggle with the window and its opening parameters fixed
    // at compile time, so all rows share one plain function type. A window that needs anything
    // other than show or hide gets a branch after the loop instead.
    static constexpr Entry kToggles[] = {
        {"team", &Toggle<UiWindowId::KUiTeamManage, true>},
        {"status", &Toggle<UiWindowId::KUiStatus>},
        {"Items", &Toggle<UiWindowId::KUiItem>},
        {"skills", &Toggle<UiWindowId::KUiFightSkills>},
        {"friend", &Toggle<UiWindowId::KUiChatCentre, true>},  // shown, not only created
        {"tasknote", &Toggle<UiWindowId::KUiTaskNote>},
        {"leftskill", &Toggle<UiWindowId::KUiSkillTree, true, true>},
        {"rightskill", &Toggle<UiWindowId::KUiSkillTree, false, true>},
        {"options", &Toggle<UiWindowId::KUiOptions, true>},
        {"newsmessage", &Toggle<UiWindowId::KUiNewsMessage>},
        {"newsmessageex", &Toggle<UiWindowId::KUiNewsMessageEx>},
        {"battlereport", &Toggle<UiWindowId::KUiBattleReport, true>},
        {"help", &Toggle<UiWindowId::KUiGuildManager>},
        {"helpindex", &Toggle<UiWindowId::KUiHelper2>},
    };
    for (const Entry& entry : kToggles) {
        if (plat::CompareNoCase(name, entry.name) == 0) {
            entry.toggle();
            return 0;
        }
    }
    if (plat::CompareNoCase(name, "chatstatus") == 0) {
        // Closing the chat status panel destroys it, as its close button does.
        if (UiWindowIsVisible(UiWindowId::KUiChatStatus)) UiWindowClose(UiWindowId::KUiChatStatus, true);
        else UiOpen<UiWindowId::KUiChatStatus>();
    } else if (plat::CompareNoCase(name, "map") == 0) {
        UiCall<UIOP(KUiMiniMap, SwitchMode)>();
    } else if (plat::CompareNoCase(name, "system") == 0) {
        // The escape menu opens only when UiCloseAllWindows gives false, so one press closes
        // windows or opens the menu, not both.
        if (!UiCloseAllWindows(false)) UiOpen<UiWindowId::KUiESCDlg>();
    } else if (plat::CompareNoCase(name, "escape") == 0) {
        // One window at a time, the topmost first; then the escape menu.
        if (!UiCloseTopWindow()) UiOpen<UiWindowId::KUiESCDlg>();
    } else if (plat::CompareNoCase(name, "ibshop") == 0) {
        // Closing the shop needs only the bit test at the top, but opening it needs the whole mode
        // mask to be 0 and a core to ask.
        if (UiWindowIsVisible(UiWindowId::KUiMarket))
            UiWindowClose(UiWindowId::KUiMarket, false);
        else if (App().UiContext().GetModeMask() == 0 && App().HasCore())
            CoreAction::OpenShop(App().Core(), "Hot", 0);
    }
    return 0;
}

int LuaFocus(lua_State* L) {
    if (lua_gettop(L) == 1 && plat::CompareNoCase(Str(L, 1), "commandline") == 0)
        UiCall<UIOP(KUiChatBar, BeginWhisper)>("", 1);
    return 0;
}

// Asks the core for the current pair and sets the next one. Provided the core reports back the
// pair it was given, repeated calls go from 0 to 1/1, 1/2, 1/3, 1/8, 3/4 and then 0/7, where the
// round starts again.
void CyclePkMode() {
    int pair[2] = {0, 0};
    if (!App().HasCore() || !CoreQuery::PlayerPair54(App().Core(), &pair[0], &pair[1])) return;
    // The values for a first number that is neither 0 nor 1, such as the 3 set at the end of the
    // round: they lead back to 0/7.
    int mode = 0, sub = 7;
    if (pair[0] == 0) {
        mode = 1;
        sub = 1;
    } else if (pair[0] == 1) {
        switch (pair[1]) {
            case 1: mode = 1; sub = 2; break;
            case 2: mode = 1; sub = 3; break;
            case 3: mode = 1; sub = 8; break;
            // Reached from 1/8, and from any other second number that the cases above do not name.
            default: mode = 3; sub = 4; break;
        }
    }
    CoreAction::PkMode(App().Core(), mode, sub);
}

// The names are tried in two groups. Those above the HasCore test touch only the flag or a window
// and so work without a core; those below it need one. A new name that calls the core belongs
// below the test.
int LuaSwitch(lua_State* L) {
    if (lua_gettop(L) != 1) return 0;
    const char* name = Str(L, 1);
    if (plat::CompareNoCase(name, "freehandrun") == 0) {
        g_bFreeHandRun = !g_bFreeHandRun;
        return 0;
    }
    if (plat::CompareNoCase(name, "startautoplay") == 0) {
        Toggle<UiWindowId::KUiAutoAI, true>();
        return 0;
    }
    if (plat::CompareNoCase(name, "showhidechat") == 0) {
        UiCall<UIOP(KUiChatBar, AdjustToScreen)>();
        return 0;
    }
    if (plat::CompareNoCase(name, "onoffautoai") == 0) {
        UiCall<UIOP(KUiAutoAI, ToggleAutoPlay)>();
        return 0;
    }
    if (plat::CompareNoCase(name, "showplayernumber") == 0) {
        UiCall<UIOP(KUiToolsControlBar, TogglePlayerNumbers)>();
        return 0;
    }
    if (!App().HasCore()) return 0;
    if (plat::CompareNoCase(name, "sit") == 0) {
        CoreAction::SwitchStance(App().Core(), 2, 0);
    } else if (plat::CompareNoCase(name, "horse") == 0) {
        CoreAction::SwitchStance(App().Core(), 4, 0);
    } else if (plat::CompareNoCase(name, "pk") == 0) {
        CyclePkMode();
    } else {
        // Each switch: the name scripts give it, the query of its state and
        // the action that sets it.
        struct ShowSwitch {
            const char* name;
            int (*query)(iCoreShell&, int, int);
            int (*set)(iCoreShell&, int, int);
        };
        static constexpr ShowSwitch kShow[] = {
            {"showplayername", &CoreQuery::ShowNpcNames, &CoreAction::ShowNpcNames},
            {"showplayerlife", &CoreQuery::ShowLifeBars, &CoreAction::ShowLifeBars},
            {"showplayermana", &CoreQuery::NpcDisplayFlag, &CoreAction::NpcDisplayFlag},
            {"showobjname", &CoreQuery::ShowObjNames, &CoreAction::ShowObjNames},
        };
        // The loop has no early exit; the names differ, so at most one row acts.
        for (const ShowSwitch& show : kShow) {
            if (plat::CompareNoCase(name, show.name) == 0) {
                // The state is asked from the core at each call and its opposite is set, so no
                // copy is kept here that could fall out of step.
                const int now = show.query(App().Core(), 0, 0);
                show.set(App().Core(), 0, now ? 0 : 1);
            }
        }
    }
    return 0;
}

int LuaShortcutSkill(lua_State* L) {
    if (lua_gettop(L) == 1) UiCall<UIOP(KUiSkillTree, ShortcutSkill)>(Int(L, 1));
    return 0;
}

int LuaDirectShortcutSkill(lua_State* L) {
    if (lua_gettop(L) == 1) UiCall<UIOP(KUiSkillTree, DirectShortcutSkill)>(Int(L, 1));
    return 0;
}

int LuaShortcutUseItem(lua_State* L) {
    if (lua_gettop(L) == 1) UiCall<UIOP(KUiShortcutBar, UseItem)>(Int(L, 1));
    return 0;
}

int LuaCreateTeam(lua_State* L) {
    if (lua_gettop(L) == 0 && App().HasCore()) CoreTeam::Create(App().Core(), 0, 0);
    return 0;
}

int LuaPrintScreen(lua_State* L) {
    if (lua_gettop(L) == 0) SaveScreenShot(true, 100);
    return 0;
}

// Stands behind ClearMessage, SetChatFontSize and AutoReply. The names stay defined, so a script
// that calls them carries on; calling an undefined name would end the line with an error.
int LuaNothing(lua_State*) { return 0; }

// Goes to the CLIENT_STATE_SELSVR state, hiding the escape menu first if it shows. LuaExit goes to
// CLIENT_STATE_DEAD instead.
int LuaExitGame(lua_State* L) {
    if (lua_gettop(L) != 0) return 0;
    if (UiWindowIsVisible(UiWindowId::KUiESCDlg)) UiWindowClose(UiWindowId::KUiESCDlg, false);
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
    // An empty name or the player's own name is dropped before the chat bar sees it.
    if (!*name || IsSelfPlayerName(name)) return 0;
    UiCall<UIOP(KUiChatBar, Whisper)>(name, Str(L, 2));
    return 0;
}

int LuaChat(lua_State* L) {
    if (lua_gettop(L) != 2) return 0;
    UiCall<UIOP(KUiMsgPad, ChatToChannel)>(Str(L, 1), Str(L, 2));
    return 0;
}

int LuaDebug(lua_State* L) {
    if (lua_gettop(L) == 1 && plat::CompareNoCase(Str(L, 1), "ShowMouseWnd") == 0) {
        g_bDebugOutline = !g_bDebugOutline;
        WndRoot_SetDebugOutline(g_bDebugOutline);
    }
    return 0;
}

int LuaSwitchChannel(lua_State* L) {
    const int n = lua_gettop(L);
    // Without an argument, channel 0 is passed.
    if (n <= 1) UiCall<UIOP(KUiChatBar, SwitchChannel)>(n == 1 ? Int(L, 1) : 0);
    return 0;
}

// Does nothing when called from a slash command or a script file, since Shortcut_GetMousePos gives
// a position only inside a mouse hot key.
int LuaMouseMoveTo(lua_State* L) {
    int x = 0, y = 0;
    if (lua_gettop(L) != 1 || !Shortcut_GetMousePos(&x, &y) || !App().HasCore()) return 0;
    int mode = Int(L, 1);
    mode = mode < 0 ? 0 : mode > 2 ? 2 : mode;
    App().Core().MoveTo(x, y, mode);
    return 0;
}

int Limit(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

// MoveTo (direction, mode): one step of the client character in a direction,
// walking or running (mode 0 follows the run switch).  Key scripts name it
// MoveTo, the world library WalkInDirection; both names reach this.
int LuaMoveTo(lua_State* L) {
    // Values out of range are held at the nearest end, not wrapped round: direction 64 becomes 63
    // and -1 becomes 0.
    if (lua_gettop(L) == 2 && App().HasCore()) App().Core().WalkInDirection(Limit(Int(L, 1), 0, 63), Limit(Int(L, 2), 0, 2));
    return 0;
}

// TurnTo (turn): turns the standing client character 8 directions back (0),
// forward (1) or around (2); also reached as TurnCharacter.  Nothing is
// passed back.
int LuaTurnTo(lua_State* L) {
    if (lua_gettop(L) == 1 && App().HasCore()) App().Core().TurnCharacter(Limit(Int(L, 1), 0, 2));
    return 0;
}

// --- the player under the cursor and named players ----------------------------

// Player commands of the world view's player menu.
enum {
    PLAYER_CMD_WHISPER = 0,
    PLAYER_CMD_FRIEND = 1,
    PLAYER_CMD_TRADE = 2,
    PLAYER_CMD_JOIN_TEAM = 4,
    PLAYER_CMD_INVITE_TEAM = 5,
    PLAYER_CMD_FOLLOW = 6,
    PLAYER_CMD_REVENGE = 7,
    PLAYER_CMD_VIEW_ITEM = 8,
    PLAYER_CMD_BLACKLIST = 10,
};

// Fills the reference and gives true only for something of kind 1 under the cursor; other kinds
// count as no player. On false the caller must not use the reference.
bool PlayerUnderCursor(KUiPlayerRef* player) {
    int x = 0, y = 0;
    if (!App().HasCore() || !Shortcut_GetMousePos(&x, &y)) return false;
    int kind = -1;
    return App().Core().FindNpcAtPoint(x, y, 13, 0, player, &kind, 0) && kind == 1;
}

void PlayerCommand(int command, const KUiPlayerRef& player) {
    UiCall<UIOP(KUiGameSpace, OnPlayerMenuCommand)>(command, &player);
}

// The command is a template parameter because the function table takes plain function pointers
// with no data beside them; each Mouse_ name in the table gets its own instance.
template <int Command>
int LuaMouseCommand(lua_State* L) {
    KUiPlayerRef player{};
    if (lua_gettop(L) == 0 && PlayerUnderCursor(&player)) PlayerCommand(Command, player);
    return 0;
}

int LuaMouseMenu(lua_State* L) {
    KUiPlayerRef player{};
    if (lua_gettop(L) == 0 && PlayerUnderCursor(&player))
        UiCall<UIOP(KUiGameSpace, PopupPlayerMenu)>(&player);
    return 0;
}

int LuaMouseEmoteMenu(lua_State* L) {
    KUiPlayerRef player{};
    if (lua_gettop(L) == 0 && PlayerUnderCursor(&player))
        UiCall<UIOP(KUiGameSpace, PopupEmoteMenu)>(&player);
    return 0;
}

// The counterpart of LuaMouseCommand for a player given by name. The core has to find the name and
// report kind 1, so a player it does not know about is silently skipped.
template <int Command>
int LuaNamedCommand(lua_State* L) {
    if (lua_gettop(L) != 1 || !App().HasCore()) return 0;
    const char* name = Str(L, 1);
    if (!*name) return 0;
    KUiPlayerRef player{};
    int kind = -1;
    if (App().Core().FindNpcByName(name, &player, &kind) && kind == 1) PlayerCommand(Command, player);
    return 0;
}

// Unlike LuaNamedCommand this makes no lookup: the reference carries only the name, cut to the
// field's size, and zeros elsewhere. The command therefore also goes out for a player the core
// cannot find.
int LuaMakeFriend(lua_State* L) {
    if (lua_gettop(L) != 1 || !App().HasCore()) return 0;
    KUiPlayerRef player{};
    std::snprintf(player.szName, sizeof(player.szName), "%s", Str(L, 1));
    if (player.szName[0]) PlayerCommand(PLAYER_CMD_FRIEND, player);
    return 0;
}

// --- window placement ---------------------------------------------------------

// The windows a script may place, by the names scripts give them.
struct PlacedWindowOps {
    const char* name;
    UiWindowId window;
    int (*setPosition)(int, int);
    int (*setSize)(int, int);
    int (*show)();
    int (*hide)();
};
// Builds a row from a single class name, so that the id and the four operations cannot come from
// different windows.
#define UI_PLACED(name, W)                                                                          \
    {name, UiWindowId::W, &UiCall<UIOP(W, SetPosition)>, &UiCall<UIOP(W, SetSize)>, &UiCall<UIOP(W, Show)>, \
     &UiCall<UIOP(W, Hide)>}
constexpr PlacedWindowOps kPlacedWindows[] = {
    UI_PLACED("map", KUiMiniMap),
    UI_PLACED("statustool", KUiHeaderControlBar),
    UI_PLACED("normaltool", KUiToolsControlBar),
    UI_PLACED("chatroom", KUiMsgPad),
};
#undef UI_PLACED

// The placed window of that name when it exists, or null.
const PlacedWindowOps* PlacedWindow(const char* name) {
    // The first row with the name decides: if its window does not exist the answer is null.
    // Callers can thus use the operations of any row they get without a further check.
    for (const PlacedWindowOps& placed : kPlacedWindows)
        if (plat::CompareNoCase(name, placed.name) == 0) return UiWindowExists(placed.window) ? &placed : nullptr;
    return nullptr;
}

int LuaMoveWindow(lua_State* L) {
    if (lua_gettop(L) != 3) return 0;
    if (const PlacedWindowOps* placed = PlacedWindow(Str(L, 1)))
        placed->setPosition(Int(L, 2), Int(L, 3));
    return 0;
}

int LuaSizeWindow(lua_State* L) {
    if (lua_gettop(L) != 3) return 0;
    if (const PlacedWindowOps* placed = PlacedWindow(Str(L, 1))) placed->setSize(Int(L, 2), Int(L, 3));
    return 0;
}

int LuaShowWindow(lua_State* L) {
    if (lua_gettop(L) != 2) return 0;
    // Any number other than 0 shows the window; 0, or an argument that is no number, hides it.
    if (const PlacedWindowOps* placed = PlacedWindow(Str(L, 1))) (Int(L, 2) ? placed->show : placed->hide)();
    return 0;
}

// A leading "$\" stands for the game's root folder: with the root C:\Game, "$\shots" becomes
// C:\Game\shots. Other paths are passed on as they are.
int LuaSetScreenShotFolder(lua_State* L) {
    if (lua_gettop(L) != 1) return 0;
    const std::string path = Str(L, 1);
    if (path.compare(0, 2, "$\\") == 0) {
        char root[260] = {};
        g_GetRootPath(root, sizeof(root));
        SetScreenShotPath((std::string(root) + "\\" + path.substr(2)).c_str());
    } else {
        SetScreenShotPath(path.c_str());
    }
    return 0;
}

int LuaSayPhrase(lua_State* L) {
    if (lua_gettop(L) != 1) return 0;
    char phrase[256] = {};
    // A result of 0 or less means there is no phrase to say. The last byte is set to zero
    // afterwards so that the text ends inside the buffer however much was written.
    if (UiCall<UIOP(KUiEmoteTable, GetPhrase)>(Int(L, 1), phrase) <= 0) return 0;
    phrase[sizeof(phrase) - 1] = '\0';
    if (phrase[0]) UiCall<UIOP(KUiMsgPad, ChatToChannelOfKind)>(4, phrase);
    return 0;
}

// Pushes a string on every path, so a script can use the result without testing for nil; it is ""
// when arguments were given or the chat bar wrote nothing. LuaGetRecentPlayerName works the same
// way.
int LuaGetCurrentChannelName(lua_State* L) {
    char name[64] = {};
    if (lua_gettop(L) == 0)
        UiCall<UIOP(KUiChatBar, GetCurrentChannelName)>(name, sizeof(name));
    name[sizeof(name) - 1] = '\0';
    lua_pushstring(L, name);
    return 1;
}

int LuaGetRecentPlayerName(lua_State* L) {
    char name[64] = {};
    if (lua_gettop(L) == 0)
        UiCall<UIOP(KUiChatBar, GetRecentPlayerName)>(name, sizeof(name));
    name[sizeof(name) - 1] = '\0';
    lua_pushstring(L, name);
    return 1;
}

// --- program settings for the next start ----------------------------------------

// "\Ui\杂烩.ini" (the name is GBK text).
constexpr const char* kMixedTextsIni = "\\Ui\\\xD4\xD3\xBB\xE2.ini";

// Writes one number to the [Client] section of the settings file, saves it, and then shows the
// player a message. The message is looked up in the texts file under messageKey; defaultText
// serves when that file cannot be opened or lacks the key. It appears only after a successful
// save.
void WriteClientSetting(const char* key, int value, const char* messageKey, const char* defaultText) {
    // A settings file that is there but cannot be read is never written
    // over with the one setting alone.
    KHeldIni config(g_OpenIniFile("\\config.ini", 1, 0));
    // A new file is made only when none exists. If one exists but did not open, config stays empty
    // and the next test reports it and gives up, leaving the file's other settings as they are.
    if (!config && !g_IsFileExist("\\config.ini")) config.Reset(g_CreateIniFile());
    if (!config) {
        SaveReport_FileSaved("\\config.ini", 0, "it is there but cannot be read", SAVE_CAUSE_OTHER);
        return;
    }
    config->WriteInteger("Client", key, value);
    // A failed save has told the player so.
    if (!config->Save("\\config.ini")) return;
    char text[256] = {};
    if (KHeldIni texts{g_OpenIniFile(kMixedTextsIni, 0, 0)}) {
        texts->GetString("Config", messageKey, defaultText, text, sizeof(text));
    } else {
        std::snprintf(text, sizeof(text), "%s", defaultText);
    }
    text[sizeof(text) - 1] = '\0';
    UiHooks().AddSystemMessage(text);
}

int LuaSet3D(lua_State* L) {
    if (lua_gettop(L) != 1) return 0;
    const bool on = Int(L, 1) != 0;
    // The digits stand in string pieces of their own because a \x escape takes in every hex digit
    // that follows it: joined to the piece before, "3D" or "2D" would be read as part of the last
    // escape. Keep the pieces apart when editing the text.
    WriteClientSetting("Represent", on ? 3 : 2, on ? "3D" : "2D",
                       on ? "\xD3\xCE\xCF\xB7\xC9\xE8\xCE\xAA" "3D" "\xC4\xA3\xCA\xBD\xA3\xAC\xD6\xD8\xD0\xC2\xC6\xF4\xB6"
                            "\xAF\xD3\xCE\xCF\xB7\xBA\xF3\xC9\xFA\xD0\xA7\xA1\xA3"
                          : "\xD3\xCE\xCF\xB7\xC9\xE8\xCE\xAA" "2D" "\xC4\xA3\xCA\xBD\xA3\xAC\xD6\xD8\xD0\xC2\xC6\xF4\xB6"
                            "\xAF\xD3\xCE\xCF\xB7\xBA\xF3\xC9\xFA\xD0\xA7\xA1\xA3");
    return 0;
}

int LuaSetFullWindow(lua_State* L) {
    if (lua_gettop(L) != 1) return 0;
    const bool on = Int(L, 1) != 0;
    WriteClientSetting("FullScreen", on ? 1 : 0, on ? "FullWindow" : "Window",
                       on ? "\xD3\xCE\xCF\xB7\xC9\xE8\xB6\xA8\xB8\xC4\xB1\xE4\xCE\xAA\xC8\xAB\xC6\xC1\xD4\xCB\xD0\xD0\xA3"
                            "\xAC\xBD\xAB\xD4\xDA\xCF\xC2\xB4\xCE\xC6\xF4\xB6\xAF\xD3\xCE\xCF\xB7\xB5\xC4\xCA\xB1\xBA\xF2"
                            "\xC9\xFA\xD0\xA7\xA1\xA3"
                          : "\xD3\xCE\xCF\xB7\xC9\xE8\xB6\xA8\xB8\xC4\xB1\xE4\xCE\xAA\xB4\xB0\xBF\xDA\xD4\xCB\xD0\xD0\xA3"
                            "\xAC\xBD\xAB\xD4\xDA\xCF\xC2\xB4\xCE\xC6\xF4\xB6\xAF\xD3\xCE\xCF\xB7\xB5\xC4\xCA\xB1\xBA\xF2"
                            "\xC9\xFA\xD0\xA7\xA1\xA3");
    return 0;
}

// --- chat centre units, emotes and colours ----------------------------------------

template <UiOp op>
int ChatCentreCall(std::initializer_list<const char*> texts, UiSecond<op> value = {}) {
    KUiTextArgs args{{nullptr, nullptr, nullptr, nullptr}};
    int i = 0;
    for (const char* text : texts) args.a[i++] = text;
    return UiCall<op>(&args, value);
}

// Count is both the required number of arguments and the number of texts passed on. Only 2 and 3
// are handled; an instance with another count would compile and do nothing.
template <int Count, UiOp op>
int LuaUnitCall(lua_State* L, UiSecond<op> value = {}) {
    if (lua_gettop(L) != Count) return 0;
    if (Count == 2) ChatCentreCall<op>({Str(L, 1), Str(L, 2)}, value);
    if (Count == 3) ChatCentreCall<op>({Str(L, 1), Str(L, 2), Str(L, 3)}, value);
    return 0;
}

int LuaCreateUnitGroup(lua_State* L) { return LuaUnitCall<2, UIOP(KUiChatCentre, CreateUnitGroup)>(L); }
int LuaRenameUnitGroup(lua_State* L) { return LuaUnitCall<3, UIOP(KUiChatCentre, RenameUnitGroup)>(L); }
int LuaMoveUnitGroup(lua_State* L) { return LuaUnitCall<3, UIOP(KUiChatCentre, MoveUnitGroup)>(L, 0); }
int LuaDeleteUnitGroup(lua_State* L) {
    // Deleting is the move operation with an empty third text and the value 1, where
    // LuaMoveUnitGroup passes 0.
    if (lua_gettop(L) == 2) ChatCentreCall<UIOP(KUiChatCentre, MoveUnitGroup)>({Str(L, 1), Str(L, 2), ""}, 1);
    return 0;
}
int LuaMoveUnitMember(lua_State* L) { return LuaUnitCall<3, UIOP(KUiChatCentre, MoveUnitMember)>(L); }

// Keeps the add-in member functions away from the blacklist's unit and from an empty unit name.
// The comparison is exact, including case.
bool IsAddinUnit(const char* unit) { return *unit && std::strcmp(unit, BLACKLIST_UNIT) != 0; }

// The operation takes the last two texts in the opposite order from the script: a call with (unit,
// a, b) is passed on as {unit, b, a}.
int LuaCreateAddinUnitMember(lua_State* L) {
    if (lua_gettop(L) == 3 && IsAddinUnit(Str(L, 1)))
        ChatCentreCall<UIOP(KUiChatCentre, CreateUnitMember)>({Str(L, 1), Str(L, 3), Str(L, 2)});
    return 0;
}
int LuaDeleteAddinUnitMember(lua_State* L) {
    if (lua_gettop(L) == 2 && IsAddinUnit(Str(L, 1)))
        ChatCentreCall<UIOP(KUiChatCentre, DeleteUnitMember)>({Str(L, 1), Str(L, 2)}, 1);
    return 0;
}
// The third argument counts only as empty or not: "" gives status 0 and any other text gives 1,
// even "0".
int LuaSetAddinUnitMemberStatus(lua_State* L) {
    if (lua_gettop(L) == 3 && IsAddinUnit(Str(L, 1)))
        ChatCentreCall<UIOP(KUiChatCentre, SetUnitMemberStatus)>({Str(L, 1), Str(L, 2)}, *Str(L, 3) ? 1 : 0);
    return 0;
}

int LuaConvertEmotes(lua_State* L) {
    if (lua_gettop(L) == 0) UiCall<UIOP(KUiEmoteTable, ConvertEmotes)>();
    return 0;
}

int LuaSetEmote(lua_State* L) {
    const int n = lua_gettop(L);
    if (n != 4 && n != 5) return 0;
    KUiTextArgs args{{Str(L, 1), Str(L, 2), Str(L, 3), Str(L, 4)}};
    // A missing fifth argument is passed as -1, which keeps it apart from a given 0.
    UiCall<UIOP(KUiEmoteTable, SetEmote)>(&args, n == 5 ? Int(L, 5) : -1);
    return 0;
}

int LuaSayEmote(lua_State* L) {
    if (lua_gettop(L) != 3) return 0;
    KUiTextArgs args{{Str(L, 1), Str(L, 2), nullptr, nullptr}};
    UiCall<UIOP(KUiGameSpace, SayEmote)>(&args, Int(L, 3));
    return 0;
}

int LuaSetChannelTextColor(lua_State* L) {
    if (lua_gettop(L) != 3) return 0;
    KUiTextArgs args{{Str(L, 1), Str(L, 2), Str(L, 3), nullptr}};
    UiCall<UIOP(KUiMsgPad, SetChannelTextColor)>(&args);
    return 0;
}

// Kind tells the message pad whose colour is meant; the table binds 0 to SetMeTextColor, 1 to
// SetFriendTextColor and 2 to SetStrangerTextColor.
template <int Kind>
int LuaSetTextColor(lua_State* L) {
    if (lua_gettop(L) != 2) return 0;
    KUiTextArgs args{{Str(L, 1), Str(L, 2), nullptr, nullptr}};
    UiCall<UIOP(KUiMsgPad, SetTextColor)>(Kind, &args);
    return 0;
}

int LuaShowSomeoneMessage(lua_State* L) {
    if (lua_gettop(L) != 2) return 0;
    size_t length = 0;
    // The length comes from Lua and not from strlen, so a text with zero bytes inside is measured,
    // and passed on, in full. Empty texts and those over 1536 bytes are refused.
    const char* text = lua_tolstring(L, 2, &length);
    if (!text || length < 1 || length > 1536) return 0;
    KUiTextArgs args{{Str(L, 1), text, nullptr, nullptr}};
    UiCall<UIOP(KUiMsgPad, ShowSomeoneMessage)>(&args, static_cast<int>(length));
    return 0;
}

// --- default mouse actions on the game view --------------------------------------

// The active skill of a hand (0 left, 1 right): the query fills four words
// {kind, left skill, kind, right skill}.
int HandSkill(int hand) {
    // The caller must have checked HasCore. The words start at zero, so if the query fills nothing
    // the result is skill 0.
    int32_t hands[4] = {};
    CoreQuery::ShortcutSkills(App().Core(), hands, 0);
    return hands[hand == 0 ? 1 : 3];
}

// Drops what the cursor holds; the world library's result, or 0.
int ThrowAwayItem() {
    KUiObjectDesc held{};
    if (!UiGetHeldObject(&held) || held.nKind == UOD_NONE) return 0;
    // With a core present, something of kind 5 is left to the core, and only when it comes from
    // place 3; from another place it stays held and the result is 0. Everything else is just taken
    // off the cursor, also with the result 0, so 0 does not mean that nothing was dropped.
    if (held.nKind == 5 && App().HasCore()) {
        if (held.nPlace == 3) return CoreAction::ClearHandItem(App().Core(), 3, 0);
        return 0;
    }
    WndRoot_ClearHeldObject();
    return 0;
}

int LuaThrowAwayItem(lua_State* L) {
    if (lua_gettop(L) != 0) return 0;
    lua_pushnumber(L, ThrowAwayItem());
    return 1;
}

// What a plain press on the game view does, in order: let go of a held skill, throw away a held
// item, act on the character under the cursor, or else walk. The script gets that character's
// index, or 0 when there was none; a press used up by a held thing gives no value at all. On bare
// ground, for example, the selection is set to 0, the player walks to the point, the target object
// is set to 0 and 0 is returned.
int LuaMouseAction(lua_State* L) {
    int x = 0, y = 0;
    if (lua_gettop(L) != 0 || !Shortcut_GetMousePos(&x, &y) || !App().HasCore()) return 0;
    KUiObjectDesc held{};
    // Tested before ThrowAwayItem, which would also clear the skill but give 0, and the press
    // would then go on to act on the world.
    if (UiGetHeldObject(&held) && held.nKind == UOD_SKILL) {
        WndRoot_ClearHeldObject();
        return 0;
    }
    if (ThrowAwayItem()) return 0;
    KUiPlayerRef npc{};
    int kind = -1;
    int result = 0;
    int object = 0, objectKind = 0;
    // Looked up before anything acts, because the walking branch needs to know whether there is an
    // object. After a failed lookup it is set to 0, whatever the call left in it.
    if (!App().Core().FindObjectAtPoint(x, y, 0, &object, &objectKind)) object = 0;
    if (App().Core().FindNpcAtPoint(x, y, 31, 0, &npc, &kind, 0) && kind >= 0 && kind <= 3) {
        if (App().Core().GetNpcRelation(npc.nIndex, 8)) {
            // The left hand's skill, else the right hand's: the world library
            // refuses a hand without a skill to fight with.  With neither,
            // the press goes to the world as it is: the enemy becomes the
            // target and the character runs to it.
            if (!App().Core().AttackNpc(npc.nIndex, HandSkill(0)) && !App().Core().AttackNpc(npc.nIndex, HandSkill(1)))
                App().Core().ProcessMouseInput(WM_LBUTTONDOWN, MK_LBUTTON, MAKE_POS_LPARAM(x, y));
        } else if (kind == 0 || kind == 3) {
            App().Core().SelectNpc(npc.nIndex);
        }
        // Given back for every character found, also for kinds 1 and 2, which are neither attacked
        // nor selected here.
        result = npc.nIndex;
    } else {
        if (App().Core().IsNpcAtPoint(x, y))
            App().Core().SelectMyself();
        else
            App().Core().SelectNpc(0);
        // On a ground object the character goes to the object itself (the
        // target object below), wherever its picture was clicked.
        if (!object) App().Core().MoveTo(x, y, 0);
    }
    // Reached by all the branches above, so a press that finds no object replaces an earlier
    // target object with 0.
    App().Core().SetTargetObject(object);
    lua_pushnumber(L, result);
    return 1;
}

// Uses the right hand's skill at the cursor. Both table entries cast; Mouse_Force1 (Peers) also
// hands the skill's slot group peers to auto-play option 54 once the cast has succeeded.
template <bool Peers>
int LuaMouseForce(lua_State* L) {
    int x = 0, y = 0;
    // ThrowAwayItem has to stay last: it has an effect, and the tests before it make sure that it
    // runs only for a valid call inside a mouse hot key. A nonzero result means that the press was
    // spent on the item.
    if (lua_gettop(L) != 0 || !Shortcut_GetMousePos(&x, &y) || !App().HasCore() || ThrowAwayItem()) return 0;
    const int skill = HandSkill(1);
    // The cast stands before Peers on purpose of evaluation order: with the two swapped,
    // Mouse_Force0 would stop at the false constant and never cast.
    if (App().Core().CastSkill(x, y, skill) && Peers) {
        int peers[2] = {0, 0};
        if (UiCall<UIOP(KUiSkillTree, GetSlotGroupPeers)>(skill, peers))
            App().Core().SetAutoAiOption(54, peers[0], peers[1]);
    }
    return 0;
}

// --- the program window ------------------------------------------------------------

int LuaGetAppStatus(lua_State* L) {
    if (lua_gettop(L) != 1) return 0;
    const char* name = Str(L, 1);
    int result = 255;
    if (std::strcmp(name, "FullWindow") == 0) result = App().Program().GetFullScreen() ? 1 : 0;
    // The presentation on this platform is always the 2D one.
    else if (std::strcmp(name, "3D") == 0) result = 0;
    else if (std::strcmp(name, "2D") == 0) result = App().HasRepresent() ? 1 : 0;
    lua_pushnumber(L, result);
    return 1;
}

// Hides the game to its notification-area icon, whose tip names the player
// in the world.  Once a press: the repeats of a held key do not hide again
// (the game would come back on the click and go at the next repeat).
int LuaHideGame(lua_State* L) {
    if (lua_gettop(L) != 0 || UiKeyMessageRepeats()) return 0;
    KUiRoleBasics basics{};
    // Outside the game state, without a core or when the query fails, the name is emptied, and the
    // tip falls back to the fixed text below.
    if (UiGetState() != UI_STATE_IN_GAME || !App().HasCore() ||
        !CoreQuery::PlayerBaseInfo(App().Core(), &basics, 0))
        basics.szName[0] = '\0';
    // Bounded by the field's size, so a name that fills the whole field without a closing zero is
    // still read correctly.
    const std::string name(basics.szName, strnlen(basics.szName, sizeof(basics.szName)));
    App().Program().HideMainWindow(name.empty() ? "Chua ket noi" : name.c_str());
    return 0;
}

// --- add-in side ----------------------------------------------------------------

// The handle argument only has to be a number: a registration always binds
// to the connection whose line makes it.
int LuaRegisterEvent(lua_State* L) {
    if (lua_gettop(L) != 2 || !lua_isnumber(L, 2)) return 0;
    App().UiContext().RegisterEvent(Str(L, 1), UiScript_CurrentAddinConnection());
    return 0;
}

// As with registering, the number given is only checked for being one: a line can end only the
// registrations of its own connection.
int LuaUnregisterEvent(lua_State* L) {
    if (lua_gettop(L) != 2 || !lua_isnumber(L, 2)) return 0;
    App().UiContext().UnregisterEvent(Str(L, 1), UiScript_CurrentAddinConnection());
    return 0;
}

int LuaSendEvent(lua_State* L) {
    if (lua_gettop(L) != 2) return 0;
    // Read before any Str call on this argument, since Str would turn a number into a string.
    // Numbers are sent as whole-number text, so 3.7 goes out as "3"; arguments that are neither
    // number nor string send nothing.
    const int type = lua_type(L, 2);
    if (type == LUA_TNUMBER) {
        char text[16];
        std::snprintf(text, sizeof(text), "%d", Int(L, 2));
        App().UiContext().SendEvent(Str(L, 1), text);
    } else if (type == LUA_TSTRING) {
        App().UiContext().SendEvent(Str(L, 1), Str(L, 2));
    }
    return 0;
}

int LuaCreateAddinUnit(lua_State* L) {
    if (lua_gettop(L) == 1)
        UiCall<UIOP(KUiChatCentre, CreateUnit)>(Str(L, 1), &AddinNotifier());
    return 0;
}

int LuaDeleteAddinUnit(lua_State* L) {
    if (lua_gettop(L) == 1) UiCall<UIOP(KUiChatCentre, DeleteUnit)>(Str(L, 1));
    return 0;
}

// The table of the UI environment. Two names may share a handler, as MoveTo and WalkInDirection
// do. A function added here can be called by hot keys and slash commands, but not by saved
// bindings or add-in lines, which have the two shorter tables below.
const TLua_Funcs kFunctions[] = {
    {"Mouse_Action", LuaMouseAction},
    {"Mouse_Force0", LuaMouseForce<false>},
    {"Mouse_Force1", LuaMouseForce<true>},
    {"ThrowAwayItem", LuaThrowAwayItem},
    {"Mouse_Menu", LuaMouseMenu},
    {"Mouse_Emote_Menu", LuaMouseEmoteMenu},
    {"Mouse_Say", LuaMouseCommand<PLAYER_CMD_WHISPER>},
    {"Mouse_MakeFriend", LuaMouseCommand<PLAYER_CMD_FRIEND>},
    {"Mouse_Trade", LuaMouseCommand<PLAYER_CMD_TRADE>},
    {"Mouse_JoinTeam", LuaMouseCommand<PLAYER_CMD_JOIN_TEAM>},
    {"Mouse_InviteTeam", LuaMouseCommand<PLAYER_CMD_INVITE_TEAM>},
    {"Mouse_Follow", LuaMouseCommand<PLAYER_CMD_FOLLOW>},
    {"Mouse_Revenge", LuaMouseCommand<PLAYER_CMD_REVENGE>},
    {"Mouse_ViewItem", LuaMouseCommand<PLAYER_CMD_VIEW_ITEM>},
    {"Mouse_BlackList", LuaMouseCommand<PLAYER_CMD_BLACKLIST>},
    {"MakeFriend", LuaMakeFriend},
    {"JoinTeam", LuaNamedCommand<PLAYER_CMD_JOIN_TEAM>},
    {"InviteTeam", LuaNamedCommand<PLAYER_CMD_INVITE_TEAM>},
    {"Trade", LuaNamedCommand<PLAYER_CMD_TRADE>},
    {"Revenge", LuaNamedCommand<PLAYER_CMD_REVENGE>},
    {"Follow", LuaNamedCommand<PLAYER_CMD_FOLLOW>},
    {"ViewItem", LuaNamedCommand<PLAYER_CMD_VIEW_ITEM>},
    {"MoveWindow", LuaMoveWindow},
    {"SizeWindow", LuaSizeWindow},
    {"ShowWindow", LuaShowWindow},
    {"SetScreenShotFolder", LuaSetScreenShotFolder},
    {"SayPhrase", LuaSayPhrase},
    {"GetCurrentChannelName", LuaGetCurrentChannelName},
    {"GetRecentPlayerName", LuaGetRecentPlayerName},
    {"Mouse_MoveTo", LuaMouseMoveTo},
    {"MoveTo", LuaMoveTo},
    {"WalkInDirection", LuaMoveTo},
    {"TurnTo", LuaTurnTo},
    {"TurnCharacter", LuaTurnTo},
    {"Set3D", LuaSet3D},
    {"GetAppStatus", LuaGetAppStatus},
    {"HideGame", LuaHideGame},
    {"SetFullWindow", LuaSetFullWindow},
    {"CreateUnitGroup", LuaCreateUnitGroup},
    {"RenameUnitGroup", LuaRenameUnitGroup},
    {"MoveUnitGroup", LuaMoveUnitGroup},
    {"DeleteUnitGroup", LuaDeleteUnitGroup},
    {"MoveUnitMember", LuaMoveUnitMember},
    {"CreateAddinUnitMember", LuaCreateAddinUnitMember},
    {"DeleteAddinUnitMember", LuaDeleteAddinUnitMember},
    {"SetAddinUnitMemberStatus", LuaSetAddinUnitMemberStatus},
    {"ConvertEmotes", LuaConvertEmotes},
    {"SetEmote", LuaSetEmote},
    {"SayEmote", LuaSayEmote},
    {"SetChannelTextColor", LuaSetChannelTextColor},
    {"SetMeTextColor", LuaSetTextColor<0>},
    {"SetFriendTextColor", LuaSetTextColor<1>},
    {"SetStrangerTextColor", LuaSetTextColor<2>},
    {"ShowSomeoneMessage", LuaShowSomeoneMessage},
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

// Uses the same handlers as the full table, so a replayed line passes the same argument checks as
// a typed one. A new kind of saved line needs its function listed here as well.
const TLua_Funcs kReplay[] = {
    {"AddCommand", LuaAddCommand},
    {"RegisterFunctionAlias", LuaRegisterFunctionAlias},
    {"SetPhrase", LuaSetPhrase},
    {"AddBlackList", LuaAddBlackList},
};

// Everything an add-in line can reach. The functions for members of add-in units are in the full
// table only.
const TLua_Funcs kAddin[] = {
    {"RegisterEvent", LuaRegisterEvent},     {"UnregisterEvent", LuaUnregisterEvent},
    {"SendEvent", LuaSendEvent},             {"CreateAddinUnit", LuaCreateAddinUnit},
    {"DeleteAddinUnit", LuaDeleteAddinUnit},
};

}  // namespace

// The tables have no closing entry, so a reader must pair each pointer with its count. The counts
// are taken from the arrays, and a new row needs no other change.
const TLua_Funcs* UiScriptFunctions() { return kFunctions; }
int UiScriptFunctionCount() { return static_cast<int>(std::size(kFunctions)); }
const TLua_Funcs* UiReplayFunctions() { return kReplay; }
int UiReplayFunctionCount() { return static_cast<int>(std::size(kReplay)); }
const TLua_Funcs* UiAddinFunctions() { return kAddin; }
int UiAddinFunctionCount() { return static_cast<int>(std::size(kAddin)); }

// Sets the same flag that Switch("freehandrun") flips, so either side sees the other's change.
void UiScript_SetFreeHandRun(bool on) { g_bFreeHandRun = on; }
bool UiScript_GetFreeHandRun() { return g_bFreeHandRun; }
