#include "player/KAutoPath.h"

#include <cmath>
#include <cstdlib>
#include <algorithm>

#include "core/CoreNotify.h"
#include "map/KPathMap.h"
#include "npc/Npc.h"

KAutoPath g_AutoPath(g_PathMap);

namespace {

constexpr int kMaxFree = 500;
constexpr int kNearSquared = 40000;  // 200 units: walked to directly
constexpr int kStuckSteps = 10;
constexpr int kCell = 32;                 // a path map cell's side in map units
constexpr int kLegCells = 16;             // the longest leg, in cells
constexpr int kLegDoneSquared = 64 * 64;  // two cells before its end a leg is followed by the next
constexpr int kArrivedSquared = kCell * kCell;
const char kArrived[] = "\xA7\xB7 \xAE\xD5n n\xACi c\xC7n \xAE\xD5n!";

int64_t Squared(int ax, int ay, int bx, int by) {
    const int64_t dx = int64_t{bx} - ax, dy = int64_t{by} - ay;
    return dx * dx + dy * dy;
}

int DirX(int heading8) { return g_DirStepX((heading8 & 7) * 8); }
int DirY(int heading8) { return g_DirStepY((heading8 & 7) * 8); }

}  // namespace

int KAutoPath::Walk(int subWorldId, int x0, int y0, int x1, int y1) {
    if (!m_Map.IsLoaded() || m_Map.MapId() != subWorldId) return 0;
    // The same walk asked for again (auto-play asks on every decision)
    // keeps the leg the character runs along.
    const bool same = m_bActive && m_nSubWorldId == subWorldId && m_nTargetX == x1 && m_nTargetY == y1;
    m_nSubWorldId = subWorldId;
    m_nStartX = x0;
    m_nStartY = y0;
    m_nTargetX = x1;
    m_nTargetY = y1;
    m_nLastDistance = 0;
    m_nUnchanged = 0;
    if (!same) {
        m_bLeg = false;
        m_nLegX = m_nLegY = 0;
        m_nStill = 0;
    }
    m_bActive = m_Map.FindPath(x0, y0, x1, y1, 1) != 0;
    return m_bActive ? 1 : 0;
}

void KAutoPath::ClearWalk(int subWorldId) {
    m_bActive = false;
    m_nStartX = m_nStartY = m_nTargetX = m_nTargetY = 0;
    m_nCurrentX = m_nCurrentY = 0;
    m_nLastDistance = 0;
    m_nUnchanged = 0;
    m_nSubWorldId = subWorldId;
    m_bLeg = false;
    m_nLegX = m_nLegY = 0;
    m_nStill = 0;
}

void KAutoPath::Arrive() {
    Stop();
    World().SystemMessage(kArrived);
}

void KAutoPath::Stop() {
    ClearWalk(0);
    KAutoPathWorld& w = World();
    w.ShowAutoPath(1, 0);
    if (w.AutoPlayOn()) w.ShowAutoPath(2, 1);
}

void KAutoPath::Reset() {
    ClearWalk(-1);
    m_nHeading = -1;
}

void KAutoPath::Step(int subWorldId, int x, int y) {
    if (!m_bActive || subWorldId != m_nSubWorldId) {
        Stop();
        return;
    }
    if (!m_Map.IsLoaded() || m_Map.MapId() != subWorldId) return;
    const bool moved = !m_bLeg || x != m_nCurrentX || y != m_nCurrentY;
    m_nStill = moved ? 0 : m_nStill + 1;
    m_nCurrentX = x;
    m_nCurrentY = y;
    const int64_t d = Squared(x, y, m_nTargetX, m_nTargetY);
    int wx, wy;
    // In the target's cell, or as good as on the point: there.
    if (d <= kArrivedSquared || m_Map.GetWaypoint(x, y, &wx, &wy, 1) == KPathMap::AT_ROOT) {
        Arrive();
        return;
    }
    // A run goes out only for a new leg, or again for the same one when the
    // character has stood two steps: one request per stretch of the route,
    // not one a frame.
    int lx, ly;
    bool keep = false;
    if (NextLeg(x, y, &lx, &ly, &keep) &&
        (!m_bLeg || m_nStill >= 2 || (!keep && (lx != m_nLegX || ly != m_nLegY)))) {
        WalkToward(lx, ly);
        m_bLeg = true;
        m_nLegX = lx;
        m_nLegY = ly;
        m_nStill = 0;
    }
    if (d != m_nLastDistance) {
        m_nLastDistance = d;
        m_nUnchanged = 0;
        return;
    }
    ++m_nUnchanged;
    if (d > 10000) {
        int px, py;
        if (World().ClientPoint(&px, &py)) {
            RandomDetour(px, py);
            // Back on the route once the detour is made.
            m_bLeg = false;
        }
    }
    if (m_nUnchanged >= kStuckSteps) Arrive();
}

