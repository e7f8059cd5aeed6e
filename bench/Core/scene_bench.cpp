// The scene: a map change that reads 25 regions (the main thread's wait for
// the inner window), painting one frame of the 5 x 5 grid with 256
// characters through a presentation shell that keeps every record, and the
// window following the client's character from region to region.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/WorldInstall.h"
#include "engine/KFilePath.h"
#include "map/KMapCoords.h"
#include "map/KRegionFileWriter.h"
#include "map/KSubWorld.h"
#include "map/KSubWorldSet.h"
#include "platform/ScratchFolder.h"
#include "quiet_shell.h"
#include "scene/KScenePlaceC.h"

namespace fs = std::filesystem;

namespace {

// Keeps what it is asked to draw, as the recording shell of the tests does.
class KeepingShell : public QuietShell {
public:
    std::vector<uint8_t> kept;
    size_t batches = 0;
    uint32_t CreateImage(const char*, int, int, int) override { return ++images; }
    void DrawBatch(int count, void* records, int kind, int) override {
        const size_t size = kind == 3 ? sizeof(KDrawImage) : kind == 4 ? sizeof(KDrawImagePart) : sizeof(KDrawImagePartEx);
        const uint8_t* p = static_cast<const uint8_t*>(records);
        kept.insert(kept.end(), p, p + size * static_cast<size_t>(count));
        ++batches;
    }
    void DrawBatchOnImage(int count, KDrawImage* records, int, const char*, uint32_t, int16_t*) override {
        kept.insert(kept.end(), reinterpret_cast<uint8_t*>(records),
                    reinterpret_cast<uint8_t*>(records) + sizeof(KDrawImage) * static_cast<size_t>(count));
    }
    uint32_t images = 0;
};

// A game folder with one map of 11 x 11 regions, each with ground tiles,
// ground objects, scenery and an obstacle grid.
struct BenchMap {
    plat::ScratchFolder scratch{"scene-bench"};
    fs::path root = scratch.Path();
    BenchMap() {
        if (!scratch.IsValid()) std::abort();
        fs::create_directories(root / "maps" / "bench");
        g_SetRootPath(root.string().c_str());
        std::ofstream(root / "maps" / "bench.wor") << "[Main]\n";
        for (int ry = 0; ry < 11; ++ry)
            for (int rx = 0; rx < 11; ++rx) Write(rx, ry);
        auto rec = std::make_unique<KMapRecord>();
        std::strcpy(rec->MapName, "Bench");
        std::strcpy(rec->ResName, "bench");
        g_SubWorldSet.AddMap(1, std::move(rec));
        g_SubWorldSet.AddMap(2, std::make_unique<KMapRecord>(*g_SubWorldSet.FindMap(1)));
    }
    void Write(int rx, int ry) {
        map::KRegionFileWriter w;
        uint32_t words[16][32] = {};
        for (int x = 0; x < 16; ++x) words[x][(x * 7 + ry) % 32] = 0x11;
        w.SetObstacles(words);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) w.AddTile(uint16_t(x), uint16_t(y), 0, "\\spr\\ground\\grass.spr");
        const int ox = rx * 512, oy = ry * 1024;
        for (int i = 0; i < 20; ++i)
            w.AddGroundObject(ox + (i * 53) % 480, oy + (i * 97) % 960, "\\spr\\ground\\stone.spr", 48, 24);
        std::vector<map::KSceneryRecord> recs;
        auto add = [&](uint32_t flags, int x1, int y1, int x2, int y2, float k1, float k2) {
            map::KSceneryRecord r;
            std::strcpy(r.name, "\\spr\\scene\\tree.spr");
            r.flags = flags;
            r.draw = {x1, y1, 0};
            r.endX = x2;
            r.endY = y2;
            r.p[0] = {x1, y1 - 200, 0};
            r.p[1] = {x2, y2 - 200, 0};
            r.p[2] = {x2, y2, 0};
            r.p[3] = {x1, y1, 0};
            r.srcWidth = r.srcHeight = 128;
            r.key1 = k1;
            r.key2 = k2;
            recs.push_back(r);
        };
        for (int i = 0; i < 30; ++i) add(0, ox + 16 * i, oy + 30 * i + 7, ox + 16 * i, oy + 30 * i + 7, 0, 0);  // points
        for (int i = 0; i < 10; ++i) add(0x100, ox + 40 * i, oy + 100 * i, ox + 40 * i + 60, oy + 100 * i + 20, 0, 0);
        for (int i = 0; i < 6; ++i) add(0x100, ox + 10, oy + 150 * i + 50, ox + 500, oy + 150 * i + 60, 0.02f * i, 10.0f * i);
        for (int i = 0; i < 4; ++i) add(0, ox + 100 * i, oy + 200 * i, 0, 0, 0, 0);  // high
        w.SetScenery(recs, 6, 10, 30, 4, 2);
        std::vector<uint8_t> bytes = w.Build();
        char name[64];
        std::snprintf(name, sizeof name, "v_%03d", ry);
        fs::create_directories(root / "maps" / "bench" / name);
        char leaf[64];
        std::snprintf(leaf, sizeof leaf, "%03d_Region_C.dat", rx);
        std::ofstream(root / "maps" / "bench" / name / leaf, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
};

BenchMap& Map() {
    static BenchMap m;
    return m;
}

void BM_SceneMapChange25Regions(benchmark::State& state) {
    Map();
    KeepingShell shell;
    g_ScenePlace.Env().shell = &shell;
    g_ScenePlace.StartLoader();
    int map = 1;
    for (auto _ : state) {
        map = 3 - map;
        g_ScenePlace.LoadScene(map);
        g_ScenePlace.SetFocusRegion(5, 5);
        g_ScenePlace.Pulse();  // returns once the inner 25 regions are linked
        if (g_ScenePlace.IsLoading()) state.SkipWithError("loading did not end");
    }
    g_ScenePlace.ClearAll();
    g_ScenePlace.Env().shell = nullptr;
}
BENCHMARK(BM_SceneMapChange25Regions)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ScenePaintFrame256Characters(benchmark::State& state) {
    Map();
    KeepingShell shell;
    g_ScenePlace.Env().shell = &shell;
    g_ScenePlace.StartLoader();
    g_ScenePlace.LoadScene(1);
    g_ScenePlace.SetFocusRegion(5, 5);
    g_ScenePlace.Pulse();
    while (g_ScenePlace.LoadCursor() != -1) usleep(1000);
    g_ScenePlace.SetViewSize(1024, 768);
    const int fx = 5 * 512 + 256, fy = 5 * 1024 + 512;
    g_ScenePlace.SetFocus(fx, fy, 0);
    g_ScenePlace.FollowFocus();
    g_ScenePlace.Pulse();  // builds the drawing lists
    std::vector<KSceneNode*> nodes(256, nullptr);
    for (int i = 0; i < 256; ++i)
        g_ScenePlace.UpdateObject(6, i + 1, fx - 700 + (i * 37) % 1400, fy - 1200 + (i * 53) % 2400, nullptr,
                                  &nodes[i], 14 | kSceneCountedCharacter);
    size_t records = 0;
    for (auto _ : state) {
        shell.kept.clear();
        g_ScenePlace.Paint();
        records = shell.kept.size();
    }
    state.counters["bytes_drawn"] = static_cast<double>(records);
    for (auto*& n : nodes) g_ScenePlace.RemoveObject(6, 0, &n);
    g_ScenePlace.ClearAll();
    g_ScenePlace.Env() = KSceneEnvironment{};
}
BENCHMARK(BM_ScenePaintFrame256Characters)->Unit(benchmark::kMicrosecond);

// The client's character walking into the next region, east and west across
// the map: the sub-world's window moves with it (the three new regions' files
// read on the main thread), the scene's focus follows (a second step on one
// axis re-queues a row of seven regions for its loader) and the next tick
// rebuilds the drawing lists.  The time of the main thread's part per region
// crossed, and the worst of them: the hitch a player could see.  Between
// crossings the loader is given the time a walk across a region gives it.
void BM_SceneWindowFollowsTheClient(benchmark::State& state) {
    Map();
    static const bool installed = (InstallWorld(), true);
    (void)installed;
    KeepingShell shell;
    g_ScenePlace.Env().shell = &shell;
    g_ScenePlace.StartLoader();
    int rx = 2, step = 1;
    SubWorld[0].LoadMap(1, map::PackRegionId(rx, 5), 0);
    auto idle = [] {
        while (g_ScenePlace.LoadCursor() != -1) usleep(1000);
    };
    idle();
    g_ScenePlace.Pulse();
    double worst = 0;
    for (auto _ : state) {
        if (rx + step > 8 || rx + step < 2) step = -step;
        rx += step;
        const auto start = std::chrono::steady_clock::now();
        SubWorld[0].LoadMap(1, map::PackRegionId(rx, 5), 0);
        g_ScenePlace.Pulse();
        const double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(spent);
        worst = std::max(worst, spent);
        idle();
    }
    state.counters["worst_us"] = worst * 1e6;
    SubWorld[0].LeaveMap();
    g_ScenePlace.ClearAll();
    g_ScenePlace.Env() = KSceneEnvironment{};
}
BENCHMARK(BM_SceneWindowFollowsTheClient)->Unit(benchmark::kMicrosecond)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
