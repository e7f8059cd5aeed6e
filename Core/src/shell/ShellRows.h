// The shell rows of each file that answers multiplexed shell operations
// (core/ShellIdHandlers.h), registered by the plug of the file's module.
#pragma once

void RegisterActionShellRows();  // shell/KShellActions.cpp (PlugPlayer)
void RegisterPlayerShellRows();  // player/KPlayerShell.cpp (PlugPlayer)
void RegisterPkShellRows();      // player/KPlayerPK.cpp (PlugPlayer)
void RegisterDialogShellRows();  // player/KPlayerDialogHandlers.cpp (PlugPlayer)
