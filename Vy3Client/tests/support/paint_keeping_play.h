// Plays a paint-keeping script twice, painted with keeping and painted
// whole, through the windows' own operations: every frame must be the same
// call for call, and the frames in which nothing changed must have been
// repeated rather than painted.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/ui_frame_shell.h"
#include "support/ui_harness.h"
#include "ui/KWndRoot.h"
#include "ui/KWndWindow.h"

namespace paintkeeping {

template <class Scene>
struct Step {
    const char* name;
    std::function<void(Scene&)> change;
    bool quiet = false;  // nothing changed: something must be repeated
};

// Plays the script on a fresh scene (made with the harness and the shell
// that paints, which knows the scene's images); each frame's calls, and in *quietRepeats
// how many windows were repeated in the quiet frames.
template <class Scene>
std::vector<std::vector<std::string>> Play(const std::vector<Step<Scene>>& script, bool keeping,
                                           uint64_t* quietRepeats) {
    UiHarness ui;
    FrameShell shell;
    g_UiServices.represent = &shell;
    KWndWindow::SetPaintKeeping(keeping);
    {
        Scene scene(ui, shell);
        for (const auto& step : script) {
            step.change(scene);
            ui.FrameWalk();
            const uint64_t before = KWndWindow::RepeatedCount();
            shell.BeginFrame(0, 0);
            WndRoot_Paint();
            shell.EndFrame();
            if (step.quiet && quietRepeats) *quietRepeats += KWndWindow::RepeatedCount() - before;
            ui.Advance(20);
        }
    }
    KWndWindow::SetPaintKeeping(true);
    g_UiServices.represent = &ui.shell;
    return shell.frames;
}

template <class Scene>
void ExpectKeptFramesAreWhole(const std::vector<Step<Scene>>& script) {
    const auto whole = Play(script, false, nullptr);
    uint64_t repeated = 0;
    const auto kept = Play(script, true, &repeated);
    ASSERT_EQ(kept.size(), whole.size());
    for (size_t i = 0; i < whole.size(); ++i)
        EXPECT_EQ(kept[i], whole[i]) << "frame " << i << " (" << script[i].name << ")";
    EXPECT_GT(repeated, 0u) << "nothing was repeated in the quiet frames";
}


}  // namespace paintkeeping
