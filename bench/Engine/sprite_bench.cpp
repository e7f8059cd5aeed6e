// 2,000 sprites of 64 x 96 with soft edges drawn per frame on an 800 x 600
// canvas, beside SDL's RLE-accelerated blit of the same images.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/KBitmap.h"
#include "engine/KCanvas.h"
#include "engine/KDirectDraw.h"
#include "engine/KSprite.h"
#include "platform/Backend.h"

namespace {
constexpr int W = 800, H = 600, SW = 64, SH = 96, COUNT = 2000;

struct Env {
    KDirectDraw dd;
    KCanvas canvas;
    KBitmap colour, alpha;
    KSpriteCodec codec;
    std::vector<uint16_t> pal = std::vector<uint16_t>(256);
    std::vector<std::pair<int, int>> pos;
    const SPRFRAME* frame = nullptr;
    const uint8_t* runs = nullptr;

    Env() {
        plat::SetBackend(plat::Backend::Null);
        dd.Mode(0, W, H);
        dd.Init();
        canvas.Init(W, H);
        colour.Init(SW, SH, 256);
        alpha.Init(SW, SH, 256);
        // An ellipse: opaque inside, a soft rim, transparent outside.
        for (int y = 0; y < SH; ++y)
            for (int x = 0; x < SW; ++x) {
                const double dx = (x - 31.5) / 30.0, dy = (y - 47.5) / 46.0, r = std::sqrt(dx * dx + dy * dy);
                const int a = r < 0.85 ? 255 : (r < 1.0 ? static_cast<int>((1.0 - r) / 0.15 * 254) : 0);
                alpha.PutPixel(x, y, a);
                colour.PutPixel(x, y, (x * 4 + y) & 255);
            }
        codec.Convert(&colour, &alpha);
        frame = reinterpret_cast<const SPRFRAME*>(codec.GetSprite());
        runs = codec.GetSprite() + sizeof(SPRFRAME);
        for (int i = 0; i < 256; ++i) pal[i] = static_cast<uint16_t>(i * 257);
        uint32_t seed = 12345;
        for (int i = 0; i < COUNT; ++i) {
            seed = seed * 1103515245 + 12345;
            const int x = static_cast<int>((seed >> 8) % (W + SW)) - SW / 2;
            seed = seed * 1103515245 + 12345;
            const int y = static_cast<int>((seed >> 8) % (H + SH)) - SH / 2;
            pos.emplace_back(x, y);
        }
    }
};
Env& E() {
    static Env env;
    return env;
}

void BM_DrawSpriteAlphaOwn(benchmark::State& s) {
    Env& e = E();
    for (auto _ : s)
        for (auto [x, y] : e.pos)
            e.canvas.DrawSpriteAlpha(x + e.frame->OffsetX, y + e.frame->OffsetY, e.frame->Width, e.frame->Height,
                                     e.runs, e.pal.data(), 31);
    s.counters["sprites/frame"] = COUNT;
}
void BM_DrawSpriteAlphaGlobal16(benchmark::State& s) {
    Env& e = E();
    for (auto _ : s)
        for (auto [x, y] : e.pos)
            e.canvas.DrawSpriteAlpha(x + e.frame->OffsetX, y + e.frame->OffsetY, e.frame->Width, e.frame->Height,
                                     e.runs, e.pal.data(), 16);
}
void BM_DrawSprite(benchmark::State& s) {
    Env& e = E();
    for (auto _ : s)
        for (auto [x, y] : e.pos)
            e.canvas.DrawSprite(x + e.frame->OffsetX, y + e.frame->OffsetY, e.frame->Width, e.frame->Height, e.runs,
                                e.pal.data());
}

// The same image as a per-pixel-alpha surface with RLE acceleration.
void BM_SdlRleAlphaBlit(benchmark::State& s) {
    Env& e = E();
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, W, H, 16, SDL_PIXELFORMAT_RGB565);
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, SW, SH, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < SH; ++y)
        for (int x = 0; x < SW; ++x) {
            const uint16_t p = e.pal[e.colour.GetPixel(x, y)];
            const uint32_t r = (p >> 11) << 3, g = ((p >> 5) & 63) << 2, b = (p & 31) << 3;
            static_cast<uint32_t*>(src->pixels)[y * (src->pitch / 4) + x] =
                (static_cast<uint32_t>(e.alpha.GetPixel(x, y)) << 24) | (r << 16) | (g << 8) | b;
        }
    SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_BLEND);
    SDL_SetSurfaceRLE(src, 1);
    for (auto _ : s)
        for (auto [x, y] : e.pos) {
            SDL_Rect r{x, y, SW, SH};
            SDL_BlitSurface(src, nullptr, dst, &r);
        }
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
}
// Colour-keyed (no partial alpha) RLE blit, the counterpart of DrawSprite.
void BM_SdlRleKeyBlit(benchmark::State& s) {
    Env& e = E();
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, W, H, 16, SDL_PIXELFORMAT_RGB565);
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, SW, SH, 16, SDL_PIXELFORMAT_RGB565);
    for (int y = 0; y < SH; ++y)
        for (int x = 0; x < SW; ++x)
            static_cast<uint16_t*>(src->pixels)[y * (src->pitch / 2) + x] =
                e.alpha.GetPixel(x, y) ? static_cast<uint16_t>(e.pal[e.colour.GetPixel(x, y)] | 1) : 0;
    SDL_SetColorKey(src, SDL_TRUE, 0);
    SDL_SetSurfaceRLE(src, 1);
    for (auto _ : s)
        for (auto [x, y] : e.pos) {
            SDL_Rect r{x, y, SW, SH};
            SDL_BlitSurface(src, nullptr, dst, &r);
        }
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
}
// An 8-bit paletted surface with a colour key (index 0) blitted onto the
// 16-bit canvas without RLE: a palette lookup per drawn pixel, like DrawSprite.
void BM_SdlPalettedKeyBlit(benchmark::State& s) {
    Env& e = E();
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, W, H, 16, SDL_PIXELFORMAT_RGB565);
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, SW, SH, 8, SDL_PIXELFORMAT_INDEX8);
    SDL_Color colours[256];
    for (int i = 0; i < 256; ++i) {
        const uint16_t p = e.pal[i];
        colours[i] = SDL_Color{static_cast<Uint8>((p >> 11) << 3), static_cast<Uint8>(((p >> 5) & 63) << 2),
                               static_cast<Uint8>((p & 31) << 3), 255};
    }
    SDL_SetPaletteColors(src->format->palette, colours, 0, 256);
    for (int y = 0; y < SH; ++y)
        for (int x = 0; x < SW; ++x) {
            const int c = e.colour.GetPixel(x, y);
            static_cast<uint8_t*>(src->pixels)[y * src->pitch + x] =
                e.alpha.GetPixel(x, y) ? static_cast<uint8_t>(c == 0 ? 1 : c) : 0;
        }
    SDL_SetColorKey(src, SDL_TRUE, 0);
    for (auto _ : s)
        for (auto [x, y] : e.pos) {
            SDL_Rect r{x, y, SW, SH};
            SDL_BlitSurface(src, nullptr, dst, &r);
        }
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
}
}  // namespace

BENCHMARK(BM_DrawSpriteAlphaOwn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawSpriteAlphaGlobal16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawSprite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SdlRleAlphaBlit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SdlRleKeyBlit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SdlPalettedKeyBlit)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
