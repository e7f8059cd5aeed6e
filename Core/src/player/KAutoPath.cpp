#include "player/KAutoPath.h"

#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "core/CoreNotify.h"
#include "map/KPathMap.h"
#include "npc/Npc.h"

KAutoPath g_AutoPath(g_PathMap);

namespace {

constexpr int kMaxFree = 500;
constexpr int kNearSquared = 40000;  // 200 units: walked to directly
constexpr int kStuckSteps = 10;
// The route ahead that a leg may reach, in cells: further than the longest
// run goes, so that a long straight stretch is seen whole and split evenly.
constexpr size_t kRouteWindow = 512;
// A character waiting for the rate of runs is not taken for stuck.
static_assert(KAutoPath::kRunGap <= kStuckSteps);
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
    // keeps the run the character is on.
    const bool same = m_bActive && m_nSubWorldId == subWorldId && m_nTargetX == x1 && m_nTargetY == y1;
    m_nSubWorldId = subWorldId;
    m_nStartX = x0;
    m_nStartY = y0;
    m_nTargetX = x1;
    m_nTargetY = y1;
    m_nLastDistance = 0;
    m_nUnchanged = 0;
    if (!same) {
        m_bRun = false;
        m_nRunX = m_nRunY = 0;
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
    m_bRun = false;
    m_nRunX = m_nRunY = 0;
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
    m_bRanOnce = false;
    m_uRunFrame = 0;
}

bool KAutoPath::MayRun() { return !m_bRanOnce || World().Frame() - m_uRunFrame >= kRunGap; }

void KAutoPath::Run(int x, int y) {
    KAutoPathWorld& w = World();
    w.MoveTo(x, y);
    m_bRun = true;
    m_nRunX = x;
    m_nRunY = y;
    m_bRanOnce = true;
    m_uRunFrame = w.Frame();
}

void KAutoPath::Step(int subWorldId, int x, int y) {
    if (!m_bActive || subWorldId != m_nSubWorldId) {
        Stop();
        return;
    }
    if (!m_Map.IsLoaded() || m_Map.MapId() != subWorldId) return;
    const bool moved = !m_bRun || x != m_nCurrentX || y != m_nCurrentY;
    m_nStill = moved ? 0 : m_nStill + 1;
    m_nCurrentX = x;
    m_nCurrentY = y;
    // A straight leg crosses cells the search may not have reached yet:
    // the search goes on for the character's cell (at once when reached).
    m_Map.FindPath(x, y, m_nTargetX, m_nTargetY, 1);
    int wx, wy;
    const int where = m_Map.GetWaypoint(x, y, &wx, &wy, 1);
    if (where == KPathMap::AT_ROOT) {
        // In the target's cell: there, once the character runs to the
        // target point itself.
        if (!m_bRun || m_nRunX != m_nTargetX || m_nRunY != m_nTargetY) {
            if (!MayRun()) return;
            Run(m_nTargetX, m_nTargetY);
        }
        Arrive();
        return;
    }
    // A run goes out for the first leg, for the next one when the character
    // stands at the end of its run, and again when it has stood two steps
    // on its way: one run a leg, not one a frame.
    const bool atEnd = m_bRun && x == m_nRunX && y == m_nRunY;
    const bool stopped = m_bRun && !atEnd && m_nStill >= 2;
    // Held back by the rate of runs, it waits at most a run's gap (fewer
    // steps than make it stuck).
    if (where == KPathMap::FOUND && (!m_bRun || atEnd || stopped) && MayRun()) {
        int rx, ry;
        if (NextRun(x, y, stopped, &rx, &ry) && (!m_bRun || stopped || rx != m_nRunX || ry != m_nRunY)) {
            if (stopped) {
                // Held up on its way: around the scene's barriers.
                WalkToward(rx, ry);
                m_nStill = 0;
            } else {
                Run(rx, ry);
            }
        }
    }
    const int64_t d = Squared(x, y, m_nTargetX, m_nTargetY);
    if (d != m_nLastDistance) {
        m_nLastDistance = d;
        m_nUnchanged = 0;
        return;
    }
    ++m_nUnchanged;
    if (d > 10000 && MayRun()) {
        int px, py;
        if (World().ClientPoint(&px, &py)) RandomDetour(px, py);
    }
    if (m_nUnchanged >= kStuckSteps) Arrive();
}

bool KAutoPath::NextRun(int x, int y, bool onTheWay, int* rx, int* ry) {
    const std::vector<std::pair<int, int>> route = m_Map.RouteAhead(x, y, kRouteWindow);
    if (route.empty()) return false;
    // String pulling: the farthest point of the route ahead that a straight
    // line reaches, looked for from the far end.  For a character held up
    // on its way, the end of its run counts as reached, so that standing
    // beside the line never turns it back.
    int lx = 0, ly = 0;
    for (size_t i = route.size(); i-- > 0;) {
        const auto [cx, cy] = route[i];
        const bool root = cx == m_Map.RootX() && cy == m_Map.RootY();
        const int px = root ? m_nTargetX : m_Map.CellMidX(cx);
        const int py = root ? m_nTargetY : m_Map.CellMidY(cy);
        const bool current = onTheWay && px == m_nRunX && py == m_nRunY;
        if (i == 0 || current || m_Map.LineClear(x, y, px, py)) {
            lx = px;
            ly = py;
            break;
        }
    }
    // A leg longer than a run reaches goes in even parts.
    const int64_t dx = int64_t{lx} - x, dy = int64_t{ly} - y;
    const int64_t span = std::max(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy);
    if (span > kMaxRun) {
        const int64_t parts = (span + kMaxRun - 1) / kMaxRun;
        lx = static_cast<int>(x + dx / parts);
        ly = static_cast<int>(y + dy / parts);
    }
    *rx = lx;
    *ry = ly;
    return true;
}

void KAutoPath::WalkToward(int tx, int ty) {
    KAutoPathWorld& w = World();
    int px, py;
    if (!w.ClientPoint(&px, &py)) return;
    const int64_t dx = int64_t{tx} - px, dy = int64_t{ty} - py;
    const int64_t d2 = dx * dx + dy * dy;
    if (d2 <= kNearSquared) {
        Run(tx, ty);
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
    Run(px + static_cast<int>((int64_t{DirX(bestHeading)} * best) >> 10),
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
    Run(px + rx, py + ry);
}
