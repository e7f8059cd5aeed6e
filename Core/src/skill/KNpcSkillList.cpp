/*
 * Holds the skills of each character with level, experience, cool-down and slot, and keeps the
 * passive effects on the character in step with them. Lists are reached through g_NpcSkillList,
 * which binds a list to its character on access. A change of level is stored first and then passed
 * to ReapplySkill, which takes the old attributes off and puts the new ones on through the
 * magic-attribute processor. Those attributes may raise skill levels and call back into the same
 * list, so walks and attribute lists use copies and ReapplyStates guards against re-entry. For the
 * client player, changes are also reported to the windows.
 */
#include "skill/KNpcSkillList.h"

#include <array>
#include <cstring>

#include "core/CoreConsole.h"
#include "core/CoreNotify.h"
#include "core/CoreNotifyHelpers.h"
#include "core/CoreRecords.h"
#include "core/modules/IAutoPlayModule.h"
#include "core/modules/IItemModule.h"
#include "core/modules/IPlayerModule.h"
#include "npc/Npc.h"
#include "skill/KFightSkill.h"
#include "skill/KFightSkillManager.h"
#include "skill/KMagicAttribApply.h"
#include "skill/KSkillCast.h"
#include "skill/KSkillDamage.h"

namespace {

// The lists of the characters, made at the first call that needs one (in
// the world), not before main: 256 lists of three maps each.
std::array<KNpcSkillList, MAX_NPC>& Lists() {
    static std::array<KNpcSkillList, MAX_NPC> lists;
    return lists;
}
// Stands in for an index outside the valid range, so callers always get a usable reference. It is
// emptied on each such request, so nothing written to it carries over.
KNpcSkillList g_Nowhere;

int Frame() { return int(g_NpcLink().GetFrame()); }

bool IsStateDoing(int doing) {
    return doing == do_magic || doing == do_attack || doing == 5 || (doing >= 14 && doing <= 23);
}

}  // namespace

KNpcSkillList& g_NpcSkillList(int npcIndex) {
    if (!g_IsNpcIndex(npcIndex)) {
        g_Nowhere.Clear();
        return g_Nowhere;
    }
    KNpcSkillList& list = Lists()[npcIndex];
    // Sets the owner on first access; most methods here depend on it to find their character.
    if (list.GetOwner() != npcIndex) list.SetOwner(npcIndex);
    return list;
}

void g_ClearAllSkillLists() {
    for (KNpcSkillList& list : Lists()) list.Clear();
}

// ---------------------------------------------------------------- bookkeeping

KNpc& KNpcSkillList::Owner() const { return g_Npc[g_IsNpcIndex(m_nOwner) ? m_nOwner : 0]; }

// Checks the index itself, because Owner falls back to character 0 when the owner is not valid.
bool KNpcSkillList::OwnerIsClient() const { return g_IsNpcIndex(m_nOwner) && Owner().IsClientPlayer(); }

// Null means that the skill is not in the list. The pointer must not be kept across a removal of
// that skill.
const KNpcSkillEntry* KNpcSkillList::Find(int skillId) const {
    auto it = m_Skills.find(skillId);
    return it == m_Skills.end() ? nullptr : &it->second;
}

// Only forgets the records: attributes already added to the character are not subtracted, and the
// owner stays set.
void KNpcSkillList::Clear() {
    m_Skills.clear();
    m_Slots.clear();
    m_Bonus.Clear();
    m_StateAttribs.clear();
    m_Extra = KNpcMagicExtra{};
    m_nLeftSkill = m_nRightSkill = 0;
}

void KNpcSkillList::NotifyListChanged() const {
    ntf::SkillListChanged(0, g_Modules.player->ClientSkillPoints());
}

