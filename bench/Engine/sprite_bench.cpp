// 2,000 sprites of 64 x 96 with soft edges drawn per frame on an 800 x 600
// canvas, each drawing mode beside its counterpart in SDL's blitter (and the
// soft-edged frame kept in screen pixels beside SDL's RLE alpha blit).  Two
// more draw what the world draws most: hard-edged sprites (opaque runs and
// clear runs only; the same ellipse without its soft rim) and 200 interface
// panels of 320 x 40 (long opaque runs), both through the frame's own alpha
// as the presentation plug-in draws them.  The last compares, for the ellipse
// (soft rim), the hard-edged sprites and the panels, drawing from frames
// kept in screen pixels with drawing from the palette, at each step width.
//
// Like with like: both sides draw the same image (the same palette indices
// and, where it matters, the same alpha) at the same 2,000 positions onto an
// 800 x 600 RGB565 target, clipped by the same 800 x 600 bounds (about a
// quarter of the sprites are cut by an edge, a tenth fall wholly outside).
// Every iteration draws the frame once with the canvas and once with SDL,
// one after the other, so both see the same machine load and neither finds
// its target still in the cache from its own last frame.  The time shown is the canvas's
// mean; "own_ms" and "sdl_ms" are the median frame times of each side and
// "x_sdl" the canvas's median over SDL's.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/KBitmap.h"
#include "engine/KCanvas.h"
#include "engine/KDirectDraw.h"
#include "engine/KSprite.h"
#include "../../Engine/src/media/SpriteSpans.h"
#include "platform/Backend.h"

namespace {
constexpr int W = 800, H = 600, SW = 64, SH = 96, COUNT = 2000;

// One frame encoded from a colour and an alpha bitmap of w x h.
struct Encoded {
    KBitmap colour, alpha;
    KSpriteCodec codec;
    const SPRFRAME* frame = nullptr;
    const uint8_t* runs = nullptr;
    template <class Alpha>
    void Make(int w, int h, Alpha alphaAt) {
        colour.Init(w, h, 256);
        alpha.Init(w, h, 256);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                alpha.PutPixel(x, y, alphaAt(x, y));
                colour.PutPixel(x, y, (x * 4 + y) & 255);
            }
        codec.Convert(&colour, &alpha);
        frame = reinterpret_cast<const SPRFRAME*>(codec.GetSprite());
        runs = codec.GetSprite() + sizeof(SPRFRAME);
    }
};
constexpr int PW = 320, PH = 40, PANELS = 200;

struct Env {
    KDirectDraw dd;
    KCanvas canvas;
    KBitmap colour, alpha;
    KSpriteCodec codec;
    Encoded hard, panel;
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
        hard.Make(SW, SH, [this](int x, int y) { return alpha.GetPixel(x, y) ? 255 : 0; });
        panel.Make(PW, PH, [](int, int) { return 255; });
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
    void Draw(void (*one)(Env&, int, int)) {
        for (auto [x, y] : pos) one(*this, x + frame->OffsetX, y + frame->OffsetY);
    }
    // Through the frame's own alpha, as the world draws.
    void DrawOwnAlpha(const Encoded& e, int count) {
        for (int i = 0; i < count; ++i) {
            const auto [x, y] = pos[static_cast<size_t>(i)];
            canvas.DrawSpriteAlpha(x + e.frame->OffsetX, y + e.frame->OffsetY, e.frame->Width, e.frame->Height,
                                   e.runs, pal.data(), 31);
        }
    }
};
Env& E() {
    static Env env;
    return env;
}

// An SDL source surface and its 800 x 600 RGB565 target.
struct SdlPair {
    SDL_Surface* src;
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, W, H, 16, SDL_PIXELFORMAT_RGB565);
    explicit SdlPair(SDL_Surface* s) : src(s) {}
    ~SdlPair() {
        SDL_FreeSurface(src);
        SDL_FreeSurface(dst);
    }
    void Draw(int count = COUNT) {
        for (int i = 0; i < count; ++i) {
            const auto [x, y] = E().pos[static_cast<size_t>(i)];
            SDL_Rect r{x, y, src->w, src->h};
            SDL_BlitSurface(src, nullptr, dst, &r);
        }
    }
};

// The image as 32-bit pixels with its alpha channel.
SDL_Surface* AlphaSurface() {
    Env& e = E();
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, SW, SH, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < SH; ++y)
        for (int x = 0; x < SW; ++x) {
            const uint16_t p = e.pal[e.colour.GetPixel(x, y)];
            const uint32_t r = (p >> 11) << 3, g = ((p >> 5) & 63) << 2, b = (p & 31) << 3;
            static_cast<uint32_t*>(src->pixels)[y * (src->pitch / 4) + x] =
                (static_cast<uint32_t>(e.alpha.GetPixel(x, y)) << 24) | (r << 16) | (g << 8) | b;
        }
    SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_BLEND);
    return src;
}

