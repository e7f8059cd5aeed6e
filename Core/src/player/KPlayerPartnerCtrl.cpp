// The partner control of the client player and the partners module.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/CoreNotify.h"
#include "core/CoreNotifyHelpers.h"
#include "core/CoreRecords.h"
#include "core/KSysMsg.h"
#include "core/WorldInstall.h"
#include "core/WorldModules.h"
#include "core/WorldReset.h"
#include "core/modules/IChatModule.h"
#include "core/modules/IPartnerModule.h"
#include "engine/KDebug.h"
#include "item/KItem.h"
#include "item/KPlayerItems.h"
#include "map/KSubWorld.h"
#include "npc/Npc.h"
#include "platform/ByteReader.h"
#include "player/KAutoAi.h"
#include "player/KPartner.h"
#include "player/KPlayer.h"
#include "protocol/ClientPacket.h"
#include "protocol/S2CDispatch.h"
#include "skill/KNpcSkillList.h"
#include "core/ShellRows.h"

namespace {

constexpr const char* kSystemSender = "H\xD6 th\xE8ng";
constexpr const char* kNoticeSender = "Ch\xF3 \xFD ";
constexpr const char* kProtectLine = "B\xB9n c\xDFn %d l\xC7n (t\xE6ng c\xE9ng %d l\xC7n) H\xE9 ch\xF1.";
// This line serves two refusals, in RequestSummon and FeedItem, which share the same health
// threshold.
constexpr const char* kTooWeak = "Th\xF3 nu\xABi c\xF1" "a b\xB9n \xAE\xB7 qu\xB8 y\xD5u, kh\xABng th\xD3 g\xE4i ra!";
constexpr const char* kFeedFailed = "Cho linh th\xF3 \xA8n th\xCAt b\xB9i!";

// The on and off messages of the switches, by switch.
constexpr const char* kSwitchTexts[KPlayerPartnerCtrl::sw_count][2] = {
    {"B\xB9n \xAE\xB7 t\xBEt T\xF9 cho \xA8n.", "B\xB9n \xAE\xB7 k\xDD" "ch ho\xB9t T\xF9 cho \xA8n."},
    {"B\xB9n \xAE\xB7 t\xBEt Linh Long.", "B\xB9n \xAE\xB7 k\xDD" "ch ho\xB9t Linh Long."},
    {"B\xB9n \xAE\xB7 t\xBEt T\xB8n g\xC9u.", "B\xB9n \xAE\xB7 k\xDD" "ch ho\xB9t T\xB8n g\xC9u."},
    {"B\xB9n \xAE\xB7 t\xBEt Nh\xC6t.", "B\xB9n \xAE\xB7 k\xDD" "ch ho\xB9t Nh\xC6t."},
    {"B\xB9n \xAE\xB7 t\xBEt Thanh l\xFD.", "B\xB9n \xAE\xB7 k\xDD" "ch ho\xB9t Thanh l\xFD."},
    {"B\xB9n \xAE\xB7 t\xBEt Ph\xF4" "c h\xE5i.", "B\xB9n \xAE\xB7 k\xDD" "ch ho\xB9t Ph\xF4" "c h\xE5i."},
    {"B\xB9n \xAE\xB7 t\xBEt Tu luy\xD6n.", "B\xB9n \xAE\xB7 k\xDD" "ch ho\xB9t Tu luy\xD6n."},
    {"B\xB9n \xAE\xB7 t\xBEt Linh nh\xB7n.", "B\xB9n \xAE\xB7 k\xDD" "ch ho\xB9t Linh nh\xB7n."},
    {"B\xB9n \xAE\xB7 t\xBEt H\xE9 ch\xF1.", "B\xB9n \xAE\xB7 k\xDD" "ch ho\xB9t H\xE9 ch\xF1."},
};

// The first switch's notification sub-code; the others follow in order.
constexpr int kFirstSwitchCode = 7;

// The length passed on is the byte count without the terminating zero, so the text must be
// zero-terminated.
void ChatLine(const char* sender, const char* text) {
    g_Modules.chat->SendChannelText(-1, sender, text, static_cast<int>(std::strlen(text)));
}

// The pet-function guard (limit 2..8) of each switch; 0: unguarded.
constexpr int kSwitchLimits[KPlayerPartnerCtrl::sw_count] = {0, 2, 0, 3, 4, 5, 6, 7, 8};
// The index is a switch number from 0 to sw_count - 1 and is not checked here. Callers subtract
// their own base first: request 27 gives switch 1, whose limit is 2.
int LimitOf(int which) { return kSwitchLimits[which]; }

}  // namespace

