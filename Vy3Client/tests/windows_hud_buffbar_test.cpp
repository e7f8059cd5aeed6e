// The buff bar: its time texts, the grid it lays out, the count-down between
// the world library's refreshes (paused and permanent states stand still),
// which icons take the mouse, and the pause and cancel requests.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "windows/dialogs/KUiMsgBox.h"
#include "services/UiObjectCells.h"
#include "services/UiWindowRegistry.h"
#include "support/hud_world_shell.h"
#include "support/ui_harness.h"
#include "windows/hud/KUiBuffBar.h"

namespace {

// State times are counted in ticks, 18 to the second, so 2 * kSecond is 36 ticks and reads "2s".
constexpr int kSecond = 18;

// Cells are 24 wide but step by 30 across and 36 down, and each time text starts at 36, just under
// its icon, which ends at 10 + 24 = 34. The text also starts 2 to the left of the icon, which the
// cover test relies on.
constexpr const char* kScheme =
    "[Main]\nLeft=100\nTop=40\nWidth=400\nHeight=200\n"
    "[BuffList]\nLeft=10\nTop=10\nWidth=24\nHeight=24\nRowCount=8\nOffset=30,36\n"
    "[CountDownList]\nLeft=8\nTop=36\nWidth=30\nHeight=12\nFont=12\n";

// The cancel question needs a layout of its own, because Answer really clicks its buttons. The
// section names FirstBtn and SecondBtn are the names the tests pass to Answer.
constexpr const char* kQuestionScheme =
    "[Main]\nLeft=240\nTop=230\nWidth=320\nHeight=130\n[Info]\nLeft=16\nTop=14\nWidth=288\nHeight=60\n"
    "[FirstBtn]\nLeft=20\nTop=92\nWidth=136\nHeight=24\n[SecondBtn]\nLeft=164\nTop=92\nWidth=136\nHeight=24\n";

// The buffer starts as "unchanged" so that a call which reports success without writing shows up
// as a wrong text. A zero result becomes "<refused>", which keeps it apart from the empty text
// expected for -1.
std::string Remaining(int ticks) {
    char text[32] = "unchanged";
    if (!KUiBuffBar::FormatRemaining(text, sizeof(text), ticks)) return "<refused>";
    return text;
}

TEST(BuffBarTimeText, TicksBecomeTheLargestTwoUnits) {
    // Units below the second one are cut off, not rounded: 24 * 3600 * 18 - 1 ticks are 86399
    // whole seconds, so "23h59m" without the 59 seconds. A second unit of zero is left out, as in
    // "1m". The largest int gives 119304647 seconds, which is 1380 days and 72647 seconds, hence
    // "1380d20h".
    const std::pair<int, const char*> cases[] = {
        {-1, ""},
        {0, "N/A"},
        {17, "N/A"},
        {18, "1s"},
        {59 * kSecond + 17, "59s"},
        {60 * kSecond, "1m"},
        {61 * kSecond, "1m1s"},
        {3600 * kSecond, "1h"},
        {3661 * kSecond, "1h1m"},
        {86400 * kSecond, "1d"},
        {25 * 3600 * kSecond, "1d1h"},
        {24 * 3600 * kSecond - 1, "23h59m"},
        {0x7FFFFFFF, "1380d20h"},
    };
    for (const auto& [ticks, text] : cases) EXPECT_EQ(Remaining(ticks), text) << ticks;
    // A null buffer is refused with 0 although the size given with it is not zero.
    EXPECT_EQ(KUiBuffBar::FormatRemaining(nullptr, 8, 18), 0);
}

// The members below are built before the constructor body runs, so the harness already exists when
// the windows are registered and the schemes written. Both must happen before Open, which makes
// the bar from them.
struct BuffBarTest : ::testing::Test {
    BuffBarTest() {
        UiRegisterListedWindows();
        ui.WriteScheme<KUiBuffBar>(kScheme);
        ui.WriteScheme<KUiInformation3>(kQuestionScheme);
    }
    // Runs before the members are destroyed, so a question still on screen is closed while the
    // harness and the world shell exist.
    ~BuffBarTest() override { KUiInformation3::CloseWindow(true); }
    // Returns null when the bar cannot be made, so a test has to assert the result before using
    // it. The cells get the names "Cell0", "Cell1" and so on, by which the mouse helpers find
    // them.
    KUiBuffBar* Open() {
        KUiBuffBar* bar = ui.Open<KUiBuffBar>();
        if (!bar) return nullptr;
        for (int i = 0; i < UI_STATE_LIST_SIZE; ++i) ui.Name(&bar->m_Cells[i], "Cell" + std::to_string(i));
        return bar;
    }
    static std::string Time(KUiBuffBar* bar, int i) {
        char text[32] = {};
        bar->m_Times[i].GetText(text, sizeof(text));
        return text;
    }
    // An empty cell reads as 0, so the states in these tests need keys other than 0.
    static int Key(KUiBuffBar* bar, int i) {
        KUiObjectDesc object{};
        return UiGetObject(bar->m_Cells[i], &object) ? object.nIndex : 0;
    }
    // Answers the cancel question with the first or second button.
    void Answer(const char* button) {
        KUiInformation3* box = KUiInformation3::GetIfVisible();
        // A fatal assertion leaves just this helper, not the test that called it; callers
        // therefore wrap Answer in ASSERT_NO_FATAL_FAILURE.
        ASSERT_NE(box, nullptr) << "no question asked";
        ui.NameControls(*box);
        ui.Click(button);
    }

