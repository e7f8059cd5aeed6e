/*
 * A modal box for buying a number of one shop item, paid from either of two balances of the same
 * currency. OpenWindow copies the goods and price, Show presets the count and the balance, and
 * UpdateData works out the count limit and whether Confirm is usable. Typing and the step buttons
 * change the count within that limit and pass through ShowCost, which reprices the whole amount.
 * OnBuy sends the goods record, the count and the chosen balance. The balances are kept in members
 * that Pulse refreshes, and m_bSyncing marks the box's own writes to the count.
 */
#include <algorithm>
#include <cstdio>

#include "engine/KIniFile.h"
#include "ui/KWndRoot.h"
#include "windows/items/KUiObjectPlaces.h"
#include "windows/shop/KUiMarket.h"
#include "windows/shop/KUiShopShared.h"

using namespace shopwin;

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

// Both cost texts use the colours of the TxtCost section.
void KUiShoppingCart::OnSchemeLoaded(IIniFile& ini) {
    ReadPayColors(ini, "TxtCost", &m_CostColor, &m_CantPayColor);
    m_EditCount.SetType(0);
}

// Returns null without goods or price. Both records are copied, so the caller's need not outlive
// the call. Show must run before UpdateData, which reads the button checks that Show sets.
KUiShoppingCart* KUiShoppingCart::OpenWindow(const KUiObjectDesc* goods, const KUiPriceInfo* info) {
    if (!goods || !info) return nullptr;
    KUiShoppingCart* cart = Create();
    if (!cart) return nullptr;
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

// Modality is dropped before the window closes; otherwise the root would keep a closed box as its
// modal window.
void KUiShoppingCart::CloseWindow(bool destroy) {
    if (KUiShoppingCart* cart = Existing()) WndRoot_RemoveModal(cart);
    KUiSingleton<KUiShoppingCart>::CloseWindow(destroy);
}

// The second argument picks the balance: 0 for m_nCoins, 1 for m_nBindCoins. The currency id is
// the same for both.
void KUiShoppingCart::RefreshCounts() {
    m_nCoins = CoreQuery::ItemCount(App().Core(), 0, m_Info.nCurrencyId);
    m_nBindCoins = CoreQuery::ItemCount(App().Core(), 1, m_Info.nCurrencyId);
}

// A negative or empty count is taken as 0.
int KUiShoppingCart::Count() const { return static_cast<int>(std::max<int64_t>(TypedNumber(m_EditCount), 0)); }

void KUiShoppingCart::Show() {
    RefreshCounts();
    m_TxtItemName.SetText(m_Info.szName);
    m_TxtCost.SetIntText(m_Info.nPrice);
    m_TxtBindCost.SetIntText(m_Info.nPrice);
    // While the flag is set OnTyped returns at once, so presetting the count does not run the
    // clamp and repricing.
    m_bSyncing = true;
    m_EditCount.SetIntText(1);
    m_bSyncing = false;
    if (m_nCoins >= m_Info.nPrice) {
        m_BtnCurrency.CheckButton(true);
        m_BtnBindCoin.CheckButton(false);
    }
    // Runs second on purpose of order: when both balances reach the price, the bind coins end up
    // selected. When neither does, the checks are not touched.
    if (m_nBindCoins >= m_Info.nPrice) {
        m_BtnBindCoin.CheckButton(true);
        m_BtnCurrency.CheckButton(false);
    }
    PlaceNearCursor(*this);
    KWndImage::Show();
    WndRoot_SetModal(this);
}

// Colours each cost by whether its balance covers one unit, and enables Confirm when a checked
// balance does. The limit is the whole number of units the coins pay for: 100 coins at a price of
// 30 give 3.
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

// ShowCost compares against the stored balances without asking for them again, so they are renewed
// here.
void KUiShoppingCart::Pulse() {
    RefreshCounts();
    KWndImage::Pulse();
}

// Shows the total for the current count, so 3 units at 250 read 750 in both texts. Confirm needs a
// checked balance that covers this total, not just one unit.
void KUiShoppingCart::ShowCost() {
    // Widened before multiplying, since a count times a price can exceed 32 bits; the product of
    // two ints still fits the 24-character buffer.
    const int64_t cost = static_cast<int64_t>(Count()) * m_Info.nPrice;
    char text[24];
    std::snprintf(text, sizeof(text), "%lld", static_cast<long long>(cost));
    m_TxtCost.SetText(text);
    m_TxtBindCost.SetText(text);
    const bool ok = (m_nCoins >= cost && m_BtnCurrency.IsButtonChecked()) ||
                    (m_nBindCoins >= cost && m_BtnBindCoin.IsButtonChecked());
    m_BtnConfirm.Enable(ok ? 1 : 0);
}

// OnTyped ignores the change made under the flag, so ShowCost has to be called here.
void KUiShoppingCart::Step(int delta) {
    m_bSyncing = true;
    StepCount(m_EditCount, delta, m_nLimit);
    m_bSyncing = false;
    ShowCost();
}

// ClampTyped may write the box again; the flag keeps that write from re-entering this handler.
void KUiShoppingCart::OnTyped() {
    if (m_bSyncing) return;
    m_bSyncing = true;
    ClampTyped(m_EditCount, m_nLimit);
    m_bSyncing = false;
    ShowCost();
}

// The two buttons act as a pair of which one is checked, and UpdateData then judges Confirm for
// the new choice.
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

// Goods from any other place are not sent. The box closes only when the request returns nonzero,
// and otherwise stays open with its count.
void KUiShoppingCart::OnBuy() {
    if (!App().HasCore() || m_Goods.nPlace != UOP_SHOP_GOODS) return;
    const KUiBuyAmount amount{Count(), m_BtnBindCoin.IsButtonChecked() ? 1 : 0};
    if (CoreAction::ShopBuyGoods(App().Core(), &m_Goods, &amount)) CloseWindow(false);
}

// Keys from the count box are translated first, so Esc and Enter act the same whether they come
// from the box or the window; its other keys end here.
int KUiShoppingCart::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    uMsg = BoxMessage(uMsg, uParam, nParam, m_EditCount);
    if (!uMsg) return 0;
    if (uMsg == WND_MSG_ESCAPE) {
        CloseWindow(false);
        return 1;
    }
    if (uMsg == WND_MSG_ENTER) {
        // OnBuy does not check the balance itself, so Enter must respect the disabled button.
        if (!m_BtnConfirm.IsDisabled()) OnBuy();
        return 1;
    }
    if (RunHandlers(this, kHandlers, uMsg, uParam, nParam)) return 0;
    return KWndImage::WndProc(uMsg, uParam, nParam);
}

UI_DEFINE_WINDOW(KUiShoppingCart)
