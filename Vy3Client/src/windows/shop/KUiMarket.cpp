/*
 * Runs the mall from opening to closing: it enters the mall mode, locks item pickup, shows the
 * goods page by page and undoes all this on the way out. A click on a tab just requests another
 * shop; its goods appear once the UpdateData operation runs and reads the list anew. A goods cell
 * reports a purchase to the mall as an object pickup, whereupon the mall asks for the price and
 * opens the cart, which takes over from there. Tabs and shop names are parallel lists, rebuilt
 * together whenever the scheme is loaded.
 */
#include "windows/shop/KUiMarket.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/KIniFile.h"
#include "platform/Desktop.h"
#include "services/KUiContext.h"
#include "services/UiObjectCells.h"
#include "ui/KWndRoot.h"
#include "windows/dialogs/KUiMsgBox.h"
#include "windows/items/KUiObjectPlaces.h"
#include "windows/shop/KUiShopShared.h"

using namespace shopwin;

namespace {

constexpr int kCurrency = 1;  // the mall's coins

bool IsHttpsAddress(const std::string& address) {
    static const char kScheme[] = "https://";
    if (address.size() <= sizeof(kScheme) - 1 || address.compare(0, sizeof(kScheme) - 1, kScheme) != 0) return false;
    return std::none_of(address.begin(), address.end(),
                        [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == 0x7F; });
}

}  // namespace

// --- goods cell --------------------------------------------------------------------------------------

void KUiMarketGoods::InitControls() {
    KUiShopGoods::InitControls();
    AppendChild(&m_BtnBuy);
    // Disabled until SetGoods succeeds, so a cell without goods offers nothing to buy.
    m_BtnBuy.Enable(0);
}

void KUiMarketGoods::LoadScheme(IIniFile* ini) {
    KUiShopGoods::LoadScheme(ini);
    if (ini) m_BtnBuy.Init(ini, "Goods_BtnBuy");
}

void KUiMarketGoods::Clear() {
    KUiShopGoods::Clear();
    m_BtnBuy.Enable(0);
}

// The base class refuses goods that have no price. The button is then left as it was, which is why
// ShowPage clears each cell beforehand.
bool KUiMarketGoods::SetGoods(const KUiGoodsRecord& goods) {
    if (!KUiShopGoods::SetGoods(goods)) return false;
    m_BtnBuy.Enable(1);
    return true;
}

int KUiMarketGoods::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    if (uMsg == WND_NOTIFY_CLICK && uParam == WndToParam(&m_BtnBuy)) {
        const KWndObjectCell goods = UiCellOf(m_Goods);
        // Sent in the same form as a click on the item box in the base class, so the mall needs a
        // single handler for both. An nKind of 0 marks an empty cell, whose click is dropped.
        if (m_Goods.nKind) WndSendObjPickup(m_pParentWnd, &goods, this);
        return 0;
    }
    return KUiShopGoods::WndProc(uMsg, uParam, nParam);
}

// --- the mall ------------------------------------------------------------------------------------------

template <size_t I>
static KWndWindow* MarketCell(KUiMarket& w) {
    return &w.m_Cells[I];
}

// Adds one row for each index of the pack, in order. A row holds a plain accessor with no index
// parameter, so each cell needs its own instance of MarketCell. All of them read the same scheme
// section.
template <size_t... I>
static void AddMarketCells(KUiControlTable<KUiMarket>& table, std::index_sequence<I...>) {
    (table.push_back({"Goods", &MarketCell<I>, "KUiMarketGoods"}), ...);
}

