// The NPC shop and the purchase confirmation box: goods pages, a purchase
// with a count, a sale, a buy-back, repairs of one item and of all
// equipment, refusals that keep the box open, the repair mode and Esc, and
// the shop's UI mode; every request checked byte for byte.  Also the goods
// cells of the sample game folder's shop and mall as they are drawn: every
// item picture of the sample stays inside its cell's box.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/CoreNotify.h"
#include "services/KClientCallback.h"
#include "services/KUiContext.h"
#include "support/sample_game_items.h"
#include "support/shop_world_shell.h"
#include "support/ui_harness.h"
#include "support/window_areas.h"
#include "windows/items/KUiItem.h"
#include "windows/shop/KUiMarket.h"
#include "windows/shop/KUiShop.h"
#include "windows/shop/KUiTradeConfirm.h"

namespace {

// The lambda joins the fixed sections to one generated section per goods cell, so the cell layout
// follows kCells instead of being written out by hand. The goods, buy-back and tab areas get known
// pixel positions, which the click arithmetic in the buy-back test relies on.
const std::string kShopScheme = [] {
    std::string s =
        "[Main]\nLeft=0\nTop=0\nWidth=400\nHeight=330\n"
        "[NpcShop]\nLeft=0\nTop=30\nWidth=400\nHeight=300\n"
        "[Goods_ItemBox]\nLeft=0\nTop=0\nWidth=40\nHeight=40\n"
        "[Goods_Name]\nLeft=0\nTop=40\nWidth=48\nHeight=9\n"
        "[Goods_Price]\nLeft=0\nTop=49\nWidth=48\nHeight=9\n"
        "[NpcShop_RepairBtn]\nLeft=10\nTop=200\nWidth=40\nHeight=20\nCheckBox=1\n"
        "[NpcShop_RepairAllBtn]\nLeft=60\nTop=200\nWidth=40\nHeight=20\n"
        "[NpcShop_LeftBtn]\nLeft=110\nTop=200\nWidth=40\nHeight=20\n"
        "[NpcShop_RightBtn]\nLeft=160\nTop=200\nWidth=40\nHeight=20\n"
        "[NpcShop_TxtPageIndex]\nLeft=210\nTop=200\nWidth=40\nHeight=20\n"
        "[ShopBtn]\nLeft=0\nTop=0\nWidth=60\nHeight=20\nCheckBox=1\n"
        "[BuySelfShop]\nLeft=0\nTop=30\nWidth=400\nHeight=300\n"
        "[BuySelfShop_ItemBox]\nLeft=0\nTop=0\nWidth=200\nHeight=100\nHUnits=10\nVUnits=5\n"
        "[BuySelfBtn]\nLeft=70\nTop=0\nWidth=60\nHeight=20\nCheckBox=1\n"
        "[CloseBtn]\nLeft=370\nTop=0\nWidth=20\nHeight=20\n";
    // Cells stand seven to a row at a pitch of 50 by 60. Cell 9 gets Left=(9 % 7) * 50 = 100 and
    // Top=(9 / 7) * 60 = 60. The size of 48 by 58 leaves a gap of 2 pixels between neighbours, and
    // the 58 is just the item box (40), the name (9) and the price line (9) stacked.
    for (int i = 0; i < KUiNpcShop::kCells; ++i)
        s += "[NpcShop_ItemBox_" + std::to_string(i) + "]\nLeft=" + std::to_string((i % 7) * 50) +
             "\nTop=" + std::to_string((i / 7) * 60) + "\nWidth=48\nHeight=58\n";
    return s;
}();

// Color and CantBuyColor of the [Price] section must stay in step with kWhite and kRed, because
// the repair tests tell an affordable price from one out of reach by comparing the text colour
// with those constants.
constexpr const char* kConfirmScheme =
    "[Main]\nLeft=0\nTop=0\nWidth=200\nHeight=120\n"
    "[ItemName]\nLeft=10\nTop=10\nWidth=180\nHeight=14\n"
    "[BuyNumber]\nLeft=60\nTop=30\nWidth=60\nHeight=16\n"
    "[Increase]\nLeft=130\nTop=30\nWidth=20\nHeight=16\n"
    "[Decrease]\nLeft=30\nTop=30\nWidth=20\nHeight=16\n"
    "[Price]\nLeft=10\nTop=60\nWidth=180\nHeight=14\nColor=255,255,255\nCantBuyColor=255,0,0\n"
    "[OkBtn]\nLeft=20\nTop=90\nWidth=60\nHeight=20\n"
    "[CancelBtn]\nLeft=120\nTop=90\nWidth=60\nHeight=20\n"
    "[BuyImg]\nLeft=0\nTop=0\nWidth=10\nHeight=10\n"
    "[SaleImg]\nLeft=0\nTop=0\nWidth=10\nHeight=10\n"
    "[RepairImg]\nLeft=0\nTop=0\nWidth=10\nHeight=10\n";

constexpr uint32_t kWhite = 0xFFFFFF, kRed = 0xFF0000;

// A std::string must not be built from a null pointer, so a control without text reads as the
// empty string and can be compared like the others.
std::string Text(const KWndText& t) { return t.GetTextPtr() ? t.GetTextPtr() : ""; }

// Common ground of the shop tests: a world with sixteen priced goods on two pages, test layouts
// for the shop and the confirmation box, and helpers that open the windows and name their
// controls. A test changes the world's goods, prices, money or answer first, then clicks, then
// reads the recorded requests back with SentOf.
struct ShopTest : ::testing::Test {
    // The schemes are written here, before a test can open a window, since the windows take their
    // layout from them. The UI context comes from the shared App(), so a mode left by an earlier
    // test is cleared first.
    ShopTest() {
        UiRegisterListedWindows();
        App().UiContext().ResetModes();
        ui.WriteScheme<KUiShop>(kShopScheme);
        ui.WriteScheme<KUiTradeConfirm>(kConfirmScheme);
        // Page 0 gets fifteen goods in rows of five: i = 7 becomes goods 107 at column 2, row 1,
        // with price 127. The last argument of Price is the highest count one purchase may have,
        // here 5.
        for (int i = 0; i < 15; ++i) {
            world.goods.push_back(Goods(100 + i, 0, i % 5, i / 5));
            world.prices[100 + i] = Price(("Goods" + std::to_string(i)).c_str(), 120 + i, 5);
        }
        // The only goods of page 1. Without it there would be no second page to turn to.
        world.goods.push_back(Goods(200, 1));
        world.prices[200] = Price("Last", 9);
    }
    // The windows are closed while ui and world still exist, because members are destroyed only
    // after this body has run. The reset at the end drops a mode that a test stopped by a failed
    // ASSERT may have left behind.
    ~ShopTest() override {
        KUiTradeConfirm::CloseWindow(true);
        KUiShop::CloseWindow(true);
        KUiItem::CloseWindow(true);
        App().UiContext().ResetModes();
    }
    // Opens the shop and gives each cell's item box a name of its own, so that Click("Cell2")
    // reaches the third cell. Returns null when the shop does not open, which callers check before
    // going on.
    KUiShop* Open() {
        KUiShop* shop = ui.Open<KUiShop>();
        if (!shop) return nullptr;
        for (int i = 0; i < KUiNpcShop::kCells; ++i)
            ui.Name(&shop->m_Goods.m_Cells[i].m_ItemBox, "Cell" + std::to_string(i));
        return shop;
    }
    // Returns the confirmation box only while it is visible, and names its controls so that later
    // clicks on "OkBtn" or "Increase" find them. Null means that no box is showing.
    KUiTradeConfirm* Box() {
        KUiTradeConfirm* box = KUiTradeConfirm::GetIfVisible();
        if (box) ui.NameControls(*box);
        return box;
    }
    // Types into the count box as if the player had (the box may not take
    // every character from the keyboard).
    static void TypeCount(KUiTradeConfirm& box, const char* text) {
        box.m_BuyNumber.SetText(text);
        // The change message is sent by hand with the edit control as its parameter, which is how
        // the box learns which control changed and takes the new text.
        box.WndProc(WND_NOTIFY_EDIT_CHANGE, WndToParam(&box.m_BuyNumber), 0);
    }

