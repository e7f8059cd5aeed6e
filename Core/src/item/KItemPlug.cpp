// The items as the rest of the world reaches them: the items slot, the
// "Item" and "Stall" managers, the world reset of the item state and the
// windows' item-link queries.
#include <cstdio>
#include <cstring>

#include "core/CoreIds.h"
#include "core/CoreRecords.h"
#include "core/IInlineCtrlData.h"
#include "core/ManagerTable.h"
#include "core/ShellIdHandlers.h"
#include "core/ShellRows.h"
#include "core/WorldInstall.h"
#include "core/WorldRegistrations.h"
#include "core/WorldReset.h"
#include "core/modules/IItemModule.h"
#include "engine/KStrBase.h"
#include "item/KItem.h"
#include "item/KBuySell.h"
#include "item/KItemLink.h"
#include "item/KItemSet.h"
#include "item/KPlayerForge.h"
#include "item/KPlayerItems.h"
#include "item/KPlayerStall.h"
#include "item/KViewEquip.h"

namespace {

// The range test runs first, so g_Item is not read outside the pool. Index 0 stands for no item,
// and a record with genre 0 or below counts as empty.
bool IsUsedItem(int index) { return index > 0 && index < MAX_ITEM_COUNT && g_Item[index].m_Genre > 0; }

class KItemModule final : public IItemModule {
public:
    void FillMoveTable() override { KItemMoveTable::Fill(); }
    // An object counts as an item when it is non-null, of kind UOD_ITEM and names a used pool
    // record. Kinds 1 and 2 answer 1 without such an item; kinds 3 and 4 ignore object and param
    // and work on the forge's current type. Unknown kinds give 0.
    int ItemOperation(int kind, KUiObjectDesc* object, int param) override {
        const bool item = object && object->nKind == UOD_ITEM && IsUsedItem(object->nIndex);
        switch (kind) {
            case 1: {
                if (!item) return 1;  // nothing to use; not a refusal
                KItemPos pos;
                // param names the container the item lies in. For the quick bar nX is the slot and
                // FindQuickSlotItem supplies the real position; for the two bags nX and nY are
                // already the cell. Other containers are refused with 0.
                if (param == place_quick) {
                    if (!g_PlayerItems.FindQuickSlotItem(object->nIndex, object->nX, &pos)) return 0;
                } else if (param == place_bag || param == place_extbag) {
                    pos = {param == place_bag ? room_bag : room_extbag, object->nX, object->nY};
                } else {
                    return 0;
                }
                // What RequestUse answers is not looked at, so the 1 below means the request was
                // passed on, not that the item was used.
                g_PlayerItems.RequestUse(pos);
                return 1;
            }
            case 2: return item ? g_PlayerItems.RequestSplit(object->nIndex, param) : 1;
            case 3: return g_PlayerForge.RequestStart(g_PlayerForge.GetType());
            case 4: return g_PlayerForge.ReturnResultItem(g_PlayerForge.GetType());
            default: return 0;
        }
    }
    int SetItemDropLock(int locked) override {
        if (locked)
            g_PlayerItems.LockDrop();
        else
            g_PlayerItems.UnlockDrop();
        return 1;
    }
    // Goes from cell to pool index to server id, because RequestDrop takes the server's id and not
    // the pool index. An empty cell gives 0 and sends nothing.
    int DropItemAt(int room, int x, int y) override {
        const int item = g_PlayerItems.GetItemAtXY(room, x, y);
        return item > 0 ? g_PlayerItems.RequestDrop(g_Item[item].m_ServerId) : 0;
    }
    int EquippedWeaponKind() override { return g_PlayerItems.GetEquippedWeaponKind(); }
    // With no weapon worn the answer is 1 and not 0, so a caller can tell an empty hand from a
    // weapon worn down to 0.
    int WeaponDurability() override {
        const int item = g_PlayerItems.GetItemAtXY(room_equip, itempart_weapon, 0);
        return item > 0 ? g_Item[item].m_Durability : 1;
    }
    void SendActiveSkill(int hand) override { g_PlayerItems.SendActiveSkill(hand); }
    int MeetsRequirement(int type, int value) override { return g_PlayerItems.MeetsRequirement(type, value); }
    int IsSuiteAttribActive(int genre, int suiteId, int attrib) override {
        return g_PlayerItems.IsSuiteSocketActive(genre, suiteId, attrib);
    }
    // An item without a stall price and one priced at 0 both come back as 0, so callers cannot
    // tell the two apart here.
    int OwnStallPrice(uint32_t serverId) override {
        const KStallPrice* price = g_PlayerStall.FindPrice(serverId);
        return price ? price->price : 0;
    }
    // Level 0 and bound -1 leave those two open in the filter, so items of any level count, bound
    // or not.
    int CountItemInBags(int genre, int detail, int particular, int series) override {
        return g_PlayerItems.CountItemInBags({{genre, detail, particular, 0}, series, -1});
    }
    void RefreshEquipment(int full) override { g_PlayerItems.RefreshEquipment(full); }
    void SetMoneyLimit(int limit) override { g_PlayerItems.SetMoneyLimit(limit); }
    // The hand holds a pool index, which is turned into the server's id here. The range test
    // guards the table access; 0 means an empty hand.
    uint32_t HandItemId() override {
        const int hand = g_PlayerItems.GetHandItem();
        return hand > 0 && hand < MAX_ITEM_COUNT ? g_Item[hand].m_ServerId : 0;
    }
    // Takes a server id, as HandItemId returns it, not a pool index. The result is dropped here,
    // while DropItemAt passes it on.
    void RequestDrop(uint32_t itemId) override { g_PlayerItems.RequestDrop(itemId); }
    void RequestPickUp(int object, int actor) override { g_PlayerItems.RequestPickUp(object, actor); }
    int QuickSlotOption(int option) override { return g_PlayerItems.GetQuickSlotOption(option); }
    // Equipment is addressed as a room one row high: the part is x and y stays 0, as in
    // WeaponDurability.
    int EquippedItemAt(int place) override { return g_PlayerItems.GetItemAtXY(room_equip, place, 0); }
    // Clears the player's own state and does not reset g_ItemSet as the world reset does. The
    // property bank and the durability listener therefore stay, and items can be created again
    // without another Init.
    void ResetPlayer() override {
        g_PlayerItems.RemoveAll();
        g_PlayerItems.Reset();
        g_PlayerItems.ResetTimers();
        g_PlayerForge.Reset();
        g_PlayerStall.Clear();
    }
    // Money slot 0 is the carried amount and slot 1 the stored one. Both arrive unsigned and are
    // kept as signed 32-bit values, so amounts up to 2147483647 pass unchanged.
    void SetMoneyAndSizes(uint32_t carried, uint32_t stored, int rows, int reps) override {
        g_PlayerItems.SetMoneyValue(0, static_cast<int32_t>(carried));
        g_PlayerItems.SetMoneyValue(1, static_cast<int32_t>(stored));
        g_PlayerItems.SetExtBagRows(rows);
        g_PlayerItems.SetExtRepCount(reps);
    }
    void ApplyAllEquipment() override { g_PlayerItems.ApplyAllEquipment(); }
    void RemoveAllEquipEffects() override { g_PlayerItems.RemoveAllEquipEffects(); }
    void AddEquipEffects() override { g_PlayerItems.AddEquipEffects(); }
    void RemoveEquipEffects() override { g_PlayerItems.RemoveEquipEffects(); }
    void SetRiding(int on) override { g_PlayerItems.SetRiding(on); }
    void ClearCoolDowns() override { g_PlayerItems.CoolDowns().ClearAll(); }
    int StallState() override { return g_PlayerStall.State(); }
    // The entry is preset to 0, so a caller does not read an unset value if the search leaves it
    // alone. listEntry may be null when only the result matters.
    int FindHeldItem(uint32_t serverId, int* listEntry) override {
        if (listEntry) *listEntry = 0;
        return g_PlayerItems.FindById(serverId, listEntry);
    }
    int GetMoney(int which) override { return g_PlayerItems.GetMoney(which); }
    int GetExtBagRows() override { return g_PlayerItems.GetExtBagRows(); }
    int GetExtRepCount() override { return g_PlayerItems.GetExtRepCount(); }
    int CountFreeBagCells() override { return g_PlayerItems.CountFreeBagCells(); }
    int CountItemsInBags(const int32_t (&query)[6]) override { return g_PlayerItems.CountItemInBags(Filter(query)); }
    int CountItemsInReps(const int32_t (&query)[6]) override { return g_PlayerItems.CountItemInReps(Filter(query)); }
    int FindItemInBags(const int32_t (&query)[6]) override { return g_PlayerItems.FindItemInBags(Filter(query)); }

private:
    // A script's item query {genre, detail, particular, level, series,
    // bound}; -1 (or 0 for the kind's values) matches any.
    static KItemFilter Filter(const int32_t (&q)[6]) {
        // The six values keep the order of the query. For example {6, 2, 0, 0, -1, -1} asks for
        // genre 6 and detail 2 and leaves particular, level, series and bound open.
        KItemFilter f;
        f.kind.Genre = q[0];
        f.kind.DetailType = q[1];
        f.kind.ParticularType = q[2];
        f.kind.Level = q[3];
        f.series = q[4];
        f.bound = q[5];
        return f;
    }
};
// Holds no data of its own; its methods work on the global item objects. PlugItems hands out its
// address, so it has to live as long as the modules table uses it.
KItemModule g_ItemModule;

// The listener that PlugItems installs. Changes for other player indexes are ignored, since
// g_PlayerItems holds the items of kOwner alone; the 0 asks for a refresh that is not the full
// one.
void OnDurabilityCrossed(int player) {
    if (player == KPlayerItems::kOwner) g_PlayerItems.RefreshEquipment(0);
}


// Turns a window's descriptor into the pool record. Null covers a missing descriptor, another
// object kind and an unused index, so the name and fields queries need a single test. The pointer
// leads into the pool and is valid for that item only until its index is removed.
const KItem* ItemOfDesc(const KUiObjectDesc* object) {
    if (!object || object->nKind != UOD_ITEM || !IsUsedItem(object->nIndex)) return nullptr;
    return &g_Item[object->nIndex];
}

// QRY_ITEM_NAME: the item's name into a 128-byte buffer.
int OnItemName(const KUiObjectDesc* desc, char* out) {
    const KItem* item = ItemOfDesc(desc);
    char* name = out;
    if (!item || !name) return 0;
    g_StrCpyLen(name, item->m_Name, 128);  // a longer name is cut to the field
    return 1;
}

// QRY_ITEM_FIELDS: the item's link values into the windows' record.
int OnItemFields(const KUiObjectDesc* desc, IInlineCtrlData* record) {
    const KItem* item = ItemOfDesc(desc);
    IInlineCtrlData* data = record;
    if (!item || !data) return 0;
    item->WriteFields(*data);
    return 1;
}

// QRY_ITEM_LINK_INFO: the name (64 bytes) and colour of the item a link
// describes; nothing when the link's item cannot be built.
int g_ItemLinkInfo(IInlineCtrlData* record, void* out) {
    IInlineCtrlData* data = record;
    auto* info = static_cast<char*>(out);
    if (!data || !info) return 0;
    // A local copy receives the built item, so its values can still be read after the pool record
    // is cleared.
    KItem item;
    const int index = g_BuildItemFromFields(*data, &item);
    if (index <= 0) return 0;
    // Building took a pool index, and it is given back at once; otherwise each link query would
    // use up one more. Name and colour are then read from the local copy, because Remove clears
    // the record.
    g_ItemSet.Remove(index);
    g_StrCpyLen(info, item.m_Name, 64);  // a longer name is cut to the field
    // The colour follows the name field at bytes 64 to 67, so the caller's buffer must hold 68
    // bytes. memcpy is used because a char buffer need not be aligned for a 32-bit write.
    std::memcpy(info + 64, &item.m_Color, 4);
    return 1;
}

// QRY_ITEM_COMPARE_HINT: the tip of the item a link record describes.  The
// world does not know the client character's sex yet: male pictures.
int OnItemCompareHint(IInlineCtrlData* record, void* tip) {
    auto* data = record;
    if (!data) return 0;
    return g_ItemTipWithCompareHint(*data, static_cast<KItemTipRecord*>(tip), 0);
}


}  // namespace