// Slots out of range and slots without a partner both give null, so callers may pass a slot byte
// straight from a message and test just the result.
KPartner* KPlayerPartnerCtrl::GetPartner(int slot) const {
    if (slot < 0 || slot >= SLOT_COUNT) return nullptr;
    auto it = m_Partners.find(slot);
    return it == m_Partners.end() ? nullptr : it->second;
}

// Slots 1 and 2 can be current; slot 0 holds the partner that CallOutSummon handles and is never
// returned here. After a reset the current slot is -1, which gives null.
KPartner* KPlayerPartnerCtrl::GetCurrentPartner() const {
    return m_nCurrentSlot == 1 || m_nCurrentSlot == 2 ? GetPartner(m_nCurrentSlot) : nullptr;
}

// Both needs must be met, and a value equal to the need is enough. An unknown limit number or no
// current partner counts as a failure.
bool KPlayerPartnerCtrl::LimitPasses(int number) const {
    const KPetFunctionLimit* limit = g_PartnerSetting().Limit(number);
    const KPartner* p = GetCurrentPartner();
    if (!limit || !p) return false;
    return p->GetValue(pv_health) >= limit->needHealth && p->GetValue(pv_spirit) >= limit->needSpirit;
}

// ---------------------------------------------------------------- requests

void KPlayerPartnerCtrl::SendShort(int subCommand, int value) const {
    // The value is cut to one byte: 256 would go out as 0. SendLong is the form for server ids,
    // which need 32 bits.
    KClientPacket::Extended(C2S_PARTNER, static_cast<uint8_t>(subCommand)).u8(static_cast<uint8_t>(value)).Send();
}

void KPlayerPartnerCtrl::SendLong(int subCommand, uint32_t value) const {
    KClientPacket::Extended(C2S_PARTNER, static_cast<uint8_t>(subCommand)).u32(value).Send();
}

void KPlayerPartnerCtrl::RequestPartnerList() { SendShort(22, 0); }

void KPlayerPartnerCtrl::RequestSummon(int value) {
    const KPartner* p = GetCurrentPartner();
    if (!p) return;
    // The health test applies to pets alone; a current partner of another kind is requested
    // whatever its health. Nothing changes locally here: CallOutCurrent does the work when the
    // server answers.
    if (p->m_nKind == partner_pet && p->GetValue(pv_health) < KPartner::CALL_OUT_HEALTH) {
        g_ShowSystemMessage(kTooWeak);
        return;
    }
    SendShort(24, value);
}

// Takes an item index, finds its list entry to make sure it lies in one of the two bag rooms, and
// sends the item's server id rather than the local index. Index 0 is refused as no item.
void KPlayerPartnerCtrl::FeedItem(int item) {
    if (!m_pOwner || item < 1 || item >= MAX_ITEM_COUNT || g_PlayerItems.IsMovePending()) return;
    const KItemListEntry* entry = g_PlayerItems.GetEntry(g_PlayerItems.FindEntryByIndex(item));
    if (!entry || (entry->room != room_bag && entry->room != room_extbag)) return;
    const KPartner* p = GetCurrentPartner();
    if (!p) return;
    if (p->GetValue(pv_health) < KPartner::CALL_OUT_HEALTH) {
        g_ShowSystemMessage(kTooWeak);
        return;
    }
    // The pending mark blocks another feeding until the server's sub-command 2 clears it. It is
    // set after the last check, since a return after this point without a request would leave it
    // standing with no answer to come.
    g_PlayerItems.SetMovePending();
    SendLong(25, g_Item[item].m_ServerId);
}

// Sends a switch request and leaves m_Switches alone; ApplySwitch stores the value when the server
// confirms it. Sub-commands 26 to 34 stand for switches 0 to 8, while 36 lies outside that run and
// depends on the partner in slot 0 instead of the current one.
void KPlayerPartnerCtrl::RequestToggle(int subCommand, int value) {
    if (!m_pOwner) return;
    if (subCommand == 36) {
        if (GetPartner(0)) SendShort(36, value);
        return;
    }
    if (subCommand < 26 || subCommand > 34 || !GetCurrentPartner()) return;
    const int limit = LimitOf(subCommand - 26);
    // Only these four are tested here; the server judges the others.
    if (subCommand == 27 || subCommand == 32 || subCommand == 33 || subCommand == 34) {
        // The two needs are tested one by one, unlike in LimitPasses, so that the player is told
        // which of them falls short. The test does not look at the value, so it covers switching
        // off as well.
        const KPetFunctionLimit* l = g_PartnerSetting().Limit(limit);
        const KPartner* p = GetCurrentPartner();
        if (p->GetValue(pv_health) < l->needHealth) {
            g_ShowSystemMessage("S\xF8" "c kh\xE1" "e c\xF1" "a th\xF3 nu\xABi qu\xB8 y\xD5u kh\xABng th\xCE k\xDD" "ch ho\xB9t!");
            return;
        }
        if (p->GetValue(pv_spirit) < l->needSpirit) {
            g_ShowSystemMessage("Linh l\xF9" "c c\xF1" "a th\xF3 nu\xABi ch\xAD" "a \xAE\xF1 \xAEi\xD2u ki\xD6n \xAE\xD3 k\xDD" "ch ho\xB9t!");
            return;
        }
    }
    SendShort(subCommand, value);
}

