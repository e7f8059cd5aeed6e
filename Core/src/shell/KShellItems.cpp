// The windows' item requests and lists (KCoreShell::DoAction, QueryData,
// QueryList, ItemOperation and DropItemAt) on the client player's item list,
// the open shop, the stalls, the forge and the viewed equipment.  Items are
// named by pool index 1..3999; every list writes no more entries than the
// caller's array holds.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/CoreIds.h"
#include "core/CoreRecords.h"
#include "core/CoreGlobals.h"
#include "core/ShellIdHandlers.h"
#include "core/ShellRows.h"
#include "core/modules/IReputeModule.h"
#include "core/modules/ITradeModule.h"
#include "core/KGameSettings.h"
#include "item/KBuySell.h"
#include "item/KItem.h"
#include "item/KItemSet.h"
#include "item/KPlayerForge.h"
#include "item/KPlayerItems.h"
#include "item/KPlayerStall.h"
#include "item/KViewEquip.h"
#include "npc/Npc.h"
#include "player/Player.h"
#include "protocol/ClientPacket.h"
#include "protocol/Protocol.h"
#include "shell/KShellCommon.h"

using namespace shell;

namespace {

constexpr const char* kMenuScript = "\\script\\ui\\class\\menuaction.lua";
constexpr int kEquipParts = itempart_num;
constexpr int kCombineCells = 9;

bool IsItem(int index) { return index > 0 && index < MAX_ITEM_COUNT && g_Item[index].m_Genre > 0; }

// The item of a record of kind 5, or 0.
int ItemOf(const KUiObjectDesc* object) {
    return object && object->nKind == UOD_ITEM && IsItem(object->nIndex) ? object->nIndex : 0;
}

// A container place of a record: {room, x, y}, room -1 for places that name
// no container.
KItemPos PlaceOf(const KUiObjectDesc& object) {
    return {g_PlaceToRoom(object.nPlace), object.nX, object.nY};
}

// One list entry {5, item, x, y, width, height}.
void PutEntry(int32_t* entry, int item, int x, int y) {
    const KItem& it = g_Item[item];
    entry[0] = UOD_ITEM;
    entry[1] = item;
    entry[2] = x;
    entry[3] = y;
    entry[4] = std::max(it.m_Width, 1);
    entry[5] = std::max(it.m_Height, 1);
}

// Walks a room's cells in order; with an array writes up to `room` entries
// of six ints, without one counts.  `take` chooses the items.
template <class Take>
int ListRoom(const KItemGrid* grid, int32_t* out, int room, Take take) {
    if (!grid) return 0;
    const int limit = out ? std::clamp(room, 0, 1 << 20) : 1 << 30;
    int n = 0;
    grid->FindIf([&](int item, int x, int y) {
        if (n >= limit) return true;
        if (!take(item)) return false;
        if (out) PutEntry(out + 6 * n, item, x, y);
        ++n;
        return n >= limit;
    });
    return n;
}

template <int Room>
int ListItems(int32_t* array, int room) {
    return ListRoom(g_PlayerItems.Room(Room), array, room, [](int) { return true; });
}

int ListBagForStall(int32_t* array, int room) {
    return ListRoom(g_PlayerItems.Room(room_bag), array, room,
                    [](int item) { return g_PlayerItems.GetStallPrice(item) > 0; });
}

// Fixed places {5, item, place, 0, width, height} (kind 0 when empty), one
// entry per place, into an array only (no count without one; nothing for
// room 1), never more entries than the array holds.
template <class ItemAt>
int ListPlaces(int32_t* out, int room, int places, ItemAt itemAt) {
    if (!out || room == 1) return 0;
    const int n = std::clamp(room, 0, places);
    for (int p = 0; p < n; ++p) {
        int32_t* e = out + 6 * p;
        const int item = itemAt(p);
        if (IsItem(item)) PutEntry(e, item, p, 0);
        else std::fill(e, e + 6, 0);
    }
    return n;
}

int ListEquipment(int32_t* array, int room) {
    return ListPlaces(array, room, kEquipParts, [](int p) { return g_PlayerItems.GetItemAtXY(room_equip, p, 0); });
}
int ListViewedEquipment(int32_t* array, int room) {
    return ListPlaces(array, room, KViewEquip::kParts, [](int p) { return g_ViewEquip.GetItem(p); });
}
int ListCombineRoom(int32_t* array, int room) {
    return ListPlaces(array, room, kCombineCells, [](int p) { return g_PlayerItems.GetItemAtXY(room_forge, p, 0); });
}

// LST_STALL_GOODS: the goods of the stall being viewed.
int ListStallGoods(int32_t* array, int room) {
    KStallGoodsList& viewed = g_PlayerStall.Viewed();
    const auto& goods = viewed.Goods();
    auto* out = array;
    if (!out) return static_cast<int>(goods.size());
    if (!NpcSet.SearchPlayerID(viewed.m_OwnerId)) return 0;
    const int limit = std::clamp(room, 0, 1 << 20);
    int n = 0;
    for (const auto& [id, g] : goods) {
        if (n >= limit) break;
        if (!IsItem(g.item)) continue;
        PutEntry(out + 6 * n++, g.item, g.x, g.y);
    }
    return n;
}

// The free-cell lists: x, y and place into one record; 1 when found.
int PutFree(KUiObjectDesc* object, int found, int x, int y, int place) {
    if (!object || !found) return 0;
    object->nX = x;
    object->nY = y;
    object->nPlace = place;
    return 1;
}
int FreeBagCell(KUiObjectDesc* record, int) {
    int x = 0, y = 0, place = 0;
    const int found = record ? g_PlayerItems.FindFreeBagCell(&x, &y, &place) : 0;
    return PutFree(record, found, x, y, place);
}
int FreeRepCell(KUiObjectDesc* record, int) {
    int x = 0, y = 0, place = 0;
    const int found = record ? g_PlayerItems.FindFreeRepCell(&x, &y, &place) : 0;
    return PutFree(record, found, x, y, place);
}
template <int Room, int Place, int MaxX>
int FreeRoomCell(KUiObjectDesc* record, int) {
    const KItemGrid* grid = g_PlayerItems.Room(Room);
    int x = 0, y = 0;
    const int found = record && grid ? grid->FindFreeCell(&x, &y) : 0;
    return PutFree(record, found && x <= MaxX, x, y, Place);
}

// LST_EQUIP_PART_OF: the worn part an equipment item goes to.
int EquipPartOf(KUiObjectDesc* record, const KUiObjectDesc* desc) {
    auto* out = record;
    const int item = ItemOf(desc);
    if (!out || !item || !g_Item[item].IsEquipment()) return 0;
    const int part = g_GetEquipPart(g_Item[item].m_DetailType, item, KPlayerItems::kOwner);
    if (part < 0) return 0;
    out->nX = part;
    out->nY = 0;
    out->nPlace = place_equip;
    return 1;
}

// LST_CAN_EQUIP: with param2 whether the item can be worn at the record's
// place (1 yes, 2 no); without it the window's marks of an item or goods.
int CanEquip(const KUiObjectDesc* desc, int atPlace) {
    const auto* object = desc;
    if (!object) return 0;
    if (atPlace) {
        const int item = ItemOf(desc);
        if (!item || !g_Item[item].IsEquipment() || object->nX < 0 || object->nX >= kEquipParts) return 0;
        return g_PlayerItems.CanEquipIndex(item, object->nX) ? 1 : 2;
    }
    int item = 0;
    if (object->nKind == UOD_ITEM) item = ItemOf(desc);
    else if (object->nKind == UOD_SHOP_GOODS) item = g_BuySell.GetGoodsItem(object->nIndex);
    if (!IsItem(item)) return 0;
    const KItem& it = g_Item[item];
    int marks = 1;
    if (it.IsEquipment() && !g_PlayerItems.CanEquip(it, -1)) marks = 2;
    if (it.m_Genre == 3 || (it.m_Genre == 1 && it.GetMagicAttribType(0) == 5)) marks += 8;
    else if (it.m_Genre == 1 && it.GetMagicAttribValue(0) > 0) marks += 0x40;
    else if (it.m_Genre == 2) marks += 0x10;
    else if (it.m_Genre == 4) marks += 0x20;
    return marks;
}

// LST_IS_STACKABLE: the stack size of a stackable bag item, its name and
// its maximum into the text record.
int Stackable(const KUiObjectDesc* desc, char* record) {
    const auto* object = desc;
    const int item = ItemOf(desc);
    if (!item || !record || g_PlayerItems.IsMovePending()) return 0;
    if (object->nPlace != place_bag && object->nPlace != place_extbag) return 0;
    const KItem& it = g_Item[item];
    if (!it.IsStackable() || it.m_MaxStack <= 1) return 0;
    CopyText(record, 128, it.m_Name);
    const int32_t maximum = it.m_MaxStack;
    std::memcpy(record + 128, &maximum, sizeof maximum);
    return it.m_StackCount;
}

int ItemName(char* text, int item) {
    if (text && IsItem(item)) CopyText(text, 128, g_Item[item].m_Name);
    return 0;
}

template <int (*Field)(const KItem&)>
int ItemField(const KUiObjectDesc* desc, int) {
    const int item = ItemOf(desc);
    return item ? Field(g_Item[item]) : 0;
}
int Genre(const KItem& it) { return it.m_Genre; }
int Detail(const KItem& it) { return it.m_DetailType; }
int Particular(const KItem& it) { return it.m_ParticularType; }
int Level(const KItem& it) { return it.m_Level; }
int Series(const KItem& it) { return it.m_Series; }
int Locks(const KItem& it) { return it.m_Locked || it.m_UnlockTime ? 1 : 0; }
// The colour word of the item, that of its name: the item cells draw their
// quality frame in it.
int ColorWord(const KItem& it) { return static_cast<int>(it.m_Color); }

// LST_ITEM_PLACE_KIND: the marks of an item's quality (its low 6 bits):
// 3 for 12..14, 1 below 12, else 5; plus 8 when its base attributes 5 to 9
// hold at least one attribute and every one of them rolled its maximum
// (those the tooltip marks).
int QualityMarks(const KUiObjectDesc* desc, int) {
    const int item = ItemOf(desc);
    if (!item) return 0;
    const KItem& it = g_Item[item];
    const int q = it.GetEnhanceLevel();
    int marks = q >= 12 && q <= 14 ? 3 : (q < 12 ? 1 : 5);
    bool present = false, allMarked = true;
    for (int i = 5; i <= 9; ++i) {
        if (it.m_BaseAttrib[i].nAttribType == 0) continue;
        present = true;
        allMarked = allMarked && it.m_MaxRolled[i];
    }
    if (present && allMarked) marks += 8;
    return marks;
}

int MagicType(const KUiObjectDesc* desc, int number) {
    const int item = ItemOf(desc);
    return item ? g_Item[item].GetMagicAttribType(number) : 0;
}

// --- queries

int Money(int, int) { return g_PlayerItems.GetMoney(0); }
int MoneyStored(int, int) { return g_PlayerItems.GetMoney(1); }
int ExtBagRows(int, int) { return g_PlayerItems.GetExtBagRows(); }
int ExtRepCount(int, int) { return g_PlayerItems.GetExtRepCount(); }
int Carried(int, int) { return static_cast<int>(g_PlayerItems.GetServerWord()); }
int NamedKindCount(int key2, int key1) {
    return g_PlayerItems.CountItemsOfNamedKind(key1, key2);
}
int OpenShopId(int, int) {
    const int id = g_OpenShop().id;
    return id > 0 ? id : 0;
}
int StallText(char* text, int) {
    const char* name = g_PlayerStall.GetName();
    if (!text || !name[0]) return 0;
    CopyText(text, 32, name);
    return 1;
}
int ForgeType(int, int) { return g_PlayerForge.GetType(); }
int ForgeBusy(int, int) { return g_PlayerForge.IsBusy() || g_PlayerForge.IsWaiting() ? 1 : 0; }
// QRY_FORGE_82: the forge script's check of the laid items for a forge
// type (0 met, 2 money short, else unsuitable; -1 refused); the check's
// first output (the cost) into the int at param2 when it ran.
int ForgeCheck(int type, int32_t* cost) {
    int first = 0, second = 0;
    const int answer = g_PlayerForge.CheckByScript(type, &first, &second);
    if (answer != -1 && cost) *cost = first;
    return answer;
}

// --- prices (KUiPriceInfo)

constexpr const char* kSilver = " B\xB9""c";                    // " Bạc"
constexpr const char* kRepairAll = "S\xF6""a t\xCAt c\xB6 ";   // "Sửa tất cả "

bool CannotSell(const KItem& it) {
    return it.m_BindType == 3 || it.m_BindType == 4 || it.m_Locked || it.GetEnhanceLevel() > 0;
}

int GoodsPriceInfo(const KUiObjectDesc& object, KUiPriceInfo& price);

// QRY_ITEM_PRICE_INFO: shop goods (below), a bag item's sell price (half its
// value; stackable kinds by the stack) or a bought-back item's service price
// in money.
int PriceInfo(const KUiObjectDesc* desc, KUiPriceInfo* record) {
    const auto* object = desc;
    auto* price = record;
    if (price && object && object->nKind == UOD_SHOP_GOODS) return GoodsPriceInfo(*object, *price);
    const int item = ItemOf(desc);
    if (!price || !item) return 0;
    const KItem& it = g_Item[item];
    if (object->nPlace == place_bag || object->nPlace == place_extbag) {
        CopyText(price->szName, sizeof price->szName, it.m_Name);
        price->nPrice = it.GetPrice() / 2;
        const bool stacks = it.m_Genre == 6 || it.m_Genre == 7 || it.m_Genre == 9 || it.m_Genre == 10;
        price->nCountLimit = stacks ? std::max(it.m_StackCount, 1) : 1;
        return CannotSell(it) ? 0 : 1;
    }
    if (object->nPlace != place_buyback) return 0;
    const KGameSettings& settings = g_GetGameSettings();
    if (settings.nBuyBackCoin < 1) {
        CopyText(price->szCurrency, sizeof price->szCurrency, kSilver);
        price->nPrice = it.GetServicePrice();
        price->nAffordable = g_PlayerItems.GetMoney(0) >= price->nPrice ? 1 : 0;
    } else {
        // Bought back for coins of the settings' coin (unbound ones count).
        const char* coin = g_CoinItemName(settings.nBuyBackCoin);
        if (!coin) return 0;
        CopyText(price->szCurrency, sizeof price->szCurrency, coin);
        price->nPrice = settings.nBuyBackPrice;
        price->nAffordable =
            g_PlayerItems.CountItemsOfNamedKind(settings.nBuyBackCoin, 0) >= settings.nBuyBackPrice ? 1 : 0;
    }
    CopyText(price->szName, sizeof price->szName, it.m_Name);
    price->nCountLimit = 1;
    return 1;
}

// --- the open shop's goods

constexpr int kNotForSale = 1000000000;

// The goods' unit price in a shop currency before the shop's percent.
int32_t GoodsPrice(const KShopGoods& goods, int currency) {
    switch (currency) {
        case 2: return goods.ItemCoinIndex() > 0 ? goods.ItemCoinPrice() : kNotForSale;
        case 3: return goods.ValueCoinIndex() > 0 ? goods.ValueCoinPrice() : kNotForSale;
        case 4: return goods.ScorePrice();
        case 5: return goods.reputeValue > 0 ? goods.reputeValue : kNotForSale;
        case 6: return goods.GuildFundPrice();
        default: return goods.MoneyPrice();
    }
}

// Calls fn(goods) for each goods of the open shop that has a price in the
// shop's currency, in the shop's order.
template <class F>
void ForEachShopGoods(F&& fn) {
    const KOpenShop shop = g_OpenShop();
    if (shop.id < 1) return;
    for (int position = 0; position < KBuySell::kShopSize; ++position) {
        const KShopGoods* goods = g_BuySell.FindGoods(g_BuySell.GetShopGoodsId(shop.id, position));
        if (goods && GoodsPrice(*goods, shop.currency) < kNotForSale && !fn(*goods)) return;
    }
}

// QRY_SHOP_GOODS: the goods of the open shop laid out on the display grid,
// a new page whenever it is full; with a null array their number.  Only the
// goods priced in the shop's currency are laid out, so an array sized by
// the count always holds them.
int ShopGoods(KUiObjectDesc* array, int) {
    auto* out = array;
    int n = 0;
    if (!out) {
        ForEachShopGoods([&n](const KShopGoods&) { return ++n, true; });
        return n;
    }
    KItemGrid& grid = g_BuySell.Display();
    grid.Clear();
    int page = 0;
    ForEachShopGoods([&](const KShopGoods& goods) {
        const int item = g_BuySell.GetGoodsItem(goods.id);
        if (!IsItem(item)) return true;
        int x = 0, y = 0;
        if (!grid.FindFreeCell(&x, &y)) {
            ++page;
            grid.Clear();
            if (!grid.FindFreeCell(&x, &y)) return false;
        }
        grid.SetCell(item, x, y);
        out[n++] = {UOD_SHOP_GOODS, goods.id, x, y, 1, 1, page};
        return true;
    });
    return n;
}

constexpr const char* kScoreUnit = " Th\xABng B\xB6o";                     // " Thông Bảo"
constexpr const char* kGuildFundUnit = " Ng\xA9n qu\xFD L\xB5nh \xA7\xDE""a";  // " Ngân quỹ Lãnh Địa"

// The name of a shop currency for goods (empty when the settings do not
// name it), and what the player holds of it.
void ShopMeans(const KShopGoods& goods, int currency, const char** name, int64_t* means) {
    *name = "";
    *means = 0;
    switch (currency) {
        case 1: *name = kSilver, *means = g_PlayerItems.GetMoney(0); break;
        case 2: {
            const char* coin = g_CoinItemName(goods.ItemCoinIndex());
            if (coin) *name = coin;
            *means = g_PlayerItems.CountItemsOfNamedKind(goods.ItemCoinIndex(), 0);
            break;
        }
        case 3:
            if (const KValueCoinInfo* coin = g_GetValueCoinInfo(goods.ValueCoinIndex())) {
                *name = coin->szName.c_str();
                *means = Me().m_cTask.GetValue((static_cast<uint32_t>(coin->nTaskGroup) << 16) |
                                               (coin->nTaskId & 0xFFFF));
            }
            break;
        case 4: *name = kScoreUnit, *means = Me().m_nCoinBalance; break;
        case 5: {
            IReputeModule& repute = *g_Modules.repute;
            const int camp = goods.reputeCamp, cls = goods.reputeClass;
            if (camp <= 0 || cls <= 0) break;
            *name = repute.GetName(camp, cls, 0);
            int level = 0, points = 0;
            if (repute.GetRepute(camp, cls, &level, &points)) *means = points;
            break;
        }
        // The guild fund is the territory's and is not kept by the client.
        case 6: *name = kGuildFundUnit; break;
        default: break;
    }
}

// QRY_ITEM_PRICE_INFO for shop goods: the scaled price in the shop's
// currency, named; how many the player's means and the bag can take (at
// least 1), and whether one can be bought.
int GoodsPriceInfo(const KUiObjectDesc& object, KUiPriceInfo& price) {
    const KOpenShop shop = g_OpenShop();
    const KShopGoods* goods = shop.id > 0 ? g_BuySell.FindGoods(object.nIndex) : nullptr;
    const int item = goods ? g_BuySell.GetGoodsItem(goods->id) : 0;
    if (!IsItem(item)) return 0;
    const int32_t unit = GoodsPrice(*goods, shop.currency);
    const char* name = nullptr;
    int64_t means = 0;
    if (unit >= kNotForSale) return 0;
    ShopMeans(*goods, shop.currency, &name, &means);
    CopyText(price.szName, sizeof price.szName, g_Item[item].m_Name);
    price.nPrice = g_ScalePrice(unit, shop.percent);
    price.nCurrencyId = shop.currency;
    CopyText(price.szCurrency, sizeof price.szCurrency, name);
    // Free goods are within anyone's means.
    const int64_t afford = price.nPrice > 0 ? means / price.nPrice : INT64_MAX;
    price.nAffordable = afford >= 1 ? 1 : 0;
    const int64_t room = g_BagCapacityForKind(goods->kind, goods->series, goods->bind);
    const int64_t count = std::min({afford, room, int64_t{std::max(g_Item[item].m_MaxStack, 1)}});
    price.nCountLimit = static_cast<int32_t>(std::max<int64_t>(1, count));
    return 1;
}

int RepairCost(const KItem& it) {
    return it.GetRepairCost(g_ItemSet.m_ItemPriceScale, g_ItemSet.m_MagicPriceScale);
}

// QRY_ITEM_REPAIR_COST: one item's repair cost; whether it needs repair.
int ItemRepairCost(const KUiObjectDesc* desc, KUiPriceInfo* record) {
    const auto* object = desc;
    auto* price = record;
    const int item = ItemOf(desc);
    if (!price || !item || object->nPlace == 17) return 0;
    const KItem& it = g_Item[item];
    price->nPrice = RepairCost(it);
    CopyText(price->szName, sizeof price->szName, it.m_Name);
    price->nCountLimit = 1;
    return it.NeedsRepair() ? 1 : 0;
}

// QRY_REPAIR_ALL_COST: the worn items that need repair, together.
int RepairAllCost(int, KUiPriceInfo* record) {
    auto* price = record;
    if (!price) return 0;
    int64_t sum = 0;
    for (int part = 0; part < kEquipParts; ++part) {
        const int item = g_PlayerItems.GetItemAtXY(room_equip, part, 0);
        if (IsItem(item) && g_Item[item].NeedsRepair()) sum += RepairCost(g_Item[item]);
    }
    price->nPrice = static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX));
    CopyText(price->szName, sizeof price->szName, kRepairAll);
    price->nCountLimit = 1;
    return sum > 0 ? 1 : 0;
}

