// Layout files with extreme numbers for the widgets: counts, sizes and
// offsets are kept in range, and the widgets paint and take input without
// reading past their data.
#include <gtest/gtest.h>

#include <string>

#include "support/ui_harness.h"
#include "support/widgets_world_shell.h"
#include "ui/widgets/KWndLinkTextPanel.h"
#include "ui/widgets/KWndList.h"
#include "ui/widgets/KWndMessageList.h"
#include "ui/widgets/KWndObjectBox.h"
#include "ui/widgets/KWndProgress.h"
#include "ui/widgets/KWndScrollPanel.h"

// Each pass puts one extreme string into the numeric keys of six widgets, fills them with content,
// then paints and sends input. After the range checks nothing more is expected of the results; the
// pass succeeds by getting through the calls.
TEST(WidgetsHostileLayout, ExtremeNumbersAreKeptInRange) {
    // The list covers zero, negatives, both ends of a 32-bit integer, a number too large for 32
    // bits and a text that is no number.
    const char* values[] = {"0", "-1", "-2147483648", "2147483647", "99999999999", "abc"};
    for (const char* v : values) {
        SCOPED_TRACE(v);
        UiHarness ui;
        WidgetsWorldShell world;
        const std::string n(v);
        // AutoSize, HitWholeLineWidth and the scroll bar switches keep fixed values, so they do
        // not vary with the tested string.
        const std::string ini =
            "[List]\nWidth=" + n + "\nHeight=" + n + "\nCell=" + n + "\nCellWidth=" + n + "," + n +
            "\nLineHeight=" + n + "\nRowSpacing=" + n + "\nFont=" + n + "\nCellRowSpacing=" + n + "\nYOffset=" + n +
            "\nAutoSize=1\n"
            "[Matrix]\nWidth=" + n + "\nHeight=" + n + "\nHUnits=" + n + "\nVUnits=" + n + "\nUnitBorder=" + n +
            "\n"
            "[Msg]\nWidth=" + n + "\nFont=" + n + "\nLineHitWidth=" + n + "\nHitWholeLineWidth=0\n"
            "[Scroll]\nWidth=" + n + "\nHeight=" + n + "\nHScorllBar=1\nLScrollBar=1\nMoveStep=" + n +
            "\nHScrMaxOffset=" + n + "\n"
            "[Links]\nWidth=" + n + "\nFontSize=" + n + "\nLineHeightGap=" + n + "\n"
            "[Bar]\nWidth=" + n + "\nProgressType=" + n + "\n";
        UiProbe panel(ui.log, "panel");
        KWndList list;
        KWndObjectMatrix matrix;
        KWndMessageList messages;
        KWndScrollPanel scroll;
        KWndLinkTextPanel links;
        KWndProgress bar;
        for (KWndWindow* w : std::initializer_list<KWndWindow*>{&list, &matrix, &messages, &scroll, &links, &bar})
            panel.AppendChild(w);
        WndRoot_AddWindow(&panel, 1);
        ASSERT_TRUE(ui.Layout(ini, {{&list, "List"},
                                    {&matrix, "Matrix"},
                                    {&messages, "Msg"},
                                    {&scroll, "Scroll"},
                                    {&links, "Links"},
                                    {&bar, "Bar"}}));
        EXPECT_LE(list.GetColumnCount(), KWndList::kMaxColumns);
        EXPECT_GE(matrix.GetColumns(), 1);
        EXPECT_LE(matrix.GetColumns(), KWndObjectMatrix::kMaxUnits);
        // Content is added after the layout is loaded, so it is measured against the extreme
        // widths and fonts. The row key is 1 because the list refuses key 0.
        list.SetItem(1, 0, "a row of text that is long enough to wrap", 0xFFFFFFFFu);
        const KWndObjectCell o{WND_CELL_ITEM, 1, 0, 0, 1, 1, 0};
        matrix.AddObjects(&o, 1);
        messages.BeginMessage();
        messages.AppendText("some <char=Somebody,1> words", -1, 0, 0, 0, 0);
        messages.CommitMessage("n");
        links.SetText("x <pos=1,2,3> y");
        // Started before the first paint, since a progress bar takes its start time when it is
        // painted.
        bar.StartProgress(100, false);
        ui.Paint();
        for (int x : {0, 5, 100, 5000})
            for (int y : {0, 5, 100, 5000}) {
                ui.MouseMove(x, y);
                ui.Click(x, y);
            }
        ui.Wheel(-3);
        // Paints again because the clicks and the wheel may have changed marks and scroll offsets
        // since the first paint.
        ui.Paint();
        // The root is global while the windows live on this pass's stack, so it is reset before
        // they are destroyed.
        WndRoot_Reset();
    }
}
