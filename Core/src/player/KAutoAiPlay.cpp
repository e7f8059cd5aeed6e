// What auto-play does with its options, from the client player's AI step
// and the player's per-frame step: restoring life and mana, town portals,
// heals and assist skills, following a player, choosing and keeping a
// target, walking the move points and the route, auras and queued skills,
// repairs and team invitations.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/CoreNotify.h"
#include "core/CoreNotifyHelpers.h"
#include "core/CoreRecords.h"
#include "core/WorldModules.h"
#include "core/modules/ISkillModule.h"
#include "core/modules/ITeamModule.h"
#include "engine/KRandom.h"
#include "item/KItem.h"
#include "item/KPlayerItems.h"
#include "player/KAutoPath.h"
#include "map/KSubWorld.h"
#include "map/KSubWorldSet.h"
#include "npc/Npc.h"
#include "player/KAutoAi.h"
#include "player/KPartner.h"
#include "player/KPlayer.h"
#include "skill/KNpcSkillList.h"

namespace {

// CheckTarget raises its counter on each call without a loss of life and refuses the target once
// the counter is above this value.
constexpr int kGiveUpCounter = 15;
// The counter value after a hit: from 10, six calls without a loss of life bring it to 16 and the
// next call gives up.
constexpr int kDropCounter = 10;
constexpr int64_t kRememberMs = 3000;
constexpr int kWaitAfterCast = 3;
constexpr int kArrived = 4097;  // squared distance: within 64 units
constexpr int kStepAwayDistance = 400;
constexpr int kRandomStepLength = 200;

KNpc* Me() {
    const int me = g_nClientPlayerNpc;
    return g_IsNpcIndex(me) ? &g_Npc[me] : nullptr;
}

KNpc* NpcAt(int index) { return g_IsNpcIndex(index) && NpcSet.IsUsed(index) ? &g_Npc[index] : nullptr; }

bool IsDyingOrDead(const KNpc& n) { return n.m_nDoing == do_death || n.m_nDoing == do_revive; }

uint32_t Frame() { return SubWorld[0].m_dwCurrentTime; }
// A different clock from Frame: the player's per-frame step spaces its work by this one, while the
// slow counter and the cast checks use Frame.
uint32_t Tick() { return g_SubWorldSet.m_nLoopRate; }

int FactionKind() { return g_Player[1].m_cFaction.GetFaction(); }

bool PetSkillsOn() {
    const KPlayerPartnerCtrl& pets = g_PartnerCtrl();
    return pets.CalledOut() && pets.Switch(KPlayerPartnerCtrl::sw_auto_skill);
}

// Life in percent of the maximum; large values in floating point.
int LifePercent(const KNpc& n) {
    // Guards the division; a character with no maximum counts as 0 percent. Otherwise the result
    // is cut down, so 150 of 400 gives 37.
    if (n.m_nLifeMax <= 0) return 0;
    if (n.m_nLife >= 2147483647 / 100)
        return static_cast<int>(static_cast<float>(n.m_nLife) / static_cast<float>(n.m_nLifeMax) * 100.0f);
    return n.m_nLife * 100 / n.m_nLifeMax;
}

int64_t DistanceSquared(const KNpc& a, const KNpc& b) {
    int ax, ay, bx, by;
    a.GetMapPos(&ax, &ay);
    b.GetMapPos(&bx, &by);
    return g_SquareDistance(ax, ay, bx, by);
}

bool WithinRange(const KNpc& me, const KNpc& n, int range) {
    // The limit is inclusive, and the square is taken in 64 bits so that a large range cannot
    // overflow.
    return DistanceSquared(me, n) <= static_cast<int64_t>(range) * range;
}

bool Enemies(const KNpc& me, const KNpc& n) { return g_NpcRelation(me.m_nIndex, n.m_nIndex, relation_enemy) != 0; }

// A step from the client's position, in map units: blocked by a barrier or
// by lying outside the loaded ground.  The step may be longer than a cell.
bool StepBlocked(const KNpc& me, int dx, int dy) {
    // Without a region every step counts as blocked.
    if (me.m_nRegion < 0) return true;
    int x, y;
    me.GetMapPos(&x, &y);
    return g_SceneBarrierAt(x + dx, y + dy) != 0;
}

bool KnowsAndCanCast(KNpc& me, int skill) {
    // Unset skill options are 0 and end here, before the skill list is asked.
    if (skill <= 0) return false;
    KNpcSkillList& list = g_NpcSkillList(me.m_nIndex);
    return list.GetLevel(skill) > 0 && list.CanCast(skill, static_cast<int>(Frame()), 0) &&
           list.CheckSkillCost(skill);
}

// Casts a skill on a character; 1 when the command was given.
int CastOn(KNpc& me, int skill, int target) {
    me.SetActiveSkill(skill);
    me.SendCommand(cmd_skill, skill, -1, target);
    return 1;
}

}  // namespace