    UiHarness ui;
    HudWorldShell world;
};

TEST_F(BuffBarTest, CellsAndTextsFollowTheGrid) {
    KUiBuffBar* bar = Open();
    ASSERT_NE(bar, nullptr);
    int x0 = 0, y0 = 0, x = 0, y = 0;
    bar->m_Cells[0].GetPosition(&x0, &y0);
    // With eight cells to a row, cell 9 is column 1 of row 1, one step from cell 0 in both
    // directions. Cell 7 is the last of the first row, seven steps across and none down.
    bar->m_Cells[9].GetPosition(&x, &y);
    EXPECT_EQ(x, x0 + 30);
    EXPECT_EQ(y, y0 + 36);
    bar->m_Cells[7].GetPosition(&x, &y);
    EXPECT_EQ(x, x0 + 7 * 30);
    EXPECT_EQ(y, y0);
    int tx0 = 0, ty0 = 0;
    bar->m_Times[0].GetPosition(&tx0, &ty0);
    bar->m_Times[9].GetPosition(&x, &y);
    EXPECT_EQ(x, tx0 + 30);
    EXPECT_EQ(y, ty0 + 36);

    // A row count below 1 counts as 1: one column.
    ui.WriteScheme<KUiBuffBar>(
        "[Main]\nWidth=100\nHeight=400\n[BuffList]\nLeft=0\nTop=0\nWidth=10\nHeight=10\nRowCount=0\nOffset=5,12\n");
    // The bar is already open, so the rewritten scheme takes effect through LoadScheme, which lays
    // out the existing cells again.
    char folder[128];
    UiCurrentSchemeFolder(folder, sizeof(folder));
    KUiBuffBar::LoadScheme(folder);
    // In a single column cell 3 is the fourth row: x stays 0 and y is 3 * 12 = 36.
    bar->m_Cells[3].GetPosition(&x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 36);
}

TEST_F(BuffBarTest, TimesCountDownUntilTheNextRefresh) {
    // One state of each kind: running, paused (the third argument), permanent (-1) and run out
    // (0). The last two differ in their text, empty against "N/A".
    world.states = {HudState(7, 2 * kSecond), HudState(8, 5 * kSecond, 1), HudState(9, -1), HudState(10, 0)};
    KUiBuffBar* bar = Open();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(world.stateListsAsked, std::vector<int>{0}) << "the full list, asked at opening";
    EXPECT_EQ(Key(bar, 0), 7);
    EXPECT_EQ(Time(bar, 0), "2s");
    EXPECT_EQ(Time(bar, 1), "5s");
    EXPECT_EQ(Time(bar, 2), "");
    EXPECT_EQ(Time(bar, 3), "N/A");
    EXPECT_EQ(Key(bar, 4), 0);

    // 19 frames take the first state from 36 ticks to 17, which is less than a second and so reads
    // "N/A".
    for (int tick = 0; tick < kSecond + 1; ++tick) ui.FrameWalk();
    EXPECT_EQ(Time(bar, 0), "N/A") << "one tick a tick: 17 left";
    EXPECT_EQ(Time(bar, 1), "5s") << "paused";
    EXPECT_EQ(Time(bar, 2), "") << "permanent";
    EXPECT_EQ(Time(bar, 3), "N/A");
    // 40 more frames would carry the 17 ticks below zero, where the text turns empty as for a
    // permanent state. Reading "N/A" shows that the count is held at 0.
    for (int tick = 0; tick < 40; ++tick) ui.FrameWalk();
    EXPECT_EQ(Time(bar, 0), "N/A") << "stops at 0";
    EXPECT_EQ(world.QueryCount(QRY_PLAYER_75), 1) << "the count-down asks the world nothing";

    // The world's refresh (notification 79) replaces the records.
    world.states = {HudState(8, 3 * kSecond)};
    // The new list is shorter than the old one, so the cells past its end must be emptied as well
    // as the first one replaced.
    UiWindowCall(UIOP(KUiBuffBar, UpdateData));
    EXPECT_EQ(Key(bar, 0), 8);
    EXPECT_EQ(Time(bar, 0), "3s");
    EXPECT_EQ(Key(bar, 1), 0);
    EXPECT_EQ(Time(bar, 1), "");

    // A hidden bar does not count.
    KUiBuffBar::CloseWindow(false);
    for (int tick = 0; tick < kSecond; ++tick) ui.FrameWalk();
    // The list changes while the bar is hidden. Had reopening kept the old records, cell 0 would
    // still hold 8.
    world.states.clear();
    KUiBuffBar::OpenWindow();
    EXPECT_EQ(Key(bar, 0), 0) << "reopening refreshes";
}

TEST_F(BuffBarTest, AtMostThirtyTwoStatesAndNoneForABadCount) {
    for (int i = 0; i < UI_STATE_LIST_SIZE; ++i) world.states.push_back(HudState(100 + i, 5 * kSecond));
    // The world claims 40 states, more than the list can hold. The last cell, 31, must still show
    // its own state, 100 + 31 = 131.
    world.stateCount = 40;
    KUiBuffBar* bar = Open();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(Key(bar, 31), 131);
    // A negative count is taken as no states at all, and the cells filled a moment ago are
    // cleared.
    world.stateCount = -1;
    UiWindowCall(UIOP(KUiBuffBar, UpdateData));
    EXPECT_EQ(Key(bar, 0), 0);
    EXPECT_EQ(Time(bar, 0), "");
}

TEST_F(BuffBarTest, OnlyIconsWithTimeLeftTakeTheMouse) {
    world.states = {HudState(7, 3), HudState(8, -1)};
    KUiBuffBar* bar = Open();
    ASSERT_NE(bar, nullptr);
    const auto [x0, y0] = ui.Centre("Cell0");
    const auto [x1, y1] = ui.Centre("Cell1");
    const auto [x2, y2] = ui.Centre("Cell2");
    // The result is the cell's index plus one, which leaves 0 free to mean that nothing here takes
    // the mouse. The permanent state in cell 1 counts as held although it has no time to show.
    EXPECT_EQ(bar->PtInWindow(x0, y0, 0), 1);
    EXPECT_EQ(bar->PtInWindow(x1, y1, 0), 2);
    EXPECT_EQ(bar->PtInWindow(x2, y2, 0), 0) << "an empty cell";
    // The first state began with 3 ticks, so three frames run it out and its icon lets the mouse
    // through.
    for (int tick = 0; tick < 3; ++tick) ui.FrameWalk();
    EXPECT_EQ(bar->PtInWindow(x0, y0, 0), 0) << "run out";
}

// What the bar hides of the world under it: the cells holding a state and
// their times, no more; an empty bar hides nothing (the world shows through
// it, and what the world draws there stays where it is).
TEST_F(BuffBarTest, OnlyTheHeldCellsHideTheWorld) {
    KUiBuffBar* bar = Open();
    ASSERT_NE(bar, nullptr);
    std::vector<int32_t> cover;
    bar->GetCover(&cover);
    EXPECT_TRUE(cover.empty());
    world.states = {HudState(7, 10 * kSecond), HudState(8, 10 * kSecond)};
    UiWindowCall(UIOP(KUiBuffBar, UpdateData));
    bar->GetCover(&cover);
    // Two neighbouring states give one rectangle of four numbers: left, top, right and bottom.
    ASSERT_EQ(cover.size(), 4u);
    auto rect = [](const KWndWindow& w) {
        int x = 0, y = 0, cx = 0, cy = 0;
        w.GetAbsolutePos(&x, &y);
        w.GetSize(&cx, &cy);
        return std::vector<int32_t>{x, y, x + cx, y + cy};
    };
    const auto cell0 = rect(bar->m_Cells[0]), time1 = rect(bar->m_Times[1]), cell2 = rect(bar->m_Cells[2]);
    // The left edge comes from whichever starts further left, the icon or its time text; with this
    // scheme it is the text.
    EXPECT_EQ(cover[0], std::min(cell0[0], rect(bar->m_Times[0])[0]));
    EXPECT_EQ(cover[1], cell0[1]);
    EXPECT_EQ(cover[2], time1[2]);
    EXPECT_EQ(cover[3], time1[3]);
    // The second time text ends at 8 + 30 + 30 = 68 and the third cell starts at 10 + 2 * 30 = 70,
    // so the cover stops short of it.
    EXPECT_LE(cover[2], cell2[0]) << "the empty cell after them is not hidden";
}

TEST_F(BuffBarTest, LeftPressPausesAndTheCancelQuestionSendsOnlyOnAgreement) {
    world.states = {HudState(7, 10 * kSecond), HudState(8, 10 * kSecond)};
    ASSERT_NE(Open(), nullptr);
    ui.Click("Cell1");
    auto requests = world.Actions(ACT_CANCEL_STATE);
    ASSERT_EQ(requests.size(), 1u);
    // The request carries the state's key in a, not the cell's index, and the kind of request in
    // b.
    EXPECT_EQ(requests[0].a, 8);
    EXPECT_EQ(requests[0].b, 0) << "pause or resume";

    ui.RightClick("Cell0");
    ASSERT_NO_FATAL_FAILURE(Answer("SecondBtn"));
    EXPECT_EQ(world.Actions(ACT_CANCEL_STATE).size(), 1u) << "refusing sends nothing";

    ui.RightClick("Cell0");
    ASSERT_NO_FATAL_FAILURE(Answer("FirstBtn"));
    requests = world.Actions(ACT_CANCEL_STATE);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].a, 7);
    EXPECT_EQ(requests[1].b, 1) << "cancel";
}

