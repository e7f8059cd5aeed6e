// The scroll panel: range and bar state, buttons, wheel and slide drags,
// the bottom-glued child, the size handle, hit testing and the track.
#include <gtest/gtest.h>

#include <string>

#include "support/ui_harness.h"
#include "ui/KWndEdit.h"
#include "ui/widgets/KWndScrollPanel.h"

namespace {

// A 100 x 60 panel at (20, 100); the bar: handle 6, up 8, slide 10, down 8
// pixels high, all 10 wide; track tiles 5 high.
const char kLayout[] =
    "[Panel]\nWidth=400\nHeight=400\n"
    "[Scroll]\nLeft=20\nTop=100\nWidth=100\nHeight=60\nHScorllBar=1\nMoveStep=4\nBtnDownFrame=2\n"
    "ImgHScrBg=\\ui\\track.spr\nImgHSlideBtn=\\ui\\slide.spr\nImgUpBtn=\\ui\\up.spr\n"
    "ImgDownBtn=\\ui\\down.spr\nImgDragBtn=\\ui\\drag.spr\n";

// The layout text gives no sizes for the bar's parts; their heights come from the images, which is
// why those are registered before the layout is applied. The panel starts without content, and
// each test adds its own children and then drives the bar by name.
struct PanelFixture {
    UiHarness ui;
    UiProbe parent{ui.log, "parent"};
    KWndScrollPanel panel;
    // Held by pointer so that a child's address stays valid when the vector grows. Declared after
    // the panel, so the children are destroyed before it.
    std::vector<std::unique_ptr<KWndWindow>> children;
    // The extra text is appended to a layout that ends inside [Scroll], so its lines become
    // further keys of the panel's own section.
    explicit PanelFixture(const std::string& extra = "") {
        ui.shell.AddImage("\\ui\\track.spr", 10, 5);
        ui.shell.AddImage("\\ui\\slide.spr", 10, 10);
        ui.shell.AddImage("\\ui\\up.spr", 10, 8);
        ui.shell.AddImage("\\ui\\down.spr", 10, 8);
        ui.shell.AddImage("\\ui\\drag.spr", 10, 6);
        parent.AppendChild(&panel);
        WndRoot_AddWindow(&parent, 1);
        EXPECT_TRUE(ui.Layout(kLayout + extra, {{&parent, "Panel"}, {&panel, "Scroll"}}));
        ui.Name(&panel.SlideButton(), "Slide");
        ui.Name(&panel.UpButton(), "Up");
        ui.Name(&panel.DownButton(), "Down");
        ui.Name(&panel.SizeHandle(), "Handle");
    }
    // The fixture keeps ownership; the test passes the returned pointer to the panel. A width of
    // 80 stays clear of the 10 pixel bar in the 100 pixel panel.
    KWndWindow* Child(int y, int height) {
        children.push_back(std::make_unique<KWndWindow>());
        KWndWindow* c = children.back().get();
        c->SetPosition(0, y);
        c->SetSize(80, height);
        return c;
    }
    // Relative to the panel, not the screen: 14 here is 114 in mouse coordinates.
    int SlideY() {
        int x = 0, y = 0;
        panel.SlideButton().GetPosition(&x, &y);
        return y;
    }
    int PanelTop() {
        int x = 0, y = 0;
        panel.GetPosition(&x, &y);
        return y;
    }
    int PanelHeight() {
        int w = 0, h = 0;
        panel.GetSize(&w, &h);
        return h;
    }
};

}  // namespace

TEST(WidgetsScrollPanel, ABarWithNothingToScrollIsDisabled) {
    PanelFixture f;
    // The limits are for the slide's top edge: 6 + 8 = 14 below the handle and up button, and 42
    // at the lower end, which leaves 28 pixels of travel.
    EXPECT_EQ(f.panel.GetSlideMin(), 14);
    EXPECT_EQ(f.panel.GetSlideMax(), 60 - 10 - 8);
    f.panel.AppendContentChild(f.Child(0, 60));
    EXPECT_EQ(f.panel.GetRange(), 0);
    EXPECT_EQ(f.SlideY(), 14);
    EXPECT_TRUE(f.panel.SlideButton().IsDisabled());
    EXPECT_TRUE(f.panel.UpButton().IsDisabled());
    EXPECT_TRUE(f.panel.DownButton().IsDisabled());
    EXPECT_GE(f.ui.log.Count("parent", WND_NOTIFY_SCROLL), 1);
}