// Binds each query id to its handler through template arguments, at compile time. A new text query
// needs its row added here, or the windows cannot reach it.
void RegisterItemTextShellRows() {
    RegisterShellRow<ShellRow::Query::ItemCompareHint, OnItemCompareHint>();
    RegisterShellRow<ShellRow::Query::ItemName, OnItemName>();
    RegisterShellRow<ShellRow::Query::ItemFields, OnItemFields>();
    RegisterShellRow<ShellRow::Query::ItemLinkInfo, g_ItemLinkInfo>();
}

// Connects the items to the world: managers, reset, module slot, durability listener and handlers.
// The reset registered here undoes the listener, so this has to run again before a reset world
// reacts to durability changes.
void PlugItems(KWorldModules& modules) {
    PlugManager(MGR_ITEM, &g_ItemSet);
    PlugManager(MGR_STALL, &g_StallMgr);
    // The lambda captures nothing and works on globals, so it may run long after this call. The
    // player's containers are emptied before g_ItemSet.Reset, which clears the pool records and
    // releases the index list that their items refer to.
    RegisterWorldReset("items", [] {
        g_PlayerItems.RemoveAll();
        g_PlayerItems.Reset();
        g_PlayerItems.CoolDowns().Forget();
        g_PlayerForge.Reset();
        g_PlayerStall.Clear();
        g_ViewEquip.Clear();
        g_BuySell.Release();
        g_GiveBoxRequest = 0;
        g_ItemCDTypes.Clear();
        g_ItemSet.Reset();
        // Null puts the default script answers back in place, so an object set by someone else is
        // no longer used after the reset.
        g_SetItemScripts(nullptr);
        g_SetItemDurabilityListener(nullptr);
    });
    modules.items = &g_ItemModule;
    g_SetItemDurabilityListener(OnDurabilityCrossed);
    RegisterItemShellRows();
    RegisterItemTextShellRows();
    RegisterBuySell();
    RegisterItemHandlers();
}
