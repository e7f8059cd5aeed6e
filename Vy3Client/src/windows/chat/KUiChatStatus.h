// The chat status panel: a radio group of five presence buttons and a list
// of prepared reply texts the player adds from an edit box.  Its choices
// live only in the window.
#pragma once

#include "ui/KWndButton.h"
#include "ui/KWndEdit.h"
#include "ui/KWndImage.h"
#include "ui/widgets/KWndMessageListBox.h"
#include "ui/widgets/KWndScrollBar.h"
#include "windows/KUiWindowPattern.h"

class KUiChatStatus : public KWndImage, public KUiSingleton<KUiChatStatus> {
public:
    UI_WINDOW_MEMBERS(KUiChatStatus, "UiChatStatus.ini", 1);
    static const KUiOperationTable kOperations;

    KUiChatStatus();
    // Creates and shows the panel; an existing panel is left as it is.
    static int OpenWith();
    int WndProc(uint32_t message, WPARAM wParam, LPARAM lParam) override;

    KWndButton m_Presence[5];  // on line, leave, busy, auto reply, hide
    KWndButton m_Close, m_Add, m_Remove, m_SetDefault;
    KWndEdit512 m_Edit;
    KWndMessageListBox m_List;
    KWndScrollBar m_Scroll;

private:
    void OnPresence(WPARAM button, LPARAM);
    void AddReply();
    void OnEditKey(WPARAM, LPARAM key);
    void OnRemove();
    void OnClose() { CloseWindow(true); }
    void OnScroll(WPARAM, LPARAM position) { m_List.SetTopLine(static_cast<int>(position)); }
    void OnSelect();
};
