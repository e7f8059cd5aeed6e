/*
 * Keeps handlers in a fixed table indexed by operation and id: registering fills an empty slot,
 * lookup reads it, unregistering empties it.
 */
#include "core/ShellIdHandlers.h"

#include "core/WorldInstall.h"
#include "engine/KDebug.h"

namespace {
// Constant-initialised: registrations from other files' static initialisers
// are never wiped.
ShellIdHandler g_Handlers[SHELL_OP_COUNT][SHELL_ID_LIMIT] = {};
}  // namespace

bool RegisterShellIdHandler(int op, int id, ShellIdHandler handler) {
    if (op < 0 || op >= SHELL_OP_COUNT || id < 0 || id >= SHELL_ID_LIMIT || !handler) return false;
    // Even the same handler is refused here, so RegisterShellRow looks it up first.
    if (g_Handlers[op][id]) {
        g_DebugLog("shell handler %d/%d registered twice; the first is kept", op, id);
        NoteRefusedRegistration();
        return false;
    }
    g_Handlers[op][id] = handler;
    return true;
}

ShellIdHandler FindShellIdHandler(int op, int id) {
    // Id 128 gives null, just like an empty slot.
    if (op < 0 || op >= SHELL_OP_COUNT || id < 0 || id >= SHELL_ID_LIMIT) return nullptr;
    return g_Handlers[op][id];
}

void UnregisterShellIdHandler(int op, int id) {
    if (op < 0 || op >= SHELL_OP_COUNT || id < 0 || id >= SHELL_ID_LIMIT) return;
    // The next registration for this slot succeeds; the refusal count is unchanged.
    g_Handlers[op][id] = nullptr;
}
