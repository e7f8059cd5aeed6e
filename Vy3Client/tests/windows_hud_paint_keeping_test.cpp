// Paint keeping of the heads-up windows and of the controls they are made
// of: each scene is played twice, painted with keeping and painted whole,
// through the windows' own operations (new values from the world library,
// new texts, hover, press, focus, messages); every frame must be the same
// call for call, and the frames in which nothing changed must have been
// repeated rather than painted.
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

// --- the controls -------------------------------------------------------------------

struct ControlScene {
    ControlScene(UiHarness& ui, UiRecordingShell& shell) : ui(ui) {
        shell.AddImage("\\spr\\btn.spr", 60, 20, 3);
        shell.AddImage("\\spr\\bar.spr", 60, 8);
        KWndColor::MouseOverColor = 0x10203040;
        for (KWndWindow* c : std::initializer_list<KWndWindow*>{&valued, &labeled, &edit, &box})
            panel.AppendChild(c);
        WndRoot_AddWindow(&panel, 1);
        EXPECT_TRUE(ui.Layout("[Panel]\nWidth=400\nHeight=300\n"
                              "[Valued]\nLeft=10\nTop=10\nWidth=60\nHeight=20\nImage=\\spr\\btn.spr\n"
                              "[Valued_Image]\nLeft=0\nTop=12\nWidth=60\nHeight=8\nImage=\\spr\\bar.spr\n"
                              "[Valued_Text]\nLeft=0\nTop=0\nWidth=60\nHeight=12\n"
                              "[Labeled]\nLeft=10\nTop=40\nWidth=80\nHeight=20\nImage=\\spr\\btn.spr\n"
                              "Label=go\nColor=255,255,255\nOverColor=255,0,0\nDownColor=0,255,0\n"
                              "[Edit]\nLeft=10\nTop=70\nWidth=120\nHeight=14\nColor=255,255,0\n"
                              "[Box]\nLeft=10\nTop=100\nWidth=30\nHeight=30\n",
                              {{&panel, "Panel"}, {&valued, "Valued"}, {&labeled, "Labeled"}, {&edit, "Edit"},
                               {&box, "Box"}}));
    }
    ~ControlScene() {
        KWndColor::MouseOverColor = 0;
        panel.Detach();
    }
    UiHarness& ui;
    KWndWindow panel;
    KWndImageTextButton valued;
    KWndLabeledButton labeled;
    KWndEditBuf<32> edit;
    KWndObjectBox box;
};

TEST(HudPaintKeeping, ControlsLookTheSameKeptAsPainted) {
    using S = ControlScene;
    const std::vector<Step<S>> script = {
        {"first", [](S&) {}},
        {"quiet", [](S&) {}, true},
        {"bar value", [](S& s) { s.valued.SetPartValue(3, 10); }},
        {"quiet", [](S&) {}, true},
        {"bar text", [](S& s) { s.valued.SetFractionText(3, 10, '/'); }},
        {"label", [](S& s) { s.labeled.SetLabel("stop"); }},
        {"label colour", [](S& s) { s.labeled.SetLabelColor(0x0000FF); }},
        {"quiet", [](S&) {}, true},
        {"label hovered", [](S& s) { s.ui.MouseMove("Labeled"); }},
        {"label pressed", [](S& s) { s.ui.LButtonDown("Labeled"); }},
        {"label released", [](S& s) { s.ui.LButtonUp("Labeled"); }},
        {"box hovered", [](S& s) { s.ui.MouseMove("Box"); }},
        {"quiet", [](S&) {}, true},
        {"box left", [](S& s) { s.ui.MouseMove(390, 290); }},
        {"edit text", [](S& s) { s.edit.SetText("typed"); }},
        {"quiet", [](S&) {}, true},
        {"edit focused", [](S& s) { s.ui.Click("Edit"); }},
        {"caret blinks", [](S& s) { s.ui.Advance(200); }},
        {"caret blinks on", [](S& s) { s.ui.Advance(200); }},
        {"edit typed", [](S& s) { s.edit.InsertString("x", 1); }},
        {"edit left", [](S& s) { s.ui.Click(300, 250); }},
        {"quiet", [](S&) {}, true},
    };
    ExpectKeptFramesAreWhole(script);
}

// --- the tools bar and its buttons, fed by the world library -------------------------

