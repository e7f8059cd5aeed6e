/*
 * Keeps the client's copy of the player's items: pool indexes sit in list entries, and each entry
 * names the room cell that shows its item. The server message handlers at the end drive it: a sync
 * builds a pool item and passes it to Add, while a removal finds the item by server id and passes
 * it to RemoveItem. Those two keep the entry, the grid cell, the bag weight, the expiry list and
 * the free and used chains in step, and tell the windows through core events. Money, extension
 * sizes and the hand item are plain values beside the list.
 */
#include "item/KPlayerItems.h"

#include <algorithm>

#include "core/CoreNotify.h"
#include "core/CoreNotifyHelpers.h"
#include "core/CoreRecords.h"
#include "core/KGameSettings.h"
#include "core/KSysMsg.h"
#include "core/WorldModules.h"
#include "core/modules/IPlayerModule.h"
#include "engine/KDebug.h"
#include "item/KItem.h"
#include "item/KItemSet.h"
#include "item/KItemTexts.h"
#include "item/KPlayerForge.h"
#include "item/KPlayerStall.h"
#include "platform/ByteReader.h"

// The constructor runs Reset during static initialisation. The hand and the quick slots are still
// 0 then, so Reset's clean-up branches for them leave the item pool alone.
KPlayerItems g_PlayerItems;

namespace {

struct RoomSize {
    int w, h;
};
// Width and height in cells, indexed by ITEM_ROOM, so the order must follow the enum: entry 0 is
// the row of 17 worn parts, entry 10 the forge row of 9.
constexpr RoomSize kRoomSizes[room_num] = {{17, 1}, {5, 7}, {6, 8}, {5, 7}, {6, 8}, {6, 8},
                                           {6, 8},  {5, 3}, {5, 3}, {4, 3}, {9, 1}, {5, 4}};
// Window place kind of each room, also in ITEM_ROOM order. g_PlaceToRoom searches the first seven
// entries for the reverse mapping.
constexpr int kRoomPlaces[room_num] = {4, 5, 6, 7, 14, 15, 16, 18, 19, 20, 21, 22};

// Index 0 means "no item" throughout, so it fails here along with out-of-range values. Check this
// before using an index on g_Item.
bool IsPoolIndex(int item) { return item > 0 && item < MAX_ITEM_COUNT; }

}  // namespace

bool g_IsBagRoom(int room) { return room == room_bag || room == room_extbag; }
int g_BagRoomToPlace(int room) { return room == room_bag ? place_bag : room == room_extbag ? place_extbag : 0; }
int g_RoomPlaceKind(int room) { return room >= 0 && room < room_num ? kRoomPlaces[room] : 0; }
int g_MovePlaceKind(int room) { return room >= 0 && room <= room_trade ? kRoomPlaces[room] : 0; }
// Stops at room_extrep3, so trade, give, forge and buy-back places give -1 although they have a
// place kind: 15 gives room 5, but 18 gives -1.
int g_PlaceToRoom(int place) {
    for (int room = 0; room <= room_extrep3; ++room)
        if (kRoomPlaces[room] == place) return room;
    return -1;
}

bool KItemFilter::Matches(const KItem& item) const {
    const int want[4] = {kind.Genre, kind.DetailType, kind.ParticularType, kind.Level};
    const int have[4] = {item.m_Genre, item.m_DetailType, item.m_ParticularType, item.m_Level};
    for (int i = 0; i < 4; ++i) {
        // The first value of 0 or below ends the kind check and later values are ignored. With {2,
        // 3, 0, 5} an item needs genre 2 and detail 3, and the level 5 is not looked at. A genre
        // of 0 therefore matches every kind.
        if (want[i] <= 0) break;
        if (want[i] != have[i]) return false;
    }
    // Series and bound use -1 for "any", because 0 is a value that can be asked for. They are
    // checked even when the kind comparison stopped early.
    if (series >= 0 && item.m_Series != series) return false;
    if (bound >= 0 && item.m_Bound != bound) return false;
    return true;
}

// ------------------------------------------------------------------ links

void KPlayerItems::KLinks::Init() {
    std::fill(std::begin(next), std::end(next), 0);
    std::fill(std::begin(prev), std::end(prev), 0);
    std::fill(std::begin(linked), std::end(linked), false);
}

