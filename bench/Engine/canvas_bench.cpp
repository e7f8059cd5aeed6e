// Fills, alpha clears, fades and 16-bit blits of a whole 800 x 600 canvas,
// beside memcpy of the same bytes and SDL's own blitter on like surfaces.
//
// The present is measured as the game presents: DrawAndPresent draws on the
// canvas (one pixel, so that the drawing itself costs nothing) and presents
// it, every iteration, as each frame does; DisplayPresent hands a ready frame
// straight to the (null) display, whose one copy of the frame is the least a
// present can cost.  The gap is what the canvas and display object add.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/KCanvas.h"
#include "engine/KColors.h"
#include "engine/KDirectDraw.h"
#include "platform/Backend.h"
#include "platform/Display.h"

namespace {
constexpr int W = 800, H = 600;

struct Env {
    KDirectDraw dd;
    KCanvas canvas;
    std::vector<uint16_t> picture = std::vector<uint16_t>(W * H);
    Env() {
        plat::SetBackend(plat::Backend::Null);
        dd.Mode(0, W, H);
        dd.Init();
        canvas.Init(W, H);
        for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint16_t>(i * 2654435761u >> 16);
        canvas.DrawBitmap16(0, 0, W, H, picture.data());
    }
};
Env& E() {
    static Env env;
    return env;
}
void Bytes(benchmark::State& s) { s.SetBytesProcessed(static_cast<int64_t>(s.iterations()) * W * H * 2); }

void BM_FillCanvas(benchmark::State& s) {
    for (auto _ : s) E().canvas.FillCanvas(0x1234);
    Bytes(s);
}
void BM_ClearAlpha(benchmark::State& s) {
    for (auto _ : s) E().canvas.ClearAlpha(0, 0, W, H, 0x1234, 12);
    Bytes(s);
}
void BM_DrawFade(benchmark::State& s) {
    for (auto _ : s) E().canvas.DrawFade(0, 0, W, H, 20);
    Bytes(s);
}
void BM_DrawBitmap16(benchmark::State& s) {
    for (auto _ : s) E().canvas.DrawBitmap16(0, 0, W, H, E().picture.data());
    Bytes(s);
}
void BM_DrawAndPresent(benchmark::State& s) {
    for (auto _ : s) {
        E().canvas.DrawPixel(1, 1, 0x1234);
        E().canvas.UpdateScreen();
    }
    Bytes(s);
}
void BM_DisplayPresent(benchmark::State& s) {
    plat::Display* d = E().dd.GetDisplay();
    for (auto _ : s) d->Present(E().picture.data(), W * 2, W, H);
    Bytes(s);
}
void BM_Memcpy(benchmark::State& s) {
    std::vector<uint16_t> dst(W * H);
    for (auto _ : s) {
        std::memcpy(dst.data(), E().picture.data(), W * H * 2);
        benchmark::DoNotOptimize(dst.data());
    }
    Bytes(s);
}

struct Surfaces {
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, W, H, 16, SDL_PIXELFORMAT_RGB565);
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, W, H, 16, SDL_PIXELFORMAT_RGB565);
    Surfaces() { std::memcpy(src->pixels, E().picture.data(), W * H * 2); }
    ~Surfaces() {
        SDL_FreeSurface(src);
        SDL_FreeSurface(dst);
    }
};
void BM_SdlFillRect(benchmark::State& s) {
    Surfaces sf;
    for (auto _ : s) SDL_FillRect(sf.dst, nullptr, 0x1234);
    Bytes(s);
}
void BM_SdlBlit(benchmark::State& s) {
    Surfaces sf;
    SDL_SetSurfaceBlendMode(sf.src, SDL_BLENDMODE_NONE);
    for (auto _ : s) SDL_BlitSurface(sf.src, nullptr, sf.dst, nullptr);
    Bytes(s);
}
void BM_SdlBlitAlpha(benchmark::State& s) {
    Surfaces sf;
    SDL_SetSurfaceBlendMode(sf.src, SDL_BLENDMODE_BLEND);
    SDL_SetSurfaceAlphaMod(sf.src, 160);
    for (auto _ : s) SDL_BlitSurface(sf.src, nullptr, sf.dst, nullptr);
    Bytes(s);
}
void BM_SdlBlitColorMod(benchmark::State& s) {
    Surfaces sf;
    SDL_SetSurfaceBlendMode(sf.src, SDL_BLENDMODE_NONE);
    SDL_SetSurfaceColorMod(sf.src, 160, 160, 160);
    for (auto _ : s) SDL_BlitSurface(sf.src, nullptr, sf.dst, nullptr);
    Bytes(s);
}
}  // namespace

BENCHMARK(BM_FillCanvas);
BENCHMARK(BM_ClearAlpha);
BENCHMARK(BM_DrawFade);
BENCHMARK(BM_DrawBitmap16);
BENCHMARK(BM_DrawAndPresent);
BENCHMARK(BM_DisplayPresent);
BENCHMARK(BM_Memcpy);
BENCHMARK(BM_SdlFillRect);
BENCHMARK(BM_SdlBlit);
BENCHMARK(BM_SdlBlitAlpha);
BENCHMARK(BM_SdlBlitColorMod);
BENCHMARK_MAIN();
