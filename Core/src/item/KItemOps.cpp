// The client player's item requests, each checked here and sent to the
// game server, and the small answers that follow them: use, pick up, drop,
// split, sell, repair, buy back, money between bag and repository, the
// quick-use slots and the hand skill report.  No request changes a room: the
// server's answers do.
#include <algorithm>
#include <cstdio>

#include "core/CoreNotify.h"
#include "core/CoreNotifyHelpers.h"
#include "core/CoreRecords.h"
#include "core/KGameSettings.h"
#include "core/KSysMsg.h"
#include "core/WorldModules.h"
#include "core/modules/AllModules.h"
#include "item/KItem.h"
#include "item/KItemSet.h"
#include "item/KItemTexts.h"
#include "item/KPlayerItems.h"
#include "item/KPlayerStall.h"
#include "npc/Npc.h"
#include "object/KObj.h"
#include "protocol/ClientPacket.h"
#include "skill/KNpcSkillList.h"

namespace {

bool IsPoolIndex(int item) { return item > 0 && item < MAX_ITEM_COUNT; }
IPlayerModule& Me() { return *g_Modules.player; }

bool ProtectionLocked() {
    if (!Me().IsLocked()) return false;
    g_ShowChatLine(itemtext::kProtectionLock);
    return true;
}

// Slot s keeps two task values, at this base + 2 * s + 1 and + 2; slot 3 ends at 0x30008, just
// below the left skill's value.
constexpr uint32_t kQuickSlotTask = 0x30000;
constexpr uint32_t kLeftSkillTask = 0x30009, kRightSkillTask = 0x3000B;

}  // namespace

// Answers whether the player could use the item right now. It must be in the player's own list,
// and the local checks run before the player module is asked.
int KPlayerItems::CheckUsable(int a) const {
    if (!IsPoolIndex(a) || !FindEntryByIndex(a)) return 0;
    if (Me().StallState() != 0 || g_Modules.trade->IsTrading()) return 0;
    const KItem& item = g_Item[a];
    if (item.m_Genre < 6 || item.m_Genre > 8) return 0;
    if (const KNpc* npc = g_GetNpc(Me().ClientNpc());
        npc && (npc->m_nDoing == do_death || npc->m_nDoing == do_revive || npc->m_nItemUseBlock > 0))
        return 0;
    if (!m_CoolDowns.IsReady(item.m_CDType)) return 0;
    // Genre 6 needs no more than the checks above; 7 and 8 must carry a script id and also pass
    // the player module's own check.
    if (item.m_Genre == 6) return 1;
    if (!item.m_ClassScriptId) return 0;
    return Me().CheckItemUsable(item.m_ClassScriptId, a);
}

int KPlayerItems::RequestUse(const KItemPos& pos) {
    if (!g_IsBagRoom(pos.room)) return 0;
    const int a = GetItemAt(pos);
    if (!IsPoolIndex(a)) return 0;
    // Equipment passes even when CheckUsable refuses it, for example because its genre lies
    // outside 6..8.
    if (!CheckUsable(a) && !g_Item[a].IsEquipment()) return 0;
    if (!KClientPacket::Bare(C2S_ITEM_USE)
             .u8(static_cast<uint8_t>(pos.room))
             .u8(static_cast<uint8_t>(pos.x))
             .u8(static_cast<uint8_t>(pos.y))
             .Send())
        return 0;
    // The cooldown starts on sending, so CheckUsable can stop a second use of the same type while
    // the answer is on its way; OnUseResult cancels it if the server refuses.
    m_CoolDowns.Start(g_Item[a].m_CDType);
    return 1;
}

void KPlayerItems::OnUseResult(uint32_t serverId, int success) {
    const int item = FindById(serverId);
    if (!item) return;
    if (success) {
        if (KNpc* npc = g_GetNpc(Me().ClientNpc()); npc && npc->m_nDoing == do_sit) npc->SendCommand(cmd_stand);
    } else {
        m_CoolDowns.Cancel(g_Item[item].m_CDType);
    }
}

