// The player's riding state and partners as the server sets them: the
// riding state goes to the item list (which needs a worn horse), the
// partner message whole to the partner control, which reads it itself.
#include "core/modules/IItemModule.h"
#include "core/modules/IPartnerModule.h"
#include "npc/KNpc.h"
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

// S2C_PARTNER: {u16 length, data}.
void OnPartner(plat::ByteReader& msg) { g_Modules.partners->OnSyncPacket(msg.data(), static_cast<uint32_t>(msg.size())); }

const S2CHandlerRegistrar kRideState(S2C_RIDE_STATE, 0, OnRideState);
const S2CHandlerRegistrar kPartner(S2C_PARTNER, 0, OnPartner);

}  // namespace
