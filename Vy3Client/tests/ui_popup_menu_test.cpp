// The popup menu: its layout from the record and the tip style, placement,
// hit testing and key navigation, the choice reported to the owner, the
// closing rules (outside click, Esc, a newer menu, the owner destroyed), the
// record freed by the menu, and what it draws.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/ui_harness.h"
#include "ui/KPopupMenu.h"
#include "ui/KTipStyle.h"
#include "ui/KWndRoot.h"
#include "ui/WndMessage.h"

namespace {

// Every key has its own value, so a parser that mixes two keys up fails a check. The sizes drive
// the layout numbers below: a 10 by 5 border tile, and an indent of 3 on each side of the text.
constexpr const char* kStyle =
    "[MouseOverWnd]\nImgWidth=10\nImgHeight=5\nIndent=3\nFrame=2\nImage=\\spr\\ui\\edge.spr\n"
    "[Menu]\nBorderLineColor=1,2,3\nItemBgColor=16,32,48\nSelItemBgColor=64,64,64\nTextColor=255,255,255\n"
    "TextBorderColor=0,0,1\nSelTextColor=255,255,0\nSelTextBorderColor=0,0,2\n";

// Gives each test a popup host, the style above and a registered owner window. Tests change the
// global style and leave menus open, so the destructor puts both back.
struct PopupMenuTest : ::testing::Test {
    PopupMenuTest() {
        g_UiServices.popup = PopupMenu_Host();
        ui.WriteFile("\\ui\\menu\\tipstyle.ini", kStyle);
        LoadTipStyle("\\ui\\menu");
        WndRoot_AddWindow(&owner, 1);
    }
    ~PopupMenuTest() override {
        // The open menu still points at its record, so it has to be closed before the records are
        // freed.
        PopupMenu_Cancel();
        for (KPopupMenuData* d : owned) std::free(d);
        ResetTipStyle();
    }
    // A caller-owned record of the texts (freed by the fixture).
    KPopupMenuData* Menu(std::vector<std::string> texts, int x = 40, int y = 50) {
        KPopupMenuData* d = PopupMenu_NewData(static_cast<int>(texts.size()));
        EXPECT_NE(d, nullptr);
        for (size_t i = 0; i < texts.size(); ++i) {
            KPopupMenuItem& item = d->Items()[i];
            std::memcpy(item.szText, texts[i].data(), texts[i].size());
            item.nTextLen = static_cast<int>(texts[i].size());
            // Ids start at 100 so that an answer carrying the item's index instead of its id is
            // noticed.
            item.nItemId = static_cast<int16_t>(100 + i);
        }
        d->nX = static_cast<int16_t>(x);
        d->nY = static_cast<int16_t>(y);
        owned.push_back(d);
        return d;
    }
    // The selections the owner received: "SELECT 1:101".
    std::vector<std::string> Answers() const {
        std::vector<std::string> out;
        for (const UiMessage& m : ui.log.entries) {
            if (m.msg != WND_NOTIFY_MENU_SELECT && m.msg != WND_NOTIFY_MENU_SELECT_RIGHT) continue;
            EXPECT_EQ(m.wParam, WndToParam(&owner)) << "wParam names the owner";
            // Narrowing to 32 unsigned bits first keeps the shift from bringing in sign bits when
            // the low half holds -1.
            const uint32_t v = static_cast<uint32_t>(m.lParam);
            out.push_back(std::string(m.msg == WND_NOTIFY_MENU_SELECT ? "SELECT " : "RIGHT ") +
                          std::to_string(v >> 16) + ":" + std::to_string(v & 0xFFFF));
        }
        return out;
    }
    // The harness is declared first because the probe is built on its log; members are destroyed
    // in reverse order, so the log outlives the owner.
    UiHarness ui;
    UiProbe owner{ui.log, "owner"};
    std::vector<KPopupMenuData*> owned;
};

TEST_F(PopupMenuTest, TipStyleIsReadFromTheSchemeFolder) {
    const KTipStyle& s = TipStyle();
    EXPECT_EQ(s.imgWidth, 10);
    EXPECT_EQ(s.imgHeight, 5);
    EXPECT_EQ(s.indent, 3);
    EXPECT_EQ(s.frame, 2);
    EXPECT_STREQ(s.image, "\\spr\\ui\\edge.spr");
    EXPECT_EQ(s.borderLineColor, 0x010203u);
    // 16,32,48 is 0x102030, and the top byte is added on loading. Line and text colours are stored
    // without it.
    EXPECT_EQ(s.itemBgColor, 0x0A102030u) << "backgrounds carry 0x0A in the top byte";
    EXPECT_EQ(s.selItemBgColor, 0x0A404040u);
    EXPECT_EQ(s.textColor, 0xFFFFFFu);
    EXPECT_EQ(s.selTextBorderColor, 0x000002u);

    // Missing keys give 0 (no top byte for an absent background); negative
    // image sizes count as 0; a missing file leaves the empty style.
    ui.WriteFile("\\ui\\other\\tipstyle.ini", "[MouseOverWnd]\nImgWidth=-4\nImgHeight=-1\n[Menu]\nTextColor=1,1,1\n");
    LoadTipStyle("\\ui\\other");
    EXPECT_EQ(TipStyle().imgWidth, 0);
    EXPECT_EQ(TipStyle().imgHeight, 0);
    EXPECT_EQ(TipStyle().itemBgColor, 0u);
    EXPECT_EQ(TipStyle().borderLineColor, 0u);
    EXPECT_EQ(TipStyle().textColor, 0x010101u);
    // The load before this one left the text colour at 0x010101, so reading 0 afterwards proves
    // that a failed load clears the old style and does not keep it.
    LoadTipStyle("\\ui\\nowhere");
    EXPECT_EQ(TipStyle().textColor, 0u);
    EXPECT_EQ(TipStyle().image[0], '\0');
}

// Menu() has already filled in a position, ids and lengths, so the values checked here show that
// PopupMenu_InitData overwrites a used record: x goes from 40 to the cursor marker, the second id
// from 101 to its index 1, and its length from 1 to 0.
TEST_F(PopupMenuTest, InitDataTakesTheStyle) {
    EXPECT_EQ(PopupMenu_InitData(nullptr, 3), 0);
    KPopupMenuData* d = Menu({"a", "b"});
    EXPECT_EQ(PopupMenu_InitData(d, 0), 0);
    ASSERT_EQ(PopupMenu_InitData(d, 2), 1);
    EXPECT_EQ(d->nX, POPUP_MENU_AT_CURSOR);
    EXPECT_EQ(d->nSelected, -1);
    EXPECT_EQ(d->uFlags, PM_F_BORDER_LINES) << "the style has a border line colour";
    EXPECT_EQ(d->byFontSize, 12);
    EXPECT_EQ(d->byTextMargin, 1);
    // The indent is stored as a marker here and becomes the style's 3 only when the menu is shown,
    // as the layout test checks.
    EXPECT_EQ(d->nTextIndent, POPUP_MENU_STYLE_INDENT);
    EXPECT_EQ(d->Items()[1].nItemId, 1);
    EXPECT_EQ(d->Items()[1].uBgColor, 0x0A102030u);
    EXPECT_EQ(d->Items()[1].uTextColor, 0xFFFFFFu);
    EXPECT_EQ(d->Items()[1].nTextLen, 0);
    EXPECT_EQ(PopupMenu_NewData(0), nullptr);
}

// An item is 12 pixels per text line plus a margin of 1 above and below, so 14, and border lines
// add 1 more. The width is the longest line in 6-pixel units plus the indent on both sides:
// "abcdef" gives 36 + 6 = 42.
TEST_F(PopupMenuTest, LayoutFromTextsFontAndFlags) {
    struct Case {
        const char* name;
        std::vector<std::string> texts;
        uint16_t flags;
        int itemHeight, menuHeight, width;
    };
    // Indent 3 from the style; font 12: a unit is 6 pixels.
    const std::vector<Case> cases = {
        {"three items, border lines", {"abc", "abcdef", "ab"}, PM_F_BORDER_LINES, 15, 44, 6 * 6 + 6},
        {"no border lines", {"abc", "abcdef", "ab"}, 0, 14, 42, 6 * 6 + 6},
        {"image border adds the style image twice", {"abc", "abcdef", "ab"}, PM_F_IMAGE_BORDER, 14, 52, 6 * 6 + 6},
        {"a two-line item makes every item taller", {"ab\ncd", "x"}, 0, 26, 52, 2 * 6 + 6},
        {"two columns: three units more, right column from the texts", {"ab\tcdef", "a\tb"}, PM_F_TWO_COLUMNS, 14,
         28, 12 * (7 + 3) / 2 + 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KPopupMenuData* d = Menu(c.texts);
        // This replaces the border-line flag that the record took from the style, so each case has
        // exactly the flags it names.
        d->uFlags = c.flags;
        // A negative width asks for the right column to be measured from the texts; it does so
        // only together with the two-column flag.
        if (c.flags & PM_F_TWO_COLUMNS) d->nRightColumn = -1;
        PopupMenu_Popup(d, &owner, 1, 0);
        ASSERT_EQ(PopupMenu_Current(), d);
        EXPECT_EQ(d->nItemHeight, c.itemHeight);
        EXPECT_EQ(PopupMenu_Height(), c.menuHeight);
        if (c.flags & PM_F_TWO_COLUMNS) EXPECT_EQ(d->nRightColumn, 12 * 4 / 2);
        else EXPECT_EQ(d->nRightColumn, 0);
        EXPECT_EQ(d->nWidth, c.width);
        EXPECT_EQ(d->nTextIndent, 3);
    }
    // A negative right column of a one-column menu becomes 0; given sizes stay;
    // a selection beyond the items is dropped; without a style image the
    // image border is not drawn.
    KPopupMenuData* d = Menu({"a", "b"});
    d->nRightColumn = -5;
    d->nWidth = 99;
    d->nItemHeight = 20;
    d->nSelected = 7;
    d->uFlags = PM_F_IMAGE_BORDER;
    // The style is emptied after the record was made, so the image is looked for when the menu is
    // shown, not when the record is filled in.
    ResetTipStyle();
    PopupMenu_Popup(d, &owner, 1, 0);
    EXPECT_EQ(d->nRightColumn, 0);
    EXPECT_EQ(d->nWidth, 99);
    // Two items of the given height 20, with nothing added, since the image border was dropped and
    // border lines are off.
    EXPECT_EQ(PopupMenu_Height(), 40);
    EXPECT_EQ(d->nSelected, -1);
    EXPECT_EQ(d->uFlags & PM_F_IMAGE_BORDER, 0);
}

// The final position is written back to nX and nY, while nRequestedX and nRequestedY keep what the
// caller asked for. The menu is 42 by 44 pixels throughout.
TEST_F(PopupMenuTest, PlacedAtAPointOrAtTheCursorAndKeptOnScreen) {
    KPopupMenuData* d = Menu({"abc", "abcdef", "ab"}, 40, 50);
    PopupMenu_Popup(d, &owner, 1, 0);
    EXPECT_EQ(d->nX, 40);
    EXPECT_EQ(d->nY, 50);
    EXPECT_EQ(d->nRequestedX, 40);
    EXPECT_EQ(d->nRequestedY, 50);

    // Low on the screen the menu opens upwards; at the right edge it is pushed
    // left, clear of the chat dock when asked.
    d = Menu({"abc", "abcdef", "ab"}, 790, 500);
    PopupMenu_Popup(d, &owner, 1, 1);
    // The last argument of 1 keeps 260 pixels free at the right of the 800-pixel screen, so x
    // becomes 498. Opening upwards puts the menu's bottom edge at the requested y: 500 - 44 = 456.
    EXPECT_EQ(d->nX, 800 - 260 - 42);
    EXPECT_EQ(d->nY, 500 - 44);
    EXPECT_EQ(d->nRequestedX, 790);

    ui.MouseMove(100, 100);
    d = Menu({"abc", "abcdef", "ab"}, POPUP_MENU_AT_CURSOR, 0);
    PopupMenu_Popup(d, &owner, 1, 0);
    // At the cursor the menu is centred sideways on it, 100 - 21 = 79, and its top is at the
    // cursor's y. The nY of 0 in the record is ignored.
    EXPECT_EQ(d->nX, 100 - 42 / 2);
    EXPECT_EQ(d->nY, 100);
    EXPECT_EQ(d->nRequestedX, POPUP_MENU_AT_CURSOR);
}

TEST_F(PopupMenuTest, MouseTracksAndClickChoosesTheItemUnderIt) {
    // Items 15 pixels high from y = 50, x 40 .. 82.
    PopupMenu_Popup(Menu({"abc", "abcdef", "ab"}), &owner, 7, 0);
    struct Hit {
        int x, y, selected;
    };
    // The pairs sit on the edges. 64 is the last row of item 0 and 65 the first of item 1; 93 is
    // the last row of the menu. The right and bottom edges, 82 and 94, are already outside, and
    // leaving the menu clears the selection.
    for (const Hit& h : std::vector<Hit>{{41, 50, 0}, {60, 64, 0}, {60, 65, 1}, {81, 93, 2}, {82, 60, -1},
                                         {39, 60, -1}, {60, 94, -1}, {60, 49, -1}}) {
        ui.MouseMove(h.x, h.y);
        EXPECT_EQ(PopupMenu_Current()->nSelected, h.selected) << h.x << "," << h.y;
    }
    EXPECT_TRUE(Answers().empty()) << "moving chooses nothing";
    EXPECT_EQ(ui.log.Count("owner", WM_MOUSEMOVE), 0) << "the menu takes every mouse message";

    ui.LButtonDown(60, 70);
    EXPECT_EQ(PopupMenu_Current(), nullptr) << "a choice closes the menu";
    // The release arrives after the menu has closed and must not add a second answer.
    ui.LButtonUp(60, 70);
    EXPECT_EQ(Answers(), (std::vector<std::string>{"SELECT 7:101"}));
}

// The items cover y 55 to 82, two of 14 pixels, inside a menu reaching from 50 to 87. The border
// belongs to the menu but selects nothing.
TEST_F(PopupMenuTest, ImageBorderShiftsTheItems) {
    KPopupMenuData* d = Menu({"abc", "abcdef"});
    d->uFlags = PM_F_IMAGE_BORDER;
    PopupMenu_Popup(d, &owner, 1, 0);  // border 5 pixels, items 14 pixels from y = 55
    ASSERT_EQ(PopupMenu_Height(), 38);
    ui.MouseMove(50, 52);
    EXPECT_EQ(d->nSelected, -1) << "on the top border";
    ui.MouseMove(50, 55);
    EXPECT_EQ(d->nSelected, 0);
    ui.MouseMove(50, 82);
    EXPECT_EQ(d->nSelected, 1);
    ui.MouseMove(50, 83);
    EXPECT_EQ(d->nSelected, -1) << "on the bottom border";
}

TEST_F(PopupMenuTest, ClickInTheRightColumnIsReportedAsSuch) {
    KPopupMenuData* d = Menu({"ab\tcdef", "a\tb"});
    d->uFlags = PM_F_TWO_COLUMNS;
    d->nRightColumn = -1;
    PopupMenu_Popup(d, &owner, 3, 0);  // x 40 .. 106, right column 24 pixels
    // The right column is measured back from the menu's right edge: 106 - 24 = 82 is its first
    // pixel. The second click, at 81, falls just left of it and is reported as an ordinary
    // selection.
    ui.LButtonDown(40 + 66 - 24, 52);
    EXPECT_EQ(Answers(), (std::vector<std::string>{"RIGHT 3:100"}));
    ui.log.Clear();
    d = Menu({"ab\tcdef", "a\tb"});
    d->uFlags = PM_F_TWO_COLUMNS;
    d->nRightColumn = -1;
    PopupMenu_Popup(d, &owner, 3, 0);
    // Without border lines items are 14 pixels high, so y 66 lies in the second one, which starts
    // at 64.
    ui.LButtonDown(40 + 66 - 25, 66);
    EXPECT_EQ(Answers(), (std::vector<std::string>{"SELECT 3:101"}));
}

TEST_F(PopupMenuTest, OutsideClickClosesAndAnswersNothingChosen) {
    // Staying open applies to choices only, so a click outside must close the menu with the flag
    // as well as without it.
    for (uint16_t flags : {uint16_t(0), uint16_t(PM_F_STAY_OPEN)}) {
        ui.log.Clear();
        KPopupMenuData* d = Menu({"abc", "abcdef"});
        d->uFlags = flags;
        PopupMenu_Popup(d, &owner, 2, 0);
        ui.LButtonDown(400, 400);
        EXPECT_EQ(PopupMenu_Current(), nullptr) << "flags " << flags;
        // 65535 is -1 in the low 16 bits, meaning no item. The owner is told of this kind of
        // closing, whereas Esc sends it nothing.
        EXPECT_EQ(Answers(), (std::vector<std::string>{"SELECT 2:65535"}));
        EXPECT_EQ(ui.log.Count("owner", WM_LBUTTONDOWN), 0) << "the click goes no further";
    }
}

TEST_F(PopupMenuTest, StayOpenMenuAnswersAndStays) {
    KPopupMenuData* d = Menu({"abc", "abcdef"});
    // The flag is added to the style's border lines, so items stay 15 pixels high and y 66 falls
    // in the second item, which starts at 65.
    d->uFlags |= PM_F_STAY_OPEN;
    PopupMenu_Popup(d, &owner, 4, 0);
    ui.LButtonDown(50, 52);
    ui.LButtonDown(50, 66);
    EXPECT_EQ(PopupMenu_Current(), d);
    EXPECT_EQ(Answers(), (std::vector<std::string>{"SELECT 4:100", "SELECT 4:101"}));
}

// Calls the input handler directly to see its return value: 1 means the menu used the key, 0 lets
// it go on. The selection stops at both ends and does not wrap.
TEST_F(PopupMenuTest, KeysMoveTheSelectionAndEnterChooses) {
    KPopupMenuData* d = Menu({"a", "b", "c"});
    PopupMenu_Popup(d, &owner, 5, 0);
    struct Step {
        UINT key;
        int taken, selected;
    };
    // Up with nothing selected and on the first item, Down on the last and
    // Enter with nothing selected are not taken; other keys never are.
    const std::vector<Step> steps = {{VK_UP, 0, -1},   {VK_RETURN, 0, -1}, {VK_DOWN, 1, 0}, {VK_UP, 0, 0},
                                     {VK_DOWN, 1, 1},  {VK_DOWN, 1, 2},    {VK_DOWN, 0, 2}, {VK_UP, 1, 1},
                                     {'A', 0, 1},      {VK_TAB, 0, 1}};
    for (const Step& s : steps) {
        EXPECT_EQ(PopupMenu_HandleInput(WM_KEYDOWN, s.key, 1), s.taken) << "key " << s.key;
        EXPECT_EQ(d->nSelected, s.selected) << "key " << s.key;
    }
    EXPECT_EQ(PopupMenu_HandleInput(WM_KEYUP, VK_RETURN, 1), 0);
    EXPECT_TRUE(Answers().empty());
    EXPECT_EQ(PopupMenu_HandleInput(WM_KEYDOWN, VK_RETURN, 1), 1);
    EXPECT_EQ(Answers(), (std::vector<std::string>{"SELECT 5:101"}));
    EXPECT_EQ(PopupMenu_Current(), nullptr);
    EXPECT_EQ(PopupMenu_HandleInput(WM_KEYDOWN, VK_DOWN, 1), 0) << "nothing is taken without a menu";
    EXPECT_EQ(PopupMenu_HandleInput(WM_MOUSEMOVE, 0, 0), 0);
}

// Sends keys through the window root to show what the handler's return value leads to. The count
// is cumulative, so staying at 1 after Down and Esc means that neither reached the owner.
TEST_F(PopupMenuTest, KeysNotTakenReachTheFocusWindow) {
    PopupMenu_Popup(Menu({"a", "b"}), &owner, 5, 0);
    WndRoot_SetFocus(&owner, 0);
    ui.KeyDown(VK_UP);
    EXPECT_EQ(ui.log.Count("owner", WM_KEYDOWN), 1) << "Up on no selection goes on";
    ui.KeyDown(VK_DOWN);
    EXPECT_EQ(ui.log.Count("owner", WM_KEYDOWN), 1) << "Down was taken";
    ui.KeyDown(VK_ESCAPE);
    EXPECT_EQ(ui.log.Count("owner", WM_KEYDOWN), 1) << "Esc was taken";
    EXPECT_EQ(PopupMenu_Current(), nullptr);
    EXPECT_TRUE(Answers().empty()) << "Esc answers nothing";
}

// With two items the valid indexes are 0 and 1. Selecting an item this way only highlights it; the
// owner gets no answer until the item is chosen.
TEST_F(PopupMenuTest, SelectItemChecksTheIndex) {
    EXPECT_FALSE(PopupMenu_SelectItem(0, false)) << "no menu";
    KPopupMenuData* d = Menu({"a", "b"});
    PopupMenu_Popup(d, &owner, 6, 0);
    EXPECT_FALSE(PopupMenu_SelectItem(-1, true));
    EXPECT_FALSE(PopupMenu_SelectItem(2, true));
    EXPECT_TRUE(PopupMenu_SelectItem(1, false));
    EXPECT_EQ(d->nSelected, 1);
    EXPECT_TRUE(Answers().empty());
}

TEST_F(PopupMenuTest, DestroyedOwnerClosesItsMenuAndIsNeverAnswered) {
    auto* doomed = new UiProbe(ui.log, "doomed");
    PopupMenu_Popup(Menu({"a", "b"}), doomed, 1, 0);
    EXPECT_EQ(PopupMenu_Owner(), doomed);
    // The menu holds a plain pointer to its owner, so it must let go when the window is destroyed.
    // Otherwise the click below, where the first item was, would send a message to freed memory.
    delete doomed;
    EXPECT_EQ(PopupMenu_Current(), nullptr);
    ui.LButtonDown(50, 52);
    EXPECT_EQ(ui.log.Count("doomed", WND_NOTIFY_MENU_SELECT), 0);

    // Another window going leaves the menu alone.
    UiProbe other(ui.log, "other");
    PopupMenu_Popup(Menu({"a", "b"}), &owner, 1, 0);
    PopupMenu_OnWindowGone(&other);
    PopupMenu_OnWindowGone(nullptr);
    EXPECT_NE(PopupMenu_Current(), nullptr);

    // An owner that opens a new menu while it is answered keeps the new one.
    owner.handler = [this](uint32_t msg, WPARAM, LPARAM) {
        if (msg == WND_NOTIFY_MENU_SELECT) PopupMenu_Popup(Menu({"x"}), &owner, 9, 0);
        return 0;
    };
    ui.LButtonDown(50, 52);
    EXPECT_EQ(PopupMenu_MenuId(), 9);
    owner.handler = nullptr;
}

TEST_F(PopupMenuTest, MenuFreesItsOwnRecordExactlyOnce) {
    // Run under the address sanitizer: a leak or a double free fails the test.
    KPopupMenuData* mine = PopupMenu_NewData(2);
    ASSERT_NE(mine, nullptr);
    mine->uFlags |= PM_F_FREE_RECORD;
    PopupMenu_Popup(mine, &owner, 1, 0);
    // Showing a record normally closes the current menu, which would free this very record just
    // before it is used again.
    PopupMenu_Popup(mine, &owner, 1, 0);  // the same record again is not freed on the way
    EXPECT_EQ(PopupMenu_Current(), mine);
    PopupMenu_Popup(Menu({"a"}), &owner, 2, 0);  // a newer menu closes (and frees) it
    EXPECT_EQ(PopupMenu_MenuId(), 2);

    KPopupMenuData* empty = PopupMenu_NewData(1);
    empty->uFlags |= PM_F_FREE_RECORD;
    // The count is set to 0 by hand because PopupMenu_NewData refuses to make an empty record.
    // Showing it also closes menu 2, so no menu is left.
    empty->nItemCount = 0;
    PopupMenu_Popup(empty, &owner, 3, 0);  // not shown, still freed
    EXPECT_EQ(PopupMenu_Current(), nullptr);

    KPopupMenuData* chosen = PopupMenu_NewData(2);
    chosen->uFlags |= PM_F_FREE_RECORD;
    chosen->nX = 40;
    chosen->nY = 50;
    PopupMenu_Popup(chosen, &owner, 4, 0);
    // The choice closes the menu and frees the record, so chosen must not be read from here on.
    // Its items kept their default ids, hence the 0 in the answer.
    ui.LButtonDown(45, 52);
    EXPECT_EQ(Answers().back(), "SELECT 4:0");
    PopupMenu_Popup(nullptr, &owner, 5, 0);
    EXPECT_EQ(PopupMenu_Current(), nullptr);
}

// The 500 is brought back to 2, so the size the record was made with is kept apart from
// nItemCount. The bad lengths, one too long and one negative, are there for the paint to cope
// with.
TEST_F(PopupMenuTest, ItemCountIsKeptWithinTheRecord) {
    KPopupMenuData* d = Menu({"a", "b"});
    d->nItemCount = 500;
    d->Items()[0].nTextLen = 9999;
    d->Items()[1].nTextLen = -3;
    PopupMenu_Popup(d, &owner, 1, 0);
    EXPECT_EQ(d->nItemCount, 2);
    ui.Paint();  // texts read within their buffers
}

TEST_F(PopupMenuTest, PaintsItemsBorderLinesAndTheSelectionLast) {
    KPopupMenuData* d = Menu({"abc", "abcdef", "ab"});
    d->Items()[2].uTextColor = 0x123456;
    PopupMenu_Popup(d, &owner, 1, 0);
    // Items start at y 50, 65 and 80, so y 66 is in the middle one. Selecting a middle item makes
    // its being drawn last visible in the order of the texts.
    ui.MouseMove(50, 66);  // item 1 selected
    ui.shell.ClearDrawn();
    ui.Paint();

    std::vector<std::string> texts;
    for (const auto& t : ui.shell.texts) texts.push_back(t.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"abc", "ab", "abcdef"})) << "the selected item last";
    // Text starts at the item's corner moved by the indent of 3 and the margin of 1.
    EXPECT_EQ(ui.shell.texts[0].x, 40 + 3);
    EXPECT_EQ(ui.shell.texts[0].y, 50 + 1);
    EXPECT_EQ(ui.shell.texts[1].color, 0x123456u);
    EXPECT_EQ(ui.shell.texts[1].borderColor, 0x000001u);
    EXPECT_EQ(ui.shell.texts[2].color, 0xFFFF00u) << "selected text colours";
    EXPECT_EQ(ui.shell.texts[2].borderColor, 0x000002u);
    EXPECT_EQ(ui.shell.texts[2].y, 65 + 1);

