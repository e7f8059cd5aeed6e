// The worn equipment: which part an item goes to, when it may be worn, and
// its attributes, suites, effects and look on the client character.
#include <algorithm>

#include "core/WorldModules.h"
#include "core/modules/IPlayerModule.h"
#include "item/KItem.h"
#include "item/KItemSet.h"
#include "item/KMASocketSet.h"
#include "item/KPlayerItems.h"
#include "item/KPlayerStall.h"
#include "npc/Npc.h"
#include "skill/KNpcSkillList.h"

namespace {

// Index 0 stands for "no item" in the equipment room, so it is refused along with negative and too
// large indexes.
bool IsPoolIndex(int item) { return item > 0 && item < MAX_ITEM_COUNT; }

KNpc* ClientNpc() { return g_GetNpc(g_Modules.player->ClientNpc()); }

// The look slot of a part: helm 0, armour 1, weapon 2, mantle 3, horse 4.
int LookSlot(int part) {
    switch (part) {
        case 0: return 0;
        case 1: return 1;
        case 3: return 2;
        case 15: return 3;
        case 10: return 4;
        default: return -1;
    }
}

KMagicAttrib ToAttrib(const KMASocket& s) {
    KMagicAttrib a;
    a.nAttribType = s.Type;
    for (int i = 0; i < 3; ++i) a.nValue[i] = s.Value[i];
    return a;
}

}  // namespace

// Detail 4 is the ring, the one kind with two places. The part is found by looking where the item
// sits now: ring2 if that cell holds it, otherwise ring1, even when the item is not worn at all.
int g_GetEquipPart(int detail, int item, int player) {
    if (detail != 4) return g_GetEquipPart(detail);
    if (player != 1 || !IsPoolIndex(item)) return -1;
    return g_PlayerItems.GetItemAtXY(room_equip, itempart_ring2, 0) == item ? itempart_ring2 : itempart_ring1;
}

// ------------------------------------------------------------------ requirements

int KPlayerItems::MeetsRequirement(int type, int value) const {
    // With no client character, level, series and sex count as 0. Types 9 to 12 map to the
    // player's attributes 0 to 3, so type 11 compares attribute 2. A type not listed passes, which
    // lets empty requirement entries through.
    IPlayerModule& player = *g_Modules.player;
    const KNpc* npc = g_GetNpc(player.ClientNpc());
    switch (type) {
        case 5: return (npc ? npc->m_nLevel : 0) >= value;
        case 6: return player.Faction() == value;
        case 7: return (npc ? npc->m_nSeries : 0) == value;
        case 8: return (npc ? npc->m_nFemale : 0) == value;
        case 9:
        case 10:
        case 11:
        case 12: return player.CurrentAttrib(type - 9) >= value;
        default: return 1;
    }
}

int KPlayerItems::DecideDisabled(const KItem& item) const {
    for (const KItemReq& req : item.m_ReqAttrib)
        if (!MeetsRequirement(req.Type, req.Value)) return 1;
    // Only exactly 0 counts as broken. Equipment that does not wear carries durability -1 and
    // stays enabled.
    return item.m_Durability == 0 || item.m_StackCount == 0 ? 1 : 0;
}

// Decides from the item alone whether it may go to a part; a negative part means the item's own
// default. Durability and stack count are not looked at here, DecideDisabled covers those.
int KPlayerItems::CanEquip(const KItem& item, int part) const {
    if (!item.IsEquipment()) return 0;
    const int own = g_GetEquipPart(item.m_DetailType);
    if (own < 0) return 0;
    const bool ring = own == itempart_ring1;
    if (part < 0) part = own;
    // A ring may go to either ring place, anything else only to its own part.
    if (ring ? (part != itempart_ring1 && part != itempart_ring2) : part != own) return 0;
    if (ring) {
        // Two rings of the same particular type may not be worn together. The other place is
        // compared by address as well, so a ring is not refused because of itself when it is
        // checked against the place opposite the one it is in.
        const int other = GetItemAtXY(room_equip, part == itempart_ring1 ? itempart_ring2 : itempart_ring1, 0);
        if (IsPoolIndex(other) && &g_Item[other] != &item && g_Item[other].m_ParticularType == item.m_ParticularType)
            return 0;
    }
    for (const KItemReq& req : item.m_ReqAttrib)
        if (!MeetsRequirement(req.Type, req.Value)) return 0;
    return 1;
}

