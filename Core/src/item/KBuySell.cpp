/*
 * Loads the goods and shop tables into maps, tracks the shop that is open, and turns both into
 * display items, price texts and purchase requests. Init has to succeed before the lookups give
 * anything: goods rows are keyed by id, and a shop is a row of goods ids by position. OpenShop
 * stores the shop's id, percent and currency in the player module, and g_OpenShop reads them back
 * when a purchase is checked. RequestBuyGoods compares the scaled price with what the player
 * holds, asks g_BagCanTake about space, and then sends the position of the goods to the server.
 * Display items live in the shared item pool, so they must be given back through ClearShopItems.
 */
#include "item/KBuySell.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <vector>

#include "core/CoreNotify.h"
#include "core/CoreNotifyHelpers.h"
#include "core/KGameSettings.h"
#include "core/KSysMsg.h"
#include "core/ManagerTable.h"
#include "core/WorldModules.h"
#include "core/WorldRegistrations.h"
#include "core/modules/AllModules.h"
#include "engine/KHeld.h"
#include "engine/KTabFile.h"
#include "item/KItem.h"
#include "item/KItemSet.h"
#include "item/KItemTexts.h"
#include "item/KPlayerItems.h"
#include "platform/CRuntime.h"
#include "protocol/ClientPacket.h"

KBuySell g_BuySell;

namespace {

// Index 0 stands for no item, so it is refused along with negative and too large indexes.
bool IsPoolIndex(int item) { return item > 0 && item < MAX_ITEM_COUNT; }
IPlayerModule& Me() { return *g_Modules.player; }
// The result may be null; the callers here test it before looking up a row.
KItemPropertyBank* Bank() { return g_ItemSet.GetPropertyBank(1); }

// v starts as def, so a read that writes nothing still yields the default.
int Cell(ITabFile* t, int row, const char* column, int def) {
    int v = def;
    t->GetInteger(row, column, def, &v, 1);
    return v;
}

// The stack limit of a kind's row: 1 for equipment.
int StackLimit(const KITEM_INDEX& kind, const KBASICPROP_ITEM* row) {
    // This test must come before the cast: equipment rows are not read as KBASICPROP_OTHER, and a
    // missing row has no stack limit to read.
    if (g_IsEquipGenre(kind.Genre) || !row) return 1;
    return static_cast<const KBASICPROP_OTHER*>(row)->Stack;
}

bool RowBinds(const KBASICPROP_ITEM* row) { return row && KItem::IsBindTypeBound(row->BindType); }

}  // namespace

// The result is cut towards zero: 250 at 80 percent gives 200, and 15 at 50 percent gives 7.
int32_t g_ScalePrice(int32_t price, int percent) {
    // A table's price and the server's percent may scale past the int
    // range: kept at its end rather than converted out of range.
    const double scaled = static_cast<double>(price) * percent / 100.0;
    return static_cast<int32_t>(std::clamp(scaled, static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX)));
}

// The words are not in numeric order: 0 is the shop id, 4 the percent, 6 the currency and 5 the
// fourth value. OpenShop writes the same numbers, so the two must change together.
KOpenShop g_OpenShop() {
    IPlayerModule& me = Me();
    return {me.OpenShopWord(0), me.OpenShopWord(4), me.OpenShopWord(6), me.OpenShopWord(5)};
}

// ------------------------------------------------------------------ tables

int KBuySell::Init() {
    // A failed load ends here, before the display room is created.
    if (!LoadGoods()) return 0;
    m_Display.Create(2, 7);
    m_DisplayItems.clear();
    return 1;
}

int KBuySell::Release() {
    // The pool items go first, while m_DisplayItems still names their indexes.
    ClearShopItems();
    m_Goods.clear();
    m_GoodsByName.clear();
    m_Shops.clear();
    m_nShopColumns = 0;
    m_Display.Free();
    return 1;
}