// QRY_STALL_PRICE: the price the player set for an item of his own stall,
// in ten thousands; always 1.
int OwnStallPrice(const KUiObjectDesc* desc, KUiPriceInfo* record) {
    const auto* object = desc;
    auto* price = record;
    const int item = ItemOf(desc);
    if (!price || !item || object->nPlace == 17) return 0;
    const int set = g_PlayerItems.GetStallPrice(item);
    price->nPrice = set > 0 ? set / 10000 : set;
    price->nCountLimit = 1;
    CopyText(price->szName, sizeof price->szName, g_Item[item].m_Name);
    price->nAffordable = 0;
    return 1;
}

// QRY_ITEM_STALL_PRICE: the price of an item of the stall being viewed; 1
// when it has one above 0.
int ViewedStallPrice(const KUiObjectDesc* desc, KUiPriceInfo* record) {
    const auto* object = desc;
    auto* price = record;
    const int item = ItemOf(desc);
    if (!price || !item || object->nPlace == 17) return 0;
    for (const auto& [id, goods] : g_PlayerStall.Viewed().Goods()) {
        if (goods.item != item || goods.price == 0) continue;
        price->nPrice = static_cast<int32_t>(std::min<uint32_t>(goods.price, INT32_MAX));
        price->nCountLimit = std::max(g_Item[item].m_StackCount, 1);
        CopyText(price->szName, sizeof price->szName, g_Item[item].m_Name);
        price->nAffordable = price->nCountLimit > 1 ? 1 : 0;
        return 1;
    }
    return 0;
}

