// The client player's item list: the twelve rooms and the items the server
// says it holds in them, the money, the hand item, moves between rooms on
// the server's word, the item requests, the quick-use slots, cool-downs and
// the worn equipment with its effects.  Items live in the g_Item pool; the
// list holds pool indexes.  Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "item/KItemCD.h"
#include "item/KItemExpiryList.h"
#include "item/KItemGrid.h"
#include "item/KItemRows.h"

class KItem;
class KMASS_Suite;
class KNpc;
struct KItemSyncRecord;
struct KMagicAttrib;
struct KUiObjectDesc;
namespace plat {
class ByteReader;
}

enum ITEM_ROOM {
    room_equip = 0,
    room_bag = 1,
    room_rep = 2,
    room_extbag = 3,
    room_extrep1 = 4,
    room_extrep2 = 5,
    room_extrep3 = 6,
    room_trade = 7,
    room_trade_other = 8,
    room_give = 9,
    room_forge = 10,
    room_buyback = 11,
    room_num = 12,
};

// The seventeen worn parts (cells of room 0).
enum ITEM_PART {
    itempart_head = 0,
    itempart_body = 1,
    itempart_belt = 2,
    itempart_weapon = 3,
    itempart_foot = 4,
    itempart_cuff = 5,
    itempart_amulet = 6,
    itempart_ring1 = 7,
    itempart_ring2 = 8,
    itempart_pendant = 9,
    itempart_horse = 10,
    itempart_num = 17,
};

// The window place kinds of the rooms.
enum {
    place_quick = 3,
    place_equip = 4,
    place_bag = 5,
    place_rep = 6,
    place_extbag = 7,
    place_extrep1 = 14,
    place_trade = 18,
    place_give = 20,
    place_forge = 21,
    place_buyback = 22,
};

bool g_IsBagRoom(int room);
int g_BagRoomToPlace(int room);
// The place kind of a room as the item events of adds and removes carry it
// (0: none); moves name rooms 0..7.
int g_RoomPlaceKind(int room);
int g_MovePlaceKind(int room);
// The room of a window place kind (place 4..7 and 14..16), -1 none.
int g_PlaceToRoom(int place);
// The worn part of an equipment detail type with the ring rule: the second
// ring part when the client player's cell (8, 0) holds this very item.
int g_GetEquipPart(int detail, int item, int player);

struct KItemPos {
    int room = -1, x = 0, y = 0;
    friend bool operator==(const KItemPos&, const KItemPos&) = default;
};

struct KItemListEntry {
    int item = 0;
    int room = -1;
    int x = 0;
    int y = 0;
};

// A kind filter: kind values of 0 or below end the comparison; series and
// bound of 0 or more must match too.
struct KItemFilter {
    KITEM_INDEX kind;
    int series = -1;
    int bound = -1;
    bool Matches(const KItem& item) const;
};

class KPlayerItems {
public:
    static constexpr int kEntries = 331;
    static constexpr int kOwner = 1;  // the client's player entry
    static constexpr int kMoneyLimitDefault = 2000000000;

    KPlayerItems();
    ~KPlayerItems();
    KPlayerItems(const KPlayerItems&) = delete;
    KPlayerItems& operator=(const KPlayerItems&) = delete;

    void Reset();

    // --- the list
    int Add(int item, KItemPos pos);
    int AddItemAt(int item, int room, int x, int y) { return Add(item, {room, x, y}); }
    int RemoveItem(int item, int flag = 0);
    void RemoveAll();
    int FindById(uint32_t serverId, int* entry = nullptr) const;
    int FindEntryByIndex(int item) const;
    int GetItemAt(const KItemPos& pos) const { return GetItemAtXY(pos.room, pos.x, pos.y); }
    int GetItemAtXY(int room, int x, int y) const;
    int GetItemPosition(int item, KItemPos* pos) const;
    const KItemListEntry* GetEntry(int i) const { return i >= 0 && i < kEntries ? &m_Entries[i] : nullptr; }
    void ClearRoom(int room);
    KItemGrid* Room(int room) { return room >= 0 && room < room_num ? &m_Rooms[room] : nullptr; }
    const KItemGrid* Room(int room) const { return room >= 0 && room < room_num ? &m_Rooms[room] : nullptr; }
    // Calls fn(item) for every held item, most recently added first.
    template <class F>
    void ForEachHeld(F&& fn) const {
        for (int e = m_Used.next[0]; e; e = m_Used.next[e]) fn(m_Entries[e].item);
    }

