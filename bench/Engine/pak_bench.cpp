// Reading every element of a package of 1,000 stored and 1,000 compressed
// elements through g_OpenFile, beside reading the same bytes as loose files,
// and the library's NRV2B decoder alone over the compressed elements.
//
// Both sides open the same names with g_OpenFile (the same name-to-path
// work), read each whole with one Read into the same 8 KB buffer and release
// the file.  The two game folders have the same folder tree (a "data" folder
// below the root); on the loose side the file is in it, on the package side
// it is not.  Loose side: the name is found on disk, the file opened, read
// and closed.  Package side: the name is first looked for on disk (a loose
// file would win; the data folder's listing, kept since the first miss, says
// it is not there), then found in the package by its id, read with one
// positioned read, decoded into the element cache and copied out.  The
// folders are dated well in the past, as a game folder is, so that neither
// side pays for folder listings being read again (a listing taken right
// after its folder's last change is not trusted to be complete).
// The halves compare one to one (the same names and bytes): stored_1000
// with loose first_1000, compressed_1000 with loose last_1000.
// BM_NrvDecodeAlone decodes the packed bytes of the 1,000 compressed
// elements from memory into the same buffer with the library's checked
// decoder, the one the package side calls: the part of compressed_1000 that
// the engine's own code cannot cut.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/KFile.h"
#include "engine/KFilePath.h"
#include "engine/KPakList.h"
#include "platform/ScratchFolder.h"
#include "support/PakWriter.h"

namespace {

constexpr int kEach = 1000;

std::vector<uint8_t> Content(int i) {
    std::vector<uint8_t> v(2048 + (i % 7) * 512);
    unsigned x = static_cast<unsigned>(i) * 2654435761u + 1;
    for (size_t k = 0; k < v.size(); ++k) {
        x = x * 1103515245u + 12345u;
        v[k] = (k / 29) % 3 == 0 ? static_cast<uint8_t>(x >> 24) : static_cast<uint8_t>(k / 29);
    }
    return v;
}

std::string Name(int i) { return "\\data\\e" + std::to_string(i) + ".bin"; }

struct Setup {
    plat::ScratchFolder scratch{"vy-pak-bench"};  // removed with the set-up
    std::filesystem::path root = scratch.Path();
    Setup() {
        paktest::PakWriter w;
        for (int i = 0; i < 2 * kEach; ++i) {
            if (i < kEach) w.Plain(Name(i), Content(i));
            else w.Compressed(Name(i), Content(i));
        }
        const auto pak = w.Build();
        std::ofstream(root / "bench.pak", std::ios::binary).write(reinterpret_cast<const char*>(pak.data()), pak.size());
        std::ofstream(root / "package.ini") << "[Package]\nPath=\\\n0=bench.pak\n";
        std::filesystem::create_directories(root / "data");
        std::filesystem::create_directories(root / "loose" / "data");
        for (int i = 0; i < 2 * kEach; ++i) {
            const auto c = Content(i);
            std::string file = "e";
            file += std::to_string(i);
            file += ".bin";
            std::ofstream(root / "loose" / "data" / file, std::ios::binary)
                .write(reinterpret_cast<const char*>(c.data()), c.size());
        }
        const auto past = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
        for (const auto& folder : {root, root / "data", root / "loose", root / "loose" / "data"})
            std::filesystem::last_write_time(folder, past);
    }
};

Setup& TheSetup() {
    static Setup s;
    return s;
}

size_t ReadEvery(int from, int to) {
    size_t total = 0;
    std::vector<uint8_t> buf(8192);
    for (int i = from; i < to; ++i) {
        IFile* f = g_OpenFile(Name(i).c_str());
        if (!f) continue;
        total += f->Read(buf.data(), static_cast<unsigned int>(buf.size()));
        f->Release();
    }
    return total;
}

void BM_PackageElements(benchmark::State& state, int from, int to) {
    Setup& s = TheSetup();
    g_SetRootPath(s.root.string().c_str());
    g_SetFilePath("\\");
    g_LoadPackageFiles("\\package.ini", "Package");
    size_t bytes = 0;
    for (auto _ : state) bytes += ReadEvery(from, to);
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    g_ClearPackageFiles();
}

void BM_LooseFiles(benchmark::State& state, int from, int to) {
    Setup& s = TheSetup();
    g_SetRootPath((s.root / "loose").string().c_str());
    g_SetFilePath("\\");
    size_t bytes = 0;
    for (auto _ : state) bytes += ReadEvery(from, to);
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

void BM_NrvDecodeAlone(benchmark::State& state) {
    std::vector<std::vector<uint8_t>> packed;
    for (int i = kEach; i < 2 * kEach; ++i) packed.push_back(paktest::Nrv2b(Content(i)));
    std::vector<uint8_t> buf(8192);
    size_t bytes = 0;
    for (auto _ : state) {
        for (const auto& p : packed) {
            ucl_uint len = static_cast<ucl_uint>(buf.size());
            if (ucl_nrv2b_decompress_safe_8(p.data(), static_cast<ucl_uint>(p.size()), buf.data(), &len, nullptr) ==
                UCL_E_OK)
                bytes += len;
        }
        benchmark::DoNotOptimize(buf.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

}  // namespace

BENCHMARK_CAPTURE(BM_PackageElements, all_2000, 0, 2 * kEach)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PackageElements, stored_1000, 0, kEach)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PackageElements, compressed_1000, kEach, 2 * kEach)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LooseFiles, all_2000, 0, 2 * kEach)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LooseFiles, first_1000, 0, kEach)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LooseFiles, last_1000, kEach, 2 * kEach)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NrvDecodeAlone)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
