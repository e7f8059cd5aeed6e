/*
 * Keeps the player's own price list and stall name, sends the stall requests and applies the
 * server's stall messages. Prices are keyed by server item id, not by pool index, and
 * BuildOfferList tests them against the bag again before they go out. ProcessMessage picks a
 * handler by the message's type byte: an opened stall sets state 2 and the owner, and the goods
 * that arrive later become local pool items. The viewed list owns those items, so whoever drops an
 * entry has to give its item back to g_ItemSet.
 */
#include "item/KPlayerStall.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/CoreNotify.h"
#include "core/CoreNotifyHelpers.h"
#include "core/KSysMsg.h"
#include "core/WorldModules.h"
#include "core/modules/IPlayerModule.h"
#include "item/KBuySell.h"
#include "item/KItem.h"
#include "item/KItemSet.h"
#include "item/KItemTexts.h"
#include "item/KPlayerItems.h"
#include "map/KSubWorld.h"
#include "npc/Npc.h"
#include "platform/ByteReader.h"
#include "protocol/ClientPacket.h"

KPlayerStall g_PlayerStall;
KStallMgr g_StallMgr;

namespace {

// Index 0 means no item, so the usable range is 1 to MAX_ITEM_COUNT - 1.
bool IsPoolIndex(int item) { return item > 0 && item < MAX_ITEM_COUNT; }
// Dereferenced without a test, so g_Modules.player must be set before any stall method that uses
// it runs.
IPlayerModule& Me() { return *g_Modules.player; }

// The highest price SetItemPrice takes. Three pieces at this price already pass 32 bits, which is
// why the sums below are int64_t.
constexpr int kMaxPrice = 999999999;
// The task whose value above 0 is the stall licence where a map asks for one.
constexpr uint32_t kStallLicenceTask = 0x20001;

// Copies a fixed text field (terminated, at most size - 1 bytes).
void CopyText(char* out, size_t size, const uint8_t* text, size_t length) {
    // strnlen stops at the field's end, so a field without a terminator is fine. A full 32-byte
    // field gives 31 characters in a 32-byte output and all 32 in a 33-byte one.
    const size_t n = std::min(strnlen(reinterpret_cast<const char*>(text), length), size - 1);
    std::memcpy(out, text, n);
    out[n] = 0;
}

}  // namespace

// ------------------------------------------------------------------ viewed goods

void KStallGoodsList::Clear() {
    // The pool items go first, because their indices are known only through these entries. The
    // owner id and name stay as they are; OnStallGoods clears the list and still needs the id
    // afterwards.
    for (auto& [id, goods] : m_Goods)
        if (IsPoolIndex(goods.item)) g_ItemSet.Remove(goods.item);
    m_Goods.clear();
}

void KStallGoodsList::Put(uint32_t serverId, const KStallGoods& goods) {
    // A second Put under the same id frees the item it replaces. When both entries name the same
    // pool index nothing is freed, or the new entry would point at a removed item.
    auto it = m_Goods.find(serverId);
    if (it != m_Goods.end() && it->second.item != goods.item && IsPoolIndex(it->second.item))
        g_ItemSet.Remove(it->second.item);
    m_Goods[serverId] = goods;
}

const KStallGoods* KStallGoodsList::Find(uint32_t serverId) const {
    auto it = m_Goods.find(serverId);
    return it == m_Goods.end() ? nullptr : &it->second;
}

// Drops only the entry. The caller has to remove the pool item beforehand, as ForgetViewedCopy
// does.
void KStallGoodsList::Erase(uint32_t serverId) { m_Goods.erase(serverId); }

// Appends in ascending server id order without emptying the output. The copies carry the same pool
// indices, which the list still owns.
void KStallGoodsList::CopyTo(std::vector<KStallGoods>& out) const {
    for (const auto& [id, goods] : m_Goods) out.push_back(goods);
}

// ------------------------------------------------------------------ own stall

int KPlayerStall::Clear() {
    // Resets the local side only and sends no request of its own, unlike Close.
    Me().SetStallState(0);
    m_Name[0] = 0;
    m_Prices.clear();
    m_Viewed.Clear();
    m_Viewed.m_OwnerId = 0;
    m_Viewed.m_OwnerName[0] = 0;
    return 1;
}

