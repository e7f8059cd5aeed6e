/*
 * Runs a trade or wager with another player, sending requests and applying the server's answers.
 * An accepted invitation opens two boxes, one for the player's items and one for copies of the
 * partner's. Placing an item or locking the offer sets the inventory's move-pending flag, and a
 * later server message clears it. The partner's locked offer brings a code, which SendConfirm
 * mixes into a check value over what this client holds. Cancellation drops the copies and then
 * resets the state.
 */
#include "social/KPlayerTrade.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/CoreNotify.h"
#include "core/CoreNotifyHelpers.h"
#include "core/CoreWord.h"
#include "core/KSysMsg.h"
#include "item/KItem.h"
#include "item/KItemSet.h"
#include "item/KPlayerItems.h"
#include "npc/Npc.h"
#include "platform/ByteReader.h"
#include "player/Player.h"
#include "protocol/ClientPacket.h"
#include "social/SocialCommon.h"

using social::Me;
using social::MyNpc;
using social::ShowNamed;

namespace {

constexpr int kOwnPlace = 18, kOtherPlace = 19;
constexpr int kSit = 8;

KPlayerItems& Items() { return g_PlayerItems; }
bool IsPoolIndex(int item) { return item > 0 && item < MAX_ITEM_COUNT; }
KClientPacket Request(uint8_t sub) { return KClientPacket::Extended(C2S_TRADE, sub); }

// Reports a change in one of the two boxes; flag 1 goes with an item put in a cell and flag 0 with
// one taken out. The size is read from the item pool, so the item must still exist when this is
// called.
void ItemEvent(int item, int x, int y, int place, int flag) {
    KUiObjectDesc desc{UOD_ITEM, item, x, y, 0, 0, place};
    if (IsPoolIndex(item)) {
        desc.nWidth = g_Item[item].m_Width;
        desc.nHeight = g_Item[item].m_Height;
    }
    g_CoreObjectEvent(2, &desc, flag);
}

// Tells the windows that an item is now in the hand, naming the bag cell it belongs to.
void HandEvent(int item, int x, int y, int place) {
    KUiObjectDesc desc{UOD_ITEM, item, x, y, 0, 0, place};
    if (IsPoolIndex(item)) {
        desc.nWidth = g_Item[item].m_Width;
        desc.nHeight = g_Item[item].m_Height;
    }
    g_CoreObjectEvent(1, &desc, 1);
}

bool InBox(int x, int y) { return x >= 0 && x < KPlayerTrade::BOX_WIDTH && y >= 0 && y < KPlayerTrade::BOX_HEIGHT; }

}  // namespace

KPlayerTrade& g_PlayerTrade() {
    // Lives to the end of the process: the player's reset may reach it while
    // the statics are destroyed.
    static KPlayerTrade* trade = new KPlayerTrade;
    return *trade;
}

void KPlayerTrade::Forget() {
    m_nKind = KIND_NONE;
    m_nOtherMoney = 0;
    m_dwCode = 0;
    m_dwPartner = 0;
}

// Empties the boxes without calling g_ItemSet.Remove for the partner's copies, which is why
// OnCancelled runs DropOtherItems first.
void KPlayerTrade::Reset() {
    Forget();
    Items().ClearRoom(room_trade);
    Items().ClearRoom(room_trade_other);
}

// Relies on the character's menu state, not on m_nKind, which OnAccepted sets.
bool KPlayerTrade::IsTrading() const {
    const KNpc* npc = MyNpc();
    return npc && npc->m_nMenuState == 4;
}

// Writes the code in base 36 with the lowest digit first: 71 is 1 * 36 + 35 and becomes "Z1". Zero
// gives an empty string, but OnOfferLocked returns before it would ask for that.
std::string KPlayerTrade::CodeText(uint32_t code) {
    static const char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string text;
    for (; code; code /= 36) text.push_back(kDigits[code % 36]);
    return text;
}

// ------------------------------------------------------------------ requests

int KPlayerTrade::Invite(const KUiPlayerRef* target, int kind) {
    const KNpc* own = MyNpc();
    if (!own) return 0;
    // The player the record was made for, wherever his slot is now.
    const KNpc* other = social::HeldCharacter(target);
    if (!other || own->m_nStall != 0 || other->m_nStall != 0) return 0;
    if (Me().IsLocked()) {
        g_ShowChatLine("Nh\xA9n v\xCBt \xAE" "ang kh\xE3" "a b\xB6o v\xD6.");
        return 0;
    }
    Request(2).u32(other->m_dwID).u8(static_cast<uint8_t>(kind)).u8(0).Send();
    ShowNamed(kind == KIND_TRADE ? "B\xB9n m\xEAi <c=metal>%s <c>giao d\xDE" "ch!" : "B\xB9n m\xEAi <c=metal>%s <c>\xAE\xB5m lu\xCBn!",
              other->m_szName);
    return 1;
}

