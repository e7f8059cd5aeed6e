// The window base: layout keys, sizes and follow rules, hit tests, dragging,
// clicks, show and hide, deferred deletion, drawing helpers and class
// scripts.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <new>

#include "support/ui_harness.h"
#include "ui/KWndWindow.h"

namespace {

// A new window counts as visible yet has no area, so even its own origin (0, 0) misses: a hit
// needs a size first. The hit test on the tree then answers nullptr rather than the window itself.
// Init without a layout file returns 0.
TEST(UiWindow, FreshWindowIsVisibleEmptyAndNeverHit) {
    UiHarness ui;
    KWndWindow w;
    EXPECT_TRUE(w.IsVisible());
    int width = -1, height = -1;
    w.GetSize(&width, &height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    EXPECT_EQ(w.PtInWindow(0, 0, 1), 0);
    EXPECT_EQ(w.TopChildFromPoint(0, 0), nullptr);
    EXPECT_EQ(w.Init(nullptr, "Main"), 0);
}

// One layout text configures both windows, each from its own section. Left and Top are relative to
// the parent, so the parent has to be linked before absolute positions mean anything.
TEST(UiWindow, InitReadsLayoutKeys) {
    UiHarness ui;
    KWndWindow parent, child;
    parent.AppendChild(&child);
    ASSERT_TRUE(ui.Layout("[Main]\nLeft=100\nTop=50\nWidth=300\nHeight=200\nMoveable=1\nClassName=Login_Panel\n"
                          "[Child]\nLeft=10\nTop=20\nWidth=30\nHeight=40\nFollowMove=1,0\nFollowSize=0,1\n"
                          "Disable=1\nPenetrate=1\nDummyWnd=1\nVisible=0\n",
                          {{&parent, "Main"}, {&child, "Child"}}));
    // Absolute position adds up the chain of parents: 100 + 10 = 110 across and 50 + 20 = 70 down.
    int x, y;
    child.GetAbsolutePos(&x, &y);
    EXPECT_EQ(x, 110);
    EXPECT_EQ(y, 70);
    EXPECT_STREQ(parent.GetClassName(), "Login_Panel");
    // The paired keys read as x,y. FollowMove=1,0 and FollowSize=0,1 are set opposite ways, so
    // swapped axes or swapped keys would fail one of the four follow checks.
    uint32_t s = child.GetStyle();
    EXPECT_TRUE(s & WND_S_FOLLOW_MOVE_X);
    EXPECT_FALSE(s & WND_S_FOLLOW_MOVE_Y);
    EXPECT_FALSE(s & WND_S_FOLLOW_SIZE_X);
    EXPECT_TRUE(s & WND_S_FOLLOW_SIZE_Y);
    EXPECT_TRUE(s & WND_S_DISABLED);
    EXPECT_TRUE(s & WND_S_PENETRATE);
    EXPECT_TRUE(s & WND_S_DUMMY);
    EXPECT_FALSE(child.IsVisible());
    EXPECT_TRUE(parent.GetStyle() & WND_S_MOVEABLE);
    // A section that is not there keeps the defaults; a missing name fails.
    KWndWindow other;
    EXPECT_EQ(other.Init(nullptr, nullptr), 0);
}

TEST(UiWindow, ClassNameMustBePlainIdentifier) {
    UiHarness ui;
    // A value that fails the check leaves the class name empty; it is not shortened or repaired.
    // The two long cases sit on either side of the limit: 26 letters and 5 digits make 31, one
    // digit more makes 32.
    struct Case {
        const char* value;
        const char* kept;
    } cases[] = {
        {"Login", "Login"},
        {"_x9", "_x9"},
        {"..\\..\\evil", ""},
        {"a/b", ""},
        {"9lives", ""},
        {"name with space", ""},
        {"abcdefghijklmnopqrstuvwxyz01234", "abcdefghijklmnopqrstuvwxyz01234"},   // 31 characters
        {"abcdefghijklmnopqrstuvwxyz012345", ""},                                  // 32: too long
    };
    // A fresh window per case keeps a name accepted earlier from hiding a refusal. A refused name
    // does not fail the layout, which still has to load.
    for (const Case& c : cases) {
        KWndWindow w;
        ASSERT_TRUE(ui.Layout(std::string("[Main]\nClassName=") + c.value + "\n", {{&w, "Main"}}));
        EXPECT_STREQ(w.GetClassName(), c.kept) << c.value;
    }
}

TEST(UiWindow, ClassScriptRequestIsChecked) {
    UiHarness ui;
    // Both are static because the hook below is a lambda without captures. A static keeps its
    // value when the test is repeated in one process, hence the reset of the counter.
    static KClassScriptRequest seen;
    static int calls;
    calls = 0;
    g_UiServices.callClassScript = [](const KClassScriptRequest& r) {
        seen = r;
        ++calls;
        return 7;
    };
    // The hook runs only after both names pass: the window needs a class name and the function
    // must be a plain identifier of at most 31 characters. A refused call returns 0, while an
    // accepted one returns the hook's own result, 7 here.
    KWndWindow w;
    EXPECT_EQ(w.CallClassScript("OnOpen", 1, 2), 0);  // no class name yet
    ASSERT_TRUE(w.SetClassName("Shop"));
    EXPECT_EQ(w.CallClassScript("OnOpen", 1, 2), 7);
    EXPECT_STREQ(seen.className, "Shop");
    EXPECT_STREQ(seen.function, "OnOpen");
    EXPECT_EQ(seen.a, 1);
    EXPECT_EQ(seen.b, 2);
    EXPECT_EQ(w.CallClassScript("x; os.exit()", 1, 2), 0);
    EXPECT_EQ(w.CallClassScript(std::string(32, 'f').c_str(), 1, 2), 0);
    EXPECT_EQ(w.CallClassScript(nullptr, 1, 2), 0);
    // One call in total shows that the refused requests never reached the hook; their result of 0
    // alone would not prove it.
    EXPECT_EQ(calls, 1);
}

// A resize hands the children the change in size, not the new size. Each follow flag decides per
// axis whether the child adds that change to its position or to its own size.
TEST(UiWindow, SetSizeClampsAndChildrenFollow) {
    UiHarness ui;
    KWndWindow parent, mover, grower, still;
    parent.AppendChild(&mover);
    parent.AppendChild(&grower);
    parent.AppendChild(&still);
    ASSERT_TRUE(ui.Layout("[P]\nWidth=100\nHeight=100\n"
                          "[M]\nLeft=50\nTop=60\nWidth=10\nHeight=10\nFollowMove=1,1\n"
                          "[G]\nWidth=20\nHeight=30\nFollowSize=1,1\n"
                          "[S]\nLeft=5\nTop=5\nWidth=7\nHeight=7\n",
                          {{&parent, "P"}, {&mover, "M"}, {&grower, "G"}, {&still, "S"}}));
    // The change is +10 across and +20 down. The mover goes from (50, 60) to (60, 80), the grower
    // from 20 by 30 to 30 by 50, and the child without follow flags stays put.
    parent.SetSize(110, 120);
    int x, y, w, h;
    mover.GetPosition(&x, &y);
    EXPECT_EQ(x, 60);
    EXPECT_EQ(y, 80);
    grower.GetSize(&w, &h);
    EXPECT_EQ(w, 30);
    EXPECT_EQ(h, 50);
    still.GetPosition(&x, &y);
    still.GetSize(&w, &h);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(w, 7);

    // A negative width is stored as 0, while the valid height in the same call still takes effect.
    parent.SetSize(-5, 10);
    parent.GetSize(&w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 10);
    // The same size again notifies nobody.
    mover.GetPosition(&x, &y);
    // This equals the clamped size left by the call before, so the change is zero and the follower
    // must not drift.
    parent.SetSize(0, 10);
    int x2, y2;
    mover.GetPosition(&x2, &y2);
    EXPECT_EQ(x2, x);
    EXPECT_EQ(y2, y);
}

// The layout puts each rule in its own area: two overlapping windows at the top left, the dummy
// with its children from x = 200, and the disabled window from y = 300. Each probe point therefore
// exercises one rule.
TEST(UiWindow, HitTestsHonourPenetrateDummyAndDisabled) {
    UiHarness ui;
    KWndWindow top, back, glass, dummy, dummyKid, hiddenKid, off;
    top.AppendChild(&back);
    top.AppendChild(&glass);
    top.AppendChild(&dummy);
    top.AppendChild(&off);
    dummy.AppendChild(&dummyKid);
    dummy.AppendChild(&hiddenKid);
    ASSERT_TRUE(ui.Layout("[Top]\nWidth=400\nHeight=400\n"
                          "[Back]\nWidth=100\nHeight=100\n"
                          "[Glass]\nWidth=100\nHeight=100\nPenetrate=1\n"
                          "[Dummy]\nLeft=200\nWidth=200\nHeight=200\nDummyWnd=1\n"
                          "[Kid]\nWidth=50\nHeight=50\n"
                          "[Hidden]\nLeft=100\nWidth=50\nHeight=50\nVisible=0\n"
                          "[Off]\nTop=300\nWidth=50\nHeight=50\nDisable=1\n",
                          {{&top, "Top"},
                           {&back, "Back"},
                           {&glass, "Glass"},
                           {&dummy, "Dummy"},
                           {&dummyKid, "Kid"},
                           {&hiddenKid, "Hidden"},
                           {&off, "Off"}}));
    EXPECT_EQ(top.TopChildFromPoint(10, 10), &back);  // through the glass
    // The penetrate flag matters to the search from the parent, not to the window's own test:
    // asked directly, the glass still reports that the point is inside it.
    EXPECT_EQ(glass.PtInWindow(10, 10, 1), 1);
    // A dummy passes hits on to its visible children but is never the answer itself. The kid
    // covers x from 200 to 250, so 210 finds it, while 310 falls through to the top window.
    EXPECT_EQ(top.TopChildFromPoint(210, 10), &dummyKid);
    EXPECT_EQ(top.TopChildFromPoint(310, 10), &top);  // only the hidden child lies there
    EXPECT_EQ(top.TopChildFromPoint(310, 150), &top);  // no child of the dummy there
    EXPECT_EQ(top.TopChildFromPoint(10, 310), &top);   // disabled children are skipped
    // The point lies outside the 400 by 400 top window, so not even the top window is returned.
    EXPECT_EQ(top.TopChildFromPoint(500, 500), nullptr);
}

// Pressing on a moveable window captures the mouse, each move shifts the window by the distance
// travelled and reports it to the parent, and the release ends the drag with one last report
// instead of a click.
TEST(UiWindow, DragMovesNotifiesAndEndsWithoutClick) {
    UiHarness ui;
    UiProbe panel(ui.log, "panel");
    KWndWindow bar;
    panel.AppendChild(&bar);
    WndRoot_AddWindow(&panel, 1);
    ASSERT_TRUE(ui.Layout("[Panel]\nWidth=300\nHeight=300\n[Bar]\nLeft=10\nTop=10\nWidth=100\nHeight=20\nMoveable=1\n",
                          {{&panel, "Panel"}, {&bar, "Bar"}}));
    ui.MouseMove(50, 20);
    ui.LButtonDown(50, 20);
    EXPECT_TRUE(bar.IsDragging());
    EXPECT_EQ(WndRoot_GetCapture(), &bar);
    EXPECT_TRUE(ui.system.captured);
    // From (50, 20) to (53, 18) is +3 and -2, which takes the bar from (10, 10) to (13, 8).
    ui.MouseMove(53, 18);
    int x, y;
    bar.GetPosition(&x, &y);
    EXPECT_EQ(x, 13);
    EXPECT_EQ(y, 8);
    const UiMessage* moved = ui.log.Last("panel", WND_NOTIFY_MOVED);
    ASSERT_NE(moved, nullptr);
    // The two distances share one parameter as 16-bit halves: x in the low half is 0x0003, y in
    // the high half is -2, that is 0xFFFE. A reader has to sign-extend each half.
    EXPECT_EQ(static_cast<uint32_t>(moved->lParam), 0xFFFE0003u);
    EXPECT_EQ(WndFromParam(moved->wParam), &bar);
    // Without clearing the log, the lookup after the release could find the report of the move
    // above.
    ui.log.Clear();
    ui.LButtonUp(53, 18);
    EXPECT_FALSE(bar.IsDragging());
    EXPECT_EQ(WndRoot_GetCapture(), nullptr);
    moved = ui.log.Last("panel", WND_NOTIFY_MOVED);
    ASSERT_NE(moved, nullptr);
    // A moved report with zero distance is how the parent learns that the drag is over.
    EXPECT_EQ(moved->lParam, 0);
    EXPECT_EQ(ui.log.Count("panel", WND_NOTIFY_CLICK), 0);
}

// A press and release on a child that handles nothing itself reaches the parent as a single click
// notification carrying the child in wParam. The raw button message is not passed up as well, or
// the parent could act twice.
TEST(UiWindow, ClickOnPlainChildNotifiesParentOnce) {
    UiHarness ui;
    UiProbe panel(ui.log, "panel");
    KWndWindow child;
    panel.AppendChild(&child);
    WndRoot_AddWindow(&panel, 1);
    ASSERT_TRUE(ui.Layout("[Panel]\nWidth=300\nHeight=300\n[Child]\nLeft=10\nTop=10\nWidth=50\nHeight=50\n",
                          {{&panel, "Panel"}, {&child, "Child"}}));
    ui.Click("Child");
    EXPECT_EQ(ui.log.Count("panel", WND_NOTIFY_CLICK), 1);
    EXPECT_EQ(ui.log.Count("panel", WM_LBUTTONDOWN), 0);
    EXPECT_EQ(WndFromParam(ui.log.Last("panel", WND_NOTIFY_CLICK)->wParam), &child);
}

// Focus sits two levels below the window being hidden, so hiding has to look at all ancestors of
// the focused window, not just compare it with the one hidden.
TEST(UiWindow, HideDropsFocusOfDescendantAndTellsChildren) {
    UiHarness ui;
    KWndWindow top, mid;
    UiProbe leaf(ui.log, "leaf");
    top.AppendChild(&mid);
    mid.AppendChild(&leaf);
    WndRoot_AddWindow(&top, 1);
    WndRoot_SetFocus(&leaf, 0);
    ASSERT_EQ(WndRoot_GetFocus(), &leaf);
    top.Hide();
    EXPECT_EQ(WndRoot_GetFocus(), nullptr);
    EXPECT_EQ(ui.log.Count("leaf", WND_MSG_KILL_FOCUS), 1);
    EXPECT_TRUE(leaf.IsVisible());  // its own bit is kept
    ui.log.Clear();
    // The top window is still hidden from here on. Hiding and showing the middle one tells the
    // leaf all the same, so a shown message does not prove that the leaf can be seen on screen.
    mid.Hide();
    EXPECT_EQ(ui.log.Count("leaf", WND_MSG_HIDDEN), 1);
    mid.Show();
    EXPECT_EQ(ui.log.Count("leaf", WND_MSG_SHOWN), 1);
}

TEST(UiWindow, MarkedWindowIsPaintedThenDeletedByTheWalk) {
    UiHarness ui;
    // Static because a local class cannot use the function's ordinary locals, and because the
    // count must be readable after the object is gone.
    static int destroyed;
    destroyed = 0;
    struct Doomed : KWndWindow {
        ~Doomed() override { ++destroyed; }
        void PaintWindow() override { ++painted; }
        int painted = 0;
    };
    // Allocated with new because the frame walk deletes it; a window on the stack must not be
    // marked this way. After the walk the raw pointer dangles, and only the reference may be
    // asked.
    auto* w = new Doomed;
    KWndRef ref(w);
    WndRoot_AddWindow(w, 0);
    w->MarkForDeletion();
    ui.Paint();
    EXPECT_EQ(w->painted, 1);
    EXPECT_EQ(destroyed, 0);
    ui.FrameWalk();
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(ref);
    EXPECT_EQ(WndRoot_GetLayerHead(0)->GetNextWnd(), nullptr);
}

// A reference answers "destroyed" for its own window only: after other
// windows were destroyed, after it was copied, when it was already found
// alive once, and when a new window took the same address.
TEST(UiWindow, ReferencesNoticeTheirOwnWindowsDestructionOnly) {
    UiHarness ui;
    // Raw storage forces the second window onto the first one's address, which the heap would not
    // guarantee. Windows placed here need an explicit destructor call, never delete.
    alignas(KWndWindow) unsigned char slot[sizeof(KWndWindow)];
    auto* first = new (slot) KWndWindow;
    auto* other = new KWndWindow;
    KWndWindow keeper;
    const KWndRef toFirst(first), toOther(other), toKeeper(&keeper), none;
    EXPECT_EQ(none.Get(), nullptr);
    EXPECT_EQ(toFirst.Get(), first);

    delete other;  // another window goes: the rest stay alive
    EXPECT_EQ(toOther.Get(), nullptr);
    EXPECT_EQ(toFirst.Get(), first);
    EXPECT_EQ(toKeeper.Get(), &keeper);
    const KWndRef copied = toFirst;  // found alive above, then copied

    first->~KWndWindow();
    auto* second = new (slot) KWndWindow;  // same address, a new window
    const KWndRef toSecond(second);
    // The old references hold an address at which a live window exists again, yet they must stay
    // empty. Comparing addresses is therefore not enough to tell that the original is gone.
    EXPECT_FALSE(toFirst);
    EXPECT_FALSE(copied);
    EXPECT_EQ(toSecond.Get(), second);
    EXPECT_EQ(toKeeper.Get(), &keeper);
    second->~KWndWindow();
    EXPECT_FALSE(toSecond);
    EXPECT_TRUE(toKeeper);
}

// The window destroyed here is the middle of three siblings and also holds focus, modal state and
// capture, so its destructor has to clean up both the sibling links and the root's pointers.
TEST(UiWindow, DestroyedWindowLeavesTreeAndRootConsistent) {
    UiHarness ui;
    KWndWindow parent, a, c;
    parent.AppendChild(&a);
    WndRoot_AddWindow(&parent, 1);
    {
        KWndWindow b;
        KWndWindow grandchild;
        parent.AppendChild(&b);
        parent.AppendChild(&c);
        b.AppendChild(&grandchild);
        WndRoot_SetFocus(&b, 0);
        WndRoot_SetModal(&b);
        WndRoot_SetCapture(&b, 1);
        // grandchild goes first (declared later), then b
    }
    EXPECT_EQ(WndRoot_GetFocus(), nullptr);
    EXPECT_EQ(WndRoot_GetModal(0), nullptr);
    EXPECT_EQ(WndRoot_GetCapture(), nullptr);
    // With b gone from a, b, c, the neighbours must be joined in both directions; checking one
    // direction would miss a stale back link.
    EXPECT_EQ(parent.GetFirstChild(), &a);
    EXPECT_EQ(a.GetNextWnd(), &c);
    EXPECT_EQ(c.GetPrevWnd(), &a);
}

// A window heading a chain of windows appended after it may go first: those
// left behind change on their own afterwards.
TEST(UiWindow, WindowsAppendedAfterAHeadOutliveIt) {
    auto head = std::make_unique<KWndWindow>();
    KWndWindow a, b;
    head->AppendSibling(&a);
    head->AppendSibling(&b);
    head.reset();
    a.SetPosition(3, 4);
    b.Hide();
    // The survivors remain linked to each other, so destroying the head removes just the head and
    // does not break up the chain.
    EXPECT_EQ(a.GetNextWnd(), &b);
    EXPECT_EQ(b.GetPrevWnd(), &a);
    b.Detach();
}

// Refused operations do nothing and report nothing, so the test reads the parents afterwards. A
// cycle would leave a walk up the parents without an end.
TEST(UiWindow, TreeOperationsRefuseCycles) {
    UiHarness ui;
    KWndWindow a, b;
    a.AppendChild(&b);
    b.AppendChild(&a);  // would make a its own ancestor
    EXPECT_EQ(a.GetParent(), nullptr);
    EXPECT_EQ(b.GetParent(), &a);
    a.AddChild(&a);
    EXPECT_EQ(a.GetParent(), nullptr);
    a.AppendChild(nullptr);
    a.AppendSibling(nullptr);
}

// The top is the end of the sibling chain: a, b, c becomes b, c, a. AddChild works at the opposite
// end and also relinks a window that is already a child, giving a, b, c again.
TEST(UiWindow, BringToTopReordersSiblings) {
    UiHarness ui;
    KWndWindow p, a, b, c;
    p.AppendChild(&a);
    p.AppendChild(&b);
    p.AppendChild(&c);
    a.BringToTop();
    EXPECT_EQ(p.GetFirstChild(), &b);
    EXPECT_EQ(b.GetNextWnd(), &c);
    EXPECT_EQ(c.GetNextWnd(), &a);
    EXPECT_EQ(a.GetNextWnd(), nullptr);
    p.AddChild(&a);  // head of the chain
    EXPECT_EQ(p.GetFirstChild(), &a);
}

// Drawing through a clipping child: what lies outside the parent is cut.
class Drawer : public KWndWindow {
public:
    // The wrappers take coordinates relative to the window, and the window helpers convert them to
    // screen pixels. The records start zeroed, so fields not set here are 0.
    int Image(int x, int y, int clip) {
        KDrawImage r{};
        std::strcpy(r.name, "\\spr\\x.spr");
        r.x = x;
        r.y = y;
        return DrawImage(r, clip);
    }
    int Frame(int x1, int y1, int x2, int y2) {
        KDrawFrameRect r{};
        r.x1 = x1, r.y1 = y1, r.x2 = x2, r.y2 = y2;
        return DrawFrameRect(r, 1);
    }
    int Alpha(uint8_t opacity) {
        KDrawAlphaRect r{};
        r.x2 = 5, r.y2 = 5;
        r.color.a = opacity;
        return FillAlphaRect(r, 1);
    }
    // The default x of 10 cancels the window's Left of -10, so the text starts exactly on the
    // parent's left edge.
    int Rich(const char* text, int* lines, int x = 10) {
        return DrawRichText(12, x, 0, text, -1, 0, 0xFFFFFF, 0, 0, 1, lines, 1);
    }
};

TEST(UiWindow, DrawingHelpersClipAndConvert) {
    UiHarness ui;
    KWndWindow parent;
    Drawer d;
    parent.AppendChild(&d);
    ASSERT_TRUE(ui.Layout("[P]\nLeft=100\nTop=100\nWidth=50\nHeight=50\n[D]\nLeft=-10\nTop=0\nWidth=40\nHeight=40\n",
                          {{&parent, "P"}, {&d, "D"}}));
    // The window covers 90 to 130 across and the parent 100 to 150, so the visible part is 100 to
    // 130. The cut is given in the picture's own pixels: left is 100 - 90 = 10, and right is 130 -
    // 90 = 40.
    d.SetClipping(true);
    ASSERT_EQ(d.Image(0, 0, 1), 1);
    KDrawImagePart p = ui.shell.ImageParts().back();
    EXPECT_EQ(p.x, 90);
    EXPECT_EQ(p.y, 100);
    EXPECT_EQ(p.left, 10);  // the parent starts at 100
    EXPECT_EQ(p.right, 40);
    EXPECT_EQ(p.bottom, 40);
    // The picture would start at 90 + 100 = 190, past the parent's edge at 150. The helper returns
    // 0 for it, but accepts the same position when the caller asks for no clipping.
    EXPECT_EQ(d.Image(100, 0, 1), 0);  // wholly outside
    EXPECT_EQ(d.Image(100, 0, 0), 1);  // clip not asked
    KDrawImage empty{};
    (void)empty;
    EXPECT_EQ(d.Frame(5, 5, 2, 2), 0);  // empty rectangle
    EXPECT_EQ(d.Alpha(255), 1);
    auto rec = ui.shell.batches.back().Record<KDrawAlphaRect>(0);
    // The scale is turned round on the way to the presentation: opacity 255 becomes 0 and opacity
    // 0 becomes 31. Passing the byte through unchanged would swap solid and invisible.
    EXPECT_EQ(rec.color.a, 0);
    EXPECT_EQ(d.Alpha(0), 1);
    rec = ui.shell.batches.back().Record<KDrawAlphaRect>(0);
    EXPECT_EQ(rec.color.a, 31);
    int lines = -1;
    // Null text is refused with 0, while empty text counts as success although there is nothing to
    // draw.
    EXPECT_EQ(d.Rich(nullptr, &lines), 0);
    EXPECT_EQ(d.Rich("", &lines), 1);  // measures nothing: nothing drawn
    EXPECT_EQ(d.Rich("abc", &lines), 1);
    EXPECT_EQ(lines, 1);
    ASSERT_FALSE(ui.shell.texts.empty());
    EXPECT_EQ(ui.shell.texts.back().x, 100);
    // Here the text would start at 90, left of the visible edge at 100. Text is refused as a whole
    // in that case, where a picture would be cut.
    EXPECT_EQ(d.Rich("abc", &lines, 0), 0);  // starts left of the clip rectangle
}

TEST(UiWindow, ChildrenBoundsCoverAllDescendants) {
    // Parents get the scrolled children's bounds from GetChildrenBounds.
    UiHarness ui;
    KWndWindow p, a, b;
    p.AppendChild(&a);
    a.AppendChild(&b);
    ASSERT_TRUE(ui.Layout("[P]\nLeft=10\nTop=10\n[A]\nLeft=5\nTop=5\nWidth=10\nHeight=10\n"
                          "[B]\nLeft=20\nTop=-10\nWidth=10\nHeight=5\n",
                          {{&p, "P"}, {&a, "A"}, {&b, "B"}}));
    // A covers (15, 15) to (25, 25) on screen and B, placed from A, covers (35, 5) to (45, 10).
    // The union is 15, 5, 45, 25. The parent's own corner at 10 is not part of it.
    RECT r;
    p.GetChildrenBounds(r);
    EXPECT_EQ(r.left, 15);
    EXPECT_EQ(r.top, 5);
    EXPECT_EQ(r.right, 45);
    EXPECT_EQ(r.bottom, 25);
    KWndWindow lone;
    // The rectangle still holds the bounds from above, so a window without children must write an
    // empty one rather than leave it alone.
    lone.GetChildrenBounds(r);
    EXPECT_EQ(r.left, r.right);
}

}  // namespace

#include "ui/KWndTextBuffer.h"

namespace {

// The first buffer has a limit and cuts what is too long; the second is opened with limit 0, which
// means no limit, and grows instead.
TEST(UiTextBuffer, GrowsByDoublingFromItsBase) {
    KWndTextBuffer b;
    b.Init(4, 8);  // the base is at least 16, the limit at least the base
    EXPECT_EQ(b.Capacity(), 16);
    EXPECT_EQ(b.Limit(), 16);
    b.Assign("hello", 5);
    EXPECT_STREQ(b.Data(), "hello");
    EXPECT_EQ(b.Capacity(), 16);
    std::string big(40, 'x');
    b.Assign(big.c_str(), 40);  // cut to the limit
    // Exactly 16 characters are kept at a limit of 16, so the limit counts text without its
    // terminator.
    EXPECT_EQ(b.Length(), 16);
    KWndTextBuffer open;
    open.Init(16, 0);
    open.Assign(big.c_str(), 40);
    EXPECT_EQ(open.Length(), 40);
    // The capacity doubles from the base until the text fits: 16 and 32 are too small for 40, 64
    // is enough.
    EXPECT_EQ(open.Capacity(), 64);
    EXPECT_EQ(std::string(open.Data()), big);
    open.Assign("ab", 2);
    // A short text brings the capacity back to the base, so one long text does not keep its memory
    // for good. Pointers taken from Data before an Assign should not be kept.
    EXPECT_EQ(open.Capacity(), 16);
    EXPECT_STREQ(open.Data(), "ab");
    // A null source gives an empty text whatever length is passed with it. Data stays a readable
    // empty string even after Free, so callers need no null check.
    open.Assign(nullptr, 5);
    EXPECT_EQ(open.Length(), 0);
    open.Free();
    EXPECT_STREQ(open.Data(), "");
}

}  // namespace

#include "ui/KWndEdit.h"
#include "ui/KWndImage.h"
#include "ui/KWndLabeledButton.h"
#include "ui/KWndText.h"

namespace {

// Three kinds of window read the same oversized section, each taking the keys it knows. The name
// is 300 characters in both the file and the lookup, and the numbers have 5000 digits, far beyond
// an int.
TEST(UiWindow, LongSectionNamesAndValuesAreSurvived) {
    UiHarness ui;
    std::string section(300, 'S');
    std::string longValue(5000, '9');
    KWndWindow w;
    KWndText32 label;
    KWndEdit32 edit;
    ASSERT_TRUE(ui.Layout("[" + section + "]\nWidth=" + longValue + "\nClassName=" + std::string(500, 'c') +
                              "\nText=" + std::string(3000, 't') + "\nMaxLen=" + longValue + "\nFont=-4\n",
                          {{&w, section.c_str()}, {&label, section.c_str()}, {&edit, section.c_str()}}));
    EXPECT_STREQ(w.GetClassName(), "");
    // Upper bounds, not exact lengths: what matters is that neither text nor MaxLen gets past what
    // a 32-byte buffer can hold with its terminator.
    EXPECT_LE(label.GetLength(), 31);
    EXPECT_LE(edit.GetLimit(), 31);
    ui.Paint();
}

}  // namespace

namespace {

// Positions and sizes at both ends of the int range make plain sums overflow, for instance
// 2147483647 + 2147483647 for the child's absolute x. Most steps only have to finish without
// failing.
TEST(UiWindow, ExtremeLayoutNumbersStayInRange) {
    UiHarness ui;
    KWndWindow parent, child;
    parent.AppendChild(&child);
    WndRoot_AddWindow(&parent, 1);
    ASSERT_TRUE(ui.Layout("[P]\nLeft=2147483647\nTop=-2147483648\nWidth=2147483647\nHeight=2147483647\n"
                          "[C]\nLeft=2147483647\nTop=2147483647\nWidth=2147483647\nHeight=-2147483648\n"
                          "FollowMove=1,1\nFollowSize=1,1\n",
                          {{&parent, "P"}, {&child, "C"}}));
    // The parent shrinks by almost the whole int range and the child follows in both position and
    // size, so the change is added to values that are already extreme. Its size must still not go
    // below 0.
    parent.SetSize(10, 10);
    // Moves the parent to cover 5 to 15 on both axes, so that the mouse steps at (7, 7) land
    // inside it.
    parent.SetPosition(5, 5);
    int x, y, w, h;
    child.GetAbsolutePos(&x, &y);
    child.GetSize(&w, &h);
    EXPECT_GE(w, 0);
    EXPECT_GE(h, 0);
    ui.MouseMove(7, 7);
    ui.Click(7, 7);
    ui.Paint();

    // Every widget's own numbers too.
    ui.shell.AddImage("\\spr\\i.spr", 10, 10, 4, 10);
    KWndText80 text;
    KWndEdit32 edit;
    KWndLabeledButton button;
    KWndImage image;
    KWndMovingImage moving;
    KWndShowAnimate slide;
    KWndImageAnimate drift;
    // All seven share one section below, so each layout key reaches every widget that knows it.
    // They are declared after the parent and so are destroyed before it.
    for (KWndWindow* w : std::initializer_list<KWndWindow*>{&text, &edit, &button, &image, &moving, &slide, &drift})
        parent.AppendChild(w);
    const std::string big = "2147483647", small = "-2147483648";
    ASSERT_TRUE(ui.Layout("[W]\nWidth=" + big + "\nHeight=" + big + "\nFont=" + big + "\nHAlign=1\nVAlign=2\nText=abc\n"
                          "Image=\\spr\\i.spr\nImgOffX=" + big + "\nImgOffY=" + small + "\nLabel=xy\nLabelXOffset=" + small +
                          "\nEndPos=" + big + "," + small + "\nStartPos=" + small + "," + big + "\nSpeedX=" + big +
                          "\nSpeedY=" + small + "\nMoveInterval=" + big + "\nType=2\nAnimation=1\n",
                          {{&text, "W"}, {&edit, "W"}, {&button, "W"}, {&image, "W"}, {&moving, "W"}, {&slide, "W"},
                           {&drift, "W"}}));
    moving.SetProgress(2147483647, 1);
    slide.Show();
    image.PlayAnimation(1, 1, 0, 3);
    WndRoot_SetFocus(&edit, 0);
    ui.Type("abc");
    // Large time steps between paints let the moving and animated widgets run on their extreme
    // positions, speeds and intervals, which a single paint would not reach.
    for (int i = 0; i < 3; ++i) {
        ui.Advance(100000);
        ui.Paint();
    }
}

}  // namespace