int KPlayerStall::State() const { return Me().StallState(); }

void KPlayerStall::SetName(const char* text) {
    if (!text) return;
    std::snprintf(m_Name, sizeof m_Name, "%s", text);
}

// Prices the whole current stack under mark 1, the mark Toggle later offers. A price of 0 or less,
// or an empty stack, takes the price off instead.
int KPlayerStall::SetItemPrice(int item, int price) {
    if (!IsPoolIndex(item) || price > kMaxPrice) return 0;
    const KItem& it = g_Item[item];
    if (it.IsTradeBlocked()) {
        g_ShowSystemMessage(itemtext::kCannotTrade);
        return 0;
    }
    const int result = price > 0 && it.m_StackCount > 0 ? PutPrice(item, price, it.m_StackCount, 1) : RemovePrice(item);
    // Sent whether or not the list changed, so a refused price also refreshes the view.
    ntf::StallRefresh(0, 0);
    return result;
}

int KPlayerStall::PutPrice(int item, int price, int count, int mark) {
    if (!IsPoolIndex(item)) return 0;
    const uint32_t key = g_Item[item].m_ServerId;
    // For an item already listed, a zero price or count removes the entry. The 0 returned then
    // means that nothing is priced, not that the call failed.
    if (m_Prices.count(key) && (price == 0 || count == 0)) {
        m_Prices.erase(key);
        return 0;
    }
    int entry = 0;
    // The id must lead back to this very pool index among the player's own items, which keeps a
    // pool item that is not the player's out of the price list.
    if (g_PlayerItems.FindById(key, &entry) != item || !entry) return 0;
    m_Prices[key] = {count, price, mark};
    return 1;
}

int KPlayerStall::RemovePrice(int item) {
    KItemPos pos;
    // Only items lying in the bag qualify. The result is 1 even if the item had no price, since
    // erasing an absent key does nothing.
    if (!IsPoolIndex(item) || !g_PlayerItems.GetItemPosition(item, &pos) || pos.room != room_bag) return 0;
    m_Prices.erase(g_Item[item].m_ServerId);
    return 1;
}

int KPlayerStall::ClearPricesOfMark(int mark) {
    std::erase_if(m_Prices, [mark](const auto& p) { return p.second.mark == mark; });
    ntf::StallRefresh(0, 0);
    return 1;
}

const KStallPrice* KPlayerStall::FindPrice(uint32_t serverId) const {
    auto it = m_Prices.find(serverId);
    return it == m_Prices.end() ? nullptr : &it->second;
}

// Collects the entries whose mark equals mode, dropping stale ones on the way. The list should
// come in empty, because the final test for "no price" looks at its size. On a return of 0 it may
// be partly filled and must not be used.
int KPlayerStall::BuildOfferList(std::vector<KStallOffer>& list, int mode) {
    int64_t total = 0, pieces = 0;
    const int64_t money = g_PlayerItems.GetMoney(0), limit = g_PlayerItems.GetMoneyLimit();
    for (auto it = m_Prices.begin(); it != m_Prices.end();) {
        KStallPrice& record = it->second;
        if (record.mark != mode) {
            ++it;
            continue;
        }
        const int item = g_PlayerItems.FindById(it->first);
        KItemPos pos;
        // Mode 1 offers what the stack holds now, other modes the recorded count. An entry priced
        // at 5 pieces whose stack has shrunk to 3 is offered, and written back below, as 3.
        const int count = item ? (mode == 1 ? g_Item[item].m_StackCount : record.count) : 0;
        const bool inBag = item && g_PlayerItems.GetItemPosition(item, &pos) && pos.room == room_bag;
        // An item that is gone or has left the bag loses its price here. pos is used further down
        // only because inBag proves that it was filled.
        if (!inBag || record.price <= 0 || count <= 0) {
            // erase returns the next entry, so the loop must not advance the iterator again.
            it = m_Prices.erase(it);
            continue;
        }
        record.count = count;
        const KStallOffer offer{static_cast<uint8_t>(pos.x), static_cast<uint8_t>(pos.y), it->first,
                                static_cast<uint32_t>(record.price), static_cast<uint16_t>(count)};
        if (mode != 0) {
            // Everything offered is assumed sold: 20 pieces at 500000000 add 10000000000, which
            // needs 64 bits. That sum plus the money held must stay within the money limit.
            total += static_cast<int64_t>(count) * record.price;
            if (total + money < 0 || total + money > limit) {
                g_ShowChatLine(itemtext::kStallMoneyCap);
                return 0;
            }
        } else {
            // Mode 0 tests bag room instead of money. The count runs over all offers so far and is
            // compared with the room for the current item's kind.
            pieces += count;
            const KItem& i = g_Item[item];
            if (g_BagCapacityForKind({i.m_Genre, i.m_DetailType, i.m_ParticularType, i.m_Level}, i.m_Series,
                                     i.m_Bound) < pieces) {
                g_ShowChatLine(itemtext::kStallBagFull);
                return 0;
            }
        }
        list.push_back(offer);
        ++it;
    }
    if (list.empty()) {
        g_ShowChatLine(itemtext::kStallNoPrice);
        return 0;
    }
    return 1;
}