// The image as 8-bit palette indices, index 0 the colour key for every
// transparent pixel (a drawn index 0 becomes 1).
SDL_Surface* PalettedSurface(int w = SW, int h = SH) {
    Env& e = E();
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, w, h, 8, SDL_PIXELFORMAT_INDEX8);
    SDL_Color colours[256];
    for (int i = 0; i < 256; ++i) {
        const uint16_t p = e.pal[i];
        colours[i] = SDL_Color{static_cast<Uint8>((p >> 11) << 3), static_cast<Uint8>(((p >> 5) & 63) << 2),
                               static_cast<Uint8>((p & 31) << 3), 255};
    }
    SDL_SetPaletteColors(src->format->palette, colours, 0, 256);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int c = (x * 4 + y) & 255;  // as Encoded::Make colours it
            const bool drawn = w == SW && h == SH ? e.alpha.GetPixel(x, y) != 0 : true;
            static_cast<uint8_t*>(src->pixels)[y * src->pitch + x] = drawn ? static_cast<uint8_t>(c == 0 ? 1 : c) : 0;
        }
    SDL_SetColorKey(src, SDL_TRUE, 0);
    return src;
}

template <class Own, class Sdl>
void Compare(benchmark::State& s, Own own, Sdl sdl) {
    using Clock = std::chrono::steady_clock;
    std::vector<double> ownTimes, sdlTimes;
    for (auto _ : s) {
        const auto t0 = Clock::now();
        own();
        const auto t1 = Clock::now();
        sdl();
        const auto t2 = Clock::now();
        ownTimes.push_back(std::chrono::duration<double>(t1 - t0).count());
        sdlTimes.push_back(std::chrono::duration<double>(t2 - t1).count());
        s.SetIterationTime(ownTimes.back());
    }
    // Medians: a frame slowed by another process on the machine moves them
    // least.
    auto median = [](std::vector<double>& v) {
        if (v.empty()) return 0.0;
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    };
    const double ownMedian = median(ownTimes), sdlMedian = median(sdlTimes);
    s.counters["sprites/frame"] = COUNT;
    s.counters["own_ms"] = ownMedian * 1e3;
    s.counters["sdl_ms"] = sdlMedian * 1e3;
    s.counters["x_sdl"] = sdlMedian > 0 ? ownMedian / sdlMedian : 0;
}

// Opaque paletted drawing (any alpha but 0 drawn as is) against an 8-bit
// paletted colour-keyed surface: one palette lookup per drawn pixel on both
// sides.  Goal: x_sdl at most 1.0.
void BM_PalettedVsSdlKeyed(benchmark::State& s) {
    SdlPair sdl(PalettedSurface());
    Compare(
        s,
        [] {
            E().Draw([](Env& e, int x, int y) {
                e.canvas.DrawSprite(x, y, e.frame->Width, e.frame->Height, e.runs, e.pal.data());
            });
        },
        [&] { sdl.Draw(); });
}

// The frame's own alpha against SDL's RLE-accelerated per-pixel alpha blit.
// Goal: x_sdl at most 1.5.
void BM_AlphaVsSdlRleAlpha(benchmark::State& s) {
    SdlPair sdl(AlphaSurface());
    SDL_SetSurfaceRLE(sdl.src, 1);
    Compare(
        s,
        [] {
            E().Draw([](Env& e, int x, int y) {
                e.canvas.DrawSpriteAlpha(x, y, e.frame->Width, e.frame->Height, e.runs, e.pal.data(), 31);
            });
        },
        [&] { sdl.Draw(); });
}

// The same soft-edged frame kept in screen pixels (as the image store keeps
// what the world draws through its own alpha) against SDL's RLE alpha blit:
// on both sides the opaque pixels are copied as they are and only the soft
// rim blends.  Goal: x_sdl at most 1.0.
void BM_KeptAlphaVsSdlRleAlpha(benchmark::State& s) {
    SdlPair sdl(AlphaSurface());
    SDL_SetSurfaceRLE(sdl.src, 1);
    Env& e = E();
    std::vector<uint8_t> block(KCanvas::ScreenFrameBytes(e.frame->Width, e.frame->Height, e.runs));
    KCanvas::MakeScreenFrame(block.data(), e.frame->Width, e.frame->Height, e.runs, e.pal.data());
    Compare(
        s,
        [&] {
            for (auto [x, y] : e.pos) e.canvas.DrawScreenFrame(x + e.frame->OffsetX, y + e.frame->OffsetY, block.data());
        },
        [&] { sdl.Draw(); });
}

