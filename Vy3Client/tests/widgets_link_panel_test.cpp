// The link-text panel: colour runs and map links split into elements, line
// breaking at the panel's width, link clicks reported to the parent, and the
// mouse passing through plain text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ui_harness.h"
#include "ui/widgets/KWndLinkTextPanel.h"

namespace {

// Puts a link panel under a recording parent. The harness is declared first because the probe
// needs its log during construction, and it is destroyed last.
struct PanelFixture {
    UiHarness ui;
    UiProbe parent{ui.log, "parent"};
    KWndLinkTextPanel panel;
    // The extra keys are appended to the end of the layout text and so fall into the [Panel]
    // section.
    explicit PanelFixture(int width = 400, const std::string& extra = "") {
        parent.AppendChild(&panel);
        WndRoot_AddWindow(&parent, 1);
        // EXPECT is used because googletest's ASSERT macros return from the function and cannot be
        // used in a constructor.
        EXPECT_TRUE(ui.Layout("[P]\nWidth=500\nHeight=500\n[Panel]\nLeft=10\nTop=10\nWidth=" + std::to_string(width) +
                                  "\nFontSize=12\nFontColor=Gray\nLineHeightGap=2\n" + extra,
                              {{&parent, "P"}, {&panel, "Panel"}}));
    }
    // "text|colour" or "link:content" per element, line by line.
    std::vector<std::vector<std::string>> Lines() const {
        std::vector<std::vector<std::string>> out;
        for (int i = 0; i < panel.GetLineCount(); ++i) {
            out.emplace_back();
            for (const auto& e : panel.GetLine(i).GetElements()) {
                std::string color, text;
                // GetTextPair fails for a link, and the cast below relies on that: an element that
                // is not text is taken to be a KWndLinkElement.
                if (e->GetTextPair(&color, &text)) out.back().push_back(text + "|" + color);
                else out.back().push_back("link:" + static_cast<const KWndLinkElement&>(*e).GetContent());
            }
        }
        return out;
    }
    int Height() const {
        int w = 0, h = 0;
        panel.GetSize(&w, &h);
        return h;
    }
};

using Lines = std::vector<std::vector<std::string>>;

}  // namespace

TEST(WidgetsLinkPanel, TextsSplitIntoColourRunsAndLinks) {
    // A colour tag holds until <c> brings back the panel's Gray, or until the text ends. An
    // unknown tag, or one without its closing bracket, stays in the text as written.
    struct Case {
        const char* text;
        Lines lines;
    } cases[] = {
        {"Go <c=Red>gate<c> now <pos=3,100,200> ok",
         {{"Go |Gray", "gate|Red", " now |Gray", "link:pos=3,100,200", " ok|Gray"}}},
        {"a <b> c", {{"a <b> c|Gray"}}},
        {"x <pos=3,1,2 y", {{"x <pos=3,1,2 y|Gray"}}},
        {"<npcpos=Ann,5>", {{"link:npcpos=Ann,5", "|Gray"}}},  // the (empty) rest stays
        {"<c=Red>open", {{"open|Red"}}},
        {"<c=Red no end", {{"<c=Red no end|Gray"}}},
    };
    for (const Case& c : cases) {
        PanelFixture f;
        f.panel.SetText(c.text);
        EXPECT_EQ(f.Lines(), c.lines) << c.text;
    }
    PanelFixture f;
    f.panel.SetText("<pos=3,100,200>");
    KWndLinkElement* link = nullptr;
    f.panel.FindLink("pos=3,100,200", &link);
    ASSERT_NE(link, nullptr);
    // A link shows only the first field of its content, here the 3 of "3,100,200".
    EXPECT_EQ(link->GetText(), "3");
    // A failed search overwrites the pointer with null, so the earlier link is not left in it.
    f.panel.FindLink("pos=9", &link);
    EXPECT_EQ(link, nullptr);
    f.panel.SetText("");
    EXPECT_EQ(f.panel.GetLineCount(), 0);
    EXPECT_EQ(f.Height(), 0);
}

TEST(WidgetsLinkPanel, LinesBreakAtTheWidthAndAtLineFeeds) {
    // 60 pixels: ten single-byte characters a line at font 12.
    PanelFixture f(60);
    // Nine letters take 54 pixels and the double-byte character needs 12 more, 66 in all, so it
    // moves to the next line whole. The literal is split because "bb" would otherwise be read as
    // part of the hex escape.
    f.panel.SetText("aaaaaaaaa\xB0\xA1" "bb");
    EXPECT_EQ(f.Lines(), (Lines{{"aaaaaaaaa|Gray"}, {"\xB0\xA1" "bb|Gray"}}));
    // Each of the two lines counts FontSize 12, LineHeightGap 2 and a further 8 pixels.
    EXPECT_EQ(f.Height(), 2 * (12 + 8 + 2));
    f.panel.SetText("ab\ncd");
    // The line feed stays at the end of the run it closes.
    EXPECT_EQ(f.Lines(), (Lines{{"ab\n|Gray"}, {"cd|Gray"}}));
    // A link that does not fit opens a line.
    f.panel.SetText("abcdef <pos=Town,2,3> x");
    EXPECT_EQ(f.Lines(), (Lines{{"abcdef |Gray"}, {"link:pos=Town,2,3", " x|Gray"}}));
}

TEST(WidgetsLinkPanel, LinkClicksReachTheParentAndPlainTextLetsTheMouseThrough) {
    PanelFixture f(400, "Penetrate=1\nDummyWnd=1\n");
    f.panel.SetText("see <pos=3,100,200> here");
    f.ui.Paint();
    KWndLinkElement* link = nullptr;
    f.panel.FindLink("pos=3,100,200", &link);
    ASSERT_NE(link, nullptr);
    int x = 0, y = 0, w = 0, h = 0;
    link->GetAbsolutePos(&x, &y);
    link->GetSize(&w, &h);
    // The panel's Left of 10 plus the four characters of "see " at 6 pixels each.
    EXPECT_EQ(x, 10 + 4 * 6);
    f.ui.Click(x + w / 2, y + h / 2);
    const UiMessage* click = f.ui.log.Last("parent", WND_NOTIFY_LINK_CLICK);
    ASSERT_NE(click, nullptr);
    // wParam carries the panel and lParam the link element, so the parent can tell both apart.
    EXPECT_EQ(WndFromParam(click->wParam), &f.panel);
    EXPECT_EQ(reinterpret_cast<KWndLinkElement*>(click->lParam), link);
    f.ui.Send(WM_MOUSEHOVER, 0, MAKE_POS_LPARAM(x + 1, y + 1));
    EXPECT_EQ(f.ui.log.Count("parent", WND_NOTIFY_LINK_HOVER), 1);
    // Over plain text the panel does not take the mouse.
    const auto& first = *f.panel.GetLine(0).GetElements()[0];
    int tx = 0, ty = 0;
    first.GetAbsolutePos(&tx, &ty);
    EXPECT_EQ(f.panel.PtInWindow(tx + 2, ty + 2, 0), 0);
    EXPECT_EQ(f.panel.PtInWindow(x + 1, y + 1, 0), 1);
}
