/*
 * Runs the NPC shop window with its two pages, the goods on sale and the items to buy back, and
 * supplies the goods query that the mall uses too. A click on an item goes from its box up to the
 * page, which asks for the price and opens the trade confirmation; the purchase itself is left to
 * that window. Opening the shop enters the shop mode and locks item pickup, and closing releases
 * both. Repair is a mode and not a page, so Escape leaves it first and closes the shop on the next
 * press.
 */
#include "windows/shop/KUiShop.h"

#include <algorithm>

#include "engine/KIniFile.h"
#include "services/KUiContext.h"
#include "services/UiObjectCells.h"
#include "ui/KWndRoot.h"
#include "windows/items/KUiItem.h"
#include "windows/items/KUiObjectPlaces.h"
#include "windows/shop/KUiShopShared.h"
#include "windows/shop/KUiTradeConfirm.h"
#include "windows/status/KUiControlArrays.h"

using namespace shopwin;

namespace {

// Most goods one shop lists; a larger count from the world library is cut
// to it.
constexpr int kMaxGoods = 1024;

// Entry i is the scheme section of m_Cells[i]. The list must grow with kCells, since an entry left
// out would be a null name.
const char* const kCellSections[KUiNpcShop::kCells] = {
    "NpcShop_ItemBox_0", "NpcShop_ItemBox_1",  "NpcShop_ItemBox_2",  "NpcShop_ItemBox_3",  "NpcShop_ItemBox_4",
    "NpcShop_ItemBox_5", "NpcShop_ItemBox_6",  "NpcShop_ItemBox_7",  "NpcShop_ItemBox_8",  "NpcShop_ItemBox_9",
    "NpcShop_ItemBox_10", "NpcShop_ItemBox_11", "NpcShop_ItemBox_12", "NpcShop_ItemBox_13"};

}  // namespace

// Asks the core twice, first without a buffer for the count and then for the records. The second
// answer is limited to 0..n, so the list never ends up longer than the buffer that was offered. An
// empty result means there is nothing to show.
std::vector<KUiGoodsRecord> UiQueryShopGoods() {
    std::vector<KUiGoodsRecord> goods;
    const int n = std::min(CoreQuery::ShopGoods(App().Core(), nullptr, 0), kMaxGoods);
    if (n <= 0) return goods;
    goods.resize(static_cast<size_t>(n));
    const int got = std::clamp(CoreQuery::ShopGoods(App().Core(), goods.data(), n), 0, n);
    goods.resize(static_cast<size_t>(got));
    // Pages come in order; a page out of order or below 0 is not shown.
    int last = 0;
    // Pages 0, 0, 2, 1, 3 come out as 0, 0, 2, 3. Both shops rely on this order when they take the
    // page count from the last record. The lambda keeps its state in a variable outside itself, so
    // a copy of the predicate still sees it.
    std::erase_if(goods, [&](const KUiGoodsRecord& g) {
        if (g.nPlace < last || g.nPlace >= kMaxGoods) return true;
        last = g.nPlace;
        return false;
    });
    return goods;
}

// --- goods cell -------------------------------------------------------------------------------

void KUiShopGoods::InitControls() {
    AppendChild(&m_ItemBox);
    AppendChild(&m_Name);
    AppendChild(&m_PriceText);
    m_ItemBox.SetContainerId(UOP_SHOP_GOODS);
    m_ItemBox.EnablePickup(false);
}

void KUiShopGoods::LoadScheme(IIniFile* ini) {
    if (!ini) return;
    m_ItemBox.Init(ini, "Goods_ItemBox");
    m_Name.Init(ini, "Goods_Name");
    m_PriceText.Init(ini, "Goods_Price");
    // Set again after Init, so that pickup stays off whatever the scheme says.
    m_ItemBox.EnablePickup(false);
}

