// The system message pad: new lines scroll into view, the arrow buttons
// scroll a line a press and every fifth repeat while held, the fold button,
// growing by dragging the size handle upwards (never above the top limit,
// never below the minimum height), the focus rectangle and its colour, the
// collapsed and home places, and the tick that works only in play.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/KClientStates.h"
#include "context/KAppContext.h"
#include "context/KState.h"
#include "services/UiWindowRegistry.h"
#include "support/ui_harness.h"
#include "windows/hud/KSysMsgCentrePad.h"

namespace {

// The tests calculate with these numbers: the pad's corner at (10, 300), its height of 40, the
// handle's 200 by 8, the 20 pixel wide buttons and the dock at (600, 400). Changing one of them
// means changing the expected values below. MaxMsgCount=50 leaves room for the ten lines of the
// scrolling test.
constexpr const char* kScheme =
    "[Main]\nLeft=10\nTop=300\nWidth=220\nHeight=40\nDockLeft=600,400\n"
    "[BtnSize]\nLeft=0\nTop=0\nWidth=200\nHeight=8\nMoveable=1\nFollowMove=0,1\n"
    "FocusColor=10,20,30\nFocusColorAlpha=64\n"
    "[SysListBox]\nLeft=0\nTop=8\nWidth=200\nHeight=39\nFont=12\nMaxMsgCount=50\n"
    "[BtnHide]\nLeft=200\nTop=0\nWidth=20\nHeight=12\n"
    "[BtnUp]\nLeft=200\nTop=14\nWidth=20\nHeight=12\nSendHoldMsg=1\n"
    "[BtnDown]\nLeft=200\nTop=28\nWidth=20\nHeight=12\nSendHoldMsg=1\n";

struct SysMsgPadTest : ::testing::Test {
    // The windows must be registered before the pad is opened or called through UIOP. Fatal
    // assertions cannot be used in a constructor, so each test begins by checking the pad for null
    // itself.
    SysMsgPadTest() {
        UiRegisterListedWindows();
        ui.WriteScheme<KSysMsgCentrePad>(kScheme);
        pad = ui.Open<KSysMsgCentrePad>();
    }
    // The state machine is shared by the whole process, and the tick test moves it into play;
    // without the reset the next test would start there.
    ~SysMsgPadTest() override { ResetStateMachineForTests(); }
    void AddLines(int n) {
        for (int i = 0; i < n; ++i) {
            const std::string line = "line " + std::to_string(i);
            UiWindowCall(UIOP(KSysMsgCentrePad, AddMessage), reinterpret_cast<intptr_t>(line.c_str()),
                         static_cast<intptr_t>(line.size()));
        }
    }
    void Held(KWndButton& button, int times) {
        // The notification goes straight to the pad with the button as its parameter, as if that
        // button had reported being held. No clock is involved, so a test decides exactly how many
        // repeats arrive.
        for (int i = 0; i < times; ++i) pad->WndProc(WND_NOTIFY_BUTTON_HELD, WndToParam(&button), 0);
    }
    std::pair<int, int> Position() const {
        int x = 0, y = 0;
        pad->GetPosition(&x, &y);
        return {x, y};
    }
    int Height() const {
        int w = 0, h = 0;
        pad->GetSize(&w, &h);
        return h;
    }

