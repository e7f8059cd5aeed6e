// Records the auto-play options carry between the windows and the world
// library (the auto-play operations of the shell).
#pragma once

#include <cstdint>

// Multi-point training (SetAutoMoveTarget, read back with
// GetAutoMoveTarget): the switch, the range, the map the points were taken on and the points
// (0, 0: none).
struct KAutoMoveTarget {
    static constexpr int MAX_POINTS = 3;
    int32_t on = 0;
    int32_t range = 800;
    int32_t mapId = 0;
    int32_t points[MAX_POINTS][2] = {};
    bool IsSet() const { return on && range > 0 && points[0][0] && points[0][1]; }
};
static_assert(sizeof(KAutoMoveTarget) == 36);

// One map of a route: where to walk on that map.
struct KAutoRouteStep {
    int32_t nMapId;
    int32_t nX, nY;  // map units
    int32_t nStart;  // 1: the route may start on this map
};
static_assert(sizeof(KAutoRouteStep) == 16);

// A route (SetAutoRoute): the steps in map-id order; a count outside
// 0..MAX_STEPS is taken as MAX_STEPS.
struct KAutoRoute {
    static constexpr int MAX_STEPS = 16;
    int32_t nCount;
    KAutoRouteStep steps[MAX_STEPS];
};
static_assert(sizeof(KAutoRoute) == 4 + 16 * KAutoRoute::MAX_STEPS);