static KUiControlTable<KUiMarket> MarketControls() {
    KUiControlTable<KUiMarket> table = {
        {"TxtCoin", UI_MEMBER(KUiMarket, m_TxtCoin), "KWndText32"},
        {"TxtBindCoin", UI_MEMBER(KUiMarket, m_TxtBindCoin), "KWndText32"},
        {"EdtSearch", UI_MEMBER(KUiMarket, m_EdtSearch), "KWndEdit32"},
        {"BtnSearch", UI_MEMBER(KUiMarket, m_BtnSearch), "KWndButton"},
        {"BtnCDKey", UI_MEMBER(KUiMarket, m_BtnCDKey), "KWndButton"},
        {"BtnExchangeCoin", UI_MEMBER(KUiMarket, m_BtnExchangeCoin), "KWndButton"},
        {"BtnFirst", UI_MEMBER(KUiMarket, m_BtnFirst), "KWndButton"},
        {"BtnLast", UI_MEMBER(KUiMarket, m_BtnLast), "KWndButton"},
    };
    AddMarketCells(table, std::make_index_sequence<KUiMarket::kCells>());
    table.insert(table.end(), {
        {"BtnClose", UI_MEMBER(KUiMarket, m_BtnClose), "KWndButton"},
        {"BtnPrePaid", UI_MEMBER(KUiMarket, m_BtnPrePaid), "KWndButton"},
        {"BtnPrev", UI_MEMBER(KUiMarket, m_BtnPrev), "KWndButton"},
        {"BtnNext", UI_MEMBER(KUiMarket, m_BtnNext), "KWndButton"},
        {"TxtPageIndex", UI_MEMBER(KUiMarket, m_TxtPageIndex), "KWndText32"},
    });
    return table;
}

const KUiControlTable<KUiMarket> KUiMarket::kControls = MarketControls();
// Empty because WndProc passes clicks straight to OnClick.
const KUiHandlerTable<KUiMarket> KUiMarket::kHandlers = {};

void KUiMarket::OnSchemeLoaded(IIniFile& ini) {
    // The shop tabs and their names.
    for (auto& tab : m_ShopTabs) tab->Detach();
    // This destroys the buttons, so they were detached first; the window must not be left with
    // children that no longer exist.
    m_ShopTabs.clear();
    m_ShopNames.clear();
    int count = 0;
    ini.GetInteger("ShopName", "Count", 0, &count);
    // Limits how many tabs are built and keeps the texts within their buffers: the highest index
    // is 31, as in "PageBtn_31".
    count = std::clamp(count, 0, kMaxShops);
    for (int i = 0; i < count; ++i) {
        char key[16], section[24];
        char name[kShopNameSize] = {};
        std::snprintf(key, sizeof(key), "Shop%d", i);
        ini.GetString("ShopName", key, "", name, sizeof(name));
        name[sizeof(name) - 1] = 0;
        // A name and a tab are added in each pass, because GetShopTab checks its index against the
        // number of names.
        m_ShopNames.emplace_back(name);
        auto tab = std::make_unique<KWndButton>();
        AppendChild(tab.get());
        std::snprintf(section, sizeof(section), "PageBtn_%d", i);
        tab->Init(&ini, section);
        m_ShopTabs.push_back(std::move(tab));
    }
    // The cells in rows of three from the first one's place and size.
    int x0 = 0, y0 = 0, dx = 0, dy = 0;
    ini.GetInteger2("Goods", "Start", &x0, &y0);
    ini.GetInteger2("Goods", "Diff", &dx, &dy);
    // Must come before GetSize, since the layout below builds on the size that the new scheme
    // gives the first cell.
    for (KUiMarketGoods& cell : m_Cells) cell.LoadScheme(&ini);
    int w = 0, h = 0;
    m_Cells[0].GetSize(&w, &h);
    int x = x0, y = y0;
    // With Start 10,20, Diff 5,5 and cells of 50 by 40, cell 1 goes to (65, 20), cell 2 to (120,
    // 20), and cell 3 begins the next row at (10, 65).
    for (int i = 1; i < kCells; ++i) {
        if (i % 3 == 0) {
            y = WndClampPos(y + h + dy);
            x = x0;
        } else {
            x = WndClampPos(x + w + dx);
        }
        m_Cells[i].SetPosition(x, y);
    }
    char site[256] = {};
    ini.GetString("Main", "PrePaidUrl", "", site, sizeof(site));
    m_WebSite = site;
    // The new scheme may list fewer shops than the old one.
    if (m_nCurrentShop >= GetShopCount()) m_nCurrentShop = 0;
}

