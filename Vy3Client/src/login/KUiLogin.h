// The account login window: account and password edits, the list of recent
// accounts, the remember check button, the login button, and the virtual
// keyboard that types into the password edit.
#pragma once

#include "login/KUiVirtualKeyboard.h"
#include "ui/KWndButton.h"
#include "ui/KWndEdit.h"
#include "ui/KWndImage.h"
#include "ui/widgets/KWndList3.h"

class KUiLogin : public KWndShowAnimate {
public:
    enum { RECENT_ACCOUNTS = 6 };

    static KUiLogin* OpenWindow();
    static void CloseWindow(bool destroy);
    static KUiLogin* GetIfVisible();

    ~KUiLogin() override;
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    void Show() override;
    void Pulse() override;

    KWndEdit& AccountEdit() { return m_Account; }
    KWndEdit& PasswordEdit() { return m_Password; }
    KWndButton& LoginButton() { return m_LoginBtn; }
    KWndButton& RememberButton() { return m_RememberBtn; }
    KWndButton& AccountListButton() { return m_AccountListBtn; }
    KWndList3& AccountList() { return m_AccountList; }
    KUiVirtualKeyboard& Keyboard() { return m_Keyboard; }
    int GetRecentCount() const { return m_nRecent; }
    const char* GetRecent(int n) const { return (n >= 0 && n < m_nRecent) ? m_Recent[n] : ""; }
    void StartLogin();

private:
    KUiLogin();
    void Initialize();
    void LoadRecentAccounts();
    void ShowAccountList(bool show);
    void OnFocusChanged(KWndWindow* focus);

    static KUiLogin* s_pSelf;

    KWndList3 m_AccountList;
    KWndEdit32 m_Account;
    KWndEdit32 m_Password;
    KWndButton m_LoginBtn;
    KWndButton m_AccountListBtn;
    KWndButton m_RememberBtn;
    KUiVirtualKeyboard m_Keyboard;
    char m_Recent[RECENT_ACCOUNTS][32] = {};
    int m_nRecent = 0;
    KWndWindow* m_pLastFocus = nullptr;
};