int KPlayerItems::CanEquipIndex(int item, int part) const {
    if (!IsPoolIndex(item) || g_Modules.player->PlayerIndex() <= 0) return 0;
    return CanEquip(g_Item[item], part);
}

// ------------------------------------------------------------------ attributes

void KPlayerItems::ApplyItemAttribs(const KMagicAttrib& attrib, int remove) const {
    KNpc* npc = ClientNpc();
    if (!npc || attrib.nAttribType <= 0) return;
    if (remove)
        npc->RemoveItemAttribs(attrib, 1);
    else
        npc->ApplyItemAttribs(attrib, 1);
}

// Puts on the base and active strengthen attributes of one part; random and suite attributes are
// handled by ApplyRandomAndSuites. A disabled item gives nothing, so m_Disabled must hold its
// final value before this is called.
void KPlayerItems::ApplyPart(int part) {
    const int item = GetItemAtXY(room_equip, part, 0);
    if (!IsPoolIndex(item) || g_Item[item].m_Disabled) return;
    KItem& it = g_Item[item];
    for (const KMagicAttrib& a : it.m_BaseAttrib)
        if (a.nAttribType) ApplyItemAttribs(a, 0);
    // The active flags are worked out only when applying. RemovePart reads them as they were left,
    // so it takes off the same entries that were put on here.
    it.m_StrengthenSet.UpdateActiveFor(kOwner, 0);
    for (int i = 0; i < it.m_StrengthenSet.Count(); ++i)
        if (const KMASocket* s = it.m_StrengthenSet.GetSocket(i); s && s->Active) ApplyItemAttribs(ToAttrib(*s), 0);
}

// The mirror of ApplyPart. It finds the item through the equipment room and skips disabled ones,
// so it has to run before the cell is cleared and before m_Disabled is set, or the attributes stay
// on the character.
void KPlayerItems::RemovePart(int part) {
    const int item = GetItemAtXY(room_equip, part, 0);
    if (!IsPoolIndex(item) || g_Item[item].m_Disabled) return;
    KItem& it = g_Item[item];
    for (const KMagicAttrib& a : it.m_BaseAttrib)
        if (a.nAttribType) ApplyItemAttribs(a, 1);
    for (int i = 0; i < it.m_StrengthenSet.Count(); ++i)
        if (const KMASocket* s = it.m_StrengthenSet.GetSocket(i); s && s->Active) ApplyItemAttribs(ToAttrib(*s), 1);
}

// Refreshes the active flags of each worn item's random set and of each suite set, then applies
// the active entries. It does not check whether they are on already: a call without
// RemoveRandomAndSuites before it would add them twice.
void KPlayerItems::ApplyRandomAndSuites() {
    for (int part = 0; part < itempart_num; ++part) {
        const int item = GetItemAtXY(room_equip, part, 0);
        if (!IsPoolIndex(item)) continue;
        KMASS_Random& set = g_Item[item].m_RandomSet;
        set.UpdateActiveFor(kOwner, 0);
        for (int i = 0; i < set.Count(); ++i)
            if (const KMASocket* s = set.GetSocket(i); s && s->Active) ApplyItemAttribs(ToAttrib(*s), 0);
    }
    for (auto* sets : {&m_GoldSets, &m_GreenSets})
        for (auto& set : *sets) {
            set->UpdateActiveFor(kOwner, 0);
            for (int i = 0; i < set->Count(); ++i)
                if (const KMASocket* s = set->GetSocket(i); s && s->Active) ApplyItemAttribs(ToAttrib(*s), 0);
        }
}

// Takes off what the last ApplyRandomAndSuites put on, going by the stored active flags without
// refreshing them. Run it before any change to the worn items, the flags or the suite sets, and
// pair it with one later apply.
void KPlayerItems::RemoveRandomAndSuites() {
    for (int part = 0; part < itempart_num; ++part) {
        const int item = GetItemAtXY(room_equip, part, 0);
        if (!IsPoolIndex(item)) continue;
        const KMASS_Random& set = g_Item[item].m_RandomSet;
        for (int i = 0; i < set.Count(); ++i)
            if (const KMASocket* s = set.GetSocket(i); s && s->Active) ApplyItemAttribs(ToAttrib(*s), 1);
    }
    for (auto* sets : {&m_GoldSets, &m_GreenSets})
        for (auto& set : *sets)
            for (int i = 0; i < set->Count(); ++i)
                if (const KMASocket* s = set->GetSocket(i); s && s->Active) ApplyItemAttribs(ToAttrib(*s), 1);
}