KUiMarket* KUiMarket::OpenWindow() {
    if (App().UiContext().GetModeMask()) return nullptr;
    KUiMarket* mall = Create();
    if (!mall) return nullptr;
    // The mode and the pickup lock are taken after Create has succeeded, so a failure leaves
    // neither behind. The goods are filled in before the window is shown.
    App().UiContext().BeginMode(MODE_MALL, &mall->m_nModeId);
    LockItemPickup(true);
    mall->UpdateData();
    mall->BringToTop();
    mall->Show();
    return mall;
}

void KUiMarket::CloseWindow(bool destroy) {
    KUiMarket* mall = Existing();
    if (!mall) return;
    // The tab has to be unchecked before the index is reset, as the index is what finds it.
    if (KWndButton* tab = mall->GetShopTab(mall->m_nCurrentShop)) tab->CheckButton(false);
    mall->m_nCurrentShop = 0;
    KUiShoppingCart::CloseWindow(true);
    CoreAction::ShopClose(App().Core(), 0, 0);
    // Done before the base class closes the window, which may destroy it together with m_nModeId.
    App().UiContext().EndMode(&mall->m_nModeId);
    LockItemPickup(false);
    KUiSingleton<KUiMarket>::CloseWindow(destroy);
}

void KUiMarket::UpdateData() {
    for (KUiMarketGoods& cell : m_Cells) cell.Clear();
    m_nPageCount = 0;
    m_Goods = UiQueryShopGoods();
    if (m_Goods.empty()) return;
    // UiQueryShopGoods leaves the pages in rising order, so the last record has the highest one:
    // page 2 there means three pages. ShowPage checks against this count, so it must be set first.
    m_nPageCount = m_Goods.back().nPlace + 1;
    ShowPage(0);
    if (KWndButton* tab = GetShopTab(m_nCurrentShop)) tab->CheckButton(true);
}

// A page out of range is ignored, so callers may pass one step past either end without a test of
// their own.
void KUiMarket::ShowPage(int page) {
    if (page < 0 || page >= m_nPageCount || m_Goods.empty()) return;
    for (KUiMarketGoods& cell : m_Cells) {
        cell.Clear();
        cell.Hide();
    }
    int next = 0;
    for (const KUiGoodsRecord& goods : m_Goods) {
        if (next >= kCells) break;
        if (goods.nPlace != page) continue;
        m_Cells[next].Show();
        // The cell is used up even if SetGoods fails; it then stays blank with its buy button
        // disabled.
        m_Cells[next++].SetGoods(goods);
    }
    m_nPage = page;
    m_BtnPrev.Enable(page > 0 ? 1 : 0);
    m_BtnFirst.Enable(page > 0 ? 1 : 0);
    m_BtnNext.Enable(page < m_nPageCount - 1 ? 1 : 0);
    m_BtnLast.Enable(page < m_nPageCount - 1 ? 1 : 0);
    m_TxtPageIndex.SetFractionText(page + 1, m_nPageCount, '/');
}

void KUiMarket::Pulse() {
    // The second argument chooses the coin: 0 for the ordinary ones, 1 for the bound ones.
    m_nCoins = CoreQuery::ItemCount(App().Core(), 0, kCurrency);
    m_nBindCoins = CoreQuery::ItemCount(App().Core(), 1, kCurrency);
    m_TxtCoin.SetIntText(m_nCoins);
    m_TxtBindCoin.SetIntText(m_nBindCoins);
    KWndPageSet::Pulse();
}