// ---------------------------------------------------------------- the pulse

int KAutoAi::Pulse() {
    // Leaves before the counters and the wait move, so a suspension freezes them where they are.
    if (suspended) return 1;
    ++pulseCounter;
    if (enabled) {
        InviteNearby(pulseCounter);
        // Advances the slow counter at most once in four frames: a step at frame 100 sets 103, so
        // the next one comes at 104.
        if (Frame() > nextSlowFrame) {
            ++slowCounter;
            nextSlowFrame = Frame() + 3;
        }
    }
    if (useMedicine) {
        if (useLifeItem) RestoreLife(slowCounter);
        if (useManaItem) RestoreMana(slowCounter);
    }
    // Stands after the medicine, so life and mana are still restored during a wait, while portals,
    // heals and assist skills are held back.
    if (wait > 0) {
        --wait;
        return 1;
    }
    if (!enabled) return wait;
    // The counter rests on a multiple of six for about four frames, so these checks run in each
    // pulse of that stretch and then pause for five slow steps.
    if (slowCounter % 6 == 0) {
        CheckBagPortal();
        CheckDurabilityPortal();
    }
    CastHeal();
    CastAssistSkill();
    // Non-zero right after a cast, which tells the caller to leave following and fighting alone.
    return wait;
}

// Searches the list from its end, so later entries are preferred, and requests only the first kind
// found in the bags. The result of that request is returned; 0 also stands for nothing found,
// which callers use to fall back on the portal.
int KAutoAi::UseListItem(int list) {
    const std::vector<KITEM_INDEX>& items =
        list == list_life ? lifeItems : (list == list_mana ? manaItems : portalItems);
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        KItemPos pos;
        if (g_PlayerItems.FindKindInBags(*it, &pos)) return g_PlayerItems.RequestUse(pos);
    }
    return 0;
}

// The thresholds are points of life, not percent. The portal is tested first and replaces the
// medicine: with portalLife 200 and lifeThreshold 500, life 180 asks for the portal and life 400
// for a life item.
void KAutoAi::RestoreLife(int slow) {
    KNpc* me = Me();
    if (!me || !me->m_nFightMode) return;
    if (useTownPortal && portalLife > 0 && me->m_nLife <= portalLife) {
        UseTownPortal();
        return;
    }
    if (lifeThreshold > 0 && me->m_nLife <= lifeThreshold && slow - lastLifeUse >= 1) {
        if (!UseListItem(list_life) && useTownPortal && portalNoLifeItem) UseTownPortal();
        // Noted even when no item was found, so the fallback portal is also limited to one try per
        // slow step.
        lastLifeUse = slow;
    }
}

// Works like RestoreLife but with its own time of last use, so life and mana can both be restored
// in one slow step.
void KAutoAi::RestoreMana(int slow) {
    KNpc* me = Me();
    if (!me || !me->m_nFightMode) return;
    if (useTownPortal && portalMana > 0 && me->m_nMana <= portalMana) {
        UseTownPortal();
        return;
    }
    if (manaThreshold > 0 && me->m_nMana <= manaThreshold && slow - lastManaUse >= 1) {
        if (!UseListItem(list_mana) && useTownPortal && portalNoManaItem) UseTownPortal();
        lastManaUse = slow;
    }
}

void KAutoAi::CheckBagPortal() {
    KNpc* me = Me();
    if (!me || !me->m_nFightMode || !useTownPortal || portalFreeCells <= 0) return;
    // The option is the number of cells that must stay free: with 5, four free cells trigger the
    // portal and five do not.
    if (g_PlayerItems.CountFreeBagCells() < portalFreeCells) UseTownPortal();
}

