// The sprites of one world frame at 200 characters, as the whole-program
// benchmark draws them, on an 800 x 600 canvas (null display): the canvas
// cleared (as the ground covers it), then per character one batch of its
// body (34 x 72 of the sample's 48 x 80 figures), life bar frame, life bar
// (a part record) and level digit, then the heads-up panels as part records.
// The sprites are the sample game folder's (build/<dir>/sample-game, built
// by the target sample-game).
//
// Arg 1: frames drawn from the screen pixels the store keeps; arg 0: the
// store keeps none (screen limit 0), every frame drawn from its palette.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "KRepresentShell2.h"
#include "engine/KFilePath.h"
#include "platform/Backend.h"

namespace {

namespace fs = std::filesystem;

KDrawImagePart Record(const char* name, int x, int y, int frame, bool part, int w = 0, int h = 0) {
    KDrawImagePart r;
    std::memset(&r, 0, sizeof r);
    r.x = x;
    r.y = y;
    r.z = 0;
    r.type = IMAGE_TYPE_SPRITE;
    r.mode = DRAW_MODE_ALPHA;
    r.alpha = 255;
    r.flags = part ? 0 : DRAW_FLAG_CENTRED;
    std::strncpy(r.name, name, sizeof r.name - 1);
    r.pos = -1;
    r.frame = int16_t(frame);
    r.right = w;
    r.bottom = h;
    return r;
}

struct Panel {
    const char* name;
    int x, y, w, h;
};
// The heads-up panels of the world, each drawn once a frame.
const Panel kPanels[] = {
    {"\\spr\\ui\\hud\\toolbar.spr", 0, 562, 800, 38},      {"\\spr\\ui\\hud\\syspad.spr", 500, 466, 300, 96},
    {"\\spr\\ui\\hud\\header.spr", 0, 0, 264, 104},        {"\\spr\\ui\\hud\\buffbar.spr", 264, 0, 240, 88},
    {"\\spr\\ui\\hud\\shortcutbar.spr", 220, 520, 356, 42}, {"\\spr\\ui\\hud\\clock.spr", 620, 0, 170, 24},
    {"\\spr\\ui\\map\\small.spr", 607, 24, 193, 220},       {"\\spr\\ui\\map\\title.spr", 607, 24, 193, 21},
    {"\\spr\\ui\\map\\flagpos.spr", 607, 244, 193, 48},     {"\\spr\\ui\\chat\\input.spr", 0, 440, 300, 22},
};

void BM_WorldSprites(benchmark::State& state) {
    plat::SetBackend(plat::Backend::Null);
    const fs::path sample = fs::canonical("/proc/self/exe").parent_path().parent_path() / "sample-game";
    if (!fs::exists(sample / "spr" / "npc" / "guard.spr")) {
        state.SkipWithError("needs build/<dir>/sample-game (build the target sample-game)");
        return;
    }
    g_SetRootPath(sample.string().c_str());
    g_SetFilePath("\\");
    auto* shell = new KRepresentShell2();
    if (!shell->Initialize(800, 600, 0, REPRESENT_INTERFACE_VERSION)) {
        state.SkipWithError("set-up failed");
        shell->Release();
        return;
    }
    if (state.range(0) == 0) shell->Store().SetScreenLimit(0);
    // Two hundred characters spread over the screen, each with its batch.
    std::vector<std::vector<KDrawImage>> chars;
    std::vector<std::vector<KDrawImagePart>> bars;
    uint32_t seed = 12345;
    auto next = [&seed](int range) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % uint32_t(range));
    };
    for (int i = 0; i < 200; ++i) {
        const int x = next(800), y = next(600) + 40;
        const KDrawImagePart body =
            Record(i % 2 ? "\\spr\\npc\\guard.spr" : "\\spr\\npc\\merchant.spr", x, y, next(8), false);
        const KDrawImagePart frame = Record("\\spr\\ui\\npc\\lifebar_frame.spr", x - 26, y - 84, 0, true);
        const KDrawImagePart digit = Record("\\spr\\ui\\npc\\level_digits.spr", x - 34, y - 85, next(10), true);
        chars.push_back({body, frame, digit});
        bars.push_back({Record("\\spr\\ui\\npc\\lifebar.spr", x - 24, y - 83, 0, true, 48 - next(20), 4)});
    }
    std::vector<KDrawImagePart> panels;
    for (const Panel& p : kPanels) panels.push_back(Record(p.name, p.x, p.y, 0, true, p.w, p.h));
    for (auto _ : state) {
        shell->BeginFrame(1, 0x203040);
        for (size_t i = 0; i < chars.size(); ++i) {
            shell->DrawBatch(int(chars[i].size()), chars[i].data(), DRAW_KIND_IMAGES, 1);
            shell->DrawBatch(int(bars[i].size()), bars[i].data(), DRAW_KIND_IMAGE_PARTS, 1);
        }
        shell->DrawBatch(int(panels.size()), panels.data(), DRAW_KIND_IMAGE_PARTS, 1);
        shell->EndFrame();
    }
    state.counters["kept_KB"] = double(shell->Store().ScreenBytes()) / 1024;
    shell->Release();
}
BENCHMARK(BM_WorldSprites)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
