/*
 * Turns directions into steps and points into directions with whole-number tables. g_DirStepX and
 * g_DirStepY read one entry for a direction, while g_GetDirIndex goes the other way and searches
 * the cosine table. The search needs entries 0 to 31 to fall steadily.
 */
#include "npc/KNpcDir.h"

#include <climits>
#include <cmath>

const int g_DirCosTable[NPC_DIRECTIONS] = {
    1024,  1019,  1004,  979,   946,   903,   851,   791,   724,  649,  568,  482,  391,  297,  199,  100,
    0,     -100,  -199,  -297,  -391,  -482,  -568,  -649,  -724, -791, -851, -903, -946, -979, -1004, -1019,
    -1024, -1019, -1004, -979,  -946,  -903,  -851,  -791,  -724, -649, -568, -482, -391, -297, -199, -100,
    0,     100,   199,   297,   391,   482,   568,   649,   724,  791,  851,  903,  946,  979,  1004, 1019};

// Entry d equals g_DirCosTable[(d + 16) % 64], so a change to one table must be made in both.
const int g_DirSinTable[NPC_DIRECTIONS] = {
    0,    -100, -199, -297, -391, -482, -568, -649, -724, -791, -851, -903, -946,  -979,  -1004, -1019,
    -1024, -1019, -1004, -979, -946, -903, -851, -791, -724, -649, -568, -482, -391, -297, -199, -100,
    0,    100,  199,  297,  391,  482,  568,  649,  724,  791,  851,  903,  946,   979,   1004,  1019,
    1024, 1019, 1004, 979,  946,  903,  851,  791,  724,  649,  568,  482,  391,   297,   199,   100};

int g_NpcCurveValue(const int* table, int i, int n) {
    if (!table || n <= 0 || i < 0 || i >= n) return -1;
    // Spreads n steps over the 64 entries: i = 3 of n = 16 reads entry 12. The product is 64-bit
    // so a large i cannot overflow.
    const int64_t k = int64_t(i) * NPC_DIRECTIONS / n;
    if (k < 0 || k >= NPC_DIRECTIONS) return -1;
    return table[k];
}

int g_DirStepX(int d) { return (d >= 0 && d < NPC_DIRECTIONS) ? g_DirSinTable[d] : 0; }
int g_DirStepY(int d) { return (d >= 0 && d < NPC_DIRECTIONS) ? g_DirCosTable[d] : 0; }

int g_Distance(int x1, int y1, int x2, int y2) {
    const double dx = double(x2) - x1, dy = double(y2) - y1;
    const double d = std::sqrt(dx * dx + dy * dy);
    // Converting a double beyond the int range is undefined, hence the cap first.
    return d >= double(INT_MAX) ? INT_MAX : int(d);
}

int g_GetDirIndex(int x1, int y1, int x2, int y2) {
    if (x1 == x2 && y1 == y2) return -1;
    const int64_t dx = int64_t(x2) - x1;
    const int64_t dy = int64_t(y2) - y1;
    const float distance = float(std::sqrt(double(dx) * double(dx) + double(dy) * double(dy)));
    const int64_t dist = int64_t(distance);
    if (dist <= 0) return -1;
    // s is the cosine of the angle to +y, scaled by 1024 like the table.
    int64_t s = dy * 1024 / dist;
    if (s > 1024) s = 1024;
    if (s < -1024) s = -1024;
    int n = 31;
    for (int i = 0; i < 32; ++i) {
        if (g_DirCosTable[i] < s) {
            n = i - 1;
            break;
        }
    }
    if (n < 0) n = 0;
    // The cosine cannot tell left from right, so the sign of dx picks the half. From (0, 0) to
    // (100, 100), s is 102400 / 141 = 726, entry 8 (724) is the first below it, n is 7 and the
    // result 56.
    return dx < 1 ? n : 63 - n;
}
