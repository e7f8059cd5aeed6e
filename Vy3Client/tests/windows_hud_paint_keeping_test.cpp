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

// --- the controls -------------------------------------------------------------------

struct ControlScene {
    // The controls are members of the scene rather than heap windows, so the window root refers to
    // the panel only from this constructor until the destructor detaches it. Both sprites are
    // given to the shell before the layout is applied, because the Image lines of the scheme name
    // them.
    ControlScene(UiHarness& ui, UiRecordingShell& shell) : ui(ui) {
        shell.AddImage("\\spr\\btn.spr", 60, 20, 3);
        shell.AddImage("\\spr\\bar.spr", 60, 8);
        // This colour is a static of KWndColor and outlives the scene. It is non-zero while the
        // script hovers the controls, and the destructor sets it to 0 so that later tests do not
        // start with it.
        KWndColor::MouseOverColor = 0x10203040;
        for (KWndWindow* c : std::initializer_list<KWndWindow*>{&valued, &labeled, &edit, &box})
            panel.AppendChild(c);
        WndRoot_AddWindow(&panel, 1);
        // Each pair ties a window to its section, and the script uses the same names to aim the
        // mouse. Valued_Image and Valued_Text have no pair of their own: they describe the bar and
        // the text inside the Valued button.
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
        // The panel is about to be destroyed with the scene, so it has to leave the window root
        // first; otherwise the root would keep a pointer to a dead window. This runs in the
        // destructor body, while the four child controls still exist.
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
    // A step is a name, an action and an optional flag. The flag true demands that the frame was
    // repeated from what was kept, so it belongs only on steps that leave the picture alone. A
    // quiet step after a change checks that the changed frame was itself kept, and not just the
    // one before it. The steps build on each other: "label released" needs the press before it.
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
    // The text is built in two strings because the ButtonN keys must stand directly under [Main],
    // while each button also needs sections of its own. The loop fills both at once, and the
    // sections are appended only when the key list is complete.
    std::string text = "[Main]\nLeft=0\nTop=500\nWidth=800\nHeight=40\n";
    std::string sections;
    int n = 0;
    for (const char* name : g_GameToolBarClasses) {
        const std::string section = name;
        // The class name serves as the key's value, as the section name and as ClassType, so the
        // scene can later look a button up with the same string.
        text += "Button" + std::to_string(n) + "=" + section + "\n";
        // Buttons are 26 wide and stand 28 apart, which leaves a gap of 2 pixels: n = 0 gives
        // Left=0, n = 1 gives Left=28 and n = 2 gives Left=56.
        sections += "[" + section + "]\nClassType=" + section + "\nLeft=" + std::to_string(n * 28) +
                    "\nTop=10\nWidth=26\nHeight=20\nImage=\\spr\\tool.spr\nLabel=.\n[" + section +
                    "_Image]\nImage=\\spr\\bar.spr\nWidth=26\nHeight=6\n";
        ++n;
    }
    return text + sections + "[Status]\nMaleImage=\\spr\\male.spr\nFemaleImage=\\spr\\female.spr\n";
}

struct ToolsScene {
    // Order matters here: the button classes are registered and the scheme is written before the
    // window opens, since the scheme names those classes in its ClassType lines. The vitals are
    // also set first, so the first frame is already painted with 50 of 100 life.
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
        // EXPECT_NE records a failure but does not leave the constructor, so a bar that did not
        // open must be skipped here. The names given to the buttons are what let the script say
        // "Player_Items".
        if (bar)
            for (const char* name : g_GameToolBarClasses) ui.Name(bar->GetButton(name), name);
    }
    // A destructor body runs before the members are destroyed, so the bar is closed while the
    // world and the recording windows are still there.
    ~ToolsScene() { KUiToolsControlBar::CloseWindow(true); }
    UiHarness& ui;
    HudWorldShell world;
    // The member exists for its initialiser: the comma expression runs the registration and then
    // yields true. Members are initialised in the order they are declared, so this happens after
    // the world is built and before the recording window set, and all of it before the constructor
    // body opens the bar. Moving the line would change that order.
    const bool listed = (UiRegisterListedWindows(), true);
    RecordingWindowSet windows{{"KUiStatus", "KUiItem", "KUiSysMsgCentre"}};
    KUiToolsControlBar* bar = nullptr;
};

