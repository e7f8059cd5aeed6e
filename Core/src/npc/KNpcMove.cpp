// Places and movement: map positions, stepping with the obstacle-avoiding
// step finder, region crossing, way points, direct placement, reachable
// points and the distance helpers.
#include <climits>
#include <cstdlib>

#include "npc/KNpc.h"
#include "core/modules/IChatModule.h"
#include "core/modules/IPlayerModule.h"
#include "map/KMapCoords.h"
#include "npc/KNpcDir.h"
#include "npc/KNpcLink.h"

namespace {

// Fine offsets are kept in 1024ths of a map point, so these are the fine units across one cell.
// MoveFine takes off whole multiples of them to keep the offset inside its cell.
constexpr int FINE_W = NPC_CELL_WIDTH * 1024;
constexpr int FINE_H = NPC_CELL_HEIGHT * 1024;
constexpr const char* kSystemSender = "H\xD6" " th\xE8" "ng";  // "Hệ thống"
// "Hành trang quá nặng không thể di chuyển."
constexpr const char* kTooHeavy = "H\xB5" "nh trang qu\xB8" " n\xC6" "ng kh\xAB" "ng th\xD3" " di chuy\xD3" "n.";

// Rounds toward minus infinity, where plain division would round toward zero: with b = 32, a = -1
// gives -1 and not 0, so a step just left of a cell counts as the cell before. b must be positive.
// The 64-bit negation keeps INT_MIN from overflowing.
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-int64_t(a) + b - 1) / b); }

bool SameWorld(const KNpc& a, const KNpc& b) { return a.m_nSubWorld == b.m_nSubWorld; }

// The packed id of the region (dx, dy) regions from a packed id; -1 where
// the map has none.
int NeighbourRegionId(int id, int dx, int dy) {
    if (id == -1) return -1;
    const int x = map::RegionIdX(static_cast<uint32_t>(id)) + dx;
    const int y = map::RegionIdY(static_cast<uint32_t>(id)) + dy;
    // The range is tested before packing, so a step over the map's edge yields -1 and not a packed
    // id.
    if (x < 0 || x > map::kMaxRegionX || y < 0 || y > map::kMaxRegionY) return -1;
    return static_cast<int>(map::PackRegionId(x, y));
}

}  // namespace

// A character off the map reads as (0, 0), the same as a real point there. Callers that must tell
// the two apart look at m_nRegion first, as BothPlaced does.
void KNpc::GetMapPos(int* x, int* y) const {
    KNpcLink& link = g_NpcLink();
    if (m_nRegion < 0 || !link.IsRegion(m_nRegion)) {
        *x = 0;
        *y = 0;
        return;
    }
    link.RegionToMap(m_nRegion, m_nCellX, m_nCellY, m_nFineX, m_nFineY, x, y);
}

// Pairs with ReleaseCell. Both work on the current region and cell fields, so a move releases
// before it changes them and takes again once they are all set; otherwise the count would be left
// on the wrong cell.
void KNpc::TakeCell() {
    if (!m_nClientOnly && m_nRegion >= 0) g_NpcLink().AddNpcCell(m_nRegion, m_nCellX, m_nCellY);
}

void KNpc::ReleaseCell() {
    if (!m_nClientOnly && m_nRegion >= 0) g_NpcLink().ReleaseNpcCell(m_nRegion, m_nCellX, m_nCellY);
}

// A character off the map leaves the scene as well: what is drawn is what
// the mouse can pick.  It is drawn again once a sync places it.
void KNpc::LeaveMap() {
    // A second call does nothing, so the cell is not released twice.
    if (m_nRegion < 0) return;
    // Out of the client's world: nobody keeps aiming at it.
    if (!IsClientPlayer()) g_ForgetNpcAims(m_nIndex);
    // The cell and the region list are both found through m_nRegion, so they are given up before
    // it becomes -1.
    ReleaseCell();
    g_NpcLink().RemoveNpcFromRegion(m_nRegion, m_nIndex);
    m_nRegion = -1;
    m_Res.RemoveFromScene(1);
}

