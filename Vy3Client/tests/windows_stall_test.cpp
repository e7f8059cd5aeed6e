// The stall windows: an item priced through the item window and the price
// box, the own stall opened, closed and cleared with the advertisement
// checked by the chat filter, and an item bought from another player's
// stall through the purchase confirmation box; every request checked byte
// for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/KChatFilter.h"
#include "engine/KOneTimePad.h"
#include "windows/dialogs/KUiInformation2.h"
#include "windows/dialogs/KUiMsgBox.h"
#include "services/KUiContext.h"
#include "ui/KWndObjectCell.h"
#include "support/shop_world_shell.h"
#include "support/ui_harness.h"
#include "windows/items/KUiItem.h"
#include "windows/shop/KUiStall.h"
#include "windows/shop/KUiTradeConfirm.h"

namespace {

// The positions matter, since the tests click by them. StallBox is 200 wide with 10 units across
// and 100 high with 5 down, so one unit is 20 by 20 pixels and a click at 30,10 inside the box
// lands on column 1, row 0.
constexpr const char* kStallScheme =
    "[Main]\nLeft=0\nTop=0\nWidth=300\nHeight=200\n"
    "[StallBox]\nLeft=10\nTop=10\nWidth=200\nHeight=100\nHUnits=10\nVUnits=5\n"
    "[Advertisement]\nLeft=10\nTop=120\nWidth=200\nHeight=16\nType=2\n"
    "[BtnStartStall]\nLeft=10\nTop=150\nWidth=40\nHeight=20\n"
    "[BtnClearStall]\nLeft=60\nTop=150\nWidth=40\nHeight=20\n"
    "[BtnExpand]\nLeft=110\nTop=150\nWidth=20\nHeight=20\n"
    "[BtnContract]\nLeft=140\nTop=150\nWidth=20\nHeight=20\n"
    "[BtnClose]\nLeft=270\nTop=5\nWidth=20\nHeight=20\n";

// MaxMoney is the ceiling of the price box: a typed 7000 comes back as 5000. The last test of this
// box drops the key to show what a missing ceiling does.
constexpr const char* kPriceScheme =
    "[Main]\nWidth=200\nHeight=90\nMaxMoney=5000\n"
    "[ObjectName]\nLeft=10\nTop=10\nWidth=180\nHeight=14\n"
    "[PriceInput]\nLeft=10\nTop=30\nWidth=120\nHeight=16\n"
    "[OkBtn]\nLeft=10\nTop=60\nWidth=60\nHeight=20\n"
    "[CancelBtn]\nLeft=110\nTop=60\nWidth=60\nHeight=20\n";

// The window starts at 400, clear of the item window at the left edge, which opens together with
// it. Its ItemBox has the same 20-pixel units as the stall.
constexpr const char* kShopScheme =
    "[Main]\nLeft=400\nTop=0\nWidth=300\nHeight=200\n"
    "[Owner]\nLeft=10\nTop=5\nWidth=200\nHeight=14\n"
    "[ItemBox]\nLeft=10\nTop=30\nWidth=200\nHeight=100\nHUnits=10\nVUnits=5\n"
    "[CloseBtn]\nLeft=270\nTop=5\nWidth=20\nHeight=20\n";

constexpr const char* kConfirmScheme =
    "[Main]\nWidth=200\nHeight=120\n"
    "[ItemName]\nLeft=10\nTop=10\nWidth=180\nHeight=14\n"
    "[BuyNumber]\nLeft=60\nTop=30\nWidth=60\nHeight=16\n"
    "[Increase]\nLeft=130\nTop=30\nWidth=20\nHeight=16\n"
    "[Decrease]\nLeft=30\nTop=30\nWidth=20\nHeight=16\n"
    "[Price]\nLeft=10\nTop=60\nWidth=180\nHeight=14\n"
    "[OkBtn]\nLeft=20\nTop=90\nWidth=60\nHeight=20\n"
    "[CancelBtn]\nLeft=120\nTop=90\nWidth=60\nHeight=20\n";

// A label without text may hand out a null pointer, and building a std::string from null is
// undefined, so null reads as an empty string.
std::string Text(const KWndText& t) { return t.GetTextPtr() ? t.GetTextPtr() : ""; }

// The windows and the mode mask live outside the fixture, so both ends of a test have to leave
// them neutral. The destructor body runs before the members go, so the windows close while the
// harness and the scripted world still exist.
struct StallTest : ::testing::Test {
    StallTest() {
        UiRegisterListedWindows();
        // The mask is held by App(), which outlives the test. A mode left over from an earlier
        // test would make windows refuse to open here.
        App().UiContext().ResetModes();
        ui.WriteScheme<KUiPlayerStall>(kStallScheme);
        ui.WriteScheme<KUiStallMarkPrice>(kPriceScheme);
        ui.WriteScheme<KUiPlayerShop>(kShopScheme);
        ui.WriteScheme<KUiTradeConfirm>(kConfirmScheme);
        ui.WriteScheme<KUiItem>("[Main]\nLeft=0\nTop=300\nWidth=220\nHeight=120\n"
                                "[ItemBox]\nLeft=10\nTop=10\nWidth=200\nHeight=100\nHUnits=10\nVUnits=5\n");
        std::string rule = "+badword";
        // The rule is enciphered in place, and only then gets its line end, so the CR LF stays
        // plain in the file. The file has to be written before Initialize, which would otherwise
        // find no rule to load.
        EDOneTimePad_Encipher(rule.data(), static_cast<int>(rule.size()));
        ui.WriteFile("\\settings\\chatsent.flt", rule + "\r\n");
        chatFilter.Initialize();
        // The stall takes this name as its default advertisement, so it is set before a test opens
        // the window.
        std::strcpy(world.basics.szName, "Hero");
    }
    ~StallTest() override {
        // Closing with true removes the window object itself; with false the object stays and can
        // still be read, as the purchase test does with the closed shop.
        KUiTradeConfirm::CloseWindow(true);
        KUiStallMarkPrice::CloseWindow(true);
        KUiPlayerShop::CloseWindow(true);
        KUiPlayerStall::CloseWindow(true);
        KUiItem::CloseWindow(true);
        KUiInformation2::CloseWindow(true);
        CloseInformation3();
        chatFilter.Release();
        App().UiContext().ResetModes();
    }
    // The item window comes first because pricing starts from a click in it. The pointer may be
    // null, so the tests assert it before use.
    KUiPlayerStall* OpenStall() {
        KUiItem::OpenWindow();
        return ui.Open<KUiPlayerStall>();
    }
    // Sets the text directly instead of typing it, so no earlier default has to be erased first.
    void SetAdvert(KUiPlayerStall& stall, const char* text) { stall.m_Advertisement.SetText(text); }
    // The world listed the priced items again (notification 63).
    void Refresh() { UiWindowCall(UIOP(KUiPlayerStall, UpdateData)); }

