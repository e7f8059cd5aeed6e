#include "windows/shop/KUiMarket.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/KIniFile.h"
#include "platform/Desktop.h"
#include "platform/MessageBox.h"
#include "services/KUiContext.h"
#include "ui/KWndRoot.h"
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

bool KUiMarketGoods::SetGoods(const KUiGoodsRecord& goods) {
    if (!KUiShopGoods::SetGoods(goods)) return false;
    m_BtnBuy.Enable(1);
    return true;
}

int KUiMarketGoods::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    if (uMsg == WND_NOTIFY_CLICK && uParam == WndToParam(&m_BtnBuy)) {
        if (m_Goods.nKind && m_pParentWnd)
            m_pParentWnd->WndProc(WND_NOTIFY_OBJ_PICKUP, reinterpret_cast<WPARAM>(&m_Goods),
                                  static_cast<LPARAM>(WndToParam(this)));
        return 0;
    }
    return KUiShopGoods::WndProc(uMsg, uParam, nParam);
}

// --- the mall ------------------------------------------------------------------------------------------

template <size_t I>
static KWndWindow* MarketCell(KUiMarket& w) {
    return &w.m_Cells[I];
}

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
const KUiHandlerTable<KUiMarket> KUiMarket::kHandlers = {};

void KUiMarket::OnSchemeLoaded(IIniFile& ini) {
    // The shop tabs and their names.
    for (auto& tab : m_ShopTabs) tab->Detach();
    m_ShopTabs.clear();
    m_ShopNames.clear();
    int count = 0;
    ini.GetInteger("ShopName", "Count", 0, &count);
    count = std::clamp(count, 0, kMaxShops);
    for (int i = 0; i < count; ++i) {
        char key[16], section[24];
        char name[kShopNameSize] = {};
        std::snprintf(key, sizeof(key), "Shop%d", i);
        ini.GetString("ShopName", key, "", name, sizeof(name));
        name[sizeof(name) - 1] = 0;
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
    for (KUiMarketGoods& cell : m_Cells) cell.LoadScheme(&ini);
    int w = 0, h = 0;
    m_Cells[0].GetSize(&w, &h);
    int x = x0, y = y0;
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
    if (m_nCurrentShop >= GetShopCount()) m_nCurrentShop = 0;
}

KUiMarket* KUiMarket::OpenWindow() {
    if (g_UiContext.GetModeMask()) return nullptr;
    KUiMarket* mall = Create();
    g_UiContext.BeginMode(MODE_MALL, &mall->m_nModeId);
    LockItemPickup(true);
    mall->UpdateData();
    mall->BringToTop();
    mall->Show();
    return mall;
}

void KUiMarket::CloseWindow(bool destroy) {
    KUiMarket* mall = Existing();
    if (!mall) return;
    if (KWndButton* tab = mall->GetShopTab(mall->m_nCurrentShop)) tab->CheckButton(false);
    mall->m_nCurrentShop = 0;
    KUiShoppingCart::CloseWindow(true);
    Act(ACT_SHOP_CLOSE, 0, 0);
    g_UiContext.EndMode(&mall->m_nModeId);
    LockItemPickup(false);
    KUiSingleton<KUiMarket>::CloseWindow(destroy);
}

void KUiMarket::UpdateData() {
    for (KUiMarketGoods& cell : m_Cells) cell.Clear();
    m_nPageCount = 0;
    m_Goods = UiQueryShopGoods();
    if (m_Goods.empty()) return;
    m_nPageCount = m_Goods.back().nPlace + 1;
    ShowPage(0);
    if (KWndButton* tab = GetShopTab(m_nCurrentShop)) tab->CheckButton(true);
}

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
    m_nCoins = Query(QRY_ITEM_COUNT, 0, kCurrency);
    m_nBindCoins = Query(QRY_ITEM_COUNT, 1, kCurrency);
    m_TxtCoin.SetIntText(m_nCoins);
    m_TxtBindCoin.SetIntText(m_nBindCoins);
    KWndPageSet::Pulse();
}

