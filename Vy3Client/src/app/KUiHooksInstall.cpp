// Where the game's user interface installs its hooks: start-up calls
// InstallGameUiHooks before its first step, so the object that implements
// KUiHooks is linked into every program that runs the application.  Until
// the user-interface modules exist, the defaults stay in place.
#include "app/KUiHooks.h"

void InstallGameUiHooks() {}
