// Where the game's user interface installs its hooks: start-up calls
// InstallGameUiHooks before its first step, so the object that implements
// KUiHooks is linked into every program that runs the application.
#include "app/KUiHooks.h"
#include "services/KGameUiHooks.h"

void InstallGameUiHooks() { SetUiHooks(&GameUiHooks()); }
