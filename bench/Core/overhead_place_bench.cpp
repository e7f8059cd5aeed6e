// The names over the world: 50 and 200 characters walking in rows as the
// world benchmark's scenario has them (36 pixels apart across, 25 down, each
// going 120 pixels right and 20 down and back), their names drawn where
// they stand (as before the placing pass) against noted and placed at the
// end of the names pass, on an 800 x 600 view with the game's windows over
// its edges.  Reports the time per frame of each; the difference is what
// the placing costs the frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <iterator>
#include <string>

#include "npc/KNpc.h"
#include "npc/KNpcInfoDraw.h"
#include "npc/KNpcOverheadPlace.h"
#include "npc/KNpcSet.h"
#include "quiet_shell.h"

extern iRepresentShell* g_pRepresentShell;

namespace {

// Counts what it is asked to draw; tells every image it is 8 pixels square.
class NullShell : public QuietShell {
public:
    void DrawPlainText(int, const char* text, int, int x, int, uint32_t, int, int, uint32_t) override {
        drawn += uint32_t(x) + uint8_t(text[0]);
    }
    bool GetImageInfo(const char* name, KImageInfo* out, int type) override {
        QuietShell::GetImageInfo(name, out, type);
        out->width = out->height = 8;
        return true;
    }
    void DrawBatch(int count, void*, int, int) override { drawn += uint32_t(count); }
    uint32_t drawn = 0;
};

// Where character i (1-based) stands at frame t: its row's place, walking
// 120 pixels right and 40 of the ground's y down over 90 frames and back.
void At(int i, int t, int* x, int* y) {
    const int phase = (t + i * 7) % 180, step = phase < 90 ? phase : 180 - phase;
    *x = 40 + ((i - 1) % 20) * 36 + step * 120 / 90;
    *y = 300 + ((i - 1) / 20) * 50 + step * 40 / 90;
}

void Setup(int count) {
    for (int i = 1; i <= count; ++i) {
        KNpc& n = g_Npc[i];
        n.Reset();
        n.m_nIndex = i;
        n.m_nKind = kind_normal;
        n.SetLevel(5);
        n.SetName(("Walker " + std::to_string(i - 1)).c_str());
        n.m_nHeight = 60;
    }
    NpcSet.SetShowFlag(NPC_SHOW_NAMES, 1);
    // The view and the game's windows over it as the sample folder lays them
    // out: the player's and the pet's panels, the buttons and the news at the
    // top, the little map with its buttons, the message pad, the chat line,
    // the skill bar and the tool bar.
    const int32_t screen[] = {0,   0,   800, 600, 0,   0,   265, 148, 0,   150, 195, 205, 515, 0,   620, 35,
                              625, 0,   795, 20,  603, 42,  796, 240, 603, 243, 796, 290, 0,   355, 200, 410,
                              180, 355, 200, 535, 0,   538, 440, 560, 440, 518, 796, 560, 0,   565, 800, 600};
    g_SetOverheadScreen(screen, int(std::size(screen) / 4) - 1);
}

// The frames of state.range(0) walkers: `each` is given each character
// where it stands (its head 60 over its feet), `end` ends the frame.
template <typename Each, typename End>
void Frames(benchmark::State& state, Each each, End end) {
    NullShell shell;
    g_pRepresentShell = &shell;
    const int count = int(state.range(0));
    Setup(count);
    int t = 0;
    for (auto _ : state) {
        ++t;
        for (int i = 1; i <= count; ++i) {
            int x, y;
            At(i, t, &x, &y);
            each(g_Npc[i], x, y);
        }
        end();
    }
    benchmark::DoNotOptimize(shell.drawn);
    g_SetOverheadScreen(nullptr, 0);
    g_pRepresentShell = nullptr;
}

void BM_NamesDrawnInPlace(benchmark::State& state) {
    Frames(
        state,
        [](KNpc& npc, int x, int y) {
            npc.DrawLifeBar(x, y, 60, 0);
            npc.DrawName(x, y, 60, 0);
        },
        [] {});
}
BENCHMARK(BM_NamesDrawnInPlace)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_NamesPlaced(benchmark::State& state) {
    Frames(
        state, [](KNpc& npc, int x, int y) { overhead::NoteLines(npc, x, y, 60, 0); }, [] { g_DrawOverheads(); });
}
BENCHMARK(BM_NamesPlaced)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