void KPlayerPartnerCtrl::RequestPickUpTarget(uint32_t objectId) {
    // Sent only while the current partner is out and the pick-up switch is on, the same conditions
    // under which Notify queues ground objects.
    if (m_pOwner && m_nCalledOut && m_Switches[sw_pick_up]) SendLong(35, objectId);
}

// The answer is 1 even when the object is ignored or FeedItem refuses it, so it says nothing about
// the feeding.
int KPlayerPartnerCtrl::FeedObject(const KUiObjectDesc* object) {
    if (object && object->nKind == 5) FeedItem(object->nIndex);
    return 1;
}

// Translates the interface's sub-ids into requests: 7 becomes 26 and 15 becomes 34, the same 7 to
// 15 that ApplySwitch uses when it notifies the interface. The answer 1 means the sub-id was
// recognised, not that a request was sent.
int KPlayerPartnerCtrl::Operation(int subId, int value) {
    if (subId >= 7 && subId <= 15) {
        RequestToggle(26 + subId - 7, value);
    } else if (subId == 16) {
        RequestSummon(value);
    } else if (subId == 18) {
        RequestToggle(36, value);
    } else {
        return 0;
    }
    return 1;
}

// ---------------------------------------------------------------- state

int KPlayerPartnerCtrl::AddPartner(int slot, int settingId, int series, int level, int feature, int health,
                                   int spirit, int kind, int nameType, int nameTypeValue, uint32_t npcId) {
    // An occupied slot is refused, because overwriting the map entry would lose the pointer that
    // RemovePartner needs to release the partner to the pool. Callers must use Update for a
    // partner already there.
    if (slot < 0 || slot >= SLOT_COUNT || m_Partners.count(slot)) return -1;
    KPartner* p = g_PartnerPool().Alloc(settingId, series, level, feature, health, spirit, kind, nameType,
                                        nameTypeValue);
    if (!p) return -1;
    if (p->m_pOwner) return -1;
    p->SetValue(pv_slot, slot);
    p->m_pOwner = m_pOwner;
    p->m_dwNpcId = npcId;
    p->TakeDefaultName();
    m_Partners[slot] = p;
    // The name type is applied only once the character has been created. The partner stays in its
    // slot even if that creation fails, so p->Npc() must be tested wherever it is used.
    if (p->CreateNpc(npcId) && nameType > 0) p->ApplyNameType(nameType & 0xFF, nameTypeValue);
    return slot;
}

// Makes slot 1 or 2 current. If the old partner is out, the new one takes its place, and
// m_nCalledOut therefore stays 1. Choosing the slot already current succeeds without doing
// anything.
int KPlayerPartnerCtrl::SelectSlot(int slot) {
    if (slot != 1 && slot != 2) return 0;
    KPartner* next = GetPartner(slot);
    if (!next) return 0;
    if (slot == m_nCurrentSlot) return 1;
    KPartner* old = GetCurrentPartner();
    if (m_nCalledOut && old) {
        // The new partner goes out before the old one is taken in, so a refusal at this point
        // leaves everything as it was. If the old one then refuses, the new one is taken back in
        // and the current slot is kept.
        if (!next->SetOut(1, 0)) return 0;
        if (!old->SetOut(0, 0)) {
            next->SetOut(0, 0);
            return 0;
        }
    }
    m_nCurrentSlot = slot;
    return 1;
}

void KPlayerPartnerCtrl::ShowProtectLine() const {
    const KPartner* p = GetCurrentPartner();
    if (!p) return;
    char line[128];
    // The format takes the remaining count first and the total second; case 15 of OnSyncPacket
    // fills the same format in the same order.
    std::snprintf(line, sizeof line, kProtectLine, p->GetValue(pv_protect_left), p->GetValue(pv_protect_total));
    ChatLine(kSystemSender, line);
}

