/*
 * Collects an account and a password and hands them to App().Login(). Opening fills the account
 * and the recent list and sets the focus; Pulse watches the focus to open or close the on-screen
 * keyboard, and the edits, buttons and keys all end in StartLogin. A refused entry closes the
 * window and shows a message, while an accepted one is turned into a password block and sent.
 * Typed passwords are cleared from the edit when the window closes, and local copies are wiped as
 * soon as they have been used.
 */
#include "login/KUiLogin.h"

#include <cstdio>
#include <cstring>

#include "context/KUiHooks.h"
#include "engine/KIniFile.h"
#include "engine/KOneTimePad.h"
#include "login/KUiConnectInfo.h"
#include "login/KUiLoginShared.h"
#include "login/KUiSysMenu.h"
#include "net/KLogin.h"
#include "ui/KWndRoot.h"

// Drawn in this order (the last on top).
const KUiControlTable<KUiLogin> KUiLogin::kControls = {
    {"AccountList", UI_MEMBER(KUiLogin, m_AccountList), "KWndList3"},
    {"RememberBtn", UI_MEMBER(KUiLogin, m_RememberBtn), "KWndButton"},
    {"AccountListBtn", UI_MEMBER(KUiLogin, m_AccountListBtn), "KWndButton"},
    {"LoginBtn", UI_MEMBER(KUiLogin, m_LoginBtn), "KWndButton"},
    {"Password", UI_MEMBER(KUiLogin, m_Password), "KWndEdit32"},
    {"Account", UI_MEMBER(KUiLogin, m_Account), "KWndEdit32"},
};

// These run before the switch in WndProc; a notification that matches no row is still consumed
// there.
const KUiHandlerTable<KUiLogin> KUiLogin::kHandlers = {
    {UI_MEMBER(KUiLogin, m_Account), WND_NOTIFY_EDIT_CHANGE, &KUiLogin::OnAccountChanged},
    {UI_MEMBER(KUiLogin, m_LoginBtn), WND_NOTIFY_CLICK, &KUiLogin::StartLogin},
    {UI_MEMBER(KUiLogin, m_AccountListBtn), WND_NOTIFY_CLICK, &KUiLogin::ToggleAccountList},
    {UI_MEMBER(KUiLogin, m_AccountList), WND_NOTIFY_LIST_SELECT, &KUiLogin::OnAccountChosen},
};

UI_DEFINE_WINDOW(KUiLogin)

KUiLogin::KUiLogin() {
    // 31 characters plus the terminator fill the 32-byte buffers that read the edits.
    m_Account.SetLimitLength(31);
    m_Password.SetLimitLength(31);
}

KUiLogin::~KUiLogin() { m_Password.ClearText(true); }

void KUiLogin::OnSchemeLoaded(IIniFile&) {
    m_Account.SetLimitLength(31);
    m_Password.SetLimitLength(31);
    m_AccountList.Hide();
    // Starts with no rows; LoadRecentAccounts supplies the count when the window opens.
    m_AccountList.SetContent(m_Recent, 0, sizeof(m_Recent[0]), 0);
}

void KUiLogin::OnClosing(bool destroy) {
    App().Login().SetRememberAccount(m_RememberBtn.IsButtonChecked() != 0);
    m_Password.ClearText(true);
    // Fetched before the keyboard is closed, and afterwards only compared with the focus, never
    // used as an object.
    KWndWindow* keyboard = KUiVirtualKeyboard::Existing();
    KUiVirtualKeyboard::CloseWindow(destroy);
    // A hidden window keeps no keyboard focus.
    KWndWindow* focus = WndRoot_GetFocus();
    if (focus && (IsSelfOrDescendant(focus) || (keyboard && focus == keyboard))) WndRoot_SetFocus(nullptr, 0);
}

