// The picture path outside the pixel loops, and the ground (null display,
// 800 x 600 canvas):
//  - Lookup/0 and Lookup/1: 2,000 sprite records of 20 names (the body parts
//    of 200 characters) drawn off the canvas, so that only finding each
//    image and frame is timed; /0 sends every record with id 0 (the name is
//    hashed every time), /1 keeps the id and position the store wrote back
//    (as characters do).
//  - Info: the image information of one name among 300 loaded images.
//  - GroundPaint: one screen of ground from 512 x 512 region images (four
//    regions cover the canvas), beside FrameCopy: one plain copy of the
//    same number of pixels from one contiguous buffer.  /0: caches warm from
//    the previous copy; /1: the core's own caches emptied before each copy
//    (not timed, a fixed number of copies), as in the game, where a frame's
//    other drawing pushes the ground out.
//  - GroundBuild: one region image drawn from 256 opaque 32 x 32 tiles of
//    one tile sprite (16 frames), as a region is prepared when it comes into
//    view.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "KRepresentShell2.h"
#include "engine/KFilePath.h"
#include "platform/Backend.h"
#include "platform/ByteReader.h"
#include "platform/ScratchFolder.h"

namespace {

void Write(const std::filesystem::path& p, const std::vector<uint8_t>& b) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// A sprite of `frames` frames of w x h, each row one opaque run.
std::vector<uint8_t> Sprite(int w, int h, int frames) {
    std::vector<std::vector<uint8_t>> data;
    for (int f = 0; f < frames; ++f) {
        plat::ByteWriter b;
        b.u16(uint16_t(w)).u16(uint16_t(h)).u16(0).u16(0);
        for (int r = 0; r < h; ++r) {
            b.u8(uint8_t(w)).u8(255);
            for (int i = 0; i < w; ++i) b.u8(uint8_t(i * 7 + r + f));
        }
        data.push_back(b.buffer());
    }
    plat::ByteWriter s;
    s.str(std::string("SPR\0", 4)).u16(uint16_t(w)).u16(uint16_t(h)).u16(0).u16(0).u16(uint16_t(frames));
    s.u16(256).u16(1).u16(5).zeros(12);
    for (int i = 0; i < 256; ++i) s.u8(uint8_t(i)).u8(uint8_t(255 - i)).u8(uint8_t(i * 3));
    uint32_t off = 0;
    for (auto& f : data) {
        s.u32(off).u32(uint32_t(f.size()));
        off += uint32_t(f.size());
    }
    for (auto& f : data) s.bytes(f.data(), f.size());
    return s.buffer();
}

// A shell on the null display over a scratch folder holding 20 part sprites
// and one tile sprite.
struct Scene {
    plat::ScratchFolder scratch{"vy-pictura2-path-bench"};
    KRepresentShell2* shell = nullptr;
    std::vector<std::string> parts;