    int lines = 0, fills = 0, outlines = 0;
    uint32_t lastFill = 0;
    for (const auto& b : ui.shell.batches) {
        if (b.kind == DRAW_KIND_LINES) {
            ++lines;
            KDrawLine r = b.Record<KDrawLine>(0);
            uint32_t c = 0;
            // The colour is copied bit for bit into an integer so that its top byte can be
            // compared as a number.
            std::memcpy(&c, &r.color, 4);
            EXPECT_GE(c >> 24, 8u) << "lines are drawn opaque";
        }
        if (b.kind == DRAW_KIND_ALPHA_RECTS) {
            ++fills;
            KDrawLine r = b.Record<KDrawLine>(0);
            std::memcpy(&lastFill, &r.color, 4);
        }
        if (b.kind == DRAW_KIND_FRAME_RECTS) ++outlines;
    }
    EXPECT_EQ(lines, 2 + 3 + 1) << "two sides, a line above each item, one at the bottom";
    // One background for each item, the selected one included: it gets its own colour in place of
    // the ordinary fill.
    EXPECT_EQ(fills, 3);
    EXPECT_EQ(lastFill, 0x0A404040u) << "the selection filled last with the selected background";
    EXPECT_EQ(outlines, 1);

    // A menu without a text colour draws no text.
    d = Menu({"abc"});
    // This is the colour of the whole record; the items' own text colours are left as they were,
    // and still nothing is written.
    d->uTextColor = 0;
    PopupMenu_Popup(d, &owner, 1, 0);
    ui.shell.ClearDrawn();
    ui.Paint();
    EXPECT_TRUE(ui.shell.texts.empty());
    PopupMenu_Cancel();
    ui.shell.ClearDrawn();
    ui.Paint();
    EXPECT_TRUE(ui.shell.batches.empty()) << "a closed menu draws nothing";
}

