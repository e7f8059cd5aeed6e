// The ids of the multiplexed shell operations, shared by the game program's
// windows and the world library, generated from the operations' lists (each
// line also names the types of the id's two arguments).  An id that an
// operation does not handle answers 0 and changes nothing.
#pragma once

// KCoreShell::QueryData.
enum CORE_QUERY_ID {
#define CORE_QUERY(Name, Id, value, First, Second) Id = value,
#include "core/CoreQueryList.inc"
};

// KCoreShell::DoAction.
enum CORE_ACTION_ID {
#define CORE_ACTION(Name, Id, value, First, Second) Id = value,
#include "core/CoreActionList.inc"
};

// KCoreShell::QueryList.
enum CORE_LIST_ID {
#define CORE_LIST(Name, Id, value, First, Second) Id = value,
#include "core/CoreListIdList.inc"
};

// KCoreShell::GuildAction.
enum GUILD_ACTION_ID {
#define CORE_GUILD(Name, Id, value, First, Second) Id = value,
#include "core/CoreGuildList.inc"
};

// KCoreShell::TeamAction.
enum TEAM_ACTION_ID {
#define CORE_TEAM(Name, Id, value, First, Second) Id = value,
#include "core/CoreTeamList.inc"
};

// KCoreShell::SceneAction.
enum SCENE_ACTION_ID {
#define CORE_SCENE(Name, Id, value, First, Second) Id = value,
#include "core/CoreSceneList.inc"
};
