// The character selection: up to three character buttons, an information
// panel per character, a large picture of the chosen one, and the buttons
// Ok, Cancel, Del and New.
#pragma once

#include "ui/KWndButton.h"
#include "ui/KWndImage.h"
#include "ui/KWndImageTextButton.h"
#include "ui/KWndText.h"
#include "windows/KUiWindowPattern.h"

class IIniFile;

// A character button: a push button with the name, faction and level.
class KWndPlayerButton : public KWndButton {
public:
    KWndPlayerButton();
    int Init(IIniFile* ini, const char* section) override;
    void SetChecked(bool checked);

    KWndText32 m_Name;
    KWndText32 m_Faction;
    KWndText32 m_Level;
    uint32_t m_UpColor = 0, m_DownColor = 0, m_OverColor = 0;
};

class KUiSelPlayer_List : public KWndWindow {
public:
    enum { BUTTONS = 3 };
    KUiSelPlayer_List();
    int Init(IIniFile* ini, const char* section) override;
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    // Shows count buttons spaced DefaultSpace apart and checks the selected.
    void Arrange(int count, int selected);

    KWndPlayerButton m_Buttons[BUTTONS];
    int m_nDefaultSpace = 0;
    int m_nFirstX = 0, m_nFirstY = 0;
};

class KUiSelPlayer_Info : public KWndImage {
public:
    KUiSelPlayer_Info();
    int Init(IIniFile* ini, const char* section) override;

    KWndImage m_Portrait;
    KWndText32 m_Name, m_Career, m_Level;
    KWndImageTextButton m_Exp;
    KWndText32 m_LastMap, m_LastTime, m_LastIp;
};

class KUiSelPlayer : public KWndShowAnimate, public KUiSingleton<KUiSelPlayer> {
public:
    enum { MAX_ROLES = 3 };
    UI_WINDOW_MEMBERS(KUiSelPlayer, "login\\SelectPlayer.ini", 2);
    static constexpr const char* kMainSection = "SelRole";

    // Opens the creation window instead (and gives null) when the account
    // has no character.
    static KUiSelPlayer* OpenWindow();
    // The selection is built anew on every opening: closing deletes it.
    static void CloseWindow(bool destroy = true);

    void UpdateData() override;
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    void Pulse() override;
    void OnOpened();
    void OnClosing(bool destroy);
    void OnSchemeLoaded(IIniFile& ini);

    int GetSelected() const { return m_nSelect; }
    int GetRoleCount() const { return m_nRoleCount; }

private:
    void Choose(int index, bool playSound);
    void OnOk();
    void OnCancel();
    void OnDel();
    void OnNew();

    KWndImage m_Container;
    KWndButton m_Ok, m_Cancel, m_Del, m_New;
    KWndImage m_Player;
    KUiSelPlayer_List m_List;
    KUiSelPlayer_Info m_Info[MAX_ROLES];
    char m_szPrefix[128] = {};
    int m_nRoleCount = 0;
    int m_nSelect = -1;
    uint8_t m_Gender[MAX_ROLES] = {};
    uint8_t m_Series[MAX_ROLES] = {};
    char m_Sound[MAX_ROLES][128] = {};
    bool m_bAnimating = false;
};

double RoleExperiencePercent(int64_t experience, int64_t needed);