TEST(WidgetsScrollPanel, ButtonsAndTheWheelScrollWithinTheRange) {
    PanelFixture f;
    f.panel.AppendContentChild(f.Child(0, 100));
    f.panel.AppendContentChild(f.Child(100, 50));
    // Content height 150 less the view's 60.
    EXPECT_EQ(f.panel.GetRange(), 90);
    EXPECT_FALSE(f.panel.DownButton().IsDisabled());
    // Away from the user at the top: nothing moves, the parent still hears.
    const int scrolls = f.ui.log.Count("parent", WND_NOTIFY_SCROLL);
    f.ui.MouseMove(60, 120);
    f.ui.Wheel(1);
    EXPECT_EQ(f.panel.GetScrollOffset(), 0);
    EXPECT_EQ(f.ui.log.Count("parent", WND_NOTIFY_SCROLL), scrolls + 1);
    f.ui.Wheel(-1);
    // One wheel notch moves two steps of MoveStep=4; a button click below moves one, from 8 to 12.
    EXPECT_EQ(f.panel.GetScrollOffset(), 8);
    f.ui.LButtonDown("Down");
    EXPECT_EQ(f.panel.DownButton().GetFrame(), 2);  // the layout's pressed frame
    f.ui.LButtonUp("Down");
    EXPECT_EQ(f.panel.GetScrollOffset(), 12);
    int cx = 0, cy = 0;
    f.panel.Content().GetAbsolutePos(&cx, &cy);
    EXPECT_EQ(cy, 100 - 12);
    f.ui.Click("Up");
    EXPECT_EQ(f.panel.GetScrollOffset(), 8);
    // Integer division: 28 * 8 / 90 is 2, so the slide's top is at 16.
    EXPECT_EQ(f.SlideY(), 14 + 28 * 8 / 90);
    // At the end once per change.
    for (int i = 0; i < 30; ++i) f.ui.Click("Down");
    // From 8, the 21st click would reach 92 and is held at 90. The remaining nine change nothing
    // and must not repeat the end notification.
    EXPECT_EQ(f.panel.GetScrollOffset(), 90);
    EXPECT_EQ(f.SlideY(), 42);
    EXPECT_EQ(f.ui.log.Count("parent", WND_NOTIFY_SCROLL_AT_END), 1);
    // lParam is 1 on arriving at the end and 0 on leaving it.
    EXPECT_EQ(f.ui.log.Last("parent", WND_NOTIFY_SCROLL_AT_END)->lParam, 1);
    f.ui.Click("Up");
    EXPECT_EQ(f.ui.log.Count("parent", WND_NOTIFY_SCROLL_AT_END), 2);
    EXPECT_EQ(f.ui.log.Last("parent", WND_NOTIFY_SCROLL_AT_END)->lParam, 0);
    f.panel.SetScrollPercent(101);
    // The click on Up left 86. A percentage above 100 is ignored, not clamped to the end.
    EXPECT_EQ(f.panel.GetScrollOffset(), 86);
    f.panel.SetScrollPercent(0);
    EXPECT_EQ(f.panel.GetScrollOffset(), 0);
}