int KPlayerStall::Toggle() {
    IPlayerModule& me = Me();
    // An open stall is only asked to close; the state is not changed here.
    if (me.StallState() == 1) {
        KClientPacket::Extended(C2S_STALL, 3).Send();
        return 1;
    }
    // While looking at another stall nothing is sent, yet the result is 1.
    if (me.StallState() != 0) return 1;
    if (me.CheckStallScript() == 0) return 0;
    KNpc* npc = g_GetNpc(me.ClientNpc());
    // Shows the reason and yields 0, so the player sees just the first condition that fails.
    auto refuse = [](const char* text) {
        g_ShowChatLine(text);
        return 0;
    };
    if (me.IsLocked()) return refuse(itemtext::kProtectionLock);
    // The map's stall rule: 0 (no map entered yet) forbids, 2 asks for the
    // licence task, any other allows.
    switch (SubWorld[0].m_nMapMode) {
    case 0: return refuse(itemtext::kStallNotHere);
    case 2:
        if (me.TaskValue(kStallLicenceTask) <= 0) return refuse(itemtext::kStallLicence);
        break;
    default: break;
    }
    if (me.RestrictionFlags() & 0x800) return refuse(itemtext::kStallNotHere);
    if (npc && npc->m_nFightMode) return refuse(itemtext::kStallSafeZone);
    // Being in a team refuses even when there is no npc, since that test stands outside the npc
    // part.
    if ((npc && (npc->m_nRideLook || (npc->GetResKind() >= 1 && npc->GetResKind() <= 4))) || me.TeamId() != 0)
        return refuse(itemtext::kStallRiding);
    if (!m_Name[0]) return refuse(itemtext::kStallNoName);
    // The name goes out before the offers are built. If BuildOfferList then fails, the server has
    // received the name but no goods.
    KClientPacket::Extended(C2S_STALL, 1).u32(0).text(m_Name, 40).Send();
    std::vector<KStallOffer> offers;
    if (!BuildOfferList(offers, 1)) return 0;
    if (npc && npc->m_nDoing != do_sit) npc->SitDown(1);
    int64_t total = 0;
    auto packet = KClientPacket::Extended(C2S_STALL, 0);
    packet.u16(static_cast<uint16_t>(offers.size()));
    for (const KStallOffer& o : offers) {
        total += static_cast<int64_t>(o.count) * o.price;
        // Each offer takes 1 + 1 + 4 + 4 + 4 + 2 = 16 bytes, so three offers follow the count as
        // 48 bytes.
        packet.u8(o.x).u8(o.y).u32(o.serverId).u32(o.price).u32(0).u16(o.count);
    }
    const int64_t money = g_PlayerItems.GetMoney(0) + total;
    if (money < 0 || money > g_PlayerItems.GetMoneyLimit()) {
        g_ShowChatLine(itemtext::kStallMoneyCap);
        return 0;
    }
    // Sent only after the total has passed the limit. Nothing in this method sets the state to 1.
    packet.Send();
    return 1;
}

