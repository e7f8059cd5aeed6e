// Path finding on a 512 x 512 grid, open and with 40% of the cells walled
// (a fresh search from corner to corner each time), and one light map of 64
// lights over the scene's light grid.
#include <benchmark/benchmark.h>

#include <cstring>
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

// The cells of the largest walkable component: its first cell (the start)
// and the two cells of it farthest down and right (the targets), so that
// every search crosses the grid.
void FarEnds(const KPathMap& m, int* sx, int* sy, int* ax, int* ay, int* bx, int* by) {
    std::vector<int> label(size_t{kSide} * kSide, -1);
    int bestLabel = -1;
    size_t bestSize = 0;
    int next = 0;
    for (int x = 0; x < kSide; ++x)
        for (int y = 0; y < kSide; ++y) {
            if (!m.Walkable(x, y) || label[size_t(x) * kSide + y] >= 0) continue;
            std::vector<std::pair<int, int>> todo = {{x, y}};
            label[size_t(x) * kSide + y] = next;
            size_t size = 0;
            while (!todo.empty()) {
                auto [cx, cy] = todo.back();
                todo.pop_back();
                ++size;
                const int d[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
                for (auto& s : d) {
                    const int nx = cx + s[0], ny = cy + s[1];
                    if (!m.Walkable(nx, ny) || label[size_t(nx) * kSide + ny] >= 0) continue;
                    label[size_t(nx) * kSide + ny] = next;
                    todo.push_back({nx, ny});
                }
            }
            if (size > bestSize) bestSize = size, bestLabel = next;
            ++next;
        }
    int best = -1, second = -1;
    *sx = -1;
    for (int x = 0; x < kSide; ++x)
        for (int y = 0; y < kSide; ++y) {
            if (label[size_t(x) * kSide + y] != bestLabel) continue;
            if (*sx < 0) *sx = x, *sy = y;
            if (x + y > best) {
                *bx = *ax, *by = *ay, second = best;
                *ax = x, *ay = y, best = x + y;
            } else if (x + y > second) {
                *bx = x, *by = y, second = x + y;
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
    int sx = 0, sy = 0, ax = 0, ay = 0, bx = 0, by = 0;
    FarEnds(m, &sx, &sy, &ax, &ay, &bx, &by);
    state.counters["start_x"] = sx;
    state.counters["target_x"] = ax;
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

// Object lights of radius 320 over the grid: 64 with a few walls and posts
// between them, or 200 (a crowd of characters) in the open.  One light moves
// a unit every time, so each map is made anew (an unchanged one stands).
void LightMap(benchmark::State& state, int count, bool walls) {
    KLightMap m;
    std::mt19937 rng(64);
    std::uniform_int_distribution<int> x(0, KLightMap::kCols * 32 - 1), y(0, KLightMap::kRows * 32 - 1);
    for (int i = 0; i < 20 && walls; ++i) {
        const int sx = x(rng), sy = y(rng);
        m.AddWall(sx, sy, sx + 200, sy + 60, m.NextOccluderId());
        m.AddPost(x(rng), y(rng), m.NextOccluderId());
    }
    std::vector<KLightBase> lights(static_cast<size_t>(count));
    std::vector<const KLightBase*> list;
    for (KLightBase& l : lights) {
        l.x = x(rng);
        l.y = y(rng);
        l.colour = 0xFF808080u;
        l.radius = 320;
        list.push_back(&l);
    }
    for (auto _ : state) {
        lights[0].x ^= 1;
        m.Compute(list);
        benchmark::DoNotOptimize(m.ColourMap());
    }
}
void BM_LightMap64(benchmark::State& state) { LightMap(state, 64, true); }
void BM_LightMap200Open(benchmark::State& state) { LightMap(state, 200, false); }
BENCHMARK(BM_LightMap64)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LightMap200Open)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