int KNpcSkillList::AddSkill(int skillId, int level, int exp, int slot, int extra) {
    if (skillId <= 0) return 0;
    // A negative level is refused for skills that have a maximum level.
    if (g_FightSkillManager.GetMaxLevel(skillId) != 0 && level < 0) return 0;
    auto it = m_Skills.find(skillId);
    // An existing entry keeps its cool-down and its ban; only level, experience and extra are
    // replaced.
    if (it != m_Skills.end()) {
        it->second.level = level;
        it->second.exp = exp;
        it->second.extra = extra;
    } else {
        KNpcSkillEntry e;
        e.skillId = skillId;
        e.level = level;
        e.exp = exp;
        e.extra = extra;
        m_Skills[skillId] = e;
    }
    // Slot 0 means no slot. A slot already in use is taken over by the new skill.
    if (slot != 0) m_Slots[slot] = skillId;
    // Has to follow the store, because the level in force is read from the map.
    ReapplySkill(skillId);
    if (OwnerIsClient()) NotifyListChanged();
    return 1;
}

int KNpcSkillList::SetSkillLevel(int skillId, int level) {
    auto it = m_Skills.find(skillId);
    if (it == m_Skills.end()) return 0;
    it->second.level = level;
    ReapplySkill(skillId);
    if (OwnerIsClient()) {
        NotifyListChanged();
        // -1 means there is no position to report, as for a player without a faction; the general
        // list notice has been sent by then.
        const int p = GetRoutePosition(skillId);
        if (p >= 0) {
            // The windows read the record as an object description.
            KUiObjectDesc record{UOD_SKILL_20004, skillId, level, 0, 0, 0, 0};
            ntf::SkillChanged(&record, p);
        }
    }
    return 1;
}

int KNpcSkillList::RemoveSkill(int skillId) {
    auto it = m_Skills.find(skillId);
    if (it == m_Skills.end()) {
        g_CoreConsole("[ERROR][RemoveSkill] Player[%s] Don't Have Skill[%d]\n", Owner().m_szName, skillId);
        return 0;
    }
    // Erased first, so that the level in force reads 0 and ReapplySkill below takes the state off
    // instead of renewing it.
    m_Skills.erase(it);
    OnSkillRemoved(skillId);
    for (auto s = m_Slots.begin(); s != m_Slots.end(); ++s)
        if (s->second == skillId) {
            // Erasing invalidates the iterator, so the loop has to end here. One slot is freed,
            // the first that holds the skill.
            m_Slots.erase(s);
            break;
        }
    ReapplySkill(skillId);
    if (OwnerIsClient()) {
        NotifyListChanged();
        const int d = GetDefaultSkill();
        // A hand that held the removed skill gets the default skill of the equipped weapon,
        // provided there is one.
        if (d > 0) {
            if (m_nLeftSkill == skillId) SetLeftSkill(d, 1);
            if (m_nRightSkill == skillId) SetRightSkill(d, 1);
        }
    }
    return 1;
}

// Raises the level without comparing it with the maximum; that test is in CanLevelUp and is left
// to the caller.
int KNpcSkillList::LearnOrLevelUp(int skillId) {
    if (const KNpcSkillEntry* e = Find(skillId))
        SetSkillLevel(skillId, g_SaturateInt(int64_t(e->level) + 1));
    else
        AddSkill(skillId, 1, 0, 0, 0);
    return 1;
}

int KNpcSkillList::SetSkillExp(int skillId, int exp) {
    auto it = m_Skills.find(skillId);
    if (it == m_Skills.end()) return 0;
    it->second.exp = exp;
    return 1;
}

int KNpcSkillList::AddSkillExp(int skillId, int delta) {
    if (!OwnerIsClient()) return 0;
    return SetSkillExp(skillId, g_SaturateInt(int64_t(GetSkillExp(skillId)) + delta));
}

void KNpcSkillList::SetNextCastTime(int skillId, int now, int wait) {
    auto it = m_Skills.find(skillId);
    if (it == m_Skills.end()) return;
    // A negative wait counts as none. At frame 100 a wait of 30 gives 130 as the next cast frame.
    const int w = wait > 0 ? wait : 0;
    it->second.nextCastFrame = g_SaturateInt(int64_t(now) + w);
    it->second.castWait = w;
}