    Scene() {
        plat::SetBackend(plat::Backend::Null);
        const std::filesystem::path root = scratch.Path();
        for (int i = 0; i < 20; ++i) {
            parts.push_back("\\spr\\npc\\body\\man" + std::to_string(i) + "_walk_part.spr");
            Write(root / "spr" / "npc" / "body" / ("man" + std::to_string(i) + "_walk_part.spr"), Sprite(24, 32, 16));
        }
        Write(root / "spr" / "ground" / "tiles.spr", Sprite(32, 32, 16));
        g_SetRootPath(root.string().c_str());
        g_SetFilePath("\\");
        shell = new KRepresentShell2();
        if (!shell->Initialize(800, 600, 0, REPRESENT_INTERFACE_VERSION)) {
            shell->Release();
            shell = nullptr;
        }
    }
    ~Scene() {
        if (shell) shell->Release();
    }
};

// Pushes the core's caches' contents out by writing a buffer larger than
// them (a few MB here).
void EvictCaches() {
    static std::vector<char> junk(size_t(16) << 20);
    for (size_t i = 0; i < junk.size(); i += 64) junk[i] = char(junk[i] + 1);
    benchmark::ClobberMemory();
}

KDrawImage SpriteRecord(const std::string& name, int x, int y, int frame, int mode) {
    KDrawImage r;
    std::memset(&r, 0, sizeof r);
    r.x = x;
    r.y = y;
    r.type = IMAGE_TYPE_SPRITE;
    r.mode = uint8_t(mode);
    r.alpha = 255;
    std::memcpy(r.name, name.data(), name.size());
    r.pos = -1;
    r.frame = int16_t(frame);
    return r;
}

void BM_Lookup(benchmark::State& state) {
    Scene s;
    if (!s.shell) return state.SkipWithError("set-up failed");
    const bool keep = state.range(0) != 0;
    std::vector<KDrawImage> recs;
    for (int i = 0; i < 2000; ++i)
        recs.push_back(SpriteRecord(s.parts[size_t(i % 20)], -5000, -5000, i % 16, DRAW_MODE_ALPHA));
    s.shell->BeginFrame(1, 0);
    for (auto _ : state) {
        if (!keep)
            for (KDrawImage& r : recs) r.nameId = 0, r.pos = -1;
        // Ten records a batch, as a character sends them.
        for (size_t i = 0; i < recs.size(); i += 10)
            s.shell->DrawBatch(10, &recs[i], DRAW_KIND_IMAGES, 1);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(recs.size()));
}
BENCHMARK(BM_Lookup)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_Info(benchmark::State& state) {
    Scene s;
    if (!s.shell) return state.SkipWithError("set-up failed");
    for (int i = 0; i < 280; ++i) s.shell->CreateImage(("img" + std::to_string(i)).c_str(), 1, 1, IMAGE_TYPE_BITMAP16);
    KImageInfo info{};
    for (const std::string& p : s.parts) s.shell->GetImageInfo(p.c_str(), &info, IMAGE_TYPE_SPRITE);
    for (auto _ : state) {
        for (const std::string& p : s.parts) benchmark::DoNotOptimize(s.shell->GetImageInfo(p.c_str(), &info, 1));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(s.parts.size()));
}
BENCHMARK(BM_Info)->Unit(benchmark::kMicrosecond);

void BM_GroundPaint(benchmark::State& state) {
    Scene s;
    if (!s.shell) return state.SkipWithError("set-up failed");
    const char* names[4] = {"ground0", "ground1", "ground2", "ground3"};
    std::vector<KDrawImage> recs;
    for (int i = 0; i < 4; ++i) {
        s.shell->CreateImage(names[i], 512, 512, IMAGE_TYPE_BITMAP16);
        s.shell->ClearImage(names[i], 0, -1);
        KDrawImage r;
        std::memset(&r, 0, sizeof r);
        r.x = (i % 2) * 512 - 100;  // regions overlap the canvas edges
        r.y = (i / 2) * 512 - 200;
        r.type = IMAGE_TYPE_BITMAP16;
        r.mode = DRAW_MODE_COPY;
        std::strcpy(r.name, names[i]);
        r.pos = -1;
        recs.push_back(r);
    }
    for (auto _ : state) {
        if (state.range(0)) {
            state.PauseTiming();
            EvictCaches();
            state.ResumeTiming();
        }
        s.shell->DrawBatch(int(recs.size()), recs.data(), DRAW_KIND_IMAGES, 1);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 800 * 600 * 2);
}
BENCHMARK(BM_GroundPaint)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GroundPaint)->Arg(1)->Iterations(300)->Unit(benchmark::kMicrosecond);

void BM_FrameCopy(benchmark::State& state) {
    std::vector<uint16_t> from(800 * 600, 0x1234), to(800 * 600);
    for (auto _ : state) {
        if (state.range(0)) {
            state.PauseTiming();
            EvictCaches();
            state.ResumeTiming();
        }
        std::memcpy(to.data(), from.data(), from.size() * 2);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 800 * 600 * 2);
}
BENCHMARK(BM_FrameCopy)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameCopy)->Arg(1)->Iterations(300)->Unit(benchmark::kMicrosecond);

void BM_GroundBuild(benchmark::State& state) {
    Scene s;
    if (!s.shell) return state.SkipWithError("set-up failed");
    s.shell->CreateImage("region", 512, 512, IMAGE_TYPE_BITMAP16);
    std::vector<KDrawImage> recs;
    for (int i = 0; i < 256; ++i)
        recs.push_back(SpriteRecord("\\spr\\ground\\tiles.spr", (i % 16) * 32, (i / 16) * 32, i % 16, DRAW_MODE_COPY));
    for (auto _ : state) {
        for (KDrawImage& r : recs) r.nameId = 0, r.pos = -1;  // as the scene sends them
        s.shell->ClearImage("region", 0, -1);
        for (size_t i = 0; i < recs.size(); i += 64) s.shell->DrawBatchOnImage(64, &recs[i], DRAW_KIND_IMAGES, "region", 0, nullptr);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 512 * 512 * 2);
}
BENCHMARK(BM_GroundBuild)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
