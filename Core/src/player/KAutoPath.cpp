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

int DirX(int heading8) { return g_DirStepX((heading8 & 7) * 8); }
int DirY(int heading8) { return g_DirStepY((heading8 & 7) * 8); }

}  // namespace

int KAutoPath::Walk(int subWorldId, int x0, int y0, int x1, int y1) {
    if (!m_Map.IsLoaded() || m_Map.MapId() != subWorldId) return 0;
    m_nSubWorldId = subWorldId;
    m_nStartX = x0;
    m_nStartY = y0;
    m_nTargetX = x1;
    m_nTargetY = y1;
    m_nLastDistance = 0;
    m_nUnchanged = 0;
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
    m_nCurrentX = x;
    m_nCurrentY = y;
    int wx, wy;
    if (m_Map.GetWaypoint(x, y, &wx, &wy, 2) == KPathMap::FOUND) WalkToward(wx, wy);
    const int64_t dx = int64_t{m_nTargetX} - x, dy = int64_t{m_nTargetY} - y;
    const int64_t d = dx * dx + dy * dy;
    if (d != m_nLastDistance) {
        m_nLastDistance = d;
        m_nUnchanged = 0;
        return;
    }
    ++m_nUnchanged;
    if (d > 10000) {
        int px, py;
        if (World().ClientPoint(&px, &py)) RandomDetour(px, py);
    }
    if (m_nUnchanged >= kStuckSteps) {
        Stop();
        World().SystemMessage("\xA7\xB7 \xAE\xD5n n\xACi c\xC7n \xAE\xD5n!");
    }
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