// Answers 1 when both tables gave at least one usable row. The maps are emptied first, so a second
// load does not mix with the first, and of two rows with the same id the later one stays.
int KBuySell::LoadGoods() {
    m_Goods.clear();
    m_GoodsByName.clear();
    m_Shops.clear();
    KHeldTab goods(g_OpenTabFile("\\settings\\shop\\goods.txt"));
    // Data starts at row 2, so a table with fewer rows holds no goods.
    if (!goods || goods->GetHeight() < 2) return 0;
    KItemPropertyBank* bank = Bank();
    for (int row = 2; row <= goods->GetHeight(); ++row) {
        KShopGoods g;
        g.id = Cell(goods.operator->(), row, "Id", 0);
        // A missing or unreadable Id reads as 0 and the row is skipped, so stored goods have ids
        // above 0.
        if (g.id <= 0) continue;
        ITabFile* t = goods.operator->();
        g.kind = {Cell(t, row, "Genre", -1), Cell(t, row, "DetailType", -1), Cell(t, row, "ParticularType", -1),
                  Cell(t, row, "Level", -1)};
        g.series = Cell(t, row, "Series", -1);
        g.bind = Cell(t, row, "Bind", 0);
        g.tradeLog = Cell(t, row, "TradeLog", 0);
        g.timeOut = std::max(0, Cell(t, row, "TimeOut", 0));
        g.money = Cell(t, row, "Money", -1);
        const KBASICPROP_ITEM* prop = bank ? g_FindPropertyRow(*bank, g.kind) : nullptr;
        // Without a price of its own, the goods take the base price of their item. When the item
        // has no property row either, the price stays negative.
        if (g.money < 0 && prop) g.money = prop->Price;
        g.score = Cell(t, row, "Score", -1);
        g.itemCoin = Cell(t, row, "ItemCoinIndex", -1);
        g.itemCoinPrice = Cell(t, row, "ItemCoinPrice", -1);
        g.valueCoin = Cell(t, row, "ValueCoinIndex", -1);
        g.valueCoinPrice = Cell(t, row, "ValueCoinPrice", -1);
        g.reputeCamp = Cell(t, row, "ReputeCamp", -1);
        g.reputeClass = Cell(t, row, "ReputeClass", -1);
        g.reputeValue = Cell(t, row, "ReputeValue", -1);
        g.guildFund = Cell(t, row, "GuildFund", -1);
        m_Goods[g.id] = g;
        // Several goods may sell the same item; the name then leads to the one read last.
        if (prop) m_GoodsByName[prop->Name] = g.id;
    }
    if (m_Goods.empty()) return 0;
    KHeldTab shops(g_OpenTabFile("\\settings\\shop\\buysell.txt"));
    if (!shops || shops->GetHeight() < 2) return 0;
    m_nShopColumns = 0;
    for (int row = 2; row <= shops->GetHeight(); ++row) {
        ITabFile* t = shops.operator->();
        const int shop = Cell(t, row, "ShopId", 0);
        if (shop <= 0) continue;
        std::array<int32_t, kShopSize> list;
        // Unused positions hold -1, which FindGoods turns into null.
        list.fill(-1);
        for (int i = 0; i < kShopSize; ++i) {
            char column[16];
            std::snprintf(column, sizeof column, "Item%d", i + 1);
            const int id = Cell(t, row, column, 0);
            // The first empty column ends the list. With Item1 = 12, Item2 = 15 and Item3 empty,
            // the list is 12, 15, -1 and so on, even if Item4 is filled.
            if (id < 1) break;
            list[i] = id;
            // Grows to the longest list of the whole table; GoodsPosition uses it as its scan
            // limit for whichever shop is open.
            m_nShopColumns = std::max(m_nShopColumns, i + 1);
        }
        m_Shops[shop] = list;
    }
    return m_Shops.empty() ? 0 : 1;
}

// ------------------------------------------------------------------ the open shop

