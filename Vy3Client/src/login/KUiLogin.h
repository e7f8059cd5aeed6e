// The account login window: account and password edits, the list of recent
// accounts, the remember check button, the login button, and the virtual
// keyboard that types into the password edit.
#pragma once

#include "login/KUiVirtualKeyboard.h"
#include "ui/KWndButton.h"
#include "ui/KWndEdit.h"
#include "ui/KWndImage.h"
#include "ui/widgets/KWndList3.h"
#include "windows/KUiWindowPattern.h"

class KUiLogin : public KWndShowAnimate, public KUiSingleton<KUiLogin> {
public:
    WND_PAINTS_AS(KUiLogin, KWndShowAnimate)
    enum { RECENT_ACCOUNTS = 6 };
    UI_WINDOW_MEMBERS(KUiLogin, "login\\UiLogin.ini", 2);

    KUiLogin();
    ~KUiLogin() override;
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    void Pulse() override;
    // Fills the account from the login settings and focuses an edit.
    void OnOpened();
    // Keeps the remember choice and forgets the typed password.
    void OnClosing(bool destroy);
    void OnSchemeLoaded(IIniFile& ini);

    void StartLogin();

private:
    void OnAccountChanged();
    void ToggleAccountList() { ShowAccountList(!m_AccountList.IsVisible()); }
    void OnAccountChosen(WPARAM, LPARAM index);
    int OnEditKey(KWndWindow* from, LPARAM key);
    void LoadRecentAccounts();
    void ShowAccountList(bool show);
    void OnFocusChanged(KWndWindow* focus);

    KWndList3 m_AccountList;
    KWndEdit32 m_Account;
    KWndEdit32 m_Password;
    KWndButton m_LoginBtn;
    KWndButton m_AccountListBtn;
    KWndButton m_RememberBtn;
    char m_Recent[RECENT_ACCOUNTS][32] = {};
    int m_nRecent = 0;
    KWndWindow* m_pLastFocus = nullptr;
};