void KUiMarket::SelectShop(int index) {
    KWndButton* tab = GetShopTab(index);
    if (!tab) return;
    if (index == m_nCurrentShop) {
        tab->CheckButton(true);
        return;
    }
    for (auto& other : m_ShopTabs) other->CheckButton(false);
    const std::string& name = m_ShopNames[static_cast<size_t>(index)];
    // Shop names go to the server as a command: plain identifiers only.
    if (IsPlainIdentifier(name.c_str(), kShopNameSize)) Act(ACT_OPEN_SHOP, P(name.c_str()), 0);
    m_nCurrentShop = index;
    tab->CheckButton(true);
}

void KUiMarket::OpenWebSite() {
    if (!IsHttpsAddress(m_WebSite)) return;
    if (plat::OpenUrl(m_WebSite) == plat::OpenUrlResult::NoOpener)
        plat::ShowMessageBox("Halvane", "Khong tim thay trinh duyet web");
}

void KUiMarket::Buy(const KUiObjectDesc* goods) {
    if (!goods || !g_pCoreShell) return;
    KUiObjectDesc record = *goods;
    record.nPlace = UOP_SHOP_GOODS;
    KUiPriceInfo info{};
    if (AskPrice(QRY_ITEM_PRICE_INFO, record, info)) KUiShoppingCart::OpenWindow(&record, &info);
}

void KUiMarket::OnClick(KWndWindow* sender) {
    if (sender == &m_BtnClose) CloseWindow(false);
    else if (sender == &m_BtnPrePaid) OpenWebSite();
    else if (sender == &m_BtnPrev) ShowPage(m_nPage - 1);
    else if (sender == &m_BtnNext) ShowPage(m_nPage + 1);
    else if (sender == &m_BtnFirst) ShowPage(0);
    else if (sender == &m_BtnLast) ShowPage(m_nPageCount - 1);
    else if (sender == &m_BtnCDKey || sender == &m_BtnExchangeCoin) Act(ACT_EXCHANGE_COIN, 0, 0);
    else
        for (size_t i = 0; i < m_ShopTabs.size(); ++i)
            if (m_ShopTabs[i].get() == sender) SelectShop(static_cast<int>(i));
}

int KUiMarket::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    switch (uMsg) {
        case WND_NOTIFY_CLICK: OnClick(WndFromParam(uParam)); return 0;
        case WND_NOTIFY_OBJ_PICKUP: Buy(reinterpret_cast<const KUiObjectDesc*>(uParam)); return 0;
        case WM_KEYDOWN:
            if (uParam != VK_ESCAPE) break;
            if (g_UiContext.GetModeMask() == MODE_MALL) CloseWindow(false);
            else g_UiContext.BeginMode(MODE_MALL, &m_nModeId);
            return 1;
        default: break;
    }
    return KWndPageSet::WndProc(uMsg, uParam, nParam);
}

const KUiOperationTable KUiMarket::kOperations = {
    {UIOP(KUiMarket, UpdateData),
     [](intptr_t, intptr_t) {
         KUiMarket* mall = KUiMarket::GetIfVisible();
         if (!mall) return 0;
         mall->UpdateData();
         return 1;
     }},
};

UI_DEFINE_WINDOW(KUiMarket)

// --- the cart --------------------------------------------------------------------------------------------

const KUiControlTable<KUiShoppingCart> KUiShoppingCart::kControls = {
    {"TxtItemName", UI_MEMBER(KUiShoppingCart, m_TxtItemName), "KWndText32"},
    {"TxtCost", UI_MEMBER(KUiShoppingCart, m_TxtCost), "KWndText32"},
    {"EditCount", UI_MEMBER(KUiShoppingCart, m_EditCount), "KWndEdit32"},
    {"BtnInc", UI_MEMBER(KUiShoppingCart, m_BtnInc), "KWndButton"},
    {"BtnDec", UI_MEMBER(KUiShoppingCart, m_BtnDec), "KWndButton"},
    {"BtnConfirm", UI_MEMBER(KUiShoppingCart, m_BtnConfirm), "KWndButton"},
    {"BtnCancel", UI_MEMBER(KUiShoppingCart, m_BtnCancel), "KWndButton"},
    {"BtnClose", UI_MEMBER(KUiShoppingCart, m_BtnClose), "KWndButton"},
    {"TxtBindCost", UI_MEMBER(KUiShoppingCart, m_TxtBindCost), "KWndText32"},
    {"BtnCurrency", UI_MEMBER(KUiShoppingCart, m_BtnCurrency), "KWndButton"},
    {"BtnBindCoin", UI_MEMBER(KUiShoppingCart, m_BtnBindCoin), "KWndButton"},
};

