// The rolling wheel: it spins until stop is pressed, slows down, passes the
// server's frame once and stops on it the second time, answers the world
// library once, and only then lets the player close it; a frame the picture
// never shows still ends the slowing.  The window holds its UI mode while
// it is open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "context/KAppContext.h"
#include "core/CoreIds.h"
#include "services/KUiContext.h"
#include "services/UiWindowRegistry.h"
#include "support/app_fake_core_shell.h"
#include "support/ui_harness.h"
#include "windows/info/KUiRollingWheel.h"

namespace {

constexpr const char* kScheme =
    "[Main]\nLeft=250\nTop=150\nWidth=300\nHeight=300\n"
    "[ImgWheel]\nLeft=25\nTop=10\nWidth=250\nHeight=250\nImage=\\spr\\wheel.spr\n"
    "[BtnStop]\nLeft=40\nTop=266\nWidth=100\nHeight=24\n"
    "[BtnClose]\nLeft=160\nTop=266\nWidth=100\nHeight=24\n";

class AnswerWorld : public RecordingCoreShell {
public:
    AnswerWorld() : saved_(App().CoreOrNull()) { App().SetCore(this); }
    ~AnswerWorld() { App().SetCore(saved_); }
    int DoAction(int id, intptr_t, intptr_t) override {
        answers += id == ACT_ROLLING_WHEEL_ANSWER;
        return 1;
    }
    int answers = 0;

private:
    iCoreShell* saved_;
};

struct WheelTest : ::testing::Test {
    WheelTest() {
        UiRegisterListedWindows();
        App().UiContext().ResetModes();
        ui.WriteScheme<KUiRollingWheel>(kScheme);
    }
    ~WheelTest() override {
        KUiRollingWheel::CloseWindow(true);
        App().UiContext().ResetModes();
    }
    static bool Usable(KWndWindow& button) { return button.IsVisible() && !button.IsDisabled(); }
    bool ModeHeld() const { return (App().UiContext().GetModeMask() & KUiRollingWheel::kMode) != 0; }

