// The window-tree root: hover order, modal windows, Esc and Enter, hot keys
// beside a focused edit box, raising, capture, the background window, the
// held object, and windows destroyed while a message is on its way.
#include <gtest/gtest.h>

#include <vector>

#include "support/ui_harness.h"
#include "ui/KWndEdit.h"
#include "ui/KWndRoot.h"

namespace {

// The hot-key callback has no parameter for a context, so what it sees and what it answers are
// kept in globals.
std::vector<UINT> g_hotKeys;
// With 0 the key goes on to the windows as if no command had wanted it; with 1 the routing ends
// there.
int g_hotKeyAnswer = 0;
int RecordHotKey(UINT key, int) {
    g_hotKeys.push_back(key);
    return g_hotKeyAnswer;
}

struct RootTest : ::testing::Test {
    // The globals keep their values from one test to the next, so each test starts with an empty
    // list and an answer of 0.
    RootTest() {
        g_hotKeys.clear();
        g_hotKeyAnswer = 0;
        g_UiServices.executeHotKey = RecordHotKey;
    }
    UiHarness ui;
};

// Used to filter the log down to the hover messages. The notifications that children send to their
// parents are left out and counted separately.
constexpr std::initializer_list<uint32_t> kHoverMsgs = {WND_MSG_MOUSE_ENTER, WND_MSG_MOUSE_LEAVE,
                                                        WND_MSG_CHILD_MOUSE_ENTER, WND_MSG_CHILD_MOUSE_LEAVE};

// A window hears of its own enter and leave, and a parent hears of its children's too. Crossing
// from one child to another sends the parent no leave of its own, because the mouse never left it.
TEST_F(RootTest, HoverEnterAndLeaveOrder) {
    UiProbe win(ui.log, "win"), a(ui.log, "a"), b(ui.log, "b"), other(ui.log, "other");
    win.AppendChild(&a);
    win.AppendChild(&b);
    WndRoot_AddWindow(&win, 1);
    WndRoot_AddWindow(&other, 1);
    ASSERT_TRUE(ui.Layout("[Win]\nWidth=200\nHeight=100\n[A]\nWidth=50\nHeight=50\n[B]\nLeft=100\nWidth=50\nHeight=50\n"
                          "[Other]\nLeft=300\nWidth=100\nHeight=100\n",
                          {{&win, "Win"}, {&a, "A"}, {&b, "B"}, {&other, "Other"}}));
    ui.MouseMove("A");
    EXPECT_EQ(ui.log.Lines(kHoverMsgs),
              (std::vector<std::string>{"win:WND_MSG_MOUSE_ENTER", "a:WND_MSG_MOUSE_ENTER", "win:WND_MSG_CHILD_MOUSE_ENTER"}));
    ui.log.Clear();
    ui.MouseMove("B");
    EXPECT_EQ(ui.log.Lines(kHoverMsgs),
              (std::vector<std::string>{"a:WND_MSG_MOUSE_LEAVE", "win:WND_MSG_CHILD_MOUSE_LEAVE", "b:WND_MSG_MOUSE_ENTER",
                                        "win:WND_MSG_CHILD_MOUSE_ENTER"}));
    // The children told their parent as well.
    EXPECT_EQ(ui.log.Count("win", WND_NOTIFY_MOUSE_LEAVE), 1);
    EXPECT_EQ(ui.log.Count("win", WND_NOTIFY_MOUSE_ENTER), 1);
    ui.log.Clear();
    // Going to another top-level window, the outer change comes first: win is left and other
    // entered before b, the child, hears that it was left.
    ui.MouseMove("Other");
    EXPECT_EQ(ui.log.Lines(kHoverMsgs), (std::vector<std::string>{"win:WND_MSG_MOUSE_LEAVE", "other:WND_MSG_MOUSE_ENTER",
                                                                  "b:WND_MSG_MOUSE_LEAVE", "win:WND_MSG_CHILD_MOUSE_LEAVE"}));
    EXPECT_EQ(WndRoot_GetHover(), &other);
}

// Background input is switched on and the window below is visible, so the zero counts can only
// come from the modal window. It sits in layer 2, above the layer of the other window.
TEST_F(RootTest, ModalWindowCatchesInputAndEscapeAndEnter) {
    UiProbe below(ui.log, "below"), modal(ui.log, "modal"), background(ui.log, "background");
    WndRoot_AddWindow(&below, 1);
    WndRoot_AddWindow(&modal, 2);
    WndRoot_SetBackgroundWindow(&background);
    WndRoot_EnableBackgroundInput(true);
    ASSERT_TRUE(ui.Layout("[Below]\nWidth=400\nHeight=400\n[Modal]\nLeft=500\nWidth=100\nHeight=100\n",
                          {{&below, "Below"}, {&modal, "Modal"}}));
    WndRoot_SetModal(&modal);
    ui.Click("Below");
    ui.Click(700, 500);  // empty screen
    EXPECT_EQ(ui.log.Count("below", WM_LBUTTONDOWN), 0);
    EXPECT_EQ(ui.log.Count("background", WM_LBUTTONDOWN), 0);
    ui.Click("Modal");
    EXPECT_EQ(ui.log.Count("modal", WM_LBUTTONDOWN), 1);

    ui.log.Clear();
    // Esc goes to the modal window alone: one entry in the whole log and no hot key asked.
    ui.KeyDown(VK_ESCAPE);
    EXPECT_EQ(ui.log.Lines(), (std::vector<std::string>{"modal:WND_MSG_ESCAPE"}));
    EXPECT_TRUE(g_hotKeys.empty());

    ui.log.Clear();
    // Enter is told to the modal window but not used up by it. The hot-key function is asked as
    // well, and since it answers 0 the key goes on as a plain WM_KEYDOWN.
    ui.KeyDown(VK_RETURN);
    EXPECT_EQ(ui.log.Count("modal", WND_MSG_ENTER), 1);
    EXPECT_EQ(g_hotKeys, std::vector<UINT>{VK_RETURN});
    // Then offered to the layers, top first, and to the world view.
    EXPECT_EQ(ui.log.Lines({WM_KEYDOWN}),
              (std::vector<std::string>{"modal:WM_KEYDOWN", "below:WM_KEYDOWN", "background:WM_KEYDOWN"}));
}

// A and B overlap from x 50 to 100, as do the two in layer 0. The chain of a layer runs from the
// lowest window to the highest, so the window last added or raised is at its end.
TEST_F(RootTest, ClickRaisesOnlyMiddleLayerWindowsAndNotWhileHolding) {
    UiProbe a(ui.log, "a"), b(ui.log, "b"), low(ui.log, "low"), low2(ui.log, "low2");
    WndRoot_AddWindow(&a, 1);
    WndRoot_AddWindow(&b, 1);
    WndRoot_AddWindow(&low, 0);
    WndRoot_AddWindow(&low2, 0);
    ASSERT_TRUE(ui.Layout("[A]\nWidth=100\nHeight=100\n[B]\nLeft=50\nWidth=100\nHeight=100\n"
                          "[Low]\nTop=300\nWidth=100\nHeight=100\n[Low2]\nLeft=50\nTop=300\nWidth=100\nHeight=100\n",
                          {{&a, "A"}, {&b, "B"}, {&low, "Low"}, {&low2, "Low2"}}));
    KWndObjectCell item{WND_CELL_ITEM, 7, 0, 0, 1, 1, 3};
    ASSERT_EQ(WndRoot_StartHoldObject(&item, nullptr), 1);
    ui.Click(10, 10);
    // The click at (10, 10) hits only A, yet A is still first in the chain, so below B.
    EXPECT_EQ(WndRoot_GetLayerHead(1)->GetNextWnd(), &a);  // not raised while holding
    WndRoot_ClearHeldObject();
    ui.Click(10, 10);
    EXPECT_EQ(b.GetNextWnd(), &a);
    // The point (75, 50) lies in both windows, so the answer shows which one is on top.
    EXPECT_EQ(WndRoot_HitTopWindow(75, 50, false), &a);
    ui.Click(10, 310);
    EXPECT_EQ(low.GetNextWnd(), &low2);  // layer 0 keeps its order
    // A button press whose position disagrees with the system's is stale.
    ui.system.messagePosMatches = false;
    ui.log.Clear();
    // The point (120, 10) lies in B only. B must neither get the press nor be raised, and A having
    // no next window shows it is still the highest.
    ui.LButtonDown(120, 10);
    EXPECT_EQ(ui.log.Count("b", WM_LBUTTONDOWN), 0);
    EXPECT_EQ(a.GetNextWnd(), nullptr);
}

// A hidden top-level window is passed over without asking it (the mouse
// rests or moves over many of them every frame); the one below it is hit.
TEST_F(RootTest, HiddenTopLevelWindowsAreNotAskedWhetherTheyAreHit) {
    struct Asked : KWndWindow {
        // Counts the question and leaves the answer to the base class, so the hit test gives the
        // same result as with plain windows.
        int PtInWindow(int x, int y, int includePenetrating) override {
            ++asks;
            return KWndWindow::PtInWindow(x, y, includePenetrating);
        }
        int asks = 0;
    };
    Asked below, hidden;
    WndRoot_AddWindow(&below, 1);
    WndRoot_AddWindow(&hidden, 1);
    ASSERT_TRUE(ui.Layout("[Below]\nWidth=100\nHeight=100\n[Hidden]\nWidth=100\nHeight=100\nVisible=0\n",
                          {{&below, "Below"}, {&hidden, "Hidden"}}));
    // Both windows cover the same square and the hidden one was added last. If it were not passed
    // over it would be the first to be asked.
    EXPECT_EQ(WndRoot_HitTopWindow(10, 10, false), &below);
    EXPECT_EQ(hidden.asks, 0);
    // Once shown, the same window is asked once and is hit, so it was passed over only for being
    // hidden.
    hidden.Show();
    EXPECT_EQ(WndRoot_HitTopWindow(10, 10, false), &hidden);
    EXPECT_EQ(hidden.asks, 1);
    below.Detach();
    hidden.Detach();
}

// Keys go first to the focused edit box, then to the hot-key function, then to the layers. A key
// that the edit box has a use for stops there, so typing an A does not run the command bound to A.
TEST_F(RootTest, FocusedEditLeavesOnlyUnusedKeysToHotKeys) {
    UiProbe win(ui.log, "win");
    KWndEdit256 edit;
    win.AppendChild(&edit);
    WndRoot_AddWindow(&win, 1);
    ASSERT_TRUE(ui.Layout("[Win]\nWidth=300\nHeight=100\n[Edit]\nWidth=200\nHeight=20\nType=2\n",
                          {{&win, "Win"}, {&edit, "Edit"}}));
    ui.Click("Edit");
    ASSERT_EQ(WndRoot_GetFocus(), &edit);
    ui.KeyDown(VK_F5);
    // The function key is of no use to the edit box. The hot-key function records it and answers
    // 0, which is why win sees it too.
    EXPECT_EQ(g_hotKeys, std::vector<UINT>{VK_F5});
    EXPECT_EQ(ui.log.Count("win", WM_KEYDOWN), 1);  // no hot key took it: the layers see it
    g_hotKeys.clear();
    ui.log.Clear();
    ui.KeyDown('A');
    ui.KeyDown(0xC0);  // backquote
    ui.KeyDown(0xDB);  // [
    ui.KeyDown(0xDD);  // ]
    EXPECT_TRUE(g_hotKeys.empty());
    EXPECT_EQ(ui.log.Count("win", WM_KEYDOWN), 0);
    // A hot key that runs a command ends the routing.
    g_hotKeyAnswer = 1;
    // F6 and not F5 again: the same hot key pressed twice within 300 milliseconds would be
    // dropped, and the test would prove nothing.
    ui.KeyDown(VK_F6);
    EXPECT_EQ(g_hotKeys, std::vector<UINT>{VK_F6});
    EXPECT_EQ(ui.log.Count("win", WM_KEYDOWN), 0);
    // A click elsewhere takes the focus away.
    ui.Click(290, 90);
    // The point (290, 90) is still inside win, 300 by 100, but outside the edit box, 200 by 20. A
    // click in the same top-level window is enough to take the focus.
    EXPECT_EQ(WndRoot_GetFocus(), nullptr);
}

// The wait counts from the last press that ran, not from the one dropped. The third F1 comes 101
// milliseconds after the dropped one but 301 after the first, so it runs.
TEST_F(RootTest, SameHotKeyWithin300MsRunsOnce) {
    ui.KeyDown(VK_F1);
    ui.Advance(200);
    ui.KeyDown(VK_F1);
    EXPECT_EQ(g_hotKeys.size(), 1u);
    ui.Advance(101);
    ui.KeyDown(VK_F1);
    EXPECT_EQ(g_hotKeys.size(), 2u);
    // Only the latest hot key is remembered. F2 takes its place, and F1 then runs again although
    // no time has passed.
    ui.KeyDown(VK_F2);
    ui.KeyDown(VK_F1);
    EXPECT_EQ(g_hotKeys, (std::vector<UINT>{VK_F1, VK_F1, VK_F2, VK_F1}));
    // A key message without a repeat count is not a key press.
    ui.Advance(1000);
    ui.KeyDown(VK_F3, 0);
    // A full second had gone by, so F3 was not held back by the 300-millisecond rule; the repeat
    // count of 0 is the reason.
    EXPECT_EQ(g_hotKeys.size(), 4u);
    // Only print screen among the key releases, and Alt among the system ones.
    ui.Advance(1000);
    ui.KeyUp(VK_F4);
    ui.KeyUp(VK_SNAPSHOT);
    ui.Send(WM_SYSKEYUP, VK_MENU, 1);
    // The release of F4 has left no entry, while the other two have been added in the order they
    // came.
    EXPECT_EQ(g_hotKeys, (std::vector<UINT>{VK_F1, VK_F1, VK_F2, VK_F1, VK_SNAPSHOT, VK_MENU}));
}

// The newest modal window is at index 0. After five calls the stack reads 4, 3, 2, 1, with window
// 0 dropped from the bottom.
TEST_F(RootTest, ModalStackHoldsFourWithoutDuplicates) {
    UiProbe w[5] = {{ui.log, "0"}, {ui.log, "1"}, {ui.log, "2"}, {ui.log, "3"}, {ui.log, "4"}};
    for (auto& m : w) WndRoot_SetModal(&m);
    EXPECT_EQ(WndRoot_GetModal(0), &w[4]);
    EXPECT_EQ(WndRoot_GetModal(3), &w[1]);  // the first one was pushed out
    // Window 2 is already in the stack, so it moves to the top and is not entered twice: 2, 4, 3,
    // 1.
    WndRoot_SetModal(&w[2]);
    EXPECT_EQ(WndRoot_GetModal(0), &w[2]);
    EXPECT_EQ(WndRoot_GetModal(1), &w[4]);
    EXPECT_EQ(WndRoot_GetModal(2), &w[3]);
    EXPECT_EQ(WndRoot_GetModal(3), &w[1]);
    // With 4 gone the stack reads 2, 3, 1 and the last place is empty.
    w[4].Hide();  // hiding leaves the stack, closing the gap
    EXPECT_EQ(WndRoot_GetModal(1), &w[3]);
    EXPECT_EQ(WndRoot_GetModal(3), nullptr);
    // Null is ignored. It does not clear the stack or take off the top window.
    WndRoot_SetModal(nullptr);
    EXPECT_EQ(WndRoot_GetModal(0), &w[2]);
}

// Making a window modal takes the focus from any window outside its own tree and leaves it alone
// within.
TEST_F(RootTest, ModalWindowTakesFocusAwayFromOthers) {
    UiProbe other(ui.log, "other"), modal(ui.log, "modal"), inner(ui.log, "inner");
    modal.AppendChild(&inner);
    WndRoot_SetFocus(&inner, 0);
    WndRoot_SetModal(&modal);
    EXPECT_EQ(WndRoot_GetFocus(), &inner);  // same top-level window
    WndRoot_SetFocus(&other, 0);
    // The window is already the top modal one, but the focus is still checked again and taken from
    // other.
    WndRoot_SetModal(&modal);
    EXPECT_EQ(WndRoot_GetFocus(), nullptr);
}

// With flag 0 the capture window and its children work as usual and only moves outside go to the
// capture window. With flag 1 it gets everything, even over its own child.
TEST_F(RootTest, CaptureRoutesByExclusiveFlag) {
    UiProbe win(ui.log, "win"), kid(ui.log, "kid"), elsewhere(ui.log, "elsewhere");
    win.AppendChild(&kid);
    WndRoot_AddWindow(&win, 1);
    WndRoot_AddWindow(&elsewhere, 1);
    ASSERT_TRUE(ui.Layout("[Win]\nWidth=100\nHeight=100\n[Kid]\nWidth=50\nHeight=50\n"
                          "[Else]\nLeft=200\nWidth=100\nHeight=100\n",
                          {{&win, "Win"}, {&kid, "Kid"}, {&elsewhere, "Else"}}));
    WndRoot_SetCapture(&win, 0);
    ui.log.Clear();
    ui.MouseMove("Kid");
    ui.MouseMove("Else");
    EXPECT_EQ(ui.log.Count("kid", WM_MOUSEMOVE), 1);
    EXPECT_EQ(ui.log.Count("win", WM_MOUSEMOVE), 1);  // outside it: the capture window
    EXPECT_EQ(ui.log.Count("elsewhere", WM_MOUSEMOVE), 0);
    // Setting null gives the capture up, and the window that had it is told.
    WndRoot_SetCapture(nullptr, 0);
    EXPECT_EQ(ui.log.Count("win", WND_MSG_CAPTURE_LOST), 1);
    WndRoot_SetCapture(&win, 1);
    ui.log.Clear();
    ui.MouseMove("Kid");
    EXPECT_EQ(ui.log.Count("kid", WM_MOUSEMOVE), 0);
    EXPECT_EQ(ui.log.Count("win", WM_MOUSEMOVE), 1);
    // Naming a window releases the capture only if that window has it, so one that never took it
    // cannot end another's. Null releases it whoever holds it.
    WndRoot_ReleaseCapture(&kid);  // not the capture: nothing
    EXPECT_EQ(WndRoot_GetCapture(), &win);
    WndRoot_ReleaseCapture(nullptr);
    EXPECT_EQ(WndRoot_GetCapture(), nullptr);
    // The system's mouse capture has to go together with the root's own, or moves outside the game
    // window would still arrive.
    EXPECT_FALSE(ui.system.captured);
}

TEST_F(RootTest, EmptyScreenGoesToBackgroundAndClearsFocus) {
    // Static so that the lambda can reach it without a capture. Being static it also survives a
    // repeated run, so it is set to 0 by hand.
    static int cursorRestores;
    cursorRestores = 0;
    g_UiServices.updateCursorForMode = [] { ++cursorRestores; };
    UiProbe background(ui.log, "background"), win(ui.log, "win"), focus(ui.log, "focus");
    WndRoot_AddWindow(&win, 1);
    ASSERT_TRUE(ui.Layout("[Win]\nWidth=100\nHeight=100\n", {{&win, "Win"}}));
    WndRoot_SetBackgroundWindow(&background);
    WndRoot_SetFocus(&focus, 0);
    ui.Click(500, 500);
    EXPECT_EQ(ui.log.Count("background", WM_LBUTTONDOWN), 0);  // input disabled at start
    WndRoot_EnableBackgroundInput(true);
    // Set again so that the check below rests on the second click alone, whatever the first one
    // did to the focus.
    WndRoot_SetFocus(&focus, 0);
    ui.Click(500, 500);
    EXPECT_EQ(WndRoot_GetFocus(), nullptr);
    EXPECT_EQ(ui.log.Count("background", WM_LBUTTONDOWN), 1);
    EXPECT_EQ(ui.log.Count("background", WM_LBUTTONUP), 1);
    // Nothing restores the cursor while the mouse is over the world view; that happens only on the
    // way back to a window.
    EXPECT_EQ(cursorRestores, 0);
    ui.MouseMove("Win");
    EXPECT_EQ(cursorRestores, 1);  // back from the world view: the mode's cursor
    ui.log.Clear();
    ui.KeyDown('Q');
    // With no focus and no hot key taking it, a key is offered to the windows first and to the
    // world view last.
    EXPECT_EQ(ui.log.Lines(), (std::vector<std::string>{"win:WM_KEYDOWN", "background:WM_KEYDOWN"}));
}

TEST_F(RootTest, HeldObjectIsPaintedAtTheCursor) {
    // Static for the same reason as a counter would be: the lambda below has no captures. The -1
    // tells "not painted" from a painted 0.
    static int paintedX, paintedY, paintedIndex;
    paintedX = paintedY = paintedIndex = -1;
    KWndObjectCell none{};
    // A cell of kind 0 is empty, and neither it nor a null pointer can be picked up.
    EXPECT_EQ(WndRoot_StartHoldObject(&none, nullptr), 0);
    EXPECT_EQ(WndRoot_StartHoldObject(nullptr, nullptr), 0);
    KWndObjectCell item{WND_CELL_ITEM, 12, 1, 2, 1, 1, 4};
    ASSERT_EQ(WndRoot_StartHoldObject(&item, [](int x, int y, const KWndObjectCell& o) {
                  paintedX = x;
                  paintedY = y;
                  paintedIndex = o.nIndex;
              }),
              1);
    // Something is already held, so a second start is refused and the first object stays with its
    // paint function.
    EXPECT_EQ(WndRoot_StartHoldObject(&item, nullptr), 0);
    KWndObjectCell same = item;
    same.nX = 9;
    // Where the object lies within its container does not count when comparing, so nX may differ.
    // A different nPlace makes it another object.
    EXPECT_EQ(WndRoot_IsHoldingObject(&same), 1);
    same.nPlace = 5;
    EXPECT_EQ(WndRoot_IsHoldingObject(&same), 0);
    ui.MouseMove(33, 44);
    ui.Paint();
    EXPECT_EQ(paintedX, 33);
    EXPECT_EQ(paintedY, 44);
    EXPECT_EQ(paintedIndex, 12);
    KWndObjectCell out{};
    EXPECT_EQ(WndRoot_GetHeldObject(&out), 1);
    EXPECT_EQ(out.nIndex, 12);
    WndRoot_ClearHeldObject();
    EXPECT_EQ(WndRoot_GetHeldObject(&out), 0);
    // out still had the item from the call before. With nothing held the cell is emptied, so a
    // caller that overlooks the 0 does not go on with old data.
    EXPECT_EQ(out.nKind, 0);
}

// While foreign is set, messages count as meant for another window and none may reach the tree.
// WM_SETCURSOR is handled by the root itself: the cursor is set once more and no window hears of
// it.
TEST_F(RootTest, ForeignMessagesAreIgnoredAndSetCursorReapplies) {
    UiProbe win(ui.log, "win");
    WndRoot_AddWindow(&win, 1);
    ASSERT_TRUE(ui.Layout("[Win]\nWidth=100\nHeight=100\n", {{&win, "Win"}}));
    ui.system.foreign = true;
    ui.Click("Win");
    ui.KeyDown('Q');
    EXPECT_TRUE(ui.log.entries.empty());
    ui.system.foreign = false;
    int before = ui.system.cursorSets;
    ui.Send(WM_SETCURSOR, 0, 0);
    EXPECT_EQ(ui.system.cursorSets, before + 1);
    EXPECT_TRUE(ui.log.entries.empty());
}

// --- windows destroyed during dispatch (run under AddressSanitizer) ---------------

TEST_F(RootTest, DialogDeletedByItsOwnButtonClick) {
    // Allocated with new because the handler deletes both during the click; a window on the stack
    // would be destroyed a second time at the end of the test.
    auto* dialog = new UiProbe(ui.log, "dialog");
    auto* close = new KWndWindow;  // a plain child: its click notifies the dialog
    dialog->AppendChild(close);
    WndRoot_AddWindow(dialog, 2);
    WndRoot_SetModal(dialog);
    ASSERT_TRUE(ui.Layout("[D]\nWidth=100\nHeight=100\n[Close]\nWidth=20\nHeight=20\n", {{dialog, "D"}, {close, "Close"}}));
    // The handler is a member of the dialog, so deleting the dialog destroys the very function
    // that is running. After that line it may only return; nothing it has captured may be used.
    dialog->handler = [&](uint32_t msg, WPARAM, LPARAM) {
        if (msg == WND_NOTIFY_CLICK) {
            delete close;
            delete dialog;  // the message still travels back through both
            return 1;
        }
        return 0;
    };
    // A KWndRef follows the window and turns false when it is destroyed, so it can be asked safely
    // where the plain pointer cannot.
    KWndRef ref(dialog);
    ui.Click("Close");
    EXPECT_FALSE(ref);
    // The root has to forget the dialog everywhere it kept it, here as modal window and as hovered
    // window.
    EXPECT_EQ(WndRoot_GetModal(0), nullptr);
    EXPECT_EQ(WndRoot_GetHover(), nullptr);
    ui.Click(10, 10);  // nothing left there
    // Esc, painting and the frame walk each look through the tree or the modal stack. A pointer
    // left over there would be used now and show up under the sanitizer.
    ui.KeyDown(VK_ESCAPE);
    ui.Paint();
    ui.FrameWalk();
}

TEST_F(RootTest, WindowsDeletedByHoverMessages) {
    auto* first = new UiProbe(ui.log, "first");
    auto* second = new UiProbe(ui.log, "second");
    auto* kid = new UiProbe(ui.log, "kid");
    second->AppendChild(kid);
    WndRoot_AddWindow(first, 1);
    WndRoot_AddWindow(second, 1);
    ASSERT_TRUE(ui.Layout("[F]\nWidth=100\nHeight=100\n[S]\nLeft=200\nWidth=100\nHeight=100\n[K]\nWidth=50\nHeight=50\n",
                          {{first, "F"}, {second, "S"}, {kid, "K"}}));
    ui.MouseMove("F");
    // Leaving the first window deletes the second one (and its child) before
    // the mouse arrives there.
    first->handler = [&](uint32_t msg, WPARAM, LPARAM) {
        if (msg == WND_MSG_MOUSE_LEAVE) {
            // The child goes before its parent, so neither is left pointing at the other.
            delete kid;
            delete second;
        }
        return 0;
    };
    // The point lies in second, which starts at x 200, and inside its child K, 50 by 50. The
    // target found for this move is therefore deleted by the leave message that comes before its
    // enter.
    ui.MouseMove(225, 25);
    EXPECT_EQ(WndRoot_GetHover(), nullptr);
    // The log belongs to the harness and goes by name, so kid can still be asked about after it is
    // gone.
    EXPECT_EQ(ui.log.Count("kid", WND_MSG_MOUSE_ENTER), 0);
    // first was left and has no hover any more. The last move goes to where it stood, with an
    // empty tree underneath.
    delete first;
    ui.MouseMove(10, 10);
}

// The first half deletes the focused window within its own key message, the second half a window
// that the walk through a layer has yet to reach.
TEST_F(RootTest, FocusWindowDeletedByItsKey) {
    auto* win = new UiProbe(ui.log, "win");
    UiProbe next(ui.log, "next");
    WndRoot_AddWindow(win, 1);
    WndRoot_AddWindow(&next, 1);
    WndRoot_SetFocus(win, 0);
    win->handler = [&](uint32_t msg, WPARAM, LPARAM) {
        if (msg == WM_KEYDOWN) delete win;
        return 1;
    };
    ui.KeyDown('K');
    EXPECT_EQ(WndRoot_GetFocus(), nullptr);
    EXPECT_EQ(ui.log.Count("next", WM_KEYDOWN), 0);  // the routing ended with the focus
    // A layer window that deletes the next one while keys are offered.
    auto* victim = new UiProbe(ui.log, "victim");
    WndRoot_AddWindow(victim, 0);
    auto* killer = new UiProbe(ui.log, "killer");
    WndRoot_AddWindow(killer, 0);
    WndRoot_GetLayerHead(0)->GetNextWnd()->BringToTop();  // killer first, victim after it
    killer->handler = [&](uint32_t msg, WPARAM, LPARAM) {
        if (msg == WM_KEYDOWN) delete victim;
        return 0;
    };
    // The same key again, so the clock is moved past the 300 milliseconds in which a repeat could
    // be dropped.
    ui.Advance(1000);
    ui.KeyDown('K');
    EXPECT_EQ(ui.log.Count("victim", WM_KEYDOWN), 0);
    delete killer;
}

// The three windows stand in the chain as a, b, c. One is deleted by another during the frame
// walk, one deletes itself while painting, and c must be the only one left.
TEST_F(RootTest, PulseAndPaintMayDeleteWindows) {
    struct Killer : KWndWindow {
        KWndWindow* target = nullptr;
        bool self = false;
        void Pulse() override {
            if (target) {
                // Set to null after the delete so that a later pulse does not delete the same
                // window twice.
                delete target;
                target = nullptr;
            }
        }
        void PaintWindow() override {
            // Nothing of the object may be touched after this, and the painter must already know
            // its next window without asking this one.
            if (self) delete this;
        }
    };
    auto* a = new Killer;
    auto* b = new Killer;
    auto* c = new Killer;
    WndRoot_AddWindow(a, 1);
    WndRoot_AddWindow(b, 1);
    WndRoot_AddWindow(c, 1);
    // c is reached first and deletes a, which the walk has still to come to.
    c->target = a;  // the walk goes from the end of the chain
    b->self = true;
    ui.FrameWalk();
    ui.Paint();
    // The chain has closed over both gaps: c follows the head directly and nothing follows c.
    EXPECT_EQ(WndRoot_GetLayerHead(1)->GetNextWnd(), c);
    EXPECT_EQ(c->GetNextWnd(), nullptr);
    delete c;
}

}  // namespace

