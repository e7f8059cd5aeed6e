// The item mall: shop tabs read from its scheme, twelve goods cells a page,
// the player's coin counts, coin exchange and the top-up web page; and the
// shopping cart in which the player sets a count and chooses which coin
// pays.  A tab asks the server to open the shop of that name; its goods then
// come as those of an NPC shop.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/CoreRecords.h"
#include "ui/KWndButton.h"
#include "ui/KWndEdit.h"
#include "ui/KWndImage.h"
#include "ui/KWndText.h"
#include "ui/widgets/KWndPageSet.h"
#include "windows/KUiWindowPattern.h"
#include "windows/shop/KUiShop.h"

// A goods cell of the mall: the NPC shop's cell with a buy button.  The buy
// button reports to the parent as a click on the box does.
class KUiMarketGoods : public KUiShopGoods {
public:
    void InitControls() override;
    void LoadScheme(IIniFile* ini) override;
    void Clear() override;
    bool SetGoods(const KUiGoodsRecord& goods) override;
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;

    KWndButton m_BtnBuy;
};

class KUiMarket : public KWndPageSet, public KUiSingleton<KUiMarket> {
public:
    UI_WINDOW_MEMBERS(KUiMarket, "Market.ini", 2);
    static const KUiOperationTable kOperations;
    static constexpr int kCells = 12;
    static constexpr int kMaxShops = 32;
    static constexpr int kShopNameSize = 16;

    KUiMarket() {
        for (KUiMarketGoods& cell : m_Cells) cell.InitControls();
    }

    // Null while any UI mode is in force.
    static KUiMarket* OpenWindow();
    static void CloseWindow(bool destroy);

    void UpdateData() override;
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    void Pulse() override;
    void OnSchemeLoaded(IIniFile& ini);

    void ShowPage(int page);
    void SelectShop(int index);
    // Opens the configured top-up page (https only) in the desktop's browser.
    void OpenWebSite();

    int GetPage() const { return m_nPage; }
    int GetPageCount() const { return m_nPageCount; }
    int GetShopCount() const { return static_cast<int>(m_ShopNames.size()); }
    int GetCurrentShop() const { return m_nCurrentShop; }
    KWndButton* GetShopTab(int i) { return i >= 0 && i < GetShopCount() ? m_ShopTabs[static_cast<size_t>(i)].get() : nullptr; }

    KWndText32 m_TxtCoin, m_TxtBindCoin;
    KWndEdit32 m_EdtSearch;
    KWndButton m_BtnSearch, m_BtnCDKey, m_BtnExchangeCoin, m_BtnFirst, m_BtnLast;
    KUiMarketGoods m_Cells[kCells];
    KWndButton m_BtnClose, m_BtnPrePaid, m_BtnPrev, m_BtnNext;
    KWndText32 m_TxtPageIndex;

private:
    void OnClick(KWndWindow* sender);
    void Buy(const KUiObjectDesc* goods);

    std::vector<std::unique_ptr<KWndButton>> m_ShopTabs;
    std::vector<std::string> m_ShopNames;
    std::vector<KUiGoodsRecord> m_Goods;
    std::string m_WebSite;
    int m_nModeId = 0;
    int m_nCurrentShop = 0;
    int m_nCoins = 0, m_nBindCoins = 0;
    int m_nPage = 0, m_nPageCount = 0;
};

class KUiShoppingCart : public KWndImage, public KUiSingleton<KUiShoppingCart> {
public:
    UI_WINDOW_MEMBERS(KUiShoppingCart, "ShoppingCart.ini", 2);

    static KUiShoppingCart* OpenWindow(const KUiObjectDesc* goods, const KUiPriceInfo* info);
    static int OpenWith(const KUiObjectDesc* goods, const KUiPriceInfo* info) {
        return OpenWindow(goods, info) ? 1 : 0;
    }
    static void CloseWindow(bool destroy);

    void UpdateData() override;
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    void Show() override;
    void Pulse() override;
    void OnSchemeLoaded(IIniFile& ini);

    int GetCountLimit() const { return m_nLimit; }

    KWndText32 m_TxtItemName, m_TxtCost;
    KWndEdit32 m_EditCount;
    KWndButton m_BtnInc, m_BtnDec, m_BtnConfirm, m_BtnCancel, m_BtnClose;
    KWndText32 m_TxtBindCost;
    KWndButton m_BtnCurrency, m_BtnBindCoin;

private:
    void RefreshCounts();
    void Step(int delta);
    void OnInc() { Step(1); }
    void OnDec() { Step(-1); }
    void OnTyped();
    void OnCurrency();
    void OnBindCoin();
    void OnBuy();
    void OnCancel() { CloseWindow(false); }
    // After a count change: the cost and whether it can be paid.
    void ShowCost();
    int Count() const;

    KUiObjectDesc m_Goods{};
    KUiPriceInfo m_Info{};
    int m_nCoins = 0, m_nBindCoins = 0;
    int m_nLimit = 1;
    uint32_t m_CostColor = 0, m_CantPayColor = 0;
    bool m_bSyncing = false;
};
