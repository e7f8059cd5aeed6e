// Decoding a 1024x1024 4:2:0 picture: the engine's decoder beside libjpeg
// decoding the same file to RGB565.
//
// Like with like: the engine decoder uses a fast scaled integer transform and
// plain (box) chroma upsampling, so libjpeg runs with its fast integer
// transform (JDCT_IFAST) and do_fancy_upsampling = FALSE, on the same file,
// into the same 16-bit output.  BM_OursPerAnchor times the two alternately on
// this thread's CPU clock and reports ours/anchor as the counter "ratio"
// (best of the runs on each side, so other load on the machine weighs little).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include <jpeglib.h>

#include "engine/KJpgDecoder.h"

namespace {

std::vector<uint8_t> MakePicture() {
    const int w = 1024, h = 1024;
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = w;
    c.image_height = h;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 85, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<uint8_t> row(w * 3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            row[x * 3] = uint8_t(x ^ y);
            row[x * 3 + 1] = uint8_t((x * y) >> 6);
            row[x * 3 + 2] = uint8_t(x + y);
        }
        JSAMPROW rp = row.data();
        jpeg_write_scanlines(&c, &rp, 1);
    }
    jpeg_finish_compress(&c);
    std::vector<uint8_t> file(out, out + size);
    jpeg_destroy_compress(&c);
    std::free(out);
    return file;
}

const std::vector<uint8_t>& Picture() {
    static const std::vector<uint8_t> p = MakePicture();
    return p;
}

void DecodeOurs(KJpgDecoder& d, const std::vector<uint8_t>& file, std::vector<uint16_t>& pixels) {
    JPG_IMAGE_DESC desc{};
    d.ParseHeader(file.data(), file.size(), &desc);
    d.Decode(pixels.data(), pixels.size(), 0, &desc);
    benchmark::DoNotOptimize(pixels.data());
}

void DecodeAnchor(const std::vector<uint8_t>& file, std::vector<uint8_t>& pixels) {
    jpeg_decompress_struct d{};
    jpeg_error_mgr err{};
    d.err = jpeg_std_error(&err);
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, file.data(), file.size());
    jpeg_read_header(&d, TRUE);
    d.out_color_space = JCS_RGB565;
    d.dither_mode = JDITHER_NONE;
    d.dct_method = JDCT_IFAST;
    d.do_fancy_upsampling = FALSE;
    jpeg_start_decompress(&d);
    while (d.output_scanline < d.output_height) {
        JSAMPROW rp = &pixels[static_cast<size_t>(d.output_scanline) * d.output_width * 2];
        jpeg_read_scanlines(&d, &rp, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    benchmark::DoNotOptimize(pixels.data());
}

void BM_EngineDecoder(benchmark::State& state) {
    const auto& file = Picture();
    KJpgDecoder d;
    d.Init(0, 1);
    std::vector<uint16_t> pixels(1024 * 1024);
    for (auto _ : state) DecodeOurs(d, file, pixels);
}
BENCHMARK(BM_EngineDecoder)->Unit(benchmark::kMillisecond);

void BM_LibjpegToRgb565(benchmark::State& state) {
    const auto& file = Picture();
    std::vector<uint8_t> pixels(1024 * 1024 * 2);
    for (auto _ : state) DecodeAnchor(file, pixels);
}
BENCHMARK(BM_LibjpegToRgb565)->Unit(benchmark::kMillisecond);

double ThreadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void BM_OursPerAnchor(benchmark::State& state) {
    const auto& file = Picture();
    KJpgDecoder d;
    d.Init(0, 1);
    std::vector<uint16_t> ours(1024 * 1024);
    std::vector<uint8_t> anchor(1024 * 1024 * 2);
    double bestOurs = 1e9, bestAnchor = 1e9;
    for (auto _ : state) {
        double t0 = ThreadSeconds();
        DecodeOurs(d, file, ours);
        double t1 = ThreadSeconds();
        DecodeAnchor(file, anchor);
        double t2 = ThreadSeconds();
        bestOurs = std::min(bestOurs, t1 - t0);
        bestAnchor = std::min(bestAnchor, t2 - t1);
    }
    state.counters["ours_ms"] = bestOurs * 1e3;
    state.counters["anchor_ms"] = bestAnchor * 1e3;
    state.counters["ratio"] = bestOurs / bestAnchor;
}
BENCHMARK(BM_OursPerAnchor)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
