// The multi-column list box: rows by key, cells and their heights, growing
// with its rows, the mouse marks and the painting of the marks.
#include <gtest/gtest.h>

#include <string>

#include "support/ui_harness.h"
#include "ui/widgets/KWndList.h"

namespace {

// Two columns 60 and 100 wide (10 and 16 half-width characters at font 12);
// the third is a picture column without text.
const char kLayout[] =
    "[Panel]\nWidth=300\nHeight=300\n"
    "[List]\nLeft=10\nTop=10\nWidth=200\nHeight=1\nAutoSize=1\nFont=12\nLineHeight=14\nRowSpacing=2\n"
    "Cell=3\nCellWidth=60,100\nCellType=1,1,2\nYOffset=0,3\nColor=200,200,200\nSelColor=255,255,0\n"
    "SelBgColor=0,0,255,128\nMOverBgColor=0,255,0\nMDownBgColor=255,0,0\nBgColorBegin=5\n"
    "LineBg=\\spr\\row.spr\nUp=0\nUpOver=1\nDown=2\n";

// Lays out one list under a recording panel. The list starts 1 pixel high with AutoSize on, so its
// height in the tests is 1 plus the heights of its rows.
struct ListFixture {
    UiHarness ui;
    UiProbe panel{ui.log, "panel"};
    KWndList list;
    ListFixture() {
        panel.AppendChild(&list);
        WndRoot_AddWindow(&panel, 1);
        EXPECT_TRUE(ui.Layout(kLayout, {{&panel, "Panel"}, {&list, "List"}}));
    }
    int Height() {
        int w = 0, h = 0;
        list.GetSize(&w, &h);
        return h;
    }
    std::string Text(int key, int column) {
        char buf[80] = {};
        return list.GetItemText(key, column, buf, sizeof(buf)) ? buf : "<none>";
    }
    // Screen point inside row n (rows of 14 pixels).
    std::pair<int, int> Row(int n) { return {10 + 20, 10 + n * 14 + 5}; }
};

}  // namespace

TEST(WidgetsListBox, RowsAreKeyedAndCellsChecked) {
    ListFixture f;
    // Key 0 is refused because the list uses 0 for "no row" in its hover, pressed, selection and
    // search results. Columns outside 0 to 2 are refused as well, and none of these calls may
    // leave a row behind.
    EXPECT_EQ(f.list.SetItem(0, 0, "zero", 0xFFFFFFFFu), 0);
    EXPECT_EQ(f.list.SetItem(5, 3, "beyond", 0xFFFFFFFFu), 0);
    EXPECT_EQ(f.list.SetItem(5, -1, "before", 0xFFFFFFFFu), 0);
    EXPECT_EQ(f.list.GetCount(), 0);
    EXPECT_EQ(f.list.SetItem(5, 0, "Ann", 0xFFFFFFFFu), 1);
    EXPECT_EQ(f.list.SetItem(5, 1, "42", 0xFFFFFFFFu), 1);
    EXPECT_EQ(f.list.SetItem(5, 2, "picture", 0xFFFFFFFFu), 1);  // type 2 takes no text
    EXPECT_EQ(f.list.SetItem(9, 1, "Bob", 0x123456), 1);
    EXPECT_EQ(f.list.GetCount(), 2);
    EXPECT_EQ(f.Text(5, 0), "Ann");
    EXPECT_EQ(f.Text(5, 1), "42");
    EXPECT_EQ(f.Text(5, 2), "<none>");
    EXPECT_EQ(f.Text(9, 0), "<none>");
    EXPECT_EQ(f.Text(7, 0), "<none>");
    EXPECT_EQ(f.Text(5, 9), "<none>");
    char tiny[3];
    // "Ann" needs four bytes with its terminator; a buffer that is too small makes the read fail
    // instead of returning a shortened text.
    EXPECT_EQ(f.list.GetItemText(5, 0, tiny, sizeof(tiny)), 0);
    // 0xFFFFFFFF asks for the list's own Color, and 200,200,200 is 0xC8C8C8. Row 9 was given a
    // colour and keeps it.
    EXPECT_EQ(f.list.FindRow(5)->color, 0xC8C8C8u);
    EXPECT_EQ(f.list.FindRow(9)->color, 0x123456u);
    // The search compares case and returns the row's key, or 0 when nothing matches.
    EXPECT_EQ(f.list.FindItemByText("Bob"), 9);
    EXPECT_EQ(f.list.FindItemByText("bob"), 0);
    char last[16];
    // The last text is that of column 1, because the picture column after it holds none.
    f.list.GetItemLastText(5, last, sizeof(last));
    EXPECT_STREQ(last, "42");
    EXPECT_EQ(f.list.SetItemData(5, 77), 1);
    EXPECT_EQ(f.list.GetItemData(5), 77);
    // An unknown key reads as -1 here, while the setters report it with 0.
    EXPECT_EQ(f.list.GetItemData(6), -1);
    EXPECT_EQ(f.list.SetItemData(6, 1), 0);
    EXPECT_EQ(f.list.SetItemColor(6, 1), 0);
    // A long text is cut to 64 bytes at a character boundary: in GBK before
    // the double-byte character that would pass them, in TCVN3 after the
    // letter that fills them.
    const std::string longText = std::string(63, 'x') + "\xB0\xA1" + "yyyy";
    // Byte 64 of the text is 0xB0. In GBK it opens a character that would end at byte 65, so the
    // cut falls at 63; in TCVN3 it is a letter of its own and is kept. The code page is therefore
    // switched before each SetItem.
    f.ui.system.codePage = plat::CodePage::Gbk;
    f.list.SetItem(9, 0, longText.c_str(), 0xFFFFFFFFu);
    EXPECT_EQ(f.Text(9, 0), std::string(63, 'x'));
    f.ui.system.codePage = plat::CodePage::Tcvn3;
    f.list.SetItem(9, 0, longText.c_str(), 0xFFFFFFFFu);
    EXPECT_EQ(f.Text(9, 0), std::string(63, 'x') + "\xB0");
}

