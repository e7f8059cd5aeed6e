#include "login/KUiNotice.h"

#include <cstring>

#include "app/KState.h"
#include "engine/KEncodeText.h"
#include "engine/KIniFile.h"
#include "login/KUiLoginShared.h"
#include "ui/KWndRoot.h"

KUiNotice* KUiNotice::s_pSelf = nullptr;

KUiNotice::KUiNotice() {
    AddChild(&m_NoticeList);
    AddChild(&m_CreatorList);
    AddChild(&m_CloseBtn);
}

KUiNotice::~KUiNotice() {
    if (s_pSelf == this) s_pSelf = nullptr;
}

void KUiNotice::Initialize() {
    if (IIniFile* ini = loginui::OpenSchemeIni("Notice.ini")) {
        Init(ini, "Main");
        m_NoticeList.Init(ini, "NoticeList");
        m_CreatorList.Init(ini, "CreatorList");
        m_CloseBtn.Init(ini, "CloseBtn");
        KWndMessageListBox* lists[2] = {&m_NoticeList, &m_CreatorList};
        const char* keys[2] = {"1", "2"};
        for (int i = 0; i < 2; ++i) {
            char text[256] = {};
            ini->GetString("NoticeInfo", keys[i], "", text, sizeof(text));
            const int len = TEncodeText(text, static_cast<int>(strnlen(text, sizeof(text) - 1)));
            lists[i]->Clear();
            if (len > 0) lists[i]->AddOneMessage(text, len);
        }
        ini->Release();
    }
    WndRoot_AddWindow(this, 2);
}

KUiNotice* KUiNotice::OpenWindow() {
    if (!s_pSelf) {
        s_pSelf = new KUiNotice;
        s_pSelf->Initialize();
    }
    loginui::PlaySound(1);
    s_pSelf->BringToTop();
    s_pSelf->Show();
    return s_pSelf;
}

void KUiNotice::CloseWindow(bool destroy) {
    if (!s_pSelf) return;
    s_pSelf->Hide();
    if (destroy) {
        s_pSelf->MarkForDeletion();
        s_pSelf = nullptr;
    }
}

KUiNotice* KUiNotice::GetIfVisible() { return (s_pSelf && s_pSelf->IsVisible()) ? s_pSelf : nullptr; }

void KUiNotice::OnShowAgain() { m_CloseBtn.CenterCursor(); }

void KUiNotice::Leave() {
    CloseWindow(true);
    SetState(CLIENT_STATE_SELSVR);
}

int KUiNotice::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    if (uMsg == WND_NOTIFY_CLICK && WndFromParam(uParam) == &m_CloseBtn) {
        Leave();
        return 1;
    }
    if (uMsg == WM_KEYDOWN) {
        if (uParam == VK_RETURN) {
            if (m_CloseBtn.IsOver()) Leave();
            return 1;
        }
        if (uParam == 37 || uParam == 39) {
            if (!m_CloseBtn.IsOver()) m_CloseBtn.CenterCursor();
            return 1;
        }
    }
    return KWndShowAnimate::WndProc(uMsg, uParam, nParam);
}
