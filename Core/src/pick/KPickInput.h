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
int Pick_FindNpcByName(const char* name, KUiPlayerRef* out, int* kind);
int Pick_CastSkill(int x, int y, int skillId);
int Pick_AttackNpc(int npcIndex, int skillId);
int Pick_SelectNpc(int npcIndex);
int Pick_SetTargetObject(int objectIndex);
int Pick_SelectMyself();

// The cast kept by CastSkill while the client character could not cast.
struct KPendingCast {
    int x = 0, y = 0, skill = 0;
};
const KPendingCast& Pick_PendingCast();