// LST_OBJECT_17: the viewed partner as one entry, when there is one.
int ViewedPartner(int32_t* out, int) {
    if (!out) return 0;
    std::fill(out, out + 6, 0);
    if (g_ViewEquip.PartnerKind()) {
        out[0] = UOD_ITEM_LINK;
        out[1] = 1;
    }
    return 0;
}

// --- requests

int TradeItem(const KUiObjectDesc* desc, int) { return g_Modules.trade->PutItem(desc); }

int TakeItem(const KUiObjectDesc* from, const KUiObjectDesc* to) {
    const auto* a = from;
    const auto* b = to;
    if (!a && !b) return 1;
    if ((a && a->nPlace == place_quick) || (b && b->nPlace == place_quick)) return 0;
    const KItemPos none{};
    return g_PlayerItems.SetHandFromPositions(a ? PlaceOf(*a) : none, b ? PlaceOf(*b) : none);
}

int ClearHand(int what, int) {
    if (what == 3) g_PlayerItems.ClearHandItem();
    return 1;
}

int PutItem(const KUiObjectDesc* from, const KUiObjectDesc* to) {
    const auto* a = from;
    const auto* b = to;
    if (a && a->nPlace == place_quick) {
        g_PlayerItems.ClearHandItem();
        return 0;
    }
    if (b && b->nPlace == place_quick) return 0;
    if (!a || !b) return 1;
    return g_PlayerItems.RequestMove(PlaceOf(*a), PlaceOf(*b));
}