const KUiHandlerTable<KUiShoppingCart> KUiShoppingCart::kHandlers = {
    {UI_MEMBER(KUiShoppingCart, m_BtnInc), WND_NOTIFY_CLICK, &KUiShoppingCart::OnInc},
    {UI_MEMBER(KUiShoppingCart, m_BtnDec), WND_NOTIFY_CLICK, &KUiShoppingCart::OnDec},
    {UI_MEMBER(KUiShoppingCart, m_EditCount), WND_NOTIFY_EDIT_CHANGE, &KUiShoppingCart::OnTyped},
    {UI_MEMBER(KUiShoppingCart, m_BtnConfirm), WND_NOTIFY_CLICK, &KUiShoppingCart::OnBuy},
    {UI_MEMBER(KUiShoppingCart, m_BtnCancel), WND_NOTIFY_CLICK, &KUiShoppingCart::OnCancel},
    {UI_MEMBER(KUiShoppingCart, m_BtnClose), WND_NOTIFY_CLICK, &KUiShoppingCart::OnCancel},
    {UI_MEMBER(KUiShoppingCart, m_BtnCurrency), WND_NOTIFY_CLICK, &KUiShoppingCart::OnCurrency},
    {UI_MEMBER(KUiShoppingCart, m_BtnBindCoin), WND_NOTIFY_CLICK, &KUiShoppingCart::OnBindCoin},
};

void KUiShoppingCart::OnSchemeLoaded(IIniFile& ini) {
    char color[32] = {};
    ini.GetString("TxtCost", "Color", "", color, sizeof(color));
    m_CostColor = ParseColorText(color);
    ini.GetString("TxtCost", "CantBuyColor", "", color, sizeof(color));
    m_CantPayColor = ParseColorText(color);
    m_EditCount.SetType(0);
}

KUiShoppingCart* KUiShoppingCart::OpenWindow(const KUiObjectDesc* goods, const KUiPriceInfo* info) {
    if (!goods || !info) return nullptr;
    KUiShoppingCart* cart = Create();
    cart->m_Goods = *goods;
    cart->m_Info = *info;
    cart->m_Info.szName[sizeof(cart->m_Info.szName) - 1] = 0;
    cart->m_Info.szCurrency[sizeof(cart->m_Info.szCurrency) - 1] = 0;
    cart->m_nLimit = 1;
    cart->BringToTop();
    cart->Show();
    cart->UpdateData();
    return cart;
}

void KUiShoppingCart::CloseWindow(bool destroy) {
    if (KUiShoppingCart* cart = Existing()) WndRoot_RemoveModal(cart);
    KUiSingleton<KUiShoppingCart>::CloseWindow(destroy);
}

void KUiShoppingCart::RefreshCounts() {
    m_nCoins = Query(QRY_ITEM_COUNT, 0, m_Info.nCurrencyId);
    m_nBindCoins = Query(QRY_ITEM_COUNT, 1, m_Info.nCurrencyId);
}

int KUiShoppingCart::Count() const { return static_cast<int>(std::max<int64_t>(TypedNumber(m_EditCount), 0)); }

void KUiShoppingCart::Show() {
    RefreshCounts();
    m_TxtItemName.SetText(m_Info.szName);
    m_TxtCost.SetIntText(m_Info.nPrice);
    m_TxtBindCost.SetIntText(m_Info.nPrice);
    m_bSyncing = true;
    m_EditCount.SetIntText(1);
    m_bSyncing = false;
    if (m_nCoins >= m_Info.nPrice) {
        m_BtnCurrency.CheckButton(true);
        m_BtnBindCoin.CheckButton(false);
    }
    if (m_nBindCoins >= m_Info.nPrice) {
        m_BtnBindCoin.CheckButton(true);
        m_BtnCurrency.CheckButton(false);
    }
    PlaceNearCursor(*this);
    KWndImage::Show();
    WndRoot_SetModal(this);
}