// Links entry i at the front of the chain. Index 0 is the head and never an entry, so a 0 in next
// marks the end. The linked flag makes a second insert of the same entry harmless to the chain.
void KPlayerItems::KLinks::Insert(int i) {
    if (i <= 0 || i >= kEntries || linked[i]) return;
    next[i] = next[0];
    prev[i] = 0;
    if (next[0]) prev[next[0]] = i;
    next[0] = i;
    linked[i] = true;
}

// Unlinks entry i. When i is first, prev[i] is 0 and the write to next[prev[i]] moves the head
// itself, so no special case is needed.
void KPlayerItems::KLinks::Remove(int i) {
    if (i <= 0 || i >= kEntries || !linked[i]) return;
    if (prev[i] >= 0) next[prev[i]] = next[i];
    if (next[i]) prev[next[i]] = prev[i];
    next[i] = prev[i] = 0;
    linked[i] = false;
}

// ------------------------------------------------------------------ life cycle

KPlayerItems::KPlayerItems() { Reset(); }

// Defined here because the header only declares KMASS_Suite, and destroying the unique_ptr suite
// sets needs the complete type.
KPlayerItems::~KPlayerItems() = default;

// Returns the list to its empty state. Held items are only forgotten here, not given back to the
// pool; RemoveAll does that. Cool-downs are left alone too and are cleared by ResetTimers.
void KPlayerItems::Reset() {
    m_nCarried = m_nStored = 0;
    m_nExtBagRows = m_nExtRepCount = 0;
    m_Free.Init();
    m_Used.Init();
    // Inserting from high to low leaves entry 1 at the head, so entries are handed out in rising
    // order after a reset.
    for (int i = kEntries - 1; i >= 1; --i) m_Free.Insert(i);
    for (KItemListEntry& e : m_Entries) e = KItemListEntry{};
    for (int room = 0; room < room_num; ++room) {
        const RoomSize s = kRoomSizes[room];
        // The extension bag gets its full 5 by 7 grid but starts with no usable cells;
        // SetExtBagRows opens rows later.
        if (room == room_extbag)
            m_Rooms[room].Create(s.w, s.h, 0, 0);
        else
            m_Rooms[room].Create(s.w, s.h);
    }
    m_nEffectOnly = 0;
    m_nBagWeight = 0;
    m_dwServerWord = 0;
    m_wSuiteEffect = m_wEnhanceEffect = 0;
    m_GoldCount.clear();
    m_GreenCount.clear();
    m_GoldSets.clear();
    m_GreenSets.clear();
    // The hand holds no real item after a reset; a display copy goes back.
    if (IsPoolIndex(m_nHandItem) && g_Item[m_nHandItem].m_ServerId < 100) g_ItemSet.Remove(m_nHandItem);
    m_nHandItem = 0;
    m_nMovePending = 0;
    m_nDropLock = 0;
    for (int& slot : m_QuickSlots) {
        // Each quick slot holds its own pool item rather than a reference to a bag item, so it has
        // to be given back here.
        if (IsPoolIndex(slot)) g_ItemSet.Remove(slot);
        slot = 0;
    }
    m_Expiry.Clear();
    m_nMoneyLimit = kMoneyLimitDefault;
}

void KPlayerItems::ResetTimers() {
    m_CoolDowns.ClearAll();
    m_Expiry.Reset(this);
}

// ------------------------------------------------------------------ events

void KPlayerItems::SendItemEvent(int item, int x, int y, int place, int flag) {
    // Core event 2 reports a change in one cell: flag 1 when an item appears, 0 when it goes. The
    // size is filled in only for a pool index, so item 0 goes out with size 0. Send it while the
    // item is still in the pool.
    KUiObjectDesc desc{UOD_ITEM, item, x, y, 0, 0, place};
    if (IsPoolIndex(item)) {
        desc.nWidth = g_Item[item].m_Width;
        desc.nHeight = g_Item[item].m_Height;
    }
    g_CoreObjectEvent(2, &desc, flag);
}

void KPlayerItems::ShowCursor(int item, int x, int y, int place) {
    KUiObjectDesc desc{UOD_ITEM, item, x, y, 0, 0, place};
    if (IsPoolIndex(item)) {
        desc.nWidth = g_Item[item].m_Width;
        desc.nHeight = g_Item[item].m_Height;
    }
    g_CoreObjectEvent(1, &desc, 0);
}