    // Declared before world, so it is built first and destroyed last.
    UiHarness ui;
    ShopWorldShell world;
};

TEST_F(ShopTest, OpensInShopModeWithTheFirstFourteenGoodsOfPageZeroAndPages) {
    KUiShop* shop = Open();
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(App().UiContext().GetModeMask(), 0x2u);
    ASSERT_NE(KUiItem::GetIfVisible(), nullptr);
    EXPECT_TRUE(KUiItem::GetIfVisible()->m_ItemBox.GetStyle() & OBJCONT_F_PICKUP_DISABLED);

    KUiNpcShop& page = shop->m_Goods;
    // Page 0 has one goods more than the cells checked here: 100 to 113 are shown and 114 is not.
    // It does not spill over either, since the next page starts with goods 200.
    for (int i = 0; i < KUiNpcShop::kCells; ++i) {
        EXPECT_EQ(page.m_Cells[i].GetGoods().nIndex, 100 + i) << i;
        EXPECT_EQ(page.m_Cells[i].GetGoods().nPlace, 17) << i;
        EXPECT_EQ(Text(page.m_Cells[i].m_Name), "Goods" + std::to_string(i));
        EXPECT_EQ(Text(page.m_Cells[i].m_PriceText), std::to_string(120 + i));
    }
    EXPECT_EQ(Text(page.m_PageIndex), "1/2");
    EXPECT_TRUE(page.m_LeftBtn.IsDisabled());
    EXPECT_FALSE(page.m_RightBtn.IsDisabled());

    ui.Click("NpcShop_RightBtn");
    EXPECT_EQ(page.m_Cells[0].GetGoods().nIndex, 200);
    EXPECT_FALSE(page.m_Cells[1].HasGoods());
    // A cell without goods hides its item box, so the empty part of a page offers nothing to
    // click.
    EXPECT_FALSE(page.m_Cells[1].m_ItemBox.IsVisible());
    EXPECT_EQ(Text(page.m_PageIndex), "2/2");
    EXPECT_FALSE(page.m_LeftBtn.IsDisabled());
    EXPECT_TRUE(page.m_RightBtn.IsDisabled());

    // Another mode in force: no shop.
    KUiShop::CloseWindow(false);
    // Only the address of this variable matters: it marks who began the mode, and EndMode takes
    // the same pointer to end it.
    int other = 0;
    App().UiContext().BeginMode(0x1, &other);
    EXPECT_EQ(KUiShop::OpenWindow(), nullptr);
    App().UiContext().EndMode(&other);
}

TEST_F(ShopTest, AShopWithoutGoodsOrWithHostileCountsShowsWhatItHas) {
    world.goods.clear();
    KUiShop* shop = Open();
    ASSERT_NE(shop, nullptr);
    for (const KUiShopGoods& cell : shop->m_Goods.m_Cells) EXPECT_FALSE(cell.HasGoods());
    // With no goods at all the page text is empty, not "0/0" or "1/1".
    EXPECT_EQ(Text(shop->m_Goods.m_PageIndex), "");

    // A count far above what the world fills, and a goods without price.
    world.goods = {Goods(100, 0), Goods(999, 0), Goods(101, 0)};
    // The world claims 1073741824 goods but fills in three. The shop must go by what was filled,
    // or it would read past the goods and show a wrong page total.
    world.goodsAnswer = 1 << 30;
    shop->UpdateData();
    EXPECT_EQ(shop->m_Goods.m_Cells[0].GetGoods().nIndex, 100);
    // Goods 999 has no price, so its cell stays empty. The goods after it do not move up: 101
    // keeps the third cell.
    EXPECT_FALSE(shop->m_Goods.m_Cells[1].HasGoods());
    EXPECT_EQ(shop->m_Goods.m_Cells[2].GetGoods().nIndex, 101);
    EXPECT_EQ(Text(shop->m_Goods.m_PageIndex), "1/1");
}

TEST_F(ShopTest, APurchaseOfThreeSendsTheGoodsRecordAndTheCount) {
    ASSERT_NE(Open(), nullptr);
    ui.Click("Cell2");
    KUiTradeConfirm* box = Box();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->m_BuyImg.IsVisible());
    EXPECT_FALSE(box->m_SaleImg.IsVisible());
    EXPECT_EQ(Text(box->m_ItemName), "Goods2");
    EXPECT_EQ(Text(box->m_Price), "122");
    EXPECT_FALSE(box->m_BuyNumber.IsDisabled());
    EXPECT_STREQ(box->m_BuyNumber.GetTextBuffer(), "1");

