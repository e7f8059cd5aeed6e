// The in-game escape menu: back to the character list, continue, options,
// and the way out of the game (through the delegation window); modal while
// shown.
#pragma once

#include "ui/KWndButton.h"
#include "ui/KWndImage.h"
#include "windows/KUiWindowPattern.h"

class KUiESCDlg : public KWndImage, public KUiSingleton<KUiESCDlg> {
public:
    UI_WINDOW_MEMBERS(KUiESCDlg, "ESCDialog.ini", 2);

    int WndProc(uint32_t uMsg, WPARAM wParam, LPARAM lParam) override;
    void Show() override;
    void Hide() override;
    // Opens the menu with its sound (the registry's way in).
    static int OpenWith();

    KWndButton m_GameToSelPlayer, m_ContinueGame, m_Options, m_ExitGame, m_OffLine;

private:
    void OnContinue() { Hide(); }
    void OnOptions();
    void OnExit();
    // Back to the character list of the same account (the button shows only
    // while the login can do it).
    void OnToRoles();
    void OnNothing() {}
    // The button under the mouse of the arrow-key cycle, or null.
    KWndButton* ButtonUnderMouse();
    void OnEnter();
    void MoveSelection(int step);
};
