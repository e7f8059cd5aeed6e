// The notice board shown at start-up; closing it leads to the server list.
#pragma once

#include "ui/KWndButton.h"
#include "ui/KWndImage.h"
#include "ui/widgets/KWndMessageListBox.h"

class KUiNotice : public KWndShowAnimate {
public:
    static KUiNotice* OpenWindow();
    static void CloseWindow(bool destroy);
    static KUiNotice* GetIfVisible();

    ~KUiNotice() override;
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    void OnShowAgain() override;

    KWndButton& CloseButton() { return m_CloseBtn; }
    KWndMessageListBox& NoticeList() { return m_NoticeList; }

private:
    KUiNotice();
    void Initialize();
    void Leave();

    static KUiNotice* s_pSelf;

    KWndMessageListBox m_NoticeList;
    KWndMessageListBox m_CreatorList;
    KWndButton m_CloseBtn;
};
