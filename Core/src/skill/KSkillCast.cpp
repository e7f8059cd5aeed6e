/*
 * Turns a cast request into missiles, movement, states or further casts. A cast by a character or
 * from a missile fills a KSkillCastParam, enters through g_DispatchSkillCast and is sorted by
 * skill type. Missile forms lay out units, each a missile or a child skill, and start skills are
 * dispatched the same way. Nested casts share one depth limit and one unit count, which restarts
 * with each outermost cast. Init has to run before any geometry is set, because it resets the
 * whole parameter block.
 */
#include "skill/KSkillCast.h"

#include <algorithm>
#include <cmath>

#include "core/WorldRegistrations.h"
#include "core/WorldReset.h"
#include "core/modules/IMissileModule.h"
#include "npc/Npc.h"
#include "skill/KFightSkill.h"
#include "skill/KFightSkillManager.h"
#include "skill/KNpcSkillList.h"

namespace {

// Id of the last type 7 skill the client player cast; 0 after a world reset.
int g_LastScriptSkill = 0;
// The cast in progress: nesting depth and units laid out.
int g_Depth = 0;
int g_Units = 0;

int Frame() { return int(g_NpcLink().GetFrame()); }

// Clearing the low five bits compares 32-unit squares: 40 and 63 both give 32, while 64 starts the
// next cell.
bool SameCell(int x1, int y1, int x2, int y2) { return (x1 & ~31) == (x2 & ~31) && (y1 & ~31) == (y2 & ~31); }

// The remainder keeps the sign of d in C++, so -5 stays -5 and needs the added 64 to become 59.
int Wrap(int d) {
    d %= 64;
    return d < 0 ? d + 64 : d;
}

// Direction steps are scaled by 1024, hence the shift: a distance of 100 with a step of 512 gives
// 50.
int32_t Off(int64_t r, int step) { return g_SaturateInt((r * step) >> 10); }

// A character usable as a target: in use and in the launcher's sub-world.
bool IsTarget(int launcher, int index) {
    if (!g_IsNpcIndex(index)) return false;
    const KNpc& t = g_Npc[index];
    return t.m_nIndex == index && t.m_nSubWorld == g_Npc[launcher].m_nSubWorld;
}

int CreateMissile(const KSkillCastParam& c, int vx, int vy) {
    return g_Modules.missiles->CreateForCast(c, vx, vy);
}

int DispatchNested(KSkillCastParam& c, int option);

// One unit of a form: a missile for a missile skill, else the child skill.
int CastUnit(const KSkillCastParam& c, int vx, int vy) {
    // The count covers the whole outermost cast, nested children included, so a child skill that
    // lays out many units uses up the same allowance as its parent.
    if (g_Units >= CAST_MAX_UNITS) return 0;
    ++g_Units;
    const KFightSkill& s = *c.skill;
    if (s.IsMissileSkill()) {
        const int i = CreateMissile(c, vx, vy);
        return i < 0 ? -2 : i;
    }
    const int child = s.GetChildSkillId(), level = s.GetChildSkillLevel();
    if (child <= 0 || level <= 0 || !g_NpcSkillList(c.launcher).GetSkill(child, level)) return 0;
    KSkillCastParam next;
    next.Init(child, c.launcher, level, 0);
    // The child starts from this unit's point, direction and delay, not from those of the whole
    // form.
    next.CopyGeometry(c);
    return DispatchNested(next, 0);
}

int CastUnitAt(const KSkillCastParam& base, int index, int x, int y, int dir) {
    KSkillCastParam unit = base;
    unit.launchX = x;
    unit.launchY = y;
    unit.direction = dir;
    // The base delay is added so that units of a nested skill wait for their parent's delay as
    // well as their own.
    unit.delay = g_SaturateInt(int64_t(base.skill->GetLaunchDelay(index, base.launcher)) + base.delay);
    return CastUnit(unit, g_DirStepX(dir), g_DirStepY(dir));
}

// Casts the skill's start skill at the event level with the same geometry, passing the casting
// skill's id as parent value. Does nothing when either the start skill or the level is not
// positive.
void CastStartEvent(const KSkillCastParam& c) {
    const KFightSkill& s = *c.skill;
    const int start = s.GetStartSkillId(), level = s.GetEventSkillLevel();
    if (start <= 0 || level <= 0) return;
    KNpc& launcher = g_Npc[c.launcher];
    if (s.GetSkillForm() == 11 || s.GetSkillForm() == 14) {
        // The old rush state goes before the new id is stored and cast; in the other order, a
        // start skill equal to the old one would lose the state it had just set.
        if (launcher.m_nRushState > 0) g_NpcSkillList(c.launcher).RemoveState(launcher.m_nRushState);
        launcher.m_nRushState = start;
    }
    KSkillCastParam next;
    next.Init(start, c.launcher, level, c.skillId);
    next.CopyGeometry(c);
    DispatchNested(next, 0);
}

// Picks the launch point from the start position, lays out n units in the pattern of the form,
// then casts the start skill. Works on a copy, so the caller's launch point and direction stay
// unchanged. A form without a case lays out nothing but still casts the start skill.
int CastMissileSkill(const KSkillCastParam& in) {
    KSkillCastParam c = in;
    const KFightSkill& s = *c.skill;
    KNpc& launcher = g_Npc[c.launcher];
    switch (s.GetStartPosition()) {
        case 1:
            break;
        case 2:
            c.GetTargetPoint(0, &c.launchX, &c.launchY);
            break;
        case 3:
            launcher.GetMapPos(&c.launchX, &c.launchY);
            c.direction = c.GetDirection();
            break;
        default:
            return 0;
    }
    const int form = s.GetSkillForm();
    // Forms 0 to 3 and 5 to 7 need the launcher to be in a sub-world.
    if (form <= 7 && form != 4 && launcher.m_nSubWorld < 0) return 0;
    const int n = std::min(g_GetMissileCount(c), CAST_MAX_FORM_UNITS);
    const int64_t p1 = s.GetParam1(), p2 = s.GetParam2();
    const int d = c.direction, x0 = c.launchX, y0 = c.launchY;
    int result = 1;
    switch (form) {
        case 0: {
            // A quarter turn from d, kept within 0..63: d = 50 gives 2. The units stand on this
            // line across the cast direction.
            const int e = d + 16 > 63 ? d - 48 : d + 16;
            // The shift by 11 instead of 10 halves the total width and centres the row: three
            // units with p1 = 64 and a full step of 1024 stand at -64, 0 and 64.
            const int64_t sx = x0 - ((p1 * g_DirStepX(e) * (n - 1)) >> 11);
            const int64_t sy = y0 - ((p1 * g_DirStepY(e) * (n - 1)) >> 11);
            for (int i = 0; i < n; ++i)
                CastUnitAt(c, i, g_SaturateInt(sx + ((i * p1 * g_DirStepX(e)) >> 10)),
                           g_SaturateInt(sy + ((i * p1 * g_DirStepY(e)) >> 10)), d);
            break;
        }
        case 1:
            // Counts from 1 so that the first unit is one step ahead of the launch point, while
            // the delay index still starts at 0.
            for (int i = 1; i <= n; ++i)
                CastUnitAt(c, i - 1, g_SaturateInt(x0 + ((i * p1 * g_DirStepX(d)) >> 10)),
                           g_SaturateInt(y0 + ((i * p1 * g_DirStepY(d)) >> 10)), d);
            break;
        case 2:
            for (int i = 0; i < n; ++i) {
                // Spreads the directions evenly around d, p1 apart: n = 3 and p1 = 4 give -4, 0
                // and +4.
                const int e = Wrap(int(d + (p1 * (1 - n) + 2 * p1 * i) / 2 % 64));
                const int64_t x = x0 + Off(p2, g_DirStepX(e)), y = y0 + Off(p2, g_DirStepY(e));
                if (x < 0 || y < 0) continue;
                CastUnitAt(c, i, int(x), int(y), e);
            }
            break;
        case 3:
            for (int i = 0; i < n; ++i) {
                // Divides the full circle of 64 directions by n, so eight units are 8 apart; p2 is
                // the radius of the ring.
                const int e = Wrap(i * 64 / n + d);
                CastUnitAt(c, i, g_SaturateInt(x0 + Off(p2, g_DirStepX(e))), g_SaturateInt(y0 + Off(p2, g_DirStepY(e))), e);
            }
            break;
        case 5:
        case 6:
        case 7: {
            // Here n is the side of a square, not the number of units: 3 with p1 = 1 lays out 9.
            const int side = std::min(n, CAST_MAX_GRID_SIDE);
            // A step of at least 1 keeps the loops below from running forever.
            const int64_t step = p1 > 0 ? p1 : 1;
            // Side 3 with step 2 gives lo = -2 and hi = 2, thus cells -2, 0 and 2 on each axis.
            const int64_t lo = (-step * (side - 1) - 1) / 2, hi = (step * side - 1) / 2;
            int i = 0;
            for (int64_t b = lo; b <= hi; b += step)
                for (int64_t a = lo; a <= hi; a += step)
                    CastUnitAt(c, i++, g_SaturateInt(x0 + a * NPC_CELL_WIDTH), g_SaturateInt(y0 + b * NPC_CELL_HEIGHT), d);
            break;
        }
        case 19: {
            int tx, ty;
            c.GetTargetPoint(1, &tx, &ty);
            int vx = g_DirStepX(d), vy = g_DirStepY(d);
            // Aims exactly at the centre of the target cell instead of along one of 64 directions:
            // an offset of 300, 400 gives 614, 819. Different cells also guarantee a distance
            // above zero for the division.
            if (s.IsMissileSkill() && !SameCell(x0, y0, tx, ty)) {
                const float dx = float(int64_t(tx) - x0), dy = float(int64_t(ty) - y0);
                const float dist = std::sqrt(dx * dx + dy * dy);
                vx = int(dx * 1024.0f / dist + 0.5f);
                vy = int(dy * 1024.0f / dist + 0.5f);
            }
            // All units leave from the same point with the same velocity; what separates them is
            // the launch delay of their index.
            for (int i = 0; i < n; ++i) {
                KSkillCastParam unit = c;
                unit.delay = g_SaturateInt(int64_t(s.GetLaunchDelay(i, c.launcher)) + c.delay);
                CastUnit(unit, vx, vy);
            }
            result = n;
            break;
        }
        default:
            break;
    }
    CastStartEvent(c);
    return result;
}

// Moves the launcher according to the form. The destination comes from the launcher's m_nDestX and
// m_nDestY, not from the target in c, so these must be set before the cast; m_nDestX = -1 means
// m_nDestY is a character index. The start skill and the cool-down follow only if the move
// succeeded.
int CastMoveSkill(KSkillCastParam& c) {
    KNpc& npc = g_Npc[c.launcher];
    const KFightSkill& s = *c.skill;
    int ox, oy;
    npc.GetMapPos(&ox, &oy);
    auto targetPoint = [&](int* x, int* y) {
        if (npc.m_nDestX == -1 && g_IsNpcIndex(npc.m_nDestY)) {
            g_Npc[npc.m_nDestY].GetMapPos(x, y);
        } else {
            *x = npc.m_nDestX;
            *y = npc.m_nDestY;
        }
    };
    const bool npcTarget = npc.m_nDestX == -1 && npc.m_nDestY > 0;
    int result = 1;
    switch (s.GetSkillForm()) {
        case 8:
            npc.DoSpecialMagic();
            break;
        case 9: {
            int x, y;
            targetPoint(&x, &y);
            const int64_t r = s.GetAttackRadius();
            const int dir = g_GetDirIndex(ox, oy, x, y);
            if (dir >= 0) {
                npc.SetDirection(dir);
                // Compares squares to avoid a root; a target beyond the attack radius is replaced
                // by the point at that radius in its direction.
                if (r * r < g_SquareDistance(ox, oy, x, y)) {
                    x = g_SaturateInt(ox + Off(r, g_DirStepX(dir)));
                    y = g_SaturateInt(oy + Off(r, g_DirStepY(dir)));
                }
            }
            npc.m_nDestX = x;
            npc.m_nDestY = y;
            if (!npc.DoJumpTo(x, y, int(r))) {
                // When the jump is refused the character runs there instead, and result 0 leaves
                // out the start skill and the cool-down.
                npc.RunTo(x, y, 0);
                result = 0;
            }
            break;
        }
        case 10: {
            int x = npc.m_nDestX, y = npc.m_nDestY;
            if (npcTarget && g_IsNpcIndex(npc.m_nDestY)) {
                g_Npc[npc.m_nDestY].GetMapPos(&x, &y);
                x = g_SaturateInt(int64_t(x) + 1);
                // Overwrites the character index with a map point, so the target check after the
                // switch no longer applies.
                npc.m_nDestX = x;
                npc.m_nDestY = y;
            }
            if (!npc.DoJumpTo(x, y, 1000)) {
                npc.RunTo(x, y, 0);
                result = 0;
            }
            break;
        }
        case 11:
            if (s.GetParam2() == 1) {
                int x, y;
                targetPoint(&x, &y);
                int e = g_GetDirIndex(ox, oy, x, y);
                if (e < 0) e = 0;
                const int64_t speed = int64_t(s.GetParam1()) + npc.m_RunSpeed.total;
                // Rush length is the launch delay times the speed: a delay of 10 with p1 = 20 and
                // a run speed of 12 gives 320 units.
                const int64_t length = int64_t(s.GetLaunchDelay(0, c.launcher)) * speed;
                x = g_SaturateInt(ox + Off(length, g_DirStepX(e)));
                y = g_SaturateInt(oy + Off(length, g_DirStepY(e)));
                int distance = g_SaturateInt(length);
                // May change the end point and the distance; without a reachable point the cast
                // ends before the rush, start skill or cool-down.
                if (!npc.GetReachablePoint(&x, &y, &distance, int(std::min<int64_t>(speed, 31)), 0)) return 0;
                npc.m_nDestX = x;
                npc.m_nDestY = y;
            }
            result = npc.DoRush(npc.m_nDestX, npc.m_nDestY);
            break;
        case 12:
            npc.m_nChildCounter = 0;
            // The target is looked up before GetMapPos writes into the same two fields, which then
            // hold its position instead of its index.
            if (npcTarget && g_IsNpcIndex(npc.m_nDestY)) g_Npc[npc.m_nDestY].GetMapPos(&npc.m_nDestX, &npc.m_nDestY);
            npc.DoChildSkillCast();
            break;
        case 15:
            if (npcTarget && g_IsNpcIndex(npc.m_nDestY)) g_Npc[npc.m_nDestY].GetMapPos(&npc.m_nDestX, &npc.m_nDestY);
            result = npc.DoFlash();
            break;
        default:
            npc.EndSkill();
            return 0;
    }
    // Matters for forms that leave a character index in the destination: a target no longer in use
    // or in another sub-world makes the cast fail, although the action has already been started.
    if (result != 0 && npc.m_nDestX == -1 && !IsTarget(c.launcher, npc.m_nDestY)) result = 0;
    if (result == 0) return 0;
    CastStartEvent(c);
    g_NpcSkillList(c.launcher).SetNextCastTime(c.skillId, Frame(), s.GetCastTime(npc.m_nRideLook));
    return result;
}

int Dispatch(KSkillCastParam& c, int option) {
    if (!c.skill || !g_IsNpcIndex(c.launcher)) return 0;
    const KFightSkill& s = *c.skill;
    switch (s.GetSkillType()) {
        case 0:
        case 15:
            return CastMissileSkill(c);
        case 1:
            return CastMoveSkill(c);
        case 2: {
            KSkillCastParam copy = c;
            // A skill cast at a point but meant for its user is redirected to the launcher; a
            // character target is kept.
            if (copy.targetX != -1 && s.GetTargetSelf()) {
                copy.targetX = -1;
                copy.targetY = c.launcher;
            }
            CastStartEvent(copy);
            return 1;
        }
        case 3: {
            const KMagicAttribList& list = s.GetOtherAttribs();
            if (list.empty()) return 0;
            (void)option;  // the state's option has no meaning for the client's states
            g_NpcSkillList(c.launcher).AddPassiveState(c.skillId, c.level, list);
            return 1;
        }
        case 4: {
            if (s.GetChildSkillId() <= 0) return 0;
            // The start skill goes first here, unlike in the missile forms, and is cast even if
            // the missile then cannot be created.
            CastStartEvent(c);
            KSkillCastParam copy = c;
            // The missile is created on the target point and made to hit immediately, so it has no
            // flight. It bypasses CastUnit and is not counted as a unit.
            c.GetTargetPoint(0, &copy.launchX, &copy.launchY);
            const int missile = CreateMissile(copy, g_DirStepX(copy.direction), g_DirStepY(copy.direction));
            if (missile < 0) return 0;
            g_Modules.missiles->HitAtOnce(missile);
            return 1;
        }
        case 7:
            if (!g_Npc[c.launcher].IsClientPlayer() || g_Npc[c.launcher].GetPlayerIndex() != 1) return 0;
            g_LastScriptSkill = c.skillId;
            return 1;
        default:
            return 0;
    }
}

int DispatchNested(KSkillCastParam& c, int option) {
    // Ends chains in which a skill reaches itself again through its child or start skill.
    if (g_Depth >= CAST_MAX_DEPTH) return 0;
    ++g_Depth;
    const int r = Dispatch(c, option);
    --g_Depth;
    return r;
}

}  // namespace

