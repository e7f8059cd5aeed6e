/*
 * Drives the whole interface through its life and keeps one state value saying how far it has got.
 * UiInit sets up tables and toolkit callbacks, UiStart moves to the login state, UiEnterGame
 * builds the world's windows, UiExitGame returns to login, and UiExit undoes the set-up. Between
 * those calls UiProcessInput, UiPulse and UiPaint carry input, notices and drawing to the window
 * tree. Bulk closing works from the window tables near the top, which also decide what
 * UiCloseTopWindow may close. Settings are saved while the state is still in-game and the windows
 * still exist, so the order of steps matters.
 */
#include "services/UiLifeCycle.h"

#include <cstdio>
#include <cstring>

#include "context/KAppContext.h"
#include "context/KSaveReport.h"
#include "core/CoreCalls.h"
#include "core/CoreIds.h"
#include "core/iCoreShell.h"
#include "engine/KFileDialog.h"
#include "engine/KHeld.h"
#include "engine/KIniFile.h"
#include "net/KLogin.h"
#include "net/KNetConnectAgent.h"
#include "represent/iRepresentShell.h"
#include "context/KAppContext.h"
#include "services/KUiContext.h"
#include "services/UiNotices.h"
#include "services/UiScript.h"
#include "services/UiScriptText.h"
#include "services/UiWindowOpeners.h"
#include "services/UiWindowRegistry.h"
#include "ui/KWndRoot.h"
#include "ui/KWndWindow.h"
#include "ui/UiServices.h"
#include "ui/UiClock.h"

