/*
 * Shows the notice board and goes on to the server selection when it is closed. OnSchemeLoaded
 * fills the two lists from the scheme file; the close button, or Return with the cursor over it,
 * leads to OnClose.
 */
#include "login/KUiNotice.h"

#include <cstring>

#include "context/KState.h"
#include "engine/KEncodeText.h"
#include "engine/KIniFile.h"
#include "login/KUiLoginShared.h"

// Drawn in this order (the last on top).
const KUiControlTable<KUiNotice> KUiNotice::kControls = {
    {"CloseBtn", UI_MEMBER(KUiNotice, m_CloseBtn), "KWndButton"},
    {"CreatorList", UI_MEMBER(KUiNotice, m_CreatorList), "KWndMessageListBox"},
    {"NoticeList", UI_MEMBER(KUiNotice, m_NoticeList), "KWndMessageListBox"},
};

const KUiHandlerTable<KUiNotice> KUiNotice::kHandlers = {
    {UI_MEMBER(KUiNotice, m_CloseBtn), WND_NOTIFY_CLICK, &KUiNotice::OnClose},
};

UI_DEFINE_WINDOW(KUiNotice)

void KUiNotice::OnSchemeLoaded(IIniFile& ini) {
    KWndMessageListBox* lists[2] = {&m_NoticeList, &m_CreatorList};
    const char* keys[2] = {"1", "2"};
    for (int i = 0; i < 2; ++i) {
        char text[256] = {};
        ini.GetString("NoticeInfo", keys[i], "", text, sizeof(text));
        // The text is encoded in its own buffer, and the list needs the length that results, not
        // the one read.
        const int len = TEncodeText(text, static_cast<int>(strnlen(text, sizeof(text) - 1)));
        // Emptied first, so loading the scheme again does not repeat the messages.
        lists[i]->Clear();
        if (len > 0) lists[i]->AddOneMessage(text, len);
    }
}

void KUiNotice::OnOpened() { loginui::PlaySound(1); }

void KUiNotice::OnShowAgain() { m_CloseBtn.CenterCursor(); }

void KUiNotice::OnClose() {
    CloseWindow(true);
    SetState(CLIENT_STATE_SELSVR);
}

int KUiNotice::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    if (RunHandlers(this, kHandlers, uMsg, uParam, nParam)) return 1;
    if (uMsg == WM_KEYDOWN) {
        if (uParam == VK_RETURN) {
            // Return counts as handled even when the cursor is elsewhere and nothing closes.
            if (m_CloseBtn.IsOver()) OnClose();
            return 1;
        }
        // The left and right arrow keys bring the cursor to the only button, where Return then
        // works.
        if (uParam == 37 || uParam == 39) {
            if (!m_CloseBtn.IsOver()) m_CloseBtn.CenterCursor();
            return 1;
        }
    }
    return KWndShowAnimate::WndProc(uMsg, uParam, nParam);
}
