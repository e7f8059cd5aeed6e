// The shell operations that the player answers: revive, the protection lock
// and the player's data queries.
#include "core/CoreIds.h"
#include "core/KGameSettings.h"
#include "core/ShellIdHandlers.h"
#include "core/ShellRows.h"
#include "player/KPlayer.h"

namespace {

// The client's own player, to whom the rows below apply.
KPlayer& Me() { return g_Player[1]; }

// Row functions share one shape of two arguments; those left unnamed are ignored. The choice
// arrives as the second.
int Revive(int, int choice) { return Me().OnRevive(choice); }

// The codes are typed by the user and go to the server only.
int LockSetCode(int code, int) { return Me().SetProtectionLock(0, code, 0); }
// The first argument of SetProtectionLock picks the operation: 0 sets a code, 1 changes it, 2
// locks and 3 unlocks.
int LockChangeCode(int oldCode, int newCode) {
    return Me().SetProtectionLock(1, oldCode, newCode);
}
int LockLock(int, int) { return Me().SetProtectionLock(2, 0, 0); }
int LockUnlock(int code, int) { return Me().SetProtectionLock(3, code, 0); }

int TaskTemp1(int, int) { return Me().m_cTask.GetTempValue(1); }
int LockState(int, int) { return Me().m_nLockState; }
int IsLocked(int, int) { return Me().IsLocked() ? 1 : 0; }
// An id above INT32_MAX comes out negative; the caller must cast it back to uint32_t.
int PlayerId(int, int) { return static_cast<int>(Me().m_dwID); }
int TaskBySetting(int, int) {
    // The task id is asked of the battle manager on each query, so a changed setting takes effect
    // at once.
    const int id = g_BattleMgr.GetTaskId(KBattleMgr::GROUP_ID);
    return Me().m_cTask.GetValue(static_cast<uint32_t>(id));
}
int TaskById(uint32_t id, int) { return Me().m_cTask.GetValue(id); }


}  // namespace

// Ties each row to its function through template arguments. A function above stays out of the
// shell's reach until it is listed here.
void RegisterPlayerShellRows() {
    RegisterShellRow<ShellRow::Action::Revive, Revive>();
    RegisterShellRow<ShellRow::Action::LockSetCode, LockSetCode>();
    RegisterShellRow<ShellRow::Action::LockChangeCode, LockChangeCode>();
    RegisterShellRow<ShellRow::Action::LockLock, LockLock>();
    RegisterShellRow<ShellRow::Action::LockUnlock, LockUnlock>();
    RegisterShellRow<ShellRow::Query::TaskTemp1, TaskTemp1>();
    RegisterShellRow<ShellRow::Query::LockState, LockState>();
    RegisterShellRow<ShellRow::Query::IsLocked, IsLocked>();
    RegisterShellRow<ShellRow::Query::PlayerId, PlayerId>();
    RegisterShellRow<ShellRow::Query::TaskBySetting, TaskBySetting>();
    RegisterShellRow<ShellRow::Query::TaskById, TaskById>();
}