// Counts the moves that end more than 29 cells from the client's character on either axis: 29 does
// not count, 30 does. The distance helpers answer INT_MAX for another world or an unplaced
// character, which counts as far too.
void KNpc::CheckChangeCounter() {
    const int client = g_NpcLink().GetClientNpc();
    if (!g_IsNpcIndex(client) || client == m_nIndex) return;
    if (g_GetNpcCellDistanceX(m_nIndex, client) > 29 || g_GetNpcCellDistanceY(m_nIndex, client) > 29)
        ++m_nChangeCounter;
}

void KNpc::TurnToNpc(int index) {
    if (m_nIndex == 0 || !g_IsNpcIndex(index)) return;
    int x1, y1, x2, y2;
    GetMapPos(&x1, &y1);
    g_Npc[index].GetMapPos(&x2, &y2);
    const int dir = g_GetDirIndex(x1, y1, x2, y2);
    // A negative index means no direction was found, and the old facing stays.
    if (dir >= 0) m_nDir = dir;
}

// Gives absolute offsets, so the side the other stands on is lost. Returns 0 and leaves dx and dy
// unset when the worlds differ.
int KNpc::GetOffsetTo(const KNpc& other, int* dx, int* dy) const {
    if (&other == this) {
        *dx = *dy = 0;
        return 1;
    }
    if (!SameWorld(*this, other)) return 0;
    int x1, y1, x2, y2;
    GetMapPos(&x1, &y1);
    other.GetMapPos(&x2, &y2);
    *dx = std::abs(x2 - x1);
    *dy = std::abs(y2 - y1);
    return 1;
}

int64_t KNpc::GetSquareDistance(const KNpc& other) const {
    int dx, dy;
    if (!GetOffsetTo(other, &dx, &dy)) return -1;
    // Widened before multiplying: an offset of 50000 already squares to 2500000000, beyond an int.
    return int64_t(dx) * dx + int64_t(dy) * dy;
}

int KNpc::GetDistanceTo(const KNpc& other) const {
    int dx, dy;
    if (!GetOffsetTo(other, &dx, &dy)) return -1;
    return g_Distance(0, 0, dx, dy);
}

// ---------------------------------------------------------------- placing

int KNpc::SetPosition(int x, int y) {
    KNpcLink& link = g_NpcLink();
    if (m_nRegion >= 0) {
        int px, py;
        GetMapPos(&px, &py);
        if (px == x && py == y) return 1;
    }
    int region, cx, cy, fx, fy;
    link.MapToRegion(x, y, &region, &cx, &cy, &fx, &fy);
    if (region >= 0 && !link.IsRegion(region)) region = -1;
    // Nobody but the client character may head for a region that is not loaded, since the map's
    // window follows it. The others are refused here, before their cell is released, and keep
    // their old place whole.
    if (region < 0 && !IsClientPlayer()) return 0;
    ReleaseCell();
    if (region < 0 || region != m_nRegion) {
        // The map moves its window along with the client character: its new
        // region is loaded afterwards, and the place is read again in it.
        const int oldId = m_nRegion >= 0 ? link.GetRegionId(m_nRegion) : -1;
        m_nRegion = link.MoveNpcRegion(oldId, static_cast<int>(map::PointToRegionId(x, y)), m_nIndex);
        // Now off the map: the old cell was released above and no new one is taken.
        if (m_nRegion < 0) return 0;
        m_nRegionId = link.GetRegionId(m_nRegion);
        link.MapToRegion(x, y, &region, &cx, &cy, &fx, &fy);
    }
    m_nCellX = cx;
    m_nCellY = cy;
    m_nFineX = fx;
    m_nFineY = fy;
    m_nHeight = 0;
    m_nMapX = x;
    m_nMapY = y;
    TakeCell();
    return 1;
}

