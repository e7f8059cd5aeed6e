/*
 * Gives the link its behaviour without a map: places resolve to nothing, screen points pass
 * through unchanged, and the shell, packets and notices go to the client's globals.
 */
#include "npc/KNpcLink.h"

#include "core/CoreGlobals.h"
#include "core/WorldModules.h"
#include "core/CoreNotifyHelpers.h"
#include "protocol/ClientPacket.h"

KNpcLink& g_NpcLink() { return *g_Modules.mapView; }

void KNpcLink::RegionToMap(int, int, int, int, int, int* x, int* y) {
    *x = 0;
    *y = 0;
}

void KNpcLink::MapToRegion(int, int, int* region, int* cellX, int* cellY, int* fineX, int* fineY) {
    *region = -1;
    *cellX = *cellY = *fineX = *fineY = 0;
}

void KNpcLink::ScreenToMap(int x, int y, int, int* mapX, int* mapY) {
    *mapX = x;
    *mapY = y;
}

iRepresentShell* KNpcLink::GetRepresent() { return g_pRepresentShell; }

void KNpcLink::SendPacket(const void* data, int length) {
    // The length is tested before the cast, as a negative one would become a huge unsigned size.
    if (data && length > 0) g_SendClientPacket(data, uint32_t(length));
}

void KNpcLink::Notify(int id, intptr_t a, intptr_t b) { g_OnCoreNotify(id, a, b); }