void KPlayerItems::EmptyCursor() { g_CoreObjectEvent(1, nullptr, 0); }

// Clears the cell in the window first, then draws what the grid holds there, so an empty cell ends
// up blank. Rooms above room_trade have no move place kind and go out as place 0.
void KPlayerItems::RedrawCell(const KItemPos& pos) {
    const int place = g_MovePlaceKind(pos.room);
    SendItemEvent(0, pos.x, pos.y, place, 0);
    if (const int item = GetItemAt(pos)) SendItemEvent(item, pos.x, pos.y, place, 1);
}

// ------------------------------------------------------------------ the list

int KPlayerItems::Add(int item, KItemPos pos) {
    // An item without a server id is refused, so callers must set m_ServerId before adding. On any
    // 0 result the item still belongs to the caller, who has to free it, as OnSyncItem does.
    if (!IsPoolIndex(item) || pos.room < 0 || pos.room >= room_num || g_Item[item].m_ServerId == 0) return 0;
    // The entry is only peeked at. It leaves the free chain once placement has worked, so a
    // failure needs no unlinking.
    const int entry = m_Free.next[0];
    if (entry <= 0) return 0;
    m_Entries[entry].item = item;
    if (pos.room == room_equip)
        PutOn(entry, pos.x);
    else
        ApplyRoomAdd(entry, pos);
    // A fresh entry has room -1 and placement writes the room only on success, which makes this
    // the test for both branches above.
    if (m_Entries[entry].room != pos.room) {
        // The cell is outside the room or taken: the item is not held.
        m_Entries[entry] = KItemListEntry{};
        return 0;
    }
    KItem& it = g_Item[item];
    if (it.m_ExpiryValue) m_Expiry.Add(it);
    m_Free.Remove(entry);
    m_Used.Insert(entry);
    it.m_OwnerPlayer = kOwner;
    if (!g_PlayerForge.IsBusy())
        SendItemEvent(item, m_Entries[entry].x, m_Entries[entry].y, g_RoomPlaceKind(pos.room), 1);
    return entry;
}

int KPlayerItems::RemoveItem(int item, int /*flag*/) {
    // The position is copied out first, because ApplyRoomRemove wipes it from the entry and the
    // event and forge check below still need it.
    KItemPos pos;
    const int entry = FindEntryByIndex(item);
    if (!entry || !GetItemPosition(item, &pos)) return 0;
    KItem& it = g_Item[item];
    if (pos.room == room_equip)
        TakeOff(entry, pos.x);
    else if (pos.room > room_equip && pos.room < room_num)
        ApplyRoomRemove(entry, pos);
    m_Entries[entry].item = 0;
    if (it.m_ExpiryValue) m_Expiry.Remove(it);
    it.m_OwnerPlayer = 0;
    m_Used.Remove(entry);
    m_Free.Insert(entry);
    // Any removal empties the hand, whichever item it holds.
    if (m_nHandItem) ClearHandItem();
    SendItemEvent(item, pos.x, pos.y, g_RoomPlaceKind(pos.room), 0);
    // Forge cells only refer to bag items, so a removed bag item must also leave the forge row.
    // The match is by server id, and the search ends at the first hit.
    if (g_IsBagRoom(pos.room) && g_PlayerForge.IsBusy()) {
        KItemGrid& forge = m_Rooms[room_forge];
        for (int x = 0; x < 9; ++x) {
            const int held = forge.GetCell(x, 0);
            if (IsPoolIndex(held) && g_Item[held].m_ServerId == it.m_ServerId) {
                forge.ClearCell(x, 0);
                SendItemEvent(item, x, 0, place_forge, 0);
                break;
            }
        }
    }
    // Must come last: the event and the forge search above still read the item's size and server
    // id.
    g_ItemSet.Remove(item);
    return 1;
}

void KPlayerItems::RemoveAll() {
    for (int e = m_Used.next[0]; e;) {
        // Read before the removal, since moving the entry to the free chain overwrites its next
        // link.
        const int next = m_Used.next[e];
        // RemoveItem fails when the entry holds no valid pool index. The entry is then moved to
        // the free chain by hand so the used chain still empties.
        if (!RemoveItem(m_Entries[e].item, 0)) {
            m_Entries[e].item = 0;
            m_Used.Remove(e);
            m_Free.Insert(e);
        }
        e = next;
    }
}