void KBuySell::OpenShop(int shopId, int percent, int currency, int fourth) {
    // A negative id leaves the words of the previous shop as they were.
    if (shopId < 0) return;
    IPlayerModule& me = Me();
    me.SetOpenShopWord(0, shopId);
    me.SetOpenShopWord(4, percent);
    me.SetOpenShopWord(6, currency);
    me.SetOpenShopWord(5, fourth);
    // Enlarges the display room when it is lower than 7 and leaves a higher one alone.
    if (m_Display.UsableHeight() < 7) m_Display.SetUsableSize(2, 7);
    // Sent after the words are stored, so whoever reacts to it reads the new shop.
    ntf::ShopOpen(0, 1);
}

// The pointer leads into m_Goods and must not be kept across LoadGoods or Release, which empty
// that map.
const KShopGoods* KBuySell::FindGoods(int id) const {
    if (id < 0) return nullptr;
    auto it = m_Goods.find(id);
    return it == m_Goods.end() ? nullptr : &it->second;
}

// An unknown shop, a position out of range and an unused position all answer -1.
int KBuySell::GetShopGoodsId(int shop, int position) const {
    auto it = m_Shops.find(shop);
    if (it == m_Shops.end() || position < 0 || position >= kShopSize) return -1;
    return it->second[position];
}

// Finds where the open shop lists the goods, which is how the purchase packet names them. -1 means
// the open shop does not sell them, while an id of 0 or less answers 0.
int KBuySell::GoodsPosition(int goodsId) const {
    if (goodsId <= 0) return 0;
    const int shop = g_OpenShop().id;
    for (int i = 0; i < m_nShopColumns; ++i) {
        const KShopGoods* g = FindGoods(GetShopGoodsId(shop, i));
        if (g && g->id == goodsId) return i;
    }
    return -1;
}

