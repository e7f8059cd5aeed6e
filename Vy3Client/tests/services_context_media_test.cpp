// The program's context hands out a presentation and a music player that
// are never null: before start-up and after shut-down they draw and play
// nothing and answer 0, and installing null puts those back.  The window
// openers' table it hands out is the program's own unless a test installs
// another.
#include <gtest/gtest.h>

#include "engine/KMusic.h"
#include "represent/iRepresentShell.h"
#include "context/KAppContext.h"
#include "services/KGameUiHooks.h"
#include "services/UiWindowOpeners.h"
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

// The services reach the windows' openers through the context: an
// installed table answers them, and null gives the program's own table back
// with what had been put in it.
TEST(AppContext, TheServicesOpenWindowsThroughTheInstalledOpenersTable) {
    static int s_nOpened = 0;
    static int s_nOwnOpened = 0;
    s_nOpened = s_nOwnOpened = 0;
    KUiWindowOpeners& own = App().WindowOpeners();
    const auto saved = own.OpenServerSelection;
    own.OpenServerSelection = [] { ++s_nOwnOpened; };

    KUiWindowOpeners table{};
    table.OpenServerSelection = [] { ++s_nOpened; };
    App().SetWindowOpeners(&table);
    EXPECT_EQ(&App().WindowOpeners(), &table);
    GameUiHooks().OpenServerSelection();
    EXPECT_EQ(s_nOpened, 1);
    EXPECT_EQ(s_nOwnOpened, 0);

    App().SetWindowOpeners(nullptr);
    EXPECT_EQ(&App().WindowOpeners(), &own);
    GameUiHooks().OpenServerSelection();
    EXPECT_EQ(s_nOpened, 1);
    EXPECT_EQ(s_nOwnOpened, 1);
    own.OpenServerSelection = saved;
}

}  // namespace
