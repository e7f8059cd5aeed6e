// The wager window: the hand game (scissors, rock, paper) between two
// players played for stakes of items and money.  Runs over the same
// exchange as the trade window; the server decides each round.
#pragma once

#include <cstdint>

#include "windows/trade/KUiTradeShared.h"

class KUiGambling : public KUiTradeBase, public KUiSingleton<KUiGambling> {
public:
    KUiGambling();
    UI_WINDOW_MEMBERS(KUiGambling, "PlayerGambling.ini", 1);
    static const KUiOperationTable kOperations;

    // Hands as sent and as image frames; NO_HAND: none chosen / not shown.
    enum : int { HAND_SCISSORS = 0, HAND_ROCK = 1, HAND_PAPER = 2, NO_HAND = 3 };

    static KUiGambling* OpenWindow(const char* name) { return UiOpenExchange<KUiGambling>(name); }
    // Opening from the wager-started event: a window that cannot open
    // leaves the exchange with the server.
    static int OpenWith(const char* name) { return UiOpenExchangeWith<KUiGambling>(name); }
    static void CloseWindow(bool = true) { UiCloseExchange<KUiGambling>(); }
    static KUiGambling* GetWindow() { return Existing(); }

    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    void Pulse() override;
    void OnSchemeLoaded(IIniFile& ini);

    // Trade events 10 and 11.
    void OnResult(int otherHand, int result);
    void OnWagerEnd() { CloseWindow(true); }

    int GetOwnHand() const { return m_nOwnHand; }
    int GetOtherHand() const { return m_nOtherHand; }

    KWndImage m_OtherChoiceImage, m_SelfChoiceImage;
    KWndButton m_BtnForfex, m_BtnCloth, m_BtnStone;

protected:
    void Refresh(bool greeting) override;
    void CloseSelf() override { CloseWindow(true); }

private:
    void ChooseHand(int hand);
    void ChooseScissors() { ChooseHand(HAND_SCISSORS); }
    void ChooseRock() { ChooseHand(HAND_ROCK); }
    void ChoosePaper() { ChooseHand(HAND_PAPER); }
    void Confirm();

    int m_nOwnHand = NO_HAND;
    int m_nOtherHand = NO_HAND;
};
