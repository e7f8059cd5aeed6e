// Reading every frame of a sprite stored frame by frame in a package, for
// sprites of 1,000 to 16,000 frames: the time per frame stays the same, as
// each frame's place in the element is found without summing the frames
// before it again.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/KFilePath.h"
#include "engine/KPakList.h"
#include "engine/KSprHead.h"
#include "platform/ScratchFolder.h"
#include "support/PakWriter.h"

namespace {

struct Package {
    plat::ScratchFolder scratch{"vy-pak-sprite-bench"};  // removed with the package
    explicit Package(int frames) {
        std::vector<std::vector<uint8_t>> all;
        for (int i = 0; i < frames; ++i) all.push_back(paktest::Frame(8, 4, static_cast<uint8_t>(i)));
        paktest::PakWriter w;
        w.SpriteByFrame("\\spr\\many.spr", all, false);
        const auto pak = w.Build();
        const std::filesystem::path root = scratch.Path();
        std::ofstream(root / "spr.pak", std::ios::binary).write(reinterpret_cast<const char*>(pak.data()), pak.size());
        std::ofstream(root / "package.ini") << "[Package]\nPath=\\\n0=spr.pak\n";
    }
};

void BM_EveryFrameOfAPackedSprite(benchmark::State& state) {
    const int frames = static_cast<int>(state.range(0));
    static std::map<int, std::unique_ptr<Package>> packages;
    auto& package = packages[frames];
    if (!package) package = std::make_unique<Package>(frames);
    g_SetRootPath(package->scratch.Path().c_str());
    g_SetFilePath("\\");
    g_LoadPackageFiles("\\package.ini", "Package");
    int64_t read = 0;
    for (auto _ : state) {
        SPROFFS* offsets = nullptr;
        SPRHEAD* header = SprGetHeader("\\spr\\many.spr", &offsets);
        for (int k = 0; header && k < frames; ++k) {
            SPRFRAME* frame = SprGetFrame(header, k);
            read += frame != nullptr;
            SprReleaseFrame(frame);
        }
        SprReleaseHeader(header);
    }
    state.SetItemsProcessed(read);
    g_ClearPackageFiles();
}

}  // namespace

BENCHMARK(BM_EveryFrameOfAPackedSprite)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
