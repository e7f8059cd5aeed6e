// The split dialog and the money box (numbers clamped to their range and
// written back, the split request or the answer to the opener), and the item
// link description opened from a chat link (one or two blocks, Ctrl+D, the
// drag strip, malformed links refused).
#include <gtest/gtest.h>

#include <string>

#include "core/IInlineCtrlData.h"
#include "support/items_world_shell.h"
#include "support/ui_harness.h"
#include "support/widgets_world_shell.h"
#include "ui/KChatLinks.h"
#include "ui/widgets/KWndMessageList.h"
#include "windows/items/KUiItemInfo.h"
#include "windows/items/KUiSplitItem.h"

namespace {

// Drives the split dialog, the money box and the item description through their real input paths,
// using layouts written as scheme text and world shells that record requests or supply records.
// Each fixture writes its scheme before its window is opened, then names the controls so that
// clicks can address them by scheme section name. Typed text, clicks and keys go in through the
// harness. Results are read back from the controls, from the world's recorded operations or
// queries, or from the answers an opener window collected. Fixture destructors close the window
// while the harness, world and opener are still alive.
constexpr const char* kSplitScheme =
    "[Main]\nLeft=200\nTop=200\nWidth=200\nHeight=120\nTextFont=12\nTextColor=255,255,0\n"
    "[ScrollBar]\nLeft=10\nTop=60\nWidth=180\nHeight=12\n"
    "[ItemBoxSrc]\nLeft=10\nTop=10\nWidth=40\nHeight=40\n"
    "[ItemBoxDest]\nLeft=150\nTop=10\nWidth=40\nHeight=40\n"
    "[EditQuantity]\nLeft=70\nTop=20\nWidth=60\nHeight=16\n"
    "[BtnConfirm]\nLeft=20\nTop=90\nWidth=60\nHeight=20\n"
    "[BtnCancel]\nLeft=120\nTop=90\nWidth=60\nHeight=20\n";

constexpr const char* kMoneyScheme =
    "[Main]\nWidth=160\nHeight=80\n"
    "[MoneyInput]\nLeft=10\nTop=10\nWidth=140\nHeight=16\n"
    "[OkBtn]\nLeft=10\nTop=50\nWidth=60\nHeight=20\n"
    "[CancelBtn]\nLeft=90\nTop=50\nWidth=60\nHeight=20\n";

// The 10 by 10 size is only a starting value: the drag test requires a height above 12, which has
// to come from the text shown.
constexpr const char* kTipScheme =
    "[Main]\nLeft=0\nTop=0\nWidth=10\nHeight=10\n"
    "[MouseOverWnd]\nLeft=0\nTop=0\nWidth=10\nHeight=10\nMaxWidth=300\n";

// A window that records the answers it receives.
class AnswerProbe : public KWndWindow {
public:
    // Keeps both parameters: the first is the id the opener passed when it opened the box, the
    // second the amount. Other messages are ignored, and 0 is returned for all of them.
    int WndProc(uint32_t m, WPARAM w, LPARAM l) override {
        if (m == WND_NOTIFY_RESULT) answers.push_back({w, l});
        return 0;
    }
    std::vector<std::pair<WPARAM, LPARAM>> answers;
};

struct SplitTest : ::testing::Test {
    SplitTest() { ui.WriteScheme<KUiSplitItem>(kSplitScheme); }
    ~SplitTest() override { KUiSplitItem::CloseWindow(true); }
    // The argument is the most that may be taken off, one less than the stack, so a stack of five
    // opens with 4. Opening again while the dialog exists reuses the same window, which lets tests
    // keep an earlier pointer.
    KUiSplitItem* Open(int most) {
        KUiSplitItem* d = KUiSplitItem::OpenWindow(&record, most);
        if (d) ui.NameControls(*d);
        return d;
    }
    // Clicks the input for focus, then sends 12 backspaces, more than the longest number these
    // tests leave in it, so the new text does not append to the old.
    void Retype(const std::string& text) {
        ui.Click("EditQuantity");
        for (int i = 0; i < 12; ++i) ui.Char(8);
        ui.Type(text);
    }