int ForgePut(const KUiObjectDesc* desc, int) { return g_PlayerForge.PutItem(desc); }

int MoneyTransfer(int deposit, int amount) {
    return deposit ? g_PlayerItems.TransferMoney(0, 1, amount)
                   : g_PlayerItems.TransferMoney(1, 0, amount);
}

int PutOnQuickSlot(const KUiObjectDesc* desc, int) { return g_PlayerItems.PutOnQuickSlot(desc); }

// ACT_GET_QUICK_SLOT: the record rewritten from the slot's content.
int GetQuickSlot(void* desc, int slot) {
    auto* object = static_cast<KUiObjectDesc*>(desc);
    if (!object) return 0;
    const int content = g_PlayerItems.GetQuickSlot(slot, nullptr);
    const int item = g_PlayerItems.GetQuickSlotItem(slot);
    if (IsItem(item)) {
        object->nKind = UOD_ITEM;
        object->nIndex = item;
    } else if (content > 0) {
        object->nKind = UOD_SHORTCUT_SKILL;
        object->nIndex = content;
    } else {
        object->nKind = UOD_NONE;
        object->nIndex = 0;
    }
    return 1;
}

bool ShopOpen() { return g_OpenShop().id > 0; }

int ShopSell(const KUiObjectDesc* desc, int count) {
    const int item = ItemOf(desc);
    return ShopOpen() && item ? g_PlayerItems.RequestShopSell(item, count) : 0;
}