// Counts the worn pieces per suite and builds the suite sets anew. The old sets hold the active
// flags that RemoveRandomAndSuites needs, so the suite attributes must be off the character before
// this runs. Without a property bank the counts and sets stay empty.
void KPlayerItems::RecountSuites() {
    m_GoldCount.clear();
    m_GreenCount.clear();
    m_GoldSets.clear();
    m_GreenSets.clear();
    KItemPropertyBank* bank = g_ItemSet.GetPropertyBank(1);
    if (!bank) return;
    for (int part = 0; part < itempart_num; ++part) {
        const int item = GetItemAtXY(room_equip, part, 0);
        if (!IsPoolIndex(item)) continue;
        const KItem& it = g_Item[item];
        // A disabled piece does not count towards its suite, so one broken piece can switch off
        // suite entries.
        if (it.m_Disabled || it.m_SuiteId < 1 || (it.m_Genre != 3 && it.m_Genre != 4)) continue;
        const KITEM_INDEX kind{it.m_Genre, it.m_DetailType, it.m_ParticularType, it.m_Level};
        // The item's own m_SuiteId only lets it into the count; the id that is counted comes from
        // the bank's row for the item's kind. A kind with no row gives 0 and is left out.
        const int id = it.m_Genre == 3 ? (bank->m_GoldEquip.Find(kind) ? bank->m_GoldEquip.Find(kind)->SuiteID : 0)
                                       : (bank->m_GreenEquip.Find(kind) ? bank->m_GreenEquip.Find(kind)->SuiteID : 0);
        if (id > 0) ++(it.m_Genre == 3 ? m_GoldCount : m_GreenCount)[id];
    }
    auto build = [](const std::map<int, int>& counts, const KBPT_SuiteInfo& infos, int kind,
                    std::vector<std::unique_ptr<KMASS_Suite>>& sets) {
        for (const auto& [id, count] : counts) {
            const KBASICPROP_SUITEINFO* info = infos.Find(id);
            if (count <= 0 || !info) continue;
            auto set = std::make_unique<KMASS_Suite>(info, kind);
            set->SetWornCount(count);
            // Only sets that Prepare accepts are kept, so a suite can have a count in
            // WornSuitePieces and still have no set.
            if (set->Prepare()) sets.push_back(std::move(set));
        }
    };
    build(m_GoldCount, bank->m_GoldInfo, 3, m_GoldSets);
    build(m_GreenCount, bank->m_GreenInfo, 4, m_GreenSets);
}

int KPlayerItems::WornSuitePieces(int genre, int suiteId) const {
    const auto& counts = genre == 3 ? m_GoldCount : m_GreenCount;
    auto it = counts.find(suiteId);
    return it == counts.end() ? 0 : it->second;
}

// Answers from the flags of the last ApplyRandomAndSuites. A suite with no built set, or a socket
// the set does not have, gives 0.
int KPlayerItems::IsSuiteSocketActive(int genre, int suiteId, int socket) const {
    for (const auto& set : genre == 3 ? m_GoldSets : m_GreenSets) {
        const KMASocket* s = set->GetSocket(socket);
        if (set->InfoId() == suiteId) return s && s->Active ? 1 : 0;
    }
    return 0;
}

// ------------------------------------------------------------------ effects

void KPlayerItems::AddEquipEffects() {
    KNpc* npc = ClientNpc();
    // Nothing is shown while riding. SetRiding takes the effects off when mounting and calls this
    // again after dismounting.
    if (!npc || npc->m_nRideLook) return;
    // The HasStateEffect check makes repeated calls harmless, and adds the effect once when both
    // ids are the same.
    for (int id : {static_cast<int>(m_wSuiteEffect), static_cast<int>(m_wEnhanceEffect)})
        if (id > 0 && !npc->HasStateEffect(id)) npc->AddStateEffect(id);
}

void KPlayerItems::RemoveEquipEffects() {
    KNpc* npc = ClientNpc();
    if (!npc) return;
    if (m_wSuiteEffect) npc->RemoveStateEffect(m_wSuiteEffect);
    if (m_wEnhanceEffect) npc->RemoveStateEffect(m_wEnhanceEffect);
}