    ui.Click("Increase");
    ui.Click("Increase");
    EXPECT_STREQ(box->m_BuyNumber.GetTextBuffer(), "3");
    // The price shown is the total, 3 * 122 = 366, not the price of one piece.
    EXPECT_EQ(Text(box->m_Price), "366");
    ui.Click("OkBtn");

    const auto sent = world.SentOf(ACT_SHOP_BUY_GOODS);
    ASSERT_EQ(sent.size(), 1u);
    // The record holds type 11, goods 102, column 2, row 0, a size of 1 by 1 and place 17. Column
    // and row come from Goods(102, 0, 2, 0) in the fixture. The count travels apart, in the second
    // block.
    EXPECT_EQ(sent[0].a, IntBytes({11, 102, 2, 0, 1, 1, 17}));
    EXPECT_EQ(sent[0].b, IntBytes({3, 0}));
    EXPECT_EQ(KUiTradeConfirm::GetIfVisible(), nullptr);
}

TEST_F(ShopTest, CountsStayBetweenOneAndTheLimitAndTypedCountsAreClamped) {
    ASSERT_NE(Open(), nullptr);
    ui.Click("Cell0");
    KUiTradeConfirm* box = Box();
    ASSERT_NE(box, nullptr);
    // The buttons stop at both ends: Decrease leaves 1 as it is, and eight clicks on Increase,
    // which would make 9, stop at the limit of 5.
    ui.Click("Decrease");
    EXPECT_STREQ(box->m_BuyNumber.GetTextBuffer(), "1");
    for (int i = 0; i < 8; ++i) ui.Click("Increase");
    EXPECT_STREQ(box->m_BuyNumber.GetTextBuffer(), "5");

    struct Case {
        const char* typed;
        const char* shown;
        const char* price;
    };
    // Typed counts have a lower floor than the buttons: "-3" becomes 0 with a total of 0. The last
    // case does not fit in 32 bits and must still end at 5 (5 * 120 = 600) rather than wrap to
    // some other count.
    for (const Case& c : {Case{"9", "5", "600"}, Case{"-3", "0", "0"}, Case{"2", "2", "240"},
                          Case{"99999999999999", "5", "600"}}) {
        TypeCount(*box, c.typed);
        EXPECT_STREQ(box->m_BuyNumber.GetTextBuffer(), c.shown) << c.typed;
        EXPECT_EQ(Text(box->m_Price), c.price) << c.typed;
    }
}