// Half global alpha on top of the frame's own, against SDL's per-pixel alpha
// blit with an alpha modulation of one half.  SDL has no fast path for that
// mix, so the ratio says little; the canvas's time is the number to watch.
void BM_HalfAlphaVsSdlAlphaMod(benchmark::State& s) {
    SdlPair sdl(AlphaSurface());
    SDL_SetSurfaceAlphaMod(sdl.src, 128);
    SDL_SetSurfaceRLE(sdl.src, 1);
    Compare(
        s,
        [] {
            E().Draw([](Env& e, int x, int y) {
                e.canvas.DrawSpriteAlpha(x, y, e.frame->Width, e.frame->Height, e.runs, e.pal.data(), 16);
            });
        },
        [&] { sdl.Draw(); });
}
// Hard-edged sprites through the frame's own alpha (every covered run
// opaque), against the colour-keyed paletted blit of the same image.
void BM_HardEdgedVsSdlKeyed(benchmark::State& s) {
    SdlPair sdl(PalettedSurface());
    Compare(
        s, [] { E().DrawOwnAlpha(E().hard, COUNT); }, [&] { sdl.Draw(); });
}

// Interface panels: rows of one opaque run of 255 pixels and one of 65.
void BM_PanelsVsSdlKeyed(benchmark::State& s) {
    SdlPair sdl(PalettedSurface(PW, PH));
    Compare(
        s, [] { E().DrawOwnAlpha(E().panel, PANELS); }, [&] { sdl.Draw(PANELS); });
    s.counters["sprites/frame"] = PANELS;
}
// Frames kept in screen pixels (KCanvas::DrawScreenFrame) against the same
// frames through their own alpha from the palette, the 2,000 ellipses, the
// 2,000 hard-edged sprites and the 200 panels of a frame, both sides at the
// step width of the argument (0 plain, 1 AVX2, 2 AVX-512).  The time shown
// is the kept frames'; "kept_ms" and "palette_ms" are the median frame
// times, "x_palette" their ratio.
void BM_KeptVsPalette(benchmark::State& s) {
    const auto level = static_cast<sprite_spans::Level>(s.range(0));
    if (sprite_spans::LimitLevel(level) != level) {
        s.SkipWithError("the processor lacks this step width");
        sprite_spans::LimitLevel(sprite_spans::Level::Lookup);
        return;
    }
    Env& e = E();
    auto keep = [&e](const SPRFRAME* f, const uint8_t* runs) {
        std::vector<uint8_t> block(KCanvas::ScreenFrameBytes(f->Width, f->Height, runs));
        KCanvas::MakeScreenFrame(block.data(), f->Width, f->Height, runs, e.pal.data());
        return block;
    };
    const std::vector<uint8_t> soft = keep(e.frame, e.runs), hard = keep(e.hard.frame, e.hard.runs),
                               panel = keep(e.panel.frame, e.panel.runs);
    using Clock = std::chrono::steady_clock;
    std::vector<double> kept, palette;
    for (auto _ : s) {
        const auto t0 = Clock::now();
        for (int i = 0; i < COUNT; ++i) {
            const auto [x, y] = e.pos[static_cast<size_t>(i)];
            e.canvas.DrawScreenFrame(x + e.frame->OffsetX, y + e.frame->OffsetY, soft.data());
            e.canvas.DrawScreenFrame(x + e.hard.frame->OffsetX, y + e.hard.frame->OffsetY, hard.data());
            if (i < PANELS) e.canvas.DrawScreenFrame(x, y, panel.data());
        }
        const auto t1 = Clock::now();
        for (int i = 0; i < COUNT; ++i) {
            const auto [x, y] = e.pos[static_cast<size_t>(i)];
            e.canvas.DrawSpriteAlpha(x + e.frame->OffsetX, y + e.frame->OffsetY, e.frame->Width, e.frame->Height,
                                     e.runs, e.pal.data(), 31);
            e.canvas.DrawSpriteAlpha(x + e.hard.frame->OffsetX, y + e.hard.frame->OffsetY, e.hard.frame->Width,
                                     e.hard.frame->Height, e.hard.runs, e.pal.data(), 31);
            if (i < PANELS)
                e.canvas.DrawSpriteAlpha(x, y, e.panel.frame->Width, e.panel.frame->Height, e.panel.runs,
                                         e.pal.data(), 31);
        }
        const auto t2 = Clock::now();
        kept.push_back(std::chrono::duration<double>(t1 - t0).count());
        palette.push_back(std::chrono::duration<double>(t2 - t1).count());
        s.SetIterationTime(kept.back());
    }
    sprite_spans::LimitLevel(sprite_spans::Level::Lookup);
    auto median = [](std::vector<double>& v) {
        if (v.empty()) return 0.0;
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    };
    const double k = median(kept), p = median(palette);
    s.counters["kept_ms"] = k * 1e3;
    s.counters["palette_ms"] = p * 1e3;
    s.counters["x_palette"] = p > 0 ? k / p : 0;
}