// Makes a pool item that shows the goods as they would be bought, and files it under the goods id.
// Answers 0 when the pool gives no item, and then nothing is filed.
int KBuySell::CreateGoodsItem(const KShopGoods& goods) {
    const int index = g_ItemSet.Add(goods.kind.Genre, goods.kind.DetailType, goods.kind.ParticularType,
                                    goods.kind.Level, goods.series, 0, 0, 0, nullptr, nullptr, 1, 0, -2, nullptr);
    if (index <= 0) return 0;
    KItem& item = g_Item[index];
    // Kinds without durability report no maximum and are left alone; the others are shown at full
    // durability.
    if (const int max = item.GetMaxDurability(); max > 0) item.SetDurability(max);
    if (goods.bind > 0) item.SetBound(1);
    if (goods.timeOut == 25112624) {
        // Expires at 23:59:30 of the current day by the server-adjusted clock.
        const std::time_t now = std::time(nullptr) + Me().CalendarOffset();
        std::tm local{};
        plat::LocalTime(now, &local);
        // Adds the seconds from the current time of day to 23:59:30. At 20:15:10 that is 86370 -
        // 72910 = 13460 seconds.
        std::time_t end = now + (23 * 3600 + 59 * 60 + 30) - (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
        if (local.tm_isdst > 0) end -= 3600;
        item.m_ExpiryKind = 0;
        item.m_ExpiryValue = static_cast<uint32_t>(end);
    } else if (goods.timeOut) {
        // There are 1440 minutes in a day and the division drops the rest: 10080 gives 7 days,
        // 2000 gives 1.
        item.m_ValidDays = goods.timeOut / 1440;
    }
    // An earlier display item of the same goods leaves the pool before its index is overwritten;
    // otherwise nothing here could release it later.
    if (auto it = m_DisplayItems.find(goods.id); it != m_DisplayItems.end() && IsPoolIndex(it->second))
        g_ItemSet.Remove(it->second);
    m_DisplayItems[goods.id] = index;
    return index;
}

// The item is made on first demand and the same index is given until ClearShopItems. A failed
// creation is not remembered, so the next call tries again.
int KBuySell::GetGoodsItem(int goodsId) {
    auto it = m_DisplayItems.find(goodsId);
    if (it != m_DisplayItems.end()) return it->second;
    const KShopGoods* goods = FindGoods(goodsId);
    return goods ? CreateGoodsItem(*goods) : 0;
}

void KBuySell::ClearShopItems() {
    for (const auto& [id, item] : m_DisplayItems)
        if (IsPoolIndex(item)) g_ItemSet.Remove(item);
    // The removed indexes may be handed out again by the pool, so they must not stay in the map.
    m_DisplayItems.clear();
}

// ------------------------------------------------------------------ bag check

int g_BagCanTake(const KBagRequest* requests, int n) {
    KItemPropertyBank* bank = Bank();
    int64_t free = g_PlayerItems.CountFreeBagCells();
    struct Partial {
        KITEM_INDEX kind;
        int series, bound;
        int64_t room;
    };
    std::vector<Partial> partials;
    for (int i = 0; i < n; ++i) {
        const KBagRequest& r = requests[i];
        const KBASICPROP_ITEM* row = bank ? g_FindPropertyRow(*bank, r.kind) : nullptr;
        // One unknown kind refuses the whole set.
        if (!row) return 0;
        // A kind that its row binds counts as bound even when the request says unbound, so it is
        // matched with bound stacks.
        const int bound = r.bound || RowBinds(row) ? 1 : 0;
        const int limit = StackLimit(r.kind, row);
        // Pieces that cannot share a stack take one cell each.
        if (g_IsEquipGenre(r.kind.Genre) || r.expires || limit < 2) {
            free -= r.count;
        } else {
            // Requests of the same kind, series and binding share one entry, so the bag is
            // searched once for them.
            auto it = std::find_if(partials.begin(), partials.end(), [&](const Partial& p) {
                return p.kind == r.kind && p.series == r.series && p.bound == bound;
            });
            if (it == partials.end()) {
                int64_t room = 0;
                const KItemFilter filter{r.kind, r.series, bound};
                g_PlayerItems.ForEachHeld([&](int item) {
                    KItemPos pos;
                    const KItem& it2 = g_Item[item];
                    // Counts room in stacks that lie in the bag, have no expiry and are not full.
                    if (g_PlayerItems.GetItemPosition(item, &pos) && g_IsBagRoom(pos.room) && filter.Matches(it2) &&
                        it2.m_ExpiryValue == 0 && it2.m_StackCount < limit)
                        room += limit - it2.m_StackCount;
                });
                partials.push_back({r.kind, r.series, bound, room});
                // push_back may move the vector's storage, so the iterator has to be taken again.
                it = partials.end() - 1;
            }
            // Partial stacks are filled before new cells. With a limit of 100, room for 30 and 250
            // pieces, 30 top up, 220 remain, and they take 3 cells; the last holds 20 and leaves
            // room for 80 to a later request.
            const int64_t topped = std::min<int64_t>(r.count, it->room);
            it->room -= topped;
            const int64_t remaining = r.count - topped;
            int64_t cells = remaining / limit;
            if (const int64_t rest = remaining % limit) {
                ++cells;
                it->room += limit - rest;
            }
            free -= cells;
        }
        if (free < 0) return 0;
    }
    return 1;
}

// How many pieces of one kind the bag can still take. With 5 free cells, a limit of 20 and one
// matching stack of 15, that is 5 * 20 + 5 = 105. Equipment counts one piece a cell, and an
// unknown kind gives 0.
int64_t g_BagCapacityForKind(const KITEM_INDEX& kind, int series, int bound) {
    KItemPropertyBank* bank = Bank();
    const KBASICPROP_ITEM* row = bank ? g_FindPropertyRow(*bank, kind) : nullptr;
    if (!row) return 0;
    const int64_t free = g_PlayerItems.CountFreeBagCells();
    if (g_IsEquipGenre(kind.Genre)) return free;
    const int limit = StackLimit(kind, row);
    int64_t capacity = free * limit;
    const KItemFilter filter{kind, series, bound};
    g_PlayerItems.ForEachHeld([&](int item) {
        KItemPos pos;
        if (g_PlayerItems.GetItemPosition(item, &pos) && g_IsBagRoom(pos.room) && filter.Matches(g_Item[item]) &&
            g_Item[item].m_StackCount < limit)
            capacity += limit - g_Item[item].m_StackCount;
    });
    return capacity;
}

// ------------------------------------------------------------------ buying

int KPlayerItems::RequestBuyGoods(int goodsId, int count, int boundChoice) {
    const KShopGoods* goods = g_BuySell.FindGoods(goodsId);
    if (!goods || count < 1) return 0;
    if (Me().IsLocked()) {
        g_ShowChatLine(itemtext::kProtectionLock);
        return 0;
    }
    const KOpenShop shop = g_OpenShop();
    // What `count` pieces cost, in 64 bits.
    auto total = [&](int32_t price) { return static_cast<int64_t>(g_ScalePrice(price, shop.percent)) * count; };
    switch (shop.currency) {
        case 1:
            if (total(goods->MoneyPrice()) > m_nCarried) {
                g_ShowSystemMessage(itemtext::kNoMoney);
                return 0;
            }
            break;
        case 2: {
            const char* coin = g_CoinItemName(goods->ItemCoinIndex());
            // A null name also means that the coin item is unknown, which ends the purchase
            // without a message.
            if (!coin) return 0;
            if (CountItemsOfNamedKind(goods->ItemCoinIndex(), boundChoice) < total(goods->ItemCoinPrice())) {
                g_ShowSystemMessageF(itemtext::kNotEnoughOf, coin);
                return 0;
            }
            break;
        }
        case 3: {
            const KValueCoinInfo* coin =
                goods->ValueCoinIndex() > 0 ? g_GetValueCoinInfo(goods->ValueCoinIndex()) : nullptr;
            if (!coin) return 0;
            // Packs the task group into the upper 16 bits and the task id into the lower 16: group
            // 2 with id 5 gives 0x20005.
            const uint32_t task = (static_cast<uint32_t>(coin->nTaskGroup) << 16) | (coin->nTaskId & 0xFFFF);
            if (Me().TaskValue(task) < total(goods->ValueCoinPrice())) {
                g_ShowSystemMessageF(itemtext::kNotEnoughOf, coin->szName.c_str());
                return 0;
            }
            break;
        }
        case 4:
            if (Me().CoinBalance() < total(goods->ScorePrice())) {
                g_ShowSystemMessage(itemtext::kNoScore);
                return 0;
            }
            break;
        case 5: {
            IReputeModule& repute = *g_Modules.repute;
            const int camp = goods->reputeCamp, cls = goods->reputeClass;
            // GetName answers an empty text when there is no name, so its first character tells
            // whether the camp or class exists.
            const bool known = repute.GetName(camp, 0, 0)[0] || repute.GetName(camp, cls, 0)[0];
            // Goods that name no usable repute requirement pass this check.
            if (camp <= 0 || (cls <= 0 && goods->reputeValue <= 0) || !known) break;
            int level = 0, points = 0;
            const bool has = repute.GetRepute(camp, cls, &level, &points) != 0;
            // Repute is a threshold, not a payment, so the count is not multiplied in.
            if (!has || points < g_ScalePrice(goods->reputeValue, shop.percent)) {
                g_ShowSystemMessageF(itemtext::kNotEnoughOf, repute.GetName(camp, cls, 0));
                return 0;
            }
            break;
        }
        default: break;
    }
    const KBagRequest request{goods->kind, goods->series, boundChoice ? 1 : 0, count, false};
    if (!g_BagCanTake(&request, 1)) {
        g_ShowSystemMessage(itemtext::kNoBagSpace);
        return 0;
    }
    // The goods may exist in the table without being in the open shop; then no packet is sent.
    const int position = g_BuySell.GoodsPosition(goods->id);
    if (position < 0) return 0;
    return KClientPacket::Standard(C2S_SHOP_BUY_GOODS)
                   .u8(static_cast<uint8_t>(position))
                   .u16(static_cast<uint16_t>(count))
                   .u8(static_cast<uint8_t>(boundChoice))
                   .Send()
               ? 1
               : 0;
}

// ------------------------------------------------------------------ texts

int g_FormatMoneyText(std::string& text, int64_t n, const char* unit) {
    if (!unit) return 0;
    char buffer[128];
    if (n <= 9999)
        std::snprintf(buffer, sizeof buffer, "%lld %s<c>", static_cast<long long>(n), unit);
    else if (n % 10000 == 0)
        std::snprintf(buffer, sizeof buffer, itemtext::kMoneyTenThousands, static_cast<int>(n / 10000), unit);
    else
        std::snprintf(buffer, sizeof buffer, itemtext::kMoneyTenThousandsRest, static_cast<int>(n / 10000),
                      static_cast<int>(n % 10000), unit);
    text += buffer;
    return 1;
}

// Goes from the coin number to its four item keys and on to the property row, whose name is
// returned. Null when a step finds nothing; the text belongs to the row.
const char* g_CoinItemName(int coin) {
    const auto* keys = coin > 0 ? g_GetCoinItemKeys(coin) : nullptr;
    KItemPropertyBank* bank = Bank();
    const KBASICPROP_ITEM* row = keys && bank ? g_FindPropertyRow(*bank, {(*keys)[0], (*keys)[1], (*keys)[2], (*keys)[3]}) : nullptr;
    return row ? row->Name : nullptr;
}

// Appends the price for one piece, scaled as in RequestBuyGoods. 0 means that the coin could not
// be found and nothing was added; a currency without a price text adds nothing either but answers
// 1.
int g_ShopPriceTip(std::string& text, const KShopGoods& goods, int currency, int percent) {
    char buffer[256];
    switch (currency) {
        case 1:
            text += itemtext::kPriceTip;
            return g_FormatMoneyText(text, g_ScalePrice(goods.MoneyPrice(), percent), itemtext::kUnitMoney);
        case 2: {
            const char* coin = g_CoinItemName(goods.ItemCoinIndex());
            if (!coin) return 0;
            std::snprintf(buffer, sizeof buffer, itemtext::kPriceTipItemCoin,
                          g_ScalePrice(goods.ItemCoinPrice(), percent), coin);
            text += buffer;
            return 1;
        }
        case 3: {
            const KValueCoinInfo* coin =
                goods.ValueCoinIndex() > 0 ? g_GetValueCoinInfo(goods.ValueCoinIndex()) : nullptr;
            if (!coin) return 0;
            std::snprintf(buffer, sizeof buffer, itemtext::kPriceTipValueCoin,
                          g_ScalePrice(goods.ValueCoinPrice(), percent), coin->szName.c_str());
            text += buffer;
            return 1;
        }
        case 4:
            text += itemtext::kPriceTipScore;
            return g_FormatMoneyText(text, g_ScalePrice(goods.ScorePrice(), percent), itemtext::kUnitScore);
        case 5: {
            IReputeModule& repute = *g_Modules.repute;
            const char* name = repute.GetName(goods.reputeCamp, goods.reputeClass, 0);
            // Tested before the heading is appended, so goods without a full repute requirement
            // get no empty price line.
            if (goods.reputeCamp <= 0 || goods.reputeClass <= 0 || goods.reputeValue <= 0 ||
                !repute.GetName(goods.reputeCamp, 0, 0)[0] || !name[0])
                return 1;
            text += itemtext::kPriceTipRepute;
            return g_FormatMoneyText(text, g_ScalePrice(goods.reputeValue, percent), name);
        }
        case 6:
            text += itemtext::kPriceTipGuild;
            return g_FormatMoneyText(text, g_ScalePrice(goods.GuildFundPrice(), percent), itemtext::kUnitGuild);
        default: return 1;
    }
}

void RegisterBuySell() {
    // The table receives the address of the global object, the same one that RequestBuyGoods uses
    // directly.
    PlugManager(MGR_BUY_SELL, &g_BuySell);
}