std::string ToolsScheme() {
    std::string text = "[Main]\nLeft=0\nTop=500\nWidth=800\nHeight=40\n";
    std::string sections;
    int n = 0;
    for (const char* name : g_GameToolBarClasses) {
        const std::string section = name;
        text += "Button" + std::to_string(n) + "=" + section + "\n";
        sections += "[" + section + "]\nClassType=" + section + "\nLeft=" + std::to_string(n * 28) +
                    "\nTop=10\nWidth=26\nHeight=20\nImage=\\spr\\tool.spr\nLabel=.\n[" + section +
                    "_Image]\nImage=\\spr\\bar.spr\nWidth=26\nHeight=6\n";
        ++n;
    }
    return text + sections + "[Status]\nMaleImage=\\spr\\male.spr\nFemaleImage=\\spr\\female.spr\n";
}

struct ToolsScene {
    ToolsScene(UiHarness& ui, UiRecordingShell& shell) : ui(ui) {
        WndRoot_SetScreenSize(800, 600);
        RegisterToolBarButtonClasses();
        for (const char* image : {"\\spr\\tool.spr", "\\spr\\male.spr", "\\spr\\female.spr"})
            shell.AddImage(image, 26, 20, 3);
        shell.AddImage("\\spr\\bar.spr", 26, 6);
        world.vitals.nLife = 50;
        world.vitals.nMaxLife = 100;
        ui.WriteScheme<KUiToolsControlBar>(ToolsScheme());
        bar = ui.Open<KUiToolsControlBar>();
        EXPECT_NE(bar, nullptr);
        if (bar)
            for (const char* name : g_GameToolBarClasses) ui.Name(bar->GetButton(name), name);
    }
    ~ToolsScene() { KUiToolsControlBar::CloseWindow(true); }
    UiHarness& ui;
    HudWorldShell world;
    const bool listed = (UiRegisterListedWindows(), true);
    RecordingWindowSet windows{{"KUiStatus", "KUiItem", "KUiSysMsgCentre"}};
    KUiToolsControlBar* bar = nullptr;
};

TEST(HudPaintKeeping, ToolsBarLooksTheSameKeptAsPainted) {
    using S = ToolsScene;
    const std::vector<Step<S>> script = {
        {"first", [](S&) {}},
        {"quiet", [](S&) {}, true},
        {"life", [](S& s) { s.world.vitals.nLife = 20; }},
        {"quiet", [](S&) {}, true},
        {"mana", [](S& s) {
             s.world.vitals.nMana = 7;
             s.world.vitals.nMaxMana = 9;
         }},
        {"sitting", [](S& s) { s.world.vitals.byMotion = ROLE_MOTION_SIT; }},
        {"quiet", [](S&) {}, true},
        {"status picture", [](S& s) { s.world.male = 1; }},
        {"hover", [](S& s) { s.ui.MouseMove("Player_Items"); }},
        {"press", [](S& s) { s.ui.LButtonDown("Player_Items"); }},
        {"release elsewhere", [](S& s) { s.ui.LButtonUp(790, 100); }},
        {"away", [](S& s) { s.ui.MouseMove(790, 100); }},
        {"quiet", [](S&) {}, true},
    };
    ExpectKeptFramesAreWhole(script);
}

// --- the system message centre ---------------------------------------------------------

struct SysMsgScene {
    SysMsgScene(UiHarness& ui, UiRecordingShell& shell) : ui(ui) {
        std::string scheme = "[Main]\nLeft=500\nTop=400\nWidth=200\nHeight=40\n"
                             "[MsgText]\nLeft=0\nTop=0\nWidth=200\nHeight=14\n";
        for (int i = 1; i <= 6; ++i) {
            scheme += "[MsgIcon_" + std::to_string(i) + "]\nLeft=" + std::to_string((i - 1) * 28) +
                      "\nTop=16\nWidth=24\nHeight=24\nImage=\\spr\\msg" + std::to_string(i) + ".spr\n";
            shell.AddImage("\\spr\\msg" + std::to_string(i) + ".spr", 24, 24, 4, 100);
        }
        ui.WriteScheme<KUiSysMsgCentre>(scheme);
        centre = ui.Open<KUiSysMsgCentre>();
        EXPECT_NE(centre, nullptr);
    }
    ~SysMsgScene() { KUiSysMsgCentre::CloseWindow(true); }
    UiHarness& ui;
    RecordingWindowSet windows{{"KUiMsgPad"}};
    KUiSysMsgCentre* centre = nullptr;
};

