// The chat history list: composing messages with link tags, the line layout
// with balanced colour spans, growing upward and trimming, and the mouse on
// links and messages.
#include <gtest/gtest.h>

#include <string>

#include "engine/KColors.h"
#include "engine/KEncodeText.h"
#include "support/ui_harness.h"
#include "support/widgets_world_shell.h"
#include "ui/widgets/KWndMessageList.h"

namespace {

// 120 pixels at font 12: 20 single-byte characters a line.
const char kLayout[] =
    "[Panel]\nWidth=300\nHeight=300\n"
    "[List]\nLeft=10\nTop=200\nWidth=120\nHeight=40\nFont=12\nColor=200,200,200\nSelBgColor=0,0,255\n";

// The game's colour names that links use.
struct ColourNames {
    ColourNames() {
        static const KColorTableEntry names[] = {{"Blue", 0xFF0000FFu}, {"Cyan", 0xFF00FFFFu}};
        g_SetColorTable(names, 2);
    }
    ~ColourNames() { g_SetDefaultColorTable(); }
};

struct ListFixture {
    UiHarness ui;
    ColourNames colours;
    WidgetsWorldShell world;
    UiProbe panel{ui.log, "panel"};
    KWndMessageList list;
    ListFixture(const char* layout = kLayout) {
        world.mapNames[3] = "Town";
        panel.AppendChild(&list);
        WndRoot_AddWindow(&panel, 1);
        EXPECT_TRUE(ui.Layout(layout, {{&panel, "Panel"}, {&list, "List"}}));
    }
    int Add(const std::string& text, const char* name = "n") {
        list.BeginMessage();
        list.AppendText(text.c_str(), static_cast<int>(text.size()), 0, 0, 0, 0);
        return list.CommitMessage(name);
    }
    const KWndMessageList::Message& Nth(int i) {
        auto it = list.GetMessages().begin();
        std::advance(it, i);
        return *it;
    }
    // Screen point of a part's middle.
    std::pair<int, int> PartPoint(int message, int part) {
        int ax = 0, ay = 0;
        list.GetAbsolutePos(&ax, &ay);
        const auto& m = Nth(message);
        const auto& p = *m.parts[static_cast<size_t>(part)];
        return {ax + m.x + p.x + p.width / 2, ay + m.y + p.y + p.height / 2};
    }
    void RightClickAt(int x, int y) {
        ui.MouseMove(x, y);
        ui.Send(WM_RBUTTONDOWN, MK_RBUTTON, MAKE_POS_LPARAM(x, y));
        ui.Send(WM_RBUTTONUP, 0, MAKE_POS_LPARAM(x, y));
    }
};

std::string Encoded(std::string text) {
    text.resize(static_cast<size_t>(TEncodeText(text.data(), static_cast<int>(text.size()))));
    return text;
}

}  // namespace

TEST(WidgetsMessageList, MessagesStackUpwardAndTheOldestGoAfterAHundred) {
    ListFixture f;
    int x = 0, y = 0, w = 0, h = 0;
    f.list.GetSize(&w, &h);
    EXPECT_EQ(h, 0);
    f.Add("hello");
    EXPECT_EQ(f.Nth(0).height, 17);
    f.list.GetSize(&w, &h);
    f.list.GetPosition(&x, &y);
    EXPECT_EQ(h, 18);
    EXPECT_EQ(y + h, 200);  // the bottom edge stays
    f.Add("again");
    f.list.GetSize(&w, &h);
    EXPECT_EQ(h, 39);
    EXPECT_EQ(f.Nth(1).y, 21);
    for (int i = 2; i < 100; ++i) f.Add("line " + std::to_string(i));
    f.list.GetSize(&w, &h);
    const int before = h;
    EXPECT_EQ(f.list.GetMessageCount(), 100);
    f.list.TrimMessages();
    f.list.GetSize(&w, &h);
    f.list.GetPosition(&x, &y);
    EXPECT_EQ(f.list.GetMessageCount(), 99);
    EXPECT_EQ(before - h, 21);
    EXPECT_EQ(y + h, 200);
    EXPECT_EQ(f.Nth(0).id, 2);
    EXPECT_EQ(f.Nth(0).y, 0);
    // The counter is not decreased: every later commit and trim keeps 99.
    f.Add("more");
    f.list.TrimMessages();
    EXPECT_EQ(f.list.GetMessageCount(), 99);
    EXPECT_EQ(f.Nth(98).id, 101);

    char name[40] = {};
    f.list.BeginMessage();
    f.list.AppendPart("x", -1, 0, 0, 0);
    f.list.CommitMessage("a name that is longer than thirty-two bytes");
    EXPECT_EQ(f.list.GetMessageText(102, name, sizeof(name)), 32);
    EXPECT_EQ(std::string(name, 32), "a name that is longer than thirt");
    EXPECT_EQ(f.list.GetMessageText(1, name, sizeof(name)), 0);  // trimmed
    EXPECT_EQ(f.list.GetMessageText(0, name, sizeof(name)), 0);
    f.list.Clear();
    f.list.GetSize(&w, &h);
    f.list.GetPosition(&x, &y);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(y, 200);
    EXPECT_EQ(f.list.GetMessageCount(), 0);
}

