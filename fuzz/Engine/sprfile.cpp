// Hostile sprite files: a loaded sprite's every frame is drawn in every mode
// on a small canvas, clipped on all sides, and the builder reads and writes
// the same bytes.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/KCanvas.h"
#include "engine/KDirectDraw.h"
#include "engine/KSprite.h"
#include "platform/Backend.h"

namespace {
struct Env {
    KDirectDraw dd;
    KCanvas canvas;
    Env() {
        plat::SetBackend(plat::Backend::Null);
        dd.Mode(0, 32, 24);
        dd.Init();
        canvas.Init(32, 24);
    }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Env env;
    KSprite s;
    if (s.LoadFromMemory(data, size)) {
        const int frames = s.GetFrames() < 8 ? s.GetFrames() : 8;
        for (int n = 0; n < frames; ++n) {
            for (int pos : {-40, -3, 0, 5, 20}) {
                s.Draw(pos, pos / 2, n);
                s.DrawCenter(pos, -pos, n);
                s.DrawAlpha(pos, pos, n, 16);
                s.DrawAlpha(-pos, pos, n, 31);
                s.DrawMixColor(pos, 0, n, 0x1234, 12);
                s.DrawWithColor(0, pos, n, 0x4321, 40);
                s.DrawBorder(pos, pos, n, 0xFFFF);
                const SPRFRAME* f = s.GetFrame(n);
                const auto* runs = reinterpret_cast<const uint8_t*>(f) + sizeof(SPRFRAME);
                env.canvas.DrawSpriteAlphaEx(pos, 1, f->Width, f->Height, runs, s.GetPalette(), 0, 9, 99, 199);
                env.canvas.DrawSprite3LevelAlpha(1, pos, f->Width, f->Height, runs, s.GetPalette());
                s.GetPixelAlpha(n, pos + 10, pos + 7);
            }
        }
    }
    KSpriteMaker m;
    if (m.LoadFromMemory(data, size)) m.SaveToMemory();
    return 0;
}