TEST_F(BuffBarTest, AnAnswerActsOnWhatTheCellHoldsByThen) {
    world.states = {HudState(7, 10 * kSecond), HudState(8, 10 * kSecond)};
    ASSERT_NE(Open(), nullptr);
    ui.RightClick("Cell1");
    // The list shrinks to one state while the question about cell 1 is still open, so agreeing
    // finds nothing there to cancel.
    world.states = {HudState(9, 10 * kSecond)};
    UiWindowCall(UIOP(KUiBuffBar, UpdateData));
    ASSERT_NO_FATAL_FAILURE(Answer("FirstBtn"));
    EXPECT_TRUE(world.Actions(ACT_CANCEL_STATE).empty()) << "the cell was emptied";

    ui.RightClick("Cell0");
    // Cell 0 held 9 when the question was asked and holds 11 when it is answered. The request
    // names 11, so the question remembers the cell and not the state.
    world.states = {HudState(11, 10 * kSecond)};
    UiWindowCall(UIOP(KUiBuffBar, UpdateData));
    ASSERT_NO_FATAL_FAILURE(Answer("FirstBtn"));
    const auto requests = world.Actions(ACT_CANCEL_STATE);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].a, 11);
}

TEST_F(BuffBarTest, AnAnswerAfterTheBarWentIsDropped) {
    world.states = {HudState(7, 10 * kSecond)};
    ASSERT_NE(Open(), nullptr);
    ui.RightClick("Cell0");
    // The question box outlives the bar it came from. Answer still finds it and clicks agreement,
    // and that must send no request.
    KUiBuffBar::CloseWindow(true);
    ui.FrameWalk();
    ASSERT_NO_FATAL_FAILURE(Answer("FirstBtn"));
    EXPECT_TRUE(world.Actions(ACT_CANCEL_STATE).empty());
}

}  // namespace
