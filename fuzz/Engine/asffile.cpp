// Hostile glyph font files: a loaded font draws every glyph and texts of
// every byte on a small canvas.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/KCanvas.h"
#include "engine/KDirectDraw.h"
#include "engine/KFont.h"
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
    for (int set : {CHARASET_GBK, CHARASET_GB2312}) {
        KFont f;
        if (!f.LoadFromMemory(data, size, set)) continue;
        f.SetColor(255, 200, 100);
        const int count = f.GetCount() < 300 ? f.GetCount() : 300;
        for (int g = 0; g < count; ++g) f.DrawFontAlpha(g, (g % 5) * 6 - 4, (g % 3) * 7 - 3, g);
        // The input's own bytes as a text (it ends where the input does).
        std::string text(reinterpret_cast<const char*>(data), size < 64 ? size : 64);
        f.DrawTextA(-2, -1, text.c_str());
        f.SetTextStyle(0);
        f.DrawTextAlpha(3, 4, 20, "\xA1\xA1 A\n\x81\x40z\xA1");
        f.SaveToMemory();
    }
    return 0;
}
