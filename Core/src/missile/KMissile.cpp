/*
 * Flies missiles from launch to removal. Activate runs one frame: at the start frame Prepare
 * settles the place, then FlyStep calls Move, which tests the barrier and the characters nearby
 * before MoveBy shifts the region, cell and offset. Hits are counted by DamageArea and remembered
 * in a ring that CanHit reads. A flight ends in Vanish, which may cast a further skill; the
 * missile then stays until its effects have run out, and its removal, like a change of region, is
 * posted to the sub-world as a message.
 */
#include "missile/KMissile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/modules/INpcModule.h"
#include "engine/KRandom.h"
#include "map/KMapCoords.h"
#include "map/KSubWorld.h"
#include "npc/Npc.h"
#include "scene/KScenePlaceC.h"
#include "skill/KFightSkill.h"
#include "skill/KFightSkillManager.h"
#include "skill/KNpcSkillList.h"
#include "skill/KSkillCast.h"
#include "world/KWorldMsg.h"

// Made in the state the manager's start gives it: every entry free (-1).
KLazyTable<KMissile, MAX_MISSILE> g_Missile([](KMissile* missiles) {
    // Entry 0 is left alone: index 0 stands for no missile and g_GetMissile refuses it.
    for (int i = 1; i < MAX_MISSILE; ++i) missiles[i].m_nIndex = -1;
});

KMissile* g_GetMissile(int index) {
    if (index < 1 || index >= MAX_MISSILE) return nullptr;
    KMissile& m = g_Missile[index];
    return m.m_nIndex == index ? &m : nullptr;
}