    UiHarness ui;
    AnswerWorld world;
};

// What one wheel did from the stop press to its answer.
struct Spin {
    int frameAtAnswer = -1;
    int targetVisits = 0;  // times the slowing wheel came onto the target frame
    int pulses = 0;        // from the stop press to the answer
};

Spin RunWheel(UiHarness& ui, AnswerWorld& world, int result, int spinPulses) {
    Spin spin;
    KUiRollingWheel* wheel = KUiRollingWheel::GetIfVisible();
    if (!wheel) return spin;
    for (int i = 0; i < spinPulses; ++i) ui.FrameWalk();
    ui.Click("BtnStop");
    int last = wheel->m_Wheel.GetFrame();
    while (world.answers == 0 && spin.pulses < 10000) {
        ui.FrameWalk();
        ++spin.pulses;
        const int frame = wheel->m_Wheel.GetFrame();
        if (frame != last && frame == result - 1) ++spin.targetVisits;
        last = frame;
    }
    if (world.answers) spin.frameAtAnswer = wheel->m_Wheel.GetFrame();
    return spin;
}

TEST_F(WheelTest, StopsOnTheServersFrameAfterPassingItOnce) {
    ui.shell.AddImage("\\spr\\wheel.spr", 250, 250, 8, 0);
    struct Case {
        int result;
        int spinPulses;
    };
    for (const Case c : {Case{3, 0}, Case{1, 5}, Case{8, 11}, Case{5, 40}}) {
        world.answers = 0;
        ASSERT_EQ(UiOpen<UiWindowId::KUiRollingWheel>(c.result), 1);
        KUiRollingWheel* wheel = KUiRollingWheel::GetIfVisible();
        ASSERT_NE(wheel, nullptr);
        ui.NameControls(*wheel);
        EXPECT_TRUE(ModeHeld());
        EXPECT_TRUE(Usable(wheel->m_Stop));
        EXPECT_FALSE(wheel->m_Close.IsVisible());

        const Spin spin = RunWheel(ui, world, c.result, c.spinPulses);
        EXPECT_EQ(world.answers, 1) << c.result;
        EXPECT_EQ(spin.frameAtAnswer, c.result - 1) << c.result;
        EXPECT_EQ(spin.targetVisits, 2) << c.result;
        EXPECT_EQ(wheel->GetState(), KUiRollingWheel::kStopped);
        EXPECT_TRUE(wheel->m_Close.IsVisible());
        EXPECT_FALSE(Usable(wheel->m_Close)) << "closable only on the next pulse";

        ui.FrameWalk();
        EXPECT_EQ(wheel->GetState(), KUiRollingWheel::kFinished);
        EXPECT_TRUE(Usable(wheel->m_Close));
        EXPECT_FALSE(wheel->m_Stop.IsVisible());
        EXPECT_EQ(wheel->m_Wheel.GetFrame(), c.result - 1) << "a finished wheel stands still";
        ui.FrameWalk();
        EXPECT_EQ(world.answers, 1);

        ui.Click("BtnClose");
        EXPECT_EQ(KUiRollingWheel::Existing(), nullptr);
        EXPECT_FALSE(ModeHeld());
    }
}

TEST_F(WheelTest, FrameThePictureNeverShowsStillEndsTheSlowing) {
    struct Case {
        const char* name;
        int frames;  // 0: a picture the shell does not know
        int result;
    };
    const Case cases[] = {
        {"past the last frame", 8, 9},
        {"result 0", 8, 0},
        {"negative", 8, -3},
        {"still picture", 1, 1},
        {"unknown picture", 0, 2},
    };
    for (const Case& c : cases) {
        UiHarness fresh;  // a shell without the previous case's picture
        if (c.frames) fresh.shell.AddImage("\\spr\\wheel.spr", 250, 250, c.frames, 0);
        fresh.WriteScheme<KUiRollingWheel>(kScheme);
        world.answers = 0;
        ASSERT_EQ(UiOpen<UiWindowId::KUiRollingWheel>(c.result), 1) << c.name;
        fresh.NameControls(*KUiRollingWheel::Existing());
        const Spin spin = RunWheel(fresh, world, c.result, 3);
        EXPECT_EQ(world.answers, 1) << c.name;
        // Slowing to one frame every fourth pulse, two turns and a bit.
        EXPECT_LE(spin.pulses, 4 * (2 * 8 + 3)) << c.name;
        KUiRollingWheel::CloseWindow(true);
    }
}

TEST_F(WheelTest, StopTwiceAndReopeningWhileSpinningChangeNothingElse) {
    ui.shell.AddImage("\\spr\\wheel.spr", 250, 250, 8, 0);
    ASSERT_EQ(UiOpen<UiWindowId::KUiRollingWheel>(2), 1);
    KUiRollingWheel* wheel = KUiRollingWheel::GetIfVisible();
    ASSERT_NE(wheel, nullptr);
    ui.NameControls(*wheel);
    ui.FrameWalk();
    // A second notification while spinning only takes the new result.
    ASSERT_EQ(UiOpen<UiWindowId::KUiRollingWheel>(6), 1);
    EXPECT_EQ(KUiRollingWheel::GetIfVisible(), wheel);
    EXPECT_EQ(wheel->GetResult(), 6);
    EXPECT_EQ(wheel->GetState(), KUiRollingWheel::kSpinning);
    App().UiContext().EndMode(nullptr);
    KUiRollingWheel::CloseWindow(true);
    EXPECT_FALSE(ModeHeld()) << "reopening took the mode once";

    // The same wheel stopped once and stopped twice ends on the same pulse.
    int pulses[2] = {};
    for (int twice = 0; twice < 2; ++twice) {
        world.answers = 0;
        ASSERT_EQ(UiOpen<UiWindowId::KUiRollingWheel>(4), 1);
        wheel = KUiRollingWheel::GetIfVisible();
        ui.NameControls(*wheel);
        wheel->m_Wheel.SetFrame(0);
        ui.Click("BtnStop");
        for (int i = 0; world.answers == 0 && i < 1000; ++i) {
            ui.FrameWalk();
            ++pulses[twice];
            if (twice && i == 3) wheel->WndProc(WND_NOTIFY_CLICK, WndToParam(&wheel->m_Stop), 0);
        }
        EXPECT_EQ(world.answers, 1);
        KUiRollingWheel::CloseWindow(true);
    }
    EXPECT_EQ(pulses[0], pulses[1]);
}

TEST_F(WheelTest, ClosingWithTheWorldEndsTheModeWhileSlowing) {
    ui.shell.AddImage("\\spr\\wheel.spr", 250, 250, 8, 0);
    ASSERT_EQ(UiOpen<UiWindowId::KUiRollingWheel>(4), 1);
    ui.NameControls(*KUiRollingWheel::Existing());
    ui.Click("BtnStop");
    ui.FrameWalk();
    ASSERT_EQ(KUiRollingWheel::Existing()->GetState(), KUiRollingWheel::kSlowing);
    UiWindowClose(UiWindowId::KUiRollingWheel, true);
    EXPECT_EQ(KUiRollingWheel::Existing(), nullptr);
    EXPECT_FALSE(ModeHeld());
    EXPECT_EQ(world.answers, 0);
}

}  // namespace