// Brings the current partner out or takes it in, then brings the dependent state into line: the
// observers, the aura, the repair flag and the partner bar. Repeating the present state answers 1
// with no messages.
int KPlayerPartnerCtrl::CallOutCurrent(int out, int withEffect) {
    KPartner* p = GetCurrentPartner();
    if (!p) return 0;
    // Reduced to 0 or 1 because it is compared with the stored flag: a 2 from the message would
    // otherwise differ from a stored 1 and run the whole change again.
    out = out ? 1 : 0;
    if (out == m_nCalledOut) return 1;
    if (!p->SetOut(out, withEffect)) return 0;
    // Stored only after SetOut succeeds, so a refused change leaves the flag and the observers
    // untouched.
    m_nCalledOut = out;
    Observe(out);
    if (out) {
        if (m_Switches[sw_protect]) ShowProtectLine();
    } else {
        if (m_Switches[sw_auto_skill]) RestoreAura();
        // The repair flag takes the state of the repair switch each time the partner is taken in;
        // ApplySwitch also sets it when that switch changes.
        m_nRepairFlag = m_Switches[sw_repair];
        ChatLine(kNoticeSender,
                 "Linh th\xF3 \xAE\xB7 ngh\xD8 ng\xACi. M\xE9t s\xE8 t\xDDnh n\xA8ng c\xF1" "a t\xF9 \xAE\xB8nh s\xCF "
                 "kh\xABng th\xD3 ho\xB9t \xAE\xE9ng!");
    }
    // Code 17 carries 1 only when the current partner and the one in slot 0 are both out.
    // CallOutSummon sends the same code from its side, so the two places must agree on this rule.
    ntf::PartnerBar(17, m_nCalledOut && m_nSummonOut ? 1 : 0);
    return 1;
}

// Works on slot 0 and needs no current partner. The bar is told only while a current partner is
// out; otherwise CallOutCurrent reports the summon's state when it next brings one out.
int KPlayerPartnerCtrl::CallOutSummon(int out, int withEffect) {
    out = out ? 1 : 0;
    if (out == m_nSummonOut) return 1;
    KPartner* summon = GetPartner(0);
    if (!summon || !summon->SetOut(out, withEffect)) return 0;
    m_nSummonOut = out;
    if (GetCurrentPartner() && m_nCalledOut) ntf::PartnerBar(17, m_nSummonOut);
    return 1;
}

int KPlayerPartnerCtrl::RemovePartner(int slot) {
    KPartner* p = GetPartner(slot);
    if (!p) return 0;
    // The partner goes back to the pool first and its map entry is erased right after, so p must
    // not be used beyond these two lines.
    g_PartnerPool().Release(p);
    m_Partners.erase(slot);
    // Losing the current partner also ends its outing: the observers are detached and the slot
    // becomes -1, which makes GetCurrentPartner answer null.
    if (slot == m_nCurrentSlot) {
        m_nCalledOut = 0;
        Observe(0);
        m_nCurrentSlot = -1;
    }
    m_nSummonOut = 0;
    return 1;
}

void KPlayerPartnerCtrl::RemoveAll() {
    // Goes through RemovePartner slot by slot, since clearing the map alone would not release the
    // partners to the pool.
    for (int slot = 0; slot < SLOT_COUNT; ++slot) RemovePartner(slot);
    m_Partners.clear();
}

// Listens to the map for new ground objects and to the client player for obtained items.
// CallOutCurrent turns this on and off, so the two events arrive only while a partner is out.
void KPlayerPartnerCtrl::Observe(int on) {
    KSubject* map = &SubWorld[0];
    KSubject* player = &g_Player[1];
    if (on) {
        AttachTo(map, SE_GROUND_OBJECT_ADDED);
        AttachTo(player, SE_ITEM_OBTAINED);
    } else {
        DetachFrom(map, SE_GROUND_OBJECT_ADDED);
        DetachFrom(player, SE_ITEM_OBTAINED);
    }
}

