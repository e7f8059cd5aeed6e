// The tip window and its rich-text body: a button's tip placed beside the
// button, another's at the mouse, both kept on the screen, the tip ending when the hover moves on or the owner
// is hidden or destroyed, Ctrl+D with a comparison panel, object tips asked
// of the world library, the body's sizing rules, and the names under which
// start-up and scheme changes reach the tip and its style.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "context/KAppContext.h"
#include "core/CoreIds.h"
#include "services/KUiContext.h"
#include "services/UiWindowRegistry.h"
#include "support/ui_harness.h"
#include "support/world_fake_shell.h"
#include "ui/KMouseOver.h"
#include "ui/KPureTextWnd.h"
#include "ui/KTipStyle.h"
#include "ui/KWndButton.h"
#include "ui/KWndRoot.h"
#include "windows/KUiTipWindows.h"

namespace {

// Title and body in 12-pixel fonts: a unit of width is 6 pixels.
constexpr const char* kTipStyle =
    "[Main]\nWidth=10\nHeight=10\n"
    "[MouseOverWnd]\nTitleFont=12\nFont=12\nRowSpace=1\nPanelSpace=4\nYOffset=5\nMaxWidth=300\n"
    "BGImage=\\spr\\bg.spr\n"
    "[Menu]\nTextColor=1,2,3\n";

// MouseOver(), App() and TipStyle() are reached through global functions and outlive each test, so
// the fixture sets the tip up in its constructor and cancels it at both ends.
struct TipTest : ::testing::Test {
    TipTest() {
        // The harness is a member, so it is already built when this body runs, and the host set
        // here is the one the tests see.
        g_UiServices.tip = MouseOver_Host();
        // The style file and the image it names must exist before Initialize and LoadStyle, which
        // are given only the folder.
        ui.WriteFile("\\ui\\tip\\tipstyle.ini", kTipStyle);
        ui.shell.AddImage("\\spr\\bg.spr", 40, 40);
        MouseOver().Initialize("\\ui\\tip");
        MouseOver().LoadStyle("\\ui\\tip");
        // Drops the owner and the object id an earlier test may have left. A kept id could make
        // the next SetTipTexts with the same id do nothing.
        MouseOver().Cancel();
    }
    ~TipTest() override {
        MouseOver().Cancel();
        // Some tests hand App() a world shell that lives on their own stack. That shell is gone
        // once the test body returns, so the pointer must not stay for the next test.
        App().SetCore(nullptr);
    }
    static std::pair<int, int> TipPos() {
        int x = 0, y = 0;
        MouseOver().GetPosition(&x, &y);
        return {x, y};
    }
    static std::pair<int, int> TipSize() {
        int w = 0, h = 0;
        MouseOver().GetSize(&w, &h);
        return {w, h};
    }
    UiHarness ui;
};

// The button covers x 290 to 330 and y 190 to 210. The tip is 30 by 17, so it belongs at x 310 -
// 15 = 295 and y 212.
TEST_F(TipTest, ButtonTipShowsBesideTheButtonAndGoesWhenTheHoverMovesOn) {
    KWndButton button, other;
    WndRoot_AddWindow(&button, 1);
    WndRoot_AddWindow(&other, 1);
    ASSERT_TRUE(ui.Layout("[B]\nLeft=290\nTop=190\nWidth=40\nHeight=20\nTip=Hello\n"
                          "[O]\nLeft=500\nTop=500\nWidth=40\nHeight=20\n",
                          {{&button, "B"}, {&other, "O"}}));
    // The cursor is 10 pixels left of the button's middle on purpose: a tip centred on the mouse
    // would start at 285, not 295.
    ui.MouseMove(300, 200);
    ui.Hover("B");
    KMouseOver& tip = MouseOver();
    ASSERT_TRUE(tip.IsShown());
    EXPECT_TRUE(tip.IsVisible());
    EXPECT_EQ(tip.GetOwner(), &button);
    // A tip is identified by its owner and a number within that owner. A button's own tip uses
    // number 0, so asking for number 1 of the same button is answered with no.
    EXPECT_TRUE(tip.IsShowingFor(&button, 0));
    EXPECT_FALSE(tip.IsShowingFor(&button, 1));
    EXPECT_EQ(std::string(tip.Body().GetPanel(0).title), "Hello");
    // 5 units of 6 pixels wide, one 12-pixel line plus the y offset high;
    // beside the button, not over its face: centred under it (it stands in
    // the upper half of the screen), 2 pixels apart.
    EXPECT_EQ(TipSize(), std::make_pair(30, 17));
    EXPECT_EQ(TipPos(), std::make_pair(310 - 15, 190 + 20 + 2));

    // O has no Tip entry, so no new tip replaces the old one. What is checked is the end of the
    // first tip, including its owner pointer.
    ui.MouseMove("O");
    EXPECT_FALSE(tip.IsVisible());
    EXPECT_EQ(tip.GetOwner(), nullptr);
}

// The cursor is 5 pixels from the right edge and 10 from the bottom, so both directions need
// correcting. Across, the right edge must stay at or left of 540; down, the bottom edge of the tip
// meets the cursor's y of 590.
TEST_F(TipTest, TipIsKeptOnTheScreen) {
    UiProbe owner(ui.log, "owner");
    ui.MouseMove(795, 590);
    // The length goes in beside the text: 15 characters here. The last argument is the text
    // colour.
    MouseOver_Host()->ShowText(&owner, 795, 590, "A long tip text", 15, 0xFFFFFFFF);
    const auto [w, h] = TipSize();
    const auto [x, y] = TipPos();
    EXPECT_LE(x + w, 800 - 260) << "clear of the chat dock";
    EXPECT_EQ(y, 590 - h) << "above the cursor low on the screen";
}

// The tip holds a plain pointer to its owner, so it has to let go both when the owner is hidden
// and when it is destroyed. The two cases are taken in turn with the same window.
TEST_F(TipTest, HiddenOrDestroyedOwnerEndsItsTip) {
    auto owner = std::make_unique<UiProbe>(ui.log, "owner");
    MouseOver_Host()->ShowText(owner.get(), 10, 10, "x", 1, 0xFFFFFFFF);
    EXPECT_TRUE(MouseOver_Host()->IsOwner(owner.get()));
    // Hiding ends the tip at once, with no mouse move or paint in between.
    owner->Hide();
    EXPECT_FALSE(MouseOver().IsVisible());
    EXPECT_FALSE(MouseOver_Host()->IsOwner(owner.get()));

    // The owner is still hidden here. ShowText does not ask about that, and an owner whose tip was
    // ended can get another.
    MouseOver_Host()->ShowText(owner.get(), 10, 10, "x", 1, 0xFFFFFFFF);
    // Another window going leaves the tip alone.
    { UiProbe bystander(ui.log, "bystander"); }
    // The bystander's destructor has run by now with the tip up. Only the loss of the window that
    // owns the tip may end it.
    EXPECT_TRUE(MouseOver().IsVisible());
    // The owner is destroyed while its tip shows. GetOwner must then give null, since the old
    // address no longer belongs to a window.
    owner.reset();
    EXPECT_FALSE(MouseOver().IsVisible());
    EXPECT_EQ(MouseOver().GetOwner(), nullptr);
}

// SetTipTexts fills panel 0 and AddTipTexts panel 1. The widths are read back from the panels, not
// written as numbers, so the test holds whatever the fonts make of the texts.
TEST_F(TipTest, ControlDTogglesTheComparisonPanelAndKeepsTheTip) {
    UiProbe owner(ui.log, "owner");
    KMouseOver& tip = MouseOver();
    tip.SetOwner(&owner, 3, 100, 100, false, 1);
    tip.SetTipTexts("Sword", "Sharp", "", "", 0xFFFFFFFF, 0, 0, 0);
    tip.AddTipTexts("Axe", "Heavy", "", "", 0xFFFFFFFF, 0, 0);
    tip.Show();
    tip.Place(100, 100);
    EXPECT_EQ(TipPos(), std::make_pair(116, 108)) << "at the anchor plus (16, 8)";
    const int both = TipSize().first;
    const int first = tip.Body().GetPanel(0).width;
    // The 4 is PanelSpace from the style file. The gap counts only while both panels show: with
    // the second one hidden the window is exactly as wide as the first.
    EXPECT_EQ(both, first + 4 + tip.Body().GetPanel(1).width);

    ui.KeyDown('D');
    EXPECT_EQ(TipSize().first, both) << "D alone changes nothing";
    // From here on the D key counts as Ctrl+D. The messages go straight to the tip's own WndProc,
    // so the root's routing of keys plays no part in the result.
    ui.system.modifiers = 2;
    ui.system.now += 1000;
    tip.WndProc(WM_KEYDOWN, 'D', 1);
    EXPECT_EQ(TipSize().first, first);
    EXPECT_TRUE(tip.IsVisible());
    // The clock has not moved since the last press and the panel still comes back, so the tip
    // itself puts no delay between two toggles.
    tip.WndProc(WM_KEYDOWN, 'D', 1);
    EXPECT_EQ(TipSize().first, both);

    // Without a comparison panel Ctrl+D does nothing.
    tip.ClearTexts(0);
    tip.SetTipTexts("Ring", "", "", "", 0xFFFFFFFF, 0, 0, 0);
    // Placed again because the new text has another size than the two panels it replaces.
    tip.Place(100, 100);
    tip.WndProc(WM_KEYDOWN, 'D', 1);
    // IsSecondShown is the show or hide setting, not whether the panel has text; HasSecondText
    // tells that. The setting stays true with an empty second panel, and Ctrl+D must not flip it
    // there.
    EXPECT_TRUE(tip.Body().IsSecondShown());
}

// The last argument of SetTipTexts is an object id. A second fill with the id already held is
// skipped, so a caller whose text has changed under the same id must clear the tip first or pass
// 0.
TEST_F(TipTest, SameObjectIsNotFilledAgain) {
    KMouseOver& tip = MouseOver();
    tip.SetTipTexts("One", "", "", "", 0xFFFFFFFF, 0, 0, 42);
    tip.SetTipTexts("Two", "", "", "", 0xFFFFFFFF, 0, 0, 42);
    EXPECT_EQ(std::string(tip.Body().GetPanel(0).title), "One");
    // Id 0 replaces the texts of object 42, and then another 0 replaces those: equal ids of 0 do
    // not count as the same object.
    tip.SetTipTexts("Three", "", "", "", 0xFFFFFFFF, 0, 0, 0);
    tip.SetTipTexts("Four", "", "", "", 0xFFFFFFFF, 0, 0, 0);
    EXPECT_EQ(std::string(tip.Body().GetPanel(0).title), "Four") << "object id 0 is never checked";
    // The two ways to end a tip differ in the id they leave, -1 after HideTip and 0 after Cancel.
    // Neither keeps the id of the last object.
    tip.HideTip();
    EXPECT_EQ(tip.GetObjectId(), -1);
    tip.Cancel();
    EXPECT_EQ(tip.GetObjectId(), 0);
}

// The root paints the tip with its layer and once more at the end, so that a window raised above
// it cannot cover it. Both passes must use the colour given with the text.
TEST_F(TipTest, TipIsPaintedAgainAboveEveryWindow) {
    UiProbe owner(ui.log, "owner");
    MouseOver_Host()->ShowText(&owner, 10, 10, "Hello", 5, 0xFF30A0F0);
    // The record of drawn texts grows with every paint, so it is emptied first and the count
    // covers one frame.
    ui.shell.ClearDrawn();
    ui.Paint();
    int hellos = 0;
    for (const auto& t : ui.shell.texts) {
        hellos += t.text == "Hello";
        // The text was given 0xFF30A0F0. The shell's record holds only the lower three bytes,
        // 0x30A0F0.
        EXPECT_EQ(t.color, 0x30A0F0u) << "in the colour given with the text";
    }
    EXPECT_EQ(hellos, 2) << "in its layer, then once more after the layers";
    MouseOver().Cancel();
    ui.shell.ClearDrawn();
    ui.Paint();
    EXPECT_TRUE(ui.shell.texts.empty());
}

// A world shell that answers the object tip queries.
struct TipShell : WorldFakeShell {
    // The two integers carry pointers: a to the description of the object asked about, b to the
    // record to fill in.
    int QueryData(int id, intptr_t a, intptr_t b) override {
        // Noted before any check, so the list shows each query in the order it came, answered or
        // not.
        queried.push_back(id);
        if (id >= QRY_OBJECT_TIP && id <= QRY_ITEM_EQUIPPED_TIP && a && b) {
            // Copied, not kept by address, so the test can look at it after the caller's
            // description is gone.
            object = *reinterpret_cast<const KUiObjectDesc*>(a);
            auto* r = reinterpret_cast<KUiObjectTipRecord*>(b);
            const bool worn = id == QRY_ITEM_EQUIPPED_TIP;
            // Leaves before the record is touched. The caller then finds in it whatever it put
            // there itself.
            if (worn && !wornText) return 0;
            std::memset(r->title, 'T', sizeof(r->title));  // not terminated: cut at the field
            std::snprintf(r->text, sizeof(r->text), "%s", worn ? "worn" : "main");
            std::snprintf(r->picture1, sizeof(r->picture1), "%s", worn ? "" : "\\spr\\item.spr");
            r->level = 3;
        }
        // The result is 0 whether or not the record was filled, so the caller can only go by what
        // the record holds.
        return 0;
    }
    std::vector<int> queried;
    KUiObjectDesc object{};
    bool wornText = true;
};

// ShowGameObjectTip sends two queries to the world library and turns the first answer into panel 0
// and the second into panel 1. The test goes through no library, both answers, and then only the
// first.
TEST_F(TipTest, ObjectTipAsksTheWorldForBothDescriptions) {
    UiProbe owner(ui.log, "owner");
    ShowGameObjectTip(&owner, 7, UOD_ITEM, 12, 5, 100, 100, 1);
    EXPECT_FALSE(MouseOver().IsVisible()) << "no world library: no tip";

    TipShell shell;
    App().SetCore(&shell);
    // The shell's answer names this picture, and its width of 30 comes back below as picWidth.
    ui.shell.AddImage("\\spr\\item.spr", 30, 60);
    App().UiContext().ResetModes();
    ShowGameObjectTip(&owner, 7, UOD_ITEM, 12, 5, 100, 100, 1);
    // The main description is asked for before the worn item's, and each is asked for once.
    EXPECT_EQ(shell.queried, (std::vector<int>{QRY_OBJECT_TIP, QRY_ITEM_EQUIPPED_TIP}));
    EXPECT_EQ(shell.object.nKind, UOD_ITEM);
    EXPECT_EQ(shell.object.nIndex, 12);
    EXPECT_EQ(shell.object.nPlace, 5);
    KMouseOver& tip = MouseOver();
    EXPECT_TRUE(tip.IsVisible());
    // The 7 passed in is the number under which the owner's tip is known. The call further down
    // uses 8, and the tip then answers to that.
    EXPECT_TRUE(tip.IsShowingFor(&owner, 7));
    const KPureTextWnd::Panel& main = tip.Body().GetPanel(0);
    EXPECT_EQ(std::string(main.body), "main");
    EXPECT_EQ(main.titleLen, 0) << "a 256-byte title field without terminator is too long";
    EXPECT_EQ(main.level, 3);
    EXPECT_EQ(main.picWidth, 30);
    EXPECT_EQ(std::string(tip.Body().GetPanel(1).body), "worn");
    EXPECT_EQ(tip.Body().GetTextColor(), 0xFFFFFFFFu);

    // Now the second query comes back with its record untouched. The main panel is filled as
    // before, so the tip stays up and only the comparison is missing.
    shell.wornText = false;
    ShowGameObjectTip(&owner, 8, UOD_ITEM, 12, 5, 100, 100, 0);
    EXPECT_FALSE(tip.Body().HasSecondText()) << "an empty comparison leaves its panel empty";
    EXPECT_TRUE(tip.IsShowingFor(&owner, 8));
}

// The skill goes the whole way, held by the root and drawn by its paint; the item and the money
// are passed to the drawing function directly. The world shell notes every call as a row of
// numbers.
TEST_F(TipTest, HeldObjectIsDrawnByTheWorldAtTheCursor) {
    struct IconShell : WorldFakeShell {
        void DrawObjectIcon(int kind, int index, int x, int y, int w, int h, KObjectIconStyle style) override {
            icons.push_back({kind, index, x, y, w, h, static_cast<int>(style.placement), style.item ? 1 : 0});
            // The options are copied field by field, since the pointer need not be good after the
            // call. Calls without options leave the last copy alone, so the money does not wipe
            // out what the item set.
            if (const KItemPaintOptions* o = style.item)
                itemOptions = {o->Centred, o->ShowKindCount, o->ShowStack, o->CoolDown, o->Big, o->Female, o->Alpha};
        }
        std::vector<std::vector<int>> icons;
        std::vector<int32_t> itemOptions;
    } shell;
    KWndObjectCell skill{0x20004, 31, 0, 0, 0, 0, 23}, item{UOD_ITEM, 12, 0, 0, 1, 1, 5}, money{6, 0, 0, 0, 0, 0, 0};
    DrawHeldObjectIcon(5, 6, skill);  // no world library: nothing, no crash
    App().SetCore(&shell);
    // The root calls the function given here with the cursor position while painting, which is
    // where the 40 and 50 in the first row come from.
    ASSERT_EQ(WndRoot_StartHoldObject(&skill, &DrawHeldObjectIcon), 1);
    ui.MouseMove(40, 50);
    ui.Paint();
    // Lets go of the skill before the direct calls, so nothing is held any longer when the test
    // ends.
    WndRoot_ClearHeldObject();
    DrawHeldObjectIcon(1, 2, item);
    DrawHeldObjectIcon(3, 4, money);
    // (kind, index, x, y, w, h, placement, with item options): a skill
    // centred on the cursor, an item by its options, anything else not at all.
    EXPECT_EQ(shell.icons, (std::vector<std::vector<int>>{{0x20004, 31, 40, 50, 0, 0, 1, 0},
                                                           {UOD_ITEM, 12, 1, 2, 0, 0, -1, 1},
                                                           {6, 0, 3, 4, 0, 0, -1, 0}}));
    // The held item: not centred, with the number of its kind in the bags,
    // the image's own alpha.
    EXPECT_EQ(shell.itemOptions, (std::vector<int32_t>{0, 1, 0, 0, 0, -1, -1}));
}

// Start-up and scheme code reaches these windows by name and not by type. UiRegisterListedWindows
// must run first, as UiWindowCall looks the names up; 1 means the call was carried out.
TEST_F(TipTest, StartUpAndSchemeChangesReachTheTipThroughTheWindowList) {
    UiRegisterListedWindows();
    ui.WriteFile("\\ui\\other\\tipstyle.ini", "[Menu]\nTextColor=9,9,9\n");
    EXPECT_EQ(UiWindowCall(UIOP(KTipStyle, LoadScheme), reinterpret_cast<intptr_t>("\\ui\\other")), 1);
    // The three parts of TextColor=9,9,9 take one byte each, 9 being 0x09, which gives 0x090909.
    EXPECT_EQ(TipStyle().textColor, 0x090909u);
    UiProbe owner(ui.log, "owner");
    MouseOver_Host()->ShowText(&owner, 10, 10, "x", 1, 0xFFFFFFFF);
    EXPECT_EQ(UiWindowCall(UIOP(KMouseOver, HideTip)), 1);
    EXPECT_FALSE(MouseOver().IsVisible());
    EXPECT_EQ(MouseOver().GetObjectId(), -1);
    // The style is shared by the whole program. Without this, the colour 9,9,9 would remain for
    // later tests that load no style, such as those of BodyTest.
    ResetTipStyle();
}

// --- the rich-text body ------------------------------------------------------

struct BodyTest : ::testing::Test {
    // The 1001-pixel image is just past the 1000-pixel limit for pictures, the 30-pixel one well
    // within it, and the 40-pixel background shows up in the sums of the size test.
    BodyTest() {
        ui.shell.AddImage("\\spr\\bg.spr", 40, 40);
        ui.shell.AddImage("\\spr\\huge.spr", 1001, 50);
        ui.shell.AddImage("\\spr\\item.spr", 30, 60);
        parent.AppendChild(&body);
        WndRoot_AddWindow(&parent, 1);
        // EXPECT and not ASSERT: an ASSERT returns from the function it stands in, which a
        // constructor does not allow.
        EXPECT_TRUE(ui.Layout("[P]\nWidth=500\nHeight=500\n"
                              "[Body]\nTitleFont=12\nFont=12\nPanelSpace=2\nMaxWidth=120\nBGImage=\\spr\\bg.spr\n",
                              {{&parent, "P"}, {&body, "Body"}}));
    }
    UiHarness ui;
    // Declared after ui and before body. Members go in reverse order, so the body goes first, then
    // its parent, and the log that the parent writes to goes last.
    UiProbe parent{ui.log, "parent"};
    KPureTextWnd body;
};

// The title buffer has 256 bytes and the body's 4096, each with its terminator. A text that does
// not fit is dropped whole, not shortened: 255 characters are kept, 256 leave a length of 0.
TEST_F(BodyTest, TextsBeyondTheirBuffersAreIgnored) {
    body.SetText(std::string(256, 'a').c_str(), "", "", "", 0, 0, 0xFFFFFFFF);
    EXPECT_EQ(body.GetPanel(0).titleLen, 0);
    body.SetText(std::string(255, 'a').c_str(), "", "", "", 0, 0, 0xFFFFFFFF);
    EXPECT_EQ(body.GetPanel(0).titleLen, 255);
    body.SetText("", std::string(4096, 'b').c_str(), "", "", 0, 0, 0xFFFFFFFF);
    EXPECT_EQ(body.GetPanel(0).bodyLen, 0);
    body.SetText("", std::string(4095, 'b').c_str(), "", "", 0, 0, 0xFFFFFFFF);
    EXPECT_EQ(body.GetPanel(0).bodyLen, 4095);
    // Null counts as an empty text and negative numbers become 0. The 4095 characters set just
    // before are gone as well, so the call clears the panel.
    body.SetText(nullptr, nullptr, nullptr, nullptr, -1, -2, 0xFFFFFFFF);
    EXPECT_FALSE(body.GetPanel(0).HasText());
    EXPECT_EQ(body.GetPanel(0).markIndex, 0);
    EXPECT_EQ(body.GetPanel(0).level, 0);
}

// Sizes are in pixels and widest is in units of 6, so 10 units make 60. The height of 35 is the
// sum of the title line, the body line and two gaps of 5.
TEST_F(BodyTest, SizeFollowsTextsPicturesAndTheMaximumWidth) {
    // Title of 4 units: 24 pixels; body "ab" of 2 units, widest 4 + 6 units.
    body.SetText("abcd", "ab", "", "", 0, 0, 0xFFFFFFFF);
    const KPureTextWnd::Panel& p = body.GetPanel(0);
    EXPECT_EQ(p.widest, 4 + 6);
    EXPECT_EQ(p.bodyWidth, 60);
    EXPECT_EQ(p.width, 60);
    EXPECT_EQ(p.height, 12 + 5 + 13 + 5);
    // A picture adds the background's width and 72 pixels; one reported wider
    // than 1000 pixels adds the 72 alone.
    body.SetText("abcd", "ab", "\\spr\\item.spr", "", 0, 0, 0xFFFFFFFF);
    // 60 + 40 + 72 comes to 172, well over the limit of 120.
    EXPECT_EQ(body.GetPanel(0).width, 120) << "60 + 40 + 72 cut to MaxWidth";
    // The picture is 60 high and the text alone was 35, so the picture now decides the height.
    EXPECT_EQ(body.GetPanel(0).height, 60);
    body.SetText("a", "", "\\spr\\huge.spr", "", 0, 0, 0xFFFFFFFF);
    EXPECT_EQ(body.GetPanel(0).picWidth, 0);
    EXPECT_EQ(body.GetPanel(0).width, 72);
    // A text wider than MaxWidth makes a panel exactly that wide.
    body.SetText("", std::string(60, 'w').c_str(), "", "", 0, 0, 0xFFFFFFFF);
    // Sixty characters of 6 pixels are 360 pixels on one line, three times MaxWidth.
    EXPECT_EQ(body.GetPanel(0).width, 120);
    EXPECT_EQ(body.GetPanel(0).bodyWidth, 120);
}

TEST_F(BodyTest, LongTextsBreakBetweenWords) {
    // 30 half-width characters a line: the body and the title break at the
    // last space that leaves the line narrower, never inside a word.
    body.SetText("Worn by the heroes of the eastern village", "Press Ctrl+D to show or hide the comparison of worn items.",
                 "", "", 0, 0, 0xFFFFFFFF);
    const KPureTextWnd::Panel& p = body.GetPanel(0);
    // "Press Ctrl+D to show or hide" has 28 characters; with " the" it would have 32, over the 30
    // that fit. The space at the break becomes the line feed, so the text keeps its length.
    EXPECT_STREQ(p.body, "Press Ctrl+D to show or hide\nthe comparison of worn items.");
    EXPECT_EQ(p.bodyLines, 2);
    // The same rule for the title: 25 characters up to "the", and 33 if "eastern" were to stay on
    // that line.
    EXPECT_STREQ(p.title, "Worn by the heroes of the\neastern village");
    EXPECT_EQ(p.titleLines, 2);
    ui.shell.ClearDrawn();
    ui.Paint();
    // Drawn a line at a time, each from the broken text.
    std::set<std::string> texts;
    // Each line drawn is recorded with the full broken text, so a text of two lines appears more
    // than once. The set folds these repeats together.
    for (const auto& t : ui.shell.texts) texts.insert(t.text);
    EXPECT_EQ(texts, (std::set<std::string>{p.title, p.body}));
}

TEST_F(BodyTest, HidingTheSecondPanelNarrowsTheWindow) {
    body.SetText("abcd", "ab", "", "", 0, 0, 0xFFFFFFFF);
    body.SetSecondText("abcdef", "", "", "", 0, 0, 0xFFFFFFFF);
    int w = 0, h = 0;
    body.GetSize(&w, &h);
    // The first panel is 60 wide as in the size test, then PanelSpace of 2, then 6 title units of
    // 6 pixels. The second panel has no body, so nothing is added to its title's width.
    EXPECT_EQ(w, 60 + 2 + 36);
    body.ToggleSecondText();
    body.UpdateSize();
    body.GetSize(&w, &h);
    EXPECT_EQ(w, 60);
    // Shown again before the texts are cleared, so that the width of 0 comes from empty panels and
    // not from a hidden one.
    body.ToggleSecondText();
    body.ClearTexts();
    body.UpdateSize();
    body.GetSize(&w, &h);
    EXPECT_EQ(w, 0);
}

// The body answers 0 to everything, so the result does not tell whether the parent was given the
// message. Only the parent's log shows that.
TEST_F(BodyTest, ClicksReachTheParentOtherInputDoesNot) {
    body.SetText("abcd", "ab", "", "", 0, 0, 0xFFFFFFFF);
    EXPECT_EQ(body.WndProc(WM_LBUTTONDOWN, MK_LBUTTON, MAKE_POS_LPARAM(5, 5)), 0);
    EXPECT_EQ(body.WndProc(WM_LBUTTONUP, 0, MAKE_POS_LPARAM(5, 5)), 0);
    // The wheel turn is in the upper half of the parameter, and 120 is one notch.
    EXPECT_EQ(body.WndProc(WM_MOUSEWHEEL, 120 << 16, 0), 0);
    EXPECT_EQ(body.WndProc(WM_KEYDOWN, 'A', 1), 0);
    EXPECT_EQ(ui.log.Count("parent", WM_LBUTTONDOWN), 1);
    EXPECT_EQ(ui.log.Count("parent", WM_LBUTTONUP), 1);
    EXPECT_EQ(ui.log.Count("parent", WM_MOUSEWHEEL), 0);
    EXPECT_EQ(ui.log.Count("parent", WM_KEYDOWN), 0);
}

TEST_F(BodyTest, PaintsFrameTitleBodyAndPicture) {
    body.SetText("abcd", "ab", "\\spr\\item.spr", "", 0, 0, 0xFFFFFFFF);
    ui.shell.ClearDrawn();
    ui.Paint();
    std::vector<std::string> texts;
    for (const auto& t : ui.shell.texts) texts.push_back(t.text);
    // A vector here and not a set: the title must come before the body and the frame before the
    // picture, since what is drawn later lies on top.
    EXPECT_EQ(texts, (std::vector<std::string>{"abcd", "ab"}));
    std::vector<std::string> images;
    for (const auto& part : ui.shell.ImageParts()) images.push_back(part.name);
    EXPECT_EQ(images, (std::vector<std::string>{"\\spr\\bg.spr", "\\spr\\item.spr"}));
    int fills = 0;
    for (const auto& b : ui.shell.batches) fills += b.kind == DRAW_KIND_ALPHA_RECTS;
    // One fill for the one panel with text; the empty second panel adds none.
    EXPECT_EQ(fills, 1);
}

}  // namespace