void KNpcSkillList::ClearCooldowns() {
    const int now = Frame();
    // Setting the next cast to the present frame makes a skill ready at once, since the cool-down
    // check refuses only earlier frames.
    for (auto& [id, e] : m_Skills) SetNextCastTime(id, now, 0);
}

void KNpcSkillList::ShiftCastTimes(int delta) {
    for (auto& [id, e] : m_Skills) {
        const int64_t v = int64_t(e.nextCastFrame) + delta;
        // Frames never go below zero: 50 shifted by -80 becomes 0.
        e.nextCastFrame = v < 0 ? 0 : g_SaturateInt(v);
    }
}

void KNpcSkillList::SetForbidden(int skillId, int forbidden) {
    auto it = m_Skills.find(skillId);
    if (it != m_Skills.end()) it->second.forbidden = forbidden;
}

// ---------------------------------------------------------------- queries

int KNpcSkillList::GetLevel(int skillId) const {
    const KNpcSkillEntry* e = Find(skillId);
    return e ? e->level : 0;
}

// The learnt level, raised by the bonus only if the bonus is positive, the skill is learnt above 0
// and it belongs to a route of the client player's faction. Level 5 with a bonus of 2 gives 7
// then, and 5 otherwise. A bonus alone never grants a skill.
int KNpcSkillList::GetCurrentLevel(int skillId) const {
    const KNpcSkillEntry* e = Find(skillId);
    if (!e) return 0;
    const int b = e->level;
    const int a = m_Bonus.GetSkillBonus(skillId);
    // Only the client player has a player record with a faction.
    if (a > 0 && b > 0 && OwnerIsClient() &&
        g_Modules.player->IsFactionRouteSkill(g_Modules.player->ClientFaction(), skillId))
        return g_SaturateInt(int64_t(a) + b);
    return b;
}

KFightSkill* KNpcSkillList::GetSkill(int skillId, int level) const {
    return g_GetFightSkill(skillId, level == -1 ? GetCurrentLevel(skillId) : level);
}

int KNpcSkillList::GetNextCastTime(int skillId) const {
    const KNpcSkillEntry* e = Find(skillId);
    return e ? e->nextCastFrame : 0;
}

int KNpcSkillList::GetCastWait(int skillId) const {
    const KNpcSkillEntry* e = Find(skillId);
    return e ? e->castWait : 0;
}

int KNpcSkillList::GetSkillExp(int skillId) const {
    const KNpcSkillEntry* e = Find(skillId);
    return e ? e->exp : 0;
}

int KNpcSkillList::GetNextLevelExp(int skillId) const {
    const KNpcSkillEntry* e = Find(skillId);
    if (!e) return 0;
    const KFightSkill* first = g_GetFightSkill(skillId, 1);
    // INT32_MAX marks a skill that does not grow by experience, so no amount of experience exceeds
    // it.
    if (!first || !first->IsExpSkill()) return INT32_MAX;
    const KFightSkill* now = g_GetFightSkill(skillId, e->level);
    return now ? int(now->GetSkillExp() > INT32_MAX ? INT32_MAX : now->GetSkillExp()) : 0;
}

int KNpcSkillList::GetSlotSkill(int slot) const {
    auto it = m_Slots.find(slot);
    return it == m_Slots.end() ? 0 : it->second;
}

// Follows the weapon in hand, so the result can change with each weapon change. Other characters
// have none.
int KNpcSkillList::GetDefaultSkill() const {
    if (!OwnerIsClient()) return 0;
    return g_FightSkillManager.GetFightSetting().GetWeaponDefaultSkill(g_Modules.items->EquippedWeaponKind());
}