TEST(WidgetsListBox, RowsGrowToTheirTallestCellAndTheListWithThem) {
    ListFixture f;
    f.list.SetItem(1, 0, "short", 0xFFFFFFFFu);
    // One line of font 12 fits into LineHeight, which is the least height of a row.
    EXPECT_EQ(f.list.FindRow(1)->height, 14);
    EXPECT_EQ(f.Height(), 1 + 14);
    // Two lines in 10 columns: 2 x 12 + 2.
    f.list.SetItem(1, 0, "abcdefghijklmno", 0xFFFFFFFFu);
    EXPECT_EQ(f.list.FindRow(1)->cells[0]->height, 26);
    EXPECT_EQ(f.list.FindRow(1)->height, 26);
    EXPECT_EQ(f.Height(), 1 + 26);
    f.list.SetItem(1, 1, "one line", 0xFFFFFFFFu);
    // The one-line cell does not lower the row, which follows the taller cell in column 0.
    EXPECT_EQ(f.list.FindRow(1)->height, 26);
    // The tallest cell shrinks: the row follows the tallest left.
    f.list.SetItem(1, 0, "ab", 0xFFFFFFFFu);
    // Column 1 still holds one line, so the row falls back to 14, not to nothing.
    EXPECT_EQ(f.list.FindRow(1)->height, 14);
    EXPECT_EQ(f.Height(), 1 + 14);
    f.list.SetItem(2, 0, "b", 0xFFFFFFFFu);
    EXPECT_EQ(f.Height(), 1 + 28);
    f.list.RemoveItem(1);
    EXPECT_EQ(f.Height(), 1 + 14);
    f.list.ClearItems();
    EXPECT_EQ(f.Height(), 1);
    EXPECT_EQ(f.list.GetCount(), 0);
}

