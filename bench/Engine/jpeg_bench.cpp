// Decoding a 1024x1024 4:2:0 picture: the engine's decoder beside libjpeg
// decoding the same file to RGB565.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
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

void BM_EngineDecoder(benchmark::State& state) {
    const auto& file = Picture();
    KJpgDecoder d;
    d.Init(0, 1);
    std::vector<uint16_t> pixels(1024 * 1024);
    for (auto _ : state) {
        JPG_IMAGE_DESC desc{};
        d.ParseHeader(file.data(), file.size(), &desc);
        d.Decode(pixels.data(), pixels.size(), 0, &desc);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_EngineDecoder)->Unit(benchmark::kMillisecond);

void BM_LibjpegToRgb565(benchmark::State& state) {
    const auto& file = Picture();
    std::vector<uint8_t> pixels(1024 * 1024 * 2);
    for (auto _ : state) {
        jpeg_decompress_struct d{};
        jpeg_error_mgr err{};
        d.err = jpeg_std_error(&err);
        jpeg_create_decompress(&d);
        jpeg_mem_src(&d, file.data(), file.size());
        jpeg_read_header(&d, TRUE);
        d.out_color_space = JCS_RGB565;
        d.dither_mode = JDITHER_NONE;
        jpeg_start_decompress(&d);
        while (d.output_scanline < d.output_height) {
            JSAMPROW rp = &pixels[static_cast<size_t>(d.output_scanline) * 2048];
            jpeg_read_scanlines(&d, &rp, 1);
        }
        jpeg_finish_decompress(&d);
        jpeg_destroy_decompress(&d);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_LibjpegToRgb565)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
