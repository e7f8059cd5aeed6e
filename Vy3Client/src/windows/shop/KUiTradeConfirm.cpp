/*
 * Asks the player to confirm a purchase, sale or repair and sends the matching request to the
 * world library. OpenWindow copies the record and price info into the box and shows exactly one of
 * three pictures; that visible picture is then the box's only memory of buying, selling or
 * repairing, and both UpdateData and OnOk read it back. The pictures must therefore be set before
 * UpdateData runs. Count changes, by button or by typing, end in ShowTotal, with m_bSyncing
 * keeping the box's own writes to the edit from being handled as typing. OnOk closes the box only
 * when the request returns non-zero.
 */
#include "windows/shop/KUiTradeConfirm.h"

#include <algorithm>

#include "engine/KIniFile.h"
#include "services/UiLifeCycle.h"
#include "ui/KWndRoot.h"
#include "windows/shop/KUiShopShared.h"

using namespace shopwin;

const KUiControlTable<KUiTradeConfirm> KUiTradeConfirm::kControls = {
    {"BuyImg", UI_MEMBER(KUiTradeConfirm, m_BuyImg), "KWndImage"},
    {"SaleImg", UI_MEMBER(KUiTradeConfirm, m_SaleImg), "KWndImage"},
    {"RepairImg", UI_MEMBER(KUiTradeConfirm, m_RepairImg), "KWndImage"},
    {"ItemName", UI_MEMBER(KUiTradeConfirm, m_ItemName), "KWndText32"},
    {"BuyNumber", UI_MEMBER(KUiTradeConfirm, m_BuyNumber), "KWndEdit32"},
    {"Increase", UI_MEMBER(KUiTradeConfirm, m_Increase), "KWndButton"},
    {"Decrease", UI_MEMBER(KUiTradeConfirm, m_Decrease), "KWndButton"},
    {"Price", UI_MEMBER(KUiTradeConfirm, m_Price), "KWndText32"},
    {"OkBtn", UI_MEMBER(KUiTradeConfirm, m_OkBtn), "KWndButton"},
    {"CancelBtn", UI_MEMBER(KUiTradeConfirm, m_CancelBtn), "KWndButton"},
};

const KUiHandlerTable<KUiTradeConfirm> KUiTradeConfirm::kHandlers = {
    {UI_MEMBER(KUiTradeConfirm, m_Increase), WND_NOTIFY_CLICK, &KUiTradeConfirm::OnIncrease},
    {UI_MEMBER(KUiTradeConfirm, m_Decrease), WND_NOTIFY_CLICK, &KUiTradeConfirm::OnDecrease},
    {UI_MEMBER(KUiTradeConfirm, m_BuyNumber), WND_NOTIFY_EDIT_CHANGE, &KUiTradeConfirm::OnCountChanged},
    {UI_MEMBER(KUiTradeConfirm, m_OkBtn), WND_NOTIFY_CLICK, &KUiTradeConfirm::OnOk},
    {UI_MEMBER(KUiTradeConfirm, m_CancelBtn), WND_NOTIFY_CLICK, &KUiTradeConfirm::OnCancel},
};

// UpdateData switches the price between these two colours, depending on whether the player's money
// covers a repair.
void KUiTradeConfirm::OnSchemeLoaded(IIniFile& ini) {
    ReadPayColors(ini, "Price", &m_PriceColor, &m_CantPayColor);
    m_BuyNumber.SetType(0);
}

int KUiTradeConfirm::OpenWith(const KUiTradeConfirmRequest* r) {
    if (!r) return 0;
    return OpenWindow(&r->object, &r->price, r->action, r->count) ? 1 : 0;
}

KUiTradeConfirm* KUiTradeConfirm::OpenWindow(const KUiObjectDesc* record, const KUiPriceInfo* info, int kind,
                                             int count) {
    // Later code relies on this range: any kind that is neither BUY nor SELL is treated as a
    // repair.
    if (!info || kind < BUY || kind > REPAIR_ALL) return nullptr;
    if (kind != REPAIR_ALL && !record) return nullptr;
    KUiTradeConfirm* box = Create();
    if (!box) return nullptr;
    box->m_BuyImg.Hide();
    box->m_SaleImg.Hide();
    box->m_RepairImg.Hide();
    (kind == BUY ? box->m_BuyImg : kind == SELL ? box->m_SaleImg : box->m_RepairImg).Show();
    // For REPAIR_ALL the record is blanked, since the caller may pass null. OnOk depends on this:
    // nKind 0 under the repair picture means repair all, non-zero means repair this one item.
    box->m_Record = kind == REPAIR_ALL ? KUiObjectDesc{} : *record;
    box->m_Info = *info;
    // Both texts were copied as raw arrays, so a terminator is forced before they are used as C
    // strings.
    box->m_Info.szName[sizeof(box->m_Info.szName) - 1] = 0;
    box->m_Info.szCurrency[sizeof(box->m_Info.szCurrency) - 1] = 0;
    // A limit of 0 or less becomes 1, which UpdateData treats as a fixed count because it enables
    // the count controls only above 1.
    box->m_Info.nCountLimit = std::max(box->m_Info.nCountLimit, 1);
    // The flag makes OnCountChanged return at once if setting the text raises an edit change.
    box->m_bSyncing = true;
    box->m_BuyNumber.SetIntText(std::max(count, 0));
    box->m_bSyncing = false;
    PlayUiSound(0);
    box->UpdateData();
    box->BringToTop();
    box->Show();
    return box;
}

