/*
 * Shows a menu of three buttons that opens and closes together with the login window. The two web
 * addresses are read from the scheme when it loads, and clicks and keys end in the same three
 * handlers. Going back puts both windows away and returns the client to the server selection.
 */
#include "login/KUiSysMenu.h"

#include "context/KState.h"
#include "engine/KIniFile.h"
#include "engine/KWebPage.h"
#include "login/KUiLogin.h"

// Drawn in this order (the last on top).
const KUiControlTable<KUiSysMenu> KUiSysMenu::kControls = {
    {"BtnBack", UI_MEMBER(KUiSysMenu, m_BackBtn), "KWndButton"},
    {"BtnChangePassword", UI_MEMBER(KUiSysMenu, m_ChangePwdBtn), "KWndButton"},
    {"BtnRegister", UI_MEMBER(KUiSysMenu, m_RegisterBtn), "KWndButton"},
};

const KUiHandlerTable<KUiSysMenu> KUiSysMenu::kHandlers = {
    {UI_MEMBER(KUiSysMenu, m_RegisterBtn), WND_NOTIFY_CLICK, &KUiSysMenu::OnRegister},
    {UI_MEMBER(KUiSysMenu, m_ChangePwdBtn), WND_NOTIFY_CLICK, &KUiSysMenu::OnChangePassword},
    {UI_MEMBER(KUiSysMenu, m_BackBtn), WND_NOTIFY_CLICK, &KUiSysMenu::OnBack},
};

UI_DEFINE_WINDOW(KUiSysMenu)

void KUiSysMenu::OnSchemeLoaded(IIniFile& ini) {
    // A key missing from the scheme leaves its address empty.
    ini.GetString("Main", "RegisterUrl", "", m_szRegisterUrl, sizeof(m_szRegisterUrl));
    ini.GetString("Main", "ChangePWDUrl", "", m_szChangePwdUrl, sizeof(m_szChangePwdUrl));
}

void KUiSysMenu::OnOpened() { KUiLogin::OpenWindow(); }

// The flag is passed on, so both windows are kept or destroyed alike.
void KUiSysMenu::OnClosing(bool destroy) { KUiLogin::CloseWindow(destroy); }

// g_OpenUrl opens http and https addresses only.
void KUiSysMenu::OnRegister() { g_OpenUrl(m_szRegisterUrl); }

void KUiSysMenu::OnChangePassword() { g_OpenUrl(m_szChangePwdUrl); }

void KUiSysMenu::OnBack() {
    Hide();
    KUiLogin::CloseWindow(false);
    SetState(CLIENT_STATE_SELSVR);
}

int KUiSysMenu::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    if (RunHandlers(this, kHandlers, uMsg, uParam, nParam)) return 1;
    // Clicks without a handler stop here.
    if (uMsg == WND_NOTIFY_CLICK) return 1;
    if (uMsg == WM_KEYDOWN) {
        if (uParam == VK_ESCAPE) {
            OnBack();
            return 1;
        }
        if (uParam == VK_RETURN) {
            // Enter works on the button that reports being hovered over; with none, 0 is returned
            // without asking the base class.
            if (m_RegisterBtn.IsOver()) OnRegister();
            else if (m_ChangePwdBtn.IsOver()) OnChangePassword();
            else if (m_BackBtn.IsOver()) OnBack();
            else return 0;
            return 1;
        }
    }
    return KWndShowAnimate::WndProc(uMsg, uParam, nParam);
}