void KAutoAi::CheckDurabilityPortal() {
    KNpc* me = Me();
    if (!me || !me->m_nFightMode || !useTownPortal || portalDurability <= 0) return;
    for (int part = 0; part < itempart_num; ++part) {
        const int item = g_PlayerItems.GetItemAtXY(room_equip, part, 0);
        if (item <= 0 || item >= MAX_ITEM_COUNT) continue;
        // The first worn part below the limit is enough; the loop ends there so that only one
        // portal is requested.
        if (g_Item[item].NeedsRepair() && g_Item[item].m_Durability < portalDurability) {
            UseTownPortal();
            return;
        }
    }
}

// Chooses one patient, then casts reviveSkill on it. The character's own life comes first; with
// healPet on, the summon is the only other choice, and team members are looked at only when
// healPet is off.
void KAutoAi::CastHeal() {
    KNpc* me = Me();
    if (!me || !me->m_nFightMode || FactionKind() != 3 || !heal) return;
    int patient = 0;
    if (LifePercent(*me) < healPercent) {
        patient = me->m_nIndex;
    } else if (healPet) {
        const KPartner* summon = g_PartnerCtrl().GetPartner(0);
        // The summon is stored by its id, so its slot is looked up afresh on each call.
        const KNpc* npc = summon && g_PartnerCtrl().SummonOut() ? NpcAt(NpcSet.SearchID(summon->m_dwNpcId)) : nullptr;
        if (!npc || LifePercent(*npc) >= healPercent) return;
        patient = npc->m_nIndex;
    } else if (healTeam) {
        if (g_Player[1].m_nTeamId <= 0) return;
        for (int i = 1; i < MAX_NPC && !patient; ++i) {
            const KNpc* n = NpcAt(i);
            if (!n || n == me || n->m_nKind != kind_player || n->m_nRegion < 0 || IsDyingOrDead(*n)) continue;
            // The loop stops at the lowest slot that qualifies, not at the member with the least
            // life.
            if (n->m_nTeamMember && WithinRange(*me, *n, rangeLimit) && LifePercent(*n) < healPercent) patient = i;
        }
        if (!patient) return;
    } else {
        return;
    }
    if (!KnowsAndCanCast(*me, reviveSkill) || !me->m_nReady) return;
    if (CastOn(*me, reviveSkill, patient)) {
        // Clearing the target makes UpdateFight choose again once the wait is over.
        me->m_AI.m_nTargetNpc = 0;
        wait = kWaitAfterCast;
    }
}

// Works through the three assist slots, one per call. An empty slot or a skill that cannot be cast
// now is passed over, and the next call tries the following one.
void KAutoAi::CastAssistSkill() {
    KNpc* me = Me();
    if (!me || !me->m_nFightMode || !assist) return;
    // Also does the wrapping after a cast, which can leave the index at 3.
    if (assistIndex < 0 || assistIndex > 2) assistIndex = 0;
    const int skill = assistSkills[assistIndex];
    if (!KnowsAndCanCast(*me, skill)) {
        assistIndex = (assistIndex + 1) % 3;
        return;
    }
    const int faction = FactionKind();
    if (faction == 2) {
        int level = 0, protect = 0, time = 0, valueC = 0, paused = 0;
        // The skill is not renewed while its state still has a time of 36 or more.
        if (me->GetSkillStateInfo(skill, &level, &protect, &time, &valueC, &paused) && time >= 36) return;
    } else if (faction == 3) {
        // The summon skill is held back while a summon is out.
        if (skill == g_PartnerCtrl().SummonSkill() && g_PartnerCtrl().SummonOut()) return;
    } else {
        return;
    }
    // Auras are not cast as commands here; KeepAura switches on the one set for the faction.
    if (g_Modules.skills->IsAura(skill) || !me->m_nReady) return;
    if (CastOn(*me, skill, me->m_nIndex)) {
        ++assistIndex;
        me->m_AI.m_nTargetNpc = 0;
        wait = kWaitAfterCast;
    }
}

// ---------------------------------------------------------------- following

