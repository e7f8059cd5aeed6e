// The scroll bar and the array list box.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/ui_harness.h"
#include "ui/widgets/KWndList3.h"
#include "ui/widgets/KWndScrollBar.h"

namespace {

// A vertical bar 200 high with 16-pixel buttons and a 20-pixel slider.
const char kBar[] =
    "[Panel]\nWidth=300\nHeight=300\n"
    "[Bar]\nLeft=10\nTop=10\nWidth=16\nHeight=200\nType=1\nMin=0\nMax=90\nPageSize=10\n"
    "[Bar_Btn]\nWidth=16\nHeight=20\n[Bar_PreBtn]\nWidth=16\nHeight=16\n[Bar_NextBtn]\nWidth=16\nHeight=16\n";

// Lays out a vertical bar with its two buttons and slider, and names these parts so that tests can
// click them by name.
struct BarFixture {
    UiHarness ui;
    UiProbe panel{ui.log, "panel"};
    KWndScrollBar bar;
    BarFixture() {
        panel.AppendChild(&bar);
        WndRoot_AddWindow(&panel, 1);
        EXPECT_TRUE(ui.Layout(kBar, {{&panel, "Panel"}, {&bar, "Bar"}}));
        ui.Name(&bar.PrevButton(), "prev");
        ui.Name(&bar.NextButton(), "next");
        ui.Name(&bar.Slider(), "slider");
    }
    // The position is relative to the bar, so the bar's own Top of 10 is not part of it.
    int SliderTop() {
        int x = 0, y = 0;
        bar.Slider().GetPosition(&x, &y);
        return y;
    }
};

TEST(WidgetsScrollBar, TrackAndSliderPlacement) {
    BarFixture f;
    // The track lies between the two 16-pixel buttons: from 16 to 200 - 16 = 184.
    EXPECT_EQ(f.bar.GetTrackBegin(), 16);
    EXPECT_EQ(f.bar.GetTrackEnd(), 184);
    f.bar.SetScrollPos(45, false);
    // The slider can travel 184 - 16 - 20 = 148 pixels. Position 45 of 90 is half of that, 74, and
    // 16 + 74 = 90.
    EXPECT_EQ(f.SliderTop(), 90);
    f.bar.SetScrollPos(90, false);
    EXPECT_EQ(f.SliderTop(), 16 + 148);
}

TEST(WidgetsScrollBar, PositionsAreClampedAndNotifiedOnce) {
    BarFixture f;
    f.bar.SetValueRange(0, 10);
    f.ui.log.Clear();
    f.bar.SetScrollPos(15, true);
    EXPECT_EQ(f.bar.GetScrollPos(), 10);
    // 12 is clamped to 10, where the bar already stands, so the parent hears nothing new.
    f.bar.SetScrollPos(12, true);
    EXPECT_EQ(f.ui.log.Count("panel", WND_NOTIFY_SCROLL), 1);
    EXPECT_EQ(f.ui.log.Last("panel", WND_NOTIFY_SCROLL)->lParam, 10);
    // A range with maximum below minimum is refused.
    f.bar.SetValueRange(5, 4);
    // The refused call leaves the old range as it was.
    EXPECT_EQ(f.bar.GetMinValue(), 0);
    EXPECT_EQ(f.bar.GetMaxValue(), 10);
}

TEST(WidgetsScrollBar, ButtonsAndTrackClicksStep) {
    BarFixture f;
    f.bar.SetScrollPos(45, false);
    f.ui.Click("next");
    EXPECT_EQ(f.bar.GetScrollPos(), 46);
    f.ui.Click("prev");
    f.ui.Click("prev");
    EXPECT_EQ(f.bar.GetScrollPos(), 44);
    // The track above the slider pages up, below it pages down.
    int x = 0, y = 0;
    f.bar.GetAbsolutePos(&x, &y);
    // At position 44 the slider begins near y 88, so 20 is on the track above it, and 180 is below
    // it but still before the next button at 184. Each click moves by PageSize, 10.
    f.ui.Click(x + 8, y + 20);
    EXPECT_EQ(f.bar.GetScrollPos(), 34);
    f.ui.Click(x + 8, y + 180);
    EXPECT_EQ(f.bar.GetScrollPos(), 44);
}

TEST(WidgetsScrollBar, EmptyRangeHidesTheSliderAndIgnoresButtons) {
    BarFixture f;
    // Unlike a reversed range, one with equal ends is accepted; it just leaves nothing to scroll.
    f.bar.SetValueRange(0, 0);
    EXPECT_FALSE(f.bar.Slider().IsVisible());
    f.ui.log.Clear();
    f.ui.Click("next");
    f.ui.Click("prev");
    EXPECT_EQ(f.bar.GetScrollPos(), 0);
    EXPECT_EQ(f.ui.log.Count("panel", WND_NOTIFY_SCROLL), 0);
}

TEST(WidgetsScrollBar, DraggingFollowsTheCursorWithinTheRange) {
    BarFixture f;
    int x = 0, y = 0;
    f.bar.GetAbsolutePos(&x, &y);
    f.ui.LButtonDown("slider");
    int last = f.bar.GetScrollPos();
    // The last offset lies far below the 200-pixel bar, so the drag has to go on outside it and
    // stop at the maximum of 90.
    for (int dy : {30, 60, 100, 150, 400}) {
        f.ui.Send(WM_MOUSEMOVE, MK_LBUTTON, MAKE_POS_LPARAM(x + 8, y + dy));
        EXPECT_GE(f.bar.GetScrollPos(), last);
        last = f.bar.GetScrollPos();
    }
    EXPECT_EQ(last, 90);
    f.ui.LButtonUp("slider");
    // The release must give up the mouse capture, or later mouse messages would keep going to the
    // slider.
    EXPECT_EQ(WndRoot_GetCapture(), nullptr);
}

// --- array list box -----------------------------------------------------------------

struct Item {
    // The list reads these records by byte offset: id at 0, text at 4 and color at 16, 20 bytes in
    // all. Changing the fields shifts the bounds that the tests below compute.
    int32_t id;
    char text[12];
    uint32_t color;
};

// Binds a list to an array of records owned by the fixture. The list reads the array in place, so
// tests can alter a record after binding and see the change; a change of the vector's size would
// need Bind again.
struct ListFixture {
    UiHarness ui;
    UiProbe panel{ui.log, "panel"};
    KWndList3 list;
    std::vector<Item> items;
    explicit ListFixture(const std::string& keys, int count) {
        panel.AppendChild(&list);
        WndRoot_AddWindow(&panel, 1);
        EXPECT_TRUE(ui.Layout("[Panel]\nWidth=400\nHeight=400\n[List]\nLeft=0\nTop=0\n" + keys,
                              {{&panel, "Panel"}, {&list, "List"}}));
        for (int i = 0; i < count; ++i) {
            // The record is zeroed first, so the color field is 0 unless a test sets it.
            Item it{};
            it.id = i * 10;
            std::snprintf(it.text, sizeof(it.text), "item%d", i);
            items.push_back(it);
        }
        Bind();
    }
    void Bind() {
        list.SetContent(items.data(), static_cast<int>(items.size()), sizeof(Item), offsetof(Item, text));
    }
    // The screen point of an item cell (the list lies at 0, 0).
    std::pair<int, int> Cell(int column, int row) const {
        // The columns share a width of 300, so this helper fits only layouts with Width=300. The 2
        // pixels move the point inside the cell.
        return {column * (list.GetColumnCount() ? 300 / list.GetColumnCount() : 300) + 2,
                row * list.GetItemHeight() + 2};
    }
};

TEST(WidgetsList3, ColumnsFillRowsAndTheSelectionComesIntoView) {
    ListFixture f("Width=300\nHeight=34\nNumColumn=3\nFont=16\n", 10);
    // An item is 17 pixels high at font 16, so 34 pixels hold two rows of three.
    EXPECT_EQ(f.list.GetVisibleItemCount(), 6);
    f.ui.Paint();
    std::vector<std::string> shown;
    for (const auto& t : f.ui.shell.texts) shown.push_back(t.text);
    EXPECT_EQ(shown, (std::vector<std::string>{"item0", "item1", "item2", "item3", "item4", "item5"}));
    f.list.SetCurSel(6);
    // Item 6 opens the third row. The view moves by whole rows, so item 3 comes to the top, and
    // column 1 of row 1 is then 3 + 3 + 1 = 7.
    EXPECT_EQ(f.list.GetTopItem(), 3);
    auto [x, y] = f.Cell(1, 1);
    EXPECT_EQ(f.list.ItemFromPoint(x, y), 7);
}

TEST(WidgetsList3, AnUnevenColumnSplitKeepsTheRightEdgeInItsRow) {
    // 100 pixels in 3 columns of 33: pixel 99 is still the last column.
    ListFixture f("Width=100\nHeight=34\nNumColumn=3\nFont=16\n", 10);
    // 99 / 33 is 3, a column that does not exist; unclamped it would give item 3 of the next row.
    EXPECT_EQ(f.list.ItemFromPoint(99, 2), 2);
    EXPECT_EQ(f.list.ItemFromPoint(100, 2), -1);
}

TEST(WidgetsList3, ClicksSelectAndNotifyOnlyOnChange) {
    ListFixture f("Width=300\nHeight=170\nFont=16\n", 3);
    f.ui.log.Clear();
    f.ui.Click(5, 5 + 17);
    EXPECT_EQ(f.list.GetCurSel(), 1);
    f.ui.Click(5, 5 + 17);
    EXPECT_EQ(f.ui.log.Count("panel", WND_NOTIFY_LIST_SELECT), 1);
    // Below the items: nothing is selected, and the parent hears -1.
    f.ui.Click(5, 150);
    EXPECT_EQ(f.list.GetCurSel(), -1);
    EXPECT_EQ(f.ui.log.Last("panel", WND_NOTIFY_LIST_SELECT)->lParam, -1);
}

TEST(WidgetsList3, MultiSelectionTogglesBitsBeyondTheFirstWord) {
    // The height lets all 40 items show at once, so item 35 can be clicked without scrolling; its
    // bit lies past the first 32.
    ListFixture f("Width=300\nHeight=1000\nFont=8\nMultiSel=1\n", 40);
    f.Bind();
    f.ui.log.Clear();
    auto [x, y] = f.Cell(0, 35);
    f.ui.Click(x, y);
    EXPECT_TRUE(f.list.IsSelected(35));
    // Time passes between the clicks because two quick ones at the same point could count as a
    // double click.
    f.ui.Advance(1000);
    f.ui.Click(x, y);
    EXPECT_FALSE(f.list.IsSelected(35));
    EXPECT_EQ(f.ui.log.Count("panel", WND_NOTIFY_LIST_SELECT), 2);
    EXPECT_EQ(f.list.SetCurSel(2), 2);
    EXPECT_TRUE(f.list.IsSelected(2));
    // 40 is one past the last index.
    EXPECT_EQ(f.list.SetCurSel(40), -1);
}

TEST(WidgetsList3, ItemsAreReadWithinTheirBounds) {
    ListFixture f("Width=300\nHeight=100\nFont=16\n", 2);
    // A text that fills its field without a terminator stops at the item.
    std::memset(f.items[0].text, 'x', sizeof(f.items[0].text));
    // The zero color directly after the text is what ends the unterminated string: 20 - 4 - 4 = 12
    // characters.
    f.items[0].color = 0;
    EXPECT_EQ(f.list.GetItemTextLength(0), static_cast<int>(sizeof(Item) - offsetof(Item, text)) - 4);
    EXPECT_EQ(f.list.GetItemInt(1, 0), 10);
    // An integer at offset 17 would need bytes up to 21, past the 20-byte record, so 0 is
    // returned. A bad index or a negative offset gives 0 too.
    EXPECT_EQ(f.list.GetItemInt(1, static_cast<int>(sizeof(Item)) - 3), 0);
    EXPECT_EQ(f.list.GetItemInt(5, 0), 0);
    EXPECT_EQ(f.list.GetItemInt(1, -1), 0);
    // The search begins after the given index, so -1 covers the whole array and 1 passes over item
    // 1 itself.
    EXPECT_EQ(f.list.FindText(-1, "item1"), 1);
    EXPECT_EQ(f.list.FindText(1, "item1"), -1);
    EXPECT_EQ(f.list.FindText(-1, nullptr), -1);
    char buf[4];
    EXPECT_EQ(f.list.GetItemText(9, buf, sizeof(buf)), 0);
    // A text offset outside the item binds nothing.
    f.list.SetContent(f.items.data(), 2, 8, 8);
    // Offset 8 in an 8-byte record is the first one outside, and the list is left empty although
    // two items were passed.
    EXPECT_EQ(f.list.GetCount(), 0);
}

TEST(WidgetsList3, LongTextsAreCutAndOwnColoursWin) {
    ListFixture f("Width=60\nHeight=100\nFont=12\nColor=1,2,3\n", 2);
    // Eleven characters at 6 pixels need 66, more than the 60 available, so the text is shortened
    // and marked with two dots.
    std::snprintf(f.items[0].text, sizeof(f.items[0].text), "%s", "abcdefghijk");
    f.items[1].color = 0x00FF0000;
    // The list reads a record's own colour only after it has been told where the field lies.
    f.list.SetColorOffset(offsetof(Item, color));
    f.ui.Paint();
    ASSERT_EQ(f.ui.shell.texts.size(), 2u);
    EXPECT_LT(f.ui.shell.texts[0].text.size(), 11u);
    EXPECT_NE(f.ui.shell.texts[0].text.find(".."), std::string::npos);
    EXPECT_EQ(f.ui.shell.texts[1].color & 0xFFFFFFu, 0xFF0000u);
    // Cell texts are placed in screen pixels, not as world points.
    for (const auto& t : f.ui.shell.texts) EXPECT_EQ(t.z, REPRESENT_SCREEN_Z);
}

TEST(WidgetsList3, WheelScrollsOnlyThroughAnEnabledBar) {
    UiHarness ui;
    UiProbe panel(ui.log, "panel");
    KWndList3 list;
    KWndScrollBar bar;
    panel.AppendChild(&list);
    panel.AppendChild(&bar);
    WndRoot_AddWindow(&panel, 1);
    ASSERT_TRUE(ui.Layout(std::string("[Panel]\nWidth=300\nHeight=300\n[List]\nWidth=200\nHeight=34\nFont=16\n") +
                              "[Bar]\nLeft=210\nWidth=16\nHeight=200\nType=1\n",
                          {{&panel, "Panel"}, {&list, "List"}, {&bar, "Bar"}}));
    std::vector<Item> items(10);
    list.SetContent(items.data(), 10, sizeof(Item), offsetof(Item, text));
    list.SetScrollBar(&bar);
    EXPECT_FALSE(bar.IsDisabled());
    // Two of the ten items fit, so the highest top item is 10 - 2 = 8.
    EXPECT_EQ(bar.GetMaxValue(), 8);
    bar.SetScrollPos(5, false);
    // The cursor is placed over the list, not the bar, so the wheel has to reach the bar through
    // the list.
    ui.MouseMove(10, 10);
    ui.Wheel(-2);
    // A negative wheel value scrolls down, one position for each notch: 5 + 2 = 7.
    EXPECT_EQ(bar.GetScrollPos(), 7);
    list.SetContent(items.data(), 2, sizeof(Item), offsetof(Item, text));
    // Both items now fit, so there is nothing to scroll and the bar is disabled; the wheel must
    // then leave its position alone.
    EXPECT_TRUE(bar.IsDisabled());
    const int before = bar.GetScrollPos();
    ui.Wheel(1);
    EXPECT_EQ(bar.GetScrollPos(), before);
}

}  // namespace