// A row 42 pixels wide takes four whole tiles and 2 pixels of a fifth. With a row at the top and
// one at the bottom that makes 8 whole images and 2 cut ones.
TEST_F(PopupMenuTest, ImageBorderIsTiledAndTheLastTileCut) {
    KPopupMenuData* d = Menu({"abc", "abcdef", "ab"});
    d->uFlags = PM_F_IMAGE_BORDER;
    PopupMenu_Popup(d, &owner, 1, 0);  // 42 pixels wide, tiles of 10
    ui.shell.ClearDrawn();
    ui.Paint();
    int whole = 0;
    std::vector<KDrawImagePart> cut;
    for (const auto& b : ui.shell.batches) {
        if (b.kind == DRAW_KIND_IMAGES) ++whole;
        if (b.kind == DRAW_KIND_IMAGE_PARTS) cut.push_back(b.Record<KDrawImagePart>(0));
    }
    EXPECT_EQ(whole, 8);
    ASSERT_EQ(cut.size(), 2u);
    // The cut tile follows four whole ones, 40 + 4 * 10 = 80, and shows only its first 2 pixels.
    EXPECT_EQ(cut[0].x, 80);
    EXPECT_EQ(cut[0].right, 2);
    EXPECT_EQ(cut[0].frame, 2);
    EXPECT_STREQ(cut[0].name, "\\spr\\ui\\edge.spr");
    EXPECT_EQ(cut[0].y, 50);
    // The menu is 52 high here, so the bottom row starts at 97, flush with the lower edge.
    EXPECT_EQ(cut[1].y, 50 + PopupMenu_Height() - 5);
}

