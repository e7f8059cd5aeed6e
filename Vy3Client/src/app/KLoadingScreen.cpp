/*
 * Draws the start-up loading picture through the context's draw shell. The first
 * DrawLoadingProgress call fills one shared set of records with image names, positions and draw
 * modes; later calls reuse them, work out how much of the bar shows, and pass everything to
 * KLoadingFrames. A changed UI version or mode takes effect only after ResetLoadingScreen.
 */
#include "app/KLoadingScreen.h"

#include <cstdio>
#include <cstring>

#include "app/KMyApp.h"
#include "core/KLoadingFrames.h"
#include "represent/iRepresentShell.h"
#include "context/KAppContext.h"

namespace {

struct LoadingRecords {
    bool ready = false;
    KDrawImage background{};
    KDrawImage barFrame{};
    KDrawImagePart bar{};
    int barWidth = 0;
    int barHeight = 0;
    KLoadingFrames frames;
};

LoadingRecords g_Loading;

// The format must take an int and then a char: version 1 and mode 'a' turn the background's format
// into "\spr\001\bg-loading-a.spr". The name is written after the memset, which would otherwise
// erase it.
void SetUpImage(KDrawImage& r, const char* format, int uiVersion, char mode) {
    std::memset(&r, 0, sizeof(r));
    std::snprintf(r.name, sizeof(r.name), format, uiVersion, mode);
    r.type = IMAGE_TYPE_SPRITE;
    r.alpha = 255;
    r.frame = -1;
    r.pos = -1;
    r.z = REPRESENT_SCREEN_Z;
    r.z2 = REPRESENT_SCREEN_Z;
}

void SetUp(iRepresentShell* shell) {
    const KMyApp* app = KMyApp::Current();
    const int uiVersion = app ? app->GetUiVersion() : 1;
    const char mode = app ? app->GetUiModeLetter() : 'a';
    LoadingRecords& l = g_Loading;
    SetUpImage(l.background, "\\spr\\%03d\\bg-loading-%c.spr", uiVersion, mode);
    SetUpImage(l.barFrame, "\\image\\%03d\\login\\bg_progress_login-%c.spr", uiVersion, mode);
    SetUpImage(l.bar, "\\image\\%03d\\login\\progress_login-%c.spr", uiVersion, mode);
    l.background.x = 0;
    l.background.y = 0;

    KImageInfo frameInfo{};
    const bool haveFrame = shell && shell->GetImageInfo(l.barFrame.name, &frameInfo, IMAGE_TYPE_SPRITE);
    const UiModeSize* size = GetUiModeSize(mode);
    if (size) {
        // Start-up widens the table's width by the chat dock in a window, so 800 becomes 1060 and
        // a frame 400 wide starts at 330. With height 600 and a frame 40 high, y is 560 / 1.2, cut
        // to 466.
        l.barFrame.x = static_cast<int>((size->width - frameInfo.width) * 0.5f);
        l.barFrame.y = static_cast<int>(static_cast<float>(size->height - frameInfo.height) / 1.2f);
    } else {
        l.barFrame.x = 400;
        l.barFrame.y = 300;
    }
    l.barFrame.mode = haveFrame && frameInfo.reserved == 1 ? DRAW_MODE_MIX : DRAW_MODE_ALPHA;
    KImageInfo barInfo{};
    const bool haveBar = shell && shell->GetImageInfo(l.bar.name, &barInfo, IMAGE_TYPE_SPRITE);
    // The bar sits at a fixed offset inside its frame, so the frame's position must be settled
    // first.
    l.bar.x = l.barFrame.x + 6;
    l.bar.y = l.barFrame.y + 4;
    l.bar.mode = haveBar && barInfo.reserved == 1 ? DRAW_MODE_MIX : DRAW_MODE_ALPHA;
    if (shell) {
        KImageInfo bgInfo{};
        shell->GetImageInfo(l.background.name, &bgInfo, IMAGE_TYPE_SPRITE);
    }
    l.ready = true;
}

}  // namespace

int LoadingProgressPercent(int phase, int value) {
    switch (phase) {
    case 0: return value * 30 / 100;
    // Multiplying before the integer division keeps the precision: value 50 gives 35 + 30 = 65.
    // Nothing is clamped here; the caller limits the result.
    case 1: return value * 70 / 100 + 30;
    case 2: return 100;
    default: return 0;
    }
}

void ResetLoadingScreen() { g_Loading = LoadingRecords{}; }

int DrawLoadingProgress(int phase, int value, int) {
    iRepresentShell* shell = App().RepresentOrNull();
    LoadingRecords& l = g_Loading;
    if (!l.ready) SetUp(shell);
    if (!shell) return 0;
    const int p = LoadingProgressPercent(phase, value);
    if ((l.barWidth == 0 || l.barHeight == 0) && l.bar.name[0]) {
        KImageInfo info{};
        shell->GetImageInfo(l.bar.name, &info, IMAGE_TYPE_SPRITE);
        l.barWidth = info.width;
        l.barHeight = info.height;
        // An empty name marks a bar without a usable size: it is not measured again, and the draw
        // below gets null for it until a reset.
        if (l.barWidth == 0 || l.barHeight == 0) l.bar.name[0] = 0;
    }
    l.bar.left = 0;
    l.bar.top = 0;
    if (p > 100) {
        l.bar.right = l.barWidth;
        l.bar.bottom = l.barHeight;
    } else if (p > 0) {
        // Cuts the bar rather than scaling it: a width of 250 at 65 percent shows 162 pixels.
        l.bar.right = l.barWidth * p / 100;
        l.bar.bottom = l.barHeight;
    } else {
        l.bar.right = 0;
        l.bar.bottom = 0;
    }
    return l.frames.Draw(*shell, l.background, l.barFrame, l.bar.name[0] ? &l.bar : nullptr) ? 1 : 0;
}
