// The tool bar built from registered classes, the timed progress bar and the
// shadow backdrop.
#include <gtest/gtest.h>

#include <string>

#include "ui/KWndClassRegistry.h"
#include "support/ui_harness.h"
#include "ui/KWndButton.h"
#include "ui/widgets/KWndProgress.h"
#include "ui/widgets/KWndToolBar.h"

namespace {

// The registry entry holds this function's address, so the bar can create a button knowing only
// the class name written in the layout.
KWndWindow* NewButton() { return new KWndButton; }

}  // namespace

TEST(WidgetsToolBar, ButtonsComeFromRegisteredClassesUntilTheFirstGap) {
    UiHarness ui;
    // The registry is reached through a global accessor and outlasts the test, so it is emptied
    // here and again at the end to keep entries from leaking between tests.
    GetWindowClassRegistry().ClearForTests();
    TWndClassInfo info{"TestToolButton", &NewButton};
    // Registration has to come before Layout, because the bar looks up each ClassType while its
    // keys are loaded.
    ASSERT_GT(GetWindowClassRegistry().RegisterWindowClass(info), 0);
    UiProbe panel(ui.log, "panel");
    KWndToolBar bar;
    panel.AppendChild(&bar);
    WndRoot_AddWindow(&panel, 1);
    // Button0 to Button3 follow each other without a break and there is no Button4, so Button5 is
    // not reached. A section without ClassType, or with an unregistered one, is skipped but does
    // not end the scan.
    ASSERT_TRUE(ui.Layout("[Panel]\nWidth=400\nHeight=100\n"
                          "[Bar]\nLeft=10\nTop=10\nWidth=300\nHeight=40\n"
                          "Button0=First\nButton1=NoClass\nButton2=Unknown\nButton3=Second\nButton5=Never\n"
                          "[First]\nClassType=TestToolButton\nLeft=0\nTop=0\nWidth=30\nHeight=30\n"
                          "[NoClass]\nLeft=40\n"
                          "[Unknown]\nClassType=NoSuchClass\n"
                          "[Second]\nClassType=TestToolButton\nLeft=40\nTop=0\nWidth=30\nHeight=30\n"
                          "[Never]\nClassType=TestToolButton\n",
                          {{&panel, "Panel"}, {&bar, "Bar"}}));
    EXPECT_EQ(bar.GetButtonCount(), 2);
    ASSERT_NE(bar.GetButton("Second"), nullptr);
    EXPECT_EQ(bar.GetButton("Never"), nullptr);
    int x = 0, y = 0;
    bar.GetButton("Second")->GetAbsolutePos(&x, &y);
    // The bar's Left of 10 plus the button's own Left of 40.
    EXPECT_EQ(x, 50);
    // A button's notification passes through the bar to its parent.
    ui.Click(x + 5, y + 5);
    const UiMessage* click = ui.log.Last("panel", WND_NOTIFY_CLICK);
    ASSERT_NE(click, nullptr);
    // wParam still names the button that was clicked, not the bar that handed the message on.
    EXPECT_EQ(WndFromParam(click->wParam), bar.GetButton("Second"));
    GetWindowClassRegistry().ClearForTests();
}

