/*
 * Milliseconds of the steady clock cut to 32 bits, or the reading of a clock put in place.
 */
#include "net/KNetClock.h"

#include <chrono>

namespace {
uint32_t (*g_now)() = nullptr;
}

uint32_t NetTickCount() {
    if (g_now) return g_now();
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void SetNetClockForTests(uint32_t (*now)()) { g_now = now; }