namespace {

// Changed at the edges of each stage. UiExit reads it to decide whether there are character
// settings to save, so it must not become UI_STATE_IN_GAME before the world's windows exist.
int g_nUiState = UI_STATE_IDLE;
// One zero-terminated file name per sound index; an empty string means that no name was loaded for
// it.
char g_UiSounds[UI_SOUND_COUNT][UI_SOUND_NAME_SIZE] = {};

// Windows asked, in this order, whether one of them is open before a
// closing without destroy.
constexpr UiWindowId kAskedWindows[] = {
    UiWindowId::KUiStatus, UiWindowId::KUiItem, UiWindowId::KUiFightSkills, UiWindowId::KUiSkillTree,
    UiWindowId::KUiOptions, UiWindowId::KUiChatStatus, UiWindowId::KUiStoreBox, UiWindowId::KUiChatCentre,
    UiWindowId::KUiTeamManage, UiWindowId::KUiTradeConfirm, UiWindowId::KUiShop, UiWindowId::KUiHelper,
    UiWindowId::KUiHelper2, UiWindowId::KUiTaskNote, UiWindowId::KUiSelPlayerNearby, UiWindowId::KUiParadeEquip,
    UiWindowId::KUiFaceSelector, UiWindowId::KUiItemInfo, UiWindowId::KUiPortrait, UiWindowId::KUiStrengthRank,
    UiWindowId::KUiGuildManager, UiWindowId::KUiGuildCreateSheet, UiWindowId::KUiMarket, UiWindowId::KUiShoppingCart,
    UiWindowId::KUiGiveItem, UiWindowId::KUiCombineItem, UiWindowId::KUiSplitItem, UiWindowId::KUiPlayerShop,
    UiWindowId::KUiBattleReport, UiWindowId::KUiHelper_SkillTree, UiWindowId::KUiAutoAI,
    UiWindowId::KUiPetChangeName, UiWindowId::KUiPetFilterItem, UiWindowId::KUiPetSellItem,
    UiWindowId::KUiPetLogRecord, UiWindowId::KUiLevelUp, UiWindowId::KUiQueryPath,
};
// Fails the build when a window is added or removed without adjusting the count. KUiSelectNpc and
// KUiProcessTimer are in kCloseSteps but not here, so when only those are open a closing without
// destroy returns false and leaves them.
static_assert(sizeof(kAskedWindows) / sizeof(kAskedWindows[0]) == 37);

// Windows that exist only in the world, deleted by a closing with destroy.
constexpr UiWindowId kWorldWindowsFirst[] = {
    UiWindowId::KUiMsgSel, UiWindowId::KUiMsgSel2, UiWindowId::KUiMsgSel3, UiWindowId::KUiTextInput,
    UiWindowId::KUiTrade, UiWindowId::KUiGambling, UiWindowId::KUiPlayerBar, UiWindowId::KUiShortcutBar,
    UiWindowId::KUiBuffBar,
    UiWindowId::KSysMsgCentrePad, UiWindowId::KUiMsgPad, UiWindowId::KUiChatBar, UiWindowId::KUiHeaderControlBar,
    UiWindowId::KUiPetControlBar, UiWindowId::KUiPartnerControlBar, UiWindowId::KUiToolsControlBar,
    UiWindowId::KUiESCDlg, UiWindowId::KUiDelegation, UiWindowId::KUiSysMsgCentre,
};
// Deleted after the mini map, the news windows and the message boxes; kWorldWindowsFirst goes
// before them.
constexpr UiWindowId kWorldWindowsLast[] = {
    UiWindowId::KReviveWnd, UiWindowId::KUiPlayerStall, UiWindowId::KUiTeamBar, UiWindowId::KUiTopIconBar,
    UiWindowId::KUiSeriesKill, UiWindowId::KUiRollingWheel,
};
// The three boxes are separate window classes, so their static calls are kept as function pointers
// that one loop can run.
constexpr int (*kCloseMessageBoxes[])() = {&UiCall<UIOP(KUiInformation, Close)>, &UiCall<UIOP(KUiInformation2, Close)>,
                                           &UiCall<UIOP(KUiInformation3, Close)>};
constexpr int (*kInitMessageBoxes[])() = {&UiCall<UIOP(KUiInformation, Initialize)>,
                                          &UiCall<UIOP(KUiInformation2, Initialize)>,
                                          &UiCall<UIOP(KUiInformation3, Initialize)>};

// Closed in both cases; 'A' always deleted, 'H' hidden or deleted with the
// flag, 'T' the item tip (hidden).
struct CloseStep {
    UiWindowId window;
    char how;
};
// Serves two callers: UiCloseAllWindows walks it in this order, while UiCloseTopWindow uses it to
// look up whether a window may be closed and how. A new window the player can close needs a row
// here to be reached by either.
constexpr CloseStep kCloseSteps[] = {
    {UiWindowId::KUiBattleReport, 'H'}, {UiWindowId::KUiFaceSelector, 'H'}, {UiWindowId::KUiPortrait, 'A'},
    {UiWindowId::KUiItemInfo, 'T'}, {UiWindowId::KUiStatus, 'H'}, {UiWindowId::KUiItem, 'H'},
    {UiWindowId::KUiFightSkills, 'H'}, {UiWindowId::KUiSkillTree, 'H'}, {UiWindowId::KUiOptions, 'H'},
    {UiWindowId::KUiChatStatus, 'A'}, {UiWindowId::KUiStoreBox, 'H'}, {UiWindowId::KUiChatCentre, 'H'},
    {UiWindowId::KUiTeamManage, 'H'}, {UiWindowId::KUiTradeConfirm, 'H'}, {UiWindowId::KUiShop, 'H'},
    {UiWindowId::KUiSelPlayerNearby, 'H'}, {UiWindowId::KUiHelper, 'H'}, {UiWindowId::KUiHelper2, 'H'},
    {UiWindowId::KUiTaskNote, 'H'}, {UiWindowId::KUiParadeEquip, 'H'}, {UiWindowId::KUiStrengthRank, 'A'},
    {UiWindowId::KUiGuildManager, 'A'}, {UiWindowId::KUiGuildCreateSheet, 'A'}, {UiWindowId::KUiMarket, 'H'},
    {UiWindowId::KUiShoppingCart, 'H'}, {UiWindowId::KUiGiveItem, 'H'}, {UiWindowId::KUiCombineItem, 'H'},
    {UiWindowId::KUiSplitItem, 'H'}, {UiWindowId::KUiPlayerShop, 'H'}, {UiWindowId::KUiHelper_SkillTree, 'H'},
    {UiWindowId::KUiAutoAI, 'H'}, {UiWindowId::KUiPetChangeName, 'H'}, {UiWindowId::KUiPetFilterItem, 'H'},
    {UiWindowId::KUiPetSellItem, 'H'}, {UiWindowId::KUiPetLogRecord, 'H'}, {UiWindowId::KUiLevelUp, 'H'},
    {UiWindowId::KUiQueryPath, 'H'}, {UiWindowId::KUiSelectNpc, 'H'}, {UiWindowId::KUiProcessTimer, 'H'},
};

void CloseMessageBoxes() {
    for (auto close : kCloseMessageBoxes) close();
}

void StopTitleMusic() { UiCall<UIOP(KUiInitBackground, StopTitleMusic)>(); }

// The window-tree root's hot keys: the bound command runs with the hot-key
// context kept around it.
int ExecuteHotKey(UINT key, int modifiers) {
    // Read before the command runs, because the command may itself change the context. The old
    // value is put back afterwards, so a context set inside a hot-key command does not outlast it.
    const uint32_t context = Shortcut_GetContext();
    const int ran = Shortcut_Execute(static_cast<int>(key), modifiers);
    Shortcut_SetContext(context);
    return ran;
}

void UpdateCursorForMode() { WndRoot_SetCursorShape(ModeCursorShape(App().UiContext().GetTopMode())); }

// Gives PlayUiSound the result-free signature the toolkit's callback has.
void PlaySoundOfIndex(int index) { PlayUiSound(index); }

// A window's class-script call, run by the world library.
int CallClassScriptInWorld(const KClassScriptRequest& request) {
    return CoreAction::CallClassScript(App().Core(), &request, 0);
}

// Opens each window (none of them takes opening parameters), in order.
template <UiWindowId... windows>
void OpenWindows() {
    (UiOpen<windows>(), ...);
}

}  // namespace