TEST_F(ShopTest, ARefusedRequestKeepsTheBoxOpenAndCancelSendsNothing) {
    ASSERT_NE(Open(), nullptr);
    // An answer of 0 makes the world refuse requests. The request is still recorded, so the test
    // can tell a refused purchase from one that was never sent.
    world.answer = 0;
    ui.Click("Cell1");
    ASSERT_NE(Box(), nullptr);
    ui.Click("OkBtn");
    EXPECT_NE(KUiTradeConfirm::GetIfVisible(), nullptr);
    EXPECT_EQ(world.SentOf(ACT_SHOP_BUY_GOODS).size(), 1u);

    world.answer = 1;
    ui.Click("CancelBtn");
    // Existing() is the stricter check: after Cancel the box is gone, not merely hidden. The count
    // of requests stays at the one sent before.
    EXPECT_EQ(KUiTradeConfirm::Existing(), nullptr);
    EXPECT_EQ(world.SentOf(ACT_SHOP_BUY_GOODS).size(), 1u);

    // A goods whose price the world does not give opens no box.
    world.prices.erase(103);
    // The cell was filled while the price still existed, so it still holds goods 103. That no box
    // opens shows that the price is asked for again at the click.
    KUiShop::GetIfVisible()->m_Goods.m_Cells[3].m_ItemBox.WndProc(WM_LBUTTONDOWN, 0, 0);
    EXPECT_EQ(KUiTradeConfirm::GetIfVisible(), nullptr);
}

