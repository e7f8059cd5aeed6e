// The game server's messages about the client player's items, rooms, money,
// moves, shops, stalls, the forge and viewed equipment.  Each reads its
// message through the bounded reader; rooms and cells are range-checked by
// the item list.
#include "core/CoreNotify.h"
#include "core/CoreNotifyHelpers.h"
#include "core/WorldRegistrations.h"
#include "item/KBuySell.h"
#include "item/KItemSet.h"
#include "item/KPlayerForge.h"
#include "item/KPlayerStall.h"
#include "item/KViewEquip.h"
#include "item/KPlayerItems.h"
#include "protocol/S2CDispatch.h"

namespace {

// 0x6C: {u8 id, u16 length, u8 room, u8 y, u8 x, 90-byte item record}.
constexpr uint32_t kSyncItemLength = 6 + KItemSyncRecord::kSize;
void OnSyncItem(plat::ByteReader& msg) { g_PlayerItems.OnSyncItem(msg); }

// 0x6B: {u8 id, u8 success, from room, x, y, to room, x, y}.
void OnItemMoved(plat::ByteReader& msg) {
    const int success = msg.u8();
    KItemPos from, to;
    from.room = msg.u8();
    from.x = msg.u8();
    from.y = msg.u8();
    to.room = msg.u8();
    to.x = msg.u8();
    to.y = msg.u8();
    if (!msg.ok()) return;
    g_PlayerItems.OnItemMoved(success, from, to);
}

void OnItemRemove(plat::ByteReader& msg) {
    const uint32_t id = msg.u32();
    if (msg.ok()) g_PlayerItems.OnRemoveItem(id);
}

void OnMoney(plat::ByteReader& msg) {
    const uint32_t carried = msg.u32();
    const uint32_t stored = msg.u32();
    if (msg.ok()) g_PlayerItems.OnMoneySync(carried, stored);
}

void OnExtBagState(plat::ByteReader& msg) {
    const int sub = msg.u8();
    const int value = msg.u8();
    if (!msg.ok()) return;
    if (sub == 0)
        g_PlayerItems.SetExtBagRows(value);
    else if (sub == 1)
        g_PlayerItems.SetExtRepCount(value);
}

void OnStoreBoxOpen(plat::ByteReader&) { ntf::StoreBox(0, 0); }

void OnMoveDone(plat::ByteReader&) { g_PlayerItems.ClearMovePending(); }

void OnItemStack(plat::ByteReader& msg) {
    const uint32_t id = msg.u32();
    const int count = msg.u16();
    if (msg.ok()) g_PlayerItems.OnStackCount(id, count);
}

void OnItemListValue(plat::ByteReader& msg) {
    const uint32_t v = msg.u32();
    if (msg.ok()) g_PlayerItems.SetServerWord(v);
}

// 0x83: {u8 id, u32 shop id, u32 price percent, u32 currency kind, u32 fourth}.
void OnOpenShop(plat::ByteReader& msg) {
    const int32_t shop = msg.i32();
    const int32_t percent = msg.i32();
    const int32_t currency = msg.i32();
    const int32_t fourth = msg.i32();
    if (msg.ok()) g_BuySell.OpenShop(shop, percent, currency, fourth);
}

void OnUseResult(plat::ByteReader& msg) {
    const uint32_t id = msg.u32();
    const int success = msg.u8();
    if (msg.ok()) g_PlayerItems.OnUseResult(id, success);
}

void OnViewEquip(plat::ByteReader& msg) { g_ViewEquip.OnViewEquip(msg); }

void OnDurability(plat::ByteReader& msg) {
    const uint32_t id = msg.u32();
    const int durability = msg.u16();
    if (msg.ok()) g_PlayerItems.OnItemDurability(id, durability);
}

// 0x96: the stall manager reads the whole message; its length field gives
// the bytes after the id.
void OnStall(plat::ByteReader& msg) {
    g_StallMgr.ProcessMessage(const_cast<uint8_t*>(msg.data()), static_cast<int>(msg.size()));
}

// 0xB4: {u8 id, u16 length, u8 operation, u8 type, ...}.
void OnForge(plat::ByteReader& msg) {
    msg.u16();
    g_PlayerForge.OnForgePacket(msg);
}

// 0xB5: {u8 id, u16 length, u8 sub-command, u8, u8 slot}; sub-command 2 only.
void OnQuickSlot(plat::ByteReader& msg) {
    msg.u16();
    const int sub = msg.u8();
    msg.u8();
    const int slot = msg.u8();
    if (msg.ok() && sub == 2) g_PlayerItems.OnQuickSlot(slot);
}

}  // namespace

void RegisterItemHandlers() {
    RegisterS2CHandler(S2C_SYNC_ITEM, kSyncItemLength, OnSyncItem);
    RegisterS2CHandler(S2C_ITEM_MOVED, 0, OnItemMoved);
    RegisterS2CHandler(S2C_ITEM_REMOVE, 0, OnItemRemove);
    RegisterS2CHandler(S2C_MONEY, 0, OnMoney);
    RegisterS2CHandler(S2C_EXT_BAG_STATE, 0, OnExtBagState);
    RegisterS2CHandler(S2C_STORE_BOX_OPEN, 0, OnStoreBoxOpen);
    RegisterS2CHandler(S2C_ITEM_MOVE_DONE, 0, OnMoveDone);
    RegisterS2CHandler(S2C_ITEM_STACK, 0, OnItemStack);
    RegisterS2CHandler(S2C_ITEM_LIST_VALUE, 0, OnItemListValue);
    RegisterS2CHandler(S2C_OPEN_SHOP, 0, OnOpenShop);
    RegisterS2CHandler(S2C_ITEM_USE_RESULT, 0, OnUseResult);
    RegisterS2CHandler(S2C_VIEW_EQUIP, 0, OnViewEquip);
    RegisterS2CHandler(S2C_ITEM_DURABILITY, 0, OnDurability);
    RegisterS2CHandler(S2C_STALL, 4, OnStall);
    RegisterS2CHandler(S2C_FORGE, 5, OnForge);
    RegisterS2CHandler(S2C_QUICK_SLOT, 6, OnQuickSlot);
}
