// The item mall and its cart: cells laid out in rows of three, paging, shop
// tabs that ask for a shop by a plain name, the coin counts, a cart bought
// with either coin (the request byte for byte), carts that cannot pay or
// whose unit price is 0, and the top-up page opened only at an https
// address.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/Backend.h"
#include "platform/Desktop.h"
#include "platform/MessageBox.h"
#include "services/KUiContext.h"
#include "support/shop_world_shell.h"
#include "support/ui_harness.h"
#include "windows/dialogs/KUiMsgBox.h"
#include "windows/shop/KUiMarket.h"

namespace {

// Drives the mall and its cart through simulated clicks and key messages, and compares window
// state and recorded requests with worked values. The two scheme texts give the layout, while the
// fixture's world shell holds the goods, prices and coins and records what the windows send. A
// scheme must be written before its window opens, and buttons must be named after it opens, since
// clicks find them by name. Recorded requests add up within one test, so the later counts include
// the earlier purchases.
std::string MarketScheme(const std::string& shops, const std::string& url) {
    // The shops text needs its own closing newline, because the [Goods] header follows it
    // directly; without one the header would run into the last shop line.
    std::string s =
        "[Main]\nLeft=0\nTop=0\nWidth=500\nHeight=400\nPrePaidUrl=" + url + "\n" +
        "[ShopName]\n" + shops +
        "[Goods]\nLeft=10\nTop=60\nWidth=100\nHeight=60\nStart=10,60\nDiff=5,5\n"
        "[Goods_ItemBox]\nLeft=0\nTop=0\nWidth=40\nHeight=40\n"
        "[Goods_Name]\nLeft=0\nTop=40\nWidth=100\nHeight=10\n"
        "[Goods_Price]\nLeft=0\nTop=50\nWidth=100\nHeight=10\n"
        "[Goods_BtnBuy]\nLeft=50\nTop=0\nWidth=40\nHeight=20\n"
        "[TxtCoin]\nLeft=10\nTop=370\nWidth=80\nHeight=14\n"
        "[TxtBindCoin]\nLeft=100\nTop=370\nWidth=80\nHeight=14\n"
        "[BtnExchangeCoin]\nLeft=200\nTop=370\nWidth=40\nHeight=20\n"
        "[BtnFirst]\nLeft=250\nTop=340\nWidth=20\nHeight=20\n"
        "[BtnPrev]\nLeft=280\nTop=340\nWidth=20\nHeight=20\n"
        "[BtnNext]\nLeft=310\nTop=340\nWidth=20\nHeight=20\n"
        "[BtnLast]\nLeft=340\nTop=340\nWidth=20\nHeight=20\n"
        "[TxtPageIndex]\nLeft=370\nTop=340\nWidth=40\nHeight=14\n"
        "[BtnPrePaid]\nLeft=420\nTop=370\nWidth=60\nHeight=20\n"
        "[BtnClose]\nLeft=470\nTop=5\nWidth=20\nHeight=20\n";
    // The tabs stand 70 apart, at Left 10, 80 and 150. All three sections are written even when
    // the shops text says Count=0; the number of tabs follows that count, not these sections.
    for (int i = 0; i < 3; ++i)
        s += "[PageBtn_" + std::to_string(i) + "]\nLeft=" + std::to_string(10 + 70 * i) +
             "\nTop=30\nWidth=60\nHeight=20\nCheckBox=1\n";
    return s;
}

// Color and CantBuyColor are the white and red that the cost text is later checked against, so
// changing them here means changing kWhite and kRed too.
constexpr const char* kCartScheme =
    "[Main]\nWidth=220\nHeight=150\n"
    "[TxtItemName]\nLeft=10\nTop=10\nWidth=200\nHeight=14\n"
    "[TxtCost]\nLeft=10\nTop=30\nWidth=90\nHeight=14\nColor=255,255,255\nCantBuyColor=255,0,0\n"
    "[TxtBindCost]\nLeft=110\nTop=30\nWidth=90\nHeight=14\n"
    "[EditCount]\nLeft=60\nTop=50\nWidth=60\nHeight=16\n"
    "[BtnInc]\nLeft=130\nTop=50\nWidth=20\nHeight=16\n"
    "[BtnDec]\nLeft=30\nTop=50\nWidth=20\nHeight=16\n"
    "[BtnCurrency]\nLeft=10\nTop=80\nWidth=60\nHeight=20\nCheckBox=1\n"
    "[BtnBindCoin]\nLeft=110\nTop=80\nWidth=60\nHeight=20\nCheckBox=1\n"
    "[BtnConfirm]\nLeft=10\nTop=120\nWidth=60\nHeight=20\n"
    "[BtnCancel]\nLeft=110\nTop=120\nWidth=60\nHeight=20\n"
    "[BtnClose]\nLeft=200\nTop=0\nWidth=20\nHeight=20\n";

constexpr uint32_t kWhite = 0xFFFFFF, kRed = 0xFF0000;
// The third name holds a semicolon and brackets, so it is the one that must not reach the server
// as a shop name.
const char kShops[] = "Count=3\nShop0=Hot\nShop1=Weapons\nShop2=x;Quit()\n";
const char kUrl[] = "https://pay.example.test/topup";

std::string Text(const KWndText& t) { return t.GetTextPtr() ? t.GetTextPtr() : ""; }

// Gives each test thirteen goods, 300 to 312, all on page 0 at positions 0 to 12, one more than
// the twelve cells. Each costs 20 and is called Mall0 to Mall12, so the index, the position and
// the name of a good can be worked out from one another.
struct MarketTest : ::testing::Test {
    MarketTest() {
        UiRegisterListedWindows();
        // The mode mask belongs to the application, not to the fixture. A mode left by an earlier
        // test would spoil the exact comparison with 0x800.
        App().UiContext().ResetModes();
        ui.WriteScheme<KUiMarket>(MarketScheme(kShops, kUrl));
        ui.WriteScheme<KUiShoppingCart>(kCartScheme);
        for (int i = 0; i < 13; ++i) {
            world.goods.push_back(Goods(300 + i, 0, i, 0));
            world.prices[300 + i] = Price(("Mall" + std::to_string(i)).c_str(), 20, 1, "", 1);
        }
    }
    ~MarketTest() override {
        // The windows close here, in the destructor's body, while ui and world still exist; the
        // members are destroyed only after it.
        KUiShoppingCart::CloseWindow(true);
        KUiMarket::CloseWindow(true);
        App().UiContext().ResetModes();
    }
    KUiMarket* Open() {
        KUiMarket* mall = ui.Open<KUiMarket>();
        if (!mall) return nullptr;
        // Every cell is laid out from the same Goods_BtnBuy section, so each button gets a name
        // with its cell number, such as Buy4, for a click to tell them apart.
        for (int i = 0; i < KUiMarket::kCells; ++i)
            ui.Name(&mall->m_Cells[i].m_BtnBuy, "Buy" + std::to_string(i));
        for (int i = 0; i < mall->GetShopCount(); ++i) ui.Name(mall->GetShopTab(i), "Tab" + std::to_string(i));
        return mall;
    }
    // Looks the cart up again after each click on a buy button and names its controls for the
    // clicks that follow. Gives null when no cart is visible, which the tests use as the sign that
    // none opened.
    KUiShoppingCart* Cart() {
        KUiShoppingCart* cart = KUiShoppingCart::GetIfVisible();
        if (cart) ui.NameControls(*cart);
        return cart;
    }