namespace {

KSubWorld* World(int s) { return s >= 0 && s < MaxSubWorldCount ? &SubWorld[s] : nullptr; }

// Directions run 0..63 and % keeps the sign in C++, so -1 must become 63.
int Wrap64(int d) {
    d %= 64;
    return d < 0 ? d + 64 : d;
}

int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

uint32_t KMissile::Now() const {
    const KSubWorld* w = World(m_nSubWorld);
    return w ? w->m_dwCurrentTime : 0;
}

void KMissile::Reset() {
    // Needs m_nIndex, so it comes before the index is set to -1.
    if (m_pSceneNode) g_ScenePlace.RemoveObject(MISSILE_SCENE_KIND, m_nIndex, &m_pSceneNode);
    m_pSceneNode = nullptr;
    m_Res.Clear();
    m_Res.m_bVanishing = false;
    m_Res.m_bDrawNamed = false;
    m_nIndex = -1;
    m_nState = MSTATE_CREATED;
    m_nRegion = -1;
    m_nFollowNpc = 0;
    m_dwFollowId = 0;
    m_bRemovePosted = false;
}

// An index may be reused, so the character's id must match as well as its index and sub-world.
bool KMissile::NpcValid(int npc, uint32_t id) const {
    if (npc < 1 || npc >= MAX_NPC) return false;
    const KNpc& n = g_Npc[npc];
    return n.m_nIndex == npc && n.m_dwID == id && n.m_nSubWorld == m_nSubWorld;
}

bool KMissile::IsLauncherGone() const {
    if (m_nLauncher < 1 || m_nLauncher >= MAX_NPC) return true;
    const KNpc& n = g_Npc[m_nLauncher];
    return n.m_dwID != m_dwLauncherId || n.m_nSubWorld != m_nLauncherSubWorld;
}

bool KMissile::LauncherHasSkill() const {
    if (m_nLauncher < 1 || m_nLauncher >= MAX_NPC) return false;
    return g_NpcSkillList(m_nLauncher).GetCurrentLevel(m_nSkillId) > 0;
}

bool KMissile::LauncherStill() const {
    if (m_nLauncher < 1 || m_nLauncher >= MAX_NPC) return false;
    int x = 0, y = 0;
    g_Npc[m_nLauncher].GetMapPos(&x, &y);
    return x == m_nLauncherX && y == m_nLauncherY;
}

void KMissile::GetMapPos(int* x, int* y) const {
    const KSubWorld* w = World(m_nSubWorld);
    if (!w) {
        *x = *y = 0;
        return;
    }
    w->RegionToMap(m_nRegion, m_nCellX, m_nCellY, m_nOffX, m_nOffY, x, y);
}

// Posts the change and no more: the region lists are altered when the message is handled, while
// m_nRegion is already the new slot.
void KMissile::ReportRegion(int before) {
    if (before == m_nRegion) return;
    if (KSubWorld* w = World(m_nSubWorld)) w->PostMessage(WM_MISSILE_CHANGE_REGION, before, m_nRegion, m_nIndex);
}

bool KMissile::SetPlace(int x, int y) {
    KSubWorld* w = World(m_nSubWorld);
    if (!w) return false;
    int slot = -1, cx = 0, cy = 0, fx = 0, fy = 0;
    w->MapToRegion(x, y, &slot, &cx, &cy, &fx, &fy);
    if (slot < 0) return false;
    const int before = m_nRegion;
    m_nRegion = slot;
    m_nCellX = cx;
    m_nCellY = cy;
    m_nOffX = fx;
    m_nOffY = fy;
    ReportRegion(before);
    return true;
}

void KMissile::PlayAtSelf(int anim) {
    int x = 0, y = 0;
    GetMapPos(&x, &y);
    PlayEffect(anim, x, y, m_nHeightUnits, 0);
}

// Loads the template's values and zeroes the run-time state; an unknown id answers 0 and changes
// nothing. The event flags and the hit count are cleared too, so a caller must set them after this
// call.
int KMissile::InitFromTemplate(int id) {
    const KMissileTemplate* t = g_MissileManager.Template(id);
    if (!t) return 0;
    m_nMoveKind = t->nMoveKind;
    m_nHeight = t->nHeight;
    m_nHeightUnits = t->nHeight >> 10;
    m_nSpeed = t->nSpeed;
    m_nZSpeed = t->nZSpeed;
    m_nZAcc = t->nZAcc;
    m_nLifeTime = t->nLifeTime;
    m_nCollidRange = t->nCollidRange;
    m_nDmgRange = t->nDmgRange;
    m_nDmgInterval = t->nDmgInterval;
    m_nColVanish = t->nColVanish;
    m_nAutoExplode = t->nAutoExplode;
    std::copy(std::begin(t->nParam), std::end(t->nParam), m_nParam);
    m_bCollideEvent = m_bVanishEvent = m_bFlyEvent = 0;
    m_nFlyEventTime = 0;
    m_nCanRepeat = t->nCanRepeat;
    m_nMultiShow = t->nMultiShow;
    m_nColFollow = t->nColFollow;
    m_nRed = t->nRed;
    m_nGreen = t->nGreen;
    m_nBlue = t->nBlue;
    m_nLightRadius = t->nLightRadius;
    m_nHitCount = m_nHitBudget = 0;
    m_nAge = 0;
    m_nAccX = m_nAccY = 0;
    m_nAimX = m_nAimY = 0;
    m_bTurned = 0;
    m_nFollowNpc = 0;
    m_dwFollowId = 0;
    m_nAngle = 0;
    m_uNextDamage = 0;
    const int set = t->nMultiShow && g_Random(2) == 1 ? 1 : 0;
    std::copy(std::begin(t->anims[set]), std::end(t->anims[set]), m_Res.m_Anim);
    m_Res.m_nLoopPlay = t->nLoopPlay;
    m_Res.m_nSubLoop = t->nSubLoop;
    m_Res.m_nSubStart = t->nSubStart;
    m_Res.m_nSubStop = t->nSubStop;
    return 1;
}

void KMissile::Start() {
    m_nState = MSTATE_CREATED;
    PlayAtSelf(MANIM_START);
}

void KMissile::PostRemove() {
    if (m_bRemovePosted) return;
    KSubWorld* w = World(m_nSubWorld);
    if (!w) return;
    m_bRemovePosted = true;
    w->PostMessage(WM_MISSILE_REMOVE, m_nIndex, 0, 0);
}

int KMissile::Activate() {
    const uint32_t now = Now();
    auto& fx = m_Res.m_Effects;
    fx.erase(std::remove_if(fx.begin(), fx.end(), [now](const KSkillSpecialNode& n) { return n.uEnd <= now; }),
             fx.end());
    // Vanishing missiles wait for their last effect. The test stands before the early returns, so
    // it still runs for a missile without a region or launcher.
    if (m_Res.m_bVanishing && fx.empty()) PostRemove();
    if (m_nIndex < 1 || m_nRegion < 0) {
        std::printf("[ERROR MISSILE] MissileId[%d] RegionId[%d]\n", m_nIndex, m_nRegion);
        return 0;
    }
    if (m_nLauncher <= 0) {
        std::printf("[ERROR MISSILE] Launcher < 0\n");
        return 0;
    }
    if (IsLauncherGone()) {
        // Event 0: without its launcher the missile casts no vanish skill.
        Vanish(0);
        return 0;
    }
    // A lost target does not end the flight; the missile just stops following.
    if (m_nFollowNpc && !NpcValid(m_nFollowNpc, m_dwFollowId)) m_nFollowNpc = 0;
    // Tested before the start frame, so a missile whose start frame is not below its life time
    // ends without flying.
    if (m_nAge >= m_nLifeTime && m_nState != MSTATE_VANISHING) OnLifeEnd();
    if (m_nAge == m_nStartFrame && m_nState != MSTATE_VANISHING) {
        if (Prepare()) {
            int x = 0, y = 0;
            GetMapPos(&x, &y);
            m_Res.PlaySound(MANIM_FLY, x, y);
            m_nState = MSTATE_FLYING;
        } else {
            Vanish(1);
        }
    }
    if (m_nState == MSTATE_FLYING) {
        FlyStep();
        // With a start frame of 5 and an interval of 10 the event comes at ages 5, 15, 25. The
        // state is tested again because FlyStep may have ended the flight.
        const int f = m_nFlyEventTime;
        if (m_nState == MSTATE_FLYING && m_bFlyEvent && f > 0 && (m_nAge - m_nStartFrame) % f == 0 &&
            LauncherHasSkill())
            OnFlyEvent();
    }
    if (m_nIndex > 0 && m_nRegion >= 0) {
        int x = 0, y = 0;
        GetMapPos(&x, &y);
        const uint32_t pass = m_nLightRadius > 0 && m_nState != MSTATE_CREATED ? 10u : 2u;
        g_ScenePlace.UpdateObject(MISSILE_SCENE_KIND, m_nIndex, x, y, this, &m_pSceneNode, pass);
    }
    ++m_nAge;
    return 1;
}

int KMissile::Prepare() {
    // Half-way through the flight: start frame 10 and life time 50 give 30.
    if (m_nMoveKind == 100) m_nTurnFrame = m_nStartFrame + (m_nLifeTime - m_nStartFrame) / 2;
    if (m_nMoveKind == 3 && m_nParam[1] == 0 && m_nLauncher > 0 && m_nLauncher < MAX_NPC) {
        int lx = 0, ly = 0;
        g_Npc[m_nLauncher].GetMapPos(&lx, &ly);
        // Aims for a point as far north of the launcher as the radius Move uses for this kind:
        // speed 30 means 80 units up, but not past 0.
        const int y = std::max(Clamp32(int64_t{ly} - m_nSpeed - 50), 0);
        KSubWorld* w = World(m_nSubWorld);
        int slot = -1;
        if (w) w->MapToRegion(lx, y, &slot, nullptr, nullptr, nullptr, nullptr);
        if (slot > 0) SetPlace(lx, y);
    }
    if (m_nStopWhenMove && !LauncherStill()) return 0;
    if (m_nHeelAtParent) {
        int ax = 0, ay = 0;
        if (m_nParent > 0) {
            const KMissile* p = g_GetMissile(m_nParent);
            if (!p || p->m_dwLauncherId != m_dwLauncherId) return 0;
            p->GetMapPos(&ax, &ay);
        } else {
            if (m_nLauncher < 1 || m_nLauncher >= MAX_NPC) return 0;
            g_Npc[m_nLauncher].GetMapPos(&ax, &ay);
        }
        int x = 0, y = 0;
        GetMapPos(&x, &y);
        // Shifts the missile by what its anchor moved since launch: when the anchor went from 100
        // to 130, a missile at 150 goes to 180.
        if (!SetPlace(Clamp32(int64_t{x} + ax - m_nLaunchX), Clamp32(int64_t{y} + ay - m_nLaunchY))) return 0;
    }
    return 1;
}

// A vertical speed without acceleration changes nothing. The old speed is applied before it drops:
// height 10240, speed 1024 and acceleration 512 give 11264, which is 11 units, and a new speed of
// 512.
void KMissile::UpdateHeight() {
    if (m_nZAcc == 0) return;
    m_nHeight = std::max(Clamp32(int64_t{m_nHeight} + m_nZSpeed), 0);
    m_nZSpeed = Clamp32(int64_t{m_nZSpeed} - m_nZAcc);
    m_nHeightUnits = m_nHeight >> 10;
}

void KMissile::FlyStep() {
    // Value 2 tests the launcher every frame; other non-zero values test it just once, in Prepare.
    if (m_nStopWhenMove == 2 && !LauncherStill()) {
        PlayAtSelf(MANIM_VANISH);
        Vanish(1);
        return;
    }
    UpdateHeight();
    // A speed of 0 or less moves nothing and never divides.
    const int speed = std::max(m_nSpeed, 0);
    if (m_nMoveKind == 1 || m_nMoveKind == 5 || m_nMoveKind == 100) {
        // Speed 35 is flown as three steps of 10 and one of 5, so that cells on the way are not
        // jumped over.
        const int whole = speed / 10;
        // A speed from data past the loaded window in one frame cannot be
        // flown or shown: the missile fails rather than stepping for ages.
        if (whole > MISSILE_MAX_SUBSTEPS) {
            Vanish(1);
            return;
        }
        // After the first step the collision test is repeated only on entering another cell, so
        // staying in one cell does not strike again within the frame.
        bool test = true;
        for (int i = 0; i <= whole; ++i) {
            const int step = i < whole ? 10 : speed % 10;
            if (i == whole && step == 0) break;
            const int region = m_nRegion, cx = m_nCellX, cy = m_nCellY;
            const int r = Move(step, test);
            // Reported before OnCollide, which may move the missile again and report that change
            // from the new region.
            ReportRegion(region);
            test = m_nRegion != region || m_nCellX != cx || m_nCellY != cy;
            if (r == MMOVE_COLLIDED) {
                OnCollide();
                if (m_nState != MSTATE_FLYING) return;
            } else if (r == MMOVE_VANISH) {
                Vanish(1);
                return;
            }
        }
        return;
    }
    int region = m_nRegion;
    int r = Move(speed, true);
    if (r == MMOVE_COLLIDED) {
        ReportRegion(region);
        OnCollide();
        if (m_nState == MSTATE_FLYING) {
            region = m_nRegion;
            r = Move(speed, false);
        }
    }
    ReportRegion(region);
    if (r == MMOVE_VANISH) Vanish(1);
}

// Checks the present place first and moves afterwards, so a missile is stopped where it already
// stands. Kind 0 is tested even at a step of 0; the other kinds then do nothing.
int KMissile::Move(int a, bool test) {
    if (a == 0 && m_nMoveKind != 0) return MMOVE_OK;
    int x = 0, y = 0;
    GetMapPos(&x, &y);
    const KSubWorld* w = World(m_nSubWorld);
    const int barrier = w ? w->GetBarrier(x, y) : 255;
    if (barrier == 1 || barrier == 3) {
        PlayAtSelf(MANIM_VANISH);
        return MMOVE_VANISH;
    }
    int r = MMOVE_OK;
    if (test) {
        r = TestCollisionInFlight();
        if (r == 2) {
            if (m_nAutoExplode) {
                CheckCollision();
                if (m_bCollideEvent) OnCollideEvent();
            }
            PlayAtSelf(MANIM_VANISH);
            return MMOVE_VANISH;
        }
        // Returns before moving, so OnCollide works at the place of the hit.
        if (r == 1 && m_nColVanish == 1) return MMOVE_COLLIDED;
    }
    // The hits just counted may have used up the budget and called Vanish.
    if (m_nState != MSTATE_FLYING) return MMOVE_VANISH;
    int64_t dx = 0, dy = 0;
    switch (m_nMoveKind) {
    case 1:
    case 7:
    case 8:
        // Velocity is in 1024ths of a map unit: 10 times 1024 is 10240, or 10 units.
        dx = int64_t{a} * m_nVx;
        dy = int64_t{a} * m_nVy;
        break;
    case 3:
    case 4: {
        if (m_nMoveKind == 4 && m_nParam[1] == 0 && m_nLauncher > 0 && m_nLauncher < MAX_NPC) {
            int lx = 0, ly = 0;
            g_Npc[m_nLauncher].GetMapPos(&lx, &ly);
            SetPlace(lx, ly);
        }
        // The step is the chord between the previous direction and the present one, scaled by the
        // radius; before 0 comes 63.
        const int q = m_nAngle - 1 < 0 ? 63 : m_nAngle - 1;
        m_nDir = Wrap64(m_nAngle + 16);
        // Kind 3 keeps its radius, kind 4 widens by one each frame: age 20 and a step of 30 give
        // 100.
        const int64_t f = m_nMoveKind == 3 ? int64_t{a} + 50 : int64_t{m_nAge} + a + 50;
        dx = (int64_t{g_DirStepX(m_nAngle)} - g_DirStepX(q)) * f;
        dy = (int64_t{g_DirStepY(m_nAngle)} - g_DirStepY(q)) * f;
        m_nAngle = m_nParam[0] != 0 ? (m_nAngle + 1) % 64 : Wrap64(m_nAngle - 1);
        break;
    }
    case 5: {
        bool exact = false;
        if (a != 0) {
            // The target is sighted again after 24 moves, which are sub-steps here and not frames;
            // a starting count of 24 or more aims at once.
            if (m_nParam[0] >= 24) {
                m_nParam[0] = 0;
                if (m_nFollowNpc && NpcValid(m_nFollowNpc, m_dwFollowId)) {
                    int tx = 0, ty = 0;
                    g_Npc[m_nFollowNpc].GetMapPos(&tx, &ty);
                    const int64_t ddx = int64_t{tx} - x, ddy = int64_t{ty} - y;
                    const int d = static_cast<int>(static_cast<float>(std::sqrt(double(ddx * ddx + ddy * ddy))));
                    if (d > 0) {
                        m_nVx = Clamp32(ddx * 1024 / d);
                        m_nVy = Clamp32(ddy * 1024 / d);
                        // Moves left to the aim point: distance 95 in steps of 10 gives 10. Nine
                        // cover 90, and the last, at a count of 1, goes straight to the point.
                        m_nParam[1] = d / a + 1;
                        m_nAimX = tx;
                        m_nAimY = ty;
                        const int dir = g_GetDirIndex(0, 0, Clamp32(ddx), Clamp32(ddy));
                        if (dir >= 0) m_nHomingDir = m_nDir = dir;
                    }
                }
            }
            ++m_nParam[0];
        }
        if (m_nParam[1] != 0) {
            exact = m_nParam[1] == 1;
            --m_nParam[1];
        }
        if (exact) {
            dx = (int64_t{m_nAimX} - x) << 10;
            dy = (int64_t{m_nAimY} - y) << 10;
        } else {
            dx = int64_t{a} * m_nVx;
            dy = int64_t{a} * m_nVy;
        }
        break;
    }
    case 100:
        // The flag keeps the reversal to one, since the age stays past the turn frame; 32 of 64
        // directions is half a turn.
        if (!m_bTurned && m_nAge >= m_nTurnFrame) {
            m_bTurned = 1;
            m_nVx = -m_nVx;
            m_nVy = -m_nVy;
            m_nDir = Wrap64(m_nDir - 32);
        }
        dx = int64_t{a} * m_nVx;
        dy = int64_t{a} * m_nVy;
        break;
    default: break;
    }
    // Called even for a zero step, because an anchored missile must follow its anchor.
    if (!MoveBy(dx, dy)) return MMOVE_VANISH;
    return r == 1 ? MMOVE_COLLIDED : MMOVE_OK;
}

bool KMissile::AnchorPos(int* x, int* y) const {
    switch (m_nAnchor) {
    case 1:
        *x = m_nLaunchX;
        *y = m_nLaunchY;
        return true;
    case 3:
        if (!NpcValid(m_nFollowNpc, m_dwFollowId)) return false;
        g_Npc[m_nFollowNpc].GetMapPos(x, y);
        return true;
    case 4:
        if (const KMissile* p = g_GetMissile(m_nParent)) {
            p->GetMapPos(x, y);
            return true;
        }
        // A missile whose parent is gone is anchored to its launcher instead.
        [[fallthrough]];
    case 2:
        if (m_nLauncher < 1 || m_nLauncher >= MAX_NPC) return false;
        g_Npc[m_nLauncher].GetMapPos(x, y);
        return true;
    default: return false;
    }
}

int KMissile::MoveBy(int64_t dx, int64_t dy) {
    KSubWorld* w = World(m_nSubWorld);
    if (m_nRegion < 0 || !w) return 0;
    // An anchored missile sums its steps and is placed at the anchor plus that sum, so it travels
    // with a moving anchor; a sum of 15360 is 15 units. No message is posted here: FlyStep reports
    // the change.
    if (m_nAnchor >= 1 && m_nAnchor <= 4) {
        m_nAccX += dx;
        m_nAccY += dy;
        int ax = 0, ay = 0;
        if (!AnchorPos(&ax, &ay)) return 0;
        int slot = -1, cx = 0, cy = 0, fx = 0, fy = 0;
        w->MapToRegion(Clamp32(ax + (m_nAccX >> 10)), Clamp32(ay + (m_nAccY >> 10)), &slot, &cx, &cy, &fx, &fy);
        if (slot < 0) return 0;
        m_nRegion = slot;
        m_nCellX = cx;
        m_nCellY = cy;
        m_nOffX = fx;
        m_nOffY = fy;
        return 1;
    }
    if (dx == 0 && dy == 0) return 1;
    const int64_t cw = int64_t{w->m_nCellWidth} << 10, ch = int64_t{w->m_nCellHeight} << 10;
    // The carry below handles one cell, so a longer step fails and the missile vanishes.
    if (dx > cw || dx < -cw || dy > ch || dy < -ch) return 0;
    int64_t ox = m_nOffX + dx, oy = m_nOffY + dy;
    int cx = m_nCellX, cy = m_nCellY;
    if (ox < 0) ox += cw, --cx;
    else if (ox > cw) ox -= cw, ++cx;
    if (oy < 0) oy += ch, --cy;
    else if (oy > ch) oy -= ch, ++cy;
    int slot = m_nRegion;
    const KRegion* r = w->Region(slot);
    if (!r) return 0;
    // East or west is crossed first, then north or south from the region reached; each region
    // entered must be loaded.
    if (cx < 0 || cx >= map::kRegionCellsX) {
        slot = r->m_nNeighbourSlot[cx < 0 ? map::DIR_W : map::DIR_E];
        cx += cx < 0 ? map::kRegionCellsX : -map::kRegionCellsX;
        r = w->Region(slot);
        if (!r || !r->IsLoaded()) return 0;
    }
    if (cy < 0 || cy >= map::kRegionCellsY) {
        slot = r->m_nNeighbourSlot[cy < 0 ? map::DIR_N : map::DIR_S];
        cy += cy < 0 ? map::kRegionCellsY : -map::kRegionCellsY;
        r = w->Region(slot);
        if (!r || !r->IsLoaded()) return 0;
    }
    m_nRegion = slot;
    m_nCellX = cx;
    m_nCellY = cy;
    m_nOffX = static_cast<int>(ox);
    m_nOffY = static_cast<int>(oy);
    return 1;
}

bool KMissile::CanHit(int npc) const {
    if (m_nCanRepeat == 1 || m_nMoveKind == 0) return true;
    // The ring holds the last MISSILE_HIT_RING hits; a character pushed out of it can be struck
    // again.
    return std::find(std::begin(m_HitList), std::end(m_HitList), npc) == std::end(m_HitList);
}

namespace {

// The characters on the cells within `range` of a cell of a region that
// the missile's relation words let it touch; `visit` returns false to stop.
// Each region the square reaches is walked once, and only when one of its
// cells in the square is occupied.
template <class Visit>
void ForNpcsNear(const KMissile& m, int region, int cx, int cy, int range, Visit visit) {
    KSubWorld* w = World(m.m_nSubWorld);
    const KRegion* centre = w ? w->Region(region) : nullptr;
    if (!centre || !centre->IsLoaded()) return;
    // Range 1 is the cell itself, 3 and 4 reach one cell around, 5 reaches two.
    const int r = std::max(range - 1, 0) / 2;
    static constexpr int kDir[3][3] = {{map::DIR_NW, map::DIR_N, map::DIR_NE},
                                       {map::DIR_W, -1, map::DIR_E},
                                       {map::DIR_SW, map::DIR_S, map::DIR_SE}};
    struct Walk {
        const KMissile* m;
        Visit* visit;
        int x0, x1, y0, y1;
        bool stop = false;
    };
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            // The square in that region's own cell numbers, clipped to it: with cx 0 and r 1, the
            // western region keeps just its last column, and the eastern one comes out empty.
            Walk walk{&m, &visit, std::max(cx - r - dx * map::kRegionCellsX, 0),
                      std::min(cx + r - dx * map::kRegionCellsX, map::kRegionCellsX - 1),
                      std::max(cy - r - dy * map::kRegionCellsY, 0),
                      std::min(cy + r - dy * map::kRegionCellsY, map::kRegionCellsY - 1)};
            if (walk.x0 > walk.x1 || walk.y0 > walk.y1) continue;
            const int dir = kDir[dy + 1][dx + 1];
            const KRegion* reg = dir < 0 ? centre : w->Region(centre->m_nNeighbourSlot[dir]);
            if (!reg || !reg->IsLoaded()) continue;
            // One bit per row: rows 2 to 4 give 7 << 2 = 28. Shifting a 32-bit value by 32 is
            // undefined, hence the separate case for a full span.
            const uint32_t bits = (walk.y1 - walk.y0 >= 31 ? ~0u : ((1u << (walk.y1 - walk.y0 + 1)) - 1u)) << walk.y0;
            bool occupied = false;
            for (int x = walk.x0; x <= walk.x1 && !occupied; ++x) occupied = (reg->NpcCells().Word(x) & bits) != 0;
            if (!occupied) continue;
            reg->FindNpcIf(
                [](int npc, void* ctx) {
                    Walk& k = *static_cast<Walk*>(ctx);
                    const KNpc& n = g_Npc[npc];
                    // The bits tell that someone stands in the square, not who, so each
                    // character's own cell is checked.
                    if (n.m_nCellX < k.x0 || n.m_nCellX > k.x1 || n.m_nCellY < k.y0 || n.m_nCellY > k.y1) return false;
                    const KMissile& mm = *k.m;
                    if (!g_Modules.npcs->RelationCheck(mm.m_nLauncher, npc, mm.m_Relation[0], mm.m_Relation[1],
                                                       mm.m_Relation[2]))
                        return false;
                    k.stop = !(*k.visit)(npc);
                    return k.stop;
                },
                &walk);
            if (walk.stop) return;
        }
}

}  // namespace