// With false the four callbacks become null again, so the toolkit no longer reaches into this
// program's context, sounds or world library.
void UiInstallToolkitServices(bool install) {
    g_UiServices.executeHotKey = install ? &ExecuteHotKey : nullptr;
    g_UiServices.updateCursorForMode = install ? &UpdateCursorForMode : nullptr;
    g_UiServices.playUiSound = install ? &PlaySoundOfIndex : nullptr;
    g_UiServices.callClassScript = install ? &CallClassScriptInWorld : nullptr;
}

int UiGetState() { return g_nUiState; }
bool UiIsIdle() { return g_nUiState == UI_STATE_IDLE; }
// Changes the value only; no window is opened or closed and nothing is saved. The same holds for
// UiSetInGame.
void UiSetIdle() { g_nUiState = UI_STATE_IDLE; }
void UiSetInGame() { g_nUiState = UI_STATE_IN_GAME; }

// Returns 0 when the UI context cannot be initialised, and the tables, message boxes and scripts
// below are then not loaded. The state value is left alone: UiStart is what moves it to login.
int UiInit() {
    WndRoot_ShowCursor(false);
    KFileDialog::SetFallback(App().WindowOpeners().ShowFileDialog);
    // The openers are optional function pointers, so each is tested before it is called, except
    // where it is only handed on as above.
    if (App().WindowOpeners().RegisterWindowClasses) App().WindowOpeners().RegisterWindowClasses();
    UiInstallToolkitServices(true);
    SaveReport_Install(true);
    if (!App().UiContext().Init()) return 0;
    UiUpdateCurrentTime();
    UiCall<UIOP(KMouseOver, Initialize)>();
    UiCall<UIOP(KUiPortrait, LoadPortraitTable)>();
    for (auto init : kInitMessageBoxes) init();
    UiCall<UIOP(KUiGameSpace, SetAsBackground)>();
    // The result is ignored: without the sound list the names stay empty and start-up goes on.
    LoadUiSounds();
    UiCall<UIOP(KUiFaceSelector, LoadFaceTable)>();
    UiScript_Init();
    UiCall<UIOP(KUiEmoteTable, Load)>();
    App().UiContext().BroadcastEvent("Start()");
    // From here the game's own box tells the engine's notices.
    UiTakeNotices(true);
    return 1;
}

int UiStart() {
    g_nUiState = UI_STATE_LOGIN;
    WndRoot_ShowCursor(true);
    WndRoot_SetCursorShape(0);
    return 1;
}

void UiSetScreenSize(int width, int height) { WndRoot_SetScreenSize(width, height); }

// At most one notice is shown per pulse, and none while the notice box is busy, so three waiting
// notices need at least three pulses.
void UiPulse() {
    WndRoot_FrameWalk();
    UiShowNotices();
}

void UiPaint(int /*frame*/) {
    iRepresentShell& represent = App().Represent();
    // EndFrame is paired only with a BeginFrame that succeeded; a refused frame paints nothing.
    if (represent.BeginFrame(0, 0)) {
        WndRoot_Paint();
        represent.EndFrame();
        return;
    }
    // No frame this time: the world library gets the shell again, which
    // re-initialises its scene drawing.
    App().Core().SetRepresentShell(App().RepresentOrNull());
}

