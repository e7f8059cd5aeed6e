/*
 * Connects the client states and the login to the login windows without their having to know the
 * window classes. RegisterLoginWindows stores the functions below in App().WindowOpeners(), and
 * callers go through that table. Two bulk closes serve different moments: CloseLoginStageWindows
 * leaves the background and the reconnection window alone, and DestroyLoginWindows removes these
 * as well.
 */
#include "login/KUiLoginOpeners.h"

#include "context/KState.h"
#include "login/KUiConnectInfo.h"
#include "login/KUiDisconnect.h"
#include "windows/dialogs/KUiInformation2.h"
#include "login/KUiInitBackground.h"
#include "login/KUiLogin.h"
#include "login/KUiNewPlayer.h"
#include "login/KUiNotice.h"
#include "login/KUiSelPlayer.h"
#include "login/KUiSelServer.h"
#include "login/KUiSysMenu.h"
#include "login/KUiVirtualKeyboard.h"
#include "windows/dialogs/KUiMsgBox.h"
#include "login/KUiPortrait.h"
#include "services/UiWindowOpeners.h"
#include "ui/KWndRoot.h"

namespace {

void OpenStartScreen() {
    KUiInitBackground::OpenWindow();
    KUiNotice::OpenWindow();
}

void OpenServerSelection() {
    // A visible background only changes its look, so it is not opened again and its title music
    // does not restart.
    if (KUiInitBackground::GetIfVisible()) KUiInitBackground::SetLook(KUiInitBackground::LOOK_LOGIN);
    else KUiInitBackground::OpenWindow();
    KUiSelServer::OpenWindow();
}

void CloseLoginMenu() {
    KUiSysMenu::CloseWindow(true);
    KUiConnectInfo::CloseWindow(true);
}

void OpenLoginMenu() {
    // Come back from the world, the login screens' background is opened
    // again first.
    if (!KUiInitBackground::GetIfVisible()) KUiInitBackground::OpenWindow();
    KUiSysMenu::OpenWindow();
}

// Passes false, so unlike CloseLoginMenu it does not ask for the windows to be destroyed.
void LeaveCharacterSelection() {
    KUiConnectInfo::CloseWindow(false);
    KUiNewPlayer::CloseWindow(false);
}

void OpenCharacterSelection(int roleCount) {
    KUiInitBackground::SetLook(KUiInitBackground::LOOK_SELECT);
    // An account without characters goes straight to creation: 0 opens KUiNewPlayer, 2 opens
    // KUiSelPlayer. The look set above is LOOK_SELECT in both cases.
    if (roleCount > 0) KUiSelPlayer::OpenWindow();
    else KUiNewPlayer::OpenWindow();
}

void ShowConnectInfo(int message, int followUp, int roleIndex) { KUiConnectInfo::Show(message, followUp, roleIndex); }

void CloseConnectInfo(bool destroy) { KUiConnectInfo::CloseWindow(destroy); }

void HideServerSelection() { KUiSelServer::CloseWindow(false); }

// Closes just the windows of the state that timed out; other states close nothing.
void CloseWindowsOnTimeout(int state) {
    if (state == CLIENT_STATE_LOGIN) {
        KUiSysMenu::CloseWindow(false);
    } else if (state == CLIENT_STATE_SELCHAR) {
        KUiSelPlayer::CloseWindow();
        KUiNewPlayer::CloseWindow(false);
    }
}

void CloseInitBackground(bool destroy) { KUiInitBackground::CloseWindow(destroy); }

void ShowDisconnect(bool kicked) { KUiDisconnect::Show(kicked); }
bool IsDisconnectOpen() { return KUiDisconnect::IsOpen(); }
// With true the login is also reset and the client returns to CLIENT_STATE_INIT; with false only
// the window and its box go.
void CloseDisconnect(bool reset) { KUiDisconnect::CloseWindow(reset); }

}  // namespace

void CloseLoginStageWindows() {
    KUiSysMenu::CloseWindow(true);
    KUiSelServer::CloseWindow(true);
    KUiSelPlayer::CloseWindow();
    KUiNewPlayer::CloseWindow(true);
    KUiConnectInfo::CloseWindow(true);
    KUiNotice::CloseWindow(true);
    CloseInformation();
    CloseInformation3();
}

void DestroyLoginWindows() {
    CloseLoginStageWindows();
    KUiInitBackground::CloseWindow(true);
    KUiPortrait::CloseWindow(true);
    KUiVirtualKeyboard::CloseWindow(true);
    // False, because shutting down the UI must not reset the login or change the client state.
    KUiDisconnect::CloseWindow(false);
    KUiInformation2::CloseWindow(true);
    KUiInformation::CloseWindow(true);
    KUiInformation3::CloseWindow(true);
    // Stays last, so that the walk comes after every close above.
    WndRoot_FrameWalk();
}

// Has to run before anyone calls through these entries; each function's signature must match its
// table field.
void RegisterLoginWindows() {
    KUiWindowOpeners& o = App().WindowOpeners();
    o.OpenStartScreen = &OpenStartScreen;
    o.OpenServerSelection = &OpenServerSelection;
    o.CloseLoginMenu = &CloseLoginMenu;
    o.OpenLoginMenu = &OpenLoginMenu;
    o.LeaveCharacterSelection = &LeaveCharacterSelection;
    o.OpenCharacterSelection = &OpenCharacterSelection;
    o.ShowConnectInfo = &ShowConnectInfo;
    o.CloseConnectInfo = &CloseConnectInfo;
    o.HideServerSelection = &HideServerSelection;
    o.ShowDisconnect = &ShowDisconnect;
    o.IsDisconnectOpen = &IsDisconnectOpen;
    o.CloseDisconnect = &CloseDisconnect;
    o.CloseWindowsOnTimeout = &CloseWindowsOnTimeout;
    o.CloseLoginWindows = &CloseLoginStageWindows;
    o.CloseInitBackground = &CloseInitBackground;
}