// Answers 0 to fly on, 1 for a hit and 2 for an end on the ground or outside the regions.
int KMissile::TestCollisionInFlight() {
    if (m_nHeightUnits <= 0) return 2;
    if (m_nHeightUnits > MISSILE_REACH_HEIGHT) return 0;
    if (m_nRegion < 0) return 2;
    int first = 0;
    auto hitEffect = [this](int npc) {
        int x = 0, y = 0;
        g_Npc[npc].GetMapPos(&x, &y);
        PlayEffect(MANIM_HIT, x, y, g_Npc[npc].m_nHeight, m_nColFollow ? npc : 0);
    };
    if (m_nCollidRange > 1) {
        ForNpcsNear(*this, m_nRegion, m_nCellX, m_nCellY, m_nCollidRange, [&](int npc) {
            if (g_Npc[npc].m_nHeight > MISSILE_REACH_HEIGHT) return true;
            if (!first) first = npc;
            hitEffect(npc);
            return true;
        });
    } else {
        ForNpcsNear(*this, m_nRegion, m_nCellX, m_nCellY, 1, [&](int npc) {
            first = npc;
            return false;
        });
        if (first && g_Npc[first].m_nHeight > MISSILE_REACH_HEIGHT) first = 0;
        if (first) hitEffect(first);
    }
    if (!first) return 0;
    int count = 0;
    if (m_nDmgRange != 1) {
        count = CheckCollision();
    } else {
        KSubWorld* w = World(m_nSubWorld);
        int x = 0, y = 0, slot = -1, cx = 0, cy = 0;
        // A damage range of 1 strikes the cell of the first character touched, which need not be
        // the missile's own.
        g_Npc[first].GetMapPos(&x, &y);
        if (w) w->MapToRegion(x, y, &slot, &cx, &cy, nullptr, nullptr);
        count = DamageArea(slot, cx, cy, 1);
    }
    // Characters touched but already in the ring may count nothing, and then the missile flies on.
    return count > 0 ? 1 : 0;
}

