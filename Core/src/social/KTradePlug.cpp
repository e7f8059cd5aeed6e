// Where trading plugs into the world: the shell's trade operations and the
// server's trade message.
#include "core/WorldInstall.h"
#include "core/WorldReset.h"
#include "core/modules/ITradeModule.h"
#include "platform/ByteReader.h"
#include "protocol/S2CDispatch.h"
#include "social/KPlayerTrade.h"

namespace {

class KTradeModule final : public ITradeModule {
public:
    int ReplyTradeInvite(const KUiPlayerRef* player, int accept) override {
        g_PlayerTrade().Reply(player, KPlayerTrade::KIND_TRADE, accept);
        return 1;
    }
    int ReplyWagerInvite(const KUiPlayerRef* player, int accept) override {
        g_PlayerTrade().Reply(player, KPlayerTrade::KIND_WAGER, accept);
        return 1;
    }
    // 0 when the request was refused (more money than carried, an item
    // move pending) or could not be sent: nothing then goes to the server.
    int SetTradeMoney(int amount) override { return g_PlayerTrade().SendMoney(amount); }
    int LockTradeOffer(int money) override { return g_PlayerTrade().SendOffer(money); }
    int ConfirmTrade(int otherMoney, int hand) override {
        g_PlayerTrade().SendConfirm(otherMoney, hand);
        return 1;
    }
    int CancelTrade() override {
        g_PlayerTrade().SendCancel();
        return 1;
    }
    int InviteTrade(const KUiPlayerRef* player) override {
        return g_PlayerTrade().Invite(player, KPlayerTrade::KIND_TRADE);
    }
    int InviteRockPaperScissors(const KUiPlayerRef* player) override {
        return g_PlayerTrade().Invite(player, KPlayerTrade::KIND_WAGER);
    }
    int IsTrading() override { return g_PlayerTrade().IsTrading() ? 1 : 0; }
    int PutItem(const KUiObjectDesc* object) override { return g_PlayerTrade().PutItem(object); }
    // The item rooms are reset with their own list; the exchange's words go here.
    void ResetPlayer() override { g_PlayerTrade().Forget(); }
};

KTradeModule g_TradeModule;

// S2C_TRADE: {u16 length, u8 sub-type, ...}; each sub-type reads what it needs.
void OnTradeMessage(plat::ByteReader& msg) { g_PlayerTrade().OnPacket(msg.data(), static_cast<uint32_t>(msg.size())); }

}  // namespace

void PlugTrade(KWorldModules& modules) {
    modules.trade = &g_TradeModule;
    RegisterS2CHandler(S2C_TRADE, 6, OnTradeMessage);
    RegisterWorldReset("trade", [] { g_PlayerTrade().Forget(); });
}
