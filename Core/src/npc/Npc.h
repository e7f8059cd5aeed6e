// The characters as the rest of the world library sees them: the character
// record and its set, the link to the world around them, the directions, the
// relation service, the resource tables, the animation state, the lookups
// of the server's character messages and the placing of what is drawn over
// them and over the ground (names, labels, bubbles).  Files outside npc/ include this header
// only; every other header of npc/ is the folder's own.
#pragma once

#include "npc/KFrameAnim.h"
#include "npc/KNpc.h"
#include "npc/KNpcAI.h"
#include "npc/KNpcDefs.h"
#include "npc/KNpcDir.h"
#include "npc/KNpcLink.h"
#include "npc/KNpcOverheadPlace.h"
#include "npc/KNpcRelation.h"
#include "npc/KNpcResList.h"
#include "npc/KNpcSet.h"
#include "npc/KSyncLookup.h"