// Walks the used chain, newest first. Id 0 means "no id" and finds nothing; *entry is written only
// on a hit.
int KPlayerItems::FindById(uint32_t serverId, int* entry) const {
    if (serverId == 0) return 0;
    for (int e = m_Used.next[0]; e; e = m_Used.next[e]) {
        const int item = m_Entries[e].item;
        if (IsPoolIndex(item) && g_Item[item].m_ServerId == serverId) {
            if (entry) *entry = e;
            return item;
        }
    }
    return 0;
}

int KPlayerItems::FindEntryByIndex(int item) const {
    if (!IsPoolIndex(item)) return 0;
    for (int e = m_Used.next[0]; e; e = m_Used.next[e])
        if (m_Entries[e].item == item) return e;
    return 0;
}

int KPlayerItems::GetItemAtXY(int room, int x, int y) const {
    const KItemGrid* grid = Room(room);
    return grid ? grid->GetCell(x, y) : 0;
}

int KPlayerItems::GetItemPosition(int item, KItemPos* pos) const {
    const int entry = FindEntryByIndex(item);
    if (!entry) return 0;
    *pos = {m_Entries[entry].room, m_Entries[entry].x, m_Entries[entry].y};
    return 1;
}

void KPlayerItems::ClearRoom(int room) {
    if (KItemGrid* grid = Room(room)) grid->Clear();
}

// Expects the entry's item to be set already. If the cell cannot be taken, the entry stays as it
// was, and Add reads that as failure. Only the two bag rooms count toward the weight.
void KPlayerItems::ApplyRoomAdd(int entry, const KItemPos& pos) {
    KItemListEntry& e = m_Entries[entry];
    if (!m_Rooms[pos.room].PlaceIfFree(e.item, pos.x, pos.y)) return;
    e.room = pos.room;
    e.x = pos.x;
    e.y = pos.y;
    if (g_IsBagRoom(pos.room) && IsPoolIndex(e.item)) m_nBagWeight += g_Item[e.item].GetTotalWeight();
}

void KPlayerItems::ApplyRoomRemove(int entry, const KItemPos& pos) {
    KItemListEntry& e = m_Entries[entry];
    m_Rooms[pos.room].ClearIfHolds(e.item, pos.x, pos.y);
    // The weight taken off is the item's current total, so stack changes in between must be
    // booked, as OnStackCount does. The result is held at 0 or above.
    if (g_IsBagRoom(pos.room) && IsPoolIndex(e.item))
        m_nBagWeight = std::max(0, m_nBagWeight - g_Item[e.item].GetTotalWeight());
    e.room = -1;
    e.x = e.y = 0;
}

// ------------------------------------------------------------------ searches

int KPlayerItems::FindFreeBagRoomCell(int* x, int* y, int* room) const {
    for (int r : {room_bag, room_extbag})
        if (m_Rooms[r].FindFreeCell(x, y)) {
            *room = r;
            return 1;
        }
    return 0;
}

int KPlayerItems::FindFreeBagCell(int* x, int* y, int* place) const {
    int room = 0;
    if (!FindFreeBagRoomCell(x, y, &room)) return 0;
    *place = g_BagRoomToPlace(room);
    return 1;
}

int KPlayerItems::FindFreeRepCell(int* x, int* y, int* place) const {
    for (int r : {room_rep, room_extrep1, room_extrep2, room_extrep3})
        if (m_Rooms[r].FindFreeCell(x, y)) {
            *place = g_RoomPlaceKind(r);
            return 1;
        }
    return 0;
}

int KPlayerItems::FindFreeCellInRoom(int room, int* x, int* y, int* place) const {
    const KItemGrid* grid = Room(room);
    if (!grid || !grid->FindFreeCell(x, y)) return 0;
    *place = g_RoomPlaceKind(room);
    return 1;
}

// The area must fit inside one room; free cells of the bag and the extension bag are not combined.
int KPlayerItems::HasBagSpace(int w, int h) const {
    int x = 0, y = 0;
    return m_Rooms[room_bag].FindFreeArea(w, h, &x, &y) || m_Rooms[room_extbag].FindFreeArea(w, h, &x, &y);
}

