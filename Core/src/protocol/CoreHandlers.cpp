// The server messages handled by the world core itself.
#include "core/CoreGlobals.h"
#include "core/WorldRegistrations.h"
#include "core/modules/INpcModule.h"
#include "protocol/S2CDispatch.h"

namespace {

// 0x93: the tick count that the client sent in C2S_PING comes back; the ping
// is half the round trip, on unsigned 32-bit values (wraps safely).
void OnPingEcho(plat::ByteReader& msg) {
    const uint32_t sent = msg.u32();
    if (!msg.ok()) return;
    g_nPing = static_cast<int>((g_GetTickCount() - sent) >> 1);
}

// 0x89: the server will not send the NPC whose data the client asked for.
void OnNpcRequestCancel(plat::ByteReader& msg) {
    const uint32_t npcId = msg.u32();
    if (!msg.ok()) return;
    g_Modules.npcs->RequestCancel(npcId);
}

}  // namespace

void RegisterCoreHandlers() {
    RegisterS2CHandler(S2C_PING_ECHO, 0, OnPingEcho);
    RegisterS2CHandler(S2C_NPC_REQUEST_CANCEL, 0, OnNpcRequestCancel);
}