void KUiMarket::SelectShop(int index) {
    KWndButton* tab = GetShopTab(index);
    if (!tab) return;
    // The current shop is not requested again; its tab is just checked once more, in case the
    // click released it.
    if (index == m_nCurrentShop) {
        tab->CheckButton(true);
        return;
    }
    for (auto& other : m_ShopTabs) other->CheckButton(false);
    const std::string& name = m_ShopNames[static_cast<size_t>(index)];
    // Shop names go to the server as a command: plain identifiers only.
    if (IsPlainIdentifier(name.c_str(), kShopNameSize)) CoreAction::OpenShop(App().Core(), name.c_str(), 0);
    // The tab changes at once, without waiting for an answer; the old goods stay on show until
    // UpdateData runs.
    m_nCurrentShop = index;
    tab->CheckButton(true);
}

void KUiMarket::OpenWebSite() {
    if (!IsHttpsAddress(m_WebSite)) return;
    // Told in the game's own box: the world goes on behind it.
    if (plat::OpenUrl(m_WebSite) == plat::OpenUrlResult::NoOpener)
        ShowInformation("Khong tim thay trinh duyet web", nullptr, "\xA7\xE3ng", nullptr, nullptr, 0);
}

void KUiMarket::Buy(const KUiObjectDesc* goods) {
    if (!goods || !App().HasCore()) return;
    KUiObjectDesc record = *goods;
    // In the goods list nPlace is a page number; price queries use it for the container, so it is
    // set on a copy.
    record.nPlace = UOP_SHOP_GOODS;
    KUiPriceInfo info{};
    if (AskPrice(&CoreQuery::ItemPriceInfo, record, info)) KUiShoppingCart::OpenWindow(&record, &info);
}

// Tabs are made at run time and have no member of their own, so they are looked up by pointer at
// the end. With no pages BtnLast asks for page -1, which ShowPage ignores.
void KUiMarket::OnClick(KWndWindow* sender) {
    if (sender == &m_BtnClose) CloseWindow(false);
    else if (sender == &m_BtnPrePaid) OpenWebSite();
    else if (sender == &m_BtnPrev) ShowPage(m_nPage - 1);
    else if (sender == &m_BtnNext) ShowPage(m_nPage + 1);
    else if (sender == &m_BtnFirst) ShowPage(0);
    else if (sender == &m_BtnLast) ShowPage(m_nPageCount - 1);
    else if (sender == &m_BtnCDKey || sender == &m_BtnExchangeCoin) CoreAction::ExchangeCoin(App().Core(), 0, 0);
    else
        for (size_t i = 0; i < m_ShopTabs.size(); ++i)
            if (m_ShopTabs[i].get() == sender) SelectShop(static_cast<int>(i));
}

int KUiMarket::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    switch (uMsg) {
        case WND_NOTIFY_CLICK: OnClick(WndFromParam(uParam)); return 0;
        case WND_NOTIFY_OBJ_PICKUP: {
            KUiObjectDesc goods{};
            // A notice without a valid object becomes null, which Buy ignores.
            Buy(UiNotifiedObject(uParam, &goods) ? &goods : nullptr);
            return 0;
        }
        case WM_KEYDOWN:
            if (uParam != VK_ESCAPE) break;
            // Escape closes the mall just when its own mode is in force. In any other mode the
            // first press returns to the mall mode and the next one closes.
            if (App().UiContext().GetModeMask() == MODE_MALL) CloseWindow(false);
            else App().UiContext().BeginMode(MODE_MALL, &m_nModeId);
            return 1;
        default: break;
    }
    return KWndPageSet::WndProc(uMsg, uParam, nParam);
}

const KUiOperationTable KUiMarket::kOperations = {
    UiOpEntry<UIOP(KUiMarket, UpdateData)>(
     []() {
         // Goods that arrive while the mall is not on screen are left alone, and the result 0
         // tells the caller so.
         KUiMarket* mall = KUiMarket::GetIfVisible();
         if (!mall) return 0;
         mall->UpdateData();
         return 1;
     }),
};

UI_DEFINE_WINDOW(KUiMarket)