void KSkillCastParam::Init(int id, int launcherIndex, int lv, int parent) {
    *this = KSkillCastParam{};
    skillId = id;
    launcher = launcherIndex;
    parentValue = parent;
    KNpcSkillList& list = g_NpcSkillList(launcherIndex);
    // A level of 0 or less stands for the launcher's current level. The skill may still be null
    // afterwards, so callers check it.
    level = lv <= 0 ? list.GetCurrentLevel(id) : lv;
    skill = g_GetFightSkill(id, level);
}

void KSkillCastParam::CopyFrom(const KSkillCastParam& o) {
    Init(o.skillId, o.launcher, o.level, o.parentValue);
    CopyGeometry(o);
}

// Copies where, in which direction and when to cast, but not who casts which skill at what level.
void KSkillCastParam::CopyGeometry(const KSkillCastParam& o) {
    parentMissile = o.parentMissile;
    targetX = o.targetX;
    targetY = o.targetY;
    launchX = o.launchX;
    launchY = o.launchY;
    direction = o.direction;
    followNpc = o.followNpc;
    delay = o.delay;
}

void KSkillCastParam::GetTargetPoint(int snap, int* x, int* y) const {
    int tx = targetX, ty = targetY;
    if (targetX == -1) {
        tx = ty = 0;
        // An invalid character index leaves the point at 0, 0.
        if (g_IsNpcIndex(targetY)) g_Npc[targetY].GetMapPos(&tx, &ty);
    }
    if (snap) {
        // Moves to the middle of the 32-unit cell: 100 becomes 96 + 16 = 112.
        tx = (tx & ~31) | 16;
        ty = (ty & ~31) | 16;
    }
    *x = tx;
    *y = ty;
}