int KAutoAi::UpdateFollow() {
    KNpc* me = Me();
    // A result of 0 lets the caller go on to UpdateFight, while 1 keeps the fight from changing
    // the target set here.
    if (!me || !enabled || wait || !follow) return 0;
    const int found = NpcSet.SearchName(followName[0] ? followName : nullptr);
    KNpc* leader = found > 0 && found != me->m_nIndex ? NpcAt(found) : nullptr;
    if (!leader) return 0;
    // A leader beyond rangeLimit is not chased. The anchor stays where the leader was last seen in
    // range, and the normal vision radius is restored.
    if (!WithinRange(*me, *leader, rangeLimit)) {
        me->m_AI.m_nVisionRadius = activeRadius;
        return 0;
    }
    // The leader's position becomes the anchor, so CanAttack and ReturnToAnchor work around the
    // leader instead of a fixed spot.
    leader->GetMapPos(&anchorX, &anchorY);
    me->m_AI.m_nVisionRadius = followRange * 2;
    // Close enough to fight: a pick-up in progress goes on undisturbed, otherwise autoFight hands
    // over to UpdateFight. With followRange 150, vision reaches 300 but this test ends just short
    // of 150.
    if (me->m_nFightMode && DistanceSquared(*me, *leader) < static_cast<int64_t>(followRange) * followRange) {
        if (me->m_AI.m_nTargetObj) return 1;
        if (autoFight) return 0;
    }
    me->m_AI.m_nTargetNpc = leader->m_nIndex;
    g_Player[1].SetSelectedNpc(leader->m_nIndex);
    return 1;
}

// ---------------------------------------------------------------- fighting

bool KAutoAi::IsRemembered(int npc, int64_t now) {
    // Clears entries that have run out while it searches. Unused entries hold npc 0, which is why
    // 0 never matches.
    for (auto& e : targets.given) {
        if (e.npc != npc || npc == 0) continue;
        if (now - e.time < kRememberMs) return true;
        e = {};
    }
    return false;
}

// Leaves targets.current alone but zeroes its counter, so the same target gets a full new run of
// tries.
void KAutoAi::ForgetGivenUp() {
    for (auto& e : targets.given) e = {};
    targets.next = 0;
    targets.counter = 0;
    stuckTarget = stuckX = stuckY = 0;
}

// Not a plain query: each call counts as one round against the target. A new target starts at 0,
// so 16 further calls without a loss of life bring the counter to 16, and the call after that
// refuses it.
int KAutoAi::CheckTarget(int npc) {
    if (npc <= 0 || IsRemembered(npc, g_AutoAiClock())) return 0;
    const KNpc* n = NpcAt(npc);
    if (!n || IsDyingOrDead(*n) || n->m_nTemplateId <= 0) return 0;
    // Any other slot replaces the current target and its count, so checking several candidates in
    // a row leaves the last one checked as current.
    if (npc != targets.current) {
        targets.current = npc;
        targets.lastLife = n->m_nLife;
        targets.counter = 0;
        return 1;
    }
    if (targets.counter > kGiveUpCounter) {
        // Ordinary characters are shut out for kRememberMs in one of two entries, the older being
        // overwritten. Players and partners are only dropped as current, so the next call starts
        // them again from 0.
        if (n->m_nKind != kind_player && n->m_nKind != kind_partner) {
            targets.given[targets.next] = {npc, g_AutoAiClock()};
            targets.next = (targets.next + 1) % 2;
        } else {
            targets.current = 0;
        }
        return 0;
    }
    // Compares with the life at the previous call, so a loss dealt by others counts as progress
    // too.
    if (n->m_nLife < targets.lastLife)
        targets.counter = kDropCounter;
    else
        ++targets.counter;
    targets.lastLife = n->m_nLife;
    return 1;
}

void KAutoAi::ForgetNpc(int npc) {
    if (npc <= 0) return;
    for (auto& e : targets.given)
        if (e.npc == npc) e = {};
    if (targets.current == npc) {
        targets.current = 0;
        targets.lastLife = 0;
        targets.counter = 0;
    }
    if (stuckTarget == npc) stuckTarget = stuckX = stuckY = 0;
}

void KAutoAi::NoteAttack(int npc) {
    // Only ever raises the counter: 3 becomes 10, while 13 stays 13.
    targets.counter = std::max(targets.counter, kDropCounter);
    if (const KNpc* n = NpcAt(npc)) n->GetMapPos(&lastAttackX, &lastAttackY);
}