int KPlayerStall::BuyFromStall(int item, int count) {
    // item is the pool index of the viewed copy. Its server id finds the goods entry, so an item
    // that is not in the viewed stall is refused below.
    if (!IsPoolIndex(item) || count <= 0) return 0;
    if (Me().IsLocked()) {
        g_ShowChatLine(itemtext::kStallBuyLocked);
        return 0;
    }
    const KItem& it = g_Item[item];
    // More than one piece can be asked for only when the item stacks.
    if (count != 1 && it.m_MaxStack <= 1) return 0;
    const KStallGoods* goods = m_Viewed.Find(it.m_ServerId);
    if (!goods) return 0;
    if (g_PlayerItems.GetMoney(0) < static_cast<int64_t>(goods->price)) {
        g_ShowChatLine(itemtext::kStallBuyNoMoney);
        return 0;
    }
    const KBagRequest request{{it.m_Genre, it.m_DetailType, it.m_ParticularType, it.m_Level}, it.m_Series, 0, count,
                              it.m_ExpiryValue != 0};
    if (!g_BagCanTake(&request, 1)) {
        g_ShowChatLine(itemtext::kStallBuyNoSpace);
        return 0;
    }
    // Position and price come from the goods record the server sent, not from the caller. The
    // viewed list is left alone until new goods arrive or ForgetViewedCopy is called.
    KClientPacket::Extended(C2S_STALL, 2)
        .u32(m_Viewed.m_OwnerId)
        .u32(it.m_ServerId)
        .u8(static_cast<uint8_t>(goods->x))
        .u8(static_cast<uint8_t>(goods->y))
        .u32(goods->price)
        .u16(static_cast<uint16_t>(count))
        .Send();
    // The same request that OnStallOpened sends, placed after the purchase.
    KClientPacket::Extended(C2S_STALL, 5).u32(m_Viewed.m_OwnerId).Send();
    return 1;
}

void KPlayerStall::Close() {
    // Acts only while looking at a stall; the player's own stall is closed through Toggle.
    if (Me().StallState() != 2) return;
    m_Viewed.Clear();
    Me().SetStallState(0);
    KClientPacket::Extended(C2S_STALL, 3).Send();
}

void KPlayerStall::ForgetViewedCopy(uint32_t serverId) {
    if (const KStallGoods* goods = m_Viewed.Find(serverId)) {
        // goods points into the map, so its item has to be freed before Erase destroys the entry.
        if (IsPoolIndex(goods->item)) g_ItemSet.Remove(goods->item);
        m_Viewed.Erase(serverId);
    }
}

void KPlayerStall::ShowResult(int number) {
    static const char* const kTexts[13] = {
        itemtext::kStallResult1,  itemtext::kStallResult2,  itemtext::kStallResult3, itemtext::kStallResult4,
        itemtext::kStallResult5,  itemtext::kStallResult6,  itemtext::kStallResult7, itemtext::kStallResult8,
        itemtext::kStallResult9,  itemtext::kStallResult10, itemtext::kStallResult11, itemtext::kStallResult12,
        itemtext::kStallResult13,
    };
    // Numbers count from 1: 1 shows the first text and 13 the last. Any other number shows
    // nothing.
    if (number >= 1 && number <= 13) g_ShowChatLine(kTexts[number - 1]);
}

// ------------------------------------------------------------------ server messages

int KStallMgr::ProcessMessage(void* message, int length) {
    const auto* p = static_cast<const uint8_t*>(message);
    // The first four bytes are the header, with the type in byte 3, so anything shorter cannot be
    // routed.
    if (!p || length < 4) return 0;
    const uint32_t n = static_cast<uint32_t>(length);
    plat::ByteReader r(p, n);
    r.skip(4);
    switch (p[3]) {
        case 0: {
            const int32_t result = r.i32();
            if (!r.ok()) return 0;
            g_PlayerStall.ShowResult(result);
            return 1;
        }
        // The handlers return nothing, so the result is 1 even when one of them drops a message
        // that is too short.
        case 1: OnStallOpened(p, n); return 1;
        case 2: OnStallGoods(p, n); return 1;
        case 4: g_ShowSystemMessage(itemtext::kStallSoldOut); return 1;
        case 6: {
            // 4 header bytes, two 32-byte names and a 4-byte number make 72.
            if (n < 72) return 0;
            char buyer[33], item[33];
            CopyText(buyer, sizeof buyer, p + 4, 32);
            CopyText(item, sizeof item, p + 36, 32);
            r.skip(64);
            g_ShowSystemMessageF(itemtext::kStallBought, buyer, r.i32(), item);
            return 1;
        }
        case 11: OnOwnStallPrices(p, n); return 1;
        default: return 0;
    }
}