// Keeps the present direction when launch point and target share a cell or no direction can be
// found, so direction needs a usable value beforehand.
int KSkillCastParam::GetDirection() const {
    int tx, ty;
    GetTargetPoint(1, &tx, &ty);
    if (SameCell(launchX, launchY, tx, ty)) return direction;
    const int d = g_GetDirIndex(launchX, launchY, tx, ty);
    return d < 0 ? direction : d;
}

int g_GetMissileCount(const KSkillCastParam& c) {
    if (!c.skill) return 0;
    const int n = c.skill->GetChildSkillNum(c.launcher);
    return n < 0 ? 0 : n;
}

int g_DispatchSkillCast(KSkillCastParam& c, int option) {
    const bool outermost = g_Depth == 0;
    // A cast requested while another is still running keeps the running count.
    if (outermost) g_Units = 0;
    return DispatchNested(c, option);
}

int g_NpcCastSkill(int launcher, int skillId, int targetX, int targetY, int level, int parentValue, int option) {
    // For a point, targetX is at least 0; -1 makes targetY a character index. Either way targetY
    // must be at least 1.
    if (!g_IsNpcIndex(launcher) || targetX < -1 || targetY < 1) return 0;
    KSkillCastParam c;
    c.Init(skillId, launcher, level, parentValue);
    if (!c.skill) return 0;
    c.targetX = targetX;
    c.targetY = targetY;
    if (targetX == -1) {
        if (!IsTarget(launcher, targetY)) return 0;
        c.followNpc = targetY;
    }
    KNpc& npc = g_Npc[launcher];
    npc.GetMapPos(&c.launchX, &c.launchY);
    // The facing direction is set first as the fallback for GetDirection.
    c.direction = npc.m_nDir;
    c.direction = c.GetDirection();
    c.delay = 0;
    return g_DispatchSkillCast(c, option);
}