// Stricter than SetPosition for the client character, as the point must lie in a loaded region for
// it too. The current action ends in standing whether or not the move succeeds.
int KNpc::MoveDirect(int x, int y) {
    KNpcLink& link = g_NpcLink();
    int region, cx, cy, fx, fy;
    link.MapToRegion(x, y, &region, &cx, &cy, &fx, &fy);
    int ok = 0;
    if (region >= 0 && region < NPC_LOADED_REGIONS && link.IsRegion(region)) ok = SetPosition(x, y);
    // A point outside the loaded regions leaves the old place as it was.
    DoStand();
    return ok;
}

// dx and dy are in 1024ths of a point. The sum is split into cells and a remainder, then the cells
// into regions, and the fields are written once the new region is known.
void KNpc::MoveFine(int dx, int dy) {
    if (m_nRegion < 0) return;
    KNpcLink& link = g_NpcLink();
    ReleaseCell();
    const int oldRegion = m_nRegion;

    int64_t fx = int64_t(m_nFineX) + dx;
    int64_t fy = int64_t(m_nFineY) + dy;
    // The shift gives whole points, rounded down. For a cell 32 points wide, an offset of 1024 and
    // dx of -2048 make fx -1024, point -1, so cellDX is -1 and fx becomes 31744, point 31 of the
    // cell before.
    int cellDX = FloorDiv(int(fx >> 10), NPC_CELL_WIDTH);
    fx -= int64_t(cellDX) * FINE_W;
    int cellX = m_nCellX + cellDX;
    int cellDY = FloorDiv(int(fy >> 10), NPC_CELL_HEIGHT);
    fy -= int64_t(cellDY) * FINE_H;
    int cellY = m_nCellY + cellDY;

    int regionsX = 0, regionsY = 0;
    // Wraps the cell into its region and counts the regions crossed: cell -1 becomes the last cell
    // of the region before, with regionsX at -1.
    while (cellX < 0 || cellX >= NPC_REGION_CELLS_X) {
        const int step = cellX < 0 ? -1 : 1;
        regionsX += step;
        cellX -= step * NPC_REGION_CELLS_X;
    }
    while (cellY < 0 || cellY >= NPC_REGION_CELLS_Y) {
        const int step = cellY < 0 ? -1 : 1;
        regionsY += step;
        cellY -= step * NPC_REGION_CELLS_Y;
    }
    if (regionsX || regionsY) {
        // Into the region beside: through the map, which takes a character
        // whose new region is not loaded off the map and moves its window
        // along with the client character.
        const int oldId = link.GetRegionId(oldRegion);
        m_nRegion = link.MoveNpcRegion(oldId, NeighbourRegionId(oldId, regionsX, regionsY), m_nIndex);
        // Taken off the map: the cell was released above and must not be taken again. MoveStep
        // checks m_nRegion after its last move for this case.
        if (m_nRegion < 0) return;
        // The cell distance helpers read the region's coordinates from this id, so it must follow
        // m_nRegion.
        m_nRegionId = link.GetRegionId(m_nRegion);
    }
    m_nFineX = int(fx);
    m_nFineY = int(fy);
    m_nCellX = cellX;
    m_nCellY = cellY;
    TakeCell();
    CheckChangeCounter();
}

// ---------------------------------------------------------------- stepping

bool KNpc::IsFreeAt(int dx, int dy) const {
    if (m_nRegion < 0) return false;
    return g_NpcLink().GetObstacle(m_nRegion, m_nCellX, m_nCellY, m_nFineX, m_nFineY, dx, dy) ==
           NPC_OBSTACLE_FREE;
}