void KUiLogin::OnOpened() {
    loginui::PlaySound(1);
    m_RememberBtn.CheckButton(App().Login().GetRememberAccount() != 0);
    char account[LOGIN_ACCOUNT_SIZE] = {};
    App().Login().GetAccount(account);
    account[sizeof(account) - 1] = 0;
    m_Account.SetText(account);
    LoadRecentAccounts();
    ShowAccountList(false);
    // With a remembered account the user can type the password straight away.
    WndRoot_SetFocus(account[0] ? static_cast<KWndWindow*>(&m_Password) : &m_Account, 0);
    // Called directly so that the keyboard follows the initial focus without waiting for Pulse.
    OnFocusChanged(WndRoot_GetFocus());
}

void KUiLogin::LoadRecentAccounts() {
    std::memset(m_Recent, 0, sizeof(m_Recent));
    m_nRecent = 0;
    IIniFile* ini = UiHooks().GetCommonIni();
    for (int i = 0; ini && i < RECENT_ACCOUNTS; ++i) {
        char key[32];
        std::snprintf(key, sizeof(key), "RecentAccount%d", i);
        char value[32] = {};
        if (!ini->GetStruct("AccountList", key, value, sizeof(value))) continue;
        // Ends the ciphered bytes for strlen; the second terminator below does the same for the
        // deciphered result.
        value[sizeof(value) - 1] = 0;
        EDOneTimePad_Decipher(value, static_cast<int>(std::strlen(value)));
        value[sizeof(value) - 1] = 0;
        if (!value[0]) continue;
        // Rows are packed: if only keys 0 and 2 hold accounts, they become rows 0 and 1 and
        // m_nRecent is 2.
        std::memcpy(m_Recent[m_nRecent++], value, sizeof(value));
    }
    m_AccountList.SetContent(m_Recent, m_nRecent, sizeof(m_Recent[0]), 0);
}

void KUiLogin::ShowAccountList(bool show) {
    if (show) m_AccountList.Show();
    else m_AccountList.Hide();
    // While the list is open the fields and the login and remember buttons are disabled. The list
    // button stays enabled, so it can close the list again.
    m_Account.Enable(!show);
    m_Password.Enable(!show);
    m_RememberBtn.Enable(!show);
    m_LoginBtn.Enable(!show);
}

// Only the two edits matter: the password edit opens the keyboard and the account edit closes it.
// Focus on anything else leaves it as it is.
void KUiLogin::OnFocusChanged(KWndWindow* focus) {
    m_pLastFocus = focus;
    // The on-screen keyboard types into the password edit while it has the focus.
    if (focus == &m_Password && !KUiVirtualKeyboard::GetIfVisible()) {
        if (KUiVirtualKeyboard* keyboard = KUiVirtualKeyboard::OpenWindow()) keyboard->SetTarget(&m_Password);
    } else if (focus == &m_Account && KUiVirtualKeyboard::GetIfVisible())
        KUiVirtualKeyboard::CloseWindow(false);
}

void KUiLogin::Pulse() {
    KWndWindow* focus = WndRoot_GetFocus();
    if (focus != m_pLastFocus) OnFocusChanged(focus);
}

void KUiLogin::StartLogin() {
    char account[32] = {}, password[32] = {};
    m_Account.GetText(account, sizeof(account));
    m_Password.GetText(password, sizeof(password));
    int refused = 0;
    // The cast keeps bytes above 127 from reaching the test as negative numbers. A bad character
    // (16) takes precedence over an empty field (17), so a bad account with no password gives 16.
    for (const char* p = account; *p; ++p)
        if (!loginui::IsAccountNameChar(static_cast<uint8_t>(*p))) refused = 16;
    if (!refused && (!account[0] || !password[0])) refused = 17;
    if (refused) {
        // The password copy is wiped on this path too, before leaving.
        KLogin::Wipe(password, sizeof(password));
        CloseWindow(false);
        KUiConnectInfo::Show(refused, KUiConnectInfo::FOLLOW_LOGIN_AGAIN, 0);
        return;
    }
    // Done after the check and before sending, so capitals typed by the user make no difference to
    // the account sent.
    loginui::LowerAscii(account);
    KUiSysMenu::CloseWindow(false);
    char block[LOGIN_PASSWORD_BLOCK_SIZE] = {};
    KLogin::MakePasswordBlock(password, block);
    // From here only the block is needed; it is wiped in turn once Login has taken it.
    KLogin::Wipe(password, sizeof(password));
    App().Login().Login(account, block, 1);
    KUiConnectInfo::Show(2, 5, 0);
    KLogin::Wipe(block, sizeof(block));
    WndRoot_SetFocus(nullptr, 0);
    App().Login().SaveLoginSettings();
}

