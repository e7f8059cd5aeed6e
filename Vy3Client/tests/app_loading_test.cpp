// The loading screen: three records per frame, the bar cut to the progress.
#include <gtest/gtest.h>

#include "context/KAppContext.h"
#include "app/KLoadingScreen.h"
#include "app/KMyApp.h"
#include "context/KAppContext.h"
#include "support/RecordingRepresentShell.h"

namespace {

// Phase 0 covers 0 to 30 percent and phase 1 the remaining 70, so value 50 in phase 1 gives 30 +
// 35 = 65. Phase 2 is 100 whatever the value, and phases outside 0 to 2 give 0.
TEST(LoadingScreen, ProgressByPhase) {
    struct Case {
        int phase, value, percent;
    };
    for (const Case& c : {Case{0, 0, 0}, Case{0, 50, 15}, Case{0, 100, 30}, Case{1, 0, 30}, Case{1, 50, 65},
                          Case{1, 100, 100}, Case{2, 7, 100}, Case{3, 50, 0}, Case{-1, 50, 0}})
        EXPECT_EQ(LoadingProgressPercent(c.phase, c.value), c.percent) << c.phase << " " << c.value;
}

TEST(LoadingScreen, DrawsBackgroundFrameAndTheBarCutToTheProgress) {
    // The expected positions assume an 800 by 600 screen, so sizes left by another test must not
    // remain.
    ResetUiModeSizes();
    ResetLoadingScreen();
    RecordingRepresentShell shell;
    KImageInfo frame{};
    frame.width = 300;
    frame.height = 20;
    frame.reserved = 1;
    KImageInfo bar{};
    bar.width = 200;
    bar.height = 10;
    shell.images["\\image\\001\\login\\bg_progress_login-a.spr"] = frame;
    shell.images["\\image\\001\\login\\progress_login-a.spr"] = bar;

    EXPECT_EQ(DrawLoadingProgress(0, 0, 0), 0);  // no shell yet
    ResetLoadingScreen();
    App().SetRepresent(&shell);
    ASSERT_EQ(DrawLoadingProgress(0, 100, 0), 1);
    ASSERT_EQ(shell.batches.size(), 3u);
    EXPECT_EQ(shell.framesBegun, 1);
    EXPECT_EQ(shell.framesEnded, 1);
    const auto bg = shell.batches[0].Record<KDrawImage>(0);
    EXPECT_EQ(shell.batches[0].kind, DRAW_KIND_IMAGES);
    EXPECT_STREQ(bg.name, "\\spr\\001\\bg-loading-a.spr");
    EXPECT_EQ(bg.x, 0);
    const auto f = shell.batches[1].Record<KDrawImage>(0);
    EXPECT_EQ(f.x, 250);  // (800 - 300) / 2
    EXPECT_EQ(f.y, 483);  // (600 - 20) / 1.2
    EXPECT_EQ(f.mode, DRAW_MODE_MIX);
    EXPECT_EQ(f.frame, -1);
    EXPECT_EQ(shell.batches[2].kind, DRAW_KIND_IMAGE_PARTS);
    const auto b = shell.batches[2].Record<KDrawImagePart>(0);
    // The bar sits 6 right of and 4 below the frame's corner: 250 + 6 and 483 + 4.
    EXPECT_EQ(b.x, 256);
    EXPECT_EQ(b.y, 487);
    EXPECT_EQ(b.mode, DRAW_MODE_ALPHA);
    EXPECT_EQ(b.right, 60);  // 30 % of 200
    EXPECT_EQ(b.bottom, 10);

    shell.Clear();
    ASSERT_EQ(DrawLoadingProgress(0, 0, 0), 1);
    // At 0 percent the bar is still sent as a third batch, with a width of 0; only a missing image
    // leaves it out.
    EXPECT_EQ(shell.batches[2].Record<KDrawImagePart>(0).right, 0);

    // A frame that cannot begin draws nothing.
    shell.Clear();
    shell.beginFrameResult = false;
    EXPECT_EQ(DrawLoadingProgress(1, 100, 0), 0);
    EXPECT_TRUE(shell.batches.empty());
    // The shell is a local object, so the context must drop its pointer before the test returns.
    App().SetRepresent(nullptr);
    ResetLoadingScreen();
}

// Phase 2 would give a full bar, but this shell has no images registered, so only the background
// and the frame are drawn.
TEST(LoadingScreen, ABarWithoutAnImageIsLeftOut) {
    ResetLoadingScreen();
    RecordingRepresentShell shell;
    App().SetRepresent(&shell);
    ASSERT_EQ(DrawLoadingProgress(2, 0, 0), 1);
    EXPECT_EQ(shell.batches.size(), 2u);
    App().SetRepresent(nullptr);
    ResetLoadingScreen();
}

}  // namespace
