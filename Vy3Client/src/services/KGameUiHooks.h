// The game's user interface as the application sees it: the life cycle, the
// client callback, the UI context and the login-stage windows (through the
// window-opener table).
#pragma once

#include "context/KUiHooks.h"

// Has no data members: the overrides pass each call on to state held elsewhere, so a new hook
// needs its state there and not here. Pointers returned by the ini getters belong to the UI
// context and end when it closes the file.
class KGameUiHooks : public KUiHooks {
public:
    int UiInit() override;
    int UiStart() override;
    void UiSetScreenSize(int width, int height) override;
    void UiUpdateCurrentTime() override;
    void UiPulse() override;
    void UiPaint(int frame) override;
    void UiProcessInput(UINT message, WPARAM wParam, LPARAM lParam) override;
    void UiEnterGame() override;
    void UiExitGame() override;
    int UiExit() override;
    void UiDeletePortrait() override;
    IClientCallback* GetClientCallback() override;
    // Pair each call with one DestroyInlinePicSink; the pointer must not be deleted by the caller,
    // as void carries no destructor.
    void* CreateInlinePicSink(iRepresentShell* shell) override;
    void DestroyInlinePicSink(void* sink) override;

    bool OpenEscapeMenu() override;
    // Text comes before caption, and the strings are in the game's encoding, not UTF-8.
    int AskYesNo(const char* text, const char* caption, const char* yes, const char* no) override;
    bool AskQuitInGame(const char* text, const char* yes, const char* no) override;
    void OpenStartScreen() override;
    void OpenServerSelection() override;
    void CloseLoginMenu() override;
    void OpenLoginMenu() override;
    void LeaveCharacterSelection() override;
    void OpenCharacterSelection(int roleCount) override;
    void ShowConnectInfo(int message, int followUp, int roleIndex) override;
    void HideServerSelection() override;
    void ShowDisconnect(bool kicked) override;
    bool IsDisconnectOpen() override;
    void CloseWindowsOnTimeout(int state) override;
    bool AddSystemMessage(const char* text) override;

    IIniFile* GetSettingIni() override;
    IIniFile* GetCommonIni() override;
    void SaveCommonIni() override;
    void SavePlayerUiConfig() override;
    void SetPlayerFolder(const char* account, const char* roleName) override;
    void CreateUserFolder() override;
    void DeletePlayerFolder() override;
    // Drops unsaved common settings, so call SaveCommonIni first if they are to be kept.
    void ReleaseFiles() override;
};

// The one shared instance, created on first use.
KGameUiHooks& GameUiHooks();