TEST(WidgetsScrollPanel, DraggingTheSlideScrollsInProportion) {
    PanelFixture f;
    f.panel.AppendContentChild(f.Child(0, 200));  // range 140
    auto [sx, sy] = f.ui.Centre("Slide");
    f.ui.LButtonDown(sx, sy);
    EXPECT_TRUE(f.ui.system.captured || WndRoot_GetCapture() == &f.panel);
    // The pointer sets the slide's top directly and the grab offset is not kept: pressed at 119,
    // the slide's centre, it would otherwise stop at 23. From 14 to 28 is half the travel, hence
    // 70 of 140.
    f.ui.MouseMove(sx, 100 + 28);  // the slide's top at 28, half way
    EXPECT_EQ(f.SlideY(), 28);
    EXPECT_EQ(f.panel.GetScrollOffset(), 70);
    // Far below the panel's bottom at 160, so the drag must go on outside the panel while the
    // slide stops at its limit.
    f.ui.MouseMove(sx, 100 + 500);
    EXPECT_EQ(f.SlideY(), 42);
    EXPECT_EQ(f.panel.GetScrollOffset(), 140);
    EXPECT_TRUE(f.panel.IsAtEnd());
    f.ui.LButtonUp(sx, 100 + 500);
    f.ui.MouseMove(sx, 100 + 20);
    EXPECT_EQ(f.panel.GetScrollOffset(), 140);  // the drag ended
}

TEST(WidgetsScrollPanel, APointOnTheTrackMovesTheSlideThere) {
    PanelFixture f;
    f.panel.AppendContentChild(f.Child(0, 200));  // range 140
    // The bar takes the right-hand 10 pixels, so x offset 95 hits it and 50 does not. As in a
    // drag, the point becomes the slide's top.
    f.panel.JumpToTrackPoint(20 + 95, 100 + 28);   // on the track, half way
    EXPECT_EQ(f.SlideY(), 28);
    EXPECT_EQ(f.panel.GetScrollOffset(), 70);
    f.panel.JumpToTrackPoint(20 + 50, 100 + 42);  // beside the track: nothing
    EXPECT_EQ(f.panel.GetScrollOffset(), 70);
    // A child put in front starts the content again from the top.
    f.panel.InsertContentChild(f.Child(0, 300));
    EXPECT_EQ(f.panel.GetScrollOffset(), 0);
    // Both children sit at y 0, so the height is the lowest bottom edge, 300, not the sum of 500.
    EXPECT_EQ(f.panel.GetContentHeight(), 300);
    EXPECT_EQ(f.panel.Content().GetFirstChild(), f.children.back().get());
}

TEST(WidgetsScrollPanel, TheViewFollowsTheCaretOfAnEditInside) {
    PanelFixture f;
    KWndEdit edit;
    char buffer[512] = {};
    edit.SetBuffer(buffer, sizeof(buffer));
    ASSERT_TRUE(f.ui.Layout("[Edit]\nWidth=80\nHeight=240\nMultiLine=1\nFont=12\n", {{&edit, "Edit"}}));
    f.panel.AppendContentChild(&edit);
    // Wrapped at 80 pixels, this much text runs over more lines than the 60 pixel view can show,
    // so the caret at the end starts out of sight.
    edit.SetText(std::string(150, 'w').c_str());
    edit.SetCaret(150);
    edit.UpdateData();
    EXPECT_GT(f.panel.GetScrollOffset(), 0);
    int cx = 0, cy = 0, ex = 0, ey = 0;
    edit.GetCaretPosition(&cx, &cy);
    edit.GetAbsolutePos(&ex, &ey);
    // The caret position is relative to the edit, so the edit's absolute position is added. The
    // view spans 100 to 160, and 12 is the font height.
    EXPECT_LE(ey + cy + 12, 160);  // the caret's line shows
    EXPECT_GE(ey + cy, 100);
    EXPECT_GE(f.ui.log.Count("parent", WND_NOTIFY_EDIT_CHANGE), 1);
    edit.SetCaret(0);
    edit.UpdateData();
    EXPECT_EQ(f.panel.GetScrollOffset(), 0);
    // The edit is a local declared after the fixture, so it is destroyed while the panel still
    // exists; it has to leave the content first.
    edit.Detach();
}

