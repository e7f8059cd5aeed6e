// The loading screen painted while the world starts: background, frame and
// a bar that fills from 30 % to 100 % as start-up goes from 0 to 100 %.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/CoreGlobals.h"
#include "core/KLoadingFrames.h"
#include "engine/KHeld.h"
#include "core/KWorldStartup.h"
#include "core/WorldRegistrations.h"
#include "core/WorldReset.h"
#include "represent/iRepresentShell.h"

namespace {

struct KLoadingScreen {
    KDrawImage background{};
    KDrawImage frame{};
    KDrawImagePart bar{};
    int barWidth = 0;  // full size of the bar image once known
    int barHeight = 0;
    KLoadingFrames frames;
};
KLoadingScreen g_Loading;

struct ScreenSize {
    int width, height;
};

bool ScreenOfMode(char mode, ScreenSize& out) {
    switch (mode) {
        case 'a': out = {800, 600}; return true;
        case 'b': out = {1024, 768}; return true;
        case 'c': out = {1280, 720}; return true;
        case 'd': out = {1280, 800}; return true;
        default: return false;
    }
}

// Names an image record and reads its size; `blend` records take draw mode 6
// for sprites whose header marks them so.
void Resolve(KDrawImage& image, const char* format, int version, char mode, bool blend, int& width, int& height) {
    std::memset(&image, 0, sizeof image);
    std::snprintf(image.name, sizeof image.name, format, version, mode);
    image.type = IMAGE_TYPE_SPRITE;
    image.frame = -1;
    image.pos = -1;
    image.alpha = 255;
    image.z = REPRESENT_SCREEN_Z;
    KImageInfo info{};
    width = height = 0;
    if (g_pRepresentShell->GetImageInfo(image.name, &info, IMAGE_TYPE_SPRITE)) {
        width = info.width;
        height = info.height;
    }
    if (blend) image.mode = info.reserved == 1 ? DRAW_MODE_MIX : DRAW_MODE_ALPHA;
}

}  // namespace

int g_ShowLoadingProgress(int percent) {
    // The settings only name the images: once all three are named, a frame
    // draws without opening "\config.ini" again (it did, once a frame).
    const bool named = g_Loading.background.name[0] && g_Loading.frame.name[0] && g_Loading.bar.name[0];
    int version = 1;
    char mode = 'a';
    if (!named) {
        KHeldIni config(g_OpenIniFile("\\config.ini"));
        if (!config) return 0;
        config->GetInteger("Client", "UiVersion", 1, &version);
        char modeText[17] = {};
        config->GetString("Client", "UiMode", "a", modeText, sizeof modeText);
        mode = static_cast<char>(std::tolower(static_cast<unsigned char>(modeText[0] ? modeText[0] : 'a')));
    }
    if (!g_pRepresentShell) return 0;

    ScreenSize screen{0, 0};
    const bool knownMode = ScreenOfMode(mode, screen);
    int w = 0, h = 0;
    if (!g_Loading.background.name[0]) {
        Resolve(g_Loading.background, "\\spr\\%03d\\bg-loading-%c.spr", version, mode, false, w, h);
        g_Loading.background.x = 0;
        g_Loading.background.y = 0;
    }
    if (!g_Loading.frame.name[0]) {
        Resolve(g_Loading.frame, "\\spr\\%03d\\bg_progress_login-%c.spr", version, mode, true, w, h);
        if (knownMode) {
            g_Loading.frame.x = static_cast<int>((screen.width - w) * 0.5);
            g_Loading.frame.y = static_cast<int>((screen.height - h) / 1.2);
        } else {
            g_Loading.frame.x = 400;
            g_Loading.frame.y = 300;
        }
    }
    if (!g_Loading.bar.name[0]) {
        Resolve(g_Loading.bar, "\\spr\\%03d\\progress_login-%c.spr", version, mode, true, w, h);
        g_Loading.bar.x = g_Loading.frame.x + 6;
        g_Loading.bar.y = g_Loading.frame.y + 4;
        g_Loading.barWidth = 0;
        g_Loading.barHeight = 0;
    }

    const int shown = percent * 70 / 100 + 30;
    if (g_Loading.barWidth == 0 || g_Loading.barHeight == 0) {
        KImageInfo info{};
        if (g_pRepresentShell->GetImageInfo(g_Loading.bar.name, &info, IMAGE_TYPE_SPRITE)) {
            g_Loading.barWidth = info.width;
            g_Loading.barHeight = info.height;
        }
        // An image without size draws nothing; it is looked up again next time.
        if (g_Loading.barWidth <= 0 || g_Loading.barHeight <= 0) g_Loading.bar.name[0] = 0;
    }
    g_Loading.bar.left = 0;
    g_Loading.bar.top = 0;
    if (shown > 100) g_Loading.bar.right = g_Loading.barWidth;
    else if (shown > 0) g_Loading.bar.right = shown * g_Loading.barWidth / 100;
    else g_Loading.bar.right = 0;
    g_Loading.bar.bottom = shown > 0 ? g_Loading.barHeight : 0;

    return g_Loading.frames.Draw(*g_pRepresentShell, g_Loading.background, g_Loading.frame, &g_Loading.bar) ? 1 : 0;
}

void RegisterLoadingScreen() {
    RegisterWorldReset("loading screen", [] { g_Loading = KLoadingScreen{}; });
}
