/*
 * Runs the modal game menu with mouse and keyboard. The mouse cursor itself is the keyboard
 * selection: arrow keys move it onto a button, and Enter sends a click for the button beneath it,
 * so both ways end in the same handler table. Show and Hide pair the modal state with visibility.
 * The handlers that lead elsewhere hide the menu first, so it no longer holds the modal state when
 * the next step begins.
 */
#include "windows/options/KUiESCDlg.h"

#include "net/KLogin.h"
#include "services/UiLifeCycle.h"
#include "services/UiWindowRegistry.h"
#include "ui/KWndRoot.h"
#include "ui/WndMessage.h"
#include "windows/options/KUiOptions.h"

const KUiControlTable<KUiESCDlg> KUiESCDlg::kControls = {
    {"GameToSelPlayer", UI_MEMBER(KUiESCDlg, m_GameToSelPlayer), "KWndButton"},
    {"ContinueGame", UI_MEMBER(KUiESCDlg, m_ContinueGame), "KWndButton"},
    {"ExitGame", UI_MEMBER(KUiESCDlg, m_ExitGame), "KWndButton"},
    {"Options", UI_MEMBER(KUiESCDlg, m_Options), "KWndButton"},
    {"OffLine", UI_MEMBER(KUiESCDlg, m_OffLine), "KWndButton"},
};

const KUiHandlerTable<KUiESCDlg> KUiESCDlg::kHandlers = {
    {UI_MEMBER(KUiESCDlg, m_ContinueGame), WND_NOTIFY_CLICK, &KUiESCDlg::OnContinue},
    {UI_MEMBER(KUiESCDlg, m_Options), WND_NOTIFY_CLICK, &KUiESCDlg::OnOptions},
    {UI_MEMBER(KUiESCDlg, m_ExitGame), WND_NOTIFY_CLICK, &KUiESCDlg::OnExit},
    {UI_MEMBER(KUiESCDlg, m_GameToSelPlayer), WND_NOTIFY_CLICK, &KUiESCDlg::OnToRoles},
    {UI_MEMBER(KUiESCDlg, m_OffLine), WND_NOTIFY_CLICK, &KUiESCDlg::OnNothing},
};

int KUiESCDlg::OpenWith() {
    PlayUiSound(0);
    return OpenWindow() ? 1 : 0;
}

void KUiESCDlg::Show() {
    // Checked again on each showing, because whether a return to the roles is possible can change
    // between two openings.
    if (App().Login().CanReturnToRoles()) m_GameToSelPlayer.Show();
    else m_GameToSelPlayer.Hide();
    KWndImage::Show();
    WndRoot_SetModal(this);
}

void KUiESCDlg::Hide() {
    KWndImage::Hide();
    // Must match the SetModal in Show; otherwise a hidden menu would stay registered as modal.
    WndRoot_RemoveModal(this);
}

void KUiESCDlg::OnOptions() {
    Hide();
    KUiOptions::OpenWith(true);
}

void KUiESCDlg::OnExit() {
    Hide();
    // Opens another window and does not end the game itself.
    UiOpen<UiWindowId::KUiDelegation>();
}

void KUiESCDlg::OnToRoles() {
    Hide();
    App().Login().ReturnToRoles();
}

KWndButton* KUiESCDlg::ButtonUnderMouse() {
    int x = 0, y = 0;
    WndRoot_GetCursorPos(&x, &y);
    KWndButton* order[] = {&m_GameToSelPlayer, &m_ContinueGame, &m_Options, &m_OffLine, &m_ExitGame};
    // Hidden buttons are skipped, which matters for the role button that Show may hide.
    for (KWndButton* b : order)
        if (b->IsVisible() && b->PtInWindow(x, y, 0)) return b;
    return nullptr;
}

void KUiESCDlg::OnEnter() {
    KWndButton* b = ButtonUnderMouse();
    // Goes through WndProc like a real click; with no button under the cursor Enter does nothing.
    if (b) WndProc(WND_NOTIFY_CLICK, WndToParam(b), 0);
}

// Down runs ExitGame -> Options -> OffLine -> ContinueGame -> ExitGame, Up
// the reverse; with no button under the mouse both go to ExitGame.
void KUiESCDlg::MoveSelection(int step) {
    KWndButton* cycle[] = {&m_ExitGame, &m_Options, &m_OffLine, &m_ContinueGame};
    constexpr int n = 4;
    KWndButton* under = ButtonUnderMouse();
    KWndButton* target = &m_ExitGame;
    // Adding n keeps the index from going negative: Up from ExitGame gives (0 - 1 + 4) % 4 = 3,
    // which is ContinueGame. The role button is not in the cycle, so from there the target stays
    // ExitGame.
    for (int i = 0; under && i < n; ++i)
        if (cycle[i] == under) target = cycle[(i + step + n) % n];
    target->CenterCursor();
}

int KUiESCDlg::WndProc(uint32_t uMsg, WPARAM wParam, LPARAM lParam) {
    // Both special messages are rewritten as key presses, so one switch serves either form.
    if (uMsg == WND_MSG_ESCAPE) uMsg = WM_KEYDOWN, wParam = VK_ESCAPE;
    else if (uMsg == WND_MSG_ENTER) uMsg = WM_KEYDOWN, wParam = VK_RETURN;
    if (uMsg == WM_KEYDOWN) {
        switch (wParam) {
            case VK_RETURN: OnEnter(); return 1;
            case VK_ESCAPE: Hide(); return 1;
            case VK_UP: MoveSelection(-1); return 1;
            case VK_DOWN: MoveSelection(1); return 1;
            // Other keys stop here with 0 and do not reach the base class.
            default: return 0;
        }
    }
    return RunHandlers(this, kHandlers, uMsg, wParam, lParam) ? 1 : KWndImage::WndProc(uMsg, wParam, lParam);
}

UI_DEFINE_WINDOW(KUiESCDlg)