void KPlayerItems::UpdateSuiteEffect() {
    // The old ids are needed to take the old effects off, so this comes before m_wSuiteEffect is
    // overwritten.
    RemoveEquipEffects();
    m_wSuiteEffect = 0;
    const KNpc* npc = ClientNpc();
    const bool female = npc && npc->m_nFemale;
    for (auto* sets : {&m_GoldSets, &m_GreenSets})
        for (const auto& set : *sets) {
            const KBASICPROP_SUITEINFO* info = set->Info();
            // Only a complete suite has an effect: with a SuiteCount of 5, four pieces give none.
            // Gold sets are gone through before green ones and each complete set overwrites the
            // id, so a complete green suite wins over a gold one.
            if (!info || WornSuitePieces(set->Kind(), info->SuiteID) < info->SuiteCount) continue;
            m_wSuiteEffect = female ? info->EffectFemale : info->EffectMale;
            if (set->Kind() == 4) m_nEffectOnly = info->EffectOnly;
        }
    if (m_wSuiteEffect)
        AddEquipEffects();
    else
        m_nEffectOnly = 0;
}

// Works out the effects of items enhanced to level 12 or more. It has to follow UpdateSuiteEffect,
// because it reads m_nEffectOnly and may replace the m_wSuiteEffect chosen there. Its final
// AddEquipEffects shows both ids.
void KPlayerItems::UpdateEnhanceEffect() {
    RemoveEquipEffects();
    m_wEnhanceEffect = 0;
    KItemPropertyBank* bank = g_ItemSet.GetPropertyBank(1);
    const KNpc* npc = ClientNpc();
    const bool female = npc && npc->m_nFemale;
    if (bank) {
        const int weapon = GetItemAtXY(room_equip, itempart_weapon, 0);
        if (IsPoolIndex(weapon) && g_Item[weapon].GetEnhanceLevel() > 11)
            if (const KBASICPROP_EQUIPEFFECT* row = bank->m_EquipEffect.Find(g_Item[weapon].m_Genre))
                m_wEnhanceEffect = static_cast<uint16_t>(row->Weapon);
        // When m_nEffectOnly is set the suite's own effect is kept and the pieces are not counted.
        if (!m_nEffectOnly) {
            int count = 0;
            for (int part = 0; part < itempart_num; ++part) {
                const int item = GetItemAtXY(room_equip, part, 0);
                if (part != itempart_weapon && IsPoolIndex(item) && g_Item[item].m_Genre == 4 &&
                    g_Item[item].GetEnhanceLevel() > 11)
                    ++count;
            }
            const KBASICPROP_EQUIPEFFECT* row = bank->m_EquipEffect.Find(4);
            // Counts green pieces other than the weapon. Three or four at level 12 or more take
            // the EquipMale3 or EquipFemale3 effect, five or more the EquipMale5 or EquipFemale5
            // one, and with two the effect of the suite stays.
            if (row && count >= 3)
                m_wSuiteEffect = static_cast<uint16_t>(count >= 5 ? (female ? row->EquipFemale5 : row->EquipMale5)
                                                                  : (female ? row->EquipFemale3 : row->EquipMale3));
        }
    }
    AddEquipEffects();
}

// ------------------------------------------------------------------ look and weapon

void KPlayerItems::UpdateNpcLook(int part) {
    KNpc* npc = ClientNpc();
    const int slot = LookSlot(part);
    if (!npc || slot < 0) return;
    const int item = GetItemAtXY(room_equip, part, 0);
    // A disabled item is drawn like an empty part, with resource 0.
    if (IsPoolIndex(item) && !g_Item[item].m_Disabled)
        npc->SetEquipItem(slot, g_Item[item].m_ResID, g_Item[item].m_ChangeColorScheme);
    else
        npc->SetEquipItem(slot, 0, 0);
}

// 0 covers an empty hand, a disabled weapon and any detail type other than 1 and 2.
int KPlayerItems::GetEquippedWeaponKind() const {
    const int item = GetItemAtXY(room_equip, itempart_weapon, 0);
    if (!IsPoolIndex(item)) return 0;
    const KItem& it = g_Item[item];
    if (it.m_Disabled || (it.m_DetailType != 1 && it.m_DetailType != 2)) return 0;
    return it.GetWeaponKind();
}

// ------------------------------------------------------------------ put on, take off

