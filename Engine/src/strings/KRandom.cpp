/*
 * Linear congruential generator over one shared seed, so equal seeds repeat the sequence.
 */
#include "engine/KRandom.h"

namespace {
uint32_t g_seed = 42;
}

uint32_t g_Random(uint32_t n) {
    // Avoids a modulo by zero and leaves the seed unadvanced.
    if (n == 0) return 0;
    g_seed = g_seed * 3877u + 29573u;
    return g_seed % n;
}

void g_RandomSeed(uint32_t seed) { g_seed = seed; }

uint32_t g_GetRandomSeed() { return g_seed; }
