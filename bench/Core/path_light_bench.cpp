// Path finding on a 512 x 512 grid, open and with 40% of the cells walled
// (a fresh search from corner to corner each time), and one light map of 64
// lights over the scene's light grid.
#include <benchmark/benchmark.h>

#include <cstring>
#include <queue>
#include <random>
#include <vector>

#include "map/KPathMap.h"
#include "scene/KSceneLight.h"

namespace {

constexpr int kSide = 512;

std::vector<uint8_t> GridFile(double wallShare) {
    const int32_t head[4] = {0, 0, kSide / 16 - 1, kSide / 32 - 1};
    std::vector<uint8_t> b(16 + size_t{kSide} * kSide * 2, 0);
    std::memcpy(b.data(), head, 16);
    std::mt19937 rng(49);
    std::bernoulli_distribution wall(wallShare);
    for (size_t i = 0; i < size_t{kSide} * kSide; ++i) {
        const int16_t v = wall(rng) ? 1 : 0;
        std::memcpy(b.data() + 16 + i * 2, &v, 2);
    }
    return b;
}

// The reachable cells of the start's component farthest and second
// farthest from it (so that every search crosses the grid).
void FarEnds(const KPathMap& m, int sx, int sy, int* ax, int* ay, int* bx, int* by) {
    std::vector<int> seen(size_t{kSide} * kSide, -1);
    std::queue<std::pair<int, int>> q;
    q.push({sx, sy});
    seen[size_t(sx) * kSide + sy] = 0;
    int best = -1;
    *ax = *bx = sx;
    *ay = *by = sy;
    while (!q.empty()) {
        auto [x, y] = q.front();
        q.pop();
        if (x + y > best) {
            *bx = *ax, *by = *ay;
            *ax = x, *ay = y, best = x + y;
        }
        const int d[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (auto& s : d) {
            const int nx = x + s[0], ny = y + s[1];
            if (!m.Walkable(nx, ny) || seen[size_t(nx) * kSide + ny] >= 0) continue;
            seen[size_t(nx) * kSide + ny] = 1;
            q.push({nx, ny});
        }
    }
}

void FindPaths(benchmark::State& state, double wallShare) {
    const auto file = GridFile(wallShare);
    KPathMap m;
    if (!m.LoadFromBytes(file.data(), file.size(), 1)) {
        state.SkipWithError("grid not loaded");
        return;
    }
    int sx = 2, sy = 2;
    while (!m.Walkable(sx, sy)) ++sx;
    int ax, ay, bx, by;
    FarEnds(m, sx, sy, &ax, &ay, &bx, &by);
    // Two targets in turn: each request starts a fresh tree.
    bool flip = false;
    int64_t found = 0;
    for (auto _ : state) {
        const int rx = flip ? bx : ax, ry = flip ? by : ay;
        flip = !flip;
        found += m.FindPath(sx * 32 + 16, sy * 32 + 16, rx * 32 + 16, ry * 32 + 16, 1);
    }
    state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
    state.counters["route_cells"] = static_cast<double>(m.GetPath(sx, sy).size());
}

void BM_PathOpen512(benchmark::State& s) { FindPaths(s, 0.0); }
void BM_PathWalls40_512(benchmark::State& s) { FindPaths(s, 0.4); }
BENCHMARK(BM_PathOpen512)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PathWalls40_512)->Unit(benchmark::kMillisecond);

// 64 object lights of radius 320 over the grid, with a few walls and posts
// between them.
void BM_LightMap64(benchmark::State& state) {
    KLightMap m;
    std::mt19937 rng(64);
    std::uniform_int_distribution<int> x(0, KLightMap::kCols * 32 - 1), y(0, KLightMap::kRows * 32 - 1);
    for (int i = 0; i < 20; ++i) {
        const int sx = x(rng), sy = y(rng);
        m.AddWall(sx, sy, sx + 200, sy + 60, m.NextOccluderId());
        m.AddPost(x(rng), y(rng), m.NextOccluderId());
    }
    std::vector<KLightBase> lights(64);
    std::vector<const KLightBase*> list;
    for (KLightBase& l : lights) {
        l.x = x(rng);
        l.y = y(rng);
        l.colour = 0xFF808080u;
        l.radius = 320;
        list.push_back(&l);
    }
    for (auto _ : state) {
        m.Compute(list);
        benchmark::DoNotOptimize(m.ColourMap());
    }
}
BENCHMARK(BM_LightMap64)->Unit(benchmark::kMicrosecond);

}  // namespace