namespace {
// Whether the key message being handled repeats a key held down.
bool g_bKeyRepeats = false;
}  // namespace

// Script lines and application activation are handled here and end here; other messages go to the
// window tree.
void UiProcessInput(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COPYDATA) {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        // The script call gets a pointer without a length, so the block must end in a zero byte.
        // Three bytes holding "ok" and a zero are run, while two bytes holding just "ok" are
        // dropped.
        if (data && data->cbData != 0 && data->lpData &&
            static_cast<const char*>(data->lpData)[data->cbData - 1] == '\0')
            RunScriptLine(static_cast<const char*>(data->lpData));
        return;
    }
    if (message == WM_ACTIVATEAPP) {
        // wParam is nonzero when the application becomes active; losing activation needs no work
        // here.
        if (wParam) WndRoot_RestoreCursor();
        return;
    }
    const bool keyDown = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
    // A handler may pump messages itself and re-enter this function. Restoring the saved value
    // lets the outer key message still see its own answer after the inner one is done.
    const bool saved = g_bKeyRepeats;
    // Bit 30 is 0x40000000: a key-down with lParam 0x00000001 is a first press, and one with
    // 0x40000001 is a repeat. The key-down test is needed because Windows also sets this bit on
    // key-up messages.
    g_bKeyRepeats = keyDown && (static_cast<uintptr_t>(lParam) & (uintptr_t{1} << 30)) != 0;
    WndRoot_Dispatch(message, wParam, lParam);
    g_bKeyRepeats = saved;
}

bool UiKeyMessageRepeats() { return g_bKeyRepeats; }

void UiEnterGame() {
    UiOpen<UiWindowId::KUiOptions>(false);
    UiOpen<UiWindowId::KUiChatCentre>(false);
    UiCall<UIOP(KUiChatCentre, OnEnterGame)>();
    UiOpen<UiWindowId::KUiTeamManage>(false);
    UiOpen<UiWindowId::KUiSkillTree>(true, false);
    UiOpen<UiWindowId::KUiSkillTree>(false, false);
    UiOpen<UiWindowId::KSysMsgCentrePad>();
    UiOpen<UiWindowId::KUiMsgPad>();
    UiOpen<UiWindowId::KUiChatBar>();

    // Has to stay ahead of SavePlayerUiConfig below; saving first would write the interface's
    // present state over what the character had stored.
    App().UiContext().LoadPlayerSettings();
    App().UiContext().ClearTempFolder();
    StopTitleMusic();

    UiCloseLoginWindows();
    if (App().WindowOpeners().CloseInitBackground) App().WindowOpeners().CloseInitBackground(true);
    if (App().WindowOpeners().CloseConnectInfo) App().WindowOpeners().CloseConnectInfo(true);

    OpenWindows<UiWindowId::KUiPlayerBar, UiWindowId::KUiShortcutBar, UiWindowId::KUiBuffBar, UiWindowId::KUiTopIconBar,
                UiWindowId::KUiSeriesKill, UiWindowId::KUiSysMsgCentre, UiWindowId::KUiHeaderControlBar,
                UiWindowId::KUiToolsControlBar, UiWindowId::KUiNewsMessage, UiWindowId::KUiNewsMessageEx>();
    UiOpen<UiWindowId::KUiBattleReport>(false);

    // Opening and then closing without destroy leaves these three pet windows created but hidden.
    UiOpen<UiWindowId::KUiPetFilterItem>();
    UiWindowClose(UiWindowId::KUiPetFilterItem, false);
    UiOpen<UiWindowId::KUiPetSellItem>();
    UiWindowClose(UiWindowId::KUiPetSellItem, false);
    UiOpen<UiWindowId::KUiPetLogRecord>(0);
    UiWindowClose(UiWindowId::KUiPetLogRecord, false);

    UiOpen<UiWindowId::KUiAutoAI>(false);
    UiCall<UIOP(KUiItemInfo, Initialize)>();

    WndRoot_ShowBackgroundWindow(true);
    App().UiContext().ResetModes();
    WndRoot_EnableBackgroundInput(true);
    // UiExitGame switches the hot keys back to context 4.
    Shortcut_SetContext(1);

    // From here on UiExit will save the interface settings, which is why the windows are opened
    // and the settings read first.
    g_nUiState = UI_STATE_IN_GAME;
    // The character's folder holds its settings from the moment the world is
    // entered (the folder was made for them), whatever ends the game later:
    // a close writes them again.  The interface settings were read above;
    // the auto-play settings are read only once the server has named the
    // chat channels, and are written from then on.
    App().UiContext().SavePlayerUiConfig();

    char account[64] = {};
    // Keeps the buffer at least one byte larger than the login's account size, so forcing a zero
    // into the last byte cannot cut an account name.
    static_assert(sizeof(account) > LOGIN_ACCOUNT_SIZE);
    App().Login().GetAccount(account);
    account[sizeof(account) - 1] = '\0';
    // Without an account name no StartGame event is sent. The temporary string lives until the
    // call returns, so its c_str() may be passed directly.
    if (account[0]) App().UiContext().BroadcastEvent(ScriptCall("StartGame", {account}).c_str());
}