int KPlayerTrade::Reply(const KUiPlayerRef* inviter, int kind, int answer) {
    // The inviter's NPC id as the invitation gave it, whether or not he is
    // still in view: his slot may hold someone else by now.
    if (!inviter || inviter->uId == 0) return 0;
    Request(3).u8(static_cast<uint8_t>(answer)).u8(static_cast<uint8_t>(kind)).u32(inviter->uId).Send();
    return 1;
}

// Only asks for the move. The box changes when the server answers with sub-type 5, and until then
// the pending flag refuses further items and offers.
int KPlayerTrade::PutItem(const KUiObjectDesc* object) {
    if (Items().IsMovePending() || !object || object->nKind != UOD_ITEM) return 0;
    const int item = object->nIndex;
    if (item < 1 || item >= MAX_ITEM_COUNT) return 0;
    const KItem& it = g_Item[item];
    if (it.m_ServerId < 100) {
        if (object->nPlace == place_quick) Items().ClearHandItem();
        return 0;
    }
    if (it.IsTradeBlocked()) return 0;
    // A wager takes items in the top row of the box only.
    if (m_nKind == KIND_WAGER && object->nY > 0) return 0;
    Request(4)
        .u32(it.m_ServerId)
        .u32(room_trade)
        .u32(static_cast<uint32_t>(object->nX))
        .u32(static_cast<uint32_t>(object->nY))
        .Send();
    Items().SetMovePending();
    return 1;
}

int KPlayerTrade::SendMoney(int amount) {
    // The amount may be anything from 0 to the money held, both included.
    if (amount < 0 || amount > Items().GetMoney(0)) return 0;
    return Request(5).u32(static_cast<uint32_t>(amount)).Send() ? 1 : 0;
}

// Locks the player's side by sending the money and the position of each item in the own box.
int KPlayerTrade::SendOffer(int ownMoney) {
    if (Items().IsMovePending()) return 0;
    const KItemGrid* box = Items().Room(room_trade);
    std::vector<uint8_t> entries;
    int count = 0;
    if (box)
        box->FindIf([&](int item, int x, int y) {
            KItemPos pos{0, 0, 0};
            const bool held = Items().GetItemPosition(item, &pos) != 0;
            // The five bytes are bag room, bag x, bag y, box x and box y: an item from bag cell
            // (3, 1) in box cell (0, 0) sends room, 3, 1, 0, 0. An item without a position sends
            // five zeros and is still counted, so the count matches the bytes that follow.
            const uint8_t entry[5] = {static_cast<uint8_t>(held ? pos.room : 0), static_cast<uint8_t>(held ? pos.x : 0),
                                      static_cast<uint8_t>(held ? pos.y : 0), static_cast<uint8_t>(held ? x : 0),
                                      static_cast<uint8_t>(held ? y : 0)};
            entries.insert(entries.end(), entry, entry + 5);
            ++count;
            return false;
        });
    const bool sent = Request(6)
                          .u32(static_cast<uint32_t>(ownMoney))
                          .u32(0)
                          .u8(static_cast<uint8_t>(count))
                          .bytes(entries.data(), entries.size())
                          .Send();
    if (!sent) return 0;
    // Set only after a successful send, because SendConfirm takes this flag as proof that the
    // offer was locked.
    Items().SetMovePending();
    return 1;
}

// Combines the partner's items, the money shown, the offer code and both character ids. XOR makes
// the order of the items irrelevant. The money comes from the caller, not from m_nOtherMoney, so
// the value covers the amount given as shown.
uint32_t KPlayerTrade::CheckValue(int otherMoneyShown) const {
    uint32_t value = 0;
    if (const KItemGrid* box = Items().Room(room_trade_other))
        box->FindIf([&](int item, int, int) {
            if (IsPoolIndex(item)) value ^= g_Item[item].m_ServerId;
            return false;
        });
    value ^= (CHECK_ADDEND + static_cast<uint32_t>(otherMoneyShown)) ^ m_dwCode;
    const KNpc* own = MyNpc();
    const uint32_t ownId = own ? own->m_dwID : 0;
    // The low 16 bits of each id share one word, the partner's on top: partner 0x12345 and own
    // 0x6789A give 0x2345789A.
    value ^= ((m_dwPartner & 0xFFFFu) << 16) | (ownId & 0xFFFFu);
    return value;
}

