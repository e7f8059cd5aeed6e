// The game's own user interface, installed in the program's context.
#pragma once

// Registers the windows and installs the game's UI hooks; the application
// calls it at the start of GameInit unless hooks were installed already
// (tests).
void InstallGameUiHooks();
