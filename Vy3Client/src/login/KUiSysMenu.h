// The small system menu beside the login window: the account registration
// page, the password change page and the way back to the server list.
#pragma once

#include "ui/KWndButton.h"
#include "ui/KWndImage.h"

class KUiSysMenu : public KWndShowAnimate {
public:
    static KUiSysMenu* OpenWindow();
    static void CloseWindow(bool destroy);
    static KUiSysMenu* GetIfVisible();

    ~KUiSysMenu() override;
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;

    KWndButton& RegisterButton() { return m_RegisterBtn; }
    KWndButton& ChangePasswordButton() { return m_ChangePwdBtn; }
    KWndButton& BackButton() { return m_BackBtn; }
    const char* GetRegisterUrl() const { return m_szRegisterUrl; }

private:
    KUiSysMenu();
    void Initialize();
    void Back();

    static KUiSysMenu* s_pSelf;

    KWndButton m_RegisterBtn;
    KWndButton m_ChangePwdBtn;
    KWndButton m_BackBtn;
    char m_szRegisterUrl[80] = {};
    char m_szChangePwdUrl[80] = {};
};
