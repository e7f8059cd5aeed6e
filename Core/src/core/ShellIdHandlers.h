// Per-id handlers of the multiplexed shell operations, so that each module
// answers its own ids without touching the shell.  A handler takes the two
// argument types its id's line names (core/Core*List.inc); a module's plug
// registers its rows:
//
//     int PkMode(int mode, int side) { ...; return 1; }
//     void RegisterPkShellRows() { RegisterShellRow<ShellRow::Action::PkMode, PkMode>(); }
//
// A handler whose types differ from its row's does not compile.  The shell
// calls the handler registered for (operation, id); an id without one
// answers 0.  One handler per (operation, id): a second, different
// registration is refused.
#pragma once

#include <cstdint>
#include <type_traits>

#include "core/CoreIds.h"
#include "core/CoreRecords.h"
#include "core/CoreStatusRecords.h"
#include "core/CoreWord.h"
#include "core/IInlineCtrlData.h"

enum SHELL_OP {
    SHELL_OP_DO_ACTION,       // KCoreShell::DoAction (CORE_ACTION_ID)
    SHELL_OP_QUERY_DATA,      // KCoreShell::QueryData (CORE_QUERY_ID)
    SHELL_OP_QUERY_LIST,      // KCoreShell::QueryList (CORE_LIST_ID)
    SHELL_OP_GUILD_ACTION,    // KCoreShell::GuildAction (GUILD_ACTION_ID)
    SHELL_OP_TEAM_ACTION,     // KCoreShell::TeamAction (TEAM_ACTION_ID)
    SHELL_OP_SCENE_ACTION,    // KCoreShell::SceneAction (SCENE_ACTION_ID)
    SHELL_OP_COUNT
};
constexpr int SHELL_ID_LIMIT = 128;  // ids 0..127

using ShellIdHandler = int (*)(intptr_t param1, intptr_t param2);

bool RegisterShellIdHandler(int op, int id, ShellIdHandler handler);
// Forgets the handler of (operation, id) (for tests that register their own).
void UnregisterShellIdHandler(int op, int id);
// The handler of (operation, id), or null.
ShellIdHandler FindShellIdHandler(int op, int id);

// One row of an operation's list: its operation, its id and the types of
// its two arguments.
template <int Op, int Id, typename First, typename Second>
struct ShellRowOf {
    static constexpr int op = Op;
    static constexpr int id = Id;
    using Handler = int (*)(First, Second);
    static int Call(Handler handler, intptr_t first, intptr_t second) {
        return handler(core_word::FromWord<First>(first), core_word::FromWord<Second>(second));
    }
};

namespace ShellRow {
namespace Action {
#define CORE_ACTION(Name, Id, value, First, Second) using Name = ShellRowOf<SHELL_OP_DO_ACTION, Id, First, Second>;
#include "core/CoreActionList.inc"
}  // namespace Action
namespace Query {
#define CORE_QUERY(Name, Id, value, First, Second) using Name = ShellRowOf<SHELL_OP_QUERY_DATA, Id, First, Second>;
#include "core/CoreQueryList.inc"
}  // namespace Query
namespace List {
#define CORE_LIST(Name, Id, value, First, Second) using Name = ShellRowOf<SHELL_OP_QUERY_LIST, Id, First, Second>;
#include "core/CoreListIdList.inc"
}  // namespace List
namespace Guild {
#define CORE_GUILD(Name, Id, value, First, Second) using Name = ShellRowOf<SHELL_OP_GUILD_ACTION, Id, First, Second>;
#include "core/CoreGuildList.inc"
}  // namespace Guild
namespace Team {
#define CORE_TEAM(Name, Id, value, First, Second) using Name = ShellRowOf<SHELL_OP_TEAM_ACTION, Id, First, Second>;
#include "core/CoreTeamList.inc"
}  // namespace Team
namespace Scene {
#define CORE_SCENE(Name, Id, value, First, Second) using Name = ShellRowOf<SHELL_OP_SCENE_ACTION, Id, First, Second>;
#include "core/CoreSceneList.inc"
}  // namespace Scene
}  // namespace ShellRow

// True when `handler` has exactly the argument types of `Row`.
template <class Row, auto handler>
concept ShellRowHandler = std::is_same_v<decltype(handler), typename Row::Handler>;

// Registers `handler` for its row.  Registering the same handler again is
// accepted (the world may be installed more than once); a different one is
// refused like RegisterShellIdHandler.
template <class Row, auto handler>
    requires ShellRowHandler<Row, handler>
bool RegisterShellRow() {
    constexpr ShellIdHandler entry = [](intptr_t first, intptr_t second) { return Row::Call(handler, first, second); };
    if (FindShellIdHandler(Row::op, Row::id) == entry) return true;
    return RegisterShellIdHandler(Row::op, Row::id, entry);
}
