// The program's context hands out a presentation and a music player that
// are never null: before start-up and after shut-down they draw and play
// nothing and answer 0, and installing null puts those back.
#include <gtest/gtest.h>

#include "engine/KMusic.h"
#include "represent/iRepresentShell.h"
#include "context/KAppContext.h"
#include "support/RecordingRepresentShell.h"

namespace {

TEST(AppContext, WithoutAPresentationNothingIsDrawnAndEveryAnswerIsNo) {
    ASSERT_FALSE(App().HasRepresent());
    EXPECT_EQ(App().RepresentOrNull(), nullptr);
    iRepresentShell& idle = App().Represent();
    EXPECT_FALSE(idle.BeginFrame(0, 0));
    EXPECT_FALSE(idle.Initialize(800, 600, 0, 0));
    EXPECT_FALSE(idle.LoadFont("\\font\\12.fnt", 1, 12));
    EXPECT_FALSE(idle.SaveScreenshot("/tmp/never.bmp", 0, 0));
    EXPECT_EQ(idle.CreateImage("x", 4, 4, 0), 0u);
    KImageInfo info{};
    EXPECT_FALSE(idle.GetImageInfo("x", &info, 0));
    EXPECT_EQ(idle.LockImageBits("x", nullptr), nullptr);

    RecordingRepresentShell shell;
    App().SetRepresent(&shell);
    EXPECT_TRUE(App().HasRepresent());
    EXPECT_EQ(&App().Represent(), &shell);
    EXPECT_EQ(App().RepresentOrNull(), &shell);
    App().SetRepresent(nullptr);
    EXPECT_FALSE(App().HasRepresent());
    EXPECT_EQ(&App().Represent(), &idle);
}

TEST(AppContext, WithoutTheProgramsMusicNothingOpensOrPlays) {
    ASSERT_FALSE(App().HasMusic());
    KMusic& idle = App().Music();
    EXPECT_EQ(idle.Open("\\music\\title.wav"), 0);
    idle.Play(1);
    EXPECT_EQ(idle.IsPlaying(), 0);
    idle.Stop();
    idle.Close();

    KMusic music;
    App().SetMusic(&music);
    EXPECT_TRUE(App().HasMusic());
    EXPECT_EQ(&App().Music(), &music);
    App().SetMusic(nullptr);
    EXPECT_FALSE(App().HasMusic());
    EXPECT_EQ(&App().Music(), &idle);
}

}  // namespace
