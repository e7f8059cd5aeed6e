// The engine's random number generator: one engine-wide 32-bit seed (42 when
// the engine is loaded) advanced as seed x 3877 + 29573.  The sequence is part
// of the game's behaviour: the same seed always gives the same numbers.  Not
// synchronised: used from the main thread.
#pragma once

#include <cstdint>

// 0 for n = 0 (the seed is not advanced); otherwise advances the seed and
// returns the new seed modulo n.
uint32_t g_Random(uint32_t n);
void g_RandomSeed(uint32_t seed);
uint32_t g_GetRandomSeed();
