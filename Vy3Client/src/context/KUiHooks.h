// What the application, the client states, the network agent and the login
// ask of the user interface.  The user-interface modules (life cycle, UI
// context, client callback, login-stage windows) derive from KUiHooks and
// the application installs their object in the program's context
// (SetUiHooks, App().SetHooks) before it starts; every
// operation has a harmless default so that the application also runs without
// a user interface (tests, the headless program).
//
// All operations run on the main thread.
#pragma once

#include <cstdint>

#include "engine/KHeld.h"
#include "platform/Win32Defs.h"

class IClientCallback;
class iRepresentShell;

class KUiHooks {
public:
    KUiHooks() = default;
    virtual ~KUiHooks();
    KUiHooks(const KUiHooks&) = delete;
    KUiHooks& operator=(const KUiHooks&) = delete;

    // --- UI life cycle (KMyApp) ---------------------------------------------
    // Start-up: 0 ends start-up with code 4 and the step "UiInit" / "UiStart".
    virtual int UiInit() { return 1; }
    virtual int UiStart() { return 1; }
    virtual void UiSetScreenSize(int /*width*/, int /*height*/) {}
    // Once per logic tick whose pulse reported work: the UI clock, then the pulse.
    virtual void UiUpdateCurrentTime() {}
    virtual void UiPulse() {}
    // Once per painted frame.
    virtual void UiPaint(int /*frame*/) {}
    // Every input message other than WM_CLOSE.
    virtual void UiProcessInput(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/) {}
    // Entering and leaving the play state.
    virtual void UiEnterGame() {}
    virtual void UiExitGame() {}
    // Exit: the UI first, then the portrait window.
    virtual int UiExit() { return 1; }
    virtual void UiDeletePortrait() {}
    // The notification object lent to the world library (null: none).
    virtual IClientCallback* GetClientCallback() { return nullptr; }
    // The inline-picture sink: created and initialised with the shell during
    // start-up (null: none, start-up goes on), destroyed in GameExit.
    virtual void* CreateInlinePicSink(iRepresentShell* /*shell*/) { return nullptr; }
    virtual void DestroyInlinePicSink(void* /*sink*/) {}

    // --- quit question ----------------------------------------------------
    // Opens the escape menu of the game (closing the window while playing).
    // True when the in-game menu opened (false: there is none to open).
    virtual bool OpenEscapeMenu() { return false; }
    // A modal Yes/No question on the main window (the system's box, which
    // holds the main loop until it is answered): 1 Yes, 0 No, -1 when no
    // box could be shown.  The button texts come from the game folder (null:
    // the box's own).  The default has nobody to ask.
    virtual int AskYesNo(const char* /*text*/, const char* /*caption*/, const char* /*yes*/, const char* /*no*/) {
        return -1;
    }
    // The quit question in the game's own message box, which the main loop
    // keeps running behind; its Yes ends the game.  True when it shows.
    virtual bool AskQuitInGame(const char* /*text*/, const char* /*yes*/, const char* /*no*/) { return false; }

    // --- client states (activation, leaving) -------------------------------
    // Init: the login background and the start notice.
    virtual void OpenStartScreen() {}
    // SelSvr: background look 0 (or open it), then the server selection window.
    virtual void OpenServerSelection() {}
    // Login: leaving destroys the system menu and the connection box;
    // activation opens the system menu with its login window.
    virtual void CloseLoginMenu() {}
    virtual void OpenLoginMenu() {}
    // SelChar: leaving hides the connection box and the creation window;
    // activation shows background look 1, then the selection window when
    // roleCount > 0, else the creation window.
    virtual void LeaveCharacterSelection() {}
    virtual void OpenCharacterSelection(int /*roleCount*/) {}

    // --- login-stage windows used by the login and the network agent --------
    // The connection information box (message number, follow-up code,
    // index of the character to delete).
    virtual void ShowConnectInfo(int /*message*/, int /*followUp*/, int /*roleIndex*/) {}
    virtual void HideServerSelection() {}
    // The disconnection notice (which offers the reconnection).
    virtual void ShowDisconnect(bool /*kicked*/) {}
    virtual bool IsDisconnectOpen() { return false; }
    // An answer time-out in the login (state 3) or character (state 4) screens
    // closes that screen's windows before the connection box is shown.
    virtual void CloseWindowsOnTimeout(int /*state*/) {}
    // A plain system message (encoded text) in the system channel; false
    // when there is none to show it in.
    virtual bool AddSystemMessage(const char* /*text*/) { return false; }
    // Whether the background window takes input (off during a server switch).
    // The default asks the window-tree root.
    virtual void EnableBackgroundInput(int enable);

    // --- UI context: settings files and per-user folders --------------------
    // "\settings\misc\ui.ini", kept open; null when it is missing.  The
    // default opens it on first use.
    virtual IIniFile* GetSettingIni();
    // "\user\uicommon.ini", kept open; a missing file gives an empty object.
    virtual IIniFile* GetCommonIni();
    // Writes the common settings back, private to the user (folder 0700,
    // file 0600).
    virtual void SaveCommonIni();
    // Saves the character's interface settings (before the game link drops
    // or switches).
    virtual void SavePlayerUiConfig() {}
    // The character folder under \user: named from the account and the
    // character's name, created when the world is entered, deleted with the
    // character.
    virtual void SetPlayerFolder(const char* /*account*/, const char* /*roleName*/) {}
    virtual void CreateUserFolder() {}
    virtual void DeletePlayerFolder() {}
    // Releases the files the defaults keep open (GameExit).
    virtual void ReleaseFiles();

private:
    KHeldIni m_SettingIni;
    bool m_bSettingTried = false;
    KHeldIni m_CommonIni;
};

// The context's hooks (App().Hooks(): a default object until SetUiHooks is
// called).
KUiHooks& UiHooks();
// Installs hooks (not owned); null restores the default object.
void SetUiHooks(KUiHooks* hooks);
// True when hooks other than the defaults are installed.
bool HasUiHooks();
// The default object (every operation harmless), the context's stand-in.
KUiHooks& DefaultUiHooks();

// The user folder files: "\user" and "\user\uicommon.ini".
constexpr const char* USER_FOLDER = "\\user";
constexpr const char* USER_COMMON_INI = "\\user\\uicommon.ini";
constexpr const char* SETTING_INI = "\\settings\\misc\\ui.ini";

// Saves an ini object to a file under the game folder so that only the user
// can read it: the folders are created 0700 and the file 0600.  The file is
// replaced whole or, when that fails, left as it was (the player is told
// through the save observer).  1 on success.
int SavePrivateIni(IIniFile* ini, const char* gamePath);
// Creates a folder (and its parents) under the game folder with mode 0700.
int CreatePrivateFolder(const char* gamePath);
// Removes the temporary files that saves cut off by a killed program left in
// a folder of the game folder and in its sub-folders levels deep.
void RemoveLeftoverTemporaries(const char* gamePath, int levels);