namespace {

// Records the order in which the root paints and offers input.
std::vector<std::string> g_order;

// Notes only that it was painted, in the same list as the popup, the tip and the held object, so
// one comparison covers the order of them all.
class OrderProbe : public KWndWindow {
public:
    explicit OrderProbe(std::string name) : name_(std::move(name)) {}
    void PaintWindow() override { g_order.push_back("paint " + name_); }

private:
    std::string name_;
};

class FakePopup : public KUiPopupHost {
public:
    int HandleInput(UINT msg, WPARAM, LPARAM) override {
        g_order.push_back("popup input");
        // Mouse moves are let through even while the popup takes everything else, so hovering goes
        // on underneath.
        return take && msg != WM_MOUSEMOVE;
    }
    void Paint() override { g_order.push_back("paint popup"); }
    // The window is on its way out when this is called. The pointer is kept only to be compared
    // with null and must not be followed.
    void OnOwnerGone(KWndWindow* w) override { gone = w; }
    bool take = false;
    KWndWindow* gone = nullptr;
};

class FakeTipStep : public KUiTipHost {
public:
    void Cancel() override {}
    void OnWindowGone(KWndWindow*) override {}
    bool IsOwner(KWndWindow*) override { return false; }
    void ShowText(KWndWindow*, int, int, const char*, int, uint32_t) override {}
    // The root calls this as the last step of a paint; the other functions are empty because this
    // test needs nothing from them.
    void Step() override { g_order.push_back("paint tip"); }
};

TEST_F(RootTest, PaintOrderAndPopupFirst) {
    g_order.clear();
    FakePopup popup;
    FakeTipStep tip;
    // Both fakes are declared before the windows, so they are still alive while the windows at the
    // end of the test are destroyed.
    g_UiServices.popup = &popup;
    g_UiServices.tip = &tip;
    OrderProbe background("background"), low("low"), high("high"), kid("kid"), hidden("hidden");
    high.AppendChild(&kid);
    // Layer 2 is filled before layer 0 on purpose: the painting must follow the layer number and
    // not the order of adding.
    WndRoot_AddWindow(&high, 2);
    WndRoot_AddWindow(&low, 0);
    WndRoot_AddWindow(&hidden, 1);
    hidden.Hide();
    WndRoot_SetBackgroundWindow(&background);
    ui.Paint();
    // The hidden window in layer 1 is missing, and so is the background, which is painted only
    // once ShowBackgroundWindow has been called with true. A child comes after its parent.
    EXPECT_EQ(g_order, (std::vector<std::string>{"paint low", "paint high", "paint kid", "paint popup", "paint tip"}));
    WndRoot_ShowBackgroundWindow(true);
    KWndObjectCell item{WND_CELL_ITEM, 1, 0, 0, 1, 1, 1};
    WndRoot_StartHoldObject(&item, [](int, int, const KWndObjectCell&) { g_order.push_back("paint held"); });
    g_order.clear();
    ui.Paint();
    // The held object is painted above all windows but below the popup and the tip.
    EXPECT_EQ(g_order, (std::vector<std::string>{"paint background", "paint low", "paint high", "paint kid", "paint held",
                                                 "paint popup", "paint tip"}));
    // The popup sees input first; what it takes goes nowhere else.
    UiProbe win(ui.log, "win");
    WndRoot_AddWindow(&win, 1);
    ASSERT_TRUE(ui.Layout("[W]\nWidth=100\nHeight=100\n", {{&win, "W"}}));
    popup.take = true;
    ui.Click("W");
    ui.KeyDown('Z');
    EXPECT_EQ(ui.log.Count("win", WM_LBUTTONDOWN), 0);
    EXPECT_EQ(ui.log.Count("win", WM_KEYDOWN), 0);
    // The popup stands before the hot keys too: the Z it took was not even offered to them.
    EXPECT_TRUE(g_hotKeys.empty());
    popup.take = false;
    ui.Click("W");
    EXPECT_EQ(ui.log.Count("win", WM_LBUTTONDOWN), 1);
    {
        KWndWindow owner;
    }
    // The window that just went never had a popup. The root reports every destroyed window and
    // leaves it to the popup to see whether it was the owner.
    EXPECT_NE(popup.gone, nullptr);  // destroyed windows are forgotten as owners
    // The hovered window's outline and position while debugging.
    WndRoot_SetDebugOutline(true);
    ui.shell.ClearDrawn();
    ui.Paint();
    bool outlined = false;
    // The position text only has to begin like this; rfind with a start of 0 matches at the front
    // alone. The mouse still rests on W from the last click, which gives 0,0 and 100 by 100.
    for (const auto& t : ui.shell.texts) outlined = outlined || t.text.rfind("Pos:0,0,Size:100,100", 0) == 0;
    EXPECT_TRUE(outlined);
    // The fakes are on this function's stack, so the global pointers to them must be cleared
    // before it returns.
    g_UiServices.popup = nullptr;
    g_UiServices.tip = nullptr;
}

}  // namespace