int KMissile::CheckCollision() { return DamageArea(m_nRegion, m_nCellX, m_nCellY, m_nDmgRange); }

int KMissile::DamageArea(int region, int cx, int cy, int range) {
    if (m_nDmgInterval > 0) {
        const uint32_t now = Now();
        // With interval 10, a strike at clock 100 blocks further ones until 110. Each new strike
        // restores the hit budget unless m_nColVanish is 2.
        if (now < m_uNextDamage) return 0;
        m_uNextDamage = now + static_cast<uint32_t>(m_nDmgInterval);
        if (m_nColVanish != 2) m_nHitBudget = m_nHitCount;
    }
    if (m_nLauncher <= 0 || range <= 0) return 0;
    if (g_NpcSkillList(m_nLauncher).GetCurrentLevel(m_nSkillId) < m_nSkillLevel || m_nSkillLevel <= 0) return 0;
    const KFightSkill* s = g_GetFightSkill(m_nSkillId, m_nSkillLevel);
    // An aura that does no damage reaches characters at any height.
    const bool anyHeight = s && s->IsAura() && !s->IsDamage();
    int count = 0;
    ForNpcsNear(*this, region, cx, cy, range, [&](int npc) {
        if (m_Res.m_bVanishing) return false;
        if (!anyHeight && g_Npc[npc].m_nHeight > MISSILE_REACH_HEIGHT) return true;
        if (!CanHit(npc)) return true;
        ++count;
        m_HitList[m_nHitPos] = npc;
        m_nHitPos = (m_nHitPos + 1) % MISSILE_HIT_RING;
        // A budget that starts at 0 sets no limit; one of 3 ends the walk at the third hit, and
        // unless m_nColVanish is 0 the missile vanishes too.
        if (m_nHitBudget > 0 && --m_nHitBudget == 0) {
            if (m_nColVanish == 0) return false;
            Vanish(1);
            return false;
        }
        return true;
    });
    return count;
}

