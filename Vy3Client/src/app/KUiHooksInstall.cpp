// Where the game's user interface installs its hooks: start-up calls
// InstallGameUiHooks before its first step.  Every window of the window list
// registers here in one loop; the list names each window's entry, so the
// linker keeps every listed window in the program.
#include "app/KUiHooksInstall.h"

#include "context/KUiHooks.h"
#include "login/KUiLoginOpeners.h"
#include "services/KGameUiHooks.h"
#include "services/UiWindowRegistry.h"
#include "ui/KChatLinks.h"
#include "windows/KUiTipWindows.h"
#include "windows/chat/KChatLinkWorld.h"

void InstallGameUiHooks() {
    UiRegisterListedWindows();
    RegisterLoginWindows();
    InstallTipAndPopupMenu();
    SetChatLinkHost(WorldChatLinkHost());
    SetUiHooks(&GameUiHooks());
}
