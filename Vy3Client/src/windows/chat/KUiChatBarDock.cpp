// The chat bar's two layouts: over the game view, or in the strip that
// widens the main window beside it; and the player's choice of them.
#include "context/KAppContext.h"
#include "engine/KIniFile.h"
#include "engine/KWin32App.h"
#include "platform/Window.h"
#include "ui/KWndRoot.h"
#include "windows/chat/KUiChatBar.h"
#include "windows/chat/KUiMsgPad.h"

namespace {
// Width of the strip beside the game view; the main window is this much narrower while the bar
// lies over the game.
constexpr int kDockWidth = 260;
}

// Full screen returns before anything changes. Otherwise m_InGame flips, and the bar is detached
// before it is added again under the other root layer, 1 for the game view and 2 for the strip.
void KUiChatBar::ToggleDock() {
    if (App().Program().GetFullScreen()) return;
    m_InGame = m_InGame ? 0 : 1;
    Detach();
    if (m_InGame) {
        SetPosition(m_HomeX, m_HomeY);
        WndRoot_AddWindow(this, 1);
    } else {
        SetPosition(m_DockX, m_DockY);
        WndRoot_AddWindow(this, 2);
    }
    if (KUiMsgPad* pad = KUiMsgPad::Existing()) pad->SetLayout(m_InGame != 0);
    UiCall<UIOP(KSysMsgCentrePad, SetCollapsed)>(m_InGame ? 0 : 1);
    int modeWidth = 0, modeHeight = 0;
    auto* window = static_cast<plat::Window*>(g_GetMainHWnd());
    // The layout has already switched by here; a failure skips just the resizing of the main
    // window.
    if (!App().Program().GetModeSize(&modeWidth, &modeHeight) || !window) return;
    // A mode 1060 wide gives 1060 when docked and 1060 - 260 = 800 in game.
    const int width = m_InGame ? modeWidth - kDockWidth : modeWidth;
    int desktopWidth = 0, desktopHeight = 0;
    g_GetDesktopResolution(&desktopWidth, &desktopHeight);
    window->SetClientSize(width, modeHeight);
    window->SetPosition((desktopWidth - width) / 2, (desktopHeight - modeHeight) / 2);
}

void KUiChatBar::LoadPrivateSetting(IIniFile* ini) {
    int inGame = 1;
    if (ini) ini->GetInteger("Main", "ChatDockSide", 1, &inGame);
    // Toggles one way only: a stored 1 leaves a docked bar docked, while a missing file docks it.
    if ((!ini || inGame == 0) && m_InGame) ToggleDock();
}

void KUiChatBar::SavePrivateSetting(IIniFile* ini) const {
    if (ini) ini->WriteInteger("Main", "ChatDockSide", m_InGame);
}