    UiHarness ui;
    ItemWorldShell world;
    // The index 77 and the last value, 5, are what the confirm test expects to find again in the
    // split request, as nIndex and nPlace.
    KUiObjectDesc record{UOD_ITEM, 77, 2, 1, 1, 1, 5};
};

// The opener is a member, so it outlives the box: the destructor body closes the box before
// members are destroyed.
struct MoneyTest : ::testing::Test {
    MoneyTest() {
        ui.WriteScheme<KUiGetMoney>(kMoneyScheme);
        WndRoot_AddWindow(&opener, 1);
    }
    ~MoneyTest() override { KUiGetMoney::CloseWindow(true); }
    // The initial amount is in whole units of 10000, while the limit and the answer are in single
    // coins: an initial 2 with a limit of 30000 shows "2" out of at most 3.
    KUiGetMoney* Open(int initial, int64_t limit) {
        KUiGetMoney* box = KUiGetMoney::OpenWindow(initial, limit, &opener, 9, nullptr);
        if (box) ui.NameControls(*box);
        return box;
    }

    UiHarness ui;
    ItemWorldShell world;
    AnswerProbe opener;
};

// Fills indices 0 to 41 with 1 to 42 and puts the check value at index 42. The check goes in last
// because it is computed from the values already set; changing one afterwards would make the link
// malformed.
KInlineEquipData LinkData() {
    KInlineEquipData data;
    for (int i = 0; i < 42; ++i) data.SetValue(i, i + 1);
    data.SetValue(42, data.ComputeCheck());
    return data;
}

// Starts from a zeroed record and cuts overlong strings to the field size with their terminator.
// An empty title and text therefore equal a default record.
KUiObjectTipRecord TipRecord(const char* title, const char* text) {
    KUiObjectTipRecord r{};
    std::snprintf(r.title, sizeof(r.title), "%s", title);
    std::snprintf(r.text, sizeof(r.text), "%s", text);
    return r;
}

struct ItemInfoTest : ::testing::Test {
    ItemInfoTest() {
        UiRegisterListedWindows();
        ui.WriteScheme<KUiItemInfo>(kTipScheme);
        // Creates the window without showing it, after the scheme is written, so tests can tell a
        // refused link by the window staying hidden.
        window = KUiItemInfo::EnsureInitialized();
        ui.NameControls(*window);
    }
    ~ItemInfoTest() override { KUiItemInfo::CloseWindow(true); }

    UiHarness ui;
    ItemWorldShell world;
    KUiItemInfo* window = nullptr;
};

}  // namespace

TEST_F(SplitTest, AStackOfTwoRunsTheBarFromZeroToOneAndTypedNumbersAreClamped) {
    KUiSplitItem* d = Open(1);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->IsVisible());
    EXPECT_EQ(d->m_ScrollBar.GetMinValue(), 0);
    EXPECT_EQ(d->m_ScrollBar.GetMaxValue(), 1);
    EXPECT_STREQ(d->m_Quantity.GetTextBuffer(), "1");

    struct Case {
        int most;
        const char* typed;
        const char* shown;
    };
    for (const Case& c : {Case{1, "9", "1"}, Case{10, "25", "10"}, Case{10, "7", "7"},
                          Case{10, "99999999999999999999", "10"}}) {
        // Reopens with the case's own maximum; the bar and the input must both follow it, so 25
        // against 10 ends as 10 in each. The last case has 20 digits, more than a 64-bit integer
        // holds, and must still clamp to 10 rather than wrap.
        Open(c.most);
        Retype(c.typed);
        EXPECT_STREQ(d->m_Quantity.GetTextBuffer(), c.shown) << c.typed;
        EXPECT_EQ(d->m_ScrollBar.GetScrollPos(), std::atoi(c.shown)) << c.typed;
    }
    // The bar writes its position into the input.
    d->m_ScrollBar.SetScrollPos(3, true);
    EXPECT_STREQ(d->m_Quantity.GetTextBuffer(), "3");
}

