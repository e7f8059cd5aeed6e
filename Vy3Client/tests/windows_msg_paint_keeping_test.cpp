// Paint keeping of the news bar, the chat history and a window that slides,
// each played with keeping and painted whole (every frame the same call for
// call, the quiet frames repeated); and what makes every window paint again.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "services/KUiSysMsg.h"
#include "services/UiWindowRegistry.h"
#include "support/hud_world_shell.h"
#include "support/services_recording_windows.h"
#include "support/paint_keeping_play.h"
#include "support/ui_frame_shell.h"
#include "support/ui_harness.h"
#include "ui/KWndClassRegistry.h"
#include "ui/KWndEdit.h"
#include "ui/KWndImage.h"
#include "ui/KWndImageTextButton.h"
#include "ui/KWndLabeledButton.h"
#include "ui/KWndText.h"
#include "ui/widgets/KWndMessageList.h"
#include "ui/widgets/KWndObjectBox.h"
#include "ui/widgets/KWndScrollPanel.h"
#include "windows/dialogs/KUiSysMsgCentre.h"
#include "windows/hud/KSysMsgCentrePad.h"
#include "windows/hud/KUiToolBarButtons.h"
#include "windows/hud/KUiToolsControlBar.h"
#include "windows/news/KUiNewsMessage.h"