int KNpcSkillList::CanLearnSkill(int skillId) const {
    const KFightSkill* s = g_GetFightSkill(skillId, 1);
    if (!s || Owner().m_nLevel < s->GetReqLevel()) return 0;
    if (s->GetReqParentId() <= 0) return 1;
    const KNpcSkillEntry* parent = Find(s->GetReqParentId());
    // The parent is measured by its learnt level; bonuses do not help to meet the requirement.
    return parent && parent->level >= s->GetReqParentLevel() ? 1 : 0;
}

int KNpcSkillList::CanLevelUp(int skillId) const {
    const KFightSkill* s = g_GetFightSkill(skillId, 1);
    if (!s || s->IsExpSkill() || Owner().m_nLevel < s->GetReqLevel()) return 0;
    // Compares the learnt level without bonuses, so a bonus does not use up levels. A skill not
    // yet learnt counts as level 0.
    return GetLevel(skillId) < g_FightSkillManager.GetMaxLevel(skillId) ? 1 : 0;
}

int KNpcSkillList::GetRoutePosition(int skillId) const {
    if (!OwnerIsClient()) return -1;
    const int faction = g_Modules.player->ClientFaction();
    if (faction <= 0) return -1;
    int32_t ids[ROUTE_SKILL_ENTRIES] = {};
    int n = g_Modules.player->FactionRouteSkills(faction, 1, ids, ROUTE_SKILL_ENTRIES);
    if (n > ROUTE_SKILL_ENTRIES) n = ROUTE_SKILL_ENTRIES;
    // Counts the learnt skills ahead of this one, which matches the gapless entries of
    // GetRouteSkills. On a route of 10, 11, 12 with 11 not learnt, skill 12 has position 1. A
    // skill that is not on the route gets the number of learnt ones.
    int learnt = 0;
    for (int i = 0; i < n; ++i) {
        if (ids[i] == skillId) return learnt;
        if (HasSkill(ids[i])) ++learnt;
    }
    return learnt;
}

void KNpcSkillList::GetSkillDamage(int skillId, int* minOut, int* maxOut, int* attackOut, int* deadlyOut,
                                   int attrib) const {
    // Defaults are written before the skill is looked up, so a missing skill leaves 0, 0 and -1.
    // The deadly-strike output is not touched in that case.
    if (minOut) *minOut = 0;
    if (maxOut) *maxOut = 0;
    if (attackOut) *attackOut = -1;
    const KFightSkill* s = GetSkill(skillId, -1);
    if (!s) return;
    KNpc& npc = Owner();
    if (deadlyOut)
        *deadlyOut = g_SaturateInt(int64_t(s->IsPhysical() ? npc.GetDeadlyStrike()
                                                           : npc.GetSeriesDeadlyStrike(s->GetSeries())) +
                                   s->GetDeadlyStrikeRate());
    KSkillDamageSheet sheet;
    g_BuildSkillDamage(m_nOwner, sheet, GetSkillEnchant(skillId), *s);
    int64_t lo = 0, hi = 0;
    for (const KMagicAttrib& e : sheet.entries) {
        const int id = e.nAttribType;
        // With an attribute given, only entries of that id are summed, and the special treatment
        // of poison and attack below is bypassed.
        if (attrib != 0) {
            if (id != attrib) continue;
            lo += e.nValue[0];
            hi += e.nValue[2];
            continue;
        }
        if (id == 4097) {
            if (attackOut) *attackOut = e.nValue[0];
        } else if (id == 4101) {
            // Poison is turned into one amount and added to both ends. With m_Enhance[4] at 50,
            // value 3 at 90 and value 1 at 10 this is 150 * 90 / 900 + 10 = 25.
            const int64_t poison = (int64_t(npc.m_Enhance[4]) + 100) * e.nValue[2] / 900 + e.nValue[0];
            lo += poison;
            hi += poison;
        } else if (id == 4100 || (id >= 4102 && id <= 4106)) {
            // Value 1 is the lower and value 3 the upper end. The sums are 64-bit and are narrowed
            // only at the end.
            lo += e.nValue[0];
            hi += e.nValue[2];
        }
    }
    if (minOut) *minOut = g_SaturateInt(lo);
    if (maxOut) *maxOut = g_SaturateInt(hi);
}