void UiExitGame() {
    {
        // The world's windows go next: a failed save is told in a box.
        KSaveReportBatch report;
        // Must run before UiCloseAllWindows(true) below deletes the windows. The inner block ends
        // the report batch before the world is left.
        App().UiContext().SavePlayerUiConfig();
    }
    if (App().WindowOpeners().CloseDisconnect) App().WindowOpeners().CloseDisconnect(false);
    CoreAction::ExitGame(App().Core(), 0, 0);
    App().NetAgent().DisconnectGateway();
    WndRoot_ClearHeldObject();
    WndRoot_SetCursorShape(0);
    // Set after the save, so a later UiExit does not save again once the world's windows are gone.
    g_nUiState = UI_STATE_LOGIN;
    Shortcut_SetContext(4);
    UiCloseAllWindows(true);
    WndRoot_ShowBackgroundWindow(false);
    WndRoot_EnableBackgroundInput(false);
    App().UiContext().ResetModes();
    App().UiContext().BroadcastEvent("ExitGame()");
}

int UiExit() {
    KFileDialog::SetFallback(nullptr);
    UiTakeNotices(false);
    // Holds only when the program ends straight from the world; after UiExitGame the state is
    // login and the save has already been made.
    if (g_nUiState == UI_STATE_IN_GAME) {
        // The window is about to go: a failed save is told in a box.
        KSaveReportBatch report;
        App().UiContext().SavePlayerUiConfig();
    }
    if (App().WindowOpeners().CloseDisconnect) App().WindowOpeners().CloseDisconnect(false);
    StopTitleMusic();
    UiCall<UIOP(KUiStrengthRank, DeleteCache)>();
    UiCall<UIOP(KUiGuildManager, DeleteMemberCache)>();
    // Windows are closed before the portrait and face tables are freed and before the window tree
    // is reset.
    UiCloseAllWindows(true);
    UiCloseLoginWindows();
    UiCall<UIOP(KUiPortrait, FreePortraitTable)>();
    WndRoot_SetBackgroundWindow(nullptr);
    App().Login().Reset();
    // Comes after the save above, which still needs the player's files.
    App().UiContext().ClosePlayer();
    Shortcut_ClearAll();
    UiScript_Exit();  // the next start runs its scripts on a fresh state
    g_nUiState = UI_STATE_IDLE;
    UiCall<UIOP(KUiFaceSelector, FreeFaceTable)>();
    WndRoot_Reset();
    App().UiContext().BroadcastEvent("Exit()");
    App().UiContext().ClearTempFolder();
    // The callbacks stay in place while the windows close, and are taken back only when the tree
    // has been reset.
    UiInstallToolkitServices(false);
    SaveReport_Install(false);
    return 1;
}

// With destroy it returns true whether or not anything was open. Without destroy it returns false,
// having closed nothing, when none of kAskedWindows is visible; otherwise it goes through
// kCloseSteps, so a caller can tell whether the request had an effect.
bool UiCloseAllWindows(bool destroy) {
    if (!destroy) {
        bool any = false;
        for (UiWindowId name : kAskedWindows) {
            if (UiWindowIsVisible(name)) {
                any = true;
                break;
            }
        }
        if (!any) return false;
    } else {
        for (UiWindowId name : kWorldWindowsFirst) UiWindowClose(name, true);
        UiWindowClose(UiWindowId::KUiMiniMap, true);
        UiCall<UIOP(KUiMiniMap, SetMode)>(4);
        for (UiWindowId name : {UiWindowId::KUiNewsMessage, UiWindowId::KUiNewsMessageEx, UiWindowId::KUiTopMessage})
            UiWindowClose(name, true);
        CloseMessageBoxes();
        for (UiWindowId name : kWorldWindowsLast) UiWindowClose(name, true);
    }
    for (const CloseStep& step : kCloseSteps) {
        switch (step.how) {
            case 'A': UiWindowClose(step.window, true); break;
            case 'T': UiCall<UIOP(KUiItemInfo, Hide)>(); break;
            // For 'H' the caller's flag decides: false hides the window, true deletes it. An 'A'
            // window is deleted even when the flag is false.
            default: UiWindowClose(step.window, destroy); break;
        }
    }
    return true;
}

