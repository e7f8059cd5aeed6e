// Small-block recycling of the size-class pool against g_MemAlloc.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/KMemBase.h"
#include "engine/KMemManager.h"

// Times handing out 256 small blocks and then freeing them in the same order, once through
// KMemManager and once through g_MemAlloc and g_MemFree, with the same sizes so that the two rates
// compare.
static void BM_MemManagerSmallBlocks(benchmark::State& state) {
    KMemManager mm;
    std::vector<void*> blocks(256);
    for (auto _ : state) {
        // Sizes spread from 8 to 507 bytes: i = 14 gives 8 + 518 % 500 = 26.
        for (size_t i = 0; i < blocks.size(); ++i) blocks[i] = mm.Malloc(8 + (i * 37) % 500);
        for (void* p : blocks) mm.Free(p);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(blocks.size()));
}
BENCHMARK(BM_MemManagerSmallBlocks);

static void BM_MemAllocSmallBlocks(benchmark::State& state) {
    std::vector<void*> blocks(256);
    for (auto _ : state) {
        for (size_t i = 0; i < blocks.size(); ++i) blocks[i] = g_MemAlloc(8 + (i * 37) % 500);
        for (void* p : blocks) g_MemFree(p);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(blocks.size()));
}
BENCHMARK(BM_MemAllocSmallBlocks);

BENCHMARK_MAIN();
