#include "login/KUiSysMenu.h"

#include "app/KState.h"
#include "engine/KIniFile.h"
#include "engine/KWebPage.h"
#include "login/KUiLogin.h"
#include "login/KUiLoginShared.h"
#include "ui/KWndRoot.h"

KUiSysMenu* KUiSysMenu::s_pSelf = nullptr;

KUiSysMenu::KUiSysMenu() {
    AddChild(&m_RegisterBtn);
    AddChild(&m_ChangePwdBtn);
    AddChild(&m_BackBtn);
}

KUiSysMenu::~KUiSysMenu() {
    if (s_pSelf == this) s_pSelf = nullptr;
}

void KUiSysMenu::Initialize() {
    const loginui::LayoutItem items[] = {{this, "Main"},
                                         {&m_RegisterBtn, "BtnRegister"},
                                         {&m_ChangePwdBtn, "BtnChangePassword"},
                                         {&m_BackBtn, "BtnBack"}};
    loginui::LoadLayout("login\\UiSysMenu.ini", items, std::size(items));
    if (IIniFile* ini = loginui::OpenSchemeIni("login\\UiSysMenu.ini")) {
        ini->GetString("Main", "RegisterUrl", "", m_szRegisterUrl, sizeof(m_szRegisterUrl));
        ini->GetString("Main", "ChangePWDUrl", "", m_szChangePwdUrl, sizeof(m_szChangePwdUrl));
        ini->Release();
    }
    WndRoot_AddWindow(this, 2);
}

KUiSysMenu* KUiSysMenu::OpenWindow() {
    if (!s_pSelf) {
        s_pSelf = new KUiSysMenu;
        s_pSelf->Initialize();
    }
    KUiLogin::OpenWindow();
    s_pSelf->Show();
    return s_pSelf;
}

void KUiSysMenu::CloseWindow(bool destroy) {
    KUiLogin::CloseWindow(destroy);
    if (!s_pSelf) return;
    s_pSelf->Hide();
    if (destroy) {
        s_pSelf->MarkForDeletion();
        s_pSelf = nullptr;
    }
}

KUiSysMenu* KUiSysMenu::GetIfVisible() { return (s_pSelf && s_pSelf->IsVisible()) ? s_pSelf : nullptr; }

void KUiSysMenu::Back() {
    Hide();
    KUiLogin::CloseWindow(false);
    SetState(CLIENT_STATE_SELSVR);
}

int KUiSysMenu::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    if (uMsg == WND_NOTIFY_CLICK) {
        KWndWindow* from = WndFromParam(uParam);
        // g_OpenUrl opens http and https addresses only.
        if (from == &m_RegisterBtn) g_OpenUrl(m_szRegisterUrl);
        else if (from == &m_ChangePwdBtn) g_OpenUrl(m_szChangePwdUrl);
        else if (from == &m_BackBtn) Back();
        return 1;
    }
    if (uMsg == WM_KEYDOWN) {
        if (uParam == VK_ESCAPE) {
            Back();
            return 1;
        }
        if (uParam == VK_RETURN) {
            if (m_RegisterBtn.IsOver()) g_OpenUrl(m_szRegisterUrl);
            else if (m_ChangePwdBtn.IsOver()) g_OpenUrl(m_szChangePwdUrl);
            else if (m_BackBtn.IsOver()) Back();
            else return 0;
            return 1;
        }
    }
    return KWndShowAnimate::WndProc(uMsg, uParam, nParam);
}