// Handles the two events that Observe subscribes to. The value is an item list entry for an
// obtained item and an object for a ground object, so it must be read according to the event.
void KPlayerPartnerCtrl::Notify(KSubject* /*subject*/, int event, int value, void* data) {
    if (!m_nCalledOut) return;
    KAutoAi& ai = g_AutoAi();
    if (event == SE_ITEM_OBTAINED && value > 0) {
        const int me = g_nClientPlayerNpc;
        // Obtained items are dropped or sold only while the player's character is in fight mode;
        // picking up from the ground has no such condition here.
        if (!g_IsNpcIndex(me) || !g_Npc[me].m_nFightMode) return;
        const KItemListEntry* entry = g_PlayerItems.GetEntry(value);
        if (!entry || (entry->room != room_bag && entry->room != room_extbag)) return;
        // The event names a list entry, whereas the item table is indexed by entry->item. Mixing
        // up the two would act on another item.
        const int item = entry->item;
        if (item <= 0 || item >= MAX_ITEM_COUNT) return;
        // Dropping comes before selling: with the bag too heavy and both switches on, the new item
        // is dropped and the keep rules are not asked.
        if (m_Switches[sw_pick_up] && ai.IsBagTooHeavy())
            g_PlayerItems.RequestDrop(g_Item[item].m_ServerId);
        else if (m_Switches[sw_clean_up] && !ai.KeepItem(item))
            g_PlayerItems.RequestShopSell(item, 1);
    } else if (event == SE_GROUND_OBJECT_ADDED && m_Switches[sw_pick_up] && data) {
        // The data must point to at least two ints, the object's position; a null pointer was
        // refused by the condition above.
        const int* point = static_cast<const int*>(data);
        ai.QueuePickUp(value, point[0], point[1]);
    }
}

// The aura goes back to the right-hand skill when the pet stops casting.
void KPlayerPartnerCtrl::RestoreAura() const {
    const int me = g_nClientPlayerNpc;
    if (g_IsNpcIndex(me)) g_Npc[me].SetAuraSkill(g_NpcSkillList(me).GetRightSkill());
}

// The observers go first and the partners are removed while the rest of the state still stands.
// Switches are zeroed directly rather than through ApplySwitch, so a reset shows no messages and
// sends no switch notifications.
void KPlayerPartnerCtrl::Reset() {
    Observe(0);
    RemoveAll();
    m_pOwner = nullptr;
    m_nCurrentSlot = -1;
    m_nCalledOut = 0;
    for (int& s : m_Switches) s = 0;
    m_nSummonOut = 0;
    m_nTargetLock = 0;
    m_nRepairFlag = 0;
    m_nSummonSkill = 0;
}

void KPlayerPartnerCtrl::OnFeedResult(int result) {
    KPartner* p = GetCurrentPartner();
    if (!p) return;
    KNpc* pet = p->Npc();
    // The pet may have no character at the moment; the line is then skipped while the system
    // message still appears. Result 1 gives both a spoken line and the failure message, 0 the
    // failure message alone, and 2 a spoken line and the success message.
    const auto say = [pet](const char* line) {
        if (pet) pet->SetChatText(line, static_cast<int>(std::strlen(line)));
    };
    if (result == 1) say("Ch\xF1 nh\xA9n! Con kh\xABng th\xDD" "ch \xA8n c\xB8i n\xB5y \xAE\xA9u.");
    if (result == 2) say("Ch\xF1 nh\xA9n! Th\xCBt l\xB5 ngon qu\xB8 \xAEi.....");
    if (result == 0 || result == 1) g_ShowSystemMessage(kFeedFailed);
    if (result == 2) g_ShowSystemMessage("Cho linh th\xF3 \xA8n th\xB5nh c\xABng!");
}

void KPlayerPartnerCtrl::DrawPartnerIcon(int slot, int x, int y) const {
    if (const KPartner* p = GetPartner(slot)) p->DrawIcon(x, y);
}

// Copies the owner's visible state to the partners that have a character. Camp and fight mode go
// to summons only; hiding and transparency go to all kinds.
void KPlayerPartnerCtrl::SyncOwner() {
    const int me = g_nClientPlayerNpc;
    if (!m_pOwner || !g_IsNpcIndex(me)) return;
    const KNpc& owner = g_Npc[me];
    for (const auto& [slot, p] : m_Partners) {
        KNpc* npc = p->Npc();
        if (!npc) continue;
        if (p->m_nKind == partner_summon) {
            npc->SetCamp(owner.m_nCamp);
            npc->SetCurrentCamp(owner.m_nCurrentCamp);
            npc->SetFightMode(owner.m_nFightMode);
        }
        npc->m_nHide = owner.m_nHide;
        // A hidden owner gives the partners alpha 128, about half of the full 255.
        npc->m_nAlpha = owner.m_nHide > 0 ? 128 : 255;
    }
}