void KUiShopGoods::Clear() {
    m_ItemBox.Clear();
    m_ItemBox.Hide();
    m_Name.SetText("");
    m_PriceText.SetText("");
    // This puts nKind back to 0, by which WndProc knows that the cell is empty.
    m_Goods = KUiObjectDesc{};
}

// The price is asked for before anything in the cell changes. If that fails the cell keeps its
// former content, so callers clear it first.
bool KUiShopGoods::SetGoods(const KUiGoodsRecord& goods) {
    KUiObjectDesc record = goods;
    // nPlace arrives as the page number within the shop and leaves as the container id used for
    // price queries. The goods kept in the cell therefore no longer know their page.
    record.nPlace = UOP_SHOP_GOODS;
    KUiPriceInfo info{};
    if (!AskPrice(&CoreQuery::ItemPriceInfo, record, info)) return false;
    m_Goods = record;
    m_Name.SetText(info.szName);
    m_PriceText.SetMoneyText(info.nPrice, info.szCurrency);
    m_ItemBox.SetObject(record.nKind, record.nIndex, record.nWidth, record.nHeight);
    m_ItemBox.Show();
    return true;
}

int KUiShopGoods::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    if (uMsg == WND_NOTIFY_OBJ_PICKUP && WndFromLParam(nParam) == &m_ItemBox) {
        const KWndObjectCell goods = UiCellOf(m_Goods);
        // The parent gets the goods with this cell as the sender. The same code serves the NPC
        // shop's page and the mall, each of which decides what to open.
        if (m_Goods.nKind) WndSendObjPickup(m_pParentWnd, &goods, this);
        return 0;
    }
    return KWndImage::WndProc(uMsg, uParam, nParam);
}

// --- goods page ---------------------------------------------------------------------------------

void KUiNpcShop::Initialize() {
    for (KUiShopGoods& cell : m_Cells) cell.InitControls();
}

void KUiNpcShop::Clear() {
    for (KUiShopGoods& cell : m_Cells) cell.Clear();
    m_nPageCount = 0;
    m_Goods.clear();
}

void KUiNpcShop::UpdateData() {
    // Cleared before the query, so that an empty answer also removes the old goods and the page
    // count.
    Clear();
    m_Goods = UiQueryShopGoods();
    if (m_Goods.empty()) return;
    m_nPageCount = m_Goods.back().nPlace + 1;
    ShowPage(0);
}

void KUiNpcShop::ShowPage(int page) {
    if (page < 0 || page >= m_nPageCount || m_Goods.empty()) return;
    // Cells that the new page does not fill, or whose goods have no price, must not keep goods of
    // the page before.
    for (KUiShopGoods& cell : m_Cells) cell.Clear();
    int next = 0;
    for (const KUiGoodsRecord& goods : m_Goods) {
        // Goods beyond the number of cells on one page are not shown.
        if (next >= kCells) break;
        if (goods.nPlace == page) m_Cells[next++].SetGoods(goods);
    }
    m_nPage = page;
    m_LeftBtn.Enable(page > 0 ? 1 : 0);
    m_RightBtn.Enable(page < m_nPageCount - 1 ? 1 : 0);
    // Pages count from 0 inside and from 1 on screen: page 0 of three reads 1/3, with the left
    // button disabled.
    m_PageIndex.SetFractionText(page + 1, m_nPageCount, '/');
}

void KUiNpcShop::BuyGoods(const KUiObjectDesc* goods) {
    if (!goods || !App().HasCore()) return;
    // Works on a copy, since the caller's record is const and nPlace has to name the goods
    // container for the price query.
    KUiObjectDesc record = *goods;
    record.nPlace = UOP_SHOP_GOODS;
    KUiPriceInfo info{};
    if (AskPrice(&CoreQuery::ItemPriceInfo, record, info)) KUiTradeConfirm::OpenWindow(&record, &info, KUiTradeConfirm::BUY, 1);
}