bool KAutoPath::NextLeg(int x, int y, int* lx, int* ly, bool* keep) {
    *keep = false;
    int px, py;
    if (m_Map.GetWaypoint(x, y, &px, &py, 1) != KPathMap::FOUND) return false;
    const int tcx = (m_nTargetX / kCell) * kCell, tcy = (m_nTargetY / kCell) * kCell;
    auto isLeg = [&](int cx, int cy) {
        if (!m_bLeg) return false;
        if (cx == tcx && cy == tcy && m_nLegX == m_nTargetX && m_nLegY == m_nTargetY) return true;
        return cx + kCell / 2 == m_nLegX && cy + kCell / 2 == m_nLegY;
    };
    // The straight stretch: cells one step apart in the first step's
    // direction, while the run to the cell stays within reach.  The current
    // leg is kept while its end lies on the route ahead.
    const int sx = px - (x / kCell) * kCell, sy = py - (y / kCell) * kCell;
    int endX = px, endY = py, prevX = px, prevY = py;
    bool straight = true, onLeg = isLeg(px, py);
    for (int n = 2; n <= kLegCells; ++n) {
        int nx, ny;
        if (m_Map.GetWaypoint(x, y, &nx, &ny, n) != KPathMap::FOUND || (nx == prevX && ny == prevY)) break;
        onLeg = onLeg || isLeg(nx, ny);
        straight = straight && nx - prevX == sx && ny - prevY == sy &&
                   Squared(x, y, nx + kCell / 2, ny + kCell / 2) <= kNearSquared;
        if (straight) {
            endX = nx;
            endY = ny;
        }
        prevX = nx;
        prevY = ny;
    }
    if (endX == tcx && endY == tcy && Squared(x, y, m_nTargetX, m_nTargetY) <= kNearSquared) {
        // The stretch ends in the target's cell: the leg ends on the target.
        *lx = m_nTargetX;
        *ly = m_nTargetY;
    } else {
        *lx = endX + kCell / 2;
        *ly = endY + kCell / 2;
    }
    const bool last = m_nLegX == m_nTargetX && m_nLegY == m_nTargetY;
    *keep = onLeg && (last || Squared(x, y, m_nLegX, m_nLegY) > kLegDoneSquared);
    return true;
}

void KAutoPath::WalkToward(int tx, int ty) {
    KAutoPathWorld& w = World();
    int px, py;
    if (!w.ClientPoint(&px, &py)) return;
    const int64_t dx = int64_t{tx} - px, dy = int64_t{ty} - py;
    const int64_t d2 = dx * dx + dy * dy;
    if (d2 <= kNearSquared) {
        w.MoveTo(tx, ty);
        return;
    }
    const int h = ((g_GetDirIndex(px, py, tx, ty) + 4) >> 3) & 7;
    if (m_nHeading < 0) {
        m_nHeading = h;
    } else {
        int next = (m_nHeading + h) / 2;
        if (std::abs(h - m_nHeading) > 4) next = ((next - 4) % 8 + 8) % 8;
        m_nHeading = next;
    }
    const int wanted = static_cast<int>(std::min<int64_t>(kMaxFree, static_cast<int64_t>(std::sqrt(double(d2)))));
    if (TryHeading(px, py, m_nHeading, wanted)) return;
    const int old = m_nHeading;
    m_nHeading = -1;
    if (TryHeading(px, py, 8, kMaxFree)) return;
    TryHeading(px, py, (old - 4) & 7, kMaxFree);
}

int KAutoPath::FreeDistance(int px, int py, int heading, int step) {
    KAutoPathWorld& w = World();
    const int dx = DirX(heading), dy = DirY(heading);
    int free = 0;
    for (int k = 1; k * step <= kMaxFree; ++k) {
        const int fromX = px + static_cast<int>((int64_t{dx} * (k - 1) * step) >> 10);
        const int fromY = py + static_cast<int>((int64_t{dy} * (k - 1) * step) >> 10);
        if (w.Blocked(fromX, fromY, dx * step, dy * step)) return free;
        free = k * step;
    }
    return kMaxFree;
}

bool KAutoPath::TryHeading(int px, int py, int heading, int wanted) {
    KAutoPathWorld& w = World();
    const int step = std::max(1, w.StepLength());
    heading &= 7;
    int best = FreeDistance(px, py, heading, step);
    int bestHeading = heading;
    static constexpr int kTurns[4] = {1, -1, 2, -2};
    for (int t : kTurns) {
        if (best >= wanted) break;
        const int h = (heading + t) & 7;
        const int free = FreeDistance(px, py, h, step);
        if (free > best) {
            best = free;
            bestHeading = h;
        }
    }
    if (best == 0) return false;
    m_nHeading = bestHeading;
    w.MoveTo(px + static_cast<int>((int64_t{DirX(bestHeading)} * best) >> 10),
             py + static_cast<int>((int64_t{DirY(bestHeading)} * best) >> 10));
    return true;
}

void KAutoPath::RandomDetour(int px, int py) {
    KAutoPathWorld& w = World();
    int rx = 0, ry = 0;
    for (int i = 0; i < 100; ++i) {
        rx = 200 - static_cast<int>(w.Random(1000) * 400 / 1000);
        ry = static_cast<int>(std::sqrt(double(40000 - rx * rx)));
        if (w.Random(100) <= 50) ry = -ry;
        if (!w.Blocked(px, py, rx * 1024, ry * 1024)) break;
    }
    w.MoveTo(px + rx, py + ry);
}