TEST_F(SplitTest, ConfirmSendsTheSplitOfMoreThanZeroAndHidesTheDialog) {
    KUiSplitItem* d = Open(4);
    Retype("3");
    ui.Click("BtnConfirm");
    EXPECT_FALSE(d->IsVisible());
    ASSERT_EQ(world.itemOps.size(), 1u);
    EXPECT_EQ(world.itemOps[0].kind, 2);
    EXPECT_EQ(world.itemOps[0].param, 3);
    EXPECT_EQ(world.itemOps[0].object->nIndex, 77);
    EXPECT_EQ(world.itemOps[0].object->nPlace, 5);

    // Zero pieces still closes the dialog but sends nothing, so the operation count stays at the
    // one from the first confirm.
    Open(4);
    Retype("0");
    ui.Click("BtnConfirm");
    EXPECT_FALSE(d->IsVisible());
    EXPECT_EQ(world.itemOps.size(), 1u);

    // Cancel and Escape hide it; Enter does nothing.
    Open(4);
    ui.KeyDown(VK_RETURN);
    EXPECT_TRUE(d->IsVisible());
    ui.KeyDown(VK_ESCAPE);
    EXPECT_FALSE(d->IsVisible());
    Open(4);
    ui.Click("BtnCancel");
    EXPECT_FALSE(d->IsVisible());
    EXPECT_EQ(world.itemOps.size(), 1u);
    EXPECT_EQ(KUiSplitItem::OpenWindow(nullptr, 3), nullptr);

    // It paints the icon twice, with the pieces that stay and those taken.
    Open(4);
    Retype("1");
    // Drops what earlier steps recorded, so the counts below belong to this single paint.
    world.icons.clear();
    ui.shell.ClearDrawn();
    ui.Paint();
    ASSERT_EQ(world.icons.size(), 2u);
    EXPECT_EQ(world.icons[0].index, 77);
    // Both as the item centred in its area, with no count of its own.
    for (const auto& icon : world.icons) {
        ASSERT_TRUE(icon.hasItem);
        EXPECT_EQ(icon.item.Centred, 1);
        EXPECT_EQ(icon.item.ShowStack + icon.item.ShowKindCount + icon.item.CoolDown, 0);
        EXPECT_EQ(icon.item.Alpha, -1);
    }
    int sx = 0, sy = 0, dx = 0, dy = 0;
    d->m_SrcBox.GetAbsolutePos(&sx, &sy);
    d->m_DestBox.GetAbsolutePos(&dx, &dy);
    EXPECT_EQ(world.icons[0].x, sx - 2);
    std::vector<std::string> counts;
    // Keeps only texts drawn exactly at the corner of either box, which leaves out the input's own
    // text. With a maximum of 4 the stack is five: taking 1 leaves 4 in the source box and puts 1
    // in the other.
    for (const auto& t : ui.shell.texts)
        if ((t.x == sx && t.y == sy) || (t.x == dx && t.y == dy)) counts.push_back(t.text);
    EXPECT_EQ(counts, (std::vector<std::string>{"4", "1"}));
}

TEST_F(MoneyTest, TheAmountIsClampedToWholeUnitsOfTheLimitAndAnswered) {
    struct Case {
        int64_t limit;
        const char* typed;
        LPARAM answer;
    };
    // The limit is cut down to whole units first: 15000 gives 1 unit, so typing 5 answers 10000.
    // 500000 gives 50 units, so 42 answers 420000 and the 12-digit number ends at 500000. A zero
    // or negative limit gives 0.
    for (const Case& c : {Case{15000, "1", 10000}, Case{15000, "5", 10000}, Case{0, "3", 0},
                          Case{-20000, "3", 0}, Case{500000, "42", 420000}, Case{500000, "123456789012", 500000}}) {
        KUiGetMoney* box = Open(0, c.limit);
        ASSERT_NE(box, nullptr);
        ui.Click("MoneyInput");
        for (int i = 0; i < 12; ++i) ui.Char(8);
        ui.Type(c.typed);
        ui.Click("OkBtn");
        ASSERT_FALSE(opener.answers.empty()) << c.typed;
        EXPECT_EQ(opener.answers.back().first, 9u);
        EXPECT_EQ(opener.answers.back().second, c.answer) << c.limit << " " << c.typed;
        EXPECT_EQ(KUiGetMoney::GetIfVisible(), nullptr);
    }
}

