// The NPC shop: a page of the merchant's goods (fourteen cells a page, with
// the repair buttons) and the buy-back page of items the player sold.  The
// shop runs the shop UI mode while open; buying, buying back and repairs go
// through the purchase confirmation box.  The goods cell is also the base of
// the item mall's cells.
#pragma once

#include <cstdint>
#include <vector>

#include "core/CoreRecords.h"
#include "ui/KWndButton.h"
#include "ui/KWndImage.h"
#include "ui/KWndText.h"
#include "ui/widgets/KWndObjectBox.h"
#include "ui/widgets/KWndPageSet.h"
#include "windows/KUiWindowPattern.h"

// A goods record as the shop-goods query gives it (7 ints): kind 11, goods
// id, x, y, width 1, height 1, page.
using KUiGoodsRecord = KUiObjectDesc;

// Reads the open shop's goods (ordered by page); empty when there are none.
std::vector<KUiGoodsRecord> UiQueryShopGoods();

// One goods cell: the goods' box, name and price.  Clicks on the box go to
// the parent as WND_NOTIFY_OBJ_PICKUP with the cell's goods record (place
// 17) and the cell.
class KUiShopGoods : public KWndImage {
public:
    virtual void InitControls();
    // The children from the shared sections, positioned inside the cell.
    virtual void LoadScheme(IIniFile* ini);
    virtual void Clear();
    // False (the cell left cleared) when the world library gives no price.
    virtual bool SetGoods(const KUiGoodsRecord& goods);
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;

    bool HasGoods() const { return m_Goods.nKind != 0; }
    const KUiObjectDesc& GetGoods() const { return m_Goods; }

    KWndObjectBox m_ItemBox;
    KWndText32 m_Name, m_PriceText;

protected:
    KUiObjectDesc m_Goods{};
};

class KUiNpcShop : public KWndPage {
public:
    static constexpr int kCells = 14;

    void Initialize();
    void UpdateData() override;
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    void ShowPage(int page);
    void Clear();

    int GetPage() const { return m_nPage; }
    int GetPageCount() const { return m_nPageCount; }

    KUiShopGoods m_Cells[kCells];
    KWndButton m_RepairBtn, m_RepairAllBtn, m_LeftBtn, m_RightBtn;
    KWndText32 m_PageIndex;

private:
    void BuyGoods(const KUiObjectDesc* goods);
    void OnClick(KWndWindow* sender, LPARAM checked);

    std::vector<KUiGoodsRecord> m_Goods;
    int m_nPageCount = 0;
    int m_nPage = 0;
};

class KUiBuySelfShop : public KWndPage {
public:
    void Initialize();
    void UpdateData() override;
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    // A null record refreshes the whole page.
    void UpdateRoom(const KUiObjectDesc* record, bool added);

    KWndObjectMatrix m_ItemBox;
};

class KUiShop : public KWndPageSet, public KUiSingleton<KUiShop> {
public:
    UI_WINDOW_MEMBERS(KUiShop, "NpcShop.ini", 1);
    static const KUiOperationTable kOperations;

    KUiShop();
    // Null while any UI mode is in force.
    static KUiShop* OpenWindow();
    static void CloseWindow(bool destroy);

    void UpdateData() override;
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    void OnSchemeLoaded(IIniFile& ini);

    // Changes the shop's UI mode (2 shop, 0x10 repair).
    void SetMode(uint32_t mode);
    int SwitchPage(int page);
    int GetPage() const { return m_nCurrent; }

    KUiNpcShop m_Goods;
    KWndButton m_ShopBtn;
    KUiBuySelfShop m_BuySelf;
    KWndButton m_BuySelfBtn, m_CloseBtn;

private:
    void OnShopTab();
    void OnBuySelfTab();
    void OnClose() { CloseWindow(false); }
    void LeaveRepairMode();

    int m_nCurrent = 0;
    int m_nModeId = 0;
};