// A success also selects the character for the player, so it is called only for a target about to
// be fought.
int KAutoAi::CanAttack(int npc) {
    KNpc* me = Me();
    const KNpc* n = NpcAt(npc);
    if (!me || !n || n == me || IsDyingOrDead(*n) || n->m_nTemplateId <= 0) return 0;
    if (!WithinRange(*me, *n, rangeLimit) || !Enemies(*me, *n)) return 0;
    if (stayNearAnchor) {
        int rx = anchorX, ry = anchorY;
        // With move points set, the area is centred on the last point reached instead of the
        // anchor, so it travels along with the character.
        if (moveTarget.IsSet()) {
            const int p = std::clamp(lastReachedPoint, 0, 2);
            rx = moveTarget.points[p][0];
            ry = moveTarget.points[p][1];
        }
        int x, y;
        n->GetMapPos(&x, &y);
        const int64_t dx = int64_t(x) - rx, dy = int64_t(y) - ry;
        if (dx != 0 && dy != 0 && dx * dx + dy * dy > int64_t(activeRadius) * activeRadius) return 0;
    }
    g_Player[1].SetSelectedNpc(npc);
    return 1;
}

// Probes the straight line once per cell width. With cells 32 wide and a target 320 away, n is 10
// and the probes lie at 32, 64 and so on up to 320. A target nearer than one cell is always clear.
bool KAutoAi::IsPathClear(int x, int y) const {
    const KNpc* me = Me();
    if (!me) return false;
    int px, py;
    me->GetMapPos(&px, &py);
    const double dx = double(x) - px, dy = double(y) - py;
    const double n = std::sqrt(dx * dx + dy * dy) / SubWorld[0].m_nCellWidth;
    if (n < 1) return true;
    // Bounds the loop for far-off positions. A fraction is cut, so a distance of 10.5 cells gets
    // 10 probes and the last half cell is not tested.
    const int steps = static_cast<int>(std::min(n, 4096.0));
    for (int i = 1; i <= steps; ++i)
        if (StepBlocked(*me, static_cast<int>(dx / n * i), static_cast<int>(dy / n * i))) return false;
    return true;
}

// Gathers candidates within reach in cells, sorts them by distance and returns the first that
// passes. Hostile players come before ordinary characters when attackPlayers is on.
int KAutoAi::FindTarget() {
    KNpc* me = Me();
    if (!me || me->m_nRegion < 0 || activeRadius <= 0) return 0;
    const int cw = std::max(SubWorld[0].m_nCellWidth, 1), ch = std::max(SubWorld[0].m_nCellHeight, 1);
    const int rx = activeRadius / cw + 1, ry = activeRadius / ch + 1;
    // The measure equals 5 times the larger cell offset plus 3 times the smaller. With radius 1024
    // and cells of 32, rx and ry are 33 and the limit is 264. Offsets of 33 and 33 just fail,
    // while a straight line reaches 52 cells; CanAttack applies the true distance afterwards.
    const int64_t limit = std::abs(int64_t(rx) - ry) + (int64_t(rx) + ry) * 4;
    int mx, my;
    me->GetMapPos(&mx, &my);
    struct Candidate {
        int64_t d;
        int npc;
    };
    std::vector<Candidate> npcs, players;
    for (int i = 1; i < MAX_NPC; ++i) {
        const KNpc* n = NpcAt(i);
        if (!n || n == me || n->m_nRegion < 0) continue;
        int x, y;
        n->GetMapPos(&x, &y);
        const int64_t dx = std::abs(int64_t(x) / cw - int64_t(mx) / cw), dy = std::abs(int64_t(y) / ch - int64_t(my) / ch);
        const int64_t d = std::abs(dx - dy) + (dx + dy) * 4;
        if (d >= limit) continue;
        if (n->m_nKind == kind_normal) npcs.push_back({d, i});
        if (n->m_nKind == kind_player && Enemies(*me, *n)) players.push_back({d, i});
    }
    const auto byDistance = [](const Candidate& a, const Candidate& b) { return a.d < b.d; };
    // A stable sort keeps equal distances in slot order, so ties are settled the same way on each
    // search.
    std::stable_sort(npcs.begin(), npcs.end(), byDistance);
    std::stable_sort(players.begin(), players.end(), byDistance);
    const auto passes = [&](const KNpc& n) {
        // Enmity is tested before CheckTarget because that call makes the candidate the current
        // target; the costlier path test comes last.
        if (!Enemies(*me, n) || !CheckTarget(n.m_nIndex)) return false;
        int x, y;
        n.GetMapPos(&x, &y);
        return IsPathClear(x, y);
    };
    if (attackPlayers) {
        // The series is a preference here: if no player of that series passes, the next loop
        // accepts any series.
        if (seriesFilter)
            for (const Candidate& c : players)
                if (g_Npc[c.npc].m_nSeries == preferredSeries && passes(g_Npc[c.npc])) return c.npc;
        for (const Candidate& c : players)
            if (passes(g_Npc[c.npc])) return c.npc;
    }
    if (attackNpcs)
        for (const Candidate& c : npcs) {
            const KNpc& n = g_Npc[c.npc];
            // Tested before passes, so an ignored boss does not disturb the target memory.
            if (ignoreBosses && n.m_nBossMark) continue;
            if (passes(n)) return c.npc;
        }
    return 0;
}

