// The general modal box that asks the player for a number or a short text.
// The game server asks through the world library and gets the answer back
// through it; a window that names itself as the target gets the answer as
// WND_NOTIFY_RESULT (wParam its parameter, lParam the text, or 0 for a
// cancel).  While the box is open its target is disabled.
#pragma once

#include <cstdint>

#include "ui/KWndButton.h"
#include "ui/KWndEdit.h"
#include "ui/KWndImage.h"
#include "ui/KWndText.h"
#include "windows/KUiWindowPattern.h"

// The world library's request for an input (NTF_TEXT_INPUT).
struct KUiTextInputRequest {
    char title[32];  // at most 31 characters; need not end in a zero
    int32_t mode;    // 0 a number, else a text
    int32_t min;
    int32_t max;
};
static_assert(sizeof(KUiTextInputRequest) == 44);

class KUiTextInput : public KWndImage, public KUiSingleton<KUiTextInput> {
public:
    UI_WINDOW_MEMBERS(KUiTextInput, "textinput.ini", 2);
    static const KUiOperationTable kOperations;

    static constexpr int kTextBytes = 31;
    static constexpr int kCursorGap = 32;

    ~KUiTextInput() override;

    // Opens the box: mode 0 asks for a number clamped into [min, max], any
    // other mode for a text whose length lies in [min, max].  Without a
    // target the answer goes to the world library.
    static KUiTextInput* OpenWindow(int mode, const char* title, int min, int max, KWndWindow* target = nullptr,
                                    intptr_t parameter = 0);
    // The registry's open: (request record, unused); nothing without one.
    static int OpenWith(const KUiTextInputRequest* request);

    void UpdateData() override {}
    void Show() override;
    void Hide() override;
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;

    int Mode() const { return m_nMode; }

    KWndText32 m_Title;
    KWndEdit32 m_Text;
    KWndButton m_Accept;
    KWndButton m_Cancel;
    KWndButton m_Close;

private:
    void OnAccept();
    void OnCancel();
    void ClampNumber();
    // Enables the target again and forgets it; the target, while it exists.
    KWndWindow* ReleaseTarget();

    int m_nMode = 0;
    int m_nMin = 0, m_nMax = 0;
    KUiAnswerTarget m_Target;
};