// ---------------------------------------------------------------- hand skills and states

int KNpcSkillList::SetLeftSkill(int skillId, int send) {
    const KFightSkill* s = GetSkill(skillId, -1);
    if (!s || (s->GetLRSkill() != 0 && s->GetLRSkill() != 1)) return 0;
    m_nLeftSkill = skillId;
    if (OwnerIsClient()) {
        // Callers pass send as 0 to change the hand without this message; the windows are told
        // either way.
        if (send) g_Modules.items->SendActiveSkill(1);
        KUiObjectDesc record{UOD_SHORTCUT_SKILL, skillId, 0, 0, 0, 0, 0};
        ntf::ShortcutChanged(&record, 0);
        g_Modules.autoPlay->OnHandSkillChanged();
    }
    return 1;
}

int KNpcSkillList::SetRightSkill(int skillId, int /*send*/) {
    // Unlike the left hand, the right hand needs a level above 0, so a default skill that is not
    // in the list is refused here.
    if (GetCurrentLevel(skillId) <= 0) return 0;
    const KFightSkill* first = g_GetFightSkill(skillId, 1);
    if (!first || (first->GetLRSkill() != 0 && first->GetLRSkill() != 2)) return 0;
    m_nRightSkill = skillId;
    // The aura follows the right hand: choosing a skill that is no aura switches the running one
    // off.
    Owner().SetAuraSkill(first->IsAura() ? skillId : 0);
    if (OwnerIsClient()) {
        KUiObjectDesc record{UOD_SHORTCUT_SKILL, skillId, 0, 0, 0, 0, 0};
        ntf::ShortcutChanged(&record, 1);
        g_Modules.autoPlay->OnHandSkillChanged();
    }
    return 1;
}

void KNpcSkillList::CheckHandSkills() {
    const int d = GetDefaultSkill();
    // A hand is stale if its skill no longer exists or belongs to a weapon but is not the default
    // of the one now held. Ordinary skills stay.
    auto stale = [&](int id) {
        if (id <= 0 || id == d) return false;
        const KFightSkill* s = g_GetFightSkill(id, 1);
        return !s || s->IsWeaponSkill();
    };
    if (stale(m_nLeftSkill)) SetLeftSkill(d, 1);
    if (stale(m_nRightSkill)) SetRightSkill(d, 1);
}

void KNpcSkillList::SetStateAttribs(int skillId, const KMagicAttribList* list) {
    // Handlers may come back here (a state raising skill levels): work on
    // copies, never on the map's entries.
    auto it = m_StateAttribs.find(skillId);
    // Takes off exactly what was stored when the state was put on, not what the skill lists now.
    // If a level change raises an attribute from 10 to 15, the character gets -10 and then +15.
    if (it != m_StateAttribs.end()) {
        const KMagicAttribList old = std::move(it->second);
        // Erased before the removal is applied, so a call that comes back for the same skill finds
        // nothing and cannot subtract the values twice.
        m_StateAttribs.erase(it);
        g_ApplyAttribList(m_nOwner, m_nOwner, old, 1);
    }
    if (list && !list->empty()) {
        const KMagicAttribList now = *list;
        // Stored before it is applied, so a nested call for this skill can find the list and take
        // it off.
        m_StateAttribs[skillId] = now;
        g_ApplyAttribList(m_nOwner, m_nOwner, now, 0);
    }
}

void KNpcSkillList::AddPassiveState(int skillId, int level, const KMagicAttribList& list) {
    Owner().AddSkillState(skillId, level, -1, 0);
    SetStateAttribs(skillId, &list);
}

// Drops the state record and then the attributes; the null list means that nothing is put on in
// exchange.
void KNpcSkillList::RemoveState(int skillId) {
    Owner().RemoveSkillState(skillId);
    SetStateAttribs(skillId, nullptr);
}