int KPlayerItems::RequestPickUp(int object, int value) {
    if (g_Modules.trade->IsTrading() || object <= 0 || object >= MAX_OBJECT) return 0;
    const int kind = g_Modules.objects->Kind(object);
    // Only kind 3 needs bag space. A width or height of 0 counts as 1, so the search asks for at
    // least one cell.
    if (kind == 3 && !HasBagSpace(std::max(1, Object[object].m_nWidth), std::max(1, Object[object].m_nHeight))) {
        g_ShowSystemMessage(itemtext::kNoBagSpace);
        return 0;
    }
    if (kind != 3 && kind != 4) return 0;
    return KClientPacket::Standard(C2S_OBJ_PICKUP)
                   .u32(static_cast<uint32_t>(value))
                   .u32(g_Modules.objects->ServerId(object))
                   .Send()
               ? 1
               : 0;
}

int KPlayerItems::RequestDrop(uint32_t serverId) {
    if (m_nDropLock) {
        g_ShowSystemMessage(itemtext::kDropLocked);
        return 0;
    }
    // FindById also reports the list entry, which gives the room; only worn items and those in the
    // bag rooms may be dropped.
    int entry = 0;
    const int item = FindById(serverId, &entry);
    if (!item) return 0;
    const int room = m_Entries[entry].room;
    if (room != room_equip && !g_IsBagRoom(room)) return 0;
    if (ProtectionLocked()) return 0;
    const KItem& it = g_Item[item];
    if (it.m_Valuable || it.m_Bound || it.m_Locked) {
        g_ShowSystemMessage(itemtext::kCannotDrop);
        return 0;
    }
    g_Modules.autoPlay->NoteDroppedItem(serverId);
    return KClientPacket::Standard(C2S_ITEM_DROP).u32(serverId).Send() ? 1 : 0;
}

int KPlayerItems::RequestSplit(int a, int count) {
    if (ProtectionLocked()) return 0;
    // At least one piece must stay behind: a stack of 10 can give 1 to 9, and a single item cannot
    // be split.
    if (Me().IsBusy() || count < 1 || a < 1 || !FindEntryByIndex(a) || count >= g_Item[a].m_StackCount) return 0;
    return KClientPacket::Standard(C2S_ITEM_SPLIT).u32(g_Item[a].m_ServerId).u32(static_cast<uint32_t>(count)).Send()
               ? 1
               : 0;
}

int KPlayerItems::RequestShopSell(int a, int count) {
    if (!IsPoolIndex(a) || count <= 0) return 0;
    if (ProtectionLocked()) return 0;
    const KItem& it = g_Item[a];
    // A sale takes part of the stack or all of it, never more.
    if (count > std::max(it.m_StackCount, 1)) return 0;
    if (it.m_BindType == 3 || it.m_BindType == 4 || it.m_Locked || it.GetEnhanceLevel() > 0) return 0;
    return KClientPacket::Standard(C2S_SHOP_SELL).u32(it.m_ServerId).u16(static_cast<uint16_t>(count)).Send() ? 1 : 0;
}

int KPlayerItems::RequestRepair(int a, int mode) {
    // The 64-bit sum leaves room for adding the costs of several worn parts. The id stays 0 in
    // mode 2, where the request is for everything worn.
    int64_t cost = 0;
    uint32_t id = 0;
    if (mode == 1) {
        if (!IsPoolIndex(a)) return 0;
        cost = g_Item[a].GetRepairCost(g_ItemSet.m_ItemPriceScale, g_ItemSet.m_MagicPriceScale);
        if (cost < 1) return 0;
        id = g_Item[a].m_ServerId;
    } else if (mode == 2) {
        for (int part = 0; part < itempart_num; ++part) {
            const int item = GetItemAtXY(room_equip, part, 0);
            if (IsPoolIndex(item) && g_Item[item].NeedsRepair())
                cost += g_Item[item].GetRepairCost(g_ItemSet.m_ItemPriceScale, g_ItemSet.m_MagicPriceScale);
        }
    } else {
        return 0;
    }
    if (m_nCarried < cost) {
        g_ShowSystemMessage(itemtext::kNoMoney);
        return 0;
    }
    return KClientPacket::Standard(C2S_SHOP_REPAIR).u32(id).u8(static_cast<uint8_t>(mode)).Send() ? 1 : 0;
}