TEST_F(MoneyTest, TypingAboveTheLimitRewritesTheInputAndCancelAnswersMinusOne) {
    KUiGetMoney* box = Open(2, 30000);
    EXPECT_STREQ(box->m_Input.GetTextBuffer(), "2");
    // Typed without a click first, so this also relies on the input having focus at opening. "29"
    // exceeds the 3 units in 30000 and is rewritten at once, before any confirm.
    ui.Type("9");  // "29"
    EXPECT_STREQ(box->m_Input.GetTextBuffer(), "3");
    ui.KeyDown(VK_ESCAPE);
    ASSERT_EQ(opener.answers.size(), 1u);
    EXPECT_EQ(opener.answers[0].second, -1);

    Open(1, 30000);
    // Enter confirms here, unlike in the split dialog: 1 unit answers 10000.
    ui.KeyDown(VK_RETURN);
    ASSERT_EQ(opener.answers.size(), 2u);
    EXPECT_EQ(opener.answers[1].second, 10000);

    // An opener that is gone is not answered.
    {
        // Made on the heap, unlike the fixture's opener, so that marking it for deletion and
        // walking one frame can destroy it while the box stays open.
        auto* gone = new AnswerProbe;
        WndRoot_AddWindow(gone, 1);
        KUiGetMoney::OpenWindow(1, 30000, gone, 1, nullptr);
        gone->MarkForDeletion();
        WndRoot_FrameWalk();
    }
    KUiGetMoney* again = KUiGetMoney::GetIfVisible();
    ASSERT_NE(again, nullptr);
    ui.NameControls(*again);
    ui.Click("OkBtn");
    // The destroyed probe can no longer be read, so the check is that the click is survived and
    // the fixture's opener still has just its two earlier answers.
    EXPECT_EQ(opener.answers.size(), 2u);
}

TEST_F(ItemInfoTest, ALinkShowsItsItemAndTheWornOneBesideItOnCtrlD) {
    KInlineEquipData link = LinkData();
    world.linked = TipRecord("Sword", "Damage 10");
    link.ShowTip(0);
    ASSERT_TRUE(window->IsVisible());
    EXPECT_STREQ(window->m_Text.GetPanel(0).title, "Sword");
    EXPECT_FALSE(window->m_Text.HasSecondText());
    EXPECT_EQ(world.QueryCount(QRY_ITEM_COMPARE_HINT), 1);
    // No worn counterpart: Ctrl+D changes nothing.
    ui.system.modifiers = 2;
    window->WndProc(WM_KEYDOWN, 'D', 0);
    EXPECT_FALSE(window->m_Text.IsSecondShown());

    // A second link replaces the contents; the worn item waits for Ctrl+D.
    world.linked = TipRecord("Axe", "Damage 12");
    world.worn = TipRecord("Sword", "Worn now");
    link.ShowTip(0);
    EXPECT_STREQ(window->m_Text.GetPanel(0).title, "Axe");
    EXPECT_STREQ(window->m_Text.GetPanel(1).title, "Sword");
    EXPECT_FALSE(window->m_Text.IsSecondShown());
    int narrow = 0, h = 0;
    window->GetSize(&narrow, &h);
    // The modifier state set earlier still holds, so this counts as Ctrl+D. The worn item now
    // exists, so the first press widens the window and the next one folds it back.
    window->WndProc(WM_KEYDOWN, 'D', 0);
    EXPECT_TRUE(window->m_Text.IsSecondShown());
    int wide = 0;
    window->GetSize(&wide, &h);
    EXPECT_GT(wide, narrow);
    window->WndProc(WM_KEYDOWN, 'D', 0);
    EXPECT_FALSE(window->m_Text.IsSecondShown());
    ui.system.modifiers = 0;
    // Other keys are the game's.
    EXPECT_EQ(window->WndProc(WM_KEYDOWN, VK_ESCAPE, 0), 0);
}

