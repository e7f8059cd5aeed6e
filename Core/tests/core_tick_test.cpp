// The tick and the view: the order of the tick's steps, drawing only with a
// presentation shell, the blink counter, the view size and the lent music.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CoreGlobals.h"
#include "core/modules/IMapModule.h"
#include "core/modules/IMusicModule.h"
#include "core/modules/ISceneModule.h"
#include "assembly/KCoreShell.h"
#include "engine/KMusic.h"
#include "support/WorldFixture.h"

namespace {

// StepMap and StepScene both append here, so one list holds the order of calls across the two
// modules. It outlives a single test, which is why SetUp empties it.
std::vector<std::string> g_Steps;

class StepMap final : public IMapModule {
public:
    void ProcessMessages() override { g_Steps.push_back("messages"); }
    void Pulse() override { g_Steps.push_back("subworld"); }
};

class StepScene final : public ISceneModule {
public:
    void Pulse() override { g_Steps.push_back("scene"); }
    void FollowFocus() override { g_Steps.push_back("follow"); }
    void Paint() override { g_Steps.push_back("paint"); }
    void PaintObject(int kind, int index, int, int, int, int, const KObjectIconStyle&) override {
        g_Steps.push_back("icon " + std::to_string(kind) + " " + std::to_string(index));
    }
    // Packs both sizes into one answer, so 800 by 600 gives 800600 while swapped arguments would
    // give 600800.
    int SetViewSize(int w, int h) override { return w * 1000 + h; }
    int ResolveImagesAgain() override {
        g_Steps.push_back("resolve");
        // An answer to recognise: SetRepresentShell has to hand this 7 back to its caller.
        return 7;
    }
    int MusicVolume() override { return storedVolume; }
    int storedVolume = 0;
};

class StepMusic final : public IMusicModule {
public:
    void ApplyVolume(int v) override { applied.push_back(v); }
    std::vector<int> applied;
};

class CoreTickTest : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        g_Steps.clear();
        // The modules are members of the fixture, so these pointers are good only while the
        // running test's fixture lives.
        g_Modules.map = &map_;
        g_Modules.scene = &scene_;
        g_Modules.music = &music_;
    }

    StepMap map_;
    StepScene scene_;
    StepMusic music_;
};

TEST_F(CoreTickTest, PulseRunsMessagesThenTheWorldThenTheScene) {
    EXPECT_EQ(Shell()->Pulse(), 1);
    EXPECT_EQ(Shell()->Pulse(), 1);
    EXPECT_EQ(g_Steps, (std::vector<std::string>{"messages", "subworld", "scene", "messages", "subworld", "scene"}));
    Shell()->UpdateView();
    EXPECT_EQ(g_Steps.back(), "follow");

    g_Modules = DefaultWorldModules();  // nothing plugged: still a tick
    EXPECT_EQ(Shell()->Pulse(), 1);
    Shell()->UpdateView();
    Shell()->DrawScene();
    // The default scene answers 0, where StepScene would have answered 800600.
    EXPECT_EQ(Shell()->SetViewSize(800, 600), 0);
}

TEST_F(CoreTickTest, DrawingNeedsAPresentationShell) {
    Shell()->DrawScene();
    Shell()->DrawObjectIcon(5, 12, 0, 0, 10, 10, {});
    EXPECT_TRUE(g_Steps.empty());
    // A scene drawn without a shell must not count as a frame either.
    EXPECT_EQ(g_GetBlinkCounter(), 0);

    EXPECT_EQ(Shell()->SetRepresentShell(&represent), 7);
    Shell()->DrawScene();
    Shell()->DrawObjectIcon(5, 12, 0, 0, 10, 10, {});
    // "resolve" comes from lending the shell and the other two from the draws after it. The two
    // draws made before left nothing queued.
    EXPECT_EQ(g_Steps, (std::vector<std::string>{"resolve", "paint", "icon 5 12"}));
    // One DrawScene moved the counter by one; the icon draw did not move it.
    EXPECT_EQ(g_GetBlinkCounter(), 1);
}

TEST_F(CoreTickTest, BlinkCounterWrapsAfterNineteenFrames) {
    LendRepresentShell();
    const int start = g_GetBlinkCounter();
    // Eighteen frames must all differ from the start and stay at 18 or below, and the nineteenth
    // must come back to it. From a start of 0 the counter runs 1 to 18, then 0 again.
    for (int i = 0; i < 18; ++i) {
        Shell()->DrawScene();
        EXPECT_NE(g_GetBlinkCounter(), start);
        EXPECT_LE(g_GetBlinkCounter(), 18);
    }
    Shell()->DrawScene();
    EXPECT_EQ(g_GetBlinkCounter(), start);
}

TEST_F(CoreTickTest, ViewSizeAndCameraFlagAreHandedOn) {
    EXPECT_EQ(Shell()->SetViewSize(800, 600), 800600);
    Shell()->SetAutoCamera(5);
    // A value other than 1 shows that the flag is stored as given and not reduced to true or
    // false.
    EXPECT_EQ(g_bAutoCamera, 5);
}

TEST_F(CoreTickTest, ANewMusicPlayerGetsTheStoredVolumeOnce) {
    scene_.storedVolume = 80;  // already through the curve: it must not become 92
    KMusic music;
    Shell()->SetMusicPlayer(&music);
    EXPECT_EQ(g_pMusicPlayer, &music);
    EXPECT_EQ(music_.applied, std::vector<int>{80});
    Shell()->SetMusicPlayer(nullptr);
    EXPECT_EQ(g_pMusicPlayer, nullptr);
    // Taking the player away applies no volume, so the count stays at the one call made for the
    // real player.
    EXPECT_EQ(music_.applied.size(), 1u);
}

}  // namespace