void KMissile::OnCollide() {
    if (m_bCollideEvent && LauncherHasSkill()) OnCollideEvent();
    if (m_nColVanish != 1) {
        // The event skill may have ended the missile, and that must not be undone.
        if (m_nState != MSTATE_VANISHING) m_nState = MSTATE_FLYING;
        return;
    }
    // m_nHitPos is the next entry to write, so the newest is one before it, wrapping from 0 to the
    // last.
    const int newest = m_HitList[(m_nHitPos + MISSILE_HIT_RING - 1) % MISSILE_HIT_RING];
    if (newest >= 1 && newest < MAX_NPC) {
        int x = 0, y = 0, nx = 0, ny = 0;
        GetMapPos(&x, &y);
        g_Npc[newest].GetMapPos(&nx, &ny);
        KSubWorld* w = World(m_nSubWorld);
        if (ny > y && w) {
            int slot = -1, cx = 0, cy = 0, fx = 0, fy = 0;
            w->MapToRegion(x, ny, &slot, &cx, &cy, &fx, &fy);
            if (slot >= 0) {
                const int before = m_nRegion;
                // The column needs no change, since the point keeps the missile's own x.
                m_nRegion = slot;
                m_nCellY = cy;
                m_nOffY = fy;
                ReportRegion(before);
            }
        }
    }
    m_Res.m_bVanishing = true;
    PlayAtSelf(MANIM_VANISH);
    Vanish(1);
}

