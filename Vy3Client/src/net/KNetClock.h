// The millisecond clock of the network agent's time-outs and the login's
// waits (a steady clock; tests put their own in place).
#pragma once

#include <cstdint>

// Milliseconds of a steady clock, wrapping at 2^32.
uint32_t NetTickCount();
// Replaces the clock (null: the steady clock again).
void SetNetClockForTests(uint32_t (*now)());
