// Encoding and laying out chat lines: the work done for every line shown.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/KEncodeText.h"
#include "engine/KMD5.h"
#include "engine/KTextLayout.h"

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

}  // namespace

BENCHMARK_MAIN();
