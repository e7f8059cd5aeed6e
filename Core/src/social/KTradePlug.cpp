// Where trading plugs into the world: the shell's trade operations and the
// server's trade message.
#include "core/CoreWord.h"
#include "core/WorldInstall.h"
#include "core/WorldReset.h"
#include "core/modules/ITradeModule.h"
#include "platform/ByteReader.h"
#include "protocol/S2CDispatch.h"
#include "social/KPlayerTrade.h"

namespace {

class KTradeModule final : public ITradeModule {
public:
    int TradeOperation(int kind, intptr_t record, int param) override {
        KPlayerTrade& trade = g_PlayerTrade();
        const auto* ref = core_word::FromWord<const KUiPlayerRef*>(record);
        switch (kind) {
        case 1: trade.Reply(ref, KPlayerTrade::KIND_TRADE, param); break;
        case 2: trade.Reply(ref, KPlayerTrade::KIND_WAGER, param); break;
        case 3:
            // A record {1, amount}; other first words ask for nothing.
            if (const auto* money = core_word::FromWord<const int32_t*>(record); money && money[0] == 1)
                trade.SendMoney(money[1]);
            break;
        case 5: trade.SendOffer(core_word::FromWord<int>(record)); break;
        case 6: trade.SendConfirm(core_word::FromWord<int>(record), param); break;
        case 7: trade.SendCancel(); break;
        default: break;
        }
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
