// The tick and the view: the order of the tick's steps, drawing only with a
// presentation shell, the blink counter, the view size and the lent music.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CoreGlobals.h"
#include "core/CoreHooks.h"
#include "core/KCoreShell.h"
#include "engine/KMusic.h"
#include "support/WorldFixture.h"

namespace {

std::vector<std::string> g_Steps;
int g_nStoredVolume = 0;
std::vector<int> g_Applied;

class CoreTickTest : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        g_Steps.clear();
        g_Applied.clear();
        g_WorldHooks.subWorldProcessMessages = [] { g_Steps.push_back("messages"); };
        g_WorldHooks.subWorldPulse = [] { g_Steps.push_back("subworld"); };
        g_WorldHooks.scenePulse = [] { g_Steps.push_back("scene"); };
        g_WorldHooks.sceneFollowFocus = [] { g_Steps.push_back("follow"); };
        g_WorldHooks.scenePaint = [] { g_Steps.push_back("paint"); };
        g_WorldHooks.paintObject = [](int kind, int index, int, int, int, int, intptr_t) {
            g_Steps.push_back("icon " + std::to_string(kind) + " " + std::to_string(index));
        };
        g_WorldHooks.sceneSetViewSize = [](int w, int h) { return w * 1000 + h; };
        g_WorldHooks.sceneResolveImagesAgain = [] {
            g_Steps.push_back("resolve");
            return 7;
        };
        g_WorldHooks.sceneMusicVolume = [] { return g_nStoredVolume; };
        g_WorldHooks.applyMusicVolume = [](int v) { g_Applied.push_back(v); };
    }
    void TearDown() override {
        WorldFixture::TearDown();
    }
    ScopedWorldHooks hooks_;
};

TEST_F(CoreTickTest, PulseRunsMessagesThenTheWorldThenTheScene) {
    EXPECT_EQ(Shell()->Pulse(), 1);
    EXPECT_EQ(Shell()->Pulse(), 1);
    EXPECT_EQ(g_Steps, (std::vector<std::string>{"messages", "subworld", "scene", "messages", "subworld", "scene"}));
    Shell()->UpdateView();
    EXPECT_EQ(g_Steps.back(), "follow");

    g_WorldHooks = KWorldHooks{};  // nothing plugged: still a tick
    EXPECT_EQ(Shell()->Pulse(), 1);
    Shell()->UpdateView();
    Shell()->DrawScene();
    EXPECT_EQ(Shell()->SetViewSize(800, 600), 0);
}

TEST_F(CoreTickTest, DrawingNeedsAPresentationShell) {
    Shell()->DrawScene();
    Shell()->DrawObjectIcon(5, 12, 0, 0, 10, 10, 0);
    EXPECT_TRUE(g_Steps.empty());
    EXPECT_EQ(g_GetBlinkCounter(), 0);

    EXPECT_EQ(Shell()->SetRepresentShell(&represent), 7);
    Shell()->DrawScene();
    Shell()->DrawObjectIcon(5, 12, 0, 0, 10, 10, 0);
    EXPECT_EQ(g_Steps, (std::vector<std::string>{"resolve", "paint", "icon 5 12"}));
    EXPECT_EQ(g_GetBlinkCounter(), 1);
}

TEST_F(CoreTickTest, BlinkCounterWrapsAfterNineteenFrames) {
    LendRepresentShell();
    const int start = g_GetBlinkCounter();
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
    EXPECT_EQ(g_bAutoCamera, 5);
}

TEST_F(CoreTickTest, ANewMusicPlayerGetsTheStoredVolumeOnce) {
    g_nStoredVolume = 80;  // already through the curve: it must not become 92
    KMusic music;
    Shell()->SetMusicPlayer(&music);
    EXPECT_EQ(g_pMusicPlayer, &music);
    EXPECT_EQ(g_Applied, std::vector<int>{80});
    Shell()->SetMusicPlayer(nullptr);
    EXPECT_EQ(g_pMusicPlayer, nullptr);
    EXPECT_EQ(g_Applied.size(), 1u);
}

}  // namespace
