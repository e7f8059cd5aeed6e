// The trade window: two players exchange items and money.  The world library
// runs the exchange with the server; the window shows both offers, lets the
// player fill, lock and confirm the own offer, or cancel.
#pragma once

#include <cstdint>

#include "windows/trade/KUiTradeShared.h"

class KUiTrade : public KUiTradeBase, public KUiSingleton<KUiTrade> {
public:
    KUiTrade();
    UI_WINDOW_MEMBERS(KUiTrade, "PlayerTrade.ini", 1);
    static const KUiOperationTable kOperations;

    // name: the other player's name (64-byte buffer).  Null while any UI
    // mode is in force.
    static KUiTrade* OpenWindow(const char* name) { return UiOpenExchange<KUiTrade>(name); }
    // Opening from the trade-started event: a window that cannot open
    // cancels the exchange with the server.
    static int OpenWith(const char* name) { return UiOpenExchangeWith<KUiTrade>(name); }
    // Ends the trade mode, hides the item window; the window is destroyed.
    static void CloseWindow(bool = true) { UiCloseExchange<KUiTrade>(); }
    static KUiTrade* GetWindow() { return Existing(); }

    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    void Pulse() override;
    void OnSchemeLoaded(IIniFile& ini);

    // Trade event 9.
    void OnTradeEnd() { CloseWindow(true); }

    KWndButton m_BtnCancel, m_BtnLookIP, m_BtnLookEquipments;

protected:
    void CloseSelf() override { CloseWindow(true); }

private:
    void Confirm();
    void Nothing() {}
};