void KUiShoppingCart::UpdateData() {
    RefreshCounts();
    const int price = m_Info.nPrice;
    // A price of 0 (or less) pays for one unit at a time.
    auto limitOf = [price](int coins) { return price > 0 ? std::max(coins / price, 1) : 1; };
    bool usable = false;
    if (m_nCoins < price) {
        m_TxtCost.SetTextColor(m_CantPayColor);
    } else {
        m_TxtCost.SetTextColor(m_CostColor);
        usable = m_BtnCurrency.IsButtonChecked() != 0;
        m_nLimit = limitOf(m_nCoins);
    }
    if (m_nBindCoins < price) {
        m_TxtBindCost.SetTextColor(m_CantPayColor);
    } else {
        m_TxtBindCost.SetTextColor(m_CostColor);
        m_nLimit = limitOf(m_nBindCoins);
        usable = usable || m_BtnBindCoin.IsButtonChecked() != 0;
    }
    m_BtnConfirm.Enable(usable ? 1 : 0);
}

void KUiShoppingCart::Pulse() {
    RefreshCounts();
    KWndImage::Pulse();
}

void KUiShoppingCart::ShowCost() {
    const int64_t cost = static_cast<int64_t>(Count()) * m_Info.nPrice;
    char text[24];
    std::snprintf(text, sizeof(text), "%lld", static_cast<long long>(cost));
    m_TxtCost.SetText(text);
    m_TxtBindCost.SetText(text);
    const bool ok = (m_nCoins >= cost && m_BtnCurrency.IsButtonChecked()) ||
                    (m_nBindCoins >= cost && m_BtnBindCoin.IsButtonChecked());
    m_BtnConfirm.Enable(ok ? 1 : 0);
}

void KUiShoppingCart::OnInc() {
    m_bSyncing = true;
    WriteNumber(m_EditCount, static_cast<int>(std::min<int64_t>(int64_t{Count()} + 1, m_nLimit)));
    m_bSyncing = false;
    ShowCost();
}

void KUiShoppingCart::OnDec() {
    m_bSyncing = true;
    WriteNumber(m_EditCount, std::max(Count() - 1, 1));
    m_bSyncing = false;
    ShowCost();
}

void KUiShoppingCart::OnTyped() {
    if (m_bSyncing) return;
    m_bSyncing = true;
    ClampTyped(m_EditCount, m_nLimit);
    m_bSyncing = false;
    ShowCost();
}

void KUiShoppingCart::OnCurrency() {
    m_BtnCurrency.CheckButton(true);
    m_BtnBindCoin.CheckButton(false);
    UpdateData();
}

void KUiShoppingCart::OnBindCoin() {
    m_BtnCurrency.CheckButton(false);
    m_BtnBindCoin.CheckButton(true);
    UpdateData();
}

void KUiShoppingCart::OnBuy() {
    if (!g_pCoreShell || m_Goods.nPlace != UOP_SHOP_GOODS) return;
    int32_t amount[2] = {Count(), m_BtnBindCoin.IsButtonChecked() ? 1 : 0};
    if (Act(ACT_SHOP_BUY_GOODS, P(&m_Goods), P(amount))) CloseWindow(false);
}

int KUiShoppingCart::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    if (uMsg == WND_NOTIFY_EDIT_KEY && uParam == WndToParam(&m_EditCount)) {
        if (nParam == VK_ESCAPE) uMsg = WND_MSG_ESCAPE;
        else if (nParam == VK_RETURN) uMsg = WND_MSG_ENTER;
        else return 0;
    }
    if (uMsg == WND_MSG_ESCAPE) {
        CloseWindow(false);
        return 1;
    }
    if (uMsg == WND_MSG_ENTER) {
        if (!m_BtnConfirm.IsDisabled()) OnBuy();
        return 1;
    }
    if (RunHandlers(this, kHandlers, uMsg, uParam, nParam)) return 0;
    return KWndImage::WndProc(uMsg, uParam, nParam);
}

UI_DEFINE_WINDOW(KUiShoppingCart)
