// The purchase confirmation box: one small modal box through which buying
// (shop goods, a bought-back item, another player's stall item), selling,
// repairing one item and repairing all equipment are confirmed.  It shows the
// item, its price and, where several can be bought, a count, and sends the
// chosen request to the world library; it stays open when the world library
// refuses the request.
#pragma once

#include <cstdint>

#include "core/CoreRecords.h"
#include "ui/KWndButton.h"
#include "ui/KWndEdit.h"
#include "ui/KWndImage.h"
#include "ui/KWndText.h"
#include "windows/KUiWindowPattern.h"
#include "windows/items/KUiObjectPlaces.h"

class KUiTradeConfirm : public KWndImage, public KUiSingleton<KUiTradeConfirm> {
public:
    UI_WINDOW_MEMBERS(KUiTradeConfirm, "TradeConfirm.ini", 1);

    // What the box confirms.
    enum Kind : int { BUY = 0, SELL = 1, REPAIR = 2, REPAIR_ALL = 3 };

    // Null without price info, or without a record for kinds 0 to 2.
    static KUiTradeConfirm* OpenWindow(const KUiObjectDesc* record, const KUiPriceInfo* info, int kind, int count);
    // The registry opens it with a KUiTradeConfirmRequest.
    static int OpenWith(const KUiTradeConfirmRequest* request);

    void UpdateData() override;
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    void Show() override;
    void Hide() override;
    void OnSchemeLoaded(IIniFile& ini);

    const KUiObjectDesc& GetRecord() const { return m_Record; }
    const KUiPriceInfo& GetPrice() const { return m_Info; }

    KWndImage m_BuyImg, m_SaleImg, m_RepairImg;
    KWndText32 m_ItemName;
    KWndEdit32 m_BuyNumber;
    KWndButton m_Increase, m_Decrease;
    KWndText32 m_Price;
    KWndButton m_OkBtn, m_CancelBtn;

private:
    void Step(int delta);
    void OnIncrease() { Step(1); }
    void OnDecrease() { Step(-1); }
    void OnCountChanged();
    void OnOk();
    void OnCancel() { CloseWindow(true); }
    void ShowTotal();
    int Count() const;

    KUiObjectDesc m_Record{};
    KUiPriceInfo m_Info{};
    uint32_t m_PriceColor = 0, m_CantPayColor = 0;
    bool m_bSyncing = false;
};