    // --- free cells and searches (place: the window place kind found)
    int FindFreeBagCell(int* x, int* y, int* place) const;
    int FindFreeBagRoomCell(int* x, int* y, int* room) const;
    int FindFreeRepCell(int* x, int* y, int* place) const;
    int FindFreeCellInRoom(int room, int* x, int* y, int* place) const;
    int HasBagSpace(int w, int h) const;
    int CountFreeBagCells() const;
    int CountItemInBags(const KItemFilter& filter) const;
    int CountItemInReps(const KItemFilter& filter) const;
    int FindItemInBags(const KItemFilter& filter) const;
    int FindKindInBags(const KITEM_INDEX& kind, KItemPos* pos) const;
    // The coin table's kind of a key, counted in the bags; -1 for key -1.
    int CountItemsOfNamedKind(int key, int bound) const;

    // --- money
    int AddMoney(int which, int delta);
    int SetMoneyValue(int which, int value);
    void SetMoney(int carried, int stored);
    int GetMoney(int which) const { return which ? m_nStored : m_nCarried; }
    int64_t GetTotalMoney() const { return static_cast<int64_t>(m_nCarried) + m_nStored; }
    void SetMoneyLimit(int limit) { m_nMoneyLimit = limit; }
    int GetMoneyLimit() const { return m_nMoneyLimit; }

    // --- sizes, hand, server word
    int SetExtBagRows(int rows);
    int SetExtRepCount(int n);
    int GetExtBagRows() const { return m_nExtBagRows; }
    int GetExtRepCount() const { return m_nExtRepCount; }
    void ClearHandItem();
    int GetHandItem() const { return m_nHandItem; }
    // Puts an item into the hand without telling the windows (their caller does).
    void SetHandItem(int item) { m_nHandItem = item; }
    void SetServerWord(uint32_t v) { m_dwServerWord = v; }
    uint32_t GetServerWord() const { return m_dwServerWord; }
    int GetBagWeight() const { return m_nBagWeight; }
    void PulseExpiry(int seconds, int interval) { m_Expiry.Pulse(seconds, interval, 0); }
    void ResetTimers();

    // --- server messages (the reader stands after the id byte)
    void OnSyncItem(plat::ByteReader& msg);
    void OnRemoveItem(uint32_t serverId);
    void OnMoneySync(uint32_t carried, uint32_t stored);
    void OnStackCount(uint32_t serverId, int count);
    void OnItemMoved(int success, const KItemPos& from, const KItemPos& to);
    void OnUseResult(uint32_t serverId, int success);
    void OnItemDurability(uint32_t serverId, int durability);
    void OnQuickSlot(int slot);

    // --- moves (KItemMove.cpp)
    int RequestMove(const KItemPos& from, const KItemPos& to);
    void SetMovePending() { m_nMovePending = 1; }
    void ClearMovePending() { m_nMovePending = 0; }
    int IsMovePending() const { return m_nMovePending; }
    int SetHandFromPositions(const KItemPos& first, const KItemPos& second);
    // Puts a held item on the cursor as taken from its cell.
    void HoldItem(int item, const KItemPos& at);
    void ApplyMove(const KItemPos& from, const KItemPos& to);
    int Move(const KItemPos& from, const KItemPos& to);