TEST(WidgetsMessageList, LinkTagsBecomeLabelsAndBadTagsDisappear) {
    ListFixture f;
    f.Add("a <pos=3,1600,3200> b");
    const auto& m = f.Nth(0);
    ASSERT_EQ(m.parts.size(), 3u);
    EXPECT_EQ(m.parts[0]->text, "a ");
    EXPECT_EQ(m.parts[1]->type, KWndMessageList::PART_LINK);
    EXPECT_EQ(m.parts[1]->text, "[Town:200,200]");
    EXPECT_EQ(m.parts[1]->color, 0x0000FFu);
    EXPECT_NE(f.list.FindLink(m.parts[1]->id), nullptr);
    EXPECT_EQ(m.parts[2]->text, " b");

    struct Case {
        const char* text;
        std::vector<std::string> parts;
    } cases[] = {
        {"a<pos=9,1600,3200>b", {"a", "b"}},           // unknown map
        {"a<pos=3,0,3200>b", {"a", "b"}},              // out of range
        {"a<char=xy,12>b", {"a", "b"}},                // too short
        {"a<char=Ann,12345>b", {"a", "[Ann]", "b"}},   //
        {"a<pos=3,1600,3200", {"a<pos=3,1600,3200"}},  // no '>'
        {"<b>x<c>", {Encoded("<b>x<c>")}},              // not a link key
        {"<char=Ann,12345>", {"[Ann]"}},
    };
    for (const Case& c : cases) {
        ListFixture g;
        g.Add(c.text);
        std::vector<std::string> got;
        for (const auto& p : g.Nth(0).parts) got.push_back(p->text);
        EXPECT_EQ(got, c.parts) << c.text;
    }
    // A content longer than any link's buffer goes with its tag.
    ListFixture g;
    g.Add("a<char=" + std::string(130, 'n') + ",1>b");
    EXPECT_EQ(g.Nth(0).parts.size(), 2u);
    EXPECT_EQ(g.list.AppendPart(nullptr, 3, 0, 0, 0), -1);
    EXPECT_EQ(g.list.AppendPart("", -1, 0, 0, 0), -1);
    g.list.BeginMessage();
    const std::string huge(5000, 'z');
    EXPECT_GT(g.list.AppendPart(huge.c_str(), static_cast<int>(huge.size()), 0, 0, 0), 0);
    EXPECT_EQ(g.list.GetPending().back()->text.size(), 2047u);
    // Stripping removes colour and border controls.
    g.list.BeginMessage();
    g.list.AppendPart("<c=red>r<c><bclr=blue>b<bclr>", -1, 0, 0, 1);
    EXPECT_EQ(g.list.GetPending().back()->text, "rb");
}

