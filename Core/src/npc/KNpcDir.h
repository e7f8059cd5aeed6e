// The 64 directions of the world and their unit steps.
//
// Direction 0 moves +y, 16 moves -x, 32 moves -y, 48 moves +x.  The y step
// table holds 1024 * cos(2 pi d / 64) and the x step table
// -1024 * sin(2 pi d / 64), both truncated toward zero.
#pragma once

#include <cstdint>

constexpr int NPC_DIRECTIONS = 64;

extern const int g_DirCosTable[NPC_DIRECTIONS];
extern const int g_DirSinTable[NPC_DIRECTIONS];

// Entry i * 64 / n of a 64-entry step table; -1 for an index outside the
// table or n of 0 or less.
int g_NpcCurveValue(const int* table, int i, int n = NPC_DIRECTIONS);
// One step of direction d in 1/1024 units (0 for a direction outside 0..63).
int g_DirStepX(int d);
int g_DirStepY(int d);

// The direction from (x1, y1) towards (x2, y2); -1 when the points are equal
// or closer than one unit.
int g_GetDirIndex(int x1, int y1, int x2, int y2);

// Squared distance of two points in 64 bits (saturated for points more
// than 2e9 apart on an axis).
inline int64_t g_SquareDistance(int x1, int y1, int x2, int y2) {
    const int64_t dx = int64_t(x2) - x1;
    const int64_t dy = int64_t(y2) - y1;
    if (dx > 2000000000 || dx < -2000000000 || dy > 2000000000 || dy < -2000000000) return INT64_MAX;
    return dx * dx + dy * dy;
}
// Distance of two points truncated to an integer (saturated at INT32_MAX).
int g_Distance(int x1, int y1, int x2, int y2);