    UiHarness ui;
    ShopWorldShell world;
    CChatFilter chatFilter;
};

// The mode mask tells the phases apart: 0x80 while setting up, 0x20 while the stall is open and 0
// after the window closes. The test plays the world's part by hand, filling its lists and calling
// the window back after each request.
TEST_F(StallTest, AnItemIsPricedTheStallOpensAndClosingTheWindowClosesIt) {
    KUiPlayerStall* stall = OpenStall();
    ASSERT_NE(stall, nullptr);
    EXPECT_EQ(App().UiContext().GetModeMask(), 0x80u);
    EXPECT_STREQ(stall->m_Advertisement.GetTextBuffer(), "Hero");  // the player's name by default
    // With no priced item there is nothing to sell or clear, so both buttons wait for the first
    // listed item.
    EXPECT_TRUE(stall->m_BtnStartStall.IsDisabled());
    EXPECT_TRUE(stall->m_BtnClearStall.IsDisabled());
    EXPECT_FALSE(stall->m_BtnExpand.IsVisible() && stall->m_BtnExpand.GetParent());

    // A bag item clicked in the item window while setting up: the price box.
    world.prices[61] = Price("Ring", 12);
    KUiItem* items = KUiItem::Existing();
    ASSERT_NE(items, nullptr);
    // The fields run kind, index, column, row, width, height and place. The place given here is 0,
    // but the request checked below carries 5: the window fills in its own place instead of
    // passing on the one it was told.
    KUiObjectDesc ring{UOD_ITEM, 61, 1, 0, 1, 1, 0};
    KWndObjectCell ringCell{WND_CELL_ITEM, 61, 1, 0, 1, 1, 0};  // as the bag's cell tells it
    WndSendObjPickup(items, &ringCell, &items->m_ItemBox);
    KUiStallMarkPrice* box = KUiStallMarkPrice::GetIfVisible();
    ASSERT_NE(box, nullptr);
    ui.NameControls(*box);
    EXPECT_EQ(Text(box->m_ObjectName), "Ring");
    EXPECT_STREQ(box->m_PriceInput.GetTextBuffer(), "12");
    EXPECT_EQ(box->GetMaxMoney(), 5000);

    ui.Click("PriceInput");
    // Character 8 is backspace. The box holds only "12", so two of the four find nothing to erase,
    // and the typing starts from an empty field.
    for (int i = 0; i < 4; ++i) ui.Char(8);
    ui.Type("7000");
    // 7000 is above the ceiling of 5000, so the box rewrites its own text. The user sees the
    // corrected price before confirming, and the same number is sent.
    EXPECT_STREQ(box->m_PriceInput.GetTextBuffer(), "5000");
    ui.Click("OkBtn");
    EXPECT_EQ(KUiStallMarkPrice::Existing(), nullptr);
    auto priced = world.SentOf(ACT_STALL_PRICE);
    ASSERT_EQ(priced.size(), 1u);
    EXPECT_EQ(priced[0].a, IntBytes({UOD_ITEM, 61, 1, 0, 1, 1, 5}));
    EXPECT_EQ(priced[0].value, 5000);

    // The world lists it; the stall opens with the advertisement.
    world.rooms[LST_BAG_FOR_STALL] = {RoomItem(61, 0, 0)};
    // Sending the price does not list the item by itself; the stall shows what the world's list
    // holds once it is told to read it again.
    Refresh();
    EXPECT_EQ(stall->GetItemCount(), 1);
    EXPECT_FALSE(stall->m_BtnStartStall.IsDisabled());
    EXPECT_FALSE(stall->m_BtnClearStall.IsDisabled());
    SetAdvert(*stall, "Cheap rings");
    ui.NameControls(*stall);
    ui.Click("BtnStartStall");
    // The order is part of the check: the advertisement goes out before the request to open.
    EXPECT_EQ(world.SentIds(), (std::vector<int>{ACT_STALL_PRICE, ACT_STALL_NAME, ACT_STALL_OPEN}));
    // The text is sent with its closing zero, so 11 characters make 12 bytes.
    EXPECT_EQ(world.SentOf(ACT_STALL_NAME)[0].a, Bytes({'C', 'h', 'e', 'a', 'p', ' ', 'r', 'i', 'n', 'g', 's', 0}));

    world.stalling = 1;
    // While the stall is open, its text and contents are frozen and the window's own close button
    // is off. The start button stays enabled.
    UiWindowCall(UIOP(KUiPlayerStall, SetStallState), 1);
    EXPECT_EQ(App().UiContext().GetModeMask(), 0x20u);
    EXPECT_TRUE(stall->m_Advertisement.IsDisabled());
    EXPECT_TRUE(stall->m_BtnClose.IsDisabled());
    EXPECT_TRUE(stall->m_BtnClearStall.IsDisabled());
    EXPECT_FALSE(stall->m_BtnStartStall.IsDisabled());
    // No pricing while the stall is open.
    EXPECT_EQ(KUiStallMarkPrice::OpenWindow(1, "Ring", &ring), nullptr);

    // The scripted world still says it is stalling, so closing sends the same action a second
    // time: one came from the start button, one from here.
    KUiPlayerStall::CloseWindow(true);
    EXPECT_EQ(world.SentOf(ACT_STALL_OPEN).size(), 2u);  // the open stall is closed first
    EXPECT_EQ(App().UiContext().GetModeMask(), 0u);
}

TEST_F(StallTest, TheWorldClosingTheStallReturnsToSetUpAndOpensTheItemWindow) {
    KUiPlayerStall* stall = OpenStall();
    ASSERT_NE(stall, nullptr);
    UiWindowCall(UIOP(KUiPlayerStall, SetStallState), 1);
    // Hidden on purpose, since otherwise the check that the item window is visible afterwards
    // would pass without the stall having opened it.
    KUiItem::CloseWindow(false);
    UiWindowCall(UIOP(KUiPlayerStall, SetStallState), 0);
    EXPECT_EQ(App().UiContext().GetModeMask(), 0x80u);
    EXPECT_NE(KUiItem::GetIfVisible(), nullptr);
    EXPECT_FALSE(stall->m_Advertisement.IsDisabled());
    EXPECT_EQ(world.stallText, "");

    // The stall's own text comes back as the advertisement.
    world.stallText = "Old line";
    Refresh();
    EXPECT_STREQ(stall->m_Advertisement.GetTextBuffer(), "Old line");
}

TEST_F(StallTest, ARefusedAdvertisementSendsNothing) {
    KUiPlayerStall* stall = OpenStall();
    ASSERT_NE(stall, nullptr);
    // An item is listed first so that the start button is enabled. Without it the click would send
    // nothing for another reason and prove nothing about the filter.
    world.rooms[LST_BAG_FOR_STALL] = {RoomItem(61, 0, 0)};
    Refresh();
    // The forbidden word stands in the middle of the line, so the filter has to find it inside a
    // longer text.
    SetAdvert(*stall, "a badword here");
    ui.Click("BtnStartStall");
    EXPECT_TRUE(world.sent.empty());
    EXPECT_NE(KUiInformation2::GetIfVisible(), nullptr);
}

TEST_F(StallTest, ClearingAsksFirstAndOnlyConfirmRemovesThePricedItems) {
    KUiPlayerStall* stall = OpenStall();
    ASSERT_NE(stall, nullptr);
    world.rooms[LST_BAG_FOR_STALL] = {RoomItem(61, 0, 0), RoomItem(62, 1, 0)};
    Refresh();
    ui.Click("BtnClearStall");
    EXPECT_TRUE(world.sent.empty());
    // The answers are fed straight to the window: the last argument is 1 for refusing and 0 for
    // agreeing. Refusing first shows that the later request comes from the agreement alone.
    stall->WndProc(WND_NOTIFY_RESULT, 1, 1);  // "Hủy bỏ"
    EXPECT_TRUE(world.sent.empty());
    stall->WndProc(WND_NOTIFY_RESULT, 1, 0);  // "Xác nhận"
    const auto removed = world.SentOf(ACT_STALL_REMOVE);
    // One request clears the whole stall. Two items are listed, yet there is a single message with
    // no item data.
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_TRUE(removed[0].a.empty());
    EXPECT_EQ(removed[0].value, 1);
    // The question box was never answered by mouse, so it is closed by hand before the next real
    // click.
    CloseInformation3();

    // A click on a listed item takes it off (price 0), in place 25.
    int gx = 0, gy = 0;
    stall->m_StallBox.GetAbsolutePos(&gx, &gy);
    // 30 / 20 gives column 1 and 10 / 20 gives row 0, which is item 62 and not item 61 beside it.
    ui.Click(gx + 30, gy + 10);
    const auto off = world.SentOf(ACT_STALL_PRICE);
    ASSERT_EQ(off.size(), 1u);
    EXPECT_EQ(off[0].a, IntBytes({UOD_ITEM, 62, 1, 0, 1, 1, 25}));
    EXPECT_EQ(off[0].value, 0);
}

TEST_F(StallTest, ThePriceBoxClampsTypedPricesAndCancelSendsNothing) {
    ASSERT_NE(OpenStall(), nullptr);
    const KUiObjectDesc ring{UOD_ITEM, 61, 1, 0, 1, 1, 5};
    // The starting price is held to the same range as a typed one, so -4 opens as 0.
    KUiStallMarkPrice* box = KUiStallMarkPrice::OpenWindow(-4, "Ring", &ring);
    ASSERT_NE(box, nullptr);
    EXPECT_STREQ(box->m_PriceInput.GetTextBuffer(), "0");
    box->m_PriceInput.SetText("-20");
    // SetText is followed by the edit notice by hand, because the clamping is checked on that
    // notice.
    box->WndProc(WND_NOTIFY_EDIT_CHANGE, WndToParam(&box->m_PriceInput), 0);
    EXPECT_STREQ(box->m_PriceInput.GetTextBuffer(), "0");
    box->WndProc(WND_MSG_ESCAPE, 0, 0);
    EXPECT_EQ(KUiStallMarkPrice::Existing(), nullptr);
    EXPECT_TRUE(world.sent.empty());

    // Without MaxMoney in the scheme every price is 0: the item comes off.
    ui.WriteScheme<KUiStallMarkPrice>("[Main]\nWidth=200\nHeight=90\n[PriceInput]\nWidth=100\nHeight=16\n");
    // The ceiling is 0 here, so the offered 30 is cut to 0. Enter confirms just as the OK button
    // does, and the request still goes out, with the value that takes an item off.
    box = KUiStallMarkPrice::OpenWindow(30, "Ring", &ring);
    ASSERT_NE(box, nullptr);
    box->WndProc(WND_MSG_ENTER, 0, 0);
    const auto sent = world.SentOf(ACT_STALL_PRICE);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].value, 0);
}

