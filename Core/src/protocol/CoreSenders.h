// Client packets sent by the world core (standard form: id, client player
// server id, tick count, then the fields).  Each is dropped while no
// connection is lent.
#pragma once

#include <cstdint>

void g_SendRequestPlayer(uint32_t playerNpcId);
// x0, y0: the client NPC's map position when it is already walking, else 0, 0.
void g_SendNpcWalk(int x0, int y0, int x, int y);
void g_SendNpcRun(int x0, int y0, int x, int y);
// x = -1 and y = the target NPC's server id for a cast on an NPC.
void g_SendNpcSkill(int skill, int x, int y);
void g_Send4E(int a, int b);
// Writes the byte 1 for any non-zero `sit`.
void g_SendSitDown(int x, int y, int sit);
void g_SendObjAction(uint32_t objectId, int value);
// Sent only for lists 1..14.
void g_SendQueryRank(int list);
// Not sent when the client NPC's riding state already equals `ride` (0/1).
void g_SendRideHorse(int ride);
void g_SendRequestNpc(uint32_t npcId);
void g_SendRequest83(uint32_t id);
// C2S_PING: id, client player server id, tick count (9 bytes); the server
// echoes the tick count in S2C_PING_ECHO.
void g_SendPing();
