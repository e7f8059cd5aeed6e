// Buttons: push buttons and check boxes, over frames and sounds, disabled
// frames, tips with hot keys, hold notifications, labeled, image-text and
// text-only buttons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ui_harness.h"
#include "ui/KWndButton.h"
#include "ui/KWndImageTextButton.h"
#include "ui/KWndLabeledButton.h"
#include "ui/KWndPureTextBtn.h"

namespace {

// Drives button windows with simulated mouse input and checks what reaches their parent and what
// they draw. The fixture hangs a probe panel on the window root; a test lays a button out in it
// from section text, then sends moves, presses, releases and hovers through the harness. Results
// are read from the panel's message log, the button's frame and state, or the texts the fake shell
// recorded. Tips and sounds go out through the global g_UiServices, so the constructor puts a
// recording tip host and a sound recorder there before anything is laid out.
class FakeTip : public KUiTipHost {
public:
    void Cancel() override {
        owner = nullptr;
        ++cancels;
    }
    void OnWindowGone(KWndWindow* w) override {
        // Only the tip's own window clears it: another window going away must leave the owner,
        // while its own must not leave a pointer to a dead window.
        if (owner == w) owner = nullptr;
    }
    // The null test comes first so that with no tip showing, asking about a null window gives
    // false and not null == null.
    bool IsOwner(KWndWindow* w) override { return owner && owner == w; }
    void ShowText(KWndWindow* o, int, int, const char* t, int len, uint32_t) override {
        owner = o;
        // The text comes with a length, so exactly len bytes are copied and no terminator is
        // relied on.
        text.assign(t, static_cast<size_t>(len));
        ++shows;
    }
    void Step() override {}
    KWndWindow* owner = nullptr;
    std::string text;
    int shows = 0, cancels = 0;
};

// Kept outside the fixture because the sound hook is a lambda without captures. The constructor
// empties it so that no test counts another's sounds.
std::vector<int> g_sounds;

struct ButtonTest : ::testing::Test {
    ButtonTest() : panel(ui.log, "panel") {
        g_sounds.clear();
        g_UiServices.tip = &tip;
        g_UiServices.playUiSound = [](int n) { g_sounds.push_back(n); };
        // Width 40, height 20, six frames of 50 ms each. Frames 0 to 5 exist, which leaves room
        // for the down, over and disabled frames the tests choose.
        ui.shell.AddImage("\\spr\\btn.spr", 40, 20, 6, 50);
        WndRoot_AddWindow(&panel, 1);
        // EXPECT and not ASSERT, because the fatal form returns from the function and cannot be
        // used in a constructor.
        EXPECT_TRUE(ui.Layout("[Panel]\nWidth=400\nHeight=300\n", {{&panel, "Panel"}}));
    }
    // Lays a button out in the panel under the name "B".
    void Place(KWndWindow& b, const std::string& keys) {
        panel.AppendChild(&b);
        // The extra keys land in the same [B] section after the common ones, so callers pass whole
        // lines that each end in a newline.
        EXPECT_TRUE(ui.Layout("[B]\nLeft=10\nTop=10\nImage=\\spr\\btn.spr\n" + keys, {{&b, "B"}}));
    }
    // Must stay declared before panel: members are built in this order and panel's constructor
    // takes ui.log.
    UiHarness ui;
    FakeTip tip;
    UiProbe panel;
};

// Leaving the button only changes its look; it stays the pressed one. Coming back therefore sends
// no second button-down, and the release over it completes a single click.
TEST_F(ButtonTest, PushButtonLeftAndReenteredClicksOnce) {
    KWndButton b;
    Place(b, "");
    ui.MouseMove("B");
    ui.LButtonDown("B");
    EXPECT_EQ(b.GetFrame(), 1);
    EXPECT_EQ(KWndButton::GetPressedButton(), &b);
    ui.MouseMove(300, 200);  // off the button, still held
    EXPECT_EQ(b.GetFrame(), 0);
    ui.MouseMove("B");  // back with the button held
    EXPECT_EQ(b.GetFrame(), 1);
    ui.LButtonUp("B");
    EXPECT_EQ(b.GetFrame(), 0);
    EXPECT_EQ(ui.log.Count("panel", WND_NOTIFY_BUTTON_DOWN), 1);
    EXPECT_EQ(ui.log.Count("panel", WND_NOTIFY_CLICK), 1);
    EXPECT_EQ(KWndButton::GetPressedButton(), nullptr);
}

// A click needs both halves over the button, so a press on it and a release at (300, 200) must
// send none.
TEST_F(ButtonTest, PushButtonReleasedElsewhereDoesNotClick) {
    KWndButton b;
    Place(b, "");
    ui.LButtonDown("B");
    ui.MouseMove(300, 200);
    ui.LButtonUp(300, 200);
    EXPECT_EQ(ui.log.Count("panel", WND_NOTIFY_CLICK), 0);
    EXPECT_EQ(ui.log.Count("panel", WM_LBUTTONUP), 1);  // the release went to the panel itself
    EXPECT_EQ(b.IsButtonChecked(), 0);
}

TEST_F(ButtonTest, CheckBoxClicksOnPressWithItsState) {
    KWndButton b;
    Place(b, "CheckBox=1\nDown=3\n");
    ui.Click("B");
    // The click carries the new state in lParam: 0x200 when the box became checked, 0 when it
    // became unchecked.
    EXPECT_EQ(ui.log.Last("panel", WND_NOTIFY_CLICK)->lParam, 0x200);
    EXPECT_EQ(b.IsButtonChecked(), 1);
    EXPECT_EQ(b.GetFrame(), 3);
    ui.Click("B");
    EXPECT_EQ(ui.log.Last("panel", WND_NOTIFY_CLICK)->lParam, 0);
    EXPECT_EQ(ui.log.Count("panel", WND_NOTIFY_CLICK), 2);
    EXPECT_EQ(ui.log.Count("panel", WND_NOTIFY_BUTTON_DOWN), 0);
    // Two clicks have left the box unchecked, so a state of 1 here can only come from this call.
    b.CheckButton(true);
    EXPECT_EQ(b.IsButtonChecked(), 1);
}

TEST_F(ButtonTest, OverFramesSoundAndNotification) {
    KWndButton b, quiet;
    Place(b, "Over=1\nOverFrame=3\n");
    panel.AppendChild(&quiet);
    ASSERT_TRUE(ui.Layout("[Q]\nLeft=100\nTop=10\nImage=\\spr\\btn.spr\nNoOverSound=1\n", {{&quiet, "Q"}}));
    ui.MouseMove("B");
    EXPECT_EQ(b.GetFrame(), 3);
    EXPECT_EQ(b.IsOver(), 1);
    EXPECT_EQ(g_sounds, std::vector<int>{2});
    EXPECT_EQ(ui.log.Count("panel", WND_NOTIFY_BUTTON_OVER), 1);
    ui.MouseMove("B");  // still over: once only
    EXPECT_EQ(ui.log.Count("panel", WND_NOTIFY_BUTTON_OVER), 1);
    // The over animation plays the frames from the over frame on.
    ui.Paint();
    ui.Advance(50);
    ui.Paint();
    EXPECT_EQ(b.GetFrame(), 4);
    // Two intervals of 50 ms are due and each paint takes one step: 4 goes to 5, then past the
    // last frame to 0, which the over frame lifts to 3.
    ui.Advance(100);
    ui.Paint();
    ui.Paint();
    EXPECT_EQ(b.GetFrame(), 3);  // wrapped, and raised to the over frame
    ui.MouseMove("Q");
    EXPECT_EQ(b.GetFrame(), 0);
    EXPECT_EQ(b.IsOver(), 0);
    // Entering the button with NoOverSound=1 added nothing, so B's one sound is still the whole
    // record.
    EXPECT_EQ(g_sounds.size(), 1u);
}

TEST_F(ButtonTest, DisabledFrameAndNoInput) {
    KWndButton b;
    Place(b, "DisableFrame=3\nDisable=1\n");
    EXPECT_EQ(b.GetFrame(), 3);
    ui.Click("B");
    EXPECT_EQ(ui.log.Count("panel", WND_NOTIFY_BUTTON_DOWN), 0);
    // The frame has to follow the state both ways, not just at layout: 0 once enabled, 3 again
    // once disabled.
    b.Enable(1);
    EXPECT_EQ(b.GetFrame(), 0);
    b.Enable(0);
    EXPECT_EQ(b.GetFrame(), 3);
}

// Supplies a hot key for the tip and counts clicks through the button's own virtual hook, not
// through the parent's notification.
class HotKeyButton : public KWndButton {
public:
    const char* GetHotKeyText() override { return "Esc"; }
    void OnButtonClick() override { ++clicks; }
    int clicks = 0;
};

TEST_F(ButtonTest, TipShowsWithHotKeyAndGoesOnLeave) {
    HotKeyButton b;
    Place(b, "Tip=Close\n");
    ui.Hover("B");
    EXPECT_EQ(tip.text, "Close(Esc)");
    EXPECT_EQ(tip.owner, &b);
    ui.Hover("B");  // already showing for it
    EXPECT_EQ(tip.shows, 1);
    ui.MouseMove(300, 200);
    EXPECT_EQ(tip.owner, nullptr);
    ui.Click("B");
    EXPECT_EQ(b.clicks, 1);
    char small[8];
    // "Close" and "(Esc)" need 10 bytes and a terminator, more than 8, so the hot key is left out
    // whole and not cut.
    EXPECT_EQ(b.GetToolTipText(small, sizeof(small)), 5);  // no room for the hot key
    EXPECT_STREQ(small, "Close");
    b.SetToolTipText(std::string(300, 't').c_str());
    char big[256];
    // The 300 letters are cut to 127 when stored; the 5 bytes of "(Esc)" are added on reading and
    // fit in 256.
    EXPECT_EQ(b.GetToolTipText(big, sizeof(big)), 127 + 5);
}

// Each hover while the button is down sends one notification and the press itself sends none, so
// two hovers give 2. The hover after the release must leave that count alone.
TEST_F(ButtonTest, HeldButtonRepeatsWhileTheMouseRests) {
    KWndButton b;
    Place(b, "SendHoldMsg=1\n");
    ui.LButtonDown("B");
    ui.Hover("B");
    ui.Hover("B");
    EXPECT_EQ(ui.log.Count("panel", WND_NOTIFY_BUTTON_HELD), 2);
    ui.LButtonUp("B");
    ui.Hover("B");
    EXPECT_EQ(ui.log.Count("panel", WND_NOTIFY_BUTTON_HELD), 2);
}

TEST_F(ButtonTest, LabeledButtonCentresItsLabel) {
    KWndLabeledButton b;
    // At font size 16 a letter counts as 8 pixels, so the six letters of "Accept" are 48 wide.
    Place(b, "Width=100\nHeight=20\nFont=16\nLabel=Accept\nUpColor=1,2,3\nOverColor=255,255,255\n");
    ui.shell.ClearDrawn();
    b.PaintWindow();
    ASSERT_EQ(ui.shell.texts.size(), 1u);
    EXPECT_EQ(ui.shell.texts[0].x, 10 + 26);  // (100 - 48) / 2 inside the button
    EXPECT_EQ(ui.shell.texts[0].color, 0x010203u);
    ui.MouseMove("B");
    ui.shell.ClearDrawn();
    b.PaintWindow();
    EXPECT_EQ(ui.shell.texts[0].color, 0xFFFFFFu);
    b.SetLabel(std::string(100, 'L').c_str());
    char out[80];
    // The stored label is cut to 63 bytes. Reading it into 4 bytes then gives 0 and an empty
    // string, not a shortened label.
    EXPECT_EQ(b.GetLabel(out, sizeof(out)), 63);
    char tiny[4];
    EXPECT_EQ(b.GetLabel(tiny, sizeof(tiny)), 0);
    EXPECT_STREQ(tiny, "");
}

TEST_F(ButtonTest, ImageTextButtonLaysOutItsChildren) {
    // The bar is 100 pixels wide, so one percent is one pixel in the cases below.
    ui.shell.AddImage("\\spr\\bar.spr", 100, 10);
    KWndImageTextButton life;
    panel.AppendChild(&life);
    // The children find their sections by the parent's section name with _Image and _Text added.
    ASSERT_TRUE(ui.Layout("[Life]\nImage=\\spr\\btn.spr\n[Life_Image]\nImage=\\spr\\bar.spr\n[Life_Text]\nWidth=40\nHeight=12\n",
                          {{&life, "Life"}}));
    life.SetPartValue(30, 60);
    life.SetFractionText(30, 60, '/');
    EXPECT_STREQ(life.GetTextWnd().GetTextPtr(), "30/60");
    // A percentage shows three decimals and fills the bar within 0..100.
    struct Case {
        float percent;
        const char* text;
        // Right edge of the drawn part of the bar. It is held within 0 to 100 while the text is
        // not: 150 shows "150.000%" but fills 100.
        int right;
    } cases[] = {{12.3456f, "12.346%", 12}, {0.0f, "0.000%", 0}, {150.0f, "150.000%", 100}, {-5.0f, "-5.000%", 0}};
    for (const Case& c : cases) {
        life.SetPercentText(c.percent);
        EXPECT_STREQ(life.GetTextWnd().GetTextPtr(), c.text);
        EXPECT_EQ(life.GetPartWnd().GetPart().right, c.right) << c.text;
    }
    // The children never take the mouse.
    EXPECT_EQ(WndRoot_FindTarget(12, 12, &panel), &life);
    // A section name too long for its children leaves them without layout.
    KWndImageTextButton longOne;
    std::string section(40, 'S');
    ASSERT_TRUE(ui.Layout("[" + section + "]\nImage=\\spr\\btn.spr\n", {{&longOne, section.c_str()}}));
    // Nothing is asserted after this: the point is that a text child without layout still accepts
    // the call.
    longOne.SetText("ok");
}

TEST_F(ButtonTest, PureTextButtonClicksAndColours) {
    KWndPureTextBtn b;
    panel.AppendChild(&b);
    ASSERT_TRUE(ui.Layout("[T]\nLeft=10\nTop=10\nWidth=80\nHeight=16\nText=Link\nColor=1,1,1\nOverColor=2,2,2\n"
                          "SelColor=3,3,3\n",
                          {{&b, "T"}}));
    ui.MouseMove("T");
    ui.shell.ClearDrawn();
    b.PaintWindow();
    ASSERT_EQ(ui.shell.texts.size(), 1u);
    EXPECT_EQ(ui.shell.texts[0].color, 0x020202u);
    // "Link" is 24 pixels wide here, so it starts at 10 + 28 = 38.
    EXPECT_EQ(ui.shell.texts[0].x, 10 + (80 - 24) / 2);
    ui.LButtonDown("T");
    ui.shell.ClearDrawn();
    b.PaintWindow();
    // The mouse is still over the button, so the pressed colour has to win over the over colour.
    EXPECT_EQ(ui.shell.texts[0].color, 0x030303u);
    ui.LButtonUp("T");
    EXPECT_EQ(ui.log.Count("panel", WND_NOTIFY_CLICK), 1);
    b.SetText(std::string(100, 'x').c_str());
    ui.shell.ClearDrawn();
    b.PaintWindow();
    // This button keeps 64 bytes of its text, one more than the labeled button's 63.
    EXPECT_EQ(ui.shell.texts[0].text.size(), 64u);
}

TEST_F(ButtonTest, ButtonDeletingItsWindowOnClick) {
    // Deletes itself from inside the click notification, while the button that sent it is still
    // handling the release. The button is a member, so it dies in the same delete.
    struct Dialog : KWndWindow {
        KWndButton ok;
        int WndProc(uint32_t msg, WPARAM, LPARAM) override {
            if (msg == WND_NOTIFY_CLICK) delete this;
            return 0;
        }
    };
    // On the heap because the window deletes itself; the test must not touch d after the click.
    auto* d = new Dialog;
    d->AppendChild(&d->ok);
    WndRoot_AddWindow(d, 2);
    ASSERT_TRUE(ui.Layout("[D]\nLeft=200\nWidth=100\nHeight=100\n[Ok]\nImage=\\spr\\btn.spr\n", {{d, "D"}, {&d->ok, "Ok"}}));
    // Tells whether the window still lives without reading through d.
    KWndRef ref(d);
    ui.Click("Ok");
    EXPECT_FALSE(ref);
    EXPECT_EQ(KWndButton::GetPressedButton(), nullptr);
    // One more mouse message, to show that input handling kept no pointer to the deleted windows.
    ui.Hover("Panel");
}

}  // namespace