TEST(WidgetsProgress, ATimedBarFillsReportsOnceAndStaysFull) {
    UiHarness ui;
    // The picture is 100 pixels wide like the bar, so the right edge of the drawn part equals the
    // percentage.
    ui.shell.AddImage("\\ui\\cast.spr", 100, 8);
    UiProbe panel(ui.log, "panel");
    KWndProgress bar;
    panel.AppendChild(&bar);
    WndRoot_AddWindow(&panel, 1);
    ASSERT_TRUE(ui.Layout("[Panel]\nWidth=400\nHeight=100\n"
                          "[Bar]\nLeft=10\nTop=20\nWidth=100\nHeight=8\nImage=\\ui\\cast.spr\n",
                          {{&panel, "Panel"}, {&bar, "Bar"}}));
    bar.StartProgress(2000, false);
    ui.Paint();  // the start is taken here
    int percentAtHalf = -1, rightAtHalf = -1;
    // The loop runs 500 ms past the 2000 ms duration, so the later paints would show up as extra
    // end notifications if the bar reported more than once.
    for (int t = 100; t <= 2500; t += 100) {
        ui.Advance(100);
        ui.Paint();
        if (t == 1000) {
            percentAtHalf = bar.GetPercent();
            rightAtHalf = bar.GetPart().right;
        }
    }
    EXPECT_EQ(percentAtHalf, 50);
    EXPECT_EQ(rightAtHalf, 50);
    EXPECT_EQ(ui.log.Count("panel", WND_NOTIFY_PROGRESS_END), 1);
    EXPECT_EQ(bar.GetPercent(), 100);
    EXPECT_EQ(bar.GetPart().right, 100);
    const auto parts = ui.shell.ImageParts();
    ASSERT_FALSE(parts.empty());
    EXPECT_EQ(parts.back().x, 10);
    EXPECT_EQ(parts.back().y, 20);

    // Counting down empties the bar; a click reaches the parent first.
    bar.StartProgress(1000, true);
    ui.Paint();
    ui.Advance(250);
    ui.Paint();
    // 250 of 1000 ms are gone, which leaves 75 of the 100 pixels.
    EXPECT_EQ(bar.GetPart().right, 75);
    // This brings the total to 1250 ms; the overshoot must stop at 0 and not go negative.
    ui.Advance(1000);
    ui.Paint();
    EXPECT_EQ(bar.GetPart().right, 0);
    // The log was not cleared between the runs, so this counts one end from each.
    EXPECT_EQ(ui.log.Count("panel", WND_NOTIFY_PROGRESS_END), 2);
    ui.Click(20, 24);
    EXPECT_EQ(ui.log.Count("panel", WM_LBUTTONDOWN), 1);
}

TEST(WidgetsShadow, TheAlphaKeyGivesTheRecordsByte) {
    // The expected top byte runs against the alpha key: for the first three cases it is (255 -
    // alpha) / 8 rounded down, so 128 gives 127 / 8 = 15. The value 300 is above the byte range
    // and has its own expected result.
    struct Case {
        const char* alpha;
        uint32_t top;
    } cases[] = {{"255", 0}, {"0", 31}, {"128", 15}, {"300", 0x16}};
    for (const Case& c : cases) {
        UiHarness ui;
        KWndShadow shadow;
        WndRoot_AddWindow(&shadow, 1);
        ASSERT_TRUE(ui.Layout(std::string("[S]\nLeft=5\nTop=6\nWidth=50\nHeight=20\nShadowColor=0,0,0\nShadowColorAlpha=") +
                                  c.alpha + "\n",
                              {{&shadow, "S"}}));
        EXPECT_EQ(shadow.GetColor() >> 24, c.top) << c.alpha;
        ui.Paint();
        // Counted because the checks inside the loop would pass unnoticed if no alpha rectangle
        // were drawn.
        int fills = 0;
        for (const auto& b : ui.shell.batches)
            if (b.kind == DRAW_KIND_ALPHA_RECTS) {
                const auto r = b.Record<KDrawAlphaRect>(0);
                EXPECT_EQ(r.x2 - r.x1, 50);
                EXPECT_EQ(r.color.a, c.top);
                ++fills;
            }
        EXPECT_EQ(fills, 1) << c.alpha;
    }
    // Without the colour keys the shadow has a size but must draw no fill.
    UiHarness ui;
    KWndShadow none;
    WndRoot_AddWindow(&none, 1);
    ASSERT_TRUE(ui.Layout("[S]\nWidth=50\nHeight=20\n", {{&none, "S"}}));
    ui.Paint();
    for (const auto& b : ui.shell.batches) EXPECT_NE(b.kind, DRAW_KIND_ALPHA_RECTS);
}