int g_CastSkillFromMissile(int launcher, int skillId, int level, int missile) {
    if (!g_IsNpcIndex(launcher) || !g_GetFightSkill(skillId, level)) return 0;
    int x = 0, y = 0, dir = 0;
    if (!g_Modules.missiles->GetCastPlace(missile, &x, &y, &dir)) return 0;
    KSkillCastParam c;
    c.Init(skillId, launcher, level, 0);
    if (!c.skill) return 0;
    c.parentMissile = missile;
    // Launch point and target are both the missile's place, so start positions 1 and 2 give the
    // same point, and position 3 casts from the launcher towards it.
    c.launchX = c.targetX = x;
    c.launchY = c.targetY = y;
    c.direction = Wrap(dir);
    return g_DispatchSkillCast(c, 0);
}

int g_CastSkillListFromMissile(int launcher, int skillId, int level, int missile) {
    const KFightSkill* s = g_GetFightSkill(skillId, level);
    if (!s || !g_IsNpcIndex(launcher)) return 0;
    const KNpcSkillList& list = g_NpcSkillList(launcher);
    for (const KSkillAppend& a : s->GetAppendSkills()) {
        // An appended skill is no stronger than the launcher's own current level: 10 listed and 4
        // held casts at 4, and 0 skips it.
        const int capped = std::min(a.nLevel, list.GetCurrentLevel(a.nSkillId));
        if (capped <= 0 || !g_GetFightSkill(a.nSkillId, capped)) continue;
        g_CastSkillFromMissile(launcher, a.nSkillId, capped, missile);
    }
    return 1;
}

int g_GetLastScriptSkill() { return g_LastScriptSkill; }

void RegisterSkillCast() {
    // The depth and unit counters need no reset: depth falls back to 0 when a cast ends, and units
    // restart with the next one.
    RegisterWorldReset("skill casting", [] { g_LastScriptSkill = 0; });
}
