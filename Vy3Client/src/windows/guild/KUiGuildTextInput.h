// The guild's text input: edits a longer text (the guild notice) and
// answers its target window with it.  Modal while shown; destroyed when it
// closes.
#pragma once

#include <cstdint>

#include "ui/KWndButton.h"
#include "ui/KWndEdit.h"
#include "ui/KWndImage.h"
#include "windows/KUiWindowPattern.h"

class KUiGuildTextInput : public KWndImage, public KUiSingleton<KUiGuildTextInput> {
public:
    UI_WINDOW_MEMBERS(KUiGuildTextInput, "guild\\guildtextinput.ini", 2);

    ~KUiGuildTextInput() override;
    // Shows the text for editing near the mouse; a text of min to max bytes
    // answers the target WND_NOTIFY_RESULT with the parameter and the text,
    // a cancel with 0.
    static KUiGuildTextInput* OpenWindow(const char* text, KWndWindow* target, WPARAM parameter, int min, int max);
    // The registry's open: (initial text, unused), without target.
    static int OpenWith(const char* text) {
        return OpenWindow(text, nullptr, 0, 0, kTextBytes) != nullptr;
    }
    // Forgets the target, then hides or destroys the input.
    static void CloseWindow(bool destroy);

    static constexpr int kTextBytes = 256;

    void UpdateData() override {}
    void Show() override;
    void Hide() override;
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;

    KWndEdit256 m_Input;
    KWndButton m_Confirm;
    KWndButton m_Cancel;

private:
    void OnConfirm();
    void OnCancel();

    KUiAnswerTarget m_Target;
    int m_nMin = 0;
    int m_nMax = kTextBytes;
};