// Takes over a switch value confirmed by the server. For example, sub-command 4 is switch 1, is
// guarded by limit 2 and notifies the bar with code 8. An unchanged value answers 1 without a
// message.
int KPlayerPartnerCtrl::ApplySwitch(int which, int value) {
    if (!m_pOwner || !GetCurrentPartner()) return 0;
    if (value == m_Switches[which]) return 1;
    const int limit = LimitOf(which);
    // The limit guards switching on only; switching off passes even when the pet has become too
    // weak. Limit 0 marks an unguarded switch.
    if (value && limit && !LimitPasses(limit)) return 0;
    g_ShowSystemMessage(kSwitchTexts[which][value ? 1 : 0]);
    m_Switches[which] = value;
    // Turning this switch off returns the aura to the right-hand skill, just as CallOutCurrent
    // does when it takes in a partner with the switch on.
    if (which == sw_auto_skill && !value) RestoreAura();
    if (which == sw_auto_skill && !value)
        ChatLine(kNoticeSender,
                 "B\xB9n \xAE\xB7 <c=yel>t\xBEt Linh Long<c>. M\xE9t s\xE8 t\xDDnh n\xA8ng c\xF1" "a t\xF9 \xAE\xB8nh s\xCF "
                 "kh\xABng th\xD3 ho\xB9t \xAE\xE9ng!");
    if (which == sw_repair) m_nRepairFlag = value;
    if (which == sw_protect && value) ShowProtectLine();
    ntf::PartnerBar(kFirstSwitchCode + which, value);
    return 1;
}

// ---------------------------------------------------------------- the server's message

