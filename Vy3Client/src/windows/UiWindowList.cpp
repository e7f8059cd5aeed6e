// Every window of the window list, registered with the program in one
// loop.  Each entry is defined in its window's own source file, so a listed
// window whose entry is missing does not link, and every listed window is
// linked into the program.
#include "services/UiWindowOpeners.h"
#include "services/UiWindowRegistry.h"
#include "windows/KUiWindowPattern.h"
#include "windows/dialogs/KUiFileDialog.h"
#include "windows/dialogs/KUiMsgBox.h"
#include "windows/hud/KUiToolBarButtons.h"

#define UI_WINDOW(W) const KUiWindowOps& UI_WINDOW_ENTRY(W)();
#include "services/UiWindowList.inc"
#undef UI_WINDOW

namespace {

struct ListedWindow {
    UiWindowId id;
    const KUiWindowOps& (*entry)();
};

constexpr ListedWindow kListedWindows[] = {
#define UI_WINDOW(W) {UiWindowId::W, &UI_WINDOW_ENTRY(W)},
#include "services/UiWindowList.inc"
#undef UI_WINDOW
};

}  // namespace

void UiRegisterListedWindows() {
    for (const ListedWindow& window : kListedWindows) UiRegisterWindow(window.id, window.entry());
    // The windows' own pieces that the UI hooks and the life cycle reach.
    App().WindowOpeners().AskQuitInGame = &AskQuitInGame;
    App().WindowOpeners().ShowNotice = &ShowNoticeInGame;
    App().WindowOpeners().RegisterWindowClasses = &RegisterToolBarButtonClasses;
    App().WindowOpeners().ShowFileDialog = &UiShowFileDialog;
}
