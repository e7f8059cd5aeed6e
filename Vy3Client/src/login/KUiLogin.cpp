#include "login/KUiLogin.h"

#include <cstdio>
#include <cstring>

#include "app/KUiHooks.h"
#include "engine/KIniFile.h"
#include "engine/KOneTimePad.h"
#include "login/KUiConnectInfo.h"
#include "login/KUiLoginShared.h"
#include "login/KUiSysMenu.h"
#include "net/KLogin.h"
#include "ui/KWndRoot.h"

KUiLogin* KUiLogin::s_pSelf = nullptr;

KUiLogin::KUiLogin() {
    AddChild(&m_Account);
    AddChild(&m_Password);
    AddChild(&m_LoginBtn);
    AddChild(&m_AccountListBtn);
    AddChild(&m_RememberBtn);
    AddChild(&m_AccountList);
    m_Account.SetLimitLength(31);
    m_Password.SetLimitLength(31);
}

KUiLogin::~KUiLogin() {
    if (s_pSelf == this) s_pSelf = nullptr;
    m_Password.ClearText(true);
}

void KUiLogin::Initialize() {
    const loginui::LayoutItem items[] = {{this, "Main"},
                                         {&m_AccountList, "AccountList"},
                                         {&m_Account, "Account"},
                                         {&m_Password, "Password"},
                                         {&m_LoginBtn, "LoginBtn"},
                                         {&m_AccountListBtn, "AccountListBtn"},
                                         {&m_RememberBtn, "RememberBtn"}};
    loginui::LoadLayout("login\\UiLogin.ini", items, std::size(items));
    m_Account.SetLimitLength(31);
    m_Password.SetLimitLength(31);
    m_AccountList.Hide();
    m_AccountList.SetContent(m_Recent, 0, sizeof(m_Recent[0]), 0);
    m_Keyboard.SetTarget(&m_Password);
    WndRoot_AddWindow(this, 2);
}

KUiLogin* KUiLogin::OpenWindow() {
    if (!s_pSelf) {
        s_pSelf = new KUiLogin;
        s_pSelf->Initialize();
    }
    loginui::PlaySound(1);
    s_pSelf->Show();
    return s_pSelf;
}

void KUiLogin::CloseWindow(bool destroy) {
    if (!s_pSelf) return;
    g_Login.SetRememberAccount(s_pSelf->m_RememberBtn.IsButtonChecked() != 0);
    KUiLogin* self = s_pSelf;
    if (destroy) {
        self->m_Keyboard.Hide();
        self->m_Password.ClearText(true);
        self->Hide();
        self->MarkForDeletion();
        s_pSelf = nullptr;
    } else {
        self->m_Password.ClearText(true);
        self->Hide();
        self->m_Keyboard.Hide();
    }
    // A hidden window keeps no keyboard focus.
    KWndWindow* focus = WndRoot_GetFocus();
    if (focus && (self->IsSelfOrDescendant(focus) || focus == &self->m_Keyboard)) WndRoot_SetFocus(nullptr, 0);
}

KUiLogin* KUiLogin::GetIfVisible() { return (s_pSelf && s_pSelf->IsVisible()) ? s_pSelf : nullptr; }

void KUiLogin::Show() {
    KWndShowAnimate::Show();
    BringToTop();
    m_RememberBtn.CheckButton(g_Login.GetRememberAccount() != 0);
    char account[LOGIN_ACCOUNT_SIZE] = {};
    g_Login.GetAccount(account);
    account[sizeof(account) - 1] = 0;
    m_Account.SetText(account);
    LoadRecentAccounts();
    ShowAccountList(false);
    WndRoot_SetFocus(account[0] ? static_cast<KWndWindow*>(&m_Password) : &m_Account, 0);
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
        value[sizeof(value) - 1] = 0;
        EDOneTimePad_Decipher(value, static_cast<int>(std::strlen(value)));
        value[sizeof(value) - 1] = 0;
        if (!value[0]) continue;
        std::memcpy(m_Recent[m_nRecent++], value, sizeof(value));
    }
    m_AccountList.SetContent(m_Recent, m_nRecent, sizeof(m_Recent[0]), 0);
}