void KStallMgr::OnStallOpened(const uint8_t* p, uint32_t n) {
    plat::ByteReader r(p, n);
    r.skip(4);
    const uint32_t owner = r.u32();
    // 40 is the header, the owner id and a 32-byte name. The test comes before anything is stored,
    // so a short message leaves the viewed stall untouched.
    if (!r.ok() || n < 40) return;
    KStallGoodsList& viewed = g_PlayerStall.Viewed();
    viewed.m_OwnerId = owner;
    CopyText(viewed.m_OwnerName, sizeof viewed.m_OwnerName, p + 8, 32);
    // State 2 is what lets Close act later.
    Me().SetStallState(2);
    KClientPacket::Extended(C2S_STALL, 5).u32(owner).Send();
}

void KStallMgr::OnStallGoods(const uint8_t* p, uint32_t n) {
    plat::ByteReader r(p, n);
    r.skip(8);
    const int32_t count = r.i32();
    if (!r.ok()) return;
    KStallGoodsList& viewed = g_PlayerStall.Viewed();
    // Runs only once the 12-byte head has been read, so a truncated message keeps the old goods.
    viewed.Clear();
    // Only the records the message really holds are read.
    const int64_t fits = (static_cast<int64_t>(n) - 12) / 100;
    for (int64_t i = 0; i < std::min<int64_t>(count, fits); ++i) {
        const uint8_t* rec = p + 12 + i * 100;
        // The reader is confined to one record, so a bad record cannot read on into the next.
        plat::ByteReader rr(rec, 100);
        KItemSyncRecord sync;
        if (!sync.Read(rr)) break;
        const int x = rr.u8(), y = rr.u8();
        const uint32_t price = rr.u32();
        KItem* item = nullptr;
        const int index = g_ItemSet.CreateFromSync(sync, &item);
        // A record that makes no item is skipped and the rest are still read, whereas an
        // unreadable record ends the loop.
        if (index <= 0) continue;
        item->m_StallPrice = static_cast<int32_t>(price);
        KStallGoods goods;
        std::memcpy(goods.record, rec, 100);
        goods.item = index;
        goods.x = x;
        goods.y = y;
        goods.price = price;
        // From here the list owns the new pool item. If an id comes twice, Put frees the earlier
        // copy.
        viewed.Put(sync.ServerId, goods);
    }
    const int npc = NpcSet.SearchID(viewed.m_OwnerId);
    // The shop window is announced only if the owner is found at an index from 1 to 255; the goods
    // are stored either way.
    if (npc >= 1 && npc <= 255) {
        char name[64] = {};
        std::snprintf(name, sizeof name, "%s", g_Npc[npc].m_szName);
        ntf::PlayerShop(name, 1);
    }
}

void KStallMgr::OnOwnStallPrices(const uint8_t* p, uint32_t n) {
    plat::ByteReader r(p, n);
    r.skip(4);
    const int count = r.u16();
    if (!r.ok()) return;
    // n - 6 cannot wrap, because the reads above prove at least 6 bytes. With n = 46 this gives
    // two records of 20 bytes.
    const int fits = static_cast<int>((n - 6) / 20);
    const int records = std::min(count, fits);
    if (records > 1) {
        // A list of two or more replaces the prices; one record is added to them.
        for (const auto& [id, price] : std::map<uint32_t, KStallPrice>(g_PlayerStall.Prices()))
            g_PlayerStall.ErasePrice(id);
    }
    for (int i = 0; i < records; ++i) {
        r.skip(2);
        const uint32_t id = r.u32();
        const int32_t price = r.i32();
        r.skip(4);
        const int c = r.u16();
        const int32_t mark = r.i32();
        if (!r.ok()) return;
        int entry = 0;
        const int item = g_PlayerItems.FindById(id, &entry);
        // Items the player does not hold are passed over. A zero price or count makes PutPrice
        // take out an existing entry.
        if (item && entry) g_PlayerStall.PutPrice(item, price, c, mark);
    }
}
