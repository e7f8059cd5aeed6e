// NPC shops: the goods table ("\settings\shop\goods.txt"), the shops'
// goods lists ("\settings\shop\buysell.txt"), the shop the server opened,
// the display items of its goods and the shop display grid; prices scaled by
// the shop's percent; the bag check for buying.  Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "core/IKManager.h"
#include "item/KItemGrid.h"
#include "item/KItemRows.h"

struct KShopGoods {
    KITEM_INDEX kind;
    int32_t series = -1;
    int32_t bind = 0;
    int32_t id = 0;
    int32_t money = -1, score = -1, guildFund = -1;
    int32_t timeOut = 0;
    int32_t tradeLog = 0;
    int32_t itemCoin = -1, itemCoinPrice = -1;
    int32_t valueCoin = -1, valueCoinPrice = -1;
    int32_t reputeCamp = -1, reputeClass = -1, reputeValue = -1;

    // A price of 0 or below is not for sale: 1000000000.
    static int32_t Price(int32_t v) { return v > 0 ? v : 1000000000; }
    int32_t MoneyPrice() const { return Price(money); }
    int32_t ScorePrice() const { return Price(score); }
    int32_t GuildFundPrice() const { return Price(guildFund); }
    int32_t ItemCoinPrice() const { return Price(itemCoinPrice); }
    int32_t ValueCoinPrice() const { return Price(valueCoinPrice); }
    int32_t ItemCoinIndex() const { return itemCoin > 0 ? itemCoin : -1; }
    int32_t ValueCoinIndex() const { return valueCoin > 0 ? valueCoin : -1; }
};

// A price scaled by a shop's percent (truncated).
int32_t g_ScalePrice(int32_t price, int percent);

class KBuySell final : public IKManager {
public:
    static constexpr int kShopSize = 150;

    const char* GetName() override { return "BuySell"; }
    int Init() override;
    int Release() override;
    int LoadGoods();

    void OpenShop(int shopId, int percent, int currency, int fourth);
    const KShopGoods* FindGoods(int id) const;
    int GetShopGoodsId(int shop, int position) const;
    // The first position of the open shop selling the goods; -1 none.
    int GoodsPosition(int goodsId) const;
    int CreateGoodsItem(const KShopGoods& goods);
    int GetGoodsItem(int goodsId);
    void ClearShopItems();
    KItemGrid& Display() { return m_Display; }

private:
    KItemGrid m_Display;
    std::map<int, KShopGoods> m_Goods;
    std::map<std::string, int> m_GoodsByName;
    std::map<int, std::array<int32_t, kShopSize>> m_Shops;
    int m_nShopColumns = 0;
    std::map<int, int> m_DisplayItems;
};

extern KBuySell g_BuySell;

// The open shop (the client player's record): id (-1 none), percent,
// currency kind (1 money, 2 item coin, 3 value coin, 4 score, 5 repute,
// 6 guild fund) and the fourth value.
struct KOpenShop {
    int id, percent, currency, fourth;
};
KOpenShop g_OpenShop();

// The name of item coin `coin` of the game settings (the name of the item
// its keys name), or null when there is no such coin or item.
const char* g_CoinItemName(int coin);
// Appends the buy-price line of a goods row for a currency and percent.
int g_ShopPriceTip(std::string& text, const KShopGoods& goods, int currency, int percent);
// Appends an amount with its unit: "n unit<c>" up to 9999, else in ten
// thousands ("vạn").
int g_FormatMoneyText(std::string& text, int64_t amount, const char* unit);

// A request of the bag check: count pieces of a kind.
struct KBagRequest {
    KITEM_INDEX kind;
    int series = -1;
    int bound = 0;
    int count = 0;
    bool expires = false;
};
// 1 when the client player's bags can take every request, counting stacks.
int g_BagCanTake(const KBagRequest* requests, int n);
// How many pieces of a kind the bags can still take.
int64_t g_BagCapacityForKind(const KITEM_INDEX& kind, int series, int bound);