TEST(WidgetsListBox, TheMouseHoversPressesAndSelectsRows) {
    ListFixture f;
    // Rows stand in the order they were added, so keys 11, 22 and 33 are rows 0, 1 and 2.
    for (int key : {11, 22, 33}) f.list.SetItem(key, 0, "row", 0xFFFFFFFFu);
    auto [x0, y0] = f.Row(0);
    auto [x1, y1] = f.Row(1);
    f.ui.MouseMove(x0, y0);
    EXPECT_EQ(f.list.GetHoverKey(), 11);
    EXPECT_EQ(f.ui.log.Last("panel", WND_NOTIFY_LIST_HOVER)->lParam, 11);
    // A move within the same row must not notify the parent a second time.
    f.ui.MouseMove(x0 + 1, y0);
    EXPECT_EQ(f.ui.log.Count("panel", WND_NOTIFY_LIST_HOVER), 1);
    // Press on one row, release on another: nothing is selected.
    f.ui.LButtonDown(x0, y0);
    EXPECT_EQ(f.list.GetPressedKey(), 11);
    f.ui.MouseMove(x1, y1);
    // The pressed mark is dropped as soon as the cursor is over another row, so the release finds
    // no press to complete.
    EXPECT_EQ(f.list.GetPressedKey(), 0);
    f.ui.LButtonUp(x1, y1);
    EXPECT_EQ(f.list.GetCurSel(), 0);
    EXPECT_EQ(f.ui.log.Count("panel", WND_NOTIFY_LIST_SELECT), 0);
    f.ui.Click(x1, y1);
    EXPECT_EQ(f.list.GetCurSel(), 22);
    EXPECT_EQ(f.ui.log.Last("panel", WND_NOTIFY_LIST_SELECT)->lParam, 22);
    // Selecting the row that is already selected notifies again, which raises the count to 2.
    f.list.SetCurSel(22);
    EXPECT_EQ(f.ui.log.Count("panel", WND_NOTIFY_LIST_SELECT), 2);
    EXPECT_EQ(f.list.SetCurSel(0), 0);
    f.ui.Send(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKE_POS_LPARAM(x1, y1));
    EXPECT_EQ(f.ui.log.Last("panel", WND_NOTIFY_LIST_DBLCLK)->lParam, 22);
    // The parent's right-click notification is checked only after both the press and the release
    // have been sent.
    f.ui.Send(WM_RBUTTONDOWN, MK_RBUTTON, MAKE_POS_LPARAM(x1, y1));
    f.ui.Send(WM_RBUTTONUP, 0, MAKE_POS_LPARAM(x1, y1));
    EXPECT_EQ(f.ui.log.Last("panel", WND_NOTIFY_LIST_RCLICK)->lParam, 22);
    // Leaving the list clears hover and pressed without a word.
    f.ui.LButtonDown(x1, y1);
    // The count is taken after the press, so that only a notification caused by leaving the list
    // would change it.
    const int hovers = f.ui.log.Count("panel", WND_NOTIFY_LIST_HOVER);
    // The point is outside the list, which ends at x 210, but still inside the 300 pixel panel.
    f.ui.MouseMove(280, 280);
    EXPECT_EQ(f.list.GetHoverKey(), 0);
    EXPECT_EQ(f.list.GetPressedKey(), 0);
    EXPECT_EQ(f.ui.log.Count("panel", WND_NOTIFY_LIST_HOVER), hovers);
    f.list.RemoveItem(22);
    // The selection must not go on naming a key whose row has been removed.
    EXPECT_EQ(f.list.GetCurSel(), 0);
    // The right edge and the edges are outside every row.
    EXPECT_EQ(f.list.ItemFromPoint(200, 5), 0);
    EXPECT_EQ(f.list.ItemFromPoint(0, 5), 0);
    EXPECT_EQ(f.list.ItemFromPoint(5, 0), 0);
}

TEST(WidgetsListBox, MarkedRowsArePaintedWithTheirFillFrameAndColours) {
    ListFixture f;
    // The three frames match the layout's Up=0, UpOver=1 and Down=2.
    f.ui.shell.AddImage("\\spr\\row.spr", 200, 14, 3);
    for (int key : {1, 2, 3}) {
        f.list.SetItem(key, 0, "name", 0xFFFFFFFFu);
        f.list.SetItem(key, 1, "value", 0xFFFFFFFFu);
    }
    // Row 0 is selected and row 2 hovered, while row 1 stays plain, so one paint shows all three
    // states.
    f.list.SetCurSel(1);
    auto [x, y] = f.Row(2);
    f.ui.MouseMove(x, y);
    // Drops what earlier paints recorded, so the counts below belong to a single paint.
    f.ui.shell.ClearDrawn();
    f.ui.Paint();
    std::vector<KDrawAlphaRect> fills;
    std::vector<int> frames;
    for (const auto& b : f.ui.shell.batches) {
        if (b.kind == DRAW_KIND_ALPHA_RECTS) fills.push_back(b.Record<KDrawAlphaRect>(0));
        if (b.kind == DRAW_KIND_IMAGE_PARTS && std::string(b.Record<KDrawImagePart>(0).name) == "\\spr\\row.spr")
            frames.push_back(b.Record<KDrawImagePart>(0).frame);
    }
    ASSERT_EQ(fills.size(), 2u);
    // The fill starts BgColorBegin=5 pixels in from the list's left edge at 10.
    EXPECT_EQ(fills[0].x1, 10 + 5);
    EXPECT_EQ(fills[0].y1, 10);
    EXPECT_EQ(fills[0].color.b, 255);  // selected
    EXPECT_EQ(fills[1].y1, 10 + 28);
    EXPECT_EQ(fills[1].color.g, 255);  // hovered
    // In row order: the selected row uses Down, the plain one Up and the hovered one UpOver.
    EXPECT_EQ(frames, (std::vector<int>{2, 0, 1}));
    int selected = 0, plain = 0;
    for (const auto& t : f.ui.shell.texts) {
        if (t.color == 0xFFFF00u) ++selected;
        if (t.color == 0xC8C8C8u) ++plain;
        // The second column begins after the first one's CellWidth of 60.
        if (t.text == "value") EXPECT_EQ(t.x, 10 + 60);
        EXPECT_GE(t.maxLines, 1) << "a cell asks for its lines, or the presentation draws none";
    }
    // Each row draws two texts. Only the selected row takes SelColor; the hovered row keeps the
    // plain colour, so two rows make four.
    EXPECT_EQ(selected, 2);
    EXPECT_EQ(plain, 4);
}