bool KAutoAi::IsComboActive() const { return combo && PetSkillsOn(); }

int KAutoAi::GetFightSkillId() const {
    KNpc* me = Me();
    if (!me) return 0;
    if (IsComboActive()) return comboSkills[std::clamp(comboIndex, 0, 3)];
    const KNpcSkillList& list = g_NpcSkillList(me->m_nIndex);
    return rightHandSkill ? list.GetRightSkill() : list.GetLeftSkill();
}

// Sets the active skill and does not itself give a cast command. If the skill cannot be cast now,
// the earlier active skill stays.
void KAutoAi::UseFightSkill() {
    KNpc* me = Me();
    if (!me || !me->m_nReady) return;
    if (IsComboActive()) {
        // Moves on before choosing, so a skill that is not ready does not hold up the series. From
        // index 0 the order is 1, 2, 3, 0.
        ++comboIndex;
        if (comboIndex < 0 || comboIndex > 3) comboIndex = 0;
    }
    const int skill = GetFightSkillId();
    if (!KnowsAndCanCast(*me, skill)) return;
    me->SetActiveSkill(skill);
    // Only shortens the reach: with attackRadius 1000, a range of 1200 becomes 1000 and one of 400
    // stays.
    if (limitAttackRadius && attackRadius < me->m_nAttackRange) me->m_nAttackRange = attackRadius;
}

void KAutoAi::DropTarget() {
    KNpc* me = Me();
    // Added to any wait already running; Pulse counts it down by one per call, and UpdateFight
    // does nothing meanwhile.
    wait += 18;
    if (me) me->m_AI.m_nTargetNpc = 0;
    if (!moveTarget.IsSet()) RandomStep();
}

void KAutoAi::StepAway(int npc) {
    // The pause applies even when no step follows because the target is gone, out of range or on
    // the same spot.
    wait += 18;
    KNpc* me = Me();
    const KNpc* n = NpcAt(npc);
    if (!me || !n || !WithinRange(*me, *n, rangeLimit)) return;
    int px, py, nx, ny;
    me->GetMapPos(&px, &py);
    n->GetMapPos(&nx, &ny);
    const double dx = double(px) - nx, dy = double(py) - ny;
    const double sum = std::fabs(dx) + std::fabs(dy);
    if (sum == 0) return;
    // Dividing by the sum of both offsets makes the two parts add up to 400: offsets 30 and -10
    // give a step of 300 and -100.
    me->MoveTo(px + static_cast<int>(dx * kStepAwayDistance / sum), py + static_cast<int>(dy * kStepAwayDistance / sum),
               0);
}

void KAutoAi::RandomStep() {
    KNpc* me = Me();
    if (!me) return;
    int b = 0, c = 0;
    for (int i = 0; i < 100; ++i) {
        const int r = static_cast<int>(g_Random(1000));
        // Picks a point on a circle of radius 200: r 200 gives b 120 and c 160, and the second
        // draw chooses the sign of c. If all 100 tries are blocked, the last step is used anyway.
        b = kRandomStepLength - r * 400 / 1000;
        c = static_cast<int>(std::sqrt(double(kRandomStepLength * kRandomStepLength - b * b)));
        if (g_Random(100) < 51) c = -c;
        if (!StepBlocked(*me, b, c)) break;
    }
    int x, y;
    me->GetMapPos(&x, &y);
    me->MoveTo(x + b, y + c, 0);
}

void KAutoAi::MoveAlongPoints() {
    KNpc* me = Me();
    if (!me) return;
    movePoint = std::clamp(movePoint, 0, 2);
    const int px = moveTarget.points[movePoint][0], py = moveTarget.points[movePoint][1];
    if (px == 0 || py == 0) {
        movePoint = std::max(movePoint - 1, 0);
        return;
    }
    int x, y;
    me->GetMapPos(&x, &y);
    if (g_SquareDistance(x, y, px, py) < kArrived) {
        g_AutoPath.Stop();
        // Recorded before movePoint advances, because CanAttack centres its area on the point just
        // reached.
        lastReachedPoint = movePoint;
        movePoint = movePoint >= 2 ? 0 : movePoint + 1;
        return;
    }
    g_StartAutoPathTo(px, py);
}