TEST(WidgetsScrollPanel, ABottomGluedChildFollowsTheEnd) {
    PanelFixture f("BottomToTop=1\n");
    KWndWindow* log = f.Child(0, 20);
    f.panel.AppendContentChild(log);
    int x = 0, y = 0;
    log->GetPosition(&x, &y);
    // 60 - 20: a child shorter than the view is pushed down. Once it is taller, as with 150 below,
    // its top goes to 0 and the range takes over.
    EXPECT_EQ(y, 40);  // sits at the bottom of the view
    log->SetSize(80, 150);
    f.panel.Relayout();
    log->GetPosition(&x, &y);
    EXPECT_EQ(y, 0);
    f.panel.ScrollToEnd();
    EXPECT_EQ(f.panel.GetScrollOffset(), 90);
    // It grows upwards, its bottom edge staying (as a list of lines does
    // with a new line), and is put back: the newest line is at the end.
    log->SetPosition(0, -50);
    log->SetSize(80, 200);
    // Taking the child out and appending it again does the layout here in place of Relayout: y
    // goes from -50 back to 0 and the range becomes 200 - 60 = 140.
    log->Detach();
    f.panel.AppendContentChild(log);
    f.panel.ScrollToEnd();
    log->GetPosition(&x, &y);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(f.panel.GetContentHeight(), 200);
    EXPECT_EQ(f.panel.GetScrollOffset(), 140);
}

TEST(WidgetsScrollPanel, TheSizeHandleMovesTheTopWithinLimits) {
    PanelFixture f;
    f.panel.AppendContentChild(f.Child(0, 40));
    auto [hx, hy] = f.ui.Centre("Handle");
    f.ui.LButtonDown(hx, hy);
    // The pointer's y becomes the panel's new top and the bottom edge stays at 160, so the height
    // grows from 60 to 90.
    f.ui.MouseMove(hx, 70);  // 30 above the top
    EXPECT_EQ(f.PanelTop(), 70);
    EXPECT_EQ(f.PanelHeight(), 90);
    f.ui.MouseMove(hx, -50);  // above the parent's top: stops below it
    EXPECT_GE(f.PanelTop(), 1);
    EXPECT_EQ(f.PanelTop() + f.PanelHeight(), 160);
    f.ui.MouseMove(hx, 159);  // down past the minimum height
    // The smallest height still fits the handle, both buttons and the slide: 32, which puts the
    // top at 128.
    EXPECT_EQ(f.PanelHeight(), 6 + 8 + 8 + 10);
    EXPECT_EQ(f.PanelTop() + f.PanelHeight(), 160);
    f.ui.LButtonUp(hx, 159);
}

TEST(WidgetsScrollPanel, PenetratingPanelsTakeTheMouseOnlyOnTheirChildAndBar) {
    PanelFixture f("ChildPenetrate=1\n");
    f.panel.AppendContentChild(f.Child(0, 20));
    EXPECT_EQ(f.panel.PtInWindow(30, 105, 0), 1);  // on the child
    EXPECT_EQ(f.panel.PtInWindow(30, 150, 0), 0);  // below it
    auto [ux, uy] = f.ui.Centre("Up");
    EXPECT_EQ(f.panel.PtInWindow(ux, uy, 0), 1);
    f.ui.shell.ClearDrawn();
    f.panel.PaintWindow();
    int tiles = 0, shades = 0;
    for (const auto& b : f.ui.shell.batches) {
        // The kind is tested first because a record may be read as an image part only in a batch
        // of that kind. Batches are counted, not records.
        if (b.kind == DRAW_KIND_IMAGE_PARTS && std::string(b.Record<KDrawImagePart>(0).name) == "\\ui\\track.spr")
            ++tiles;
        if (b.kind == DRAW_KIND_ALPHA_RECTS) ++shades;
    }
    // 60 / 5: the track is tiled over the panel's full height, behind the buttons too.
    EXPECT_EQ(tiles, 12);
    EXPECT_EQ(shades, 1);
}

TEST(WidgetsScrollPanel, PlainPanelsTakeTheMouseEverywhere) {
    PanelFixture plain;
    plain.panel.AppendContentChild(plain.Child(0, 20));
    // The same empty point below the child that the penetrating panel lets through.
    EXPECT_EQ(plain.panel.PtInWindow(30, 150, 0), 1);
}