TEST(HudPaintKeeping, ToolsBarLooksTheSameKeptAsPainted) {
    using S = ToolsScene;
    // The life, mana, motion and status steps only write to the world and call nothing on the bar.
    // The bar must therefore notice by itself that the values differ from those it last painted; a
    // kept frame repeated after "life" would still show 50 instead of 20 and differ from the whole
    // paint.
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
        // Icons are counted from 1, so the section MsgIcon_1 gets Left=0 and MsgIcon_6 gets
        // Left=140. The last icon ends at 164, inside the width of 200, and the row ends at 16 +
        // 24 = 40, the height of the window.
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
        // The loop ends as soon as no message is in flight. The bound of 200 rounds of 20 ms, 4
        // seconds in all, keeps a flight that never lands from hanging the test. Each round moves
        // the clock first and then walks a frame, so that the walk sees the new time.
        for (int i = 0; i < 200 && s.centre && s.centre->FlightCount() > 0; ++i) {
            s.ui.Advance(20);
            s.ui.FrameWalk();
        }
    };
    // The window covers 500 to 700 across and 400 to 440 down, so (510, 405) lies on the still
    // empty text row and (790, 100) is well outside. The steps from the message's arrival to its
    // clearing carry no flag, and the last quiet step checks that the window comes to rest again.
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
        // The list holds at most 5 messages here, few enough for the script to pass the limit in a
        // handful of steps.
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
        // The operation takes its arguments as integers, so the text travels as an address and a
        // length. The address is good only for the duration of this call, because the caller's
        // string is usually a temporary.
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
             // Together with "first line" these four fill the list to its MaxMsgCount of 5, so the
             // next step adds the sixth message and goes over the limit.
             for (int i = 0; i < 4; ++i) s.Add("line " + std::to_string(i));
         }},
        {"beyond its capacity", [](S& s) { s.Add("the newest"); }},
        {"quiet", [](S&) {}, true},
        {"scrolled up", [](S& s) { s.ui.Click("BtnUp"); }},
        {"quiet", [](S&) {}, true},
        {"hovered", [](S& s) { s.ui.MouseMove("BtnSize"); }},
        {"quiet", [](S&) {}, true},
        {"the mouse rests: its hover repeats", [](S& s) {
             // The hover message comes again for the point where the mouse already rests, with no
             // button down. It changes nothing on the screen, so the step is flagged: a repeated
             // hover must not cost a new paint.
             auto [x, y] = s.ui.Centre("BtnSize");
             s.ui.Send(WM_MOUSEHOVER, 0, MAKE_POS_LPARAM(x, y));
         }, true},
        {"down on the up arrow", [](S& s) { s.ui.LButtonDown("BtnUp"); }},
        {"held there: the pad scrolls on", [](S& s) {
             // This is the same message as in the resting step, but with MK_LBUTTON set and over
             // an arrow that has SendHoldMsg=1. Holding may move the list, so the frame is not
             // required to be a repeat.
             auto [x, y] = s.ui.Centre("BtnUp");
             s.ui.Send(WM_MOUSEHOVER, MK_LBUTTON, MAKE_POS_LPARAM(x, y));
         }},
        {"released", [](S& s) { s.ui.LButtonUp("BtnUp"); }},
        {"folded", [](S& s) { s.ui.Click("BtnHide"); }},
        {"quiet", [](S&) {}, true},
    };
    ExpectKeptFramesAreWhole(script);
}

}  // namespace
