// The items as the rest of the world reaches them: the items slot, the
// "Item" manager, the item sync message and the windows' item-link queries.
#include <cstdio>
#include <cstring>

#include "core/CoreIds.h"
#include "core/CoreRecords.h"
#include "core/IInlineCtrlData.h"
#include "core/ManagerTable.h"
#include "core/ShellIdHandlers.h"
#include "core/WorldInstall.h"
#include "core/WorldReset.h"
#include "core/modules/IItemModule.h"
#include "engine/KDebug.h"
#include "item/KItem.h"
#include "item/KItemLink.h"
#include "item/KItemSet.h"
#include "protocol/S2CDispatch.h"

namespace {

class KItemModule final : public IItemModule {};
KItemModule g_ItemModule;

const ManagerPlug kItemManager(MGR_ITEM, &g_ItemSet);
const WorldResetRegistrar kReset("items", [] {
    g_ItemSet.Reset();
    g_SetItemScripts(nullptr);
    g_SetItemDurabilityListener(nullptr);
});

// 0x6C: {u8 id, u16 length, u8 room, u8 y, u8 x, 90-byte item record}.  The
// server names each item by its id: a second sync of an id replaces the
// item held for it.
constexpr uint32_t kSyncItemLength = 6 + KItemSyncRecord::kSize;

void OnSyncItem(plat::ByteReader& msg) {
    msg.u16();
    msg.u8();  // room
    msg.u8();  // y
    msg.u8();  // x
    KItemSyncRecord record;
    if (!record.Read(msg)) return;
    const int old = g_ItemSet.SearchId(record.ServerId);
    KItem* item = nullptr;
    const int index = g_ItemSet.CreateFromSync(record, &item);
    if (index <= 0) {
        if (g_ItemSet.UsedCount() >= MAX_ITEM_COUNT - 1) g_DebugLog("[s2cSyncItem] Client Have Full Item!!!");
        return;
    }
    item->m_ServerId = record.ServerId;
    if (old > 0) g_ItemSet.Remove(old);
}
const S2CHandlerRegistrar kSyncItem(S2C_SYNC_ITEM, kSyncItemLength, OnSyncItem);

bool IsUsedItem(int index) { return index > 0 && index < MAX_ITEM_COUNT && g_Item[index].m_Genre > 0; }

const KItem* ItemOfDesc(intptr_t desc) {
    const auto* object = reinterpret_cast<const KUiObjectDesc*>(desc);
    if (!object || object->nKind != UOD_ITEM || !IsUsedItem(object->nIndex)) return nullptr;
    return &g_Item[object->nIndex];
}

// QRY_ITEM_NAME: the item's name into a 128-byte buffer.
int OnItemName(intptr_t desc, intptr_t out) {
    const KItem* item = ItemOfDesc(desc);
    auto* name = reinterpret_cast<char*>(out);
    if (!item || !name) return 0;
    std::snprintf(name, 128, "%s", item->m_Name);
    return 1;
}

// QRY_ITEM_FIELDS: the item's link values into the windows' record.
int OnItemFields(intptr_t desc, intptr_t record) {
    const KItem* item = ItemOfDesc(desc);
    auto* data = reinterpret_cast<IInlineCtrlData*>(record);
    if (!item || !data) return 0;
    item->WriteFields(*data);
    return 1;
}

// QRY_ITEM_LINK_INFO: the name (64 bytes) and colour of the item a link
// describes; nothing when the link's item cannot be built.
int OnItemLinkInfo(intptr_t record, intptr_t out) {
    auto* data = reinterpret_cast<IInlineCtrlData*>(record);
    auto* info = reinterpret_cast<char*>(out);
    if (!data || !info) return 0;
    KItem item;
    const int index = g_BuildItemFromFields(*data, &item);
    if (index <= 0) return 0;
    g_ItemSet.Remove(index);
    std::snprintf(info, 64, "%s", item.m_Name);
    std::memcpy(info + 64, &item.m_Color, 4);
    return 1;
}

// QRY_ITEM_COMPARE_HINT: the tip of the item a link record describes.  The
// world does not know the client character's sex yet: male pictures.
int OnItemCompareHint(intptr_t record, intptr_t tip) {
    auto* data = reinterpret_cast<IInlineCtrlData*>(record);
    if (!data) return 0;
    return g_ItemTipWithCompareHint(*data, reinterpret_cast<KItemTipRecord*>(tip), 0);
}

const ShellIdRegistrar kCompareHint(SHELL_OP_QUERY_DATA, QRY_ITEM_COMPARE_HINT, OnItemCompareHint);
const ShellIdRegistrar kName(SHELL_OP_QUERY_DATA, QRY_ITEM_NAME, OnItemName);
const ShellIdRegistrar kFields(SHELL_OP_QUERY_DATA, QRY_ITEM_FIELDS, OnItemFields);
const ShellIdRegistrar kLinkInfo(SHELL_OP_QUERY_DATA, QRY_ITEM_LINK_INFO, OnItemLinkInfo);

}  // namespace

void PlugItems(KWorldModules& modules) { modules.items = &g_ItemModule; }