TEST_F(ShopTest, ABuyBackPaysForTheSoldItemOnce) {
    // The sold item lies at column 2, row 1 of the room. Its price has a limit of 1, which is why
    // the count box is disabled below.
    world.rooms[LST_ROOM_11] = {RoomItem(41, 2, 1)};
    world.prices[41] = Price("Sold sword", 300, 1, "", 0);
    KUiShop* shop = Open();
    ASSERT_NE(shop, nullptr);
    ui.Click("BuySelfBtn");
    EXPECT_EQ(shop->GetPage(), 1);
    EXPECT_TRUE(shop->m_BuySelf.IsVisible());
    EXPECT_FALSE(shop->m_Goods.IsVisible());
    EXPECT_FALSE(shop->m_ShopBtn.IsButtonChecked());
    ASSERT_EQ(shop->m_BuySelf.m_ItemBox.GetObjectCount(), 1);

    int gx = 0, gy = 0;
    shop->m_BuySelf.m_ItemBox.GetAbsolutePos(&gx, &gy);
    // The buy-back box is 200 by 100 pixels with 10 by 5 units, so a unit is 20 by 20. The click
    // lands at (50, 30) within the box, the middle of the unit at column 2, row 1.
    ui.Click(gx + 2 * 20 + 10, gy + 20 + 10);
    KUiTradeConfirm* box = Box();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->m_BuyImg.IsVisible());
    EXPECT_TRUE(box->m_BuyNumber.IsDisabled());  // one at a time
    ui.Click("OkBtn");
    const auto sent = world.SentOf(ACT_PAID_SERVICE);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].a, IntBytes({UOD_ITEM, 41, 2, 1, 1, 1, 22}));
    EXPECT_EQ(sent[0].value, 1);

    // The world's container events add and remove buy-back items.
    const KUiObjectDesc more{UOD_ITEM, 42, 0, 0, 1, 1, 0};
    // The flag chooses between adding (true) and removing (false). Item 42 lies at column 0, row
    // 0, clear of item 41, so the count goes from 1 to 2 and back.
    shop->m_BuySelf.UpdateRoom(&more, true);
    EXPECT_EQ(shop->m_BuySelf.m_ItemBox.GetObjectCount(), 2);
    shop->m_BuySelf.UpdateRoom(&more, false);
    EXPECT_EQ(shop->m_BuySelf.m_ItemBox.GetObjectCount(), 1);

    ui.Click("ShopBtn");
    EXPECT_EQ(shop->GetPage(), 0);
    EXPECT_TRUE(shop->m_Goods.IsVisible());
}

TEST_F(ShopTest, ASaleAndARepairFromTheItemWindowSendTheItemRecord) {
    ASSERT_NE(Open(), nullptr);
    struct Case {
        int action;
        int id;
        intptr_t value;
    };
    // Action 1 is a sale and action 2 a repair of one item. The sale sends the typed count as its
    // value; the repair hides the count box and sends 0, although the request carries a count of
    // 1.
    for (const Case& c : {Case{1, ACT_SHOP_SELL, 4}, Case{2, ACT_SHOP_REPAIR, 0}}) {
        world.money = 1000;
        KUiTradeConfirmRequest request{};
        request.object = KUiObjectDesc{UOD_ITEM, 77, 3, 2, 1, 2, 5};
        request.price = Price("Blade", 200, 6);
        request.action = c.action;
        request.count = 1;
        // The box is opened straight from a request, without a click on an item, so the record
        // sent must equal request.object field by field.
        ASSERT_EQ(UiOpen<UiWindowId::KUiTradeConfirm>(&request), 1);
        KUiTradeConfirm* box = Box();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->m_SaleImg.IsVisible() != 0, c.action == 1);
        EXPECT_EQ(box->m_RepairImg.IsVisible() != 0, c.action == 2);
        EXPECT_EQ(box->m_Price.GetTextColor(), kWhite);
        if (c.action == 1) TypeCount(*box, "4");
        else EXPECT_FALSE(box->m_BuyNumber.IsVisible());
        ui.Click("OkBtn");
        const auto sent = world.SentOf(c.id);
        ASSERT_EQ(sent.size(), 1u) << c.id;
        EXPECT_EQ(sent[0].a, IntBytes({UOD_ITEM, 77, 3, 2, 1, 2, 5}));
        EXPECT_EQ(sent[0].value, c.value);
        EXPECT_EQ(KUiTradeConfirm::GetIfVisible(), nullptr);
    }
}