// Two prices may apply: a number of coin items when the settings ask for them, and the money
// price, which is checked in both cases.
int KPlayerItems::RequestBuyBack(int a) {
    if (ProtectionLocked()) return 0;
    if (!IsPoolIndex(a)) return 0;
    const KGameSettings& settings = g_GetGameSettings();
    if (settings.nBuyBackCoin > 0) {
        const auto* keys = g_GetCoinItemKeys(settings.nBuyBackCoin);
        KItemPropertyBank* bank = g_ItemSet.GetPropertyBank(1);
        const KITEM_INDEX kind = keys ? KITEM_INDEX{(*keys)[0], (*keys)[1], (*keys)[2], (*keys)[3]} : KITEM_INDEX{};
        const KBASICPROP_ITEM* row = bank && keys ? g_FindPropertyRow(*bank, kind) : nullptr;
        // Without the coin's keys, bank or property row the request is dropped silently; the
        // shortage message below needs the row's name.
        if (!row) return 0;
        if (CountItemInBags({kind, -1, 0}) < settings.nBuyBackPrice) {
            g_ShowSystemMessageF(itemtext::kNotEnoughOf, row->Name);
            return 0;
        }
    }
    if (m_nCarried < g_Item[a].GetServicePrice()) {
        g_ShowSystemMessage(itemtext::kNoMoney);
        return 0;
    }
    return KClientPacket::Bare(C2S_PAID_SERVICE).u32(g_Item[a].m_ServerId).Send() ? 1 : 0;
}

int KPlayerItems::TransferMoney(int from, int to, int amount) {
    // 0 is the carried money, 1 the stored money; the only moves are 0 to 1 and 1 to 0.
    if (from == to || from < 0 || to < 0 || from > 1 || to > 1) return 0;
    if (const KNpc* npc = g_GetNpc(Me().ClientNpc()); npc && npc->m_nFightMode) return 0;
    const int64_t limit = m_nMoneyLimit;
    if (from == 1) {
        // The sum is made in 64 bits: 2000000000 carried plus 500000000 would not fit a signed
        // 32-bit number, and the limit test would fail to see it.
        if (amount <= 0 || amount > m_nStored || static_cast<int64_t>(m_nCarried) + amount > limit) {
            g_ShowSystemMessage(itemtext::kMoneyBagLimit);
            return 0;
        }
        return KClientPacket::Standard(C2S_MONEY_WITHDRAW).u32(static_cast<uint32_t>(amount)).Send() ? 1 : 0;
    }
    if (amount <= 0 || amount > m_nCarried || static_cast<int64_t>(m_nStored) + amount > limit) {
        g_ShowSystemMessage(itemtext::kMoneyRepLimit);
        return 0;
    }
    return KClientPacket::Standard(C2S_MONEY_DEPOSIT).u32(static_cast<uint32_t>(amount)).Send() ? 1 : 0;
}

void KPlayerItems::OnItemDurability(uint32_t serverId, int durability) {
    const int item = FindById(serverId);
    if (!item || g_Item[item].m_Durability == -1) return;
    const bool before = g_Item[item].m_Durability != 0;
    g_Item[item].SetDurability(durability);
    // Only crossing zero has a follow-up: 5 to 0 or 0 to 5 calls RunSetDurability, 5 to 3 does
    // not.
    if (before != (g_Item[item].m_Durability != 0)) g_Item[item].RunSetDurability();
}

// ------------------------------------------------------------------ quick-use slots