int ShopBuy(const KUiObjectDesc* object, const KUiBuyAmount* amount) {
    if (!ShopOpen() || !object || object->nKind != UOD_SHOP_GOODS || !amount) return 0;
    if (amount->nCount <= 0 || object->nIndex <= 0) return 0;
    return g_PlayerItems.RequestBuyGoods(object->nIndex, amount->nCount, amount->nBoundCoin);
}

int ShopRepair(const KUiObjectDesc* desc, int) {
    const int item = ItemOf(desc);
    return ShopOpen() && item ? g_PlayerItems.RequestRepair(item, 1) : 0;
}
int ShopRepairAll(int, int) {
    g_PlayerItems.RequestRepair(0, 2);
    return 1;
}
int PaidService(const KUiObjectDesc* desc, int) {
    const auto* object = desc;
    const int item = ItemOf(desc);
    if (!ShopOpen() || !item || object->nPlace != place_buyback) return 0;
    return g_PlayerItems.RequestBuyBack(item);
}
int ExchangeCoin(int, int) {
    if (ShopOpen()) RunScript(kMenuScript, "OnExchangeCoin", "d", g_OpenShop().id);
    return 1;
}

int ViewEquip(const KUiPlayerRef* record, int) {
    const auto* ref = record;
    if (!ref) return 1;
    char name[sizeof ref->szName];
    CopyText(name, sizeof name, ref->szName);
    g_ViewEquip.Request(ref->uOwnerId, name);
    return 1;
}
int ViewEquipClear(int, int) {
    g_ViewEquip.Clear();
    return 1;
}

