// A scripted world for the trade and wager windows' tests: the shop
// windows' world shell (money, item requests), recording also every trade
// request in order with the item requests.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "support/shop_world_shell.h"
#include "windows/trade/KUiTradeShared.h"

class TradeWorldShell : public ShopWorldShell {
public:
    // The trade requests.
    enum : int { kMoney = 3, kLock = 5, kConfirm = 6, kCancel = 7 };
    // A request as it reached the world: a trade request (kind, its number
    // and the wager's hand) or an item request (kind -ACT_TRADE_ITEM, the
    // record's bytes).
    struct Sent {
        int kind;
        Bytes record;
        intptr_t value;
        int param;
        bool operator==(const Sent&) const = default;
    };

    // Like the world library: more money than is carried, or a lock while
    // refuseLock is set, is refused (0) and nothing goes out.
    int SetTradeMoney(int amount) override { return amount < 0 || amount > money ? 0 : Trade(kMoney, amount); }
    int LockTradeOffer(int money) override { return refuseLock ? 0 : Trade(kLock, money); }
    int ConfirmTrade(int otherMoney, int hand) override { return Trade(kConfirm, otherMoney, hand); }
    int CancelTrade() override { return Trade(kCancel, 0); }
    int DoAction(int id, intptr_t a, intptr_t b) override {
        if (id == ACT_TRADE_ITEM)
            trades.push_back({-id, a ? BytesOf(*reinterpret_cast<const KUiObjectDesc*>(a)) : Bytes{}, b, 0});
        return ShopWorldShell::DoAction(id, a, b);
    }

    std::vector<Sent> trades;
    bool refuseLock = false;

private:
    int Trade(int kind, int value, int param = 0) {
        trades.push_back({kind, {}, value, param});
        return 1;
    }
};

inline TradeWorldShell::Sent MoneyOffer(int amount) {
    return {TradeWorldShell::kMoney, {}, amount, 0};
}
inline TradeWorldShell::Sent TradeItem(std::initializer_list<int32_t> record) {
    return {-ACT_TRADE_ITEM, IntBytes(record), 0, 0};
}

inline void PrintTo(const TradeWorldShell::Sent& s, std::ostream* os) {
    *os << "{kind " << s.kind << ", bytes";
    for (size_t i = 0; i + 4 <= s.record.size(); i += 4) {
        int32_t v;
        std::memcpy(&v, s.record.data() + i, 4);
        *os << ' ' << v;
    }
    *os << ", value " << s.value << ", param " << s.param << '}';
}