void KUiLogin::ShowAccountList(bool show) {
    if (show) m_AccountList.Show();
    else m_AccountList.Hide();
    m_Account.Enable(!show);
    m_Password.Enable(!show);
    m_RememberBtn.Enable(!show);
    m_LoginBtn.Enable(!show);
}

void KUiLogin::OnFocusChanged(KWndWindow* focus) {
    m_pLastFocus = focus;
    if (focus == &m_Password && !m_Keyboard.IsShown()) m_Keyboard.Show();
    else if (focus == &m_Account && m_Keyboard.IsShown()) m_Keyboard.Hide();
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
    for (const char* p = account; *p; ++p)
        if (!loginui::IsAccountNameChar(static_cast<uint8_t>(*p))) refused = 16;
    if (!refused && (!account[0] || !password[0])) refused = 17;
    if (refused) {
        KLogin::Wipe(password, sizeof(password));
        CloseWindow(false);
        KUiConnectInfo::Show(refused, KUiConnectInfo::FOLLOW_LOGIN_AGAIN, 0);
        return;
    }
    loginui::LowerAscii(account);
    KUiSysMenu::CloseWindow(false);
    char block[LOGIN_PASSWORD_BLOCK_SIZE] = {};
    KLogin::MakePasswordBlock(password, block);
    KLogin::Wipe(password, sizeof(password));
    g_Login.Login(account, block, 1);
    KUiConnectInfo::Show(2, 5, 0);
    KLogin::Wipe(block, sizeof(block));
    WndRoot_SetFocus(nullptr, 0);
    g_Login.SaveLoginSettings();
}

int KUiLogin::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    KWndWindow* from = WndFromParam(uParam);
    switch (uMsg) {
        case WND_NOTIFY_EDIT_CHANGE:
            if (from == &m_Account) {
                char account[32] = {};
                m_Account.GetText(account, sizeof(account));
                g_Login.SetAccount(account);
            }
            return 1;
        case WND_NOTIFY_EDIT_KEY:
            if (from == &m_Account && (nParam == VK_TAB || nParam == VK_RETURN)) {
                WndRoot_SetFocus(&m_Password, 0);
                if (nParam == VK_TAB) {
                    int x = 0, y = 0, w = 0, h = 0;
                    m_Password.GetAbsolutePos(&x, &y);
                    m_Password.GetSize(&w, &h);
                    WndRoot_SetCursorPos(x + w, y);
                }
                return 1;
            }
            if (from == &m_Password && nParam == VK_TAB) {
                WndRoot_SetFocus(nullptr, 0);
                m_RememberBtn.CenterCursor();
                return 1;
            }
            if (from == &m_Password && nParam == VK_RETURN) {
                StartLogin();
                return 1;
            }
            return 0;
        case WND_NOTIFY_CLICK:
            if (from == &m_LoginBtn) StartLogin();
            else if (from == &m_AccountListBtn) ShowAccountList(!m_AccountList.IsVisible());
            return 1;
        case WND_NOTIFY_LIST_SELECT:
            if (from == &m_AccountList && nParam >= 0 && nParam < m_nRecent) {
                char text[32] = {};
                std::snprintf(text, sizeof(text), "%.31s", m_Recent[nParam]);
                m_Account.SetText(text);
                ShowAccountList(false);
            }
            return 1;
        case WM_KEYDOWN:
            if (m_AccountList.IsVisible()) {
                ShowAccountList(false);
                return 1;
            }
            switch (uParam) {
                case VK_RETURN: StartLogin(); return 1;
                case VK_TAB:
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
                    if (m_LoginBtn.IsOver()) StartLogin();
                    else if (m_RememberBtn.IsOver()) m_RememberBtn.CheckButton(!m_RememberBtn.IsButtonChecked());
                    return 1;
                case 37: m_LoginBtn.CenterCursor(); return 1;
                default: break;
            }
            break;
        case WM_CHAR:
            break;
        default:
            break;
    }
    return KWndShowAnimate::WndProc(uMsg, uParam, nParam);
}
