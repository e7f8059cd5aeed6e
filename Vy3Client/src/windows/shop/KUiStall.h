// The stall windows: the player's own stall (priced items, the
// advertisement checked by the chat filter, opening, closing and clearing
// the stall), the box in which the seller prices one bag item, and another
// player's stall, from which items are bought through the purchase
// confirmation box.  The stall itself lives in the world library.
#pragma once

#include <cstdint>

#include "core/CoreRecords.h"
#include "ui/KWndButton.h"
#include "ui/KWndEdit.h"
#include "ui/KWndImage.h"
#include "ui/KWndText.h"
#include "ui/widgets/KWndObjectBox.h"
#include "windows/KUiWindowPattern.h"

class KUiPlayerStall : public KWndShowAnimate, public KUiSingleton<KUiPlayerStall> {
public:
    UI_WINDOW_MEMBERS(KUiPlayerStall, "PlayerStall.ini", 1);
    static const KUiOperationTable kOperations;

    // Null while any UI mode is in force.
    static KUiPlayerStall* OpenWindow();
    // Closes the own stall first when it is open; the window is destroyed.
    static void CloseWindow(bool destroy = true);
    // The world library opened (non-zero) or closed the stall.
    static void SetStallState(int state);

    void UpdateData() override { RefreshControls(); }
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    void Pulse() override;
    void OnSchemeLoaded(IIniFile& ini);

    bool IsStalling() const { return m_bStalling; }
    int GetItemCount() const { return m_nItems; }

    KWndObjectMatrix m_StallBox;
    KWndEdit32 m_Advertisement;
    KWndButton m_BtnStartStall, m_BtnClearStall, m_BtnClose;
    // Read from the scheme but never shown.
    KWndButton m_BtnExpand, m_BtnContract;

private:
    void RefreshControls();
    void StartStall();
    void AskClear();
    void OnAnswer(WPARAM parameter, LPARAM button);
    void OnItemClick(WPARAM record, LPARAM);
    void OnClose();

    bool m_bStalling = false;
    int m_nItems = 0;
    int m_nModeId = 0;
};

class KUiStallMarkPrice : public KWndImage, public KUiSingleton<KUiStallMarkPrice> {
public:
    UI_WINDOW_MEMBERS(KUiStallMarkPrice, "StallMarkPrice.ini", 1);

    // price in units of 10,000 money.  Null unless the UI mode mask is
    // exactly the stall set-up and the record is given.
    static KUiStallMarkPrice* OpenWindow(int price, const char* name, const KUiObjectDesc* record);
    // The registry opens it with the record and the price info (name and
    // price) the world gave for it.
    static int OpenWith(const KUiObjectDesc* record, const KUiPriceInfo* info) {
        if (!info) return 0;
        return OpenWindow(info->nPrice, info->szName, record) ? 1 : 0;
    }

    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    void Show() override;
    void Hide() override;
    void OnSchemeLoaded(IIniFile& ini);

    int GetMaxMoney() const { return m_nMaxMoney; }

    KWndText32 m_ObjectName;
    KWndEdit32 m_PriceInput;
    KWndButton m_OkBtn, m_CancelBtn;

private:
    void OnOk();
    void OnCancel() { CloseWindow(true); }
    void OnTyped();

    int m_nMaxMoney = 0;
    KUiObjectDesc m_Record{};
    bool m_bSyncing = false;
};

class KUiPlayerShop : public KWndShowAnimate, public KUiSingleton<KUiPlayerShop> {
public:
    UI_WINDOW_MEMBERS(KUiPlayerShop, "PlayerShop.ini", 1);
    static const KUiOperationTable kOperations;

    // Null while any UI mode is in force.
    static KUiPlayerShop* OpenWindow(const char* owner);
    static int OpenWith(const char* owner) { return OpenWindow(owner) ? 1 : 0; }
    static void CloseWindow(bool destroy);

    void UpdateData() override;
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    void OnSchemeLoaded(IIniFile& ini);

    KWndText32 m_Owner;
    KWndObjectMatrix m_ItemBox;
    KWndButton m_CloseBtn;

private:
    void BuyItem(WPARAM record, LPARAM);
    void OnClose();

    int m_nModeId = 0;
};
