// A scripted world for the trade and wager windows' tests: the shop
// windows' world shell (money, item requests), recording also every trade
// operation byte for byte (the money record it points to, copied during the
// call) in order with the item requests.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "support/shop_world_shell.h"
#include "windows/trade/KUiTradeShared.h"

class TradeWorldShell : public ShopWorldShell {
public:
    // A request as it reached the world: a trade operation (kind, the money
    // record's bytes for kind 3 else the value, param) or an item request
    // (kind -ACT_TRADE_ITEM, the record's bytes).
    struct Sent {
        int kind;
        Bytes record;
        intptr_t value;
        int param;
        bool operator==(const Sent&) const = default;
    };

    int TradeOperation(int kind, intptr_t record, int param) override {
        if (kind == KUiTradeBase::OP_MONEY)
            trades.push_back({kind, record ? BytesOf(*reinterpret_cast<const KUiTradeMoney*>(record)) : Bytes{}, 0, param});
        else
            trades.push_back({kind, {}, record, param});
        return 1;
    }
    int DoAction(int id, intptr_t a, intptr_t b) override {
        if (id == ACT_TRADE_ITEM)
            trades.push_back({-id, a ? BytesOf(*reinterpret_cast<const KUiObjectDesc*>(a)) : Bytes{}, b, 0});
        return ShopWorldShell::DoAction(id, a, b);
    }

    std::vector<Sent> trades;
};

inline TradeWorldShell::Sent MoneyOffer(int amount) {
    return {KUiTradeBase::OP_MONEY, IntBytes({1, amount, 0, 0, 0, 0}), 0, 0};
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
