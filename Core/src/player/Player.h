// The player as the rest of the world library sees it: the player record,
// its dialogues and titles, the partners, the auto-play options and the
// faction settings.  Files outside
// player/ include this header only; every other header of player/ is the
// folder's own.
#pragma once

#include "player/KAutoAi.h"
#include "player/KFactionSetting.h"
#include "player/KPartner.h"
#include "player/KPlayer.h"
#include "player/KPlayerDialog.h"
#include "player/KPlayerTitle.h"