void KAutoAi::ReturnToAnchor() {
    KNpc* me = Me();
    if (!me) return;
    int x, y;
    me->GetMapPos(&x, &y);
    if (g_SquareDistance(x, y, anchorX, anchorY) < kArrived)
        g_AutoPath.Stop();
    else
        g_StartAutoPathTo(anchorX, anchorY);
}

// Looks for something to fight in a fixed order: the present target, the last attacker, then a
// search. Only when all of these fail does it walk back to the points or the anchor.
int KAutoAi::UpdateFight() {
    KNpc* me = Me();
    if (!me || !enabled || wait || !me->m_nFightMode || !autoFight) return 0;
    const int t = me->m_AI.m_nTargetNpc;
    if (t > 0 && !CheckTarget(t)) {
        const KNpc* target = NpcAt(t);
        // The target vanished or left the range, so the memory of failed targets is cleared too,
        // since the surroundings have changed.
        if (!target || !WithinRange(*me, *target, rangeLimit)) {
            ForgetGivenUp();
            DropTarget();
            return 1;
        }
        int x, y;
        target->GetMapPos(&x, &y);
        if (t == stuckTarget) {
            if (x != stuckX && y != stuckY) {
                ForgetGivenUp();
                return 0;
            }
            StepAway(t);
            return target->m_nKind == kind_normal ? 1 : 0;
        }
        // A target still at full life was not being worn down, so it is dropped at once instead of
        // being approached from another side.
        if (target->m_nDoing != 5 && target->m_nLife == target->m_nLifeMax) {
            DropTarget();
            return 1;
        }
        // First failure against a wounded target: its position is noted for the next failure.
        // Ordinary characters also make the player step back, while players, partners and bosses
        // stay the target.
        stuckTarget = t;
        stuckX = x;
        stuckY = y;
        if (target->m_nKind == kind_normal && !target->m_nBossMark) {
            StepAway(t);
            return 1;
        }
        return 0;
    }
    // If the target passed CheckTarget but not CanAttack, it is cleared below and a new one is
    // sought in the same call.
    if (t > 0 && CanAttack(t)) {
        UseFightSkill();
        return 0;
    }
    me->m_AI.m_nTargetNpc = 0;
    // A pending pick-up is finished before a new target is chosen.
    if (me->m_AI.m_nTargetObj) return 0;
    const int last = me->m_nLastAttacker;
    if (last > 0) {
        const KNpc* l = NpcAt(last);
        // Here the series filter is strict, unlike in FindTarget: an attacking player of another
        // series is not answered.
        const bool otherSeries = seriesFilter && l && l->m_nKind == kind_player && l->m_nSeries != preferredSeries;
        if (!otherSeries && CanAttack(last)) {
            me->m_AI.m_nTargetNpc = last;
            UseFightSkill();
            return 0;
        }
    }
    // Forgets an attacker that cannot be fought, so the next call does not try it again.
    me->m_nLastAttacker = 0;
    // With no run speed neither the search nor the walk back is tried.
    if (me->m_RunSpeed.total == 0) return 1;
    const int found = FindTarget();
    if (found && CanAttack(found)) {
        me->m_AI.m_nTargetNpc = found;
        UseFightSkill();
        return 0;
    }
    if (!stayNearAnchor) return 0;
    if (moveTarget.IsSet())
        MoveAlongPoints();
    else
        ReturnToAnchor();
    return 0;
}

// ---------------------------------------------------------------- team invitations