TEST(WidgetsMessageList, LongTextsWrapWithColourSpansBalanced) {
    ListFixture f;
    // 15 characters fit after "12345" (5 characters, 30 pixels).
    f.list.BeginMessage();
    f.list.AppendPart("12345", -1, 0, 0, 0);
    f.list.AppendPart("<c=red>abcdefghijklmnopqrstuvwxyz<c>", -1, 0, 0, 0);
    f.list.CommitMessage("");
    const auto& m = f.Nth(0);
    ASSERT_EQ(m.parts.size(), 3u);
    const std::string red = Encoded("<c=red>").substr(0, 4);
    EXPECT_EQ(m.parts[1]->text, red + "abcdefghijklmno" + "\x03");
    EXPECT_EQ(m.parts[1]->x, 30);
    EXPECT_EQ(m.parts[2]->text, red + "pqrstuvwxyz" + "\x03");
    EXPECT_EQ(m.parts[2]->x, 0);
    EXPECT_EQ(m.parts[2]->y, 2 + 17);
    EXPECT_EQ(m.height, 34);

    // Room of the font size or less: the whole piece moves, an empty part
    // stays behind.
    ListFixture g;
    g.list.BeginMessage();
    g.list.AppendPart("123456789012345678", -1, 0, 0, 0);  // 108 of 120 pixels
    g.list.AppendPart("abc", -1, 0, 0, 0);
    g.list.CommitMessage("");
    const auto& n = g.Nth(0);
    ASSERT_EQ(n.parts.size(), 3u);
    EXPECT_EQ(n.parts[1]->text, "");
    EXPECT_EQ(n.parts[2]->text, "abc");
    EXPECT_EQ(n.parts[2]->x, 0);

    // A label wider than the rest of the line but narrower than the list
    // starts a new line.
    ListFixture h;
    h.Add("1234567890123 <char=Annabelle,5>");
    const auto& l = h.Nth(0);
    ASSERT_EQ(l.parts.size(), 2u);
    EXPECT_EQ(l.parts[1]->x, 0);
    EXPECT_EQ(l.parts[1]->y, 19);

    // A line break forces the next line; a double-byte character is never cut.
    ListFixture k;
    k.Add("ab<enter>cd");
    EXPECT_EQ(k.Nth(0).parts.size(), 2u);
    EXPECT_EQ(k.Nth(0).parts[1]->text, "cd");
    ListFixture d;
    d.Add(std::string(19, 'x') + "\xB0\xA1" + "y");
    ASSERT_GE(d.Nth(0).parts.size(), 2u);
    EXPECT_EQ(d.Nth(0).parts[0]->text, std::string(19, 'x'));
    EXPECT_EQ(d.Nth(0).parts[1]->text, "\xB0\xA1y");
}

TEST(WidgetsMessageList, LinesBreakBetweenWords) {
    // 20 characters a line: "hom nay troi dep " fits, "quaaa" would not.
    ListFixture f;
    f.Add("hom nay troi dep quaaa ban co muon");
    const auto& m = f.Nth(0);
    ASSERT_EQ(m.parts.size(), 2u);
    EXPECT_EQ(m.parts[0]->text, "hom nay troi dep ");
    EXPECT_EQ(m.parts[1]->text, "quaaa ban co muon");
    EXPECT_EQ(m.parts[1]->x, 0);
    // A line that fills up just before a space: the next line opens with
    // the word after the spaces, in the colour it had.
    ListFixture e;
    e.Add("<color=Blue>hom nay troi dep qua  ban co muon");
    const std::string blue = Encoded("<color=Blue>").substr(0, 4);
    ASSERT_EQ(e.Nth(0).parts.size(), 2u);
    EXPECT_EQ(e.Nth(0).parts[0]->text, blue + "hom nay troi dep qua\x03");
    EXPECT_EQ(e.Nth(0).parts[1]->text, blue + "ban co muon");

    // After the speaker's name, a first word that fits a line of its own
    // moves to the next line whole; a toned letter at a word's end is kept.
    ListFixture g;
    g.list.BeginMessage();
    g.list.AppendPart("Khach qua duong2:", -1, 0, 0, 0);  // 17 characters
    g.list.AppendPart("Ch\xE0o ban", -1, 0, 0, 0);
    g.list.CommitMessage("");
    const auto& n = g.Nth(0);
    ASSERT_EQ(n.parts.size(), 3u);
    EXPECT_EQ(n.parts[1]->text, "");
    EXPECT_EQ(n.parts[2]->text, "Ch\xE0o ban");
    EXPECT_EQ(n.parts[2]->x, 0);
    EXPECT_EQ(n.parts[2]->y, 19);

    // A word longer than a line is still cut where the line fills.
    ListFixture h;
    h.Add("ab " + std::string(30, 'w'));
    const auto& l = h.Nth(0);
    ASSERT_GE(l.parts.size(), 2u);
    EXPECT_EQ(l.parts[0]->text, "ab ");
    EXPECT_EQ(l.parts[1]->text, std::string(20, 'w'));
}

TEST(WidgetsMessageList, NarrowListsStillLayEveryCharacterOut) {
    const char layout[] = "[Panel]\nWidth=300\nHeight=300\n[List]\nLeft=0\nTop=100\nWidth=4\nFont=12\n";
    ListFixture f(layout);
    f.Add("abc <char=Ann,12345> d");
    std::string all;
    for (const auto& p : f.Nth(0).parts) all += p->text;
    EXPECT_EQ(all, "abc[Ann] d") << "all but the space where a line broke";
}