TEST_F(ShopTest, RepairAllNeedsTheMoneyAndStillRepairsAllAfterAnEarlierBuy) {
    ASSERT_NE(Open(), nullptr);
    world.repairAll = Price("Repair all", 500);
    // 400 is less than the 500 asked, so OK is disabled and the price turns red. Enter must not
    // get round the disabled button: it closes the box and sends nothing.
    world.money = 400;
    ui.Click("NpcShop_RepairAllBtn");
    KUiTradeConfirm* box = Box();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->m_RepairImg.IsVisible());
    EXPECT_TRUE(box->m_OkBtn.IsDisabled());
    EXPECT_EQ(box->m_Price.GetTextColor(), kRed);
    box->WndProc(WND_MSG_ENTER, 0, 0);
    EXPECT_EQ(KUiTradeConfirm::GetIfVisible(), nullptr);
    EXPECT_TRUE(world.SentOf(ACT_SHOP_REPAIR_ALL).empty());

    // A purchase confirmed in the box first.
    ui.Click("Cell0");
    ui.Click("OkBtn");
    world.money = 600;
    ui.Click("NpcShop_RepairAllBtn");
    box = Box();
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->m_OkBtn.IsDisabled());
    EXPECT_EQ(box->m_Price.GetTextColor(), kWhite);
    box->WndProc(WND_MSG_ENTER, 0, 0);
    const auto sent = world.SentOf(ACT_SHOP_REPAIR_ALL);
    ASSERT_EQ(sent.size(), 1u);
    // Repairing everything names no item, so the record is empty and the value 0. The check on
    // ACT_SHOP_REPAIR shows that the goods of the earlier purchase did not turn this into a repair
    // of one item.
    EXPECT_TRUE(sent[0].a.empty());
    EXPECT_EQ(sent[0].value, 0);
    EXPECT_TRUE(world.SentOf(ACT_SHOP_REPAIR).empty());

    // Nothing needs repair: no box.
    world.repairAll = KUiPriceInfo{};
    ui.Click("NpcShop_RepairAllBtn");
    EXPECT_EQ(KUiTradeConfirm::GetIfVisible(), nullptr);
}