bool UiCloseTopWindow() {
    // The last window of a layer is drawn over the others, and a higher
    // layer over a lower one.
    for (int layer = WND_ROOT_LAYER_COUNT - 1; layer >= 0; --layer) {
        KWndWindow* head = WndRoot_GetLayerHead(static_cast<unsigned>(layer));
        // The head is only the list's anchor and is never tested as a window. With head, A, B the
        // walk tests B, then A, and stops at the head; in an empty layer last equals head and the
        // loop does not run.
        KWndWindow* last = head;
        while (last && last->GetNextWnd()) last = last->GetNextWnd();
        for (KWndWindow* w = last; w && w != head; w = w->GetPrevWnd()) {
            if (!w->IsVisible()) continue;
            // Compares the node with the window the registry currently holds for that id; an id
            // whose class offers no Window call matches nothing.
            auto is = [w](UiWindowId window) {
                const KUiWindowOps& ops = UiRegisteredWindow(window);
                return ops.Window && ops.Window() == w;
            };
            // The escape menu has no row in kCloseSteps, so it needs its own test. It is hidden,
            // not deleted.
            if (is(UiWindowId::KUiESCDlg)) {
                UiWindowClose(UiWindowId::KUiESCDlg, false);
                return true;
            }
            for (const CloseStep& step : kCloseSteps) {
                // A visible window without a usable row, such as a control bar or the item tip, is
                // passed over and the search goes on beneath it.
                if (step.how == 'T' || !is(step.window)) continue;
                // Deletes an 'A' window and hides an 'H' one, the same outcome as
                // UiCloseAllWindows(false) but for one window.
                UiWindowClose(step.window, step.how == 'A');
                return true;
            }
        }
    }
    return false;
}

// Also hides the mouse tip and closes the three message boxes, so a box still open from the login
// stage does not stay up in the world.
void UiCloseLoginWindows() {
    if (App().WindowOpeners().CloseLoginWindows) App().WindowOpeners().CloseLoginWindows();
    UiCall<UIOP(KMouseOver, HideTip)>();
    CloseMessageBoxes();
}

void UiDeletePortrait() { UiWindowClose(UiWindowId::KUiPortrait, true); }

bool LoadUiSounds() {
    // Cleared first, so a failed reload leaves empty names and not those of an earlier load.
    std::memset(g_UiSounds, 0, sizeof(g_UiSounds));
    KHeldIni ini(g_OpenIniFile("\\Settings\\SoundList.txt", 0, 0));
    if (!ini) return false;
    for (int n = 0; n < UI_SOUND_COUNT; ++n) {
        char key[8];
        // The keys are the plain indexes, "0" to "5", in the section Ui.
        std::snprintf(key, sizeof(key), "%d", n);
        ini->GetString("Ui", key, "", g_UiSounds[n], UI_SOUND_NAME_SIZE);
        // Guarantees the terminator: a name keeps at most 79 bytes.
        g_UiSounds[n][UI_SOUND_NAME_SIZE - 1] = '\0';
    }
    return true;
}

// Returns 0 without playing when the world library does not exist yet or the name is null.
int PlayUiSoundByName(const char* name) {
    if (!App().HasCore() || !name) return 0;
    return CoreAction::PlaySound(App().Core(), name, 0);
}

int PlayUiSound(int index) {
    // An index outside 0..5 plays nothing and returns 0. An index in range whose name was not
    // loaded still passes its empty string on.
    if (index < 0 || index >= UI_SOUND_COUNT) return 0;
    return PlayUiSoundByName(g_UiSounds[index]);
}

// Never null. For a valid index the pointer leads into the shared table, so its text changes when
// LoadUiSounds runs again.
const char* GetUiSoundName(int index) {
    return index >= 0 && index < UI_SOUND_COUNT ? g_UiSounds[index] : "";
}
