// The shell operations that the player answers: revive, the protection lock
// and the player's data queries.
#include "core/CoreIds.h"
#include "core/KGameSettings.h"
#include "core/ShellIdHandlers.h"
#include "player/KPlayer.h"

namespace {

KPlayer& Me() { return g_Player[1]; }

int Revive(intptr_t, intptr_t choice) { return Me().OnRevive(static_cast<int>(choice)); }

// The codes are typed by the user and go to the server only.
int LockSetCode(intptr_t code, intptr_t) { return Me().SetProtectionLock(0, static_cast<int>(code), 0); }
int LockChangeCode(intptr_t oldCode, intptr_t newCode) {
    return Me().SetProtectionLock(1, static_cast<int>(oldCode), static_cast<int>(newCode));
}
int LockLock(intptr_t, intptr_t) { return Me().SetProtectionLock(2, 0, 0); }
int LockUnlock(intptr_t code, intptr_t) { return Me().SetProtectionLock(3, static_cast<int>(code), 0); }

int TaskTemp1(intptr_t, intptr_t) { return Me().m_cTask.GetTempValue(1); }
int LockState(intptr_t, intptr_t) { return Me().m_nLockState; }
int IsLocked(intptr_t, intptr_t) { return Me().IsLocked() ? 1 : 0; }
int PlayerId(intptr_t, intptr_t) { return static_cast<int>(Me().m_dwID); }
int TaskBySetting(intptr_t, intptr_t) {
    const int id = g_BattleMgr.GetTaskId(KBattleMgr::GROUP_ID);
    return Me().m_cTask.GetValue(static_cast<uint32_t>(id));
}
int TaskById(intptr_t id, intptr_t) { return Me().m_cTask.GetValue(static_cast<uint32_t>(id)); }

const ShellIdRegistrar kRevive(SHELL_OP_DO_ACTION, ACT_REVIVE, Revive);
const ShellIdRegistrar kLockSet(SHELL_OP_DO_ACTION, ACT_LOCK_SET_CODE, LockSetCode);
const ShellIdRegistrar kLockChange(SHELL_OP_DO_ACTION, ACT_LOCK_CHANGE_CODE, LockChangeCode);
const ShellIdRegistrar kLockLock(SHELL_OP_DO_ACTION, ACT_LOCK_LOCK, LockLock);
const ShellIdRegistrar kLockUnlock(SHELL_OP_DO_ACTION, ACT_LOCK_UNLOCK, LockUnlock);
const ShellIdRegistrar kTaskTemp1(SHELL_OP_QUERY_DATA, QRY_TASK_TEMP_1, TaskTemp1);
const ShellIdRegistrar kLockState(SHELL_OP_QUERY_DATA, QRY_LOCK_STATE, LockState);
const ShellIdRegistrar kIsLocked(SHELL_OP_QUERY_DATA, QRY_IS_LOCKED, IsLocked);
const ShellIdRegistrar kPlayerId(SHELL_OP_QUERY_DATA, QRY_PLAYER_ID, PlayerId);
const ShellIdRegistrar kTaskBySetting(SHELL_OP_QUERY_DATA, QRY_TASK_BY_SETTING, TaskBySetting);
const ShellIdRegistrar kTaskById(SHELL_OP_QUERY_DATA, QRY_TASK_BY_ID, TaskById);

}  // namespace