// What the world's crowd draws most often from kept frames: small pictures
// over and beside each character (bars and marks, 5 to 52 columns of 4 to 7
// rows, an opaque stretch of 1 to 50 columns a row, the rest clear), 1,600
// of them a frame at the 2,000 positions, at the step width of the first
// argument (0 plain, 2 AVX-512).  With the second argument 1 each drawing
// has a picture of its own and, before each frame (untimed), a pass over
// 8 MB pushes them out of the caches, as the rest of a game frame does (the
// canvas is written over after it: the ground was just drawn there);
// with 0 four pictures serve all, always in the caches.  "ns_each" is the
// median time of one drawing.
void BM_KeptSmallFrames(benchmark::State& s) {
    const auto level = static_cast<sprite_spans::Level>(s.range(0));
    const bool cold = s.range(1) != 0;
    if (sprite_spans::LimitLevel(level) != level) {
        s.SkipWithError("the processor lacks this step width");
        sprite_spans::LimitLevel(sprite_spans::Level::Lookup);
        return;
    }
    Env& e = E();
    struct Shape {
        int w, h;
    } shapes[] = {{5, 4}, {34, 6}, {48, 7}, {52, 6}};
    constexpr int kDraws = 1600;
    std::vector<std::vector<uint8_t>> blocks;
    for (int i = 0; i < (cold ? kDraws : 4); ++i) {
        const Shape sh = shapes[i & 3];
        // Runs of (length, alpha, indices): row 0 clear, then one column
        // clear, an opaque stretch that alternates in length, the rest clear.
        std::vector<uint8_t> runs;
        for (int y = 0; y < sh.h; ++y) {
            const int n = y == 0 ? 0 : sh.w - 2 - (y & 1);
            if (n <= 0) {
                runs.insert(runs.end(), {static_cast<uint8_t>(sh.w), 0});
                continue;
            }
            runs.insert(runs.end(), {1, 0, static_cast<uint8_t>(n), 255});
            for (int k = 0; k < n; ++k) runs.push_back(static_cast<uint8_t>(k * 7 + i));
            runs.insert(runs.end(), {static_cast<uint8_t>(sh.w - 1 - n), 0});
        }
        std::vector<uint8_t> block(KCanvas::ScreenFrameBytes(sh.w, sh.h, runs.data()));
        KCanvas::MakeScreenFrame(block.data(), sh.w, sh.h, runs.data(), e.pal.data());
        blocks.push_back(std::move(block));
    }
    std::vector<uint8_t> other(size_t{8} << 20);
    using Clock = std::chrono::steady_clock;
    std::vector<double> times;
    for (auto _ : s) {
        if (cold) {
            for (size_t i = 0; i < other.size(); i += 64) other[i] = static_cast<uint8_t>(other[i] + 1);
            // The canvas itself was just drawn on (the ground under the crowd).
            int pitch = 0;
            if (auto* base = static_cast<uint8_t*>(e.canvas.LockCanvas(pitch)))
                std::memset(base, 0, size_t(pitch) * H);
            e.canvas.UnlockCanvas();
            benchmark::ClobberMemory();
        }
        const auto t0 = Clock::now();
        for (int i = 0; i < kDraws; ++i) {
            const auto [x, y] = e.pos[static_cast<size_t>(i)];
            e.canvas.DrawScreenFrame(x, y, blocks[static_cast<size_t>(i) % blocks.size()].data());
        }
        times.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
        s.SetIterationTime(times.back());
    }
    sprite_spans::LimitLevel(sprite_spans::Level::Lookup);
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    s.counters["ns_each"] = times.empty() ? 0 : times[times.size() / 2] * 1e9 / kDraws;
}
}  // namespace

BENCHMARK(BM_PalettedVsSdlKeyed)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AlphaVsSdlRleAlpha)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeptAlphaVsSdlRleAlpha)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HalfAlphaVsSdlAlphaMod)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HardEdgedVsSdlKeyed)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanelsVsSdlKeyed)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeptVsPalette)->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeptSmallFrames)->ArgsProduct({{0, 2}, {0, 1}})->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
