// The shown part of a game frame, 800 x 600 16-bit pixels in rows of 1060
// (the frame also holds the chat bar's room beside the game area), into a
// window of 800 x 600 32-bit pixels, as a present without an accelerated
// renderer does it, beside SDL's own converter.
//
// Like with like: both sides read the same 5-6-5 frame and write every pixel
// of the same 32-bit target (red high, no alpha) with the same pitches, one
// whole frame an iteration.  Ours runs with its widest steps (AVX2 where the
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
    std::vector<uint32_t> to = std::vector<uint32_t>(size_t{W} * H);
    Frames() {
        for (size_t i = 0; i < from.size(); ++i) from[i] = static_cast<uint16_t>(i * 2654435761u >> 7);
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
    for (auto _ : state) {
        plat::detail::ConvertFrame16To32(F().from.data(), FrameW * 2, F().to.data(), W * 4, W, H, false, true, 0);
        benchmark::DoNotOptimize(F().to.data());
    }
    plat::detail::AllowWideConvert(true);
    state.SetItemsProcessed(state.iterations() * W * H);
}

void BM_OursWidest(benchmark::State& state) { Ours(state, true); }
void BM_OursSse2(benchmark::State& state) { Ours(state, false); }

void BM_Sdl(benchmark::State& state) {
    for (auto _ : state) {
        SDL_ConvertPixels(W, H, SDL_PIXELFORMAT_RGB565, F().from.data(), FrameW * 2, SDL_PIXELFORMAT_RGB888,
                          F().to.data(), W * 4);
        benchmark::DoNotOptimize(F().to.data());
    }
    state.SetItemsProcessed(state.iterations() * W * H);
}

}  // namespace

BENCHMARK(BM_OursWidest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OursSse2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Sdl)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