// A direction 0..63 to step in, -1 to leave the map, -2 to stand.
int KNpc::StepDirection(int px, int py, int qx, int qy, int d) {
    KNpcLink& link = g_NpcLink();
    // A new destination drops the detour remembered for the old one.
    if (qx != m_Path.destX || qy != m_Path.destY) {
        m_Path.count = 0;
        m_Path.detour = 0;
        m_Path.destX = qx;
        m_Path.destY = qy;
    }
    const int dir = g_GetDirIndex(px, py, qx, qy);
    if (dir < 0) return -2;
    // Tests the same offset that MoveStep then hands to MoveFine, so the place tested is the place
    // stepped to.
    auto obstacle = [&](int dd) {
        if (m_nRegion < 0) return int(NPC_OBSTACLE_OUTSIDE);
        return link.GetObstacle(m_nRegion, m_nCellX, m_nCellY, m_nFineX, m_nFineY, d * g_DirStepX(dd),
                                d * g_DirStepY(dd));
    };
    const int v = obstacle(dir);
    // Any detour under way is kept, so the same side is used if the way is blocked again.
    if (v == NPC_OBSTACLE_FREE) return dir;
    if (v == NPC_OBSTACLE_OUTSIDE) return -1;
    // Rounds the 64 directions to the nearest of eight: 13 gives 2 (direction 16), and 62 wraps
    // round to 0.
    const int o = ((dir + 4) >> 3) & 7;
    if (!m_Path.detour) {
        const bool destBlocked = !IsFreeAt(int(int64_t(qx - px) * 1024), int(int64_t(qy - py) * 1024));
        // The destination itself is blocked and less than 64 points away: standing here keeps the
        // character from circling it.
        if ((m_nRegion < 0 || destBlocked) && g_SquareDistance(px, py, qx, qy) < 64 * 64) return -2;
        const int cd = o * 8;
        if (obstacle(cd) == NPC_OBSTACLE_FREE) {
            const int below = (dir - cd + 64) & 63;
            m_Path.detour = 1;
            // The side is where the rounded direction lies from the straight one. Direction 11
            // rounds to 8, below is 3 and side 0 keeps turning down; direction 13 rounds to 16,
            // below is 61 and side 1 keeps turning up.
            m_Path.side = (below >= 1 && below <= 4) ? 0 : 1;
            return cd;
        }
        // Fans out from the rounded direction, upward first. With o = 2 it tries 24, 8, 32, 0, 40
        // and 56; straight back, 48, is left out.
        for (int i = 1; i <= 3; ++i) {
            const int up = ((o + i) & 7) * 8;
            if (obstacle(up) == NPC_OBSTACLE_FREE) {
                m_Path.detour = 1;
                m_Path.side = 1;
                return up;
            }
            const int down = ((o - i) & 7) * 8;
            if (obstacle(down) == NPC_OBSTACLE_FREE) {
                m_Path.detour = 1;
                m_Path.side = 0;
                return down;
            }
        }
        return -2;
    }
    ++m_Path.count;
    // On a detour the turns go to the remembered side alone, so the character does not swing
    // between two ways round. With side 0 and o = 1 it tries 8, 0, 56 and 48.
    for (int k = 0; k < 4; ++k) {
        const int c = ((m_Path.side ? o + k : o - k) & 7) * 8;
        if (obstacle(c) == NPC_OBSTACLE_FREE) return c;
    }
    // Forgetting the detour lets the next try choose its side afresh.
    m_Path.count = 0;
    m_Path.detour = 0;
    return -2;
}

void KNpc::ArriveOrStand() {
    if (m_nWayArrival == do_sit) {
        // Cleared as it is used, so one order to sit on arrival works once.
        m_nWayArrival = 0;
        SetActState(do_sit);
        m_nFrames = m_nSitFrames < 1 ? 1 : m_nSitFrames;
        m_nFrame = 0;
        m_nResAction = act_sit;
    } else {
        DoStand();
    }
}