    UiHarness ui;
    KSysMsgCentrePad* pad = nullptr;
};

TEST(SysMsgPadFocusColor, AlphaBecomesFiveBitsOnTop) {
    // Within 0 to 255 the top byte is (255 - alpha) / 8, rounded down: 64 gives 191 / 8 = 23, so
    // the whole colour is 0x17123456. Outside that range the formula is not applied, and both 300
    // and -1 give 22.
    const std::pair<int, uint32_t> cases[] = {{0, 31}, {64, 23}, {255, 0}, {300, 22}, {-1, 22}};
    for (const auto& [alpha, top] : cases)
        EXPECT_EQ(KSysMsgCentrePad::FocusColor(0x123456, alpha), (top << 24) | 0x123456u) << alpha;
}

TEST_F(SysMsgPadTest, NewLinesShowAtTheBottomAndTheArrowsScroll) {
    ASSERT_NE(pad, nullptr);
    AddLines(10);
    ASSERT_EQ(pad->m_List.GetVisibleLines(), 3);
    // Ten lines with three visible put the top line at 10 - 3 = 7, which is also as far down as
    // the pad can scroll.
    EXPECT_EQ(pad->m_List.GetTopLine(), 7) << "the newest lines at the bottom";
    ui.Click("BtnDown");
    EXPECT_EQ(pad->m_List.GetTopLine(), 7) << "already at the last line";
    ui.Click("BtnUp");
    EXPECT_EQ(pad->m_List.GetTopLine(), 6);
    // Holding: the press scrolls, then every fifth repeat.
    ui.LButtonDown("BtnUp");
    // The list has already moved from 6 to 5 with the button still down, so it is the press that
    // scrolls and not the release.
    EXPECT_EQ(pad->m_List.GetTopLine(), 5);
    Held(pad->m_Up, 4);
    EXPECT_EQ(pad->m_List.GetTopLine(), 5);
    Held(pad->m_Up, 1);
    EXPECT_EQ(pad->m_List.GetTopLine(), 4);
    ui.LButtonUp("BtnUp");
    ui.Click("BtnUp");
    EXPECT_EQ(pad->m_List.GetTopLine(), 3) << "a release starts the count again";
    // Three clicks bring the top line from 3 to 0, and the other three show that it stays there
    // and does not turn negative.
    for (int i = 0; i < 6; ++i) ui.Click("BtnUp");
    EXPECT_EQ(pad->m_List.GetTopLine(), 0);
    ui.Click("BtnDown");
    EXPECT_EQ(pad->m_List.GetTopLine(), 1);
}

TEST_F(SysMsgPadTest, LengthIsTakenAsSixteenBitsAndClosingEmptiesTheList) {
    ASSERT_NE(pad, nullptr);
    const char text[] = "abcdefgh";
    // Only the low 16 bits of the length count: 0x10005 is cut to 5, so five of the eight letters
    // arrive. Taken in full it would be 65541, far beyond the end of the text.
    UiWindowCall(UIOP(KSysMsgCentrePad, AddMessage), reinterpret_cast<intptr_t>(text), 0x10005);
    char out[32] = {};
    ASSERT_EQ(pad->m_List.GetCount(), 1);
    pad->m_List.GetOneMessage(0, out, sizeof(out), false);
    EXPECT_STREQ(out, "abcde");
    // With false the window is hidden but its object stays, which is why the pad can still be
    // questioned in the lines that follow.
    KSysMsgCentrePad::CloseWindow(false);
    EXPECT_EQ(pad->m_List.GetCount(), 0);
    EXPECT_FALSE(pad->IsVisible());
}

TEST_F(SysMsgPadTest, FoldButtonHidesAndShowsTheList) {
    ASSERT_NE(pad, nullptr);
    ui.Click("BtnHide");
    EXPECT_FALSE(pad->IsUnfolded());
    EXPECT_FALSE(pad->m_List.IsVisible());
    ui.Click("BtnHide");
    EXPECT_TRUE(pad->m_List.IsVisible());
}

TEST_F(SysMsgPadTest, FocusRectangleWhileHoveredAndUnfolded) {
    ASSERT_NE(pad, nullptr);
    const auto alphaRects = [&] {
        int n = 0;
        // The comparison adds 1 for each matching batch and 0 for the others. The shell collects
        // batches until ClearDrawn is called, so every later count is preceded by a clear.
        for (const auto& batch : ui.shell.batches) n += batch.kind == DRAW_KIND_ALPHA_RECTS;
        return n;
    };
    ui.Paint();
    EXPECT_EQ(alphaRects(), 0);
    // The mouse is over an arrow button and not over the size handle, yet the rectangle is
    // expected: hovering any such part of the pad is enough.
    ui.MouseMove("BtnUp");
    ui.shell.ClearDrawn();
    ui.Paint();
    ASSERT_EQ(alphaRects(), 1);
    for (const auto& batch : ui.shell.batches) {
        if (batch.kind != DRAW_KIND_ALPHA_RECTS) continue;
        // The batch must hold exactly one rectangle, so copying a single record below reads all of
        // it.
        ASSERT_EQ(batch.records.size(), sizeof(KDrawAlphaRect));
        KDrawAlphaRect rect;
        std::memcpy(&rect, batch.records.data(), sizeof(rect));
        // From the pad's corner across the list and down the handle's height.
        EXPECT_EQ(rect.x1, 10);
        EXPECT_EQ(rect.y1, 300);
        // The right edge is 10 + 200, the pad's left plus the list's width, and the bottom is 300
        // + 8, the pad's top plus the handle's height.
        EXPECT_EQ(rect.x2, 210);
        EXPECT_EQ(rect.y2, 308);
        EXPECT_EQ(rect.color.r, 10);
        EXPECT_EQ(rect.color.g, 20);
        EXPECT_EQ(rect.color.b, 30);
        // The alpha of 64 comes from FocusColorAlpha in the scheme and gives 191 / 8 = 23, the
        // same value as in the FocusColor test.
        EXPECT_EQ(rect.color.a, (255 - 64) / 8);
    }
    // The mouse stays on the pad for this click, so folding alone must account for the missing
    // rectangle. The pad is then unfolded again before the mouse leaves, so that each condition is
    // checked by itself.
    ui.Click("BtnHide");
    ui.shell.ClearDrawn();
    ui.Paint();
    EXPECT_EQ(alphaRects(), 0) << "folded";
    ui.Click("BtnHide");
    ui.MouseMove(700, 10);
    ui.shell.ClearDrawn();
    ui.Paint();
    EXPECT_EQ(alphaRects(), 0) << "the mouse left";
}

TEST_F(SysMsgPadTest, DraggingTheHandleUpGrowsThePad) {
    ASSERT_NE(pad, nullptr);
    int hx = 0, hy = 0;
    pad->m_SizeHandle.GetPosition(&hx, &hy);
    const auto [x, y] = ui.Centre("BtnSize");
    ui.LButtonDown(x, y);
    ui.MouseMove(x, y + 10);
    EXPECT_EQ(Height(), 40) << "no shrinking below the minimum";
    // The pad is already at its minimum height, so the 10 pixels downwards are not applied but
    // remembered, and a later upward move has to make up for them first.
    EXPECT_EQ(pad->PendingDrag(), 10);
    ui.MouseMove(x, y - 20);
    // From y + 10 to y - 20 the mouse goes up 30, of which 10 cancel the kept distance. The other
    // 20 raise the height from 40 to 60 and the top from 300 to 280, so the bottom edge stays at
    // 340.
    EXPECT_EQ(Height(), 60) << "30 up less the 10 kept";
    EXPECT_EQ(Position(), std::make_pair(10, 280));
    EXPECT_EQ(pad->PendingDrag(), 0);
    int nx = 0, ny = 0;
    pad->m_SizeHandle.GetPosition(&nx, &ny);
    EXPECT_EQ(std::make_pair(nx, ny), std::make_pair(hx, hy)) << "the handle stays at the pad's top";
    ui.LButtonUp(x, y - 20);
    EXPECT_EQ(pad->PendingDrag(), 0);
}

TEST_F(SysMsgPadTest, GrowingStopsAtTheTopLimit) {
    ASSERT_NE(pad, nullptr);
    // From the usual top of 300 a drag of 100 would end well short of the limit, so the pad is
    // moved up first. From 150 the drag asks for 50, but the pad grows only from 40 to 70; with
    // its bottom fixed at 190 the top stops at 120.
    pad->SetPosition(10, 150);
    const auto [x, y] = ui.Centre("BtnSize");
    ui.LButtonDown(x, y);
    ui.MouseMove(x, y - 100);
    ui.LButtonUp(x, y - 100);
    EXPECT_EQ(Position(), std::make_pair(10, KSysMsgCentrePad::kTopLimit));
    EXPECT_EQ(Height(), 70);
}

TEST_F(SysMsgPadTest, CollapsedAtTheDockAndHomeAgain) {
    ASSERT_NE(pad, nullptr);
    UiWindowCall(UIOP(KSysMsgCentrePad, SetCollapsed), 1);
    // The dock's x is 600 and the pad is placed one button width to the right of it, at 620. The
    // buttons move to -20 within the pad, which puts them at 600 on the screen; their heights
    // within the pad do not change.
    EXPECT_EQ(Position(), std::make_pair(620, 400));
    int bx = 0, by = 0;
    pad->m_Down.GetPosition(&bx, &by);
    EXPECT_EQ(std::make_pair(bx, by), std::make_pair(-20, 28));
    // The pad is moved away while collapsed, so the return to (10, 300) proves that the home place
    // is used and not the last position.
    pad->SetPosition(5, 5);
    UiWindowCall(UIOP(KSysMsgCentrePad, SetCollapsed), 0);
    EXPECT_EQ(Position(), std::make_pair(10, 300));
    pad->m_Fold.GetPosition(&bx, &by);
    EXPECT_EQ(std::make_pair(bx, by), std::make_pair(200, 0));
}

TEST_F(SysMsgPadTest, TickRefreshesTheShownLinesOnlyInPlay) {
    ASSERT_NE(pad, nullptr);
    AddLines(2);
    pad->m_List.SetTopLine(2);  // nothing shown from here
    ASSERT_EQ(pad->m_List.GetLinesShown(), 0);
    // The refresh interval has passed before the first walk, so only the client state can hold the
    // refresh back. The second walk needs no further wait.
    ui.Advance(KSysMsgCentrePad::kRefreshInterval);
    ui.FrameWalk();
    EXPECT_EQ(pad->m_List.GetLinesShown(), 0) << "not in play";
    App().States().PlaceAt(CLIENT_STATE_PLAY);
    ui.FrameWalk();
    EXPECT_EQ(pad->m_List.GetLinesShown(), 2);
}

}  // namespace
