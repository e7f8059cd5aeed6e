/*
 * Turns each world action into one standard packet that is built, sent and discarded in a single
 * statement. The result of Send is ignored, so a caller cannot tell a sent packet from a dropped
 * one. Two senders also filter: the rank query by range, the ride request by the player's current
 * state.
 */
#include "protocol/CoreSenders.h"

#include "core/modules/IPlayerModule.h"
#include "protocol/ClientPacket.h"

void g_SendRequestPlayer(uint32_t playerNpcId) { KClientPacket::Standard(C2S_REQUEST_PLAYER).u32(playerNpcId).Send(); }

void g_SendNpcWalk(int x0, int y0, int x, int y) {
    KClientPacket::Standard(C2S_NPC_WALK).i32(x0).i32(y0).i32(x).i32(y).Send();
}

void g_SendNpcRun(int x0, int y0, int x, int y) {
    KClientPacket::Standard(C2S_NPC_RUN).i32(x0).i32(y0).i32(x).i32(y).Send();
}

void g_SendNpcSkill(int skill, int x, int y) { KClientPacket::Standard(C2S_NPC_SKILL).i32(skill).i32(x).i32(y).Send(); }

void g_Send4E(int a, int b) { KClientPacket::Standard(C2S_4E).i32(a).i32(b).Send(); }

void g_SendSitDown(int x, int y, int sit) { KClientPacket::Standard(C2S_NPC_SIT).u8(sit ? 1 : 0).i32(x).i32(y).Send(); }

void g_SendObjAction(uint32_t objectId, int value) {
    KClientPacket::Standard(C2S_OBJ_ACTION).u32(objectId).i32(value).Send();
}

void g_SendQueryRank(int list) {
    if (list < 1 || list > 14) return;
    KClientPacket::Standard(C2S_QUERY_RANK).i32(list).Send();
}

void g_SendRideHorse(int ride) {
    // Both sides are reduced to 0 or 1 before the comparison, so ride = 5 while already riding
    // counts as equal and sends nothing.
    const int want = ride ? 1 : 0;
    const int riding = g_Modules.player->ClientRiding() ? 1 : 0;
    if (riding == want) return;
    KClientPacket::Standard(C2S_RIDE_HORSE).u8(static_cast<uint8_t>(want)).Send();
}

void g_SendRequestNpc(uint32_t npcId) { KClientPacket::Standard(C2S_REQUEST_NPC).u32(npcId).Send(); }

void g_SendRequest83(uint32_t id) { KClientPacket::Standard(C2S_REQUEST_83).u32(id).Send(); }

// No fields follow, since the tick count in the standard header is the value the echo brings back.
void g_SendPing() { KClientPacket::Standard(C2S_PING).Send(); }