void KNpc::MoveStep(int d) {
    if (d <= 0) return;
    // Kept below a cell's width, so one step crosses at most one cell border sideways. RushStep
    // splits longer ways to fit.
    if (d > NPC_CELL_WIDTH - 1) d = NPC_CELL_WIDTH - 1;
    if (m_nRegion < 0 || m_nRegion >= NPC_LOADED_REGIONS) {
        DoStand();
        return;
    }
    // Each arrival takes the next way point in the same tick; the ring holds
    // at most 16, so the loop is bounded.
    for (int guard = 0; guard <= WAYPOINTS + 1; ++guard) {
        int px, py;
        GetMapPos(&px, &py);
        const int qx = m_nDestX, qy = m_nDestY;
        // A destination more than 5000 points off on either axis is given up. The next way point
        // replaces it, but nothing moves until the next call.
        if (std::abs(int64_t(qx) - px) > 5000 || std::abs(int64_t(qy) - py) > 5000) {
            int wx, wy;
            if (NextWayPoint(&wx, &wy)) {
                m_nDestX = wx;
                m_nDestY = wy;
            } else {
                ArriveOrStand();
            }
            return;
        }
        // At least a full step remains: with d = 10, a point 10 away is stepped toward, and one 9
        // away is settled below.
        if (g_SquareDistance(px, py, qx, qy) >= int64_t(d) * d) {
            const int dir = StepDirection(px, py, qx, qy, d);
            if (dir >= 0) {
                m_nDir = dir;
                MoveFine(d * g_DirStepX(dir), d * g_DirStepY(dir));
            } else if (dir == -1) {
                LeaveMap();
            } else {
                DoStand();
            }
            return;
        }
        if (IsFreeAt(int(int64_t(qx - px) * 1024), int(int64_t(qy - py) * 1024))) {
            // Taking off the current fraction lands exactly on the whole point: from 5 points and
            // 300 fine units, a way of 3 moves 2772 units, to 8 points and 0. If the point is
            // blocked, it counts as reached without moving.
            MoveFine((qx - px) * 1024 - (m_nFineX & 1023), (qy - py) * 1024 - (m_nFineY & 1023));
            m_Path.count = 0;
            m_Path.detour = 0;
            if (m_nRegion < 0) return;
        }
        int wx, wy;
        if (!NextWayPoint(&wx, &wy)) {
            ArriveOrStand();
            return;
        }
        m_nDestX = wx;
        m_nDestY = wy;
    }
}

// Covers a long way in one call by steps shorter than a cell: for cells 32 points wide, a speed of
// 70 goes as 31, 31 and 8.
void KNpc::RushStep(int speed) {
    int length = (m_nRushLength > 0 && m_nRushLength < speed) ? m_nRushLength : speed;
    const int doing = m_nDoing;
    // Arriving or being blocked may change the action; the rest of the way is then dropped and not
    // spent on the new one.
    while (length > 0 && m_nDoing == doing && m_nRegion >= 0) {
        const int step = length < NPC_CELL_WIDTH - 1 ? length : NPC_CELL_WIDTH - 1;
        MoveStep(step);
        length -= step;
    }
}

// ---------------------------------------------------------------- way points

void KNpc::ClearWayPoints() {
    // Equal positions mean an empty ring, and -1 means nothing was read or written yet.
    m_nWayRead = m_nWayWrite = -1;
    m_nWayArrival = 0;
}

void KNpc::AddWayPoint(int x, int y) {
    const int next = (m_nWayWrite + 1) % WAYPOINTS;
    // Full when the next slot is the read position, or when nothing has been
    // read yet and the ring went all the way round: the last point is
    // overwritten then.
    const bool full = next == m_nWayRead || (m_nWayRead == -1 && m_nWayWrite != -1 && next == 0);
    if (!full) m_nWayWrite = next;
    m_WayX[m_nWayWrite] = x;
    m_WayY[m_nWayWrite] = y;
}

// The read position names the last point taken, so it moves on before reading. Returns 0 with x
// and y untouched when the ring is empty.
int KNpc::NextWayPoint(int* x, int* y) {
    if (m_nWayRead == m_nWayWrite) return 0;
    m_nWayRead = (m_nWayRead + 1) % WAYPOINTS;
    *x = m_WayX[m_nWayRead];
    *y = m_WayY[m_nWayRead];
    return 1;
}

// ---------------------------------------------------------------- moving