void KPlayerItems::PutOn(int entry, int part) {
    KItemListEntry& e = m_Entries[entry];
    if (!IsPoolIndex(e.item)) return;
    KItem& it = g_Item[e.item];
    if (it.m_BindType == 2) it.SetBound(1);
    g_PlayerStall.ErasePrice(it.m_ServerId);
    // The attributes come off while the old suite sets still exist, since RecountSuites below
    // throws those sets away.
    RemoveRandomAndSuites();
    // When the cell is taken the entry keeps its old place, and the attributes removed just above
    // are put back.
    if (!m_Rooms[room_equip].PlaceIfFree(e.item, part, 0)) {
        ApplyRandomAndSuites();
        return;
    }
    e.room = room_equip;
    e.x = part;
    e.y = 0;
    KNpc* npc = ClientNpc();
    if (part != itempart_horse) ApplyPart(part);
    RecountSuites();
    ApplyRandomAndSuites();
    // A horse put on is ridden: riding applies the horse's attributes in a
    // pass of its own, so it comes once the others are back on.
    if (part == itempart_horse) g_Modules.player->UpdateRiding(1);
    // The look and effects follow RecountSuites, as UpdateSuiteEffect reads the new counts and
    // sets.
    UpdateNpcLook(part);
    UpdateSuiteEffect();
    UpdateEnhanceEffect();
    if (npc) {
        if (part == itempart_weapon) g_NpcSkillList(npc->m_nIndex).CheckHandSkills();
        g_Modules.player->AddEquipPower(it.m_EquipPower);
    }
}

void KPlayerItems::TakeOff(int entry, int part) {
    KItemListEntry& e = m_Entries[entry];
    if (!IsPoolIndex(e.item)) return;
    KItem& it = g_Item[e.item];
    KNpc* npc = ClientNpc();
    // SetRiding looks the horse up in the equipment room, so it must run while the horse is still
    // there. It also removes and re-applies the random and suite attributes itself, so it has to
    // finish before the removal below; otherwise they would come off twice.
    if (part == itempart_horse) SetRiding(0);
    if (npc && LookSlot(part) >= 0) npc->SetEquipItem(LookSlot(part), 0, 0);
    RemoveRandomAndSuites();
    // The horse's attributes already came off in SetRiding. For other parts this needs the item
    // still in its cell, hence before ClearIfHolds.
    if (part != itempart_horse) RemovePart(part);
    m_Rooms[room_equip].ClearIfHolds(e.item, part, 0);
    e.room = -1;
    e.x = e.y = 0;
    // The item has no owner now. Its flags are recomputed only here, after RemoveRandomAndSuites
    // has used the old ones.
    it.m_RandomSet.UpdateActiveFor(0, 0);
    RecountSuites();
    ApplyRandomAndSuites();
    UpdateSuiteEffect();
    UpdateEnhanceEffect();
    if (npc) {
        if (part == itempart_weapon) g_NpcSkillList(npc->m_nIndex).CheckHandSkills();
        // Takes back the same m_EquipPower that PutOn added, so that value must not change in
        // between without the player's total being adjusted.
        g_Modules.player->AddEquipPower(-it.m_EquipPower);
    }
}

// Switches riding and, with it, the horse's attributes, which count only while riding. A call that
// asks for the present state, or with no horse worn, does nothing, so the attributes cannot be
// applied twice.
void KPlayerItems::SetRiding(int on) {
    KNpc* npc = ClientNpc();
    const int horse = GetItemAtXY(room_equip, itempart_horse, 0);
    if (!npc || !IsPoolIndex(horse) || (npc->m_nRideLook != 0) == (on != 0)) return;
    RemoveRandomAndSuites();
    if (on) {
        // Effects are taken off on mounting and put back after SetRideLook(0), since
        // AddEquipEffects refuses while the ride look is set.
        RemoveEquipEffects();
        npc->SetRideLook(1);
        ApplyPart(itempart_horse);
    } else {
        RemovePart(itempart_horse);
        npc->SetRideLook(0);
    }
    ApplyRandomAndSuites();
    if (!on) AddEquipEffects();
}

