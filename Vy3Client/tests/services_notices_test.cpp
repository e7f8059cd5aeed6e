// The program's notices: the engine's message boxes, reported from any
// thread, shown in the game's own box while the interface runs.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/KDebug.h"
#include "platform/MessageBox.h"
#include "services/UiLifeCycle.h"
#include "services/UiNotices.h"
#include "services/UiWindowRegistry.h"
#include "support/ui_harness.h"
#include "ui/KWndLabeledButton.h"
#include "windows/dialogs/KUiMsgBox.h"

namespace {

struct BoxFixture {
    UiHarness ui;
    BoxFixture() {
        ui.WriteFile("\\ui\\001a\\Information.ini",
                     "[Main]\nLeft=100\nTop=100\nWidth=300\nHeight=120\n[Info]\nWidth=280\nHeight=60\n"
                     "[FirstBtn]\nLeft=10\nTop=90\nWidth=60\nHeight=20\n[SecondBtn]\nLeft=120\nTop=90\nWidth=60\n"
                     "Height=20\n[ThirdBtn]\nLeft=230\nTop=90\nWidth=60\nHeight=20\n");
        UiRegisterListedWindows();
        plat::null::TakeMessageBoxes();
    }
    ~BoxFixture() {
        UiTakeNotices(false);
        KUiInformation::CloseWindow(true);
        plat::null::TakeMessageBoxes();
    }
};

}  // namespace

// The engine's message boxes (a music file it cannot decode, reported from
// whatever thread) come up in the game's own box one at a time as it is
// free, each text once, never the system's box, which would hold the main
// loop; once the interface ends, what still waits goes to the error stream.
TEST(Notices, TheEnginesBoxesShowInTheGamesBoxOneAtATime) {
    BoxFixture f;
    UiInit();  // the interface starts: the engine's boxes come to it
    // A music file that fails every frame is told once.
    for (int frame = 0; frame < 3; ++frame) g_MessageBox("KMp3Music: mp3 decode head fail");
    std::thread([] { g_MessageBox("from the loader"); }).join();
    auto shownText = [] {
        KUiInformation* box = KUiInformation::GetIfVisible();
        return box ? std::string(box->GetText()) : std::string("(none)");
    };
    std::vector<std::string> shown;
    for (int pulse = 0; pulse < 2; ++pulse) {
        UiPulse();
        shown.push_back(shownText());
        UiPulse();  // the box is busy: the next waits
        EXPECT_EQ(shownText(), shown.back());
        KUiInformation* box = KUiInformation::GetIfVisible();
        ASSERT_NE(box, nullptr);
        f.ui.NameControls(*box);
        char label[16] = {};
        static_cast<KWndLabeledButton*>(f.ui.Find("FirstBtn"))->GetLabel(label, sizeof(label));
        EXPECT_STREQ(label, "\xA7\xE3ng");
        EXPECT_FALSE(f.ui.Find("SecondBtn")->IsVisible());
        f.ui.Click("FirstBtn");
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"KMp3Music: mp3 decode head fail", "from the loader"}));
    UiPulse();
    EXPECT_EQ(shownText(), "(none)");
    EXPECT_TRUE(plat::null::TakeMessageBoxes().empty());
    // Behind a question a notice waits, and does not take its place.
    ASSERT_TRUE(AskQuitInGame("Quit?", "C\xe3", "Kh\xabng"));
    g_MessageBox("later");
    UiPulse();
    EXPECT_EQ(shownText(), "Quit?");
    // The interface ends: what waits goes to the error stream, no box on the
    // way out, and the system's box shows again.
    testing::internal::CaptureStderr();
    UiExit();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "later\n");
    g_MessageBox("after");
    EXPECT_EQ(plat::null::TakeMessageBoxes(), (std::vector<std::string>{"after"}));
}