int StallName(const char* text, int) {
    if (text) {
        char name[32];
        CopyText(name, sizeof name, text);
        g_PlayerStall.SetName(name);
    }
    return 1;
}
int StallPrice(const KUiObjectDesc* desc, int price) {
    const auto* object = desc;
    const int item = ItemOf(desc);
    if (!item || (object->nPlace != 25 && object->nPlace != place_bag)) return 1;
    const int value = price > 0 ? std::min(price, INT32_MAX / 10000) * 10000 : 0;
    return g_PlayerStall.SetItemPrice(item, value);
}
int StallOpen(int, int) { return g_PlayerStall.RequestToggle(); }
int StallRemove(int, int item) { return g_PlayerStall.RemovePrice(item); }
int StallBuy(const KUiObjectDesc* desc, int count) {
    const auto* object = desc;
    const int item = ItemOf(desc);
    if (!item || object->nPlace != 26) return 0;
    return g_PlayerStall.BuyFromStall(item, count);
}
int StallClose(int, int) {
    g_PlayerStall.Close();
    return 1;
}

int ForgeOpen(int type, int) { return g_PlayerForge.RequestOpen(type); }
int ForgeOp4(int value, int) { return g_PlayerForge.RequestOp4(value); }
int ForgeOp5(int value, int) { return g_PlayerForge.RequestOp5(value); }