void KPlayerPartnerCtrl::OnSyncPacket(plat::ByteReader& msg) {
    msg.skip(2);  // the length: the reader already covers exactly this message
    const int sub = msg.u8();
    if (!msg.ok()) return;
    switch (sub) {
        case 0: {
            const int slot = msg.u8();
            // The bar is notified even when the slot was already current, because SelectSlot
            // answers 1 for that as well.
            if (msg.ok() && SelectSlot(slot)) ntf::PartnerBar(16, 1);
            break;
        }
        case 1:
        case 12: {
            const int out = msg.u8();
            const int effect = msg.u8();
            if (!msg.ok()) break;
            // Sub-commands 1 and 12 share a layout but act on different partners: 1 on the current
            // one, 12 on the one in slot 0.
            if (sub == 1 && CallOutCurrent(out, effect))
                g_DebugLog("[KPlayerPartnerCtrl] CALL OUT CUR PARTNER SUCCESS: %d", out);
            if (sub == 12 && CallOutSummon(out, effect))
                g_DebugLog("[KPlayerPartnerCtrl] CALL OUT SUMMON SKILL PARTNER SUCCESS: %d", out);
            break;
        }
        case 2: {
            const int result = msg.u8();
            if (!msg.ok()) break;
            OnFeedResult(result);
            // Ends the wait begun in FeedItem. It runs for every result, and also when
            // OnFeedResult returns early for want of a current partner; otherwise feeding would
            // stay blocked.
            g_PlayerItems.ClearMovePending();
            break;
        }
        case 13: {
            const int value = msg.u8();
            // An unchanged lock value is dropped, so the message appears only on a change.
            if (!msg.ok() || !m_pOwner || !GetCurrentPartner() || value == m_nTargetLock) break;
            g_ShowSystemMessage(value ? "\xA7\xB7 kh\xE3" "a m\xF4" "c ti\xAAu." : "\xA7\xB7 m\xEB kh\xE3" "a m\xF4" "c ti\xAAu.");
            m_nTargetLock = value;
            break;
        }
        case 14: {
            const int slot = msg.u8();
            if (msg.ok() && RemovePartner(slot)) g_DebugLog("[KPlayerPartnerCtrl] REMOVE PARTNER SUCCESS: %d", slot);
            break;
        }
        case 15: {
            const int slot = msg.u8();
            const int left = msg.u16();
            KPartner* p = msg.ok() ? GetPartner(slot) : nullptr;
            if (!p) break;
            p->SetValue(pv_protect_left, left);
            char line[128];
            // Written out here rather than through ShowProtectLine because the message names its
            // own slot, which need not be the current one.
            std::snprintf(line, sizeof line, kProtectLine, p->GetValue(pv_protect_left),
                          p->GetValue(pv_protect_total));
            ChatLine(kSystemSender, line);
            break;
        }
        case 16: {
            const uint32_t npcId = msg.u32();
            const int feature = msg.u16();
            const int setting = msg.u16();
            const int series = msg.u8();
            const int nameType = msg.u8();
            const int level = msg.u16();
            const int health = msg.i32();
            const int spirit = msg.i32();
            const int kind = msg.u8();
            const int slot = msg.u8();
            const int nameTypeValue = msg.i32();
            // The slot is tested before the lookup, since GetPartner answers null for a bad slot
            // just as for an empty one and the add branch would then be tried.
            if (!msg.ok() || slot >= SLOT_COUNT) break;
            if (KPartner* p = GetPartner(slot)) {
                // For a partner already present, the health, spirit and name type of the message
                // are not passed on; they are used only when the partner is added.
                if (p->Update(setting, series, level, feature, kind, npcId))
                    g_DebugLog("[KPlayerPartnerCtrl] SYNC PARTNER CHANGE INFO: %d", slot);
            } else if (AddPartner(slot, setting, series, level, feature, health, spirit, kind, nameType,
                                  nameTypeValue, npcId) == slot) {
                g_DebugLog("[KPlayerPartnerCtrl] SYNC PARTNER SUCCESS: %d", slot);
            } else {
                g_DebugLog("[KPlayerPartnerCtrl] SYNC PARTNER FAILED: %d", slot);
            }
            break;
        }
        case 17: {
            const uint32_t slot = msg.u32();
            const int type = msg.i32();
            const int value = msg.i32();
            // The slot is compared while still unsigned, so a value such as 0xFFFFFFFF is refused
            // before the cast could make it negative.
            KPartner* p = msg.ok() && slot < SLOT_COUNT ? GetPartner(static_cast<int>(slot)) : nullptr;
            if (!p) break;
            p->SetValue(type, value);
            // Only the current partner's health can trigger this notice. A value equal to the
            // threshold does not; one below it does.
            if (type == pv_health && p == GetCurrentPartner() && value < g_PartnerSetting().HideUiNeedHealth())
                ntf::PartnerBar(19, 0);
            break;
        }
        case 19: {
            // The level comes before the slot here, while sub-command 15 sends the slot first.
            const int level = msg.u8();
            const int slot = msg.u8();
            KPartner* p = msg.ok() ? GetPartner(slot) : nullptr;
            if (p && p->SetLevel(level)) g_DebugLog("[KPlayerPartnerCtrl] SYNC PARTNERSET LEVEL: %d", slot);
            break;
        }
        case 20: {
            const uint32_t id = msg.u32();
            // The initialisers of one declaration run from left to right, so the four bytes are
            // read in the order written.
            const int attack = msg.u8(), cast = msg.u8(), walk = msg.u8(), run = msg.u8();
            KNpc* npc = msg.ok() ? g_GetNpc(NpcSet.SearchID(id)) : nullptr;
            // The character is found by its id among all characters, so its kind must be checked
            // before the speeds are overwritten. It need not belong to the client player.
            if (!npc || npc->m_nKind != kind_partner) break;
            npc->m_AttackSpeed.total = attack;
            npc->m_CastSpeed.total = cast;
            npc->m_WalkSpeed.total = walk;
            npc->m_RunSpeed.total = run;
            break;
        }
        case 21: {
            const uint32_t id = msg.u32();
            const int type = msg.u8();
            const int value = msg.i32();
            KNpc* npc = msg.ok() ? g_GetNpc(NpcSet.SearchID(id)) : nullptr;
            if (!npc || npc->m_nKind != kind_partner) break;
            if (type > 0) {
                // A type without a text leaves the old tag in place; type 0 clears it.
                if (const char* text = g_PartnerSetting().NameType(type))
                    std::snprintf(npc->m_szBracketTag, sizeof npc->m_szBracketTag, "[%s]", text);
            } else {
                std::memset(npc->m_szBracketTag, 0, sizeof npc->m_szBracketTag);
            }
            // A partner's player-id word holds its owner character's id.
            const KNpc* owner = g_GetNpc(g_nClientPlayerNpc);
            if (m_pOwner && owner && npc->m_dwPlayerId == owner->m_dwID) {
                // The name type is recorded on the current partner once the character is known to
                // be the client player's.
                if (KPartner* p = GetCurrentPartner()) {
                    p->m_nNameType = type;
                    p->m_nNameTypeValue = value;
                }
            }
            break;
        }
        default:
            if (sub >= 3 && sub <= 11) {
                const int value = msg.u8();
                if (msg.ok()) ApplySwitch(sub - 3, value);
            }
            break;
    }
}

// Created on first use and never deleted, so no destructor of the control runs while the program
// shuts down.
KPlayerPartnerCtrl& g_PartnerCtrl() {
    static KPlayerPartnerCtrl* ctrl = new KPlayerPartnerCtrl;
    return *ctrl;
}

// ---------------------------------------------------------------- the module

