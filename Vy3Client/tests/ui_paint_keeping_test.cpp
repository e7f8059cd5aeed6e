// Paint keeping: windows that did not change since the last frame are not
// painted again (the presentation repeats their calls).  The same scripted
// changes give the same frames, call for call, with keeping on and off, and
// every kind of change (text, colour, frame, position, visibility, order,
// hover, a check) is painted in the frame after it.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "support/ui_frame_shell.h"
#include "support/ui_harness.h"
#include "ui/KWndButton.h"
#include "ui/KWndImage.h"
#include "ui/KWndText.h"

namespace {

// A panel with a picture, a label and a button, and a loose picture; the
// script changes one thing in some frames.
struct Scene {
    explicit Scene(UiHarness& ui) : ui(ui) {
        ui.shell.AddImage("\\spr\\pic.spr", 30, 20, 4);
        ui.shell.AddImage("\\spr\\btn.spr", 40, 20, 6, 50);
        panel.AppendChild(&pic);
        panel.AppendChild(&label);
        panel.AppendChild(&button);
        WndRoot_AddWindow(&panel, 1);
        WndRoot_AddWindow(&loose, 1);
        EXPECT_TRUE(ui.Layout("[Panel]\nLeft=20\nTop=30\nWidth=300\nHeight=200\n"
                              "[Pic]\nLeft=5\nTop=5\nImage=\\spr\\pic.spr\nAnimation=1\n"
                              "[Label]\nLeft=5\nTop=40\nWidth=120\nHeight=14\nColor=255,255,0\n"
                              "[Button]\nLeft=10\nTop=80\nImage=\\spr\\btn.spr\nOver=1\nCheckBox=1\n"
                              "[Loose]\nLeft=400\nTop=10\nImage=\\spr\\pic.spr\n",
                              {{&panel, "Panel"}, {&pic, "Pic"}, {&label, "Label"}, {&button, "Button"},
                               {&loose, "Loose"}}));
        label.SetText("first words");
    }
    ~Scene() {
        panel.Detach();
        loose.Detach();
    }
    UiHarness& ui;
    KWndWindow panel;
    KWndImage pic;
    KWndText80 label;
    KWndButton button;
    KWndImage loose;
};

// The changes before each frame (none: the frame is like the last).
const std::vector<std::pair<const char*, std::function<void(Scene&)>>>& Script() {
    static const std::vector<std::pair<const char*, std::function<void(Scene&)>>> script = {
        {"first", [](Scene&) {}},
        {"unchanged", [](Scene&) {}},
        {"text", [](Scene& s) { s.label.SetText("other words"); }},
        {"unchanged", [](Scene&) {}},
        {"text colour", [](Scene& s) { s.label.SetTextColor(0x00FF00); }},
        {"picture frame", [](Scene& s) { s.pic.SetFrame(2); }},
        {"unchanged", [](Scene&) {}},
        {"panel moved", [](Scene& s) { s.panel.SetPosition(60, 70); }},
        {"child moved", [](Scene& s) { s.pic.SetPosition(9, 7); }},
        {"loose moved", [](Scene& s) { s.loose.SetPosition(380, 12); }},
        {"child hidden", [](Scene& s) { s.pic.Hide(); }},
        {"unchanged", [](Scene&) {}},
        {"child shown", [](Scene& s) { s.pic.Show(); }},
        {"panel hidden", [](Scene& s) { s.panel.Hide(); }},
        {"panel shown", [](Scene& s) { s.panel.Show(); }},
        {"order", [](Scene& s) { s.panel.BringToTop(); }},
        {"hover", [](Scene& s) { s.ui.MouseMove("Button"); }},
        {"hover stays", [](Scene& s) { s.ui.Advance(60); }},
        {"unhover", [](Scene& s) { s.ui.MouseMove(600, 500); }},
        {"checked", [](Scene& s) { s.button.CheckButton(true); }},
        {"disabled", [](Scene& s) { s.button.Enable(0); }},
        {"unchanged", [](Scene&) {}},
        {"buffer written", [](Scene& s) { std::memcpy(const_cast<char*>(s.label.GetTextPtr()), "OTHER", 5); }},
        {"unchanged", [](Scene&) {}},
        {"time passes", [](Scene& s) { s.ui.Advance(700); }},
        {"animation started", [](Scene& s) {
             s.pic.PlayAnimation(0, 100, 0, 3);
             s.ui.Advance(150);
         }},
        {"animating", [](Scene& s) { s.ui.Advance(100); }},
        {"animation ended", [](Scene& s) { s.ui.Advance(400); }},
        {"unchanged", [](Scene& s) { s.ui.Advance(400); }},
    };
    return script;
}

// Plays the script; each frame's calls.
std::vector<std::vector<std::string>> Play(bool keeping, int* repeatedCalls) {
    UiHarness ui;
    FrameShell shell;
    g_UiServices.represent = &shell;
    KWndWindow::SetPaintKeeping(keeping);
    {
        Scene scene(ui);
        for (const auto& step : Script()) {
            step.second(scene);
            shell.BeginFrame(0, 0);
            WndRoot_Paint();
            shell.EndFrame();
        }
    }
    KWndWindow::SetPaintKeeping(true);
    g_UiServices.represent = &ui.shell;
    if (repeatedCalls) *repeatedCalls = shell.repeatedCalls;
    return shell.frames;
}

TEST(PaintKeeping, ScriptedChangesGiveTheSameFramesWithAndWithoutKeeping) {
    const auto whole = Play(false, nullptr);
    int repeated = 0;
    const auto kept = Play(true, &repeated);
    ASSERT_EQ(kept.size(), Script().size());
    for (size_t i = 0; i < whole.size(); ++i) {
        EXPECT_FALSE(whole[i].empty()) << i;
        EXPECT_EQ(kept[i], whole[i]) << "frame " << i << " (" << Script()[i].first << ")";
    }
    // The unchanged frames were repeated, not painted.
    EXPECT_GT(repeated, 0);
}

TEST(PaintKeeping, AnUnchangedPanelIsRepeatedWholeAndAChangeRepaintsIt) {
    UiHarness ui;
    FrameShell shell;
    g_UiServices.represent = &shell;
    {
        Scene scene(ui);
        auto frame = [&] {
            shell.BeginFrame(0, 0);
            WndRoot_Paint();
            shell.EndFrame();
        };
        frame();
        const uint64_t before = KWndWindow::RepeatedCount();
        frame();
        // The panel with its three children, and the loose picture: two
        // repeats.
        EXPECT_EQ(KWndWindow::RepeatedCount() - before, 2u);
        EXPECT_EQ(shell.frames[1], shell.frames[0]);
        scene.label.SetText("changed");
        const uint64_t again = KWndWindow::RepeatedCount();
        frame();
        // The panel is painted (its label changed); its picture and button
        // are repeated alone, the loose picture too.
        EXPECT_EQ(KWndWindow::RepeatedCount() - again, 3u);
        EXPECT_NE(shell.frames[2], shell.frames[1]);
    }
    g_UiServices.represent = &ui.shell;
}

// A window whose paint draws from elsewhere is painted every frame.
TEST(PaintKeeping, WindowsOfOtherKindsArePaintedEveryFrame) {
    struct Clock : KWndImage {
        void PaintWindow() override {
            ++paints;
            KWndImage::PaintWindow();
        }
        int paints = 0;
    };
    UiHarness ui;
    FrameShell shell;
    g_UiServices.represent = &shell;
    {
        ui.shell.AddImage("\\spr\\pic.spr", 30, 20, 4);
        KWndWindow panel;
        Clock clock;
        panel.AppendChild(&clock);
        WndRoot_AddWindow(&panel, 1);
        ASSERT_TRUE(ui.Layout("[P]\nWidth=100\nHeight=100\n[C]\nImage=\\spr\\pic.spr\n", {{&panel, "P"}, {&clock, "C"}}));
        for (int i = 0; i < 3; ++i) {
            shell.BeginFrame(0, 0);
            WndRoot_Paint();
            shell.EndFrame();
        }
        EXPECT_EQ(clock.paints, 3);
        panel.Detach();
    }
    g_UiServices.represent = &ui.shell;
}

}  // namespace