int KPlayerItems::PutOnQuickSlot(const KUiObjectDesc* object) {
    if (!object || object->nKind != UOD_ITEM) return 0;
    if (object->nPlace != place_quick && object->nPlace != place_bag && object->nPlace != place_extbag) return 0;
    const int slot = object->nX;
    if (slot < 0 || slot > 3 || !IsPoolIndex(object->nIndex) || m_nMovePending) return 0;
    auto packet = KClientPacket::Extended(C2S_EXT_SETTING, 0);
    // The hand only decides the form of the packet. When it is full, the item described is
    // object->nIndex, followed by a 0; when it is empty, the fields are zero and followed by a 1.
    if (m_nHandItem) {
        const KItem& it = g_Item[object->nIndex];
        if (!it.m_Shortcut) {
            g_ShowSystemMessage(itemtext::kNoShortcut);
            return 0;
        }
        IPlayerModule& me = Me();
        // A kind may sit in one slot only, so it is compared with all four, the target included.
        for (int s = 0; s < 4; ++s) {
            // The first value holds the genre in its low half and the detail type in its high
            // half: 0x00020006 is genre 6, detail 2. The second holds particular type, level,
            // series and slot kind, one byte each from the lowest.
            const uint32_t a = static_cast<uint32_t>(me.TaskValue(kQuickSlotTask + 2 * s + 1));
            const uint32_t b = static_cast<uint32_t>(me.TaskValue(kQuickSlotTask + 2 * s + 2));
            // The series byte is read as signed, so a stored 0xFF matches a series of -1.
            if (static_cast<int>(a & 0xFFFF) == it.m_Genre && static_cast<int>(a >> 16) == it.m_DetailType &&
                static_cast<int>(b & 0xFF) == it.m_ParticularType && static_cast<int>((b >> 8) & 0xFF) == it.m_Level &&
                static_cast<int>(static_cast<int8_t>((b >> 16) & 0xFF)) == it.m_Series) {
                g_ShowSystemMessage(itemtext::kSameShortcut);
                return 0;
            }
        }
        packet.u8(static_cast<uint8_t>(it.m_Genre))
            .u16(static_cast<uint16_t>(it.m_DetailType))
            .u16(static_cast<uint16_t>(it.m_ParticularType))
            .u8(static_cast<uint8_t>(it.m_Series))
            .u8(static_cast<uint8_t>(it.m_Level))
            .u8(0);
    } else {
        packet.u8(0).u16(0).u16(0).u8(0).u8(0).u8(1);
    }
    packet.u8(static_cast<uint8_t>(slot));
    if (!packet.Send()) return 0;
    // Shares the flag with RequestMove, so neither goes out while the other waits; OnQuickSlot
    // lowers it.
    m_nMovePending = 1;
    return 1;
}

// Builds a new pool item from the slot's two task values to stand in the slot; it is not placed in
// a room here. The slot must be 0..3, which the callers check. A failed build gives 0.
int KPlayerItems::MakeQuickSlotCopy(int slot) {
    IPlayerModule& me = Me();
    const uint32_t a = static_cast<uint32_t>(me.TaskValue(kQuickSlotTask + 2 * slot + 1));
    const uint32_t b = static_cast<uint32_t>(me.TaskValue(kQuickSlotTask + 2 * slot + 2));
    const int series = static_cast<int8_t>((b >> 16) & 0xFF);
    const int copy = g_ItemSet.Add(static_cast<int>(a & 0xFFFF), static_cast<int>(a >> 16), static_cast<int>(b & 0xFF),
                                   static_cast<int>((b >> 8) & 0xFF), series, 0, 0, 0, nullptr, nullptr, 1, 0, -2,
                                   nullptr);
    return copy > 0 ? copy : 0;
}

