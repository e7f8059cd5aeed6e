// Per-id handlers of the multiplexed shell operations, so that each module
// answers its own ids without touching the shell:
//
//     namespace {
//     int OnPkMode(intptr_t a, intptr_t b) { ...; return 1; }
//     const ShellIdRegistrar kPkMode(SHELL_OP_DO_ACTION, ACT_PK_MODE, OnPkMode);
//     }
//
// The shell calls the handler registered for (operation, id); without one it
// falls back to the function of the operation's module (core/CoreShellList.inc),
// whose default answers 0.  One handler per (operation, id): a second registration is
// refused.
#pragma once

#include <cstdint>

enum SHELL_OP {
    SHELL_OP_DO_ACTION,       // KCoreShell::DoAction (CORE_ACTION_ID)
    SHELL_OP_QUERY_DATA,      // KCoreShell::QueryData (CORE_QUERY_ID)
    SHELL_OP_QUERY_LIST,      // KCoreShell::QueryList (CORE_LIST_ID)
    SHELL_OP_GUILD_ACTION,    // KCoreShell::GuildAction (GUILD_ACTION_ID)
    SHELL_OP_TEAM_ACTION,     // KCoreShell::TeamAction (TEAM_ACTION_ID)
    SHELL_OP_SCENE_ACTION,    // KCoreShell::SceneAction (SCENE_ACTION_ID)
    SHELL_OP_GET_AUTOAI,      // KCoreShell::GetAutoAiOption
    SHELL_OP_SET_AUTOAI,      // KCoreShell::SetAutoAiOption
    SHELL_OP_COUNT
};
constexpr int SHELL_ID_LIMIT = 128;  // ids 0..127

using ShellIdHandler = int (*)(intptr_t param1, intptr_t param2);

bool RegisterShellIdHandler(int op, int id, ShellIdHandler handler);
// Forgets the handler of (operation, id) (for tests that register their own).
void UnregisterShellIdHandler(int op, int id);
// The handler of (operation, id), or null.
ShellIdHandler FindShellIdHandler(int op, int id);

struct ShellIdRegistrar {
    ShellIdRegistrar(int op, int id, ShellIdHandler handler) { RegisterShellIdHandler(op, id, handler); }
};
