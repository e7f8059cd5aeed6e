// The item window: the bag grid with its second page (the extension bag,
// whose rows open one by one), the equipment page with its seventeen cells,
// the money, bound-money and weight lines and a row of buttons.  Items are
// picked up onto the cursor and put down, used, linked into chat, split,
// sold, repaired, priced or moved quickly into another window as the UI
// modes in force say.  The world library owns the items and the hand: the
// window only sends requests and redraws from the world library's lists and
// container events.
#pragma once

#include <cstdint>

#include "ui/KWndButton.h"
#include "ui/KWndImage.h"
#include "ui/KWndText.h"
#include "ui/widgets/KWndObjectBox.h"
#include "ui/widgets/KWndPageSet.h"
#include "ui/widgets/KWndProgress.h"
#include "windows/KUiWindowPattern.h"
#include "windows/items/KUiObjectPlaces.h"

// One cell of the equipment page: an object box of items (place 4) with the
// decoration images of its item, laid out from the part's section and its
// "<part>_Enhance1..2" and "<part>_Base1..3" sections.
class KUiEquipItemBox : public KWndImage {
public:
    KUiEquipItemBox();
    void SetPart(int part);
    int GetPart() const { return m_nPart; }

    int Init(IIniFile* ini, const char* section) override;
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;

    // Shows the item (null: empties the cell).
    void ShowItem(const KUiObjectDesc* item);
    void EnablePickup(bool enable) { m_Box.EnablePickup(enable); }

    KWndObjectBox m_Box;
    KWndImage m_Enhance[2];
    KWndImage m_Base[3];

private:
    void OnPick(WPARAM uParam, LPARAM nParam);
    void OnLockedClick();
    int m_nPart = 0;
};

// The equipment page: the figure, the cells, the companion and a close
// button.
class KUiEquip : public KWndPage {
public:
    void UpdateData() override;
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;

    KWndImage m_Shadow;
    KUiEquipItemBox m_Cells[kEquipPartCount];
    KWndImage m_PetBg;
    KWndObjectBox m_PetBox;
    KWndButton m_BtnClose;
    // The item window's equipment button, unchecked when the page closes.
    KWndButton* m_pToggle = nullptr;
};

// The class-script buttons of the bag (shop, storage box, weight exchange).
class KUiPersonalBag : public KWndWindow {
public:
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;

    KWndButton m_BtnOpenShop, m_BtnOpenStoreBox, m_BtnExchangeWeight;
};

class KUiItem : public KWndShowAnimate, public KUiSingleton<KUiItem> {
public:
    UI_WINDOW_MEMBERS(KUiItem, "Item.ini", 1);
    static const KUiOperationTable kOperations;
    static constexpr int kExtRows = 7;

    KUiItem();
    ~KUiItem() override;

    static KUiItem* OpenWindow();
    static void CloseWindow(bool destroy);

    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    void Pulse() override;
    void UpdateData() override { UpdateMoney(); }
    void OnSchemeLoaded(IIniFile& ini);

    // Refresh: money lines, both grids and the equipment page.
    void UpdateMoney();
    // Container events of places 5 and 7 (a null record refreshes all).
    void UpdateBagRoom(const KUiObjectDesc* record, bool added);
    // Container events of place 4.
    void UpdateEquipRoom(const KUiObjectDesc* record, bool added);
    // The extension bag has n rows open.
    void SetExtBagRows(int n);
    void ShowMessage(const char* text);
    // Item-action kinds 1..3 begin their UI mode; every kind locks picking up.
    void SetItemActionMode(int kind);
    // Items of the bag grids and the equipment cells can (not) be picked up.
    void LockPickup(bool locked);
    // Moves a bag item without the cursor: 1 storage, 2 equipment, 3 trade,
    // 4 give, 5 combine; 0 when nothing was asked.
    int QuickMove(const KUiObjectDesc& record, int target);
    // A bag item that the forge, the give box or the trade took leaves its
    // bag grid at once (the world keeps it in its room).
    void LeaveBag(const KUiObjectDesc& record);
    // Offers to split a stack (Shift+click); false when it cannot be split.
    bool OpenSplit(const KUiObjectDesc& record);

    int GetPage() const { return m_nPage; }
    bool IsSorting() const { return m_bSorting; }
    bool IsEquipShown() const { return m_bEquipWanted; }

    KWndButton m_BtnPage[2];
    KWndObjectMatrix m_ExtItemBox;
    KWndShadow m_RowShadow[kExtRows];
    KWndButton m_RowBtn[kExtRows];
    KUiPersonalBag m_Personal;
    KWndButton m_BtnEquip;
    KWndObjectMatrix m_ItemBox;
    KWndText80 m_Money, m_BindMoney, m_Weight;
    KWndButton m_BtnDiscardLock;
    KWndButton m_BtnMarkPrice;
    KWndButton m_BtnClearStore;
    KWndButton m_BtnClose;
    KUiEquip m_Equip;

private:
    KWndObjectMatrix* GridOf(KWndWindow* window);
    int PlaceOf(const KWndObjectMatrix* grid) const { return grid == &m_ExtItemBox ? UOP_EXT_BAG : UOP_BAG; }
    void OnGridPick(WPARAM uParam, LPARAM nParam);
    void OnGridRightClick(WPARAM uParam, LPARAM nParam);
    void OnLockedClick(WPARAM uParam, LPARAM nParam);
    void OnButton(WPARAM uParam, LPARAM nParam);
    void SelectPage(int page);
    void ShowRows(int from);
    void StartSort();
    void OnSorted();
    void UpdateMoneyTexts();
    void ShowEquipPage(bool show);

    int64_t m_nMoney = -1, m_nBindMoney = -1;
    int m_nWeight[2] = {-1, -1};
    unsigned m_nFrame = 0;
    int m_nPage = 0;
    bool m_bEquipWanted = true;
    int m_nModeId = 0;
    bool m_bSorting = false;
    int m_nRowOver = -1;
    int m_nRowClicked = -1;
};
