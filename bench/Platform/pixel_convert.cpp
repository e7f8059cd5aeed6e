// The shown part of a game frame, 800 x 600 16-bit pixels in rows of 1060
// (the frame also holds the chat bar's room beside the game area), into a
// window of 800 x 600 32-bit pixels, as a present without an accelerated
// renderer does it, beside SDL's own converter.
//
// Like with like: both sides read the same 5-6-5 frame and write every pixel
// of a 32-bit target (red high, no alpha) with the same pitches, one whole
// frame an iteration.  The targets take turns among four windows' worth of
// pixels, more than the caches hold: in the game the window's pixels are not
// in the caches when the next frame comes, and a benchmark that wrote one
// target again and again would time stores into the caches instead.  Ours runs with its widest steps (AVX2 where the
// processor has them) and again with the 8-pixel SSE2 steps alone.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "sdl/PixelConvert.h"

namespace {

constexpr int FrameW = 1060, W = 800, H = 600;

struct Frames {
    std::vector<uint16_t> from = std::vector<uint16_t>(size_t{FrameW} * H);
    std::vector<uint32_t> to[4];
    Frames() {
        for (size_t i = 0; i < from.size(); ++i) from[i] = static_cast<uint16_t>(i * 2654435761u >> 7);
        for (auto& t : to) t.assign(size_t{W} * H, 0);
    }
};

Frames& F() {
    static Frames f;
    return f;
}

void Ours(benchmark::State& state, bool wide) {
    if (!plat::detail::AllowWideConvert(wide)) {
        state.SkipWithError("no wide steps on this processor");
        return;
    }
    size_t turn = 0;
    for (auto _ : state) {
        uint32_t* to = F().to[turn++ % 4].data();
        plat::detail::ConvertFrame16To32(F().from.data(), FrameW * 2, to, W * 4, W, H, false, true, 0);
        benchmark::DoNotOptimize(to);
    }
    plat::detail::AllowWideConvert(true);
    state.SetItemsProcessed(state.iterations() * W * H);
}

void BM_OursWidest(benchmark::State& state) { Ours(state, true); }
void BM_OursSse2(benchmark::State& state) { Ours(state, false); }

void BM_Sdl(benchmark::State& state) {
    size_t turn = 0;
    for (auto _ : state) {
        uint32_t* to = F().to[turn++ % 4].data();
        SDL_ConvertPixels(W, H, SDL_PIXELFORMAT_RGB565, F().from.data(), FrameW * 2, SDL_PIXELFORMAT_RGB888, to,
                          W * 4);
        benchmark::DoNotOptimize(to);
    }
    state.SetItemsProcessed(state.iterations() * W * H);
}

// The changed rectangles of a quiet frame (a few walking characters, a
// clock, some text: about 10 000 pixels in small rectangles at any column),
// as a present in part converts them: each row as it is, or widened to whole
// 64-byte lines of the window (the window shows the frame already beside the
// rectangles).  Between two presents a game frame's work goes through more
// memory than the caches hold (here an untimed pass over 16 MB): the rows'
// first and last lines are then far away, and a store into part of one
// waits for it.
void SmallAreas(benchmark::State& state, bool widen) {
    struct Area {
        int x, y, w, h;
    };
    std::vector<Area> areas;
    for (int i = 0; i < 24; ++i) areas.push_back({1 + (i * 137) % (W - 40), (i * 89) % (H - 30), 13 + i % 9, 21});
    long pixels = 0;
    for (const Area& a : areas) pixels += long{a.w} * a.h;  // the changed pixels
    static std::vector<uint8_t> between(16u << 20);
    size_t turn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (size_t i = 0; i < between.size(); i += 64) between[i] = static_cast<uint8_t>(between[i] + 1);
        benchmark::ClobberMemory();
        state.ResumeTiming();
        uint32_t* to = F().to[turn++ % 4].data();
        for (const Area& a : areas) {
            const uint16_t* from = F().from.data() + size_t(a.y) * FrameW + a.x;
            uint32_t* out = to + size_t(a.y) * W + a.x;
            if (widen)
                plat::detail::ConvertInWholeLines(from, FrameW * 2, out, W * 4, a.w, a.h, -a.x, W - a.x, false, true,
                                                  0);
            else
                plat::detail::ConvertFrame16To32(from, FrameW * 2, out, W * 4, a.w, a.h, false, true, 0);
        }
        benchmark::DoNotOptimize(to);
    }
    state.SetItemsProcessed(state.iterations() * pixels);
}

void BM_SmallAreasAsTheyAre(benchmark::State& state) { SmallAreas(state, false); }
void BM_SmallAreasInWholeLines(benchmark::State& state) { SmallAreas(state, true); }

}  // namespace

BENCHMARK(BM_SmallAreasAsTheyAre)->Unit(benchmark::kMicrosecond)->Iterations(500);
BENCHMARK(BM_SmallAreasInWholeLines)->Unit(benchmark::kMicrosecond)->Iterations(500);
BENCHMARK(BM_OursWidest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OursSse2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Sdl)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
