// The player's riding state as the server sets it: the item list changes
// it (it needs a worn horse).
#include "core/WorldRegistrations.h"
#include "core/modules/IItemModule.h"
#include "npc/Npc.h"
#include "player/KPlayer.h"
#include "protocol/S2CDispatch.h"

namespace {

// S2C_RIDE_STATE: {u8 state}; only a state that differs from the
// character's is asked for.
void OnRideState(plat::ByteReader& msg) {
    const uint8_t state = msg.u8();
    const KNpc* npc = g_GetNpc(g_nClientPlayerNpc);
    if (!msg.ok() || !npc || (npc->m_nRideLook != 0) == (state != 0)) return;
    g_Modules.items->SetRiding(state);
}

}  // namespace

void RegisterRideHandlers() {
    RegisterS2CHandler(S2C_RIDE_STATE, 0, OnRideState);
}