void KMissile::OnLifeEnd() {
    // The strike comes before Vanish, because DamageArea stops once the missile is vanishing.
    if (m_nAutoExplode) {
        CheckCollision();
        if (m_bCollideEvent) OnCollideEvent();
    }
    PlayAtSelf(MANIM_VANISH);
    Vanish(1);
}

void KMissile::Vanish(int event) {
    if (m_nState == MSTATE_VANISHING) return;
    m_Res.m_bVanishing = true;
    m_nVanishFrame = m_nAge;
    if (event && m_bVanishEvent) OnVanishEvent();
    m_nState = MSTATE_VANISHING;
    // A missile in a region is removed through Activate once its effects end; one without a region
    // is posted at once.
    if (m_nRegion < 0) PostRemove();
}

// The pointer picks which event skill to cast. The missile's own skill is answered even when it
// names no event skill, so OnCollideEvent can go on to the appended skills; null means the skill
// is unknown or the launcher no longer has it.
const KFightSkill* KMissile::CastEvent(int (KFightSkill::*which)() const) {
    const KFightSkill* s = g_GetFightSkill(m_nSkillId, m_nSkillLevel);
    if (!s || !LauncherHasSkill()) return nullptr;
    const int id = (s->*which)(), level = s->GetEventSkillLevel();
    if (id > 0 && level > 0) g_CastSkillFromMissile(m_nLauncher, id, level, m_nIndex);
    return s;
}

void KMissile::OnCollideEvent() {
    const KFightSkill* s = CastEvent(&KFightSkill::GetCollidSkillId);
    if (s && !s->GetAppendSkills().empty())
        g_CastSkillListFromMissile(m_nLauncher, m_nSkillId, m_nSkillLevel, m_nIndex);
}

void KMissile::OnFlyEvent() { CastEvent(&KFightSkill::GetFlySkillId); }

void KMissile::OnVanishEvent() { CastEvent(&KFightSkill::GetVanishedSkillId); }