void KUiNpcShop::OnClick(KWndWindow* sender, LPARAM checked) {
    // While the player holds an object, none of the page's buttons does anything.
    if (UiGetHeldObject(nullptr)) return;
    KUiShop* shop = KUiShop::Existing();
    if (sender == &m_RepairBtn) {
        // The click's lParam tells whether the button is now checked, so the same button enters
        // and leaves the repair mode.
        if (shop) shop->SetMode(checked ? MODE_REPAIR : MODE_SHOP);
    } else if (sender == &m_RepairAllBtn) {
        KUiPriceInfo info{};
        if (CoreQuery::RepairAllCost(App().Core(), 0, &info)) {
            // The core fills these arrays, so they are terminated here before the confirmation
            // window reads them.
            info.szName[sizeof(info.szName) - 1] = 0;
            info.szCurrency[sizeof(info.szCurrency) - 1] = 0;
            // No single item is concerned, hence the null record; the price stands for the whole
            // repair.
            KUiTradeConfirm::OpenWindow(nullptr, &info, KUiTradeConfirm::REPAIR_ALL, 1);
        }
    } else if (sender == &m_LeftBtn) {
        ShowPage(m_nPage - 1);
    } else if (sender == &m_RightBtn) {
        ShowPage(m_nPage + 1);
    }
}

int KUiNpcShop::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    if (uMsg == WND_NOTIFY_OBJ_PICKUP) {
        KUiObjectDesc goods{};
        BuyGoods(UiNotifiedObject(uParam, &goods) ? &goods : nullptr);
        return 0;
    }
    if (uMsg == WND_NOTIFY_CLICK) {
        KWndWindow* sender = WndFromParam(uParam);
        // Clicks from other controls are left to the base class, so a new button on this page must
        // be added both here and in OnClick.
        if (sender == &m_RepairBtn || sender == &m_RepairAllBtn || sender == &m_LeftBtn || sender == &m_RightBtn) {
            OnClick(sender, nParam);
            return 0;
        }
    }
    return KWndPage::WndProc(uMsg, uParam, nParam);
}

// --- buy-back page ------------------------------------------------------------------------------

void KUiBuySelfShop::Initialize() {
    m_ItemBox.SetContainerId(UOP_BUY_BACK);
    m_ItemBox.EnablePickup(false);
    m_ItemBox.EnableDrop(false);
}

void KUiBuySelfShop::UpdateData() { UiFillGridFromRoom(m_ItemBox, LST_ROOM_11, UOP_BUY_BACK); }

// A null record asks for the whole grid to be filled anew; otherwise one item is added or taken
// out and the rest stays as it is.
void KUiBuySelfShop::UpdateRoom(const KUiObjectDesc* record, bool added) {
    if (!record) {
        UpdateData();
        return;
    }
    KUiObjectDesc item = *record;
    item.nPlace = UOP_BUY_BACK;
    if (added) UiAddObjects(m_ItemBox, &item, 1);
    else UiRemoveObject(m_ItemBox, item);
}

int KUiBuySelfShop::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    if (uMsg == WND_NOTIFY_OBJ_PICKUP && WndFromLParam(nParam) == &m_ItemBox) {
        KUiObjectDesc notified{};
        const KUiObjectDesc* item = UiNotifiedObject(uParam, &notified) ? &notified : nullptr;
        if (!item || !App().HasCore()) return 0;
        KUiObjectDesc record = *item;
        // Names the buy-back container, so the price is asked for an item in that place and not
        // for one of the shop's goods.
        record.nPlace = UOP_BUY_BACK;
        KUiPriceInfo info{};
        if (AskPrice(&CoreQuery::ItemPriceInfo, record, info))
            KUiTradeConfirm::OpenWindow(&record, &info, KUiTradeConfirm::BUY, 1);
        return 0;
    }
    return KWndPage::WndProc(uMsg, uParam, nParam);
}

// --- the shop -------------------------------------------------------------------------------------