// Name and price are written from m_Info each time the box is shown, so a reused box doesn't keep
// the texts of its previous item. The box becomes modal only after it is placed and shown; Hide
// undoes this in reverse order.
void KUiTradeConfirm::Show() {
    m_ItemName.SetText(m_Info.szName);
    m_Price.SetMoneyText(m_Info.nPrice, m_Info.szCurrency);
    PlaceNearCursor(*this);
    KWndImage::Show();
    WndRoot_SetModal(this);
}

void KUiTradeConfirm::Hide() {
    WndRoot_RemoveModal(this);
    KWndImage::Hide();
}

// A negative typed number counts as 0.
int KUiTradeConfirm::Count() const { return static_cast<int>(std::max<int64_t>(TypedNumber(m_BuyNumber), 0)); }

// Starts from everything off, then enables what the visible picture allows. Buying and selling
// always get an enabled OK button here; affordability is tested only for repairs. With 500 money
// and a repair price of 600, OK is disabled and the price takes m_CantPayColor.
void KUiTradeConfirm::UpdateData() {
    for (KWndWindow* c : {static_cast<KWndWindow*>(&m_BuyNumber), static_cast<KWndWindow*>(&m_Increase),
                          static_cast<KWndWindow*>(&m_Decrease)}) {
        c->Enable(0);
        c->Hide();
    }
    m_OkBtn.Enable(0);
    if (m_BuyImg.IsVisible() || m_SaleImg.IsVisible()) {
        if (m_SaleImg.IsVisible()) m_Price.SetTextColor(m_PriceColor);
        m_OkBtn.Enable(1);
        // With a limit of 1 the count controls are shown but can't be changed.
        const int enable = m_Info.nCountLimit > 1 ? 1 : 0;
        for (KWndWindow* c : {static_cast<KWndWindow*>(&m_BuyNumber), static_cast<KWndWindow*>(&m_Increase),
                              static_cast<KWndWindow*>(&m_Decrease)}) {
            c->Enable(enable);
            c->Show();
        }
    } else {
        const int money = CoreQuery::Money(App().Core(), 0, 0);
        const bool canPay = money >= m_Info.nPrice;
        m_OkBtn.Enable(canPay ? 1 : 0);
        m_Price.SetTextColor(canPay ? m_PriceColor : m_CantPayColor);
    }
}

void KUiTradeConfirm::ShowTotal() {
    // The product is taken in 64 bits: 300 pieces at 10,000,000 make 3,000,000,000, more than a
    // 32-bit int holds.
    m_Price.SetMoneyText(static_cast<int64_t>(Count()) * m_Info.nPrice, m_Info.szCurrency);
}

// OnCountChanged ignores the edit while the flag is set, so the total has to be refreshed here
// explicitly.
void KUiTradeConfirm::Step(int delta) {
    m_bSyncing = true;
    StepCount(m_BuyNumber, delta, m_Info.nCountLimit);
    m_bSyncing = false;
    ShowTotal();
}

// ClampTyped may rewrite the edit being handled; the flag stops that change from entering this
// method again.
void KUiTradeConfirm::OnCountChanged() {
    if (m_bSyncing) return;
    m_bSyncing = true;
    ClampTyped(m_BuyNumber, m_Info.nCountLimit);
    m_bSyncing = false;
    ShowTotal();
}

void KUiTradeConfirm::OnOk() {
    if (!App().HasCore()) return;
    int sent = 0;
    const int count = Count();
    if (m_BuyImg.IsVisible()) {
        // The place the record came from selects the purchase call. A place not listed sends
        // nothing, so sent stays 0 and the box stays open. A bought-back item goes without the
        // typed count.
        switch (m_Record.nPlace) {
            case UOP_SHOP_GOODS: {
                const KUiBuyAmount amount{count, 0};
                sent = CoreAction::ShopBuyGoods(App().Core(), &m_Record, &amount);
                break;
            }
            case UOP_OTHER_STALL: sent = CoreAction::StallBuy(App().Core(), &m_Record, count); break;
            case UOP_BUY_BACK: sent = CoreAction::PaidService(App().Core(), &m_Record, 1); break;
            default: break;
        }
    } else if (m_SaleImg.IsVisible()) {
        sent = CoreAction::ShopSell(App().Core(), &m_Record, count);
    } else if (m_Record.nKind) {
        sent = CoreAction::ShopRepair(App().Core(), &m_Record, 0);
    } else {
        sent = CoreAction::ShopRepairAll(App().Core(), 0, 0);
    }
    if (sent) CloseWindow(false);
}

int KUiTradeConfirm::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    // BoxMessage sees every message first and may replace it; a result of 0 ends the handling
    // here.
    uMsg = BoxMessage(uMsg, uParam, nParam, m_BuyNumber);
    if (!uMsg) return 0;
    if (uMsg == WND_MSG_ESCAPE) {
        CloseWindow(false);
        return 1;
    }
    if (uMsg == WND_MSG_ENTER) {
        // Enter on a disabled OK button closes the box without sending, as for a repair the player
        // can't pay.
        if (m_OkBtn.IsDisabled()) CloseWindow(false);
        else OnOk();
        return 1;
    }
    if (RunHandlers(this, kHandlers, uMsg, uParam, nParam)) return 0;
    return KWndImage::WndProc(uMsg, uParam, nParam);
}

UI_DEFINE_WINDOW(KUiTradeConfirm)