TEST_F(StallTest, AnItemIsBoughtFromAnotherPlayersStall) {
    // The goods and their price are set before the window opens, since it fills its box from the
    // world on opening.
    world.rooms[LST_STALL_GOODS] = {RoomItem(71, 2, 0)};
    world.prices[71] = Price("Bow", 300, 3);
    ASSERT_EQ(UiOpen<UiWindowId::KUiPlayerShop>("Seller"), 1);
    KUiPlayerShop* shop = KUiPlayerShop::GetIfVisible();
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(App().UiContext().GetModeMask(), 0x40u);
    EXPECT_NE(KUiItem::GetIfVisible(), nullptr);
    EXPECT_EQ(Text(shop->m_Owner), "Seller");
    ASSERT_EQ(shop->m_ItemBox.GetObjectCount(), 1);

    int gx = 0, gy = 0;
    shop->m_ItemBox.GetAbsolutePos(&gx, &gy);
    // 50 / 20 gives column 2, where item 71 was placed.
    ui.Click(gx + 50, gy + 10);
    KUiTradeConfirm* box = KUiTradeConfirm::GetIfVisible();
    ASSERT_NE(box, nullptr);
    ui.NameControls(*box);
    EXPECT_TRUE(box->m_BuyImg.IsVisible());
    EXPECT_EQ(Text(box->m_ItemName), "Bow");
    // One query in all, and of the stall kind: the price comes from the seller's stall and not
    // from another price source.
    ASSERT_EQ(world.priced.size(), 1u);
    EXPECT_EQ(world.priced[0].query, QRY_ITEM_STALL_PRICE);
    ui.Click("Increase");
    ui.Click("OkBtn");
    const auto sent = world.SentOf(ACT_STALL_BUY);
    ASSERT_EQ(sent.size(), 1u);
    // The item is described by its column and row in the seller's stall with place 26; the value
    // is the number to buy, 2 after one click on Increase, and not the price.
    EXPECT_EQ(sent[0].a, IntBytes({UOD_ITEM, 71, 2, 0, 1, 1, 26}));
    EXPECT_EQ(sent[0].value, 2);

    // Another mode in force: no second stall view; closing leaves the stall.
    EXPECT_EQ(KUiPlayerShop::OpenWindow("Other"), nullptr);
    // Closing with false keeps the object, so the shop pointer can still be read below. The single
    // close request also shows that the refused opening sent none.
    UiWindowClose(UiWindowId::KUiPlayerShop, false);
    EXPECT_EQ(world.SentOf(ACT_STALL_CLOSE).size(), 1u);
    EXPECT_EQ(App().UiContext().GetModeMask(), 0u);
    EXPECT_EQ(shop->m_ItemBox.GetObjectCount(), 0);
}

}  // namespace
