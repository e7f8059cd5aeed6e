#include "login/KUiLoginOpeners.h"

#include "app/KState.h"
#include "login/KUiConnectInfo.h"
#include "login/KUiDisconnect.h"
#include "login/KUiInformation2.h"
#include "login/KUiInitBackground.h"
#include "login/KUiLogin.h"
#include "login/KUiNewPlayer.h"
#include "login/KUiNotice.h"
#include "login/KUiSelPlayer.h"
#include "login/KUiSelServer.h"
#include "login/KUiSysMenu.h"
#include "login/KUiMsgBox.h"
#include "login/KUiPortrait.h"
#include "login/KUiRoleNames.h"
#include "services/UiWindowOpeners.h"
#include "services/UiWindowRegistry.h"
#include <cstring>
#include "ui/KWndRoot.h"

namespace {

void OpenStartScreen() {
    KUiInitBackground::OpenWindow();
    KUiNotice::OpenWindow();
}

void OpenServerSelection() {
    if (KUiInitBackground::GetIfVisible()) KUiInitBackground::SetLook(KUiInitBackground::LOOK_LOGIN);
    else KUiInitBackground::OpenWindow();
    KUiSelServer::OpenWindow();
}

void CloseLoginMenu() {
    KUiSysMenu::CloseWindow(true);
    KUiConnectInfo::CloseWindow(true);
}

void OpenLoginMenu() { KUiSysMenu::OpenWindow(); }

void LeaveCharacterSelection() {
    KUiConnectInfo::CloseWindow(false);
    KUiNewPlayer::CloseWindow(false);
}

void OpenCharacterSelection(int roleCount) {
    KUiInitBackground::SetLook(KUiInitBackground::LOOK_SELECT);
    if (roleCount > 0) KUiSelPlayer::OpenWindow();
    else KUiNewPlayer::OpenWindow();
}

void ShowConnectInfo(int message, int followUp, int roleIndex) { KUiConnectInfo::Show(message, followUp, roleIndex); }

void CloseConnectInfo(bool destroy) { KUiConnectInfo::CloseWindow(destroy); }

void HideServerSelection() { KUiSelServer::CloseWindow(false); }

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
void CloseDisconnect(bool reset) { KUiDisconnect::CloseWindow(reset); }

bool Is(const char* a, const char* b) { return a && std::strcmp(a, b) == 0; }

// The windows the life cycle reaches by class name.
void RegisterByName() {
    KUiWindowOps background;
    background.IsVisible = [] { return KUiInitBackground::GetIfVisible() != nullptr; };
    background.Exists = [] { return KUiInitBackground::GetIfVisible() != nullptr; };
    background.Open = [](intptr_t, intptr_t) { return KUiInitBackground::OpenWindow() ? 1 : 0; };
    background.Close = [](bool destroy) { KUiInitBackground::CloseWindow(destroy); };
    background.Call = [](const char* op, intptr_t a, intptr_t) {
        if (Is(op, "StopTitleMusic")) return KUiInitBackground::StopTitleMusic();
        if (Is(op, "SetLook")) {
            KUiInitBackground::SetLook(static_cast<int>(a));
            return 1;
        }
        return 0;
    };
    UiRegisterWindow("KUiInitBackground", background);

    KUiWindowOps portrait;
    portrait.IsVisible = [] { return KUiPortrait::GetIfVisible() != nullptr; };
    portrait.Close = [](bool destroy) { KUiPortrait::CloseWindow(destroy); };
    portrait.Call = [](const char* op, intptr_t, intptr_t) {
        if (Is(op, "LoadPortraitTable")) return LoadPortraitTable();
        if (Is(op, "FreePortraitTable")) return FreePortraitTable();
        return 0;
    };
    UiRegisterWindow("KUiPortrait", portrait);

    KUiWindowOps info;
    info.IsVisible = [] { return GetInformationBox() && GetInformationBox()->IsVisible(); };
    info.Call = [](const char* op, intptr_t, intptr_t) {
        if (Is(op, "Close")) CloseInformation();
        return Is(op, "Close") ? 1 : 0;
    };
    UiRegisterWindow("KUiInformation", info);
    KUiWindowOps info3;
    info3.IsVisible = [] { return GetInformation3Box() && GetInformation3Box()->IsVisible(); };
    info3.Call = [](const char* op, intptr_t, intptr_t) {
        if (Is(op, "Close")) CloseInformation3();
        return Is(op, "Close") ? 1 : 0;
    };
    UiRegisterWindow("KUiInformation3", info3);
    KUiWindowOps info2;
    info2.IsVisible = [] { return KUiInformation2::Get()->IsVisible() != 0; };
    info2.Call = [](const char* op, intptr_t, intptr_t) {
        if (Is(op, "Close")) KUiInformation2::Get()->Close();
        return Is(op, "Close") ? 1 : 0;
    };
    UiRegisterWindow("KUiInformation2", info2);
}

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
    KUiDisconnect::CloseWindow(false);
    WndRoot_FrameWalk();
    DestroyMessageBoxes();
    KUiInformation2::Destroy();
}

void RegisterLoginWindows() {
    KUiWindowOpeners& o = g_UiWindowOpeners;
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
    RegisterByName();
}

namespace {
const bool s_bRegistered = [] {
    RegisterLoginWindows();
    return true;
}();
}  // namespace