int KPlayerItems::GetQuickSlot(int slot, KITEM_INDEX* kind) {
    if (slot < 0 || slot > 3) return 0;
    IPlayerModule& me = Me();
    const uint32_t a = static_cast<uint32_t>(me.TaskValue(kQuickSlotTask + 2 * slot + 1));
    const uint32_t b = static_cast<uint32_t>(me.TaskValue(kQuickSlotTask + 2 * slot + 2));
    const int slotKind = static_cast<int>(b >> 24);
    if (kind)
        *kind = {static_cast<int>(a & 0xFFFF), static_cast<int>(a >> 16), static_cast<int>(b & 0xFF),
                 static_cast<int>((b >> 8) & 0xFF)};
    if (slotKind == 1) {
        // The index is answered only by the call that makes the copy; while one exists the answer
        // is 0.
        if (m_QuickSlots[slot]) return 0;
        m_QuickSlots[slot] = MakeQuickSlotCopy(slot);
        return m_QuickSlots[slot];
    }
    return slotKind == 2 ? static_cast<int>(a) : 0;
}

int KPlayerItems::FindQuickSlotItem(int item, int slot, KItemPos* pos) const {
    // item must be the very copy held in the slot; the search then looks for an item of the same
    // kind in the bags.
    if (slot < 0 || slot > 3 || !IsPoolIndex(item) || m_QuickSlots[slot] != item) return 0;
    const KItem& it = g_Item[item];
    return FindKindInBags({it.m_Genre, it.m_DetailType, it.m_ParticularType, it.m_Level}, pos);
}

void KPlayerItems::OnQuickSlot(int slot) {
    // Lowered first, so even an answer with a bad slot number frees the next request.
    m_nMovePending = 0;
    if (slot < 0 || slot > 3) return;
    const int copy = m_QuickSlots[slot];
    KUiObjectDesc desc{UOD_ITEM, 0, slot, 0, 1, 1, place_quick};
    // An empty hand lifts the copy out of the slot: it becomes the held item, and the event goes
    // out with index 0 for the emptied slot.
    if (!m_nHandItem) {
        m_QuickSlots[slot] = 0;
        m_nHandItem = copy;
        if (copy) ShowCursor(copy, slot, 0, place_quick);
        g_CoreObjectEvent(2, &desc, 0);
        return;
    }
    const int held = m_nHandItem;
    m_nHandItem = copy;
    if (copy)
        ShowCursor(copy, slot, 0, place_quick);
    else
        EmptyCursor();
    // A held item with a server id below 100 goes into the slot itself. Otherwise a copy is built
    // from the task values, which must already describe the new kind when this answer arrives.
    m_QuickSlots[slot] = IsPoolIndex(held) && g_Item[held].m_ServerId < 100 ? held : MakeQuickSlotCopy(slot);
    desc.nIndex = m_QuickSlots[slot];
    g_CoreObjectEvent(2, &desc, 1);
    ntf::ItemsChanged(1, 0);
}

// ------------------------------------------------------------------ hand skills

int KPlayerItems::SendActiveSkill(int flag) {
    const KNpc* npc = g_GetNpc(Me().ClientNpc());
    if (!npc) return 0;
    const KNpcSkillList& list = g_NpcSkillList(npc->m_nIndex);
    // Any non-zero flag means the left skill; the packet carries it as exactly 1 or 0.
    const int skill = flag ? list.GetLeftSkill() : list.GetRightSkill();
    return KClientPacket::Extended(C2S_EXT_SETTING, 1).u32(static_cast<uint32_t>(skill)).u32(flag ? 1 : 0).Send() ? 1
                                                                                                                : 0;
}

int KPlayerItems::GetQuickSlotOption(int flag) const {
    return Me().TaskValue(flag ? kLeftSkillTask : kRightSkillTask);
}

int KPlayerItems::GetStallPrice(int item) const {
    // -1 covers both a bad index and an item with no stall price, so callers can tell it from a
    // price of 0.
    if (!IsPoolIndex(item)) return -1;
    const KStallPrice* price = g_PlayerStall.FindPrice(g_Item[item].m_ServerId);
    return price ? price->price : -1;
}
