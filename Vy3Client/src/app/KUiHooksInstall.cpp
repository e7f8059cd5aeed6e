// Where the game's user interface installs its hooks: start-up calls
// InstallGameUiHooks before its first step, so the object that implements
// KUiHooks is linked into every program that runs the application.
#include "app/KUiHooks.h"
#include "login/KUiLoginOpeners.h"
#include "services/KGameUiHooks.h"

void InstallGameUiHooks() {
    // Named here so that the login windows' module is linked from the
    // static archive; filling the table again is harmless.
    RegisterLoginWindows();
    SetUiHooks(&GameUiHooks());
}
