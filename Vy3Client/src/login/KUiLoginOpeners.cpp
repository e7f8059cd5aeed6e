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
#include "ui/KWndRoot.h"
#include "windows/KUiWindowPattern.h"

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
}

// --- the registry entries of the login windows not yet on the pattern --------

UI_DEFINE_WINDOW_OPS(KUiInitBackground) {
    KUiWindowOps ops;
    ops.IsVisible = [] { return KUiInitBackground::GetIfVisible() != nullptr; };
    ops.Open = [](intptr_t, intptr_t) { return KUiInitBackground::OpenWindow() ? 1 : 0; };
    ops.Close = [](bool destroy) { KUiInitBackground::CloseWindow(destroy); };
    static const KUiOperationTable kOps = {
        {UIOP(KUiInitBackground, StopTitleMusic), [](intptr_t, intptr_t) { return KUiInitBackground::StopTitleMusic(); }},
    };
    ops.operations = &kOps;
    return ops;
}

UI_DEFINE_WINDOW_OPS(KUiPortrait) {
    KUiWindowOps ops;
    ops.IsVisible = [] { return KUiPortrait::GetIfVisible() != nullptr; };
    ops.Close = [](bool destroy) { KUiPortrait::CloseWindow(destroy); };
    static const KUiOperationTable kOps = {
        {UIOP(KUiPortrait, LoadPortraitTable), [](intptr_t, intptr_t) { return LoadPortraitTable(); }},
        {UIOP(KUiPortrait, FreePortraitTable), [](intptr_t, intptr_t) { return FreePortraitTable(); }},
    };
    ops.operations = &kOps;
    return ops;
}

UI_DEFINE_WINDOW_OPS(KUiInformation) {
    KUiWindowOps ops;
    ops.IsVisible = [] { return GetInformationBox() && GetInformationBox()->IsVisible(); };
    static const KUiOperationTable kOps = {
        {UIOP(KUiInformation, Close), [](intptr_t, intptr_t) { CloseInformation(); return 1; }},
        {UIOP(KUiInformation, Initialize), [](intptr_t, intptr_t) { return 1; }},
        {UIOP(KUiInformation, LoadScheme), [](intptr_t, intptr_t) { return 1; }},
    };
    ops.operations = &kOps;
    return ops;
}

UI_DEFINE_WINDOW_OPS(KUiInformation3) {
    KUiWindowOps ops;
    ops.IsVisible = [] { return GetInformation3Box() && GetInformation3Box()->IsVisible(); };
    static const KUiOperationTable kOps = {
        {UIOP(KUiInformation3, Close), [](intptr_t, intptr_t) { CloseInformation3(); return 1; }},
        {UIOP(KUiInformation3, Initialize), [](intptr_t, intptr_t) { return 1; }},
        {UIOP(KUiInformation3, LoadScheme), [](intptr_t, intptr_t) { return 1; }},
    };
    ops.operations = &kOps;
    return ops;
}

UI_DEFINE_WINDOW_OPS(KUiInformation2) {
    KUiWindowOps ops;
    ops.IsVisible = [] { return KUiInformation2::Get()->IsVisible() != 0; };
    static const KUiOperationTable kOps = {
        {UIOP(KUiInformation2, Close), [](intptr_t, intptr_t) { KUiInformation2::Get()->Close(); return 1; }},
        {UIOP(KUiInformation2, Initialize), [](intptr_t, intptr_t) { return KUiInformation2::Get() ? 1 : 0; }},
        {UIOP(KUiInformation2, LoadScheme), [](intptr_t, intptr_t) { return 1; }},
        {UIOP(KUiInformation2, QueueTalk), [](intptr_t records, intptr_t count) {
             KUiInformation2::Get()->QueueTalk(reinterpret_cast<const KUiTalkRecord*>(records), static_cast<int>(count));
             return 1;
         }},
    };
    ops.operations = &kOps;
    return ops;
}

UI_DEFINE_WINDOW_OPS(KUiSelServer) {
    KUiWindowOps ops;
    ops.IsVisible = [] { return KUiSelServer::GetIfVisible() != nullptr; };
    ops.Open = [](intptr_t, intptr_t) { return KUiSelServer::OpenWindow() ? 1 : 0; };
    ops.Close = [](bool destroy) { KUiSelServer::CloseWindow(destroy); };
    return ops;
}

UI_DEFINE_WINDOW_OPS(KUiConnectInfo) {
    KUiWindowOps ops;
    ops.IsVisible = [] { return KUiConnectInfo::GetIfVisible() != nullptr; };
    ops.Close = [](bool destroy) { KUiConnectInfo::CloseWindow(destroy); };
    return ops;
}

UI_DEFINE_WINDOW_OPS(KUiSelPlayer) {
    KUiWindowOps ops;
    ops.IsVisible = [] { return KUiSelPlayer::GetIfVisible() != nullptr; };
    ops.Open = [](intptr_t, intptr_t) { return KUiSelPlayer::OpenWindow() ? 1 : 0; };
    ops.Close = [](bool) { KUiSelPlayer::CloseWindow(); };
    return ops;
}

UI_DEFINE_WINDOW_OPS(KUiNewPlayer) {
    KUiWindowOps ops;
    ops.IsVisible = [] { return KUiNewPlayer::GetIfVisible() != nullptr; };
    ops.Open = [](intptr_t, intptr_t) { return KUiNewPlayer::OpenWindow() ? 1 : 0; };
    ops.Close = [](bool destroy) { KUiNewPlayer::CloseWindow(destroy); };
    return ops;
}

UI_DEFINE_WINDOW_OPS(KUiDisconnect) {
    KUiWindowOps ops;
    ops.IsVisible = [] { return KUiDisconnect::IsOpen(); };
    ops.Close = [](bool reset) { KUiDisconnect::CloseWindow(reset); };
    return ops;
}