int KPlayerItems::CountFreeBagCells() const {
    int n = 0;
    // Counts usable cells, so closed extension rows add nothing. With 35 usable bag cells, 2 open
    // rows of 5 and 12 cells used, the result is 45 - 12 = 33.
    for (int r : {room_bag, room_extbag})
        n += m_Rooms[r].UsableWidth() * m_Rooms[r].UsableHeight() - m_Rooms[r].CountUsed();
    return n;
}

namespace {
template <class Rooms>
int CountIn(const KItemGrid* rooms, const Rooms& list, const KItemFilter& filter) {
    int n = 0;
    // FindIf serves as a plain loop here: the callback always returns false, so the scan goes on.
    // Stack counts are summed, so stacks of 20 and 5 give 25.
    for (int r : list)
        rooms[r].FindIf([&](int item, int, int) {
            if (IsPoolIndex(item) && filter.Matches(g_Item[item])) n += g_Item[item].m_StackCount;
            return false;
        });
    return n;
}
}  // namespace

int KPlayerItems::CountItemInBags(const KItemFilter& filter) const {
    return CountIn(m_Rooms, std::initializer_list<int>{room_bag, room_extbag}, filter);
}

int KPlayerItems::CountItemInReps(const KItemFilter& filter) const {
    return CountIn(m_Rooms, std::initializer_list<int>{room_rep, room_extrep1, room_extrep2, room_extrep3}, filter);
}

int KPlayerItems::FindItemInBags(const KItemFilter& filter) const {
    for (int r : {room_bag, room_extbag})
        if (const int item = m_Rooms[r].FindIf(
                [&](int v, int, int) { return IsPoolIndex(v) && filter.Matches(g_Item[v]); }))
            return item;
    return 0;
}

int KPlayerItems::FindKindInBags(const KITEM_INDEX& kind, KItemPos* pos) const {
    // Series and bound keep their default of -1, so only the kind decides.
    const KItemFilter filter{kind};
    for (int r : {room_bag, room_extbag}) {
        int x = 0, y = 0;
        if (m_Rooms[r].FindIf([&](int v, int, int) { return IsPoolIndex(v) && filter.Matches(g_Item[v]); }, &x,
                              &y)) {
            if (pos) *pos = {r, x, y};
            return 1;
        }
    }
    return 0;
}

int KPlayerItems::CountItemsOfNamedKind(int key, int bound) const {
    if (key == -1) return -1;
    // A key missing from the coin table counts as 0 items.
    const auto* keys = g_GetCoinItemKeys(key);
    if (!keys) return 0;
    return CountItemInBags({{(*keys)[0], (*keys)[1], (*keys)[2], (*keys)[3]}, -1, bound});
}

// ------------------------------------------------------------------ money and sizes

int KPlayerItems::AddMoney(int which, int delta) {
    // Worked out in 64 bits so the sum cannot wrap before the check: 1,900,000,000 plus
    // 1,900,000,000 is above what an int holds, yet is refused properly here. A which of 0 means
    // carried money, anything else stored.
    const int64_t now = which ? m_nStored : m_nCarried;
    const int64_t value = now + delta;
    // A result below zero is refused with the same limit message, and the balance stays unchanged.
    if (value < 0 || value > m_nMoneyLimit) {
        g_ShowSystemMessage(itemtext::kMoneyBagLimit);
        return 0;
    }
    (which ? m_nStored : m_nCarried) = static_cast<int>(value);
    return 1;
}

// Sets one balance directly: negatives are refused, but the money limit is not applied.
int KPlayerItems::SetMoneyValue(int which, int value) {
    if (value < 0) return 0;
    (which ? m_nStored : m_nCarried) = value;
    return 1;
}

void KPlayerItems::SetMoney(int carried, int stored) {
    // A negative argument leaves that balance as it is.
    if (carried >= 0) m_nCarried = carried;
    if (stored >= 0) m_nStored = stored;
    KUiObjectDesc desc{1, stored, 0, 0, 0, 0, place_rep};
    g_CoreObjectEvent(2, &desc, 1);
}