int KPlayerTrade::SendConfirm(int otherMoneyShown, int hand) {
    if (!Items().IsMovePending()) {
        // The offer was not locked: the confirmation becomes a cancellation.
        SendCancelRequest();
        return 0;
    }
    Request(7).u32(static_cast<uint32_t>(hand)).u32(CheckValue(otherMoneyShown)).Send();
    return 1;
}

// Sends without asking IsTrading, so the server handlers and SendConfirm can cancel whatever the
// menu state is.
void KPlayerTrade::SendCancelRequest() { Request(8).u8(static_cast<uint8_t>(m_nKind)).Send(); }

int KPlayerTrade::SendCancel() {
    if (!IsTrading()) return 0;
    SendCancelRequest();
    return 1;
}

// ------------------------------------------------------------------ server

void KPlayerTrade::OnPacket(const uint8_t* message, uint32_t size) {
    plat::ByteReader msg(message, size);
    msg.skip(3);
    const uint8_t sub = msg.u8();
    if (!msg.ok()) return;
    switch (sub) {
    case 2: {
        const uint32_t npcId = msg.u32();
        const uint8_t kind = msg.u8();
        if (msg.ok()) OnInvited(npcId, kind);
        break;
    }
    case 3: {
        // This message carries the kind before the NPC id, the reverse of sub-types 2 and 4.
        msg.skip(1);
        const uint8_t kind = msg.u8();
        const uint32_t npcId = msg.u32();
        if (msg.ok()) OnRefused(kind, npcId);
        break;
    }
    case 4: {
        const uint32_t npcId = msg.u32();
        const uint8_t kind = msg.u8();
        if (msg.ok()) OnAccepted(npcId, kind);
        break;
    }
    case 5: {
        const uint8_t* record = msg.view(KItemSyncRecord::kSize);
        const uint8_t x = msg.u8(), y = msg.u8(), side = msg.u8();
        if (msg.ok()) OnItemChanged(record, x, y, side);
        break;
    }
    case 6: {
        const int32_t amount = msg.i32();
        const uint8_t side = msg.u8();
        if (msg.ok()) OnMoneyChanged(amount, side);
        break;
    }
    case 7: {
        const uint32_t code = msg.u32();
        msg.skip(8);
        const uint8_t count = msg.u8();
        // The entries must all be in the message.
        const uint8_t* entries = msg.view(static_cast<size_t>(count) * (KItemSyncRecord::kSize + 2));
        if (msg.ok()) OnOfferLocked(code, entries, count);
        break;
    }
    case 9: {
        const uint8_t kind = msg.u8(), result = msg.u8();
        if (msg.ok()) OnResult(kind, result);
        break;
    }
    case 10: {
        const uint8_t kind = msg.u8(), completed = msg.u8();
        if (msg.ok()) OnCancelled(kind, completed);
        break;
    }
    default:
        break;
    }
}

void KPlayerTrade::OnInvited(uint32_t npcId, int kind) {
    const int index = NpcSet.SearchID(npcId);
    const KNpc* npc = g_GetNpc(index);
    if (!npc || (kind != KIND_TRADE && kind != KIND_WAGER)) return;
    social::KAnswerRecord record{};
    social::CopyName(record.ref.szName, npc->m_szName);
    // Reply sends this id back, so the answer reaches the inviter even after his slot has changed.
    record.ref.uId = npcId;
    record.ref.nIndex = index;
    // The record has no field of its own for the kind, so it travels in the slot TeamState refers
    // to.
    social::TeamState(record.ref) = kind;
    char text[128];
    std::snprintf(text, sizeof text, kind == KIND_TRADE ? "%s m\xEAi b\xB9n giao d\xDE" "ch!" : "%s m\xEAi b\xB9n o\xBCn t\xEF t\xD7!",
                  record.ref.szName);
    g_ShowSystemMessageEx(text, 1, kind == KIND_TRADE ? 11 : 12, 3, &record, sizeof record);
}

void KPlayerTrade::OnRefused(int kind, uint32_t npcId) {
    const KNpc* npc = g_GetNpc(NpcSet.SearchID(npcId));
    if (!npc) return;
    if (kind == KIND_TRADE) ShowNamed("<c=metal>%s <c>t\xF5 ch\xE8i giao d\xDE" "ch!", npc->m_szName);
    if (kind == KIND_WAGER) ShowNamed("<c=metal>%s <c>t\xF5 ch\xE8i \xAE\xB5m lu\xCBn!", npc->m_szName);
}