void KAutoAi::InviteNearby(int counter) {
    KNpc* me = Me();
    // Counts pulses: with the default of 360, every 360th pulse sends invitations. The test for an
    // interval above 0 must precede the remainder, which would otherwise divide by zero.
    if (!me || !me->m_nFightMode || !createTeam || inviteInterval <= 0 || counter % inviteInterval != 0) return;
    ITeamModule& team = *g_Modules.team;
    KUiTeamCreate record{};
    if (g_Player[1].m_nTeamId > 0) {
        // A member who does not lead the team sends nothing. Without a team the record stays all
        // zero and is sent that way.
        if (!team.IsLeader()) return;
        std::snprintf(record.szName, sizeof record.szName, "%.31s", g_Player[1].m_szAutoReply);
        record.nPickMode = team.PickMode();
        record.nExpMode = team.ExpMode();
    }
    for (int i = 1; i < MAX_NPC; ++i) {
        const KNpc* n = NpcAt(i);
        if (!n || n == me || n->m_nKind != kind_player || n->m_nRegion < 0 || IsDyingOrDead(*n)) continue;
        if (n->m_nTeamMember || !WithinRange(*me, *n, rangeLimit)) continue;
        // A character of camp 0 invites only others of camp 0.
        if (n->m_nCamp != 0 && me->m_nCamp == 0) continue;
        team.Invite(n->m_dwPlayerId, n->m_szName, &record);
    }
}

// ---------------------------------------------------------------- the player's step

void KAutoAi::PlayerTick() {
    const uint32_t tick = Tick();
    // Aura, queued skills and revival depend on the pet's skill switch; repairs and the route do
    // not. None of them looks at the wait that Pulse counts down.
    if (PetSkillsOn()) {
        KeepAura(tick);
        CastQueuedSkill(tick);
        CheckRevive(tick);
    }
    RepairEquipment(tick);
    WalkRoute(tick);
}

void KAutoAi::KeepAura(uint32_t tick) {
    KNpc* me = Me();
    const int faction = FactionKind();
    // The faction indexes the four entries of auraSkills, so values outside 0 to 3 must stop here.
    if (!me || !me->m_nFightMode || faction < 0 || faction > 3 || tick % 18 != 0) return;
    const int aura = auraSkills[faction];
    if (aura >= 1 && g_NpcSkillList(me->m_nIndex).GetLevel(aura) > 0 && me->m_nAuraSkill != aura)
        me->SetAuraSkill(aura);
}

void KAutoAi::CastQueuedSkill(uint32_t tick) {
    KNpc* me = Me();
    if (!me || !me->m_nFightMode || suspended) {
        // Emptied rather than kept, so skills queued in a fight are not cast when a later one
        // begins.
        skillQueue.clear();
        return;
    }
    // While the combo runs the queue is held, not cleared, and is worked off afterwards, the
    // newest skill first.
    if (enabled && IsComboActive()) return;
    if (tick % 18 != 0 || skillQueue.empty()) return;
    ntf::ShortcutSkillUse(skillQueue.back(), me->m_AI.m_nTargetNpc);
    skillQueue.pop_back();
}

void KAutoAi::CheckRevive(uint32_t tick) {
    KNpc* me = Me();
    if (!me || !enabled || !me->m_nFightMode || !autoRevive || tick % 36 != 0) return;
    if (IsDyingOrDead(*me)) ntf::Revive2(0, 0);
}

void KAutoAi::RepairEquipment(uint32_t tick) {
    KNpc* me = Me();
    if (!me || !me->m_nFightMode || !g_PartnerCtrl().RepairFlag() || tick % 90 != 0) return;
    for (int part = 0; part < itempart_num; ++part) {
        const int item = g_PlayerItems.GetItemAtXY(room_equip, part, 0);
        if (item <= 0 || item >= MAX_ITEM_COUNT) continue;
        const KItem& it = g_Item[item];
        // Uses a fixed limit of 5, apart from the portalDurability option. All worn parts at or
        // below it are requested in the same round.
        if (!it.NeedsRepair() || it.m_Durability > 5) continue;
        g_PlayerItems.RequestRepair(item, 1);
        char line[300];
        std::snprintf(line, sizeof line, "S\xF6" "a trang b\xDE <c=green>%s <c>", it.m_Name);
        ShowLine(line);
    }
}

void KAutoAi::WalkRoute(uint32_t tick) {
    if (!autoPathOn) return;
    // The route ends itself: the call after the last entry was taken finds the map empty and
    // switches the walk off.
    if (route.empty()) {
        autoPathOn = 0;
        return;
    }
    if (g_AutoPath.IsActive() || tick % 18 != 0) return;
    const auto it = route.find(SubWorld[0].m_SubWorldID);
    // No entry for this map: the route stays on and waits until a map with an entry is reached.
    if (it == route.end()) return;
    // Copied because erasing destroys the entry, and erased before the walk starts so that each
    // leg is begun once.
    const KAutoRouteEntry entry = it->second;
    route.erase(it);
    g_StartAutoPathTo(entry.x, entry.y);
}
