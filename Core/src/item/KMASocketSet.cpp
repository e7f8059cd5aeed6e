/*
 * Decides which attribute sockets of an item or worn suite take effect. A refresh runs through
 * UpdateActiveFor, which has the virtual Prepare set the starting flags and the virtual
 * UpdateActive adjust them. Lookups by index answer null or 0 until a set is prepared. The item
 * sets also share their owner's m_Disabled flag, which a refresh without a player clears.
 */
#include "item/KMASocketSet.h"

#include <algorithm>

#include "core/WorldModules.h"
#include "core/modules/AllModules.h"
#include "item/KItem.h"
#include "item/KItemSet.h"
#include "npc/Npc.h"

KMASocketSet::KMASocketSet(int count)
    : m_Sockets(std::make_unique<KMASocket[]>(static_cast<size_t>(std::max(count, 0)))), m_Count(std::max(count, 0)) {}

// Reset comes first so that sockets beyond the shared count do not keep old data: a six-socket set
// taking two copies 0 and 1 and leaves 2 to 5 at defaults.
void KMASocketSet::Assign(const KMASocketSet& other) {
    if (!other.m_Prepared || m_Count <= 0) return;
    Reset();
    m_Prepared = 1;
    const int n = std::min(m_Count, other.m_Count);
    for (int i = 0; i < n; ++i) m_Sockets[i] = other.m_Sockets[i];
}

int KMASocketSet::Prepare() {
    for (int i = 0; i < m_Count; ++i) {
        m_Sockets[i].Active = 0;
        m_Sockets[i].Level = 1;
    }
    m_Prepared = 1;
    return 1;
}

void KMASocketSet::Reset() {
    m_Prepared = 0;
    for (int i = 0; i < m_Count; ++i) m_Sockets[i].Reset();
}

void KMASocketSet::UpdateActiveFor(int player, int flag) {
    if (!m_Prepared) return;
    Prepare();
    UpdateActive(player, flag);
}

KMASocket* KMASocketSet::GetSocket(int i) { return m_Prepared && i >= 0 && i < m_Count ? &m_Sockets[i] : nullptr; }

int KMASocketSet::IsActive(int i) const {
    const KMASocket* s = GetSocket(i);
    return s ? s->Active : 0;
}

int KMASocketSet::GetLevel(int i) const {
    const KMASocket* s = GetSocket(i);
    return s ? s->Level : 0;
}

// --- item sets ----------------------------------------------------------------

int KMASS_Item::Prepare() { return KMASocketSet::Prepare(); }

// The flag must be cleared before the refresh, because UpdateActiveFor calls back into the virtual
// UpdateActive and would otherwise recurse without end.
void KMASS_Item::UpdateActive(int player, int flag) {
    if (m_Owner->m_Disabled && player <= 0) {
        m_Owner->m_Disabled = 0;
        UpdateActiveFor(0, flag);
    }
}

// The set counts as prepared even when this returns 0 for a disabled owner; its sockets are then
// just inactive.
int KMASS_Random::Prepare() {
    KMASS_Item::Prepare();
    if (!m_Owner->HasRandomAttribs()) return 1;
    if (m_Owner->m_Disabled) return 0;
    for (int i = 0; i < m_Count; ++i) m_Sockets[i].Active = 1;
    return 1;
}

void KMASS_Random::UpdateActive(int player, int flag) {
    KMASS_Item::UpdateActive(player, flag);
    if (m_Owner->m_Disabled || player != 1) return;
    int active = 1;
    // Detail type 11 counts only while the client's own npc has a ride look.
    if (m_Owner->m_DetailType == 11) {
        const int npc = g_Modules.player->ClientNpc();
        active = npc > 0 && npc < MAX_NPC && g_Npc[npc].m_nRideLook ? 1 : 0;
    }
    for (int i = 0; i < m_Count; ++i) m_Sockets[i].Active = active;
}

void KMASS_Timed::Assign(const KMASocketSet& other) {
    // The base Assign calls the virtual Reset, which wipes the definitions, so they must be copied
    // after it.
    KMASocketSet::Assign(other);
    if (const auto* timed = dynamic_cast<const KMASS_Timed*>(&other); timed && other.IsPrepared()) {
        m_HasDefs = timed->m_HasDefs;
        std::copy(std::begin(timed->m_Times), std::end(timed->m_Times), m_Times);
    }
}

int KMASS_Timed::Prepare() {
    KMASS_Item::Prepare();
    // Definitions are looked up once and kept until Reset. A missing row is not an error, but a
    // missing bank returns 0; both are tried again on the next Prepare.
    if (m_HasDefs || !m_Owner->IsEquipment()) return 1;
    KItemPropertyBank* bank = g_ItemSet.GetPropertyBank(m_Owner->m_Version);
    if (!bank) return 0;
    const KBASICPROP_EQUIPMENT* row = bank->FindEquipRow(
        {m_Owner->m_Genre, m_Owner->m_DetailType, m_Owner->m_ParticularType, m_Owner->m_Level});
    if (!row) return 1;
    m_HasDefs = true;
    const KPropTimed* entries = m_Strengthen ? row->Str : row->Enh;
    for (int i = 0; i < m_Count; ++i) m_Times[i] = entries[i].Times;
    return 1;
}

void KMASS_Timed::Reset() {
    KMASocketSet::Reset();
    m_HasDefs = false;
    std::fill(std::begin(m_Times), std::end(m_Times), 0);
}

// With Times 3, 5 and 7 and level 5, the first two sockets are active. Times of 0 never activates
// one.
void KMASS_Timed::UpdateActive(int player, int flag) {
    KMASS_Item::UpdateActive(player, flag);
    if (!m_HasDefs) return;
    const int level = m_Strengthen ? m_Owner->GetStrengthenLevel() : m_Owner->GetEnhanceLevel();
    if (m_Strengthen && level == 0) return;
    const bool blocked = player > 0 && m_Owner->m_Disabled;
    for (int i = 0; i < m_Count; ++i)
        m_Sockets[i].Active = m_Times[i] > 0 && level >= m_Times[i] && !blocked ? 1 : 0;
}

int KMASS_Timed::GetNeed(int i) const { return m_HasDefs && i >= 0 && i < m_Count ? m_Times[i] : 0; }

// --- suites -------------------------------------------------------------------

KMASS_Suite::KMASS_Suite(const KBASICPROP_SUITEINFO* info, int kind) : KMASocketSet(6), m_Info(info), m_Kind(kind) {
    if (!info) return;
    for (int i = 0; i < 6; ++i) {
        m_Sockets[i].Type = info->Suite[i].Type;
        m_Sockets[i].Value[0] = info->Suite[i].PA1;
        m_Sockets[i].Value[1] = info->Suite[i].PA2;
        m_Sockets[i].Value[2] = info->Suite[i].PA3;
    }
}

// With Needs of 2 and 4 and three pieces worn, only the first socket is active.
void KMASS_Suite::UpdateActive(int player, int /*flag*/) {
    if (player <= 0 || !m_Info || m_Info->SuiteID <= 0) return;
    for (int i = 0; i < 6; ++i) m_Sockets[i].Active = m_Worn >= m_Info->Suite[i].Need ? 1 : 0;
}
