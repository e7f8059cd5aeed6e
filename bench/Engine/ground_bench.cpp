// The ground of one frame as the world paints it: a 1060 x 600 canvas (the
// game area and the chat dock's room) covered by the parts of six 512 x 512
// region pictures that the camera shows (three columns, two rows, placed as
// the world benchmark's standing player sees them), one DrawBitmap16 each.
//
// Beside it, one contiguous copy of the same bytes into the same canvas: the
// least any way of keeping the ground (a screen-sized picture that scrolls
// with the camera, say) could cost while the camera stands.
//
// Like with like: both sides write every pixel of the canvas once, from
// sources of the same size.  Cold: before each iteration (outside the timed
// part) both the sources and the canvas are pushed out of the caches by
// writing a buffer larger than the second-level cache, as the rest of a
// frame (sprites, text, the present) does in the game; warm: the same copies
// again and again, all of it in the caches.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/KCanvas.h"
#include "engine/KDirectDraw.h"
#include "platform/Backend.h"

namespace {
constexpr int W = 1060, H = 600, Side = 512;
// Screen places of the region pictures' top-left corners.
constexpr int Xs[3] = {-176, 336, 848}, Ys[2] = {-276, 236};

struct Env {
    KDirectDraw dd;
    KCanvas canvas;
    std::vector<uint16_t> pictures[6];
    std::vector<uint16_t> screen = std::vector<uint16_t>(size_t{W} * H);
    std::vector<uint8_t> other = std::vector<uint8_t>(size_t{16} << 20);
    Env() {
        plat::SetBackend(plat::Backend::Null);
        dd.Mode(0, W, H);
        dd.Init();
        canvas.Init(W, H);
        uint32_t seed = 1;
        for (auto& p : pictures) {
            p.resize(size_t{Side} * Side);
            for (auto& v : p) v = static_cast<uint16_t>((seed = seed * 1103515245u + 12345u) >> 16);
        }
        for (size_t i = 0; i < screen.size(); ++i) screen[i] = static_cast<uint16_t>(i * 2654435761u >> 16);
    }
    // Every byte of `other` written: the pictures and the canvas leave the caches.
    void Evict() {
        for (size_t i = 0; i < other.size(); i += 64) other[i] = static_cast<uint8_t>(other[i] + 1);
        benchmark::ClobberMemory();
    }
};
Env& E() {
    static Env env;
    return env;
}

void Ground() {
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col)
            E().canvas.DrawBitmap16(Xs[col], Ys[row], Side, Side, E().pictures[row * 3 + col].data());
}

void OneCopy() {
    int pitch = 0;
    auto* base = static_cast<uint8_t*>(E().canvas.LockCanvas(pitch));
    if (base && pitch == W * 2) std::memcpy(base, E().screen.data(), size_t{W} * H * 2);
    E().canvas.UnlockCanvas();
}

template <void (*Copy)()>
void Run(benchmark::State& s) {
    const bool cold = s.range(0) != 0;
    Copy();  // the pages of the canvas and the sources made before the timing
    for (auto _ : s) {
        if (cold) {
            s.PauseTiming();
            E().Evict();
            s.ResumeTiming();
        }
        Copy();
        benchmark::ClobberMemory();
    }
    s.SetBytesProcessed(static_cast<int64_t>(s.iterations()) * W * H * 2);
}

void BM_GroundFromRegionPictures(benchmark::State& s) { Run<Ground>(s); }
void BM_GroundAsOneCopy(benchmark::State& s) { Run<OneCopy>(s); }
}  // namespace

BENCHMARK(BM_GroundFromRegionPictures)->ArgName("cold")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GroundAsOneCopy)->ArgName("cold")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