TEST_F(ItemInfoTest, TheTopStripDragsAndAnyOtherClickHides) {
    KInlineEquipData link = LinkData();
    world.linked = TipRecord("Sword", "Damage 10");
    link.ShowTip(0);
    ASSERT_TRUE(window->IsVisible());
    int x = 0, y = 0, w = 0, h = 0;
    window->GetAbsolutePos(&x, &y);
    window->GetSize(&w, &h);
    ASSERT_GT(h, 12);
    struct Case {
        int dy;
        bool stays;
    };
    // The cases sit on the edges of the strip: rows 1 to 9 keep the window, while row 0 above it
    // and row 10 below it hide it. The window is shown again for each case because the one before
    // may have hidden it.
    for (const Case& c : {Case{1, true}, Case{9, true}, Case{10, false}, Case{0, false}}) {
        link.ShowTip(0);
        window->WndProc(WM_LBUTTONDOWN, 0, MAKE_POS_LPARAM(x + 5, y + c.dy));
        EXPECT_EQ(window->IsVisible() != 0, c.stays) << c.dy;
    }
    // The close-all chain hides it too.
    link.ShowTip(0);
    UiWindowCall(UIOP(KUiItemInfo, Hide));
    EXPECT_FALSE(window->IsVisible());
}

TEST_F(ItemInfoTest, MalformedLinksAreRefused) {
    // A chat line whose item link carries a wrong check value shows no link.
    WidgetsWorldShell chatWorld;
    chatWorld.linkedItemName = "Sword";
    chatWorld.linkedItemColor = 0x00FF8000;
    KInlineEquipData data = LinkData();
    char tag[600];
    ASSERT_GT(data.ToTag(tag, sizeof(tag)), 0);
    std::string forged(tag);
    // Replaces the last comma-separated field, the check value, with one that is off by one; all
    // other values stay valid, so only the check can cause the refusal.
    forged = forged.substr(0, forged.rfind(',') + 1) + std::to_string(data.GetValue(42) + 1) + ">";
    KItemLinkData parsed;
    // Parse takes the content without its wrapping: 8 characters of opening and the closing
    // bracket, 9 in all. A tag of 50 characters would leave 41.
    const std::string content = forged.substr(8, forged.size() - 9);
    EXPECT_EQ(parsed.Parse(content.data(), static_cast<int>(content.size()), 0), 0);

    // Link data the world cannot describe, data of another kind and no data
    // leave the window hidden.
    ItemWorldShell itemWorld;
    // A blank record stands for an item the world cannot describe. This shell was built last, and
    // it is the one the window asks from here on.
    itemWorld.linked = KUiObjectTipRecord{};
    data.ShowTip(0);
    EXPECT_FALSE(window->IsVisible());
    struct OtherData : IInlineCtrlData {
        int Parse(const char*, int) override { return 1; }
        int ToTag(char*, int) override { return 0; }
        int GetValue(int) override { return 0; }
        int SetValue(int, int) override { return 0; }
        int ComputeCheck() override { return 0; }
        int GetType() override { return 1; }
    } other;
    // A good record is put back so that the window can stay hidden only because of the data's
    // type, and the query log is emptied so the zero count below covers this call alone.
    itemWorld.linked = TipRecord("Sword", "x");
    itemWorld.queries.clear();
    UiWindowCall(UIOP(KUiItemInfo, ShowLinkedItem), reinterpret_cast<intptr_t>(&other));
    EXPECT_FALSE(window->IsVisible());
    EXPECT_EQ(itemWorld.QueryCount(QRY_ITEM_COMPARE_HINT), 0);
    UiWindowCall(UIOP(KUiItemInfo, ShowLinkedItem), 0);
    EXPECT_FALSE(window->IsVisible());
    // The world's record is read within its fields even when unterminated.
    std::memset(itemWorld.linked.title, 'A', sizeof(itemWorld.linked.title));
    // Both fields are filled to their last byte with no terminator; the title shown must stop one
    // character short of the field size.
    std::memset(itemWorld.linked.text, 'B', sizeof(itemWorld.linked.text));
    data.ShowTip(0);
    EXPECT_TRUE(window->IsVisible());
    EXPECT_EQ(std::strlen(window->m_Text.GetPanel(0).title), sizeof(itemWorld.linked.title) - 1);
}
