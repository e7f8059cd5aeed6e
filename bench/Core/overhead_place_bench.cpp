// The names over the world: 50 and 200 characters walking in rows as the
// world benchmark's scenario has them (36 pixels apart across, 25 down, each
// going 120 pixels right and 20 down and back), their names drawn where
// they stand (as before the placing pass) against noted and placed at the
// end of the names pass, on an 800 x 600 view with the game's windows over
// its edges.  Reports the time per frame of each; the difference is what
// the placing costs the frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>

#include "npc/KNpc.h"
#include "npc/KNpcInfoDraw.h"
#include "npc/KNpcOverheadPlace.h"
#include "npc/KNpcSet.h"
#include "represent/iRepresentShell.h"

extern iRepresentShell* g_pRepresentShell;

namespace {

// Draws nothing; tells every image it has 8 frames.
class NullShell : public iRepresentShell {
public:
    void Release() override {}
    bool Initialize(int, int, int, int) override { return true; }
    bool ResetDevice(int, int, int, int) override { return true; }
    bool LoadFont(const char*, int, int) override { return true; }
    void DrawPlainText(int, const char* text, int, int x, int, uint32_t, int, int, uint32_t) override {
        drawn += uint32_t(x) + uint8_t(text[0]);
    }
    int DrawRichText(int, KRichTextParam*, const char*, int, int) override { return 0; }
    int HitTestRichText(int, int, int, KRichTextParam*, const char*, int, int) override { return 0; }
    void UnloadFont(int) override {}
    uint32_t CreateImage(const char*, int, int, int) override { return 1; }
    void DestroyImage(const char*) override {}
    void DestroyAllImages() override {}
    void* LockImageBits(const char*, KImageBitsInfo*) override { return nullptr; }
    void UnlockImageBits(const char*, int) override {}
    bool GetImageInfo(const char*, KImageInfo* out, int) override {
        std::memset(out, 0, sizeof *out);
        out->frames = 8;
        out->width = out->height = 8;
        out->interval = 100;
        return true;
    }
    bool GetImageFrameInfo(const char*, int, int*, int*, int) override { return false; }
    int GetPixelAlpha(const char*, int, int, int, int) override { return 0; }
    void SetImagePurgeLimits(int, int) override {}
    int QueryImageStore(int, int, int) override { return 0; }
    void DrawBatch(int count, void*, int, int) override { drawn += uint32_t(count); }
    void DrawBatchOnImage(int, KDrawImage*, int, const char*, uint32_t, int16_t*) override {}
    void ClearImage(const char*, uint32_t, int32_t) override {}
    void SetCamera(int, int, int) override {}
    bool CopyScreenToImage(const char*, int, int, int, int, int, int) override { return false; }
    bool BeginFrame(int, uint32_t) override { return true; }
    void EndFrame() override {}
    void ScreenToWorld(int*, int*, int) override {}
    void NotifyScenePosition(int, int, intptr_t) override {}
    void ReservedHook27(int, int) override {}
    int SetInlinePicSink(IInlinePicEngineSink*) override { return 0; }
    int RemoveInlinePicSink(IInlinePicEngineSink*) override { return 0; }
    bool SaveScreenshot(const char*, int, uint32_t) override { return false; }
    void ReservedHook31(int) override {}
    int QueryOption(int, int) override { return 0; }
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

void BM_NamesDrawnInPlace(benchmark::State& state) {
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
            g_Npc[i].DrawLifeBar(x, y, 60, 0);
            g_Npc[i].DrawName(x, y, 60, 0);
        }
    }
    benchmark::DoNotOptimize(shell.drawn);
    g_pRepresentShell = nullptr;
}
BENCHMARK(BM_NamesDrawnInPlace)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_NamesPlaced(benchmark::State& state) {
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
            overhead::NoteLines(g_Npc[i], x, y, 60, 0);
        }
        g_DrawOverheads();
    }
    benchmark::DoNotOptimize(shell.drawn);
    g_SetOverheadScreen(nullptr, 0);
    g_pRepresentShell = nullptr;
}
BENCHMARK(BM_NamesPlaced)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
