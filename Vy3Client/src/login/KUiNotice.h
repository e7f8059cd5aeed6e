// The notice board shown at start-up; closing it leads to the server list.
#pragma once

#include "ui/KWndButton.h"
#include "ui/KWndImage.h"
#include "ui/KWndText.h"

class KUiNotice : public KWndShowAnimate {
public:
    static KUiNotice* OpenWindow();
    static void CloseWindow(bool destroy);
    static KUiNotice* GetIfVisible();

    ~KUiNotice() override;
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    void OnShowAgain() override;

    KWndButton& CloseButton() { return m_CloseBtn; }
    const char* GetNoticeText() const { return m_NoticeList.GetTextPtr(); }

private:
    KUiNotice();
    void Initialize();
    void Leave();

    static KUiNotice* s_pSelf;

    KWndText256 m_NoticeList;
    KWndText256 m_CreatorList;
    KWndButton m_CloseBtn;
};
