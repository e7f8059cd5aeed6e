// Picking and the direct commands of the world view (the shell operations
// from ProcessMouseInput to TurnCharacter that act on the client character).
// Same arguments and answers as the iCoreShell operations of the same names.
#pragma once

#include <cstdint>

struct KUiPlayerRef;

int Pick_ProcessMouseInput(unsigned int message, uintptr_t flags, intptr_t position);
int Pick_FindNpcAtPoint(int x, int y, int mode, int remember, KUiPlayerRef* out, int* kind, int param);
int Pick_IsNpcAtPoint(int x, int y);
int Pick_MoveTo(int x, int y, int mode);
int Pick_WalkInDirection(int direction, int mode);
int Pick_TurnCharacter(int turn);