TEST(HudPaintKeeping, SystemMessageCentreLooksTheSameKeptAsPainted) {
    using S = SysMsgScene;
    auto land = [](S& s) {
        for (int i = 0; i < 200 && s.centre && s.centre->FlightCount() > 0; ++i) {
            s.ui.Advance(20);
            s.ui.FrameWalk();
        }
    };
    const std::vector<Step<S>> script = {
        {"first", [](S&) {}},
        {"quiet", [](S&) {}, true},
        {"hovered empty", [](S& s) { s.ui.MouseMove(510, 405); }},
        {"quiet", [](S&) {}, true},
        {"message flies", [](S&) { UiShowSystemMessage("Up!", 2, SMK_SKILLS); }},
        {"flying", [](S& s) { s.ui.Advance(40); }},
        {"landed", land},
        {"waiting", [](S& s) { s.ui.Advance(100); }},
        {"opened", [](S& s) { s.ui.Click("MsgIcon_2"); }},
        {"cleared", [](S& s) { s.ui.MouseMove(790, 100); }},
        {"quiet", [](S&) {}, true},
    };
    ExpectKeptFramesAreWhole(script);
}

// --- the system message pad --------------------------------------------------------------

struct PadScene {
    PadScene(UiHarness& ui, UiRecordingShell&) : ui(ui) {
        UiRegisterListedWindows();
        ui.WriteScheme<KSysMsgCentrePad>(
            "[Main]\nLeft=10\nTop=300\nWidth=220\nHeight=40\n"
            "[BtnSize]\nLeft=0\nTop=0\nWidth=200\nHeight=8\nFocusColor=10,20,30\nFocusColorAlpha=64\n"
            "[SysListBox]\nLeft=0\nTop=8\nWidth=200\nHeight=39\nFont=12\nMaxMsgCount=5\n"
            "[BtnHide]\nLeft=200\nTop=0\nWidth=20\nHeight=12\n"
            "[BtnUp]\nLeft=200\nTop=14\nWidth=20\nHeight=12\nSendHoldMsg=1\n"
            "[BtnDown]\nLeft=200\nTop=28\nWidth=20\nHeight=12\n");
        pad = ui.Open<KSysMsgCentrePad>();
        EXPECT_NE(pad, nullptr);
    }
    ~PadScene() { KSysMsgCentrePad::CloseWindow(true); }
    void Add(const std::string& line) {
        UiWindowCall(UIOP(KSysMsgCentrePad, AddMessage), reinterpret_cast<intptr_t>(line.c_str()),
                     static_cast<intptr_t>(line.size()));
    }
    UiHarness& ui;
    KSysMsgCentrePad* pad = nullptr;
};

TEST(HudPaintKeeping, SystemMessagePadLooksTheSameKeptAsPainted) {
    using S = PadScene;
    const std::vector<Step<S>> script = {
        {"first", [](S&) {}},
        {"quiet", [](S&) {}, true},
        {"a line", [](S& s) { s.Add("first line"); }},
        {"quiet", [](S&) {}, true},
        {"more lines", [](S& s) {
             for (int i = 0; i < 4; ++i) s.Add("line " + std::to_string(i));
         }},
        {"beyond its capacity", [](S& s) { s.Add("the newest"); }},
        {"quiet", [](S&) {}, true},
        {"scrolled up", [](S& s) { s.ui.Click("BtnUp"); }},
        {"quiet", [](S&) {}, true},
        {"hovered", [](S& s) { s.ui.MouseMove("BtnSize"); }},
        {"quiet", [](S&) {}, true},
        {"the mouse rests: its hover repeats", [](S& s) {
             auto [x, y] = s.ui.Centre("BtnSize");
             s.ui.Send(WM_MOUSEHOVER, 0, MAKE_POS_LPARAM(x, y));
         }, true},
        {"down on the up arrow", [](S& s) { s.ui.LButtonDown("BtnUp"); }},
        {"held there: the pad scrolls on", [](S& s) {
             auto [x, y] = s.ui.Centre("BtnUp");
             s.ui.Send(WM_MOUSEHOVER, MK_LBUTTON, MAKE_POS_LPARAM(x, y));
         }},
        {"released", [](S& s) { s.ui.LButtonUp("BtnUp"); }},
        {"folded", [](S& s) { s.ui.Click("BtnHide"); }},
        {"quiet", [](S&) {}, true},
    };
    ExpectKeptFramesAreWhole(script);
}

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