TEST(WidgetsMessageList, MouseSelectsMessagesAndRunsLinks) {
    ListFixture f;
    f.Add("first message");
    f.Add("a <pos=3,1600,3200> b");
    f.world.currentMap = 3;
    auto [rx, ry] = f.PartPoint(0, 0);
    f.RightClickAt(rx, ry);
    EXPECT_EQ(f.list.GetSelectedId(), 1);
    ASSERT_NE(f.ui.log.Last("panel", WND_NOTIFY_LIST_RCLICK), nullptr);
    EXPECT_EQ(f.ui.log.Last("panel", WND_NOTIFY_LIST_RCLICK)->lParam, 1);

    auto [lx, ly] = f.PartPoint(1, 1);
    f.ui.Click(lx, ly);
    EXPECT_EQ(f.list.GetSelectedId(), 1);  // a link click keeps the selection
    ASSERT_NE(f.world.Last("SceneAction", SACT_AUTO_PATH_FAIL), nullptr);
    EXPECT_EQ(f.world.Last("SceneAction", SACT_AUTO_PATH_FAIL)->a, 1600);
    EXPECT_EQ(f.ui.log.Count("panel", WND_NOTIFY_LIST_SELECT), 0);

    auto [tx, ty] = f.PartPoint(1, 0);
    f.ui.Click(tx, ty);
    EXPECT_EQ(f.list.GetSelectedId(), 2);
    EXPECT_EQ(f.ui.log.Last("panel", WND_NOTIFY_LIST_SELECT)->lParam, 2);

    // The hovered link stays lit while the mouse is off the parts, and goes
    // when it leaves the list.
    f.ui.MouseMove(lx, ly);
    const int link = f.Nth(1).parts[1]->id;
    EXPECT_EQ(f.list.GetHoveredPartId(), link);
    int ax = 0, ay = 0;
    f.list.GetAbsolutePos(&ax, &ay);
    f.ui.MouseMove(ax + 118, ly);
    EXPECT_EQ(f.list.GetHoveredPartId(), link);
    f.ui.shell.ClearDrawn();
    f.ui.Paint();
    bool lit = false;
    for (const auto& t : f.ui.shell.texts)
        if (t.text == "[Town:200,200]") lit = t.color == 0xFF1414E3u;
    EXPECT_TRUE(lit);
    f.ui.MouseMove(280, 20);
    EXPECT_EQ(f.list.GetHoveredPartId(), -1);
}

TEST(WidgetsMessageList, BothHalvesOfASplitLabelRunItsLink) {
    ListFixture f;
    // "[" + 25 letters + "]" is 27 characters of a 20-character list.
    // Another link follows in the same message.
    f.Add("<char=" + std::string(25, 'q') + ",77><pos=3,1600,3200>");
    const auto& m = f.Nth(0);
    ASSERT_EQ(m.parts.size(), 3u);
    EXPECT_EQ(m.parts[0]->text, "[" + std::string(19, 'q'));
    EXPECT_EQ(m.parts[1]->text, std::string(6, 'q') + "]");
    EXPECT_EQ(m.parts[0]->id, m.parts[1]->id);
    auto [x, y] = f.PartPoint(0, 1);
    f.ui.Click(x, y);
    EXPECT_EQ(f.world.Count("DoAction", ACT_VIEW_EQUIP), 1);
    EXPECT_EQ(f.world.lastRef.uOwnerId, 77u);
    EXPECT_EQ(f.world.Last("SceneAction"), nullptr);
}

TEST(WidgetsMessageList, OnlyPartsAndTheLineStartTakeTheMouseWithoutWholeLines) {
    const char layout[] =
        "[Panel]\nWidth=300\nHeight=300\n"
        "[List]\nLeft=0\nTop=100\nWidth=200\nFont=12\nHitWholeLineWidth=0\nLineHitWidth=60\n";
    ListFixture f(layout);
    f.Add("ab");
    int ax = 0, ay = 0;
    f.list.GetAbsolutePos(&ax, &ay);
    EXPECT_EQ(f.list.PtInWindow(ax + 5, ay + 8, 0), 1);   // on the part
    EXPECT_EQ(f.list.PtInWindow(ax + 50, ay + 8, 0), 1);  // within 60 pixels
    EXPECT_EQ(f.list.PtInWindow(ax + 70, ay + 8, 0), 0);
}
