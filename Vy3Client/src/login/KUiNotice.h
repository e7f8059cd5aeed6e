// The notice board shown at start-up; closing it leads to the server list.
#pragma once

#include "ui/KWndButton.h"
#include "ui/KWndImage.h"
#include "ui/widgets/KWndMessageListBox.h"
#include "windows/KUiWindowPattern.h"

class KUiNotice : public KWndShowAnimate, public KUiSingleton<KUiNotice> {
public:
    static constexpr const char* kSchemeFile = "Notice.ini";
    static constexpr unsigned kLayer = 2;
    static const KUiControlTable<KUiNotice> kControls;
    static const KUiHandlerTable<KUiNotice> kHandlers;

    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    void OnShowAgain() override;
    void OnOpened();
    // The two notice texts of the scheme file's section NoticeInfo.
    void OnSchemeLoaded(IIniFile& ini);

private:
    void OnClose(WPARAM, LPARAM);

    KWndMessageListBox m_NoticeList;
    KWndMessageListBox m_CreatorList;
    KWndButton m_CloseBtn;
};
