// A scripted world for the shop, stall and mall windows' tests: the item
// windows' world shell, answering also the open shop's goods, prices by
// object index, the repair-all cost, money, coin counts and the stall's
// state and text, and recording every shop and stall request byte for byte
// (the records and amounts it points to, copied during the call).
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "support/items_world_shell.h"

using Bytes = std::vector<uint8_t>;

template <class T>
Bytes BytesOf(const T& value) {
    Bytes out(sizeof(T));
    std::memcpy(out.data(), &value, sizeof(T));
    return out;
}
inline Bytes IntBytes(std::initializer_list<int32_t> values) {
    Bytes out;
    for (int32_t v : values) {
        const Bytes b = BytesOf(v);
        out.insert(out.end(), b.begin(), b.end());
    }
    return out;
}

inline KUiPriceInfo Price(const char* name, int price, int limit = 1, const char* currency = "", int currencyId = 0) {
    KUiPriceInfo p{};
    std::snprintf(p.szName, sizeof(p.szName), "%s", name);
    std::snprintf(p.szCurrency, sizeof(p.szCurrency), "%s", currency);
    p.nPrice = price;
    p.nCurrencyId = currencyId;
    p.nCountLimit = limit;
    p.nAffordable = 1;
    return p;
}

// A goods record as the world lists it: kind 11, goods id, cell, page.
inline KUiObjectDesc Goods(int id, int page, int x = 0, int y = 0) { return KUiObjectDesc{11, id, x, y, 1, 1, page}; }

class ShopWorldShell : public ItemWorldShell {
public:
    // A request as it reached the world: its id, the bytes its first
    // argument points to (a record, or a text with its terminator) and those
    // of the second (an amount pair), or its second argument as a value.
    struct Sent {
        int id;
        Bytes a, b;
        intptr_t value;
    };

    int QueryData(int id, intptr_t a, intptr_t b) override {
        switch (id) {
            case QRY_SHOP_GOODS: {
                if (!a) return goodsAnswer >= 0 ? goodsAnswer : static_cast<int>(goods.size());
                const int n = std::min(static_cast<int>(b), static_cast<int>(goods.size()));
                std::memcpy(reinterpret_cast<void*>(a), goods.data(), sizeof(KUiObjectDesc) * static_cast<size_t>(n));
                return n;
            }
            case QRY_ITEM_PRICE_INFO:
            case QRY_ITEM_STALL_PRICE:
            case QRY_STALL_PRICE: {
                const auto* record = reinterpret_cast<const KUiObjectDesc*>(a);
                if (!record || !b) return 0;
                priced.push_back({id, *record});
                const auto it = prices.find(record->nIndex);
                if (it == prices.end()) return 0;
                std::memcpy(reinterpret_cast<void*>(b), &it->second, sizeof(KUiPriceInfo));
                return 1;
            }
            case QRY_REPAIR_ALL_COST:
                if (!b || repairAll.nPrice <= 0) return 0;
                std::memcpy(reinterpret_cast<void*>(b), &repairAll, sizeof(KUiPriceInfo));
                return 1;
            case QRY_MONEY: return money;
            case QRY_ITEM_COUNT: return a == 0 ? coins : bindCoins;
            case QRY_PLAYER_TEXT:
                if (stallText.empty() || !a) return 0;
                std::snprintf(reinterpret_cast<char*>(a), 32, "%s", stallText.c_str());
                return 1;
            case QRY_IS_STATE_1: return stalling;
            default: return ItemWorldShell::QueryData(id, a, b);
        }
    }

    int DoAction(int id, intptr_t a, intptr_t b) override {
        switch (id) {
            case ACT_SHOP_BUY_GOODS: return Keep(id, Record(a), Amount(b), 0);
            case ACT_SHOP_SELL:
            case ACT_STALL_BUY:
            case ACT_PAID_SERVICE:
            case ACT_SHOP_REPAIR:
            case ACT_STALL_PRICE: return Keep(id, Record(a), {}, b);
            case ACT_STALL_NAME:
            case ACT_OPEN_SHOP: {
                const char* text = reinterpret_cast<const char*>(a);
                return Keep(id, text ? Bytes(text, text + std::strlen(text) + 1) : Bytes{}, {}, b);
            }
            case ACT_SHOP_REPAIR_ALL:
            case ACT_SHOP_CLOSE:
            case ACT_STALL_OPEN:
            case ACT_STALL_REMOVE:
            case ACT_STALL_CLOSE:
            case ACT_EXCHANGE_COIN: return Keep(id, a ? Bytes{0xFF} : Bytes{}, {}, b);
            default: return ItemWorldShell::DoAction(id, a, b);
        }
    }

    std::vector<Sent> SentOf(int id) const {
        std::vector<Sent> out;
        for (const Sent& s : sent)
            if (s.id == id) out.push_back(s);
        return out;
    }
    std::vector<int> SentIds() const {
        std::vector<int> out;
        for (const Sent& s : sent) out.push_back(s.id);
        return out;
    }

    std::vector<KUiObjectDesc> goods;
    int goodsAnswer = -1;  // what the count query answers; -1: the goods set
    std::map<int, KUiPriceInfo> prices;  // by object index
    KUiPriceInfo repairAll{};
    int money = 0, coins = 0, bindCoins = 0;
    std::string stallText;
    int stalling = 0;
    int answer = 1;  // what the shop and stall requests answer

    struct Priced {
        int query;
        KUiObjectDesc record;
    };
    std::vector<Priced> priced;
    std::vector<Sent> sent;

private:
    static Bytes Record(intptr_t a) { return a ? BytesOf(*reinterpret_cast<const KUiObjectDesc*>(a)) : Bytes{}; }
    static Bytes Amount(intptr_t b) {
        if (!b) return {};
        const auto* p = reinterpret_cast<const KUiBuyAmount*>(b);
        return IntBytes({p->nCount, p->nBoundCoin});
    }
    int Keep(int id, Bytes a, Bytes b, intptr_t value) {
        sent.push_back({id, std::move(a), std::move(b), value});
        return answer;
    }
};