// Copies the owner's worn attributes to another character. The vector records what that character
// was given, and the next call first takes exactly that back, so it must stay with the same
// character between calls. Strengthen entries are not passed on, and the horse counts only while
// the owner rides.
void KPlayerItems::ApplyEquipmentToPartner(KNpc& npc, std::vector<KMagicAttrib>& given) const {
    for (const KMagicAttrib& a : given) npc.RemoveItemAttribs(a, 1);
    given.clear();
    const KNpc* owner = ClientNpc();
    auto take = [&](const KMagicAttrib& a) {
        if (a.nAttribType <= 0) return;
        npc.ApplyItemAttribs(a, 1);
        given.push_back(a);
    };
    for (int part = 0; part < itempart_num; ++part) {
        if (part == itempart_horse && !(owner && owner->m_nRideLook)) continue;
        const int item = GetItemAtXY(room_equip, part, 0);
        if (!IsPoolIndex(item) || g_Item[item].m_Disabled) continue;
        const KItem& it = g_Item[item];
        for (const KMagicAttrib& a : it.m_BaseAttrib) take(a);
        // Uses the active flags worked out for the owner and does not refresh them for the
        // partner.
        for (int i = 0; i < it.m_RandomSet.Count(); ++i)
            if (const KMASocket* s = it.m_RandomSet.GetSocket(i); s && s->Active) take(ToAttrib(*s));
    }
    for (const auto* sets : {&m_GoldSets, &m_GreenSets})
        for (const auto& set : *sets)
            for (int i = 0; i < set->Count(); ++i)
                if (const KMASocket* s = set->GetSocket(i); s && s->Active) take(ToAttrib(*s));
}

// Puts on all that is worn, the horse only while riding. RemoveAllEquipEffects applies the same
// test, so the riding state must not change between the two.
void KPlayerItems::ApplyAllEquipment() {
    const KNpc* npc = ClientNpc();
    for (int part = 0; part < itempart_num; ++part)
        if (part != itempart_horse || (npc && npc->m_nRideLook)) ApplyPart(part);
    ApplyRandomAndSuites();
}

void KPlayerItems::RemoveAllEquipEffects() {
    const KNpc* npc = ClientNpc();
    for (int part = 0; part < itempart_num; ++part)
        if (part != itempart_horse || (npc && npc->m_nRideLook)) RemovePart(part);
    RemoveRandomAndSuites();
}

// ------------------------------------------------------------------ re-check

void KPlayerItems::RefreshEquipment(int force) {
    int decided[itempart_num] = {};
    bool changed = false, weaponChanged = false;
    KNpc* npc = ClientNpc();
    for (int part = 0; part < itempart_num; ++part) {
        const int item = GetItemAtXY(room_equip, part, 0);
        if (!IsPoolIndex(item)) continue;
        // The decisions are only noted here, with the old flags left in place, because the removal
        // below still depends on them.
        decided[part] = DecideDisabled(g_Item[item]);
        if (decided[part] == g_Item[item].m_Disabled) continue;
        changed = true;
        if (part == itempart_weapon) weaponChanged = true;
        if (decided[part]) {
            if (npc && LookSlot(part) >= 0) npc->SetEquipItem(LookSlot(part), 0, 0);
            // Dismounting happens while the horse's old flag still stands, so RemovePart can take
            // its attributes off, and before the random and suite attributes are removed below, as
            // SetRiding handles those itself.
            if (part == itempart_horse) SetRiding(0);
        }
    }
    if (!changed && !force) return;
    RemoveRandomAndSuites();
    for (int part = 0; part < itempart_num; ++part) {
        const int item = GetItemAtXY(room_equip, part, 0);
        if (!IsPoolIndex(item)) continue;
        if (part == itempart_horse) {
            const bool riding = npc && npc->m_nRideLook;
            if (riding) RemovePart(part);
            g_Item[item].m_Disabled = decided[part];
            if (riding) ApplyPart(part);
            continue;
        }
        // The flag changes between removal and application. For an item that just broke,
        // RemovePart takes its attributes off and ApplyPart then returns early; for a repaired one
        // RemovePart returns early and ApplyPart adds them.
        RemovePart(part);
        g_Item[item].m_Disabled = decided[part];
        ApplyPart(part);
        UpdateNpcLook(part);
    }
    // Suites are counted only after all flags are written, since disabled pieces do not count.
    RecountSuites();
    ApplyRandomAndSuites();
    if (weaponChanged && npc) g_NpcSkillList(npc->m_nIndex).CheckHandSkills();
    UpdateSuiteEffect();
    UpdateEnhanceEffect();
}
