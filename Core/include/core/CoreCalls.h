// The game program's typed calls of the shell's multiplexed operations, one
// function per id of the operations' lists, taking that id's argument types:
//
//     CoreAction::ShopBuyGoods(shell, &goods, &amount);
//     CoreQuery::Money(shell, 0, 0);
//
// Each makes the shell's integer call (core/CoreWord.h turns the arguments
// into words) and answers what the shell answers.
#pragma once

#include <cstdint>

#include "core/CoreRecords.h"
#include "core/CoreStatusRecords.h"
#include "core/CoreWord.h"
#include "core/IInlineCtrlData.h"
#include "core/iCoreShell.h"

#define VY_CORE_CALL(Op, Name, Id, First, Second)                                                     \
    inline int Name(iCoreShell& shell, First first, Second second) {                                  \
        return shell.Op(Id, core_word::ToWord<First>(first), core_word::ToWord<Second>(second));     \
    }

namespace CoreAction {
#define CORE_ACTION(Name, Id, value, First, Second) VY_CORE_CALL(DoAction, Name, Id, First, Second)
#include "core/CoreActionList.inc"
}  // namespace CoreAction

namespace CoreQuery {
#define CORE_QUERY(Name, Id, value, First, Second) VY_CORE_CALL(QueryData, Name, Id, First, Second)
#include "core/CoreQueryList.inc"
}  // namespace CoreQuery

namespace CoreList {
#define CORE_LIST(Name, Id, value, First, Second) VY_CORE_CALL(QueryList, Name, Id, First, Second)
#include "core/CoreListIdList.inc"
}  // namespace CoreList

namespace CoreGuild {
#define CORE_GUILD(Name, Id, value, First, Second) VY_CORE_CALL(GuildAction, Name, Id, First, Second)
#include "core/CoreGuildList.inc"
}  // namespace CoreGuild

namespace CoreTeam {
#define CORE_TEAM(Name, Id, value, First, Second) VY_CORE_CALL(TeamAction, Name, Id, First, Second)
#include "core/CoreTeamList.inc"
}  // namespace CoreTeam

namespace CoreScene {
#define CORE_SCENE(Name, Id, value, First, Second) VY_CORE_CALL(SceneAction, Name, Id, First, Second)
#include "core/CoreSceneList.inc"
}  // namespace CoreScene

#undef VY_CORE_CALL