// Starts the session: both boxes are sized and emptied before the kind and partner are stored. The
// later handlers choose their events by m_nKind, and CheckValue uses the partner's id.
void KPlayerTrade::OnAccepted(uint32_t npcId, int kind) {
    KNpc* partner = g_GetNpc(NpcSet.SearchID(npcId));
    if (!partner || (kind != KIND_TRADE && kind != KIND_WAGER)) return;
    for (int room : {room_trade, room_trade_other}) {
        if (KItemGrid* box = Items().Room(room)) box->SetUsableSize(BOX_WIDTH, BOX_HEIGHT);
        Items().ClearRoom(room);
    }
    m_nKind = kind;
    m_dwPartner = npcId;
    if (partner->m_nDoing == kSit) partner->SendCommand(1);
    if (KNpc* own = MyNpc(); own && own->m_nDoing == kSit) own->SendCommand(1);
    char record[64] = {};
    social::CopyName(record, sizeof record, partner->m_szName);
    g_CoreTradeEvent(kind == KIND_TRADE ? 1 : 2, core_word::ToWord(record), 0);
}

// The order matters: both events read the item's name or size from the pool, so Remove comes last.
// The partner's box must exist, which both callers have checked.
void KPlayerTrade::TakeOutOther(int item, int x, int y) {
    Items().Room(room_trade_other)->ClearCell(x, y);
    if (IsPoolIndex(item))
        g_CoreTradeEvent(m_nKind == KIND_WAGER ? 6 : 5, core_word::ToWord(g_Item[item].m_Name), 0);
    ItemEvent(item, x, y, kOtherPlace, 0);
    g_ItemSet.Remove(item);
}

// Creates a local copy of a partner's item and returns its pool index, or 0 on failure. Once
// created, the copy must end up in the box or be removed, since DropOtherItems finds copies only
// through the box.
int KPlayerTrade::PlaceOther(const uint8_t* bytes, int x, int y) {
    plat::ByteReader reader(bytes, KItemSyncRecord::kSize);
    KItemSyncRecord record;
    if (!record.Read(reader) || record.ServerId == 0) return 0;
    KItem* created = nullptr;
    const int item = g_ItemSet.CreateFromSync(record, &created);
    if (!IsPoolIndex(item)) return 0;
    KItemGrid* box = Items().Room(room_trade_other);
    if (!box || !InBox(x, y)) {
        // A cell outside the box: the copy has no place and goes.
        g_ItemSet.Remove(item);
        return 0;
    }
    const int there = box->GetCell(x, y);
    // A cell holds one item, so the previous copy is removed from the pool before its cell is
    // overwritten.
    if (there > 0) TakeOutOther(there, x, y);
    box->SetCell(item, x, y);
    ItemEvent(item, x, y, kOtherPlace, 0);
    ItemEvent(item, x, y, kOtherPlace, 1);
    return item;
}

// The same message puts items in and takes them out; what the cell or pool already holds decides
// which. For the player's side, naming item A over an empty cell places A, over A itself takes it
// out, and over B moves B to the hand and puts A in its place.
void KPlayerTrade::OnItemChanged(const uint8_t* bytes, int x, int y, int side) {
    plat::ByteReader reader(bytes, KItemSyncRecord::kSize);
    const uint32_t serverId = reader.u32();
    if (!reader.ok() || serverId == 0) return;
    const int found = g_ItemSet.SearchId(serverId);
    if (side == 1) {
        KItemGrid* box = Items().Room(room_trade);
        if (!IsPoolIndex(found) || !box || !InBox(x, y)) {
            // The client's view no longer matches the server's, so the session is called off. The
            // pending flag stays set here; OnCancelled clears it when the server answers.
            SendCancelRequest();
            return;
        }
        const int there = box->GetCell(x, y);
        if (there <= 0) {
            box->SetCell(found, x, y);
            Items().ClearHandItem();
            ItemEvent(found, x, y, kOwnPlace, 1);
        } else {
            KItemPos pos{0, 0, 0};
            // An item in the own box keeps its bag position, which is needed to tell the windows
            // where the one in hand belongs.
            if (!Items().GetItemPosition(there, &pos) || !g_IsBagRoom(pos.room)) {
                SendCancelRequest();
                return;
            }
            box->ClearCell(x, y);
            Items().SetHandItem(there);
            HandEvent(there, pos.x, pos.y, g_BagRoomToPlace(pos.room));
            ItemEvent(there, x, y, kOwnPlace, 0);
            // Equal ids mean the message only took the item out, so the cell stays empty.
            if (IsPoolIndex(there) && g_Item[there].m_ServerId != serverId) {
                box->SetCell(found, x, y);
                ItemEvent(found, x, y, kOwnPlace, 1);
            }
        }
        Items().ClearMovePending();
        return;
    }
    if (found > 0) {
        // Only a copy the other side's box holds is taken out: an item of the
        // player's own with that id stays where it is.
        int cx = 0, cy = 0;
        KItemGrid* box = Items().Room(room_trade_other);
        if (box && box->FindItem(found, &cx, &cy)) TakeOutOther(found, cx, cy);
        return;
    }
    // An id not found in the pool means that the partner has added an item.
    PlaceOther(bytes, x, y);
}

