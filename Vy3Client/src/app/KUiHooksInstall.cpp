// Where the game's user interface installs its hooks: start-up calls
// InstallGameUiHooks before its first step, so the object that implements
// KUiHooks is linked into every program that runs the application.
#include "app/KUiHooks.h"
#include "login/KUiLoginOpeners.h"
#include "services/KGameUiHooks.h"
#include "ui/widgets/KWndObjectBox.h"
#include "windows/KUiGameSpace.h"
#include "windows/KUiTipWindows.h"

void InstallGameUiHooks() {
    // The window modules are named here so that the linker keeps them from
    // the static archive; registering them again is harmless.
    RegisterLoginWindows();
    RegisterGameSpaceWindow();
    InstallTipAndPopupMenu();
    RegisterObjectCellColors();
    SetUiHooks(&GameUiHooks());
}