// A newline starts a new row and a tab moves to the right column, so the three rows give five
// pieces of text. The return value is the number of rows drawn.
TEST_F(PopupMenuTest, ColumnTextIsRightAligned) {
    KRichTextParam p{};
    p.x = 10;
    p.y = 20;
    // A limit of 0 means no limit; all three rows are drawn.
    p.maxLines = 0;
    const std::string text = "ab\tcdef\nx\ty\nlast";
    EXPECT_EQ(DrawColumnText(text.data(), static_cast<int>(text.size()), 100, 12, &p), 3);
    EXPECT_EQ(p.y, 20) << "y restored";
    ASSERT_EQ(ui.shell.texts.size(), 5u);
    EXPECT_EQ(ui.shell.texts[0].text, "ab");
    EXPECT_EQ(ui.shell.texts[0].x, 10);
    EXPECT_EQ(ui.shell.texts[1].text, "cdef");
    // The right text ends at x + width: "cdef" is 24 pixels wide, so it starts at 110 - 24 = 86.
    EXPECT_EQ(ui.shell.texts[1].x, 10 + 100 - 12 * 4 / 2);
    EXPECT_EQ(ui.shell.texts[1].y, 20);
    EXPECT_EQ(ui.shell.texts[3].text, "y");
    EXPECT_EQ(ui.shell.texts[3].x, 10 + 100 - 6);
    // Rows are 13 pixels apart, the font size plus 1, so the second is at 20 + 13.
    EXPECT_EQ(ui.shell.texts[3].y, 33);
    EXPECT_EQ(ui.shell.texts[4].text, "last");

    p.maxLines = 1;
    EXPECT_EQ(DrawColumnText(text.data(), static_cast<int>(text.size()), 100, 12, &p), 1);
    // A null text, a negative length, a font size of 0 and a missing renderer each draw no rows
    // and return 0.
    EXPECT_EQ(DrawColumnText(nullptr, 3, 100, 12, &p), 0);
    EXPECT_EQ(DrawColumnText(text.data(), -1, 100, 12, &p), 0);
    EXPECT_EQ(DrawColumnText(text.data(), 4, 100, 0, &p), 0);
    g_UiServices.represent = nullptr;
    EXPECT_EQ(DrawColumnText(text.data(), 4, 100, 12, &p), 0);
}

}  // namespace