void KNpc::WalkTo(int x, int y, int append) {
    // Done before the weight check, so an order refused for weight still drops the old way points
    // and the arrival action.
    if (!append) ClearWayPoints();
    if (IsClientPlayer() && g_Modules.player->IsOverloaded(*this)) {
        g_Modules.chat->SendChannelText(-1, kSystemSender, kTooHeavy, 40);
        return;
    }
    // Queued behind the current way if already walking; otherwise the point becomes the
    // destination at once.
    if (append && m_nDoing == do_walk) {
        AddWayPoint(x, y);
        return;
    }
    m_nDestX = x;
    m_nDestY = y;
    DoWalk();
}

void KNpc::RunTo(int x, int y, int append) {
    if (!append) ClearWayPoints();
    if (IsClientPlayer() && g_Modules.player->IsOverloaded(*this)) {
        g_Modules.chat->SendChannelText(-1, kSystemSender, kTooHeavy, 40);
        return;
    }
    // Queues during a run alone: appending while walking switches to running straight to this
    // point, with the queued points kept for afterwards.
    if (append && m_nDoing == do_run) {
        AddWayPoint(x, y);
        return;
    }
    m_nDestX = x;
    m_nDestY = y;
    DoRun();
}

void KNpc::JumpTo(int x, int y) {
    // When no jump can be made, the character runs there instead, which also clears the way
    // points.
    if (!DoJumpTo(x, y, 1000)) RunTo(x, y, 0);
}

int KNpc::DoJumpTo(int x, int y, int range) {
    if (!CanAct()) return 0;
    // At least 1, as it divides the distance below.
    const int speed = m_Jump[1] <= 0 ? 1 : m_Jump[1];
    int tx = x, ty = y, distance = range;
    // The probe step is capped at 32, the largest GetReachablePoint accepts. Jumpable obstacles
    // may be passed over, but the landing point is a free one.
    if (!GetReachablePoint(&tx, &ty, &distance, speed > 32 ? 32 : speed, 1)) return 0;
    int px, py;
    GetMapPos(&px, &py);
    const int real = g_Distance(px, py, tx, ty);
    if (real <= 20) return 0;
    m_nDestX = tx;
    m_nDestY = ty;
    // Whole frames, rounded down: 210 points at speed 20 take 10.
    m_nJumpFrames = real / speed;
    m_nJumpDir = g_GetDirIndex(px, py, tx, ty);
    return 1;
}

// Probes the straight line every step points and replaces x, y and distance with the last free
// point. A return of 1 does not mean progress: with the first probe blocked, the point is the
// character's own and the distance 0.
int KNpc::GetReachablePoint(int* x, int* y, int* distance, int step, int passJumpable) const {
    if (*x < 0 || *y < 0 || step < 1 || step > 32 || *distance <= 0) return 0;
    int px, py;
    GetMapPos(&px, &py);
    const int real = g_Distance(px, py, *x, *y);
    // Nothing beyond the loaded window can be reached: longer ranges are cut
    // before they enter the arithmetic.
    const int range = *distance < 65536 ? *distance : 65536;
    const int reach = range < real ? range : real;
    // Whole steps within the shorter of range and real distance: 70 points by 32 gives 2 probes. A
    // real distance of 0 gives none, so the division by real below is never reached.
    const int n = reach / step;
    const int64_t vx = int64_t(*x) - px, vy = int64_t(*y) - py;
    int count = 0, lastX = px, lastY = py;
    KNpcLink& link = g_NpcLink();
    for (int k = 1; k <= n; ++k) {
        const int64_t along = int64_t(k) * step;
        // Scales the whole offset each time, so rounding does not add up. For an offset of (60,
        // 80), 100 long, a step of 32 first probes (19, 25).
        const int ox = int(vx * along / real), oy = int(vy * along / real);
        // The point itself is tested on the scene, not a step from here.
        const int v = m_nRegion < 0 ? int(NPC_OBSTACLE_OUTSIDE) : link.GetBarrierAt(px + ox, py + oy);
        if (v == NPC_OBSTACLE_FREE) {
            // Jumpable points passed over are not counted, so the distance handed back can be
            // shorter than the way to the point; DoJumpTo measures that way itself.
            ++count;
            lastX = px + ox;
            lastY = py + oy;
        } else if (v == NPC_OBSTACLE_FULL || v == NPC_OBSTACLE_FULL2 || v == NPC_OBSTACLE_OUTSIDE) {
            break;
        } else if (v == NPC_OBSTACLE_JUMP || v == NPC_OBSTACLE_JUMP2) {
            if (!passJumpable) break;
        } else {
            return 0;
        }
    }
    *distance = step * count;
    *x = lastX;
    *y = lastY;
    return 1;
}

