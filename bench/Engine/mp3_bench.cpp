// Decoding one minute of 128 kbit/s stereo MP3: the engine's decoder beside
// libmpg123 on the same file.  The file is made once with the lame encoder
// (from a generated signal) in a scratch folder of its own; without lame the
// benchmarks report an error and skip.  BM_EngineToMpg123Ratio reports the
// speed ratio of the two as a counter.
#include <benchmark/benchmark.h>
#include <mpg123.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../Engine/src/sound/KMp3Transforms.h"
#include "engine/KMp3Decoder.h"
#include "platform/ScratchFolder.h"

namespace {

const std::vector<uint8_t>& MinuteOfMp3() {
    static std::vector<uint8_t> data = [] {
        namespace fs = std::filesystem;
        // A folder of its own, removed when the program ends.
        static plat::ScratchFolder scratch("vy-mp3-bench");
        const fs::path dir = scratch.Path();
        // The path goes into a shell command between single quotes.
        if (dir.empty() || dir.string().find('\'') != std::string::npos) return std::vector<uint8_t>();
        const fs::path mp3 = dir / "minute.mp3";
        {
            const fs::path wav = dir / "minute.wav";
            const uint32_t rate = 44100, frames = rate * 60;
            std::ofstream out(wav, std::ios::binary);
            auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
            auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
            out.write("RIFF", 4);
            u32(36 + frames * 4);
            out.write("WAVEfmt ", 8);
            u32(16);
            u16(1);
            u16(2);
            u32(rate);
            u32(rate * 4);
            u16(4);
            u16(16);
            out.write("data", 4);
            u32(frames * 4);
            uint32_t noise = 1;
            for (uint32_t i = 0; i < frames; ++i) {
                const double t = static_cast<double>(i) / rate;
                noise = noise * 1664525u + 1013904223u;
                const double n = (static_cast<int32_t>(noise) / 2147483648.0) * 0.05;
                const double l = 0.3 * std::sin(2 * M_PI * 220 * t) + 0.2 * std::sin(2 * M_PI * 1375 * t * (1 + 0.1 * std::sin(t)));
                const double r = 0.3 * std::sin(2 * M_PI * 330 * t) + 0.15 * std::sin(2 * M_PI * 4400 * t) + n;
                u16(static_cast<uint16_t>(static_cast<int16_t>(l * 32767)));
                u16(static_cast<uint16_t>(static_cast<int16_t>(r * 32767)));
            }
            out.close();
            const std::string cmd = "lame --quiet -t -b 128 -m j '" + wav.string() + "' '" + mp3.string() + "'";
            if (std::system(cmd.c_str()) != 0) return std::vector<uint8_t>();
            fs::remove(wav);
        }
        std::ifstream in(mp3, std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }();
    return data;
}

// Both decoders turn the whole file into 16-bit interleaved stereo PCM at
// the file's rate (the engine decoder's default output format; libmpg123's
// default is the same), so the work compared is the same.
int64_t DecodeWithEngine(const std::vector<uint8_t>& file, std::vector<uint8_t>& out) {
    MPEG_AUDIO_HEADER h;
    const int size = mpeg_audio_parse_header(file.data(), &h);
    mpeg_audio_decode_init(&h, size, 0, 0, 0, 24000);
    size_t pos = 0;
    int64_t bytes = 0;
    while (pos + 4 <= file.size()) {
        const auto r = mpeg_audio_decode_frame(file.data() + pos, file.size() - pos, out.data());
        if (r.in_bytes <= 0) break;
        pos += static_cast<size_t>(r.in_bytes);
        bytes += r.out_bytes;
    }
    return bytes;
}

int64_t DecodeWithMpg123(const std::vector<uint8_t>& file, std::vector<unsigned char>& out) {
    int err = 0;
    mpg123_handle* mh = mpg123_new(nullptr, &err);
    if (!mh) return 0;
    mpg123_param(mh, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0);
    mpg123_open_feed(mh);
    size_t done = 0;
    int64_t bytes = 0;
    int rc = mpg123_decode(mh, file.data(), file.size(), out.data(), out.size(), &done);
    while (true) {
        bytes += static_cast<int64_t>(done);
        if (rc == MPG123_NEED_MORE || rc == MPG123_ERR || rc == MPG123_DONE) break;
        rc = mpg123_decode(mh, nullptr, 0, out.data(), out.size(), &done);
    }
    mpg123_delete(mh);
    return bytes;
}

void BM_EngineDecoder(benchmark::State& state) {
    const auto& file = MinuteOfMp3();
    if (file.empty()) {
        state.SkipWithError("lame is not available to make the test file");
        return;
    }
    std::vector<uint8_t> out(4608);
    for (auto _ : state) benchmark::DoNotOptimize(DecodeWithEngine(file, out));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size()));
}
BENCHMARK(BM_EngineDecoder)->Unit(benchmark::kMillisecond);

void BM_Mpg123(benchmark::State& state) {
    const auto& file = MinuteOfMp3();
    if (file.empty()) {
        state.SkipWithError("lame is not available to make the test file");
        return;
    }
    mpg123_init();
    std::vector<unsigned char> out(1 << 16);
    for (auto _ : state) benchmark::DoNotOptimize(DecodeWithMpg123(file, out));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size()));
}
BENCHMARK(BM_Mpg123)->Unit(benchmark::kMillisecond);

// Each iteration decodes the file with both, one right after the other, so
// that both see the same load; the counter "ours/libmpg123" is the ratio of
// the fastest decode of each.  Argument 0: the engine's transforms on the
// widest path the processor has; 1: on the plain path (SSE2, no AVX2),
// against libmpg123's default decoder all the same.  Goals: 0.8 and 1.2.
void BM_EngineToMpg123Ratio(benchmark::State& state) {
    const auto& file = MinuteOfMp3();
    if (file.empty()) {
        state.SkipWithError("lame is not available to make the test file");
        return;
    }
    const bool plain = state.range(0) == 1;
    if (!mp3::UsePlainPath(plain)) {
        state.SkipWithError("the processor lacks the wide path");
        mp3::UsePlainPath(false);
        return;
    }
    mpg123_init();
    std::vector<uint8_t> ours(4608);
    std::vector<unsigned char> theirs(1 << 16);
    using Clock = std::chrono::steady_clock;
    double bestOurs = 1e300, bestTheirs = 1e300;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(DecodeWithEngine(file, ours));
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(DecodeWithMpg123(file, theirs));
        const auto t2 = Clock::now();
        bestOurs = std::min(bestOurs, std::chrono::duration<double>(t1 - t0).count());
        bestTheirs = std::min(bestTheirs, std::chrono::duration<double>(t2 - t1).count());
    }
    state.counters["ours_ms"] = bestOurs * 1e3;
    state.counters["libmpg123_ms"] = bestTheirs * 1e3;
    state.counters["ours/libmpg123"] = bestOurs / bestTheirs;
    mp3::UsePlainPath(false);
}
BENCHMARK(BM_EngineToMpg123Ratio)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
BENCHMARK_MAIN();