static KUiControlTable<KUiShop> ShopControls() {
    KUiControlTable<KUiShop> table = {{"NpcShop", UI_MEMBER(KUiShop, m_Goods), "KUiNpcShop"}};
    UiAddPageElements<KUiShop, &KUiShop::m_Goods, &KUiNpcShop::m_Cells>(table, kCellSections, "KUiShopGoods");
    // Passed with the rows whose controls lie inside the goods page and not directly on the shop
    // window.
    auto page = &UiPageOf<KUiShop, &KUiShop::m_Goods>;
    table.insert(table.end(), {
        {"NpcShop_RepairBtn", UI_MEMBER(KUiShop, m_Goods.m_RepairBtn), "KWndButton", page},
        {"NpcShop_RepairAllBtn", UI_MEMBER(KUiShop, m_Goods.m_RepairAllBtn), "KWndButton", page},
        {"NpcShop_LeftBtn", UI_MEMBER(KUiShop, m_Goods.m_LeftBtn), "KWndButton", page},
        {"NpcShop_RightBtn", UI_MEMBER(KUiShop, m_Goods.m_RightBtn), "KWndButton", page},
        {"NpcShop_TxtPageIndex", UI_MEMBER(KUiShop, m_Goods.m_PageIndex), "KWndText32", page},
        {"ShopBtn", UI_MEMBER(KUiShop, m_ShopBtn), "KWndButton"},
        {"BuySelfShop", UI_MEMBER(KUiShop, m_BuySelf), "KUiBuySelfShop"},
        {"BuySelfShop_ItemBox", UI_MEMBER(KUiShop, m_BuySelf.m_ItemBox), "KWndObjectMatrix",
         &UiPageOf<KUiShop, &KUiShop::m_BuySelf>},
        {"BuySelfBtn", UI_MEMBER(KUiShop, m_BuySelfBtn), "KWndButton"},
        {"CloseBtn", UI_MEMBER(KUiShop, m_CloseBtn), "KWndButton"},
    });
    return table;
}

const KUiControlTable<KUiShop> KUiShop::kControls = ShopControls();

const KUiHandlerTable<KUiShop> KUiShop::kHandlers = {
    {UI_MEMBER(KUiShop, m_ShopBtn), WND_NOTIFY_CLICK, &KUiShop::OnShopTab},
    {UI_MEMBER(KUiShop, m_BuySelfBtn), WND_NOTIFY_CLICK, &KUiShop::OnBuySelfTab},
    {UI_MEMBER(KUiShop, m_CloseBtn), WND_NOTIFY_CLICK, &KUiShop::OnClose},
};

KUiShop::KUiShop() {
    m_Goods.Initialize();
    m_BuySelf.Initialize();
}

void KUiShop::OnSchemeLoaded(IIniFile& ini) {
    for (KUiShopGoods& cell : m_Goods.m_Cells) cell.LoadScheme(&ini);
    m_BuySelf.m_ItemBox.EnablePickup(false);
    m_BuySelf.m_ItemBox.EnableDrop(false);
    // The scheme can be loaded more than once, but the pages must be added just the first time.
    if (GetPageCount() == 0) {
        AddPage(&m_Goods, &m_ShopBtn);
        AddPage(&m_BuySelf, &m_BuySelfBtn);
    }
    m_CloseBtn.BringToTop();
    // Without this SwitchPage(0) would return early when page 0 was already current, and the pages
    // would not be shown and hidden afresh after a reload.
    m_nCurrent = -1;
    SwitchPage(0);
}

KUiShop* KUiShop::OpenWindow() {
    // Refused while any mode is in force, so the shop does not open on top of the mall or another
    // such window.
    if (App().UiContext().GetModeMask()) return nullptr;
    KUiShop* shop = Create();
    if (!shop) return nullptr;
    App().UiContext().BeginMode(MODE_SHOP, &shop->m_nModeId);
    // An item window that is already open is left as it is.
    if (!KUiItem::GetIfVisible()) KUiItem::OpenWindow();
    LockItemPickup(true);
    shop->UpdateData();
    shop->BringToTop();
    shop->Show();
    return shop;
}