// ---------------------------------------------------------------- distances

int g_GetNpcCellDistanceX(int a, int b) {
    if (!g_IsNpcIndex(a) || !g_IsNpcIndex(b)) return INT_MAX;
    const KNpc& na = g_Npc[a];
    const KNpc& nb = g_Npc[b];
    if (na.m_nRegion < 0 || nb.m_nRegion < 0 || !SameWorld(na, nb)) return INT_MAX;
    // The low 16 bits of the region id are its column. With 16 cells to a region, cell 2 of column
    // 101 and cell 14 of column 100 are 16 + 2 - 14 = 4 apart.
    const int rx = (na.m_nRegionId & 0xFFFF) - (nb.m_nRegionId & 0xFFFF);
    return std::abs(rx * NPC_REGION_CELLS_X + na.m_nCellX - nb.m_nCellX);
}

int g_GetNpcCellDistanceY(int a, int b) {
    if (!g_IsNpcIndex(a) || !g_IsNpcIndex(b)) return INT_MAX;
    const KNpc& na = g_Npc[a];
    const KNpc& nb = g_Npc[b];
    if (na.m_nRegion < 0 || nb.m_nRegion < 0 || !SameWorld(na, nb)) return INT_MAX;
    // The row is in the high 16 bits; the mask drops the sign bits the shift may bring in.
    const int ry = ((na.m_nRegionId >> 16) & 0xFFFF) - ((nb.m_nRegionId >> 16) & 0xFFFF);
    return std::abs(ry * NPC_REGION_CELLS_Y + na.m_nCellY - nb.m_nCellY);
}

namespace {
bool BothPlaced(int a, int b) {
    return g_IsNpcIndex(a) && g_IsNpcIndex(b) && g_Npc[a].m_nRegion >= 0 && g_Npc[b].m_nRegion >= 0 &&
           g_Npc[a].m_nSubWorld == g_Npc[b].m_nSubWorld;
}
// Leaves out the fine offset, so two characters in the same cell are 0 apart in g_GetNpcDistance,
// while g_GetNpcDistanceFine tells them apart.
void CellOrigin(const KNpc& n, int* x, int* y) {
    g_NpcLink().RegionToMap(n.m_nRegion, n.m_nCellX, n.m_nCellY, 0, 0, x, y);
}
}  // namespace

int g_GetNpcDistance(int a, int b) {
    if (!BothPlaced(a, b)) return -1;
    int x1, y1, x2, y2;
    CellOrigin(g_Npc[a], &x1, &y1);
    CellOrigin(g_Npc[b], &x2, &y2);
    return g_Distance(x1, y1, x2, y2);
}

int g_GetNpcDistanceFine(int a, int b) {
    if (!BothPlaced(a, b)) return -1;
    int x1, y1, x2, y2;
    g_Npc[a].GetMapPos(&x1, &y1);
    g_Npc[b].GetMapPos(&x2, &y2);
    return g_Distance(x1, y1, x2, y2);
}

// Test for -1 before comparing with a range, as it would pass for very near.
int64_t g_GetNpcSquareDistance(int a, int b) {
    if (!BothPlaced(a, b)) return -1;
    int x1, y1, x2, y2;
    g_Npc[a].GetMapPos(&x1, &y1);
    g_Npc[b].GetMapPos(&x2, &y2);
    return g_SquareDistance(x1, y1, x2, y2);
}