void KNpcSkillList::ReapplySkill(int skillId) {
    if (!g_IsNpcIndex(m_nOwner)) return;
    const int c = GetCurrentLevel(skillId);
    const KFightSkill* first = g_GetFightSkill(skillId, 1);
    if (!first) return;
    if (c > 0) {
        // The support attributes of the level in force (the level-1 list
        // would leave a raised passive skill at its first level's values).
        const KFightSkill* now = g_GetFightSkill(skillId, c);
        const KMagicAttribList& list = (now ? now : first)->GetSupportAttribs();
        if (!list.empty() && CanApplyPassive(skillId)) AddPassiveState(skillId, c, list);
        // A skill of type 3 works by being cast on its owner, and only with a fitting weapon. The
        // -1 ahead of m_nOwner is the form that names a character instead of a point.
        if (first->GetSkillType() == 3 && CheckWeapon(skillId) == 0)
            g_NpcCastSkill(m_nOwner, skillId, -1, m_nOwner, -1, 1, 0);
        return;
    }
    // The skill is no longer in force, so its level-1 entry tells whether it could have left a
    // state behind.
    if (!first->GetSupportAttribs().empty() || first->GetSkillType() == 3) RemoveState(skillId);
}

int KNpcSkillList::ReapplyStates(int skillId) {
    // A state whose attributes raise skill levels asks for this again while
    // it is put on; the walk in progress covers that.
    if (!g_IsNpcIndex(m_nOwner) || m_bReapplying) return 1;
    // Clears the flag on every way out of the function; if it stayed set, all later calls would
    // return without doing anything.
    struct Guard {
        bool& flag;
        explicit Guard(bool& f) : flag(f) { flag = true; }
        ~Guard() { flag = false; }
    } guard(m_bReapplying);
    // Casting may change the map: walk a copy of the ids.
    std::vector<int> ids;
    for (const auto& [id, e] : m_Skills) ids.push_back(id);
    for (int b : ids) {
        // An earlier step of the walk may have removed this skill, so the copied id is checked
        // again.
        if (!HasSkill(b)) continue;
        const int c = GetCurrentLevel(b);
        const KFightSkill* s = GetSkill(b, -1);
        if (!s) continue;
        // A negative id renews all skills. A given id renews only that skill, and only if it is of
        // type 3.
        if (!(skillId < 0 || (skillId == b && s->GetSkillType() == 3))) continue;
        if (s->GetSkillType() == 3) {
            // Without the fitting weapon the state is taken off, whereas ReapplySkill merely skips
            // the cast.
            if (CheckWeapon(b) != 0)
                RemoveState(b);
            else
                g_NpcCastSkill(m_nOwner, b, -1, m_nOwner, -1, 1, 0);
        }
        if (!CanApplyPassive(b))
            RemoveState(b);
        else if (!s->GetSupportAttribs().empty())
            AddPassiveState(b, c, s->GetSupportAttribs());
    }
    return 1;
}

int KNpcSkillList::ReapplyAll() {
    // Attributes can change the list while it is renewed, so this walk uses a copy of the ids as
    // well.
    std::vector<int> ids;
    for (const auto& [id, e] : m_Skills) ids.push_back(id);
    for (int id : ids) ReapplySkill(id);
    return 1;
}

// Other characters always pass; for the client player the skill must have a level-1 entry.
int KNpcSkillList::CanApplyPassive(int skillId) const {
    if (!OwnerIsClient()) return 1;
    return g_GetFightSkill(skillId, 1) ? 1 : 0;
}

void KNpcSkillList::OnSkillRemoved(int skillId) {
    if (!g_IsNpcIndex(m_nOwner)) return;
    KNpc& owner = Owner();
    // Only a removal of the active skill in the middle of a cast or attack interrupts the owner;
    // otherwise the current action goes on.
    if (skillId != owner.m_nActiveSkill || !IsStateDoing(owner.m_nDoing)) return;
    owner.DoStand();
    owner.EndSkill();
    owner.m_nChildCounter = 0;
}