    // --- requests (KItemOps.cpp)
    int CheckUsable(int item) const;
    int RequestUse(const KItemPos& pos);
    int RequestPickUp(int object, int value);
    int RequestDrop(uint32_t serverId);
    int RequestSplit(int item, int count);
    int RequestShopSell(int item, int count);
    int RequestRepair(int item, int mode);
    int RequestBuyBack(int item);
    int TransferMoney(int from, int to, int amount);
    int RequestBuyGoods(int goodsId, int count, int boundChoice);
    void LockDrop() { m_nDropLock = 1; }
    void UnlockDrop() { m_nDropLock = 0; }
    int IsDropLocked() const { return m_nDropLock; }
    int PutOnQuickSlot(const KUiObjectDesc* object);
    int GetQuickSlot(int slot, KITEM_INDEX* kind);
    int FindQuickSlotItem(int item, int slot, KItemPos* pos) const;
    int SendActiveSkill(int flag);
    int GetQuickSlotOption(int flag) const;
    int GetStallPrice(int item) const;
    KItemCDList& CoolDowns() { return m_CoolDowns; }
    const KItemCDList& CoolDowns() const { return m_CoolDowns; }
    int GetQuickSlotItem(int slot) const { return slot >= 0 && slot < 4 ? m_QuickSlots[slot] : 0; }

    // --- worn equipment (KItemEquip.cpp)
    int CanEquip(const KItem& item, int part) const;
    int CanEquipIndex(int item, int part) const;
    int MeetsRequirement(int type, int value) const;
    void RefreshEquipment(int force);
    void ApplyAllEquipment();
    void RemoveAllEquipEffects();
    void SetRiding(int on);
    // Gives a character (a summoned partner's) the attributes of what the
    // owner wears (base, active random and active suite attributes of the
    // usable worn items; the horse while riding) in place of those in
    // `given`, which then holds the new ones.
    void ApplyEquipmentToPartner(KNpc& npc, std::vector<KMagicAttrib>& given) const;
    void UpdateNpcLook(int part);
    int GetEquippedWeaponKind() const;
    int IsSuiteSocketActive(int genre, int suiteId, int socket) const;
    void AddEquipEffects();
    void RemoveEquipEffects();
    int SuiteEffect() const { return m_wSuiteEffect; }
    int EnhanceEffect() const { return m_wEnhanceEffect; }
    int WornSuitePieces(int genre, int suiteId) const;

private:
    friend class KItemMoveTable;
    struct KLinks {
        int next[kEntries] = {};
        int prev[kEntries] = {};
        bool linked[kEntries] = {};
        void Init();
        void Insert(int i);
        void Remove(int i);
    };

    void SendItemEvent(int item, int x, int y, int place, int flag);
    void ShowCursor(int item, int x, int y, int place);
    void EmptyCursor();
    void RedrawCell(const KItemPos& pos);
    void ApplyRoomAdd(int entry, const KItemPos& pos);
    void ApplyRoomRemove(int entry, const KItemPos& pos);
    bool CheckCell(const KItemPos& pos, int here, int coming) const;
    void PutOn(int entry, int part);
    void TakeOff(int entry, int part);
    void ApplyPart(int part);
    void RemovePart(int part);
    void ApplyRandomAndSuites();
    void RemoveRandomAndSuites();
    void RecountSuites();
    void UpdateSuiteEffect();
    void UpdateEnhanceEffect();
    int DecideDisabled(const KItem& item) const;
    int MakeQuickSlotCopy(int slot);
    void ApplyItemAttribs(const KMagicAttrib& attrib, int remove) const;

    KItemListEntry m_Entries[kEntries];
    KLinks m_Free, m_Used;
    int m_nCarried = 0, m_nStored = 0;
    int m_nMoneyLimit = kMoneyLimitDefault;
    int m_nExtRepCount = 0, m_nExtBagRows = 0;
    uint32_t m_dwServerWord = 0;
    int m_nBagWeight = 0;
    int m_nEffectOnly = 0;
    uint16_t m_wSuiteEffect = 0, m_wEnhanceEffect = 0;
    std::map<int, int> m_GoldCount, m_GreenCount;
    std::vector<std::unique_ptr<KMASS_Suite>> m_GoldSets, m_GreenSets;
    KItemExpiryList m_Expiry;
    int m_nHandItem = 0;
    int m_nMovePending = 0;
    int m_nDropLock = 0;
    int m_QuickSlots[4] = {};
    KItemCDList m_CoolDowns;
    KItemGrid m_Rooms[room_num];
};

// The client player's item list.
extern KPlayerItems g_PlayerItems;

// The allowed moves between rooms and which rooms have handlers.
class KItemMoveTable {
public:
    static void Fill();
    static bool Allowed(int from, int to);
    static bool HasHandlers(int room) { return room >= 0 && room < room_buyback; }
};
