// Reads arbitrary ini text as the route search's map table and searches
// between the first maps with a small budget; a route found is a chain from
// the start to the destination along exits of the table, never longer than
// the deepest limit allows, and no search takes more than its budget.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "engine/KIniFile.h"
#include "windows/map/KQueryPathMaps.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    IIniFile* base = g_CreateIniFile();
    static_cast<KIniFileImpl*>(base)->LoadBuffer(data, size);
    KQueryPathMaps maps;
    maps.Load(*base);
    base->Release();
    const int count = std::min(static_cast<int>(maps.Maps().size()), 4);
    constexpr int kBudget = 2000;
    for (int from = 0; from < count; ++from)
        for (int to = 0; to < count; ++to) {
            const auto r = maps.Search(from, to, kBudget);
            if (r.expansions > kBudget) std::abort();
            if (r.outcome != KQueryPathMaps::Outcome::Found) {
                if (!r.chain.empty()) std::abort();
                continue;
            }
            const auto& chain = r.chain;
            if (chain.size() < 2 || chain.size() > KQueryPathMaps::kMaxLimit + 2u) std::abort();
            if (chain.front()->key != maps.Maps()[static_cast<size_t>(from)].key) std::abort();
            if (chain.back()->key != maps.Maps()[static_cast<size_t>(to)].key) std::abort();
            for (size_t i = 0; i + 1 < chain.size(); ++i)
                if (!maps.Exit(chain[i]->key, chain[i + 1]->key)) std::abort();
        }
    return 0;
}
