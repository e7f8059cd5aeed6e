// Encoding and laying out chat lines: the work done for every line shown;
// drawing a character's name with a border, as every frame does for every
// character on the screen.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/KCanvas.h"
#include "engine/KDirectDraw.h"
#include "engine/KEncodeText.h"
#include "engine/KGlyphLine.h"
#include "engine/KMD5.h"
#include "engine/KTextLayout.h"
#include "platform/Backend.h"

namespace {

const char kLine[] =
    "<color=Yellow>[Bang]<color> <c=Gold>Nguoi choi<color>: chao moi nguoi <pic=3>, hom nay "
    "\xB0\xA1\xB0\xA1 di danh boss o <bclr=Black>Lam An<bclr> nhe!<enter>Ai di thi bao nhe.";

void BM_EncodeChatLine(benchmark::State& state) {
    std::vector<char> buf(sizeof kLine);
    for (auto _ : state) {
        std::memcpy(buf.data(), kLine, sizeof kLine);
        benchmark::DoNotOptimize(TEncodeText(buf.data(), static_cast<int>(sizeof kLine - 1)));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(sizeof kLine - 1));
}
BENCHMARK(BM_EncodeChatLine);

void BM_LineCount(benchmark::State& state) {
    std::vector<char> buf(kLine, kLine + sizeof kLine);
    const int len = TEncodeText(buf.data(), static_cast<int>(sizeof kLine - 1));
    for (auto _ : state) {
        int widest = 0;
        benchmark::DoNotOptimize(TGetEncodedTextLineCount(buf.data(), len, 24, &widest, 12, 0, 0, 0));
    }
}
BENCHMARK(BM_LineCount);

void BM_LimitLenEncoded(benchmark::State& state) {
    std::vector<char> buf(kLine, kLine + sizeof kLine);
    const int len = TEncodeText(buf.data(), static_cast<int>(sizeof kLine - 1));
    char out[512];
    for (auto _ : state) {
        int size = sizeof out;
        benchmark::DoNotOptimize(TGetLimitLenEncodedString(buf.data(), len, 12, 24, out, &size, 4, 0));
    }
}
BENCHMARK(BM_LimitLenEncoded);

void BM_Md5(benchmark::State& state) {
    const std::string data(static_cast<size_t>(state.range(0)), 'x');
    uint8_t digest[16];
    for (auto _ : state) {
        md5_state_s s;
        md5_init(&s);
        md5_append(&s, reinterpret_cast<const uint8_t*>(data.data()), static_cast<int>(data.size()));
        md5_finish(&s, digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Md5)->Arg(64)->Arg(64 * 1024);

// A name of 14 bytes in 7 x 12 glyph cells advancing 6 pixels each (font
// 12), the glyphs made like the sample fonts': about 38 runs of 1 to 3
// pixels each, at levels 0 (clear), 1 (rim) and 7 (core).
struct NameEnv {
    static constexpr int kCellW = 7, kCellH = 12, kAdvance = 6, kLength = 14;
    KDirectDraw dd;
    KCanvas canvas;
    std::vector<std::vector<uint8_t>> glyphs;
    std::vector<KGlyphLine::Glyph> line;
    NameEnv() {
        plat::SetBackend(plat::Backend::Null);
        dd.Mode(0, 800, 600);
        dd.Init();
        canvas.Init(800, 600);
        uint32_t seed = 1;
        for (int g = 0; g < kLength; ++g) {
            std::vector<uint8_t> runs;
            for (int r = 0; r < kCellH; ++r)
                for (int n = 0; n < kCellW;) {
                    seed = seed * 1103515245u + 12345u;
                    const int len = std::min(1 + int((seed >> 16) % 3), kCellW - n);
                    static const int kLevels[3] = {0, 1, 7};
                    runs.push_back(static_cast<uint8_t>(kLevels[(seed >> 24) % 3] << 5 | len));
                    n += len;
                }
            glyphs.push_back(std::move(runs));
        }
        for (int g = 0; g < kLength; ++g) line.push_back({g * kAdvance, glyphs[size_t(g)].data()});
    }
};
NameEnv& Names() {
    static NameEnv env;
    return env;
}

// What each name cost before: every glyph decoded and drawn on its own.
void BM_NameGlyphByGlyph(benchmark::State& state) {
    NameEnv& e = Names();
    for (auto _ : state)
        for (const KGlyphLine::Glyph& g : e.line)
            e.canvas.DrawFontWithBorder(300 + g.x, 200, NameEnv::kCellW, NameEnv::kCellH, 0xFFFF, 31, g.runs, 0);
}
BENCHMARK(BM_NameGlyphByGlyph);

// A name whose line was composed before (an unchanged name on a later frame).
void BM_NameComposedLine(benchmark::State& state) {
    NameEnv& e = Names();
    std::vector<uint64_t> block(KGlyphLine::SizeOf(NameEnv::kCellW, NameEnv::kCellH, e.line.data(), NameEnv::kLength) /
                                sizeof(uint64_t));
    const KGlyphLine* line =
        KGlyphLine::Compose(block.data(), NameEnv::kCellW, NameEnv::kCellH, e.line.data(), NameEnv::kLength);
    for (auto _ : state) benchmark::DoNotOptimize(line->Draw(e.canvas, 300, 200, 0xFFFF, 0));
}
BENCHMARK(BM_NameComposedLine);

// A name drawn for the first time (or changed): composed, then drawn.
void BM_NameComposeAndDraw(benchmark::State& state) {
    NameEnv& e = Names();
    std::vector<uint64_t> block(KGlyphLine::SizeOf(NameEnv::kCellW, NameEnv::kCellH, e.line.data(), NameEnv::kLength) /
                                sizeof(uint64_t));
    for (auto _ : state) {
        const KGlyphLine* line =
            KGlyphLine::Compose(block.data(), NameEnv::kCellW, NameEnv::kCellH, e.line.data(), NameEnv::kLength);
        benchmark::DoNotOptimize(line->Draw(e.canvas, 300, 200, 0xFFFF, 0));
    }
}
BENCHMARK(BM_NameComposeAndDraw);

// A frame's names as the game draws them: 200 different lines at places
// spread over the canvas, each composed before, with the processor's caches
// emptied of the lines and the canvas between two frames (as the rest of a
// frame's drawing does).  Time per frame of 200 names.
void BM_NamesOfAFrameCold(benchmark::State& state) {
    NameEnv& e = Names();
    constexpr int kNames = 200;
    std::vector<std::vector<uint64_t>> blocks;
    std::vector<const KGlyphLine*> lines;
    for (int n = 0; n < kNames; ++n) {
        // Each name its own mix of the glyphs, 8 to 14 bytes long.
        std::vector<KGlyphLine::Glyph> g;
        const int length = 8 + n % 7;
        for (int i = 0; i < length; ++i)
            g.push_back({i * NameEnv::kAdvance, e.glyphs[size_t((n * 7 + i * 3) % NameEnv::kLength)].data()});
        blocks.emplace_back(KGlyphLine::SizeOf(NameEnv::kCellW, NameEnv::kCellH, g.data(), length) / 8);
        lines.push_back(KGlyphLine::Compose(blocks.back().data(), NameEnv::kCellW, NameEnv::kCellH, g.data(), length));
    }
    std::vector<uint64_t> sweep(size_t(32) << 17);  // 32 MB
    uint64_t sum = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (size_t i = 0; i < sweep.size(); i += 8) sum += ++sweep[i];
        state.ResumeTiming();
        for (int n = 0; n < kNames; ++n)
            benchmark::DoNotOptimize(lines[size_t(n)]->Draw(e.canvas, 20 + n * 37 % 680, 20 + n * 53 % 560, 0xFFFF, 0));
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_NamesOfAFrameCold)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