namespace {

// The face of the partners for the rest of the world code. Calls about the player go to the
// control; calls about a character first look for its partner record through PartnerOf and do
// nothing when there is none.
class KPartnerModule final : public IPartnerModule {
public:
    int LoadSettings() override { return g_PartnerSetting().LoadAll(); }
    void CreatePool(int /*entries*/) override { g_PartnerPool().Reset(); }
    void ResetPlayer() override { g_PartnerCtrl().Reset(); }
    void OnWorldEntered() override {
        // The owner is set before the list is requested, because AddPartner copies it into each
        // partner that the answer creates.
        g_PartnerCtrl().SetOwner(&g_Player[1]);
        g_PartnerCtrl().RequestPartnerList();
    }
    int Operation(int subId, int value) override { return g_PartnerCtrl().Operation(subId, value); }
    int FeedObject(const KUiObjectDesc* object) override { return g_PartnerCtrl().FeedObject(object); }
    int HasSummonedPartner() override { return g_PartnerCtrl().CalledOut() ? 1 : 0; }
    void OnDeath(KNpc& npc) override {
        if (KPartner* p = PartnerOf(npc)) p->OnNpcDead();
    }
    void AutoFeed(KNpc& npc) override {
        // Feeding, like following in PartnerStep, is done only for a partner that is out.
        if (KPartner* p = PartnerOf(npc); p && p->m_nOut) p->AutoFeed();
    }
    bool TakeCharacterSync(KNpc& npc, const char* name) override {
        KPartner* p = PartnerOf(npc);
        if (!p) return false;
        if (name && name[0]) p->SetName(name);
        // The answer is true only for one of our partners that is not out; other characters and
        // partners that are out give false. An empty name keeps the present one.
        return !p->m_nOut;
    }
    void PartnerStep(KNpc& npc) override {
        if (KPartner* p = PartnerOf(npc); p && p->m_nOut) p->FollowOwner();
    }
    void SyncPartners(KNpc& /*owner*/) override { g_PartnerCtrl().SyncOwner(); }
    void DrawPartnerIcon(int slot, int x, int y) override { g_PartnerCtrl().DrawPartnerIcon(slot, x, y); }
    // Fills the sheet from the partner in slot 0, provided it has a character and is of the wanted
    // kind. On false the sheet is left untouched.
    bool GetSummonSheet(int partnerKind, KSummonSheet* out) override {
        const KPartner* p = g_PartnerCtrl().GetPartner(0);
        KNpc* npc = p ? p->Npc() : nullptr;
        if (!out || !npc || p->m_nKind != partnerKind) return false;
        out->life = static_cast<uint32_t>(npc->m_nLife);
        out->lifeMax = static_cast<uint32_t>(npc->m_nLifeMax);
        const KNpcSkillList& skills = g_NpcSkillList(npc->m_nIndex);
        int deadly = 0;
        skills.GetSkillDamage(skills.GetSlotSkill(1), &out->damageMin, &out->damageMax, &out->attackRating, &deadly, 0);
        out->exDefence = npc->m_ExDefence.total;
        out->defence = npc->m_Defence.total;
        const auto res = [npc](int kind) {
            // A resistance is shown no higher than its maximum: 80 with a maximum of 75 gives 75.
            return std::min(npc->m_DamageKinds[kind].res, npc->m_DamageKinds[kind].resMax);
        };
        out->lightingRes = res(3);
        out->coldRes = res(2);
        out->earthRes = res(5);
        out->fireRes = res(1);
        return true;
    }

private:
    // The partner record behind a partner's character, when it is one of ours.
    static KPartner* PartnerOf(KNpc& npc) {
        // The character's pointer is only compared, never followed: it has to match a partner
        // still held in a slot, and that partner must point back to this same character. A pointer
        // left from a removed partner therefore finds nothing.
        if (npc.m_nKind != kind_partner || !npc.m_pPartnerCtrl) return nullptr;
        KPlayerPartnerCtrl& ctrl = g_PartnerCtrl();
        for (int slot = 0; slot < KPlayerPartnerCtrl::SLOT_COUNT; ++slot)
            if (KPartner* p = ctrl.GetPartner(slot); p && p == npc.m_pPartnerCtrl && p->Npc() == &npc) return p;
        return nullptr;
    }
};

KPartnerModule g_PartnerModule;

// S2C_PARTNER: {u16 length, u8 sub-command, payload}.
void OnPartner(plat::ByteReader& msg) { g_PartnerCtrl().OnSyncPacket(msg); }

}  // namespace

void PlugPartners(KWorldModules& modules) {
    modules.partners = &g_PartnerModule;
    RegisterPartnerShellRows();
    RegisterS2CHandler(S2C_PARTNER, 4, OnPartner);
    // The control is reset first because it releases its partners to the pool; the pool follows,
    // and the settings are cleared last.
    RegisterWorldReset("partners", [] {
        g_PartnerCtrl().Reset();
        g_PartnerPool().Reset();
        g_PartnerSetting().Clear();
    });
}
