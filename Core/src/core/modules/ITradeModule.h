// Trading between players.
#pragma once

#include <cstdint>

#include "core/WorldModules.h"

class ITradeModule {
public:
    // Shell operations (core/CoreShellList.inc).
    virtual int ReplyTradeInvite(const KUiPlayerRef* /*player*/, int /*accept*/) { return 0; }
    virtual int ReplyWagerInvite(const KUiPlayerRef* /*player*/, int /*accept*/) { return 0; }
    virtual int SetTradeMoney(int /*amount*/) { return 0; }
    virtual int LockTradeOffer(int /*money*/) { return 0; }
    virtual int ConfirmTrade(int /*otherMoney*/, int /*hand*/) { return 0; }
    virtual int CancelTrade() { return 0; }
    virtual int InviteTrade(const KUiPlayerRef* /*player*/) { return 0; }
    virtual int InviteRockPaperScissors(const KUiPlayerRef* /*player*/) { return 0; }
    // The client player is trading (its input then does nothing).
    virtual int IsTrading() { return 0; }
    // Puts an item of the bag (kind 5) into the player's own box; 1 when asked.
    virtual int PutItem(const KUiObjectDesc* /*object*/) { return 0; }
    // The player record is reset: an exchange in progress is forgotten.
    virtual void ResetPlayer() {}

protected:
    ~ITradeModule() = default;
};