namespace {

using paintkeeping::ExpectKeptFramesAreWhole;
using paintkeeping::Step;

// --- the news bar -------------------------------------------------------------------------

struct NewsScene {
    NewsScene(UiHarness& ui, UiRecordingShell&) : ui(ui) {
        UiRegisterListedWindows();
        ui.WriteScheme<KUiNewsMessage>(
            "[Main]\nLeft=100\nTop=10\nWidth=200\nHeight=20\nIndentH=10\nIndentV=2\nFont=9\n"
            "TextColor=255,255,0\nScrollInterval=20\nShowInterval=100\n");
        bar = ui.Open<KUiNewsMessage>();
        EXPECT_NE(bar, nullptr);
    }
    ~NewsScene() { KUiNewsMessage::CloseWindow(true); }
    void Add(const std::string& text) {
        KNewsMessageRecord r{};
        r.nKind = NEWS_PLAIN;
        std::memcpy(r.szText, text.data(), text.size());
        r.nLength = static_cast<int32_t>(text.size());
        UiWindowCall(UIOP(KUiNewsMessage, AddTimedMessage), reinterpret_cast<intptr_t>(&r), 0);
    }
    UiHarness& ui;
    KUiNewsMessage* bar = nullptr;
};

TEST(HudPaintKeeping, NewsBarLooksTheSameKeptAsPainted) {
    using S = NewsScene;
    std::vector<Step<S>> script = {
        {"first", [](S&) {}},
        {"quiet", [](S&) {}, true},
        {"a line", [](S& s) { s.Add("news"); }},
    };
    // The line runs across the bar three times, then the bar is empty.
    for (int i = 0; i < 400; ++i) script.push_back({"running", [](S& s) { s.ui.Advance(20); }});
    script.push_back({"quiet", [](S& s) { EXPECT_FALSE(s.bar && s.bar->HasCurrent()); }, true});
    ExpectKeptFramesAreWhole(script);
}

// --- the chat history: a message list scrolled by a panel ------------------------------

struct HistoryScene {
    HistoryScene(UiHarness& ui, UiRecordingShell&) : ui(ui) {
        EXPECT_TRUE(ui.Layout("[Panel]\nLeft=0\nTop=300\nWidth=400\nHeight=60\nHScorllBar=1\nBottomToTop=1\n"
                              "OneChild=1\n[List]\nLeft=0\nTop=60\nWidth=380\nHeight=0\nFont=12\n",
                              {{&panel, "Panel"}, {&list, "List"}}));
        panel.AppendContentChild(&list);
        WndRoot_AddWindow(&panel, 1);
    }
    ~HistoryScene() { panel.Detach(); }
    void Add(const char* name, const char* text) {
        list.BeginMessage();
        list.AppendText(text, -1, 0, 0, 0, 1);
        list.CommitMessage(name);
        list.TrimMessages();
        panel.ScrollToEnd();
    }
    UiHarness& ui;
    KWndScrollPanel panel;
    KWndMessageList list;
};

TEST(HudPaintKeeping, ChatHistoryLooksTheSameKeptAsPainted) {
    using S = HistoryScene;
    const std::vector<Step<S>> script = {
        {"first", [](S&) {}},
        {"quiet", [](S&) {}, true},
        {"a message", [](S& s) { s.Add("Ann:", "hello there"); }},
        {"quiet", [](S&) {}, true},
        {"more messages", [](S& s) {
             for (int i = 0; i < 6; ++i) s.Add("Bob:", "a longer line that takes some room in the history");
         }},
        {"quiet", [](S&) {}, true},
        {"scrolled back", [](S& s) { s.panel.SetScrollPercent(0); }},
        {"quiet", [](S&) {}, true},
        {"a full history", [](S& s) {
             for (int i = 0; i < KWndMessageList::kMaxMessages; ++i) s.Add("Cid:", ("old " + std::to_string(i % 10)).c_str());
         }},
        {"quiet", [](S&) {}, true},
        // The oldest goes as the newest comes.
        {"one in, one out", [](S& s) { s.Add("Dan:", "new 1"); }},
        {"quiet", [](S&) {}, true},
        {"cleared", [](S& s) {
             s.list.Clear();
             s.panel.ScrollToEnd();
         }},
        {"the same message again", [](S& s) { s.Add("Ann:", "hello there"); }},
        {"quiet", [](S&) {}, true},
    };
    ExpectKeptFramesAreWhole(script);
}

// --- a window that slides in when shown and out when hidden (the login screens) ------

struct SlideScene {
    SlideScene(UiHarness& ui, UiRecordingShell& shell) : ui(ui) {
        shell.AddImage("\\spr\\box.spr", 100, 60);
        window.AppendChild(&label);
        WndRoot_AddWindow(&window, 1);
        EXPECT_TRUE(ui.Layout("[Box]\nLeft=200\nTop=100\nWidth=100\nHeight=60\nImage=\\spr\\box.spr\n"
                              "StartPos=200,-60\nEndPos=200,600\n[Label]\nLeft=10\nTop=10\nWidth=80\nHeight=14\n",
                              {{&window, "Box"}, {&label, "Label"}}));
        label.SetText("welcome");
    }
    ~SlideScene() { window.Detach(); }
    UiHarness& ui;
    KWndShowAnimate window;
    KWndText32 label;
};

TEST(HudPaintKeeping, SlidingWindowLooksTheSameKeptAsPainted) {
    using S = SlideScene;
    std::vector<Step<S>> script = {{"first", [](S& s) { s.window.Show(); }}};
    for (int i = 0; i < 30; ++i) script.push_back({"sliding in", [](S&) {}});
    script.push_back({"quiet", [](S& s) { EXPECT_FALSE(s.window.IsSliding()); }, true});
    script.push_back({"label", [](S& s) { s.label.SetText("choose a server"); }});
    script.push_back({"quiet", [](S&) {}, true});
    script.push_back({"hidden", [](S& s) { s.window.Hide(); }});
    for (int i = 0; i < 30; ++i) script.push_back({"sliding out", [](S&) {}});
    script.push_back({"gone", [](S& s) { EXPECT_FALSE(s.window.IsVisible()); }});
    ExpectKeptFramesAreWhole(script);
}

// --- what makes every window paint again ------------------------------------------------

// Two pictures side by side, painted through a shell that keeps frames;
// how many windows a frame repeated.
struct TwoPictures : ::testing::Test {
    TwoPictures() {
        g_UiServices.represent = &shell;
        shell.AddImage("\\spr\\pic.spr", 30, 20);
        WndRoot_AddWindow(&left, 1);
        WndRoot_AddWindow(&right, 1);
        EXPECT_TRUE(ui.Layout("[Left]\nImage=\\spr\\pic.spr\n[Right]\nLeft=100\nImage=\\spr\\pic.spr\n",
                              {{&left, "Left"}, {&right, "Right"}}));
    }
    ~TwoPictures() override {
        left.Detach();
        right.Detach();
        g_UiServices.represent = &ui.shell;
    }
    uint64_t RepeatedInFrame() {
        const uint64_t before = KWndWindow::RepeatedCount();
        shell.BeginFrame(0, 0);
        WndRoot_Paint();
        shell.EndFrame();
        return KWndWindow::RepeatedCount() - before;
    }
    UiHarness ui;
    FrameShell shell;
    KWndImage left, right;
};

// The hover repeated while the mouse rests comes at the last mouse point:
// the windows look as after the last move and are repeated; a move, or a
// hover while an object is held on the cursor, paints them again.
TEST_F(TwoPictures, AHoverWhereTheMouseRestsRepaintsNothing) {
    ui.MouseMove(10, 10);
    RepeatedInFrame();
    ASSERT_EQ(RepeatedInFrame(), 2u);
    ui.Send(WM_MOUSEHOVER, 0, MAKE_POS_LPARAM(10, 10));
    EXPECT_EQ(RepeatedInFrame(), 2u) << "hover where the mouse rests";
    ui.MouseMove(11, 10);
    EXPECT_EQ(RepeatedInFrame(), 0u) << "mouse moved";
    RepeatedInFrame();
    KWndObjectCell held{};
    held.nKind = 1;
    held.nIndex = 7;
    WndRoot_StartHoldObject(&held, nullptr);
    RepeatedInFrame();
    ui.Send(WM_MOUSEHOVER, 0, MAKE_POS_LPARAM(11, 10));
    EXPECT_EQ(RepeatedInFrame(), 0u) << "hover with an object held";
    WndRoot_ClearHeldObject();
}

// Hiding a window that is not modal leaves the others as they were; a modal
// one going away changes what the rest draw from (the input it held).
TEST_F(TwoPictures, OnlyAModalWindowGoingAwayRepaintsTheOthers) {
    RepeatedInFrame();
    ASSERT_EQ(RepeatedInFrame(), 2u);
    const struct {
        const char* name;
        bool modal;
        uint64_t repeated;  // in the frame after the right one is hidden
    } cases[] = {{"plain window hidden", false, 1}, {"modal window hidden", true, 0}};
    for (const auto& c : cases) {
        right.Show();
        if (c.modal) WndRoot_SetModal(&right);
        RepeatedInFrame();
        RepeatedInFrame();
        right.Hide();
        WndRoot_RemoveModal(&right);
        EXPECT_EQ(RepeatedInFrame(), c.repeated) << c.name;
    }
}

}  // namespace