int KPlayerItems::SetExtBagRows(int rows) {
    // The extension bag grid is 7 rows high, so more cannot be opened. Setting the present number
    // again succeeds without telling the window.
    if (rows < 0 || rows > 7) return 0;
    if (rows != m_nExtBagRows) {
        m_nExtBagRows = rows;
        m_Rooms[room_extbag].SetUsableSize(5, rows);
        ntf::ItemWindow(rows, rows);  // the item window reads the second
    }
    return 1;
}

int KPlayerItems::SetExtRepCount(int n) {
    if (n < 0 || n > 3) return 0;
    if (n != m_nExtRepCount) {
        m_nExtRepCount = n;
        ntf::StoreWindow(n, n);  // the storage window reads the second
    }
    return 1;
}

void KPlayerItems::ClearHandItem() {
    // Server ids below 100 mark display copies that belong to the hand. Any other held item is
    // still owned by the list and must stay in the pool.
    if (IsPoolIndex(m_nHandItem) && g_Item[m_nHandItem].m_ServerId < 100) g_ItemSet.Remove(m_nHandItem);
    m_nHandItem = 0;
    EmptyCursor();
}

// ------------------------------------------------------------------ server messages

void KPlayerItems::OnSyncItem(plat::ByteReader& msg) {
    // The fields must be read in this order; y comes before x in the message.
    msg.u16();
    const int room = msg.u8();
    const int y = msg.u8();
    const int x = msg.u8();
    KItemSyncRecord record;
    if (!record.Read(msg)) return;
    int entry = 0;
    // A known id means the server is sending the item again, so the old copy is removed first and
    // its cell is free for the new one.
    if (const int old = FindById(record.ServerId, &entry)) {
        if (g_Item[old].m_OwnerPlayer != kOwner) {
            g_DebugLog("[s2cSyncItem] Item isn't!!!");
            return;
        }
        RemoveItem(old, 0);
    }
    KItem* item = nullptr;
    const int index = g_ItemSet.CreateFromSync(record, &item);
    // The hand and the pending move are dropped even when creation failed, so a full pool does not
    // leave a move waiting.
    m_nHandItem = 0;
    m_nMovePending = 0;
    if (index <= 0) {
        g_DebugLog("[s2cSyncItem] Client Have Full Item!!!");
        return;
    }
    item->m_ServerId = record.ServerId;
    // The id is set just before, because Add refuses items without one. An item that already has
    // an owner skips Add. If Add fails, the new pool item is freed here.
    if (item->m_OwnerPlayer == 0 && !Add(index, {room, x, y})) {
        g_DebugLog("[s2cSyncItem] Cannot Add To Player!!!");
        g_ItemSet.Remove(index);
        return;
    }
    if (room == room_equip) RefreshEquipment(0);
    if (g_Modules.player->StallState() == 2) g_PlayerStall.ForgetViewedCopy(record.ServerId);
}

void KPlayerItems::OnRemoveItem(uint32_t serverId) {
    if (const int item = FindById(serverId)) RemoveItem(item, 0);
    // Cleared even when the id is unknown, so the message ends a pending move either way.
    m_nMovePending = 0;
}

void KPlayerItems::OnMoneySync(uint32_t carried, uint32_t stored) {
    // Must be taken before SetMoney overwrites the old balance. From 500 to 800 reports a gain of
    // 300; a drop is silent.
    const int64_t gained = static_cast<int64_t>(static_cast<int32_t>(carried)) - m_nCarried;
    if (gained > 0) g_ShowSystemMessageF(itemtext::kMoneyGained, static_cast<int>(gained));
    SetMoney(static_cast<int32_t>(carried), static_cast<int32_t>(stored));
}

void KPlayerItems::OnStackCount(uint32_t serverId, int count) {
    int entry = 0;
    const int item = FindById(serverId, &entry);
    if (!item) return;
    KItem& it = g_Item[item];
    const int before = it.m_StackCount;
    it.SetStackCount(count);
    // Weight changes by the stored count difference, read back after SetStackCount. At 3 per
    // piece, going from 5 to 2 gives 3 * (2 - 5) = -9. Items outside the bags have no share in the
    // weight.
    if (g_IsBagRoom(m_Entries[entry].room))
        m_nBagWeight = std::max(0, m_nBagWeight + it.m_ItemWeight * (it.m_StackCount - before));
}
