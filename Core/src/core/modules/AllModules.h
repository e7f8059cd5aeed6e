// Every interface of core/WorldModuleList.inc, for the places that see them
// all (the module table, start-up and the wiring test).  The mapView slot's
// interface, KNpcLink, is the characters' own (npc/Npc.h): core/WorldModules.h
// only names it.
#pragma once

#include "core/modules/IAutoPlayModule.h"
#include "core/modules/IChatModule.h"
#include "core/modules/IGuildModule.h"
#include "core/modules/IInputModule.h"
#include "core/modules/IItemModule.h"
#include "core/modules/IMapModule.h"
#include "core/modules/IMissileModule.h"
#include "core/modules/IMusicModule.h"
#include "core/modules/INpcModule.h"
#include "core/modules/IObjectModule.h"
#include "core/modules/IPartnerModule.h"
#include "core/modules/IPlayerModule.h"
#include "core/modules/IReputeModule.h"
#include "core/modules/ISceneModule.h"
#include "core/modules/ISkillModule.h"
#include "core/modules/ITeamModule.h"
#include "core/modules/ITradeModule.h"