void KUiLogin::OnAccountChanged() {
    char account[32] = {};
    m_Account.GetText(account, sizeof(account));
    // Every edit is passed on, so OnOpened can fetch the same account later.
    App().Login().SetAccount(account);
}

void KUiLogin::OnAccountChosen(WPARAM, LPARAM index) {
    // Guards m_Recent against an index outside the filled rows.
    if (index < 0 || index >= m_nRecent) return;
    char text[32] = {};
    std::snprintf(text, sizeof(text), "%.31s", m_Recent[index]);
    m_Account.SetText(text);
    ShowAccountList(false);
}

// Tab and Enter in the edits: on to the next field, or log in.
int KUiLogin::OnEditKey(KWndWindow* from, LPARAM key) {
    if (from == &m_Account && (key == VK_TAB || key == VK_RETURN)) {
        WndRoot_SetFocus(&m_Password, 0);
        if (key == VK_TAB) {
            int x = 0, y = 0, w = 0, h = 0;
            m_Password.GetAbsolutePos(&x, &y);
            m_Password.GetSize(&w, &h);
            // Tab also moves the cursor, to the right edge of the password edit: x 100 and width
            // 120 give 220. Enter moves only the focus.
            WndRoot_SetCursorPos(x + w, y);
        }
        return 1;
    }
    if (from == &m_Password && key == VK_TAB) {
        // The check button is reached by cursor, not by focus; WndProc's key handling goes by what
        // the cursor is over.
        WndRoot_SetFocus(nullptr, 0);
        m_RememberBtn.CenterCursor();
        return 1;
    }
    if (from == &m_Password && key == VK_RETURN) {
        StartLogin();
        return 1;
    }
    return 0;
}

int KUiLogin::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    if (RunHandlers(this, kHandlers, uMsg, uParam, nParam)) return 1;
    switch (uMsg) {
        case WND_NOTIFY_EDIT_CHANGE:
        case WND_NOTIFY_CLICK:
        case WND_NOTIFY_LIST_SELECT: return 1;
        case WND_NOTIFY_EDIT_KEY: return OnEditKey(WndFromParam(uParam), nParam);
        case WM_KEYDOWN:
            // With the list open, any key only closes it and has no further effect.
            if (m_AccountList.IsVisible()) {
                ShowAccountList(false);
                return 1;
            }
            switch (uParam) {
                case VK_RETURN: StartLogin(); return 1;
                case VK_TAB:
                    // Completes the Tab round: account, password, remember button, login button,
                    // then back to the account.
                    if (m_LoginBtn.IsOver()) {
                        WndRoot_SetFocus(&m_Account, 0);
                        int x = 0, y = 0, w = 0, h = 0;
                        m_Account.GetAbsolutePos(&x, &y);
                        m_Account.GetSize(&w, &h);
                        WndRoot_SetCursorPos(x + w, y + h / 2);
                    } else {
                        m_LoginBtn.CenterCursor();
                    }
                    return 1;
                case VK_SPACE:
                    // Space acts on the button under the cursor, and is consumed even when there
                    // is none.
                    if (m_LoginBtn.IsOver()) StartLogin();
                    else if (m_RememberBtn.IsOver()) m_RememberBtn.CheckButton(!m_RememberBtn.IsButtonChecked());
                    return 1;
                case 37: m_LoginBtn.CenterCursor(); return 1;
                default: break;
            }
            break;
        default: break;
    }
    return KWndShowAnimate::WndProc(uMsg, uParam, nParam);
}