TEST_F(ShopTest, EscLeavesRepairModeFirstAndThenClosesTheShop) {
    KUiShop* shop = Open();
    ASSERT_NE(shop, nullptr);
    ui.Click("NpcShop_RepairBtn");
    // The repair mode takes the place of the shop mode: the mask is 0x10, not 0x12. Leaving it
    // must bring 0x2 back, otherwise the open shop would stand without its mode.
    EXPECT_EQ(App().UiContext().GetModeMask(), 0x10u);
    shop->WndProc(WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(App().UiContext().GetModeMask(), 0x2u);
    EXPECT_FALSE(shop->m_Goods.m_RepairBtn.IsButtonChecked());
    EXPECT_NE(KUiShop::GetIfVisible(), nullptr);

    ui.Click("Cell0");  // a box open when the shop closes goes with it
    ASSERT_NE(Box(), nullptr);
    shop->WndProc(WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(KUiShop::GetIfVisible(), nullptr);
    EXPECT_EQ(KUiTradeConfirm::Existing(), nullptr);
    EXPECT_EQ(App().UiContext().GetModeMask(), 0u);
    EXPECT_EQ(world.SentOf(ACT_SHOP_CLOSE).size(), 1u);
    // The item window outlives the shop, so the shop must take back the pickup lock it set there
    // on opening.
    EXPECT_FALSE(KUiItem::GetIfVisible()->m_ItemBox.GetStyle() & OBJCONT_F_PICKUP_DISABLED);
}

TEST_F(ShopTest, TheWorldsNotificationsOpenRefreshAndCloseTheShop) {
    ClientCallback().OnCoreNotify(NTF_SHOP_OPEN, 0, 1);
    KUiShop* shop = KUiShop::GetIfVisible();
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->m_Goods.m_Cells[0].GetGoods().nIndex, 100);

    world.goods = {Goods(200, 0)};
    // The shop is already open, so the notification has to reload the goods in place. With a
    // single goods left the page text drops from two pages to "1/1".
    ClientCallback().OnCoreNotify(NTF_SHOP_REFRESH, 0, 0);
    EXPECT_EQ(shop->m_Goods.m_Cells[0].GetGoods().nIndex, 200);
    EXPECT_EQ(Text(shop->m_Goods.m_PageIndex), "1/1");

    // An item sold goes to the buy-back page (container 22).
    KUiObjectDesc sold{UOD_ITEM, 42, 1, 0, 1, 1, 22};
    // The event arrives while the goods page is in front; the buy-back page has to take the item
    // even though it is not shown.
    ClientCallback().ObjectEvent(2, &sold, 1);
    EXPECT_EQ(shop->m_BuySelf.m_ItemBox.GetObjectCount(), 1);

    ClientCallback().OnCoreNotify(NTF_SHOP_CLOSE, 0, 0);
    EXPECT_EQ(KUiShop::GetIfVisible(), nullptr);
    // A close that comes from the world still sends the close request, and just once.
    EXPECT_EQ(world.SentOf(ACT_SHOP_CLOSE).size(), 1u);
    EXPECT_EQ(App().UiContext().GetModeMask(), 0u);
}

// --- goods cells of the sample game folder ----------------------------------------------------

// The sample's shop and mall, each laid out from its scheme in the sample
// folder, filled with goods of one picture at a time and painted.  The world
// library draws an item's picture at its own size centred on the box it is
// given; that picture must lie inside the box, the box inside its goods cell,
// and the picture must cover nothing else of the window (the goods' name and
// price, a neighbouring cell, the tabs above).
TEST_F(ShopTest, EverySampleItemPictureStaysInsideItsGoodsCell) {
    const std::vector<SamplePicture> pictures = SampleItemPictures();
    // Without this check an empty picture list would skip the loops and let the test pass with
    // nothing checked.
    ASSERT_FALSE(pictures.empty()) << SampleGameFolder() << ": build the sample-game target";
    const auto scheme = [](const char* file) { return ReadSampleGameFile(std::string("ui/001a/") + file); };

    // Lets one loop run over both windows. open writes the sample's scheme, opens the window and
    // returns its goods cells, or an empty list when it does not open. The pointers belong to the
    // window and are good only until close.
    struct Window {
        const char* name;
        std::function<std::vector<KUiShopGoods*>()> open;
        std::function<void()> close;
    };
    const Window windows[] = {
        {"the NPC shop",
         [&] {
             // Replaces the fixture's small test layout, and must come before OpenWindow so that
             // the window is laid out from the sample's scheme.
             ui.WriteScheme<KUiShop>(scheme(KUiShop::kSchemeFile));
             std::vector<KUiShopGoods*> cells;
             if (KUiShop* shop = KUiShop::OpenWindow())
                 for (KUiShopGoods& cell : shop->m_Goods.m_Cells) cells.push_back(&cell);
             return cells;
         },
         [] { KUiShop::CloseWindow(true); }},
        {"the mall",
         [&] {
             ui.WriteScheme<KUiMarket>(scheme(KUiMarket::kSchemeFile));
             std::vector<KUiShopGoods*> cells;
             if (KUiMarket* mall = KUiMarket::OpenWindow())
                 for (KUiMarketGoods& cell : mall->m_Cells) cells.push_back(&cell);
             return cells;
         },
         [] { KUiMarket::CloseWindow(true); }},
    };
    for (const Window& window : windows) {
        for (const SamplePicture& picture : pictures) {
            SCOPED_TRACE(std::string(window.name) + ", " + picture.name + " " + std::to_string(picture.w) + "x" +
                         std::to_string(picture.h));
            // The goods are the same for every picture. The picture itself is not given to them:
            // only its width and height are used, in PictureFaults, against the box in which the
            // goods was drawn.
            world.goods.clear();
            for (int i = 0; i < KUiNpcShop::kCells; ++i) {
                world.goods.push_back(Goods(500 + i, 0));
                world.prices[500 + i] = Price("Goods", 10);
            }
            const std::vector<KUiShopGoods*> cells = window.open();
            if (cells.empty()) {
                // A recorded failure instead of an ASSERT lets the remaining pictures and the
                // other window still be checked. The continue is needed because front() of an
                // empty list is undefined.
                ADD_FAILURE() << "the window does not open from the sample's scheme";
                continue;
            }
            // Climbs from a cell to the window without a parent, so that parts covers the whole
            // window and not just the cell's surroundings.
            KWndWindow* top = cells.front();
            while (top->GetParent()) top = top->GetParent();
            const std::vector<KWndWindow*> parts = ShownParts(top);

            // Cleared right before painting, so that IconOf finds only what this paint drew and
            // not an icon from the previous picture or window.
            world.icons.clear();
            ui.Paint();
            for (const KUiShopGoods* cell : cells) {
                // 11 is the object type of shop goods, the same number that leads the record of a
                // purchase.
                const auto* icon = world.IconOf(11, cell->GetGoods().nIndex);
                if (!icon) {
                    ADD_FAILURE() << "the goods " << cell->GetGoods().nIndex << " are not drawn";
                    continue;
                }
                const Area box{icon->x, icon->y, icon->w, icon->h};
                for (const std::string& fault :
                     PictureFaults(box, picture.w, picture.h, *cell, cell->m_ItemBox, parts))
                    ADD_FAILURE() << fault;
            }
            // Closed after every picture, so that the next round opens the window afresh with its
            // scheme and goods.
            window.close();
        }
    }
}

}  // namespace
