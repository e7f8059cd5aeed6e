#include "npc/KNpcLink.h"

namespace {
KNpcLink g_DefaultLink;
KNpcLink* g_CurrentLink = &g_DefaultLink;
}  // namespace

KNpcLink& g_NpcLink() { return *g_CurrentLink; }

void g_SetNpcLink(KNpcLink* link) { g_CurrentLink = link ? link : &g_DefaultLink; }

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
