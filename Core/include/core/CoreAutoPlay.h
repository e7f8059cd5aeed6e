// Records the auto-play options carry between the windows and the world
// library (KCoreShell::SetAutoAiOption).
#pragma once

#include <cstdint>

// One map of a route: where to walk on that map.
struct KAutoRouteStep {
    int32_t nMapId;
    int32_t nX, nY;  // map units
    int32_t nStart;  // 1: the route may start on this map
};
static_assert(sizeof(KAutoRouteStep) == 16);

// A route (option 57): the steps in map-id order; a count outside
// 0..MAX_STEPS is taken as MAX_STEPS.
struct KAutoRoute {
    static constexpr int MAX_STEPS = 16;
    int32_t nCount;
    KAutoRouteStep steps[MAX_STEPS];
};
static_assert(sizeof(KAutoRoute) == 4 + 16 * KAutoRoute::MAX_STEPS);