// The hover repeated while the mouse rests comes at the last mouse point:
// the windows look as after the last move and are repeated; a move, or a
// hover while an object is held on the cursor, paints them again.
TEST(HudPaintKeeping, AHoverWhereTheMouseRestsRepaintsNothing) {
    UiHarness ui;
    FrameShell shell;
    g_UiServices.represent = &shell;
    {
        shell.AddImage("\\spr\\pic.spr", 30, 20);
        KWndImage left, right;
        WndRoot_AddWindow(&left, 1);
        WndRoot_AddWindow(&right, 1);
        ASSERT_TRUE(ui.Layout("[Left]\nImage=\\spr\\pic.spr\n[Right]\nLeft=100\nImage=\\spr\\pic.spr\n",
                              {{&left, "Left"}, {&right, "Right"}}));
        auto repeatedInFrame = [&] {
            const uint64_t before = KWndWindow::RepeatedCount();
            shell.BeginFrame(0, 0);
            WndRoot_Paint();
            shell.EndFrame();
            return KWndWindow::RepeatedCount() - before;
        };
        ui.MouseMove(10, 10);
        repeatedInFrame();
        ASSERT_EQ(repeatedInFrame(), 2u);
        ui.Send(WM_MOUSEHOVER, 0, MAKE_POS_LPARAM(10, 10));
        EXPECT_EQ(repeatedInFrame(), 2u) << "hover where the mouse rests";
        ui.MouseMove(11, 10);
        EXPECT_EQ(repeatedInFrame(), 0u) << "mouse moved";
        repeatedInFrame();
        KWndObjectCell held{};
        held.nKind = 1;
        held.nIndex = 7;
        WndRoot_StartHoldObject(&held, nullptr);
        repeatedInFrame();
        ui.Send(WM_MOUSEHOVER, 0, MAKE_POS_LPARAM(11, 10));
        EXPECT_EQ(repeatedInFrame(), 0u) << "hover with an object held";
        WndRoot_ClearHeldObject();
        left.Detach();
        right.Detach();
    }
    g_UiServices.represent = &ui.shell;
}

// Hiding a window that is not modal leaves the others as they were; a modal
// one going away changes what the rest draw from (the input it held).
TEST(HudPaintKeeping, OnlyAModalWindowGoingAwayRepaintsTheOthers) {
    UiHarness ui;
    FrameShell shell;
    g_UiServices.represent = &shell;
    {
        shell.AddImage("\\spr\\pic.spr", 30, 20);
        KWndImage still, other;
        WndRoot_AddWindow(&still, 1);
        WndRoot_AddWindow(&other, 1);
        ASSERT_TRUE(ui.Layout("[Still]\nImage=\\spr\\pic.spr\n[Other]\nLeft=100\nImage=\\spr\\pic.spr\n",
                              {{&still, "Still"}, {&other, "Other"}}));
        auto repeatedInFrame = [&] {
            const uint64_t before = KWndWindow::RepeatedCount();
            shell.BeginFrame(0, 0);
            WndRoot_Paint();
            shell.EndFrame();
            return KWndWindow::RepeatedCount() - before;
        };
        repeatedInFrame();
        ASSERT_EQ(repeatedInFrame(), 2u);
        const struct {
            const char* name;
            bool modal;
            uint64_t repeated;  // in the frame after `other` is hidden
        } cases[] = {{"plain window hidden", false, 1}, {"modal window hidden", true, 0}};
        for (const auto& c : cases) {
            other.Show();
            if (c.modal) WndRoot_SetModal(&other);
            repeatedInFrame();
            repeatedInFrame();
            other.Hide();
            WndRoot_RemoveModal(&other);
            EXPECT_EQ(repeatedInFrame(), c.repeated) << c.name;
        }
        still.Detach();
        other.Detach();
    }
    g_UiServices.represent = &ui.shell;
}

}  // namespace
