// The notice board shown at start-up; closing it leads to the server list.
#pragma once

#include "ui/KWndButton.h"
#include "ui/KWndImage.h"
#include "ui/widgets/KWndMessageListBox.h"
#include "windows/KUiWindowPattern.h"

class KUiNotice : public KWndShowAnimate, public KUiSingleton<KUiNotice> {
public:
    WND_PAINTS_AS(KUiNotice, KWndShowAnimate)
    UI_WINDOW_MEMBERS(KUiNotice, "Notice.ini", 2);

    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    void OnShowAgain() override;
    void OnOpened();
    // The two notice texts of the scheme file's section NoticeInfo.
    void OnSchemeLoaded(IIniFile& ini);

private:
    void OnClose();

    KWndMessageListBox m_NoticeList;
    KWndMessageListBox m_CreatorList;
    KWndButton m_CloseBtn;
};
