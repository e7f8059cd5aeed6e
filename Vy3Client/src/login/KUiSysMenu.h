// The small system menu beside the login window: the account registration
// page, the password change page and the way back to the server list.
#pragma once

#include "ui/KWndButton.h"
#include "ui/KWndImage.h"
#include "windows/KUiWindowPattern.h"

class KUiSysMenu : public KWndShowAnimate, public KUiSingleton<KUiSysMenu> {
public:
    WND_PAINTS_AS(KUiSysMenu, KWndShowAnimate)
    UI_WINDOW_MEMBERS(KUiSysMenu, "login\\UiSysMenu.ini", 2);

    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    // The login window opens and closes with the menu.
    void OnOpened();
    void OnClosing(bool destroy);
    void OnSchemeLoaded(IIniFile& ini);

private:
    void OnRegister();
    void OnChangePassword();
    void OnBack();

    KWndButton m_RegisterBtn;
    KWndButton m_ChangePwdBtn;
    KWndButton m_BackBtn;
    char m_szRegisterUrl[80] = {};
    char m_szChangePwdUrl[80] = {};
};