// Side 0 is the partner, whose amount is remembered; side 1 is the player, and his amount only
// goes to the windows.
void KPlayerTrade::OnMoneyChanged(int amount, int side) {
    const int32_t record[2] = {1, amount};
    if (side == 0) m_nOtherMoney = amount;
    g_CoreTradeEvent(m_nKind == KIND_WAGER ? 4 : 3, core_word::ToWord(record), side == 1 ? 1 : 0);
}

void KPlayerTrade::DropOtherItems() {
    KItemGrid* box = Items().Room(room_trade_other);
    if (!box) return;
    // The indices are collected first so that no item is deleted while the grid is being walked.
    // The room is cleared afterwards, or its cells would keep indices of removed items.
    std::vector<int> copies;
    box->FindIf([&](int item, int, int) {
        copies.push_back(item);
        return false;
    });
    for (int item : copies) g_ItemSet.Remove(item);
    Items().ClearRoom(room_trade_other);
}

void KPlayerTrade::OnOfferLocked(uint32_t code, const uint8_t* entries, int count) {
    const int lockedKind = m_nKind == KIND_WAGER ? 8 : 7;
    // A zero code confirms the player's own lock and counts only while an offer is pending. Any
    // other code is the partner's lock.
    if (code == 0) {
        if (Items().IsMovePending()) g_CoreTradeEvent(lockedKind, 0, 1);
        return;
    }
    // The message lists the partner's whole offer, so the box is rebuilt from it instead of being
    // merged with earlier changes. CheckValue then works on the items as they were locked.
    DropOtherItems();
    constexpr size_t kEntry = KItemSyncRecord::kSize + 2;
    for (int i = 0; i < count; ++i) {
        const uint8_t* entry = entries + static_cast<size_t>(i) * kEntry;
        PlaceOther(entry, entry[KItemSyncRecord::kSize], entry[KItemSyncRecord::kSize + 1]);
    }
    m_dwCode = code;
    const std::string text = CodeText(code);
    g_CoreTradeEvent(lockedKind, core_word::ToWord(text.c_str()), 0);
}

void KPlayerTrade::OnResult(int kind, int result) {
    // A draw, result 0, leaves both boxes as they are; any other result empties them.
    if (result != 0) {
        DropOtherItems();
        Items().ClearRoom(room_trade);
        ntf::ItemsChanged(1, 0);
    }
    if (result == 0) g_ShowSystemMessage("H\xDF" "a nhau.");
    if (result == 1) g_ShowSystemMessage("Ch\xF3" "c m\xF5ng! b\xB9n \xAE\xB7 chi\xD5n th\xBEng.");
    if (result == 2) g_ShowSystemMessage("Ti\xD5" "c qu\xB8! b\xB9n \xAE\xB7 thua r\xE5i.");
    g_CoreTradeEvent(10, kind, result);
    // The amount and code belong to the round just decided. The kind and partner stay, so the
    // wager remains open until OnCancelled resets it.
    if (m_nKind == KIND_WAGER) {
        m_nOtherMoney = 0;
        m_dwCode = 0;
    }
    Items().ClearMovePending();
}

// Also ends a completed session: a non-zero completed value only suppresses the cancellation
// message, while the closing event and the clean-up still happen.
void KPlayerTrade::OnCancelled(int kind, int completed) {
    DropOtherItems();
    if (completed == 0) {
        if (kind == KIND_TRADE) g_ShowSystemMessage("Giao d\xDE" "ch b\xDE h\xF1y b\xE1.");
        if (kind == KIND_WAGER) g_ShowSystemMessage("\xA7\xB5m lu\xCBn b\xDE h\xF1y b\xE1.");
    }
    if (kind == KIND_TRADE || kind == KIND_WAGER) g_CoreTradeEvent(kind == KIND_TRADE ? 9 : 11, 0, 0);
    Items().ClearMovePending();
    Reset();
}