void KUiShop::CloseWindow(bool destroy) {
    KUiShop* shop = Existing();
    if (!shop) return;
    CoreAction::ShopClose(App().Core(), 0, 0);
    LockItemPickup(false);
    // The confirmation goes with the shop, so that no trade stays open for a shop that has been
    // closed.
    KUiTradeConfirm::CloseWindow(true);
    // Needs the shop object, so it comes before the base class closes and perhaps destroys the
    // window.
    App().UiContext().EndMode(&shop->m_nModeId);
    KUiSingleton<KUiShop>::CloseWindow(destroy);
}

void KUiShop::UpdateData() {
    m_Goods.UpdateData();
    m_BuySelf.UpdateData();
}

// Uses the same mode id as OpenWindow, so the EndMode in CloseWindow also ends a repair mode
// entered here.
void KUiShop::SetMode(uint32_t mode) { App().UiContext().BeginMode(mode, &m_nModeId); }

// The result is 1 even when nothing is switched. A click on the tab that is already open thus
// makes its handler check the button again, and it cannot be left released.
int KUiShop::SwitchPage(int page) {
    if (page == m_nCurrent || page < 0 || page > 1) return 1;
    // Just the other tab's button is released here; the tab handlers check their own.
    if (page == 0) {
        m_BuySelfBtn.CheckButton(false);
        m_BuySelf.Hide();
        m_Goods.Show();
    } else {
        m_ShopBtn.CheckButton(false);
        m_Goods.Hide();
        m_BuySelf.Show();
    }
    ActivatePage(page, true);
    m_nCurrent = page;
    return 1;
}

void KUiShop::OnShopTab() { m_ShopBtn.CheckButton(SwitchPage(0) != 0); }
void KUiShop::OnBuySelfTab() { m_BuySelfBtn.CheckButton(SwitchPage(1) != 0); }

void KUiShop::LeaveRepairMode() {
    if (App().UiContext().GetModeMask() == MODE_SHOP) return;
    // Escape does not go through the repair button, so its checked state is put right here, along
    // with the mode.
    m_Goods.m_RepairBtn.CheckButton(false);
    SetMode(MODE_SHOP);
}

int KUiShop::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    if (uMsg == WM_KEYDOWN && uParam == VK_ESCAPE) {
        // In any mode other than the shop's own, Escape returns to the shop mode and leaves the
        // window open.
        if (App().UiContext().GetModeMask() == MODE_SHOP) CloseWindow(false);
        else LeaveRepairMode();
        return 1;
    }
    if (RunHandlers(this, kHandlers, uMsg, uParam, nParam)) return 0;
    return KWndPageSet::WndProc(uMsg, uParam, nParam);
}

const KUiOperationTable KUiShop::kOperations = {
    UiOpEntry<UIOP(KUiShop, LoadScheme)>(
     [](const char* folder) {
         if (folder) KUiShop::LoadScheme(folder);
         return 1;
     }),
    UiOpEntry<UIOP(KUiShop, UpdateData)>(
     []() {
         KUiShop* shop = KUiShop::GetIfVisible();
         if (!shop) return 0;
         shop->UpdateData();
         return 1;
     }),
    UiOpEntry<UIOP(KUiShop, UpdateGoods)>(
     [](const KUiObjectDesc* record, int added) {
         KUiShop* shop = KUiShop::GetIfVisible();
         if (!shop) return 0;
         // Changes just the buy-back page; the goods on sale are refreshed by the UpdateData
         // operation. The result is 0 when the shop is not visible.
         shop->m_BuySelf.UpdateRoom(record, added != 0);
         return 1;
     }),
};

UI_DEFINE_WINDOW(KUiShop)
