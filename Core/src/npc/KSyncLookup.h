// The lookups every handler of a server message about a character shares.
#pragma once

#include <cstdint>

#include "npc/KNpc.h"
#include "npc/KNpcLink.h"
#include "npc/KNpcSet.h"

namespace npcsync {

// The known character of a server id, or null.
inline KNpc* Known(uint32_t id) { return g_GetNpc(NpcSet.SearchID(id)); }

// Marks a character as synchronised on this frame (unstamped ones age out).
inline void Stamp(KNpc& npc) { npc.SetLastSync(g_NpcLink().GetFrame()); }

}  // namespace npcsync
