// The message list box: the ring of messages, lines and scrolling, selection,
// and filling from an ini section.
#include <gtest/gtest.h>

#include <string>

#include "engine/KIniFile.h"
#include "support/ui_harness.h"
#include "ui/widgets/KWndMessageListBox.h"

namespace {

// 120 wide at font 12: 20 half-width columns a line; 4 lines visible.
const char kBox[] =
    "[Panel]\nWidth=300\nHeight=300\n"
    "[Box]\nLeft=0\nTop=0\nWidth=120\nHeight=52\nFont=12\nMaxMsgCount=4\nSelable=1\n"
    "[Bar]\nLeft=130\nWidth=16\nHeight=52\nType=1\n";

// The box and its bar are siblings under a probe panel whose log keeps the notifications. The
// layout is read before the bar is joined to the box. A line is 13 pixels high, so a height of 52
// shows 4.
struct BoxFixture {
    UiHarness ui;
    UiProbe panel{ui.log, "panel"};
    KWndMessageListBox box;
    KWndScrollBar bar;
    BoxFixture() {
        panel.AppendChild(&box);
        panel.AppendChild(&bar);
        WndRoot_AddWindow(&panel, 1);
        EXPECT_TRUE(ui.Layout(kBox, {{&panel, "Panel"}, {&box, "Box"}, {&bar, "Bar"}}));
        box.SetScrollBar(&bar);
    }
    std::string Message(int i) {
        char buf[64] = {};
        // A negative result means no such message, so a missing one cannot be mistaken for an
        // empty text.
        return box.GetOneMessage(i, buf, sizeof(buf), false) >= 0 ? buf : "<none>";
    }
};

TEST(WidgetsMessageList, TheRingKeepsTheNewestMessages) {
    BoxFixture f;
    EXPECT_EQ(f.box.GetVisibleLines(), 4);
    for (const char* m : {"one", "two", "three", "four", "five"}) EXPECT_EQ(f.box.AddOneMessage(m, -1), 1);
    EXPECT_EQ(f.box.GetCount(), 4);
    EXPECT_EQ(f.Message(0), "two");
    // Negative indexes count back from the newest: with four messages -1 is "five", -4 would be
    // "two", and -5 is out of range.
    EXPECT_EQ(f.Message(-1), "five");
    EXPECT_EQ(f.Message(4), "<none>");
    EXPECT_EQ(f.Message(-5), "<none>");
    // Two bytes cannot hold "two" and its terminator: the call fails rather than cutting the text.
    char tiny[2];
    EXPECT_EQ(f.box.GetOneMessage(0, tiny, sizeof(tiny), false), -1);
    EXPECT_EQ(f.box.AddOneMessage(nullptr, 3), 0);
    EXPECT_EQ(f.box.AddOneMessage("x", 0), 0);
    f.box.RemoveOneMessage(1);
    EXPECT_EQ(f.Message(1), "four");
    f.box.RemoveOneMessage(9);
    EXPECT_EQ(f.box.GetCount(), 3);
    // Shrinking drops the oldest: of "two", "four" and "five" the last two stay.
    f.box.SetCapacity(2);
    EXPECT_EQ(f.Message(0), "four");
    EXPECT_EQ(f.box.GetCount(), 2);
}

TEST(WidgetsMessageList, LongMessagesWrapAndTheBarScrollsByLine) {
    BoxFixture f;
    f.box.AddOneMessage("short", -1);
    f.box.AddOneMessage("a message long enough to need a few lines of the box, and then a few more", -1);
    const int second = f.box.GetMessageLines(1);
    EXPECT_GE(second, 4);
    // An index equal to the count gives the total number of lines.
    EXPECT_EQ(f.box.GetLinesBefore(2), 1 + second);
    EXPECT_FALSE(f.bar.IsDisabled());
    EXPECT_EQ(f.bar.GetMaxValue(), 1 + second - 4);
    // Line 2 is the second line of the long message.
    f.box.SetTopLine(2);
    EXPECT_EQ(f.box.GetTopLine(), 2);
    f.box.SetTopLine(1);
    EXPECT_EQ(f.box.GetTopLine(), 1);
    // A top line past the end is not pulled back to the bar's maximum; nothing is shown.
    f.box.SetTopLine(100);
    EXPECT_EQ(f.box.GetLinesShown(), 0);
    f.box.Clear();
    EXPECT_EQ(f.box.GetCount(), 0);
    EXPECT_EQ(f.bar.GetMaxValue(), 0);
}

TEST(WidgetsMessageList, LinesBreakBetweenWordsAndTheMessageStaysAsGiven) {
    BoxFixture f;
    const std::string said = "the quick brown fox jumps over the lazy dog again";
    f.box.AddOneMessage(said.c_str(), -1);
    // Of 20 columns, "the quick brown fox" takes 19, so "jumps" moves down; "jumps over the lazy"
    // takes 19 as well.
    EXPECT_EQ(f.box.GetMessageLines(0), 3);
    EXPECT_EQ(f.Message(0), said);
    f.ui.shell.ClearDrawn();
    f.ui.Paint();
    ASSERT_EQ(f.ui.shell.texts.size(), 1u);
    EXPECT_EQ(f.ui.shell.texts[0].text, "the quick brown fox\njumps over the lazy\ndog again");
    // A narrower box lays the message out again for its width.
    f.box.SetSize(72, 52);
    // 72 pixels are 12 columns: "the quick", "brown fox", "jumps over", "the lazy dog" (exactly
    // 12) and "again".
    EXPECT_EQ(f.box.GetMessageLines(0), 5);
}

TEST(WidgetsMessageList, ClicksSelectMessagesAndTellTheParent) {
    BoxFixture f;
    f.box.AddOneMessage("first", -1);
    f.box.AddOneMessage("second", -1);
    f.ui.log.Clear();
    // With 13 pixels a line, y = 18 falls in the second line, which is message 1.
    f.ui.Click(10, 13 + 5);
    EXPECT_EQ(f.box.GetCurSel(), 1);
    EXPECT_EQ(f.ui.log.Count("panel", WND_NOTIFY_LIST_CLICK), 1);
    EXPECT_EQ(f.ui.log.Last("panel", WND_NOTIFY_LIST_SELECT)->lParam, 1);
    // Below the messages: no message, selection -1, still told.
    f.ui.Click(10, 45);
    EXPECT_EQ(f.box.GetCurSel(), -1);
    // The click count stays at 1: an empty place sends the select notification alone.
    EXPECT_EQ(f.ui.log.Count("panel", WND_NOTIFY_LIST_CLICK), 1);
    EXPECT_EQ(f.ui.log.Count("panel", WND_NOTIFY_LIST_SELECT), 2);
    // The selection follows its message when others come and go.
    for (const char* m : {"third", "fourth"}) f.box.AddOneMessage(m, -1);
    // "third" is selected. Its index drops to 1 when "first" goes and to 0 when "second" is
    // removed.
    f.box.SetCurSel(2);
    f.box.AddOneMessage("fifth", -1);  // full: "first" goes
    EXPECT_EQ(f.box.GetCurSel(), 1);
    f.box.RemoveOneMessage(3);  // after the selection
    EXPECT_EQ(f.box.GetCurSel(), 1);
    f.box.RemoveOneMessage(0);  // before it
    EXPECT_EQ(f.box.GetCurSel(), 0);
    f.box.RemoveOneMessage(0);  // the selected one
    EXPECT_EQ(f.box.GetCurSel(), -1);
}

TEST(WidgetsMessageList, FillFromIniStopsAtTheFirstMissingKey) {
    BoxFixture f;
    IIniFile* ini = g_CreateIniFile();
    ini->WriteString("Notes", "0", "alpha");
    // An empty value still counts as a present key and becomes a single space. Key 3 is absent, so
    // key 4 is not reached.
    ini->WriteString("Notes", "1", "");
    ini->WriteString("Notes", "2", "gamma");
    ini->WriteString("Notes", "4", "never");
    EXPECT_TRUE(FillMessageListFromIni(&f.box, ini, "Notes"));
    EXPECT_EQ(f.box.GetCount(), 3);
    EXPECT_EQ(f.Message(1), " ");
    EXPECT_EQ(f.Message(2), "gamma");
    EXPECT_FALSE(FillMessageListFromIni(nullptr, ini, "Notes"));
    ini->Release();
}

}  // namespace