int ShopClose(int, int) {
    const int shop = g_OpenShop().id;
    g_BuySell.ClearShopItems();
    Me().m_OpenShop[0] = -1;
    if (g_pNetClient) KClientPacket::Standard(C2S_SHOP_CLOSE).u32(static_cast<uint32_t>(shop)).Send();
    return 1;
}

int DropLocked(int, int) { return g_PlayerItems.IsDropLocked(); }


}  // namespace

void RegisterItemShellRows() {
    RegisterShellRow<ShellRow::List::Bag, ListItems<room_bag>>();
    RegisterShellRow<ShellRow::List::Repository, ListItems<room_rep>>();
    RegisterShellRow<ShellRow::List::ExtBag, ListItems<room_extbag>>();
    RegisterShellRow<ShellRow::List::ExtRepository1, ListItems<room_extrep1>>();
    RegisterShellRow<ShellRow::List::ExtRepository2, ListItems<room_extrep2>>();
    RegisterShellRow<ShellRow::List::ExtRepository3, ListItems<room_extrep3>>();
    RegisterShellRow<ShellRow::List::Equipment, ListEquipment>();
    RegisterShellRow<ShellRow::List::Room11, ListItems<room_buyback>>();
    RegisterShellRow<ShellRow::List::BagForStall, ListBagForStall>();
    RegisterShellRow<ShellRow::List::StallGoods, ListStallGoods>();
    RegisterShellRow<ShellRow::List::FreeBagCell, FreeBagCell>();
    RegisterShellRow<ShellRow::List::FreeRepositoryCell, FreeRepCell>();
    RegisterShellRow<ShellRow::List::EquipPartOf, EquipPartOf>();
    RegisterShellRow<ShellRow::List::FreeRoom9Cell, FreeRoomCell<room_give, place_give, 1 << 20>>();
    RegisterShellRow<ShellRow::List::FreeRoom10Cell, FreeRoomCell<room_forge, place_forge, 7>>();
    RegisterShellRow<ShellRow::List::FreeRoom7Cell, FreeRoomCell<room_trade, place_trade, 1 << 20>>();
    RegisterShellRow<ShellRow::List::ObjectsNear, ListViewedEquipment>();
    RegisterShellRow<ShellRow::List::CanEquip, CanEquip>();
    RegisterShellRow<ShellRow::List::GiveRoom, ListItems<room_give>>();
    RegisterShellRow<ShellRow::List::CombineRoom, ListCombineRoom>();
    RegisterShellRow<ShellRow::List::IsStackable, Stackable>();
    RegisterShellRow<ShellRow::List::ItemName, ItemName>();
    RegisterShellRow<ShellRow::List::ItemGenre, ItemField<Genre>>();
    RegisterShellRow<ShellRow::List::ItemField400, ItemField<ColorWord>>();
    RegisterShellRow<ShellRow::List::ItemDetail, ItemField<Detail>>();
    RegisterShellRow<ShellRow::List::ItemParticular, ItemField<Particular>>();
    RegisterShellRow<ShellRow::List::ItemLevel, ItemField<Level>>();
    RegisterShellRow<ShellRow::List::ItemSeries, ItemField<Series>>();
    RegisterShellRow<ShellRow::List::MagicAttribType, MagicType>();
    RegisterShellRow<ShellRow::List::ItemHas31, ItemField<Locks>>();
    RegisterShellRow<ShellRow::List::ItemPlaceKind, QualityMarks>();
    RegisterShellRow<ShellRow::List::List35, DropLocked>();
    RegisterShellRow<ShellRow::Query::ItemPriceInfo, PriceInfo>();
    RegisterShellRow<ShellRow::Query::ItemRepairCost, ItemRepairCost>();
    RegisterShellRow<ShellRow::Query::RepairAllCost, RepairAllCost>();
    RegisterShellRow<ShellRow::Query::Money, Money>();
    RegisterShellRow<ShellRow::Query::MoneyStored, MoneyStored>();
    RegisterShellRow<ShellRow::Query::ItemCount, NamedKindCount>();
    RegisterShellRow<ShellRow::Query::Query22, Carried>();
    RegisterShellRow<ShellRow::Query::ExtBagRows, ExtBagRows>();
    RegisterShellRow<ShellRow::Query::ExtStorageCount, ExtRepCount>();
    RegisterShellRow<ShellRow::Query::OpenShop, OpenShopId>();
    RegisterShellRow<ShellRow::Query::StallPrice, OwnStallPrice>();
    RegisterShellRow<ShellRow::Query::ItemStallPrice, ViewedStallPrice>();
    RegisterShellRow<ShellRow::List::Object17, ViewedPartner>();
    RegisterShellRow<ShellRow::Action::TradeItem, TradeItem>();
    RegisterShellRow<ShellRow::Query::ShopGoods, ShopGoods>();
    RegisterShellRow<ShellRow::Query::PlayerText, StallText>();
    RegisterShellRow<ShellRow::Query::ForgeType, ForgeType>();
    RegisterShellRow<ShellRow::Query::ForgeBusy, ForgeBusy>();
    RegisterShellRow<ShellRow::Query::Forge82, ForgeCheck>();
    RegisterShellRow<ShellRow::Action::TakeItem, TakeItem>();
    RegisterShellRow<ShellRow::Action::ClearHandItem, ClearHand>();
    RegisterShellRow<ShellRow::Action::PutItem, PutItem>();
    RegisterShellRow<ShellRow::Action::ForgePutItem, ForgePut>();
    RegisterShellRow<ShellRow::Action::MoneyTransfer, MoneyTransfer>();
    RegisterShellRow<ShellRow::Action::PutOnQuickSlot, PutOnQuickSlot>();
    RegisterShellRow<ShellRow::Action::GetQuickSlot, GetQuickSlot>();
    RegisterShellRow<ShellRow::Action::ShopSell, ShopSell>();
    RegisterShellRow<ShellRow::Action::ShopBuyGoods, ShopBuy>();
    RegisterShellRow<ShellRow::Action::ShopRepair, ShopRepair>();
    RegisterShellRow<ShellRow::Action::ShopRepairAll, ShopRepairAll>();
    RegisterShellRow<ShellRow::Action::PaidService, PaidService>();
    RegisterShellRow<ShellRow::Action::ExchangeCoin, ExchangeCoin>();
    RegisterShellRow<ShellRow::Action::ShopClose, ShopClose>();
    RegisterShellRow<ShellRow::Action::ViewEquip, ViewEquip>();
    RegisterShellRow<ShellRow::Action::ViewEquipClear, ViewEquipClear>();
    RegisterShellRow<ShellRow::Action::StallName, StallName>();
    RegisterShellRow<ShellRow::Action::StallPrice, StallPrice>();
    RegisterShellRow<ShellRow::Action::StallOpen, StallOpen>();
    RegisterShellRow<ShellRow::Action::StallRemove, StallRemove>();
    RegisterShellRow<ShellRow::Action::StallBuy, StallBuy>();
    RegisterShellRow<ShellRow::Action::StallClose, StallClose>();
    RegisterShellRow<ShellRow::Action::ForgeOpen, ForgeOpen>();
    RegisterShellRow<ShellRow::Action::ForgeOp4, ForgeOp4>();
    RegisterShellRow<ShellRow::Action::ForgeOp5, ForgeOp5>();
}