    UiHarness ui;
    ShopWorldShell world;
};

TEST_F(MarketTest, TwelveCellsInRowsOfThreeShowPageZeroAndTheCoinCounts) {
    KUiMarket* mall = Open();
    ASSERT_NE(mall, nullptr);
    EXPECT_EQ(App().UiContext().GetModeMask(), 0x800u);
    struct Case {
        int cell, x, y;
    };
    // A cell is 100 x 60 with gaps of 5, starting at (10, 60). Cell 11 is row 3, column 2: x = 10
    // + 2 * 105 = 220, y = 60 + 3 * 65 = 255.
    for (const Case& c : {Case{0, 10, 60}, Case{1, 115, 60}, Case{2, 220, 60}, Case{3, 10, 125}, Case{11, 220, 255}}) {
        int x = 0, y = 0;
        mall->m_Cells[c.cell].GetPosition(&x, &y);
        EXPECT_EQ(x, c.x) << c.cell;
        EXPECT_EQ(y, c.y) << c.cell;
    }
    for (int i = 0; i < KUiMarket::kCells; ++i) {
        EXPECT_EQ(mall->m_Cells[i].GetGoods().nIndex, 300 + i);
        EXPECT_FALSE(mall->m_Cells[i].m_BtnBuy.IsDisabled());
    }
    EXPECT_EQ(Text(mall->m_TxtPageIndex), "1/1");
    EXPECT_TRUE(mall->m_BtnPrev.IsDisabled());
    EXPECT_TRUE(mall->m_BtnLast.IsDisabled());
    EXPECT_TRUE(mall->GetShopTab(0)->IsButtonChecked());

    world.coins = 75;
    world.bindCoins = 4;
    // One frame is enough for the new coin counts to show; no update call is made for them.
    ui.FrameWalk();
    EXPECT_EQ(Text(mall->m_TxtCoin), "75");
    EXPECT_EQ(Text(mall->m_TxtBindCoin), "4");

    // Two pages: next, last, first.
    world.goods = {Goods(300, 0), Goods(301, 1), Goods(302, 2)};
    // The second number given to Goods is the page here, so the three goods fill three pages with
    // one good each. The open mall is told to read the changed list before the paging starts.
    UiWindowCall(UIOP(KUiMarket, UpdateData));
    ui.Click("BtnNext");
    EXPECT_EQ(mall->GetPage(), 1);
    ui.Click("BtnLast");
    // Page 2 holds good 302 alone, so it takes cell 0 and cell 1 is hidden. The page text counts
    // from one, hence 3/3 while GetPage counts from zero.
    EXPECT_EQ(mall->m_Cells[0].GetGoods().nIndex, 302);
    EXPECT_FALSE(mall->m_Cells[1].IsVisible());
    EXPECT_EQ(Text(mall->m_TxtPageIndex), "3/3");
    ui.Click("BtnFirst");
    EXPECT_EQ(mall->GetPage(), 0);

    ui.Click("BtnExchangeCoin");
    // The list holds this one id, so opening the mall, updating it and turning pages recorded no
    // request of their own.
    EXPECT_EQ(world.SentIds(), (std::vector<int>{ACT_EXCHANGE_COIN}));
}

TEST_F(MarketTest, TabsAskForTheirShopByNameAndOnlyPlainNamesAreSent) {
    KUiMarket* mall = Open();
    ASSERT_NE(mall, nullptr);
    ASSERT_EQ(mall->GetShopCount(), 3);
    ui.Click("Tab1");
    auto asked = world.SentOf(ACT_OPEN_SHOP);
    ASSERT_EQ(asked.size(), 1u);
    // The name travels as text with its closing zero byte.
    EXPECT_EQ(asked[0].a, Bytes({'W', 'e', 'a', 'p', 'o', 'n', 's', 0}));
    EXPECT_EQ(mall->GetCurrentShop(), 1);
    EXPECT_TRUE(mall->GetShopTab(1)->IsButtonChecked());
    EXPECT_FALSE(mall->GetShopTab(0)->IsButtonChecked());

    ui.Click("Tab1");  // the checked tab stays checked and asks nothing
    EXPECT_TRUE(mall->GetShopTab(1)->IsButtonChecked());
    EXPECT_EQ(world.SentOf(ACT_OPEN_SHOP).size(), 1u);

    ui.Click("Tab2");  // not a plain name: never sent
    EXPECT_EQ(world.SentOf(ACT_OPEN_SHOP).size(), 1u);
    // The tab is still selected although its request was held back.
    EXPECT_EQ(mall->GetCurrentShop(), 2);

    // No tabs at all: the goods still show.
    KUiMarket::CloseWindow(true);
    // The mall is closed before the scheme is rewritten, so that the next opening reads the new
    // text.
    ui.WriteScheme<KUiMarket>(MarketScheme("Count=0\n", kUrl));
    mall = Open();
    ASSERT_NE(mall, nullptr);
    EXPECT_EQ(mall->GetShopCount(), 0);
    EXPECT_EQ(mall->m_Cells[0].GetGoods().nIndex, 300);
}

TEST_F(MarketTest, ACartIsBoughtWithTheChosenCoin) {
    world.coins = 100;
    world.bindCoins = 70;
    ASSERT_NE(Open(), nullptr);
    ui.Click("Buy4");
    KUiShoppingCart* cart = Cart();
    ASSERT_NE(cart, nullptr);
    EXPECT_EQ(Text(cart->m_TxtItemName), "Mall4");
    // Both coins pay: the bound coin is chosen and limits the count.
    EXPECT_TRUE(cart->m_BtnBindCoin.IsButtonChecked());
    EXPECT_FALSE(cart->m_BtnCurrency.IsButtonChecked());
    // At 20 each, 70 bound coins pay for 3 and the 100 ordinary coins would pay for 5, so a limit
    // of 3 shows which coin is counted. The five clicks below then stop at 3, costing 60.
    EXPECT_EQ(cart->GetCountLimit(), 3);
    for (int i = 0; i < 5; ++i) ui.Click("BtnInc");
    EXPECT_STREQ(cart->m_EditCount.GetTextBuffer(), "3");
    EXPECT_EQ(Text(cart->m_TxtCost), "60");
    ui.Click("BtnConfirm");
    auto bought = world.SentOf(ACT_SHOP_BUY_GOODS);
    ASSERT_EQ(bought.size(), 1u);
    // The second and third numbers are the good and its position, 304 at 4. The other block holds
    // the count and then the coin: 1 for the bound coin, 0 for the ordinary one.
    EXPECT_EQ(bought[0].a, IntBytes({11, 304, 4, 0, 1, 1, 17}));
    EXPECT_EQ(bought[0].b, IntBytes({3, 1}));
    EXPECT_EQ(KUiShoppingCart::GetIfVisible(), nullptr);

    // Paid with the ordinary coin; a refused purchase keeps the cart.
    world.answer = 0;
    ui.Click("Buy0");
    cart = Cart();
    ASSERT_NE(cart, nullptr);
    // The two coin buttons exclude each other: checking one clears the other.
    ui.Click("BtnCurrency");
    EXPECT_TRUE(cart->m_BtnCurrency.IsButtonChecked());
    EXPECT_FALSE(cart->m_BtnBindCoin.IsButtonChecked());
    ui.Click("BtnInc");
    // Enter confirms as the button does. The count starts at 1 and was raised once, so 2 is sent.
    cart->WndProc(WND_MSG_ENTER, 0, 0);
    EXPECT_NE(KUiShoppingCart::GetIfVisible(), nullptr);
    bought = world.SentOf(ACT_SHOP_BUY_GOODS);
    ASSERT_EQ(bought.size(), 2u);
    EXPECT_EQ(bought[1].a, IntBytes({11, 300, 0, 0, 1, 1, 17}));
    EXPECT_EQ(bought[1].b, IntBytes({2, 0}));
    ui.Click("BtnCancel");
    EXPECT_EQ(KUiShoppingCart::GetIfVisible(), nullptr);
}

TEST_F(MarketTest, ACartThatCannotPayOrCostsNothing) {
    world.coins = 5;
    world.bindCoins = 0;
    ASSERT_NE(Open(), nullptr);
    ui.Click("Buy0");
    KUiShoppingCart* cart = Cart();
    ASSERT_NE(cart, nullptr);
    EXPECT_TRUE(cart->m_BtnConfirm.IsDisabled());
    EXPECT_EQ(cart->m_TxtCost.GetTextColor(), kRed);
    // A unit costs 20 and neither coin reaches that. Enter must respect the disabled confirm
    // button: nothing is sent and the cart stays open.
    cart->WndProc(WND_MSG_ENTER, 0, 0);
    EXPECT_TRUE(world.SentOf(ACT_SHOP_BUY_GOODS).empty());
    EXPECT_NE(KUiShoppingCart::GetIfVisible(), nullptr);
    cart->WndProc(WND_MSG_ESCAPE, 0, 0);
    EXPECT_EQ(KUiShoppingCart::GetIfVisible(), nullptr);

    // A unit price of 0: one unit at a time, no division.
    world.prices[301] = Price("Gift", 0, 1, "", 1);
    ui.Click("Buy1");
    cart = Cart();
    ASSERT_NE(cart, nullptr);
    EXPECT_EQ(cart->GetCountLimit(), 1);
    EXPECT_EQ(cart->m_TxtCost.GetTextColor(), kWhite);
    ui.Click("BtnInc");
    EXPECT_STREQ(cart->m_EditCount.GetTextBuffer(), "1");
    ui.Click("BtnConfirm");
    const auto bought = world.SentOf(ACT_SHOP_BUY_GOODS);
    ASSERT_EQ(bought.size(), 1u);
    EXPECT_EQ(bought[0].b, IntBytes({1, 1}));  // no bound coins pay for nothing too
}

TEST_F(MarketTest, TheTopUpPageOpensOnlyAtAnHttpsAddress) {
    const plat::Backend saved = plat::CurrentBackend();
    plat::SetBackend(plat::Backend::Null);
    // Empties the list of opened addresses first, so that one left by an earlier test is not
    // counted here.
    plat::null::TakeOpenedUrls();
    for (const std::string& url : {std::string(kUrl), std::string("http://pay.example.test/"),
                                  std::string("https://pay.example.test/a b"), std::string("file:///etc/passwd")}) {
        KUiMarket::CloseWindow(true);
        ui.WriteScheme<KUiMarket>(MarketScheme(kShops, url));
        ASSERT_NE(Open(), nullptr);
        ui.Click("BtnPrePaid");
        const auto opened = plat::null::TakeOpenedUrls();
        // The other three fail for different reasons: plain http, a space inside an https address,
        // and a file address.
        if (url == kUrl) EXPECT_EQ(opened, std::vector<std::string>{url});
        else EXPECT_TRUE(opened.empty()) << url;
    }
    // Without a browser the game's own box says so (the system's would hold
    // the main loop).
    ui.WriteFile("\\ui\\001a\\Information.ini",
                 "[Main]\nWidth=300\nHeight=120\n[Info]\nWidth=280\nHeight=60\n[FirstBtn]\nTop=90\nWidth=60\n"
                 "Height=20\n[SecondBtn]\nTop=90\nWidth=60\nHeight=20\n[ThirdBtn]\nTop=90\nWidth=60\nHeight=20\n");
    KUiMarket::CloseWindow(true);
    ui.WriteScheme<KUiMarket>(MarketScheme(kShops, kUrl));
    ASSERT_NE(Open(), nullptr);
    const char* oldPath = std::getenv("PATH");
    // The value is copied because setenv may invalidate the pointer that getenv returned.
    const std::string savedPath = oldPath ? oldPath : "";
    // With no usable folder in PATH the real backend finds no browser to start, which brings up
    // the game's box. The real backend is active for this one click only.
    setenv("PATH", "/nonexistent-vy-path", 1);
    plat::SetBackend(plat::Backend::Real);
    ui.Click("BtnPrePaid");
    plat::SetBackend(plat::Backend::Null);
    setenv("PATH", savedPath.c_str(), 1);
    KUiInformation* box = KUiInformation::GetIfVisible();
    ASSERT_NE(box, nullptr);
    EXPECT_STREQ(box->GetText(), "Khong tim thay trinh duyet web");
    EXPECT_TRUE(plat::null::TakeMessageBoxes().empty());
    box->Close();
    plat::SetBackend(saved);
}

}  // namespace
