/*
 * Holds a polygon of up to kMaxVertex integer points in poly_ and edits, queries and moves it.
 * AddPointToVertex accepts a point only if all corners still turn the same way, and
 * IsPointInPolygon relies on that by comparing the point's side of each edge. Vertex order matters
 * throughout, because the last vertex joins back to the first. The editing methods return 1 on
 * success and 0 when they refuse.
 */
#include "engine/KPolygon.h"

#include <cstdint>
#include <cstring>

namespace {
// Signs of the non-zero values must all agree.
struct SignCheck {
    int sign = 0;
    bool Add(int64_t v) {
        // Zero passes without fixing a sign, so points in line with an edge are accepted: 5, 0, 7
        // agree, 5, 0, -2 do not.
        if (v == 0) return true;
        int s = v > 0 ? 1 : -1;
        if (sign == 0) sign = s;
        return sign == s;
    }
};
}  // namespace

void KPolygon::Clear() { std::memset(&poly_, 0, sizeof(poly_)); }

int KPolygon::AddPointToVertex(int x, int y) {
    int n = poly_.nVertex;
    if (n < 0 || n >= kMaxVertex) return 0;
    poly_.Pos[n].x = x;
    poly_.Pos[n].y = y;
    // Three corners cannot turn in different directions, so the check starts with the fourth
    // point.
    if (n <= 2) {
        poly_.nVertex = n + 1;
        return 1;
    }
    int m = n + 1;
    SignCheck turns;
    for (int i = 0; i < m; ++i) {
        const POINT& p = poly_.Pos[(i + m - 1) % m];
        const POINT& c = poly_.Pos[i];
        const POINT& q = poly_.Pos[(i + 1) % m];
        // Cross product of the two edges at corner c. With (0,0), (10,0), (10,10), adding (0,10)
        // gives 100 at every corner and is accepted; adding (5,2) gives 20, 100, 50, then -30 and
        // is refused.
        int64_t s = static_cast<int64_t>(p.y - c.y) * (q.x - c.x) - static_cast<int64_t>(p.x - c.x) * (q.y - c.y);
        if (!turns.Add(s)) {
            poly_.Pos[n] = POINT{0, 0};
            return 0;
        }
    }
    poly_.nVertex = m;
    return 1;
}

// Never goes below three vertices. An index past the end removes the last one.
int KPolygon::RemoveIndexVertex(int index) {
    int n = poly_.nVertex;
    if (n < 4 || index < 0) return 0;
    if (index > n - 1) index = n - 1;
    for (int i = index; i < n - 1; ++i) poly_.Pos[i] = poly_.Pos[i + 1];
    poly_.Pos[n - 1] = POINT{0, 0};
    poly_.nVertex = n - 1;
    return 1;
}

int KPolygon::GetIndexVertex(int index, POINT* out) const {
    if (!out || index < 0 || index >= poly_.nVertex) return 0;
    *out = poly_.Pos[index];
    return 1;
}

// The mean of the vertices, not the centre of the area; division truncates toward zero.
void KPolygon::GetCenterPos(POINT* out) const {
    if (!out) return;
    int n = poly_.nVertex;
    if (n <= 0) {
        *out = POINT{0, 0};
        return;
    }
    int64_t sx = 0, sy = 0;
    for (int i = 0; i < n; ++i) {
        sx += poly_.Pos[i].x;
        sy += poly_.Pos[i].y;
    }
    out->x = static_cast<int32_t>(sx / n);
    out->y = static_cast<int32_t>(sy / n);
}

// Ties go to the lowest index. An empty polygon also gives 0, so check the count first.
int KPolygon::GetLeftVertex() const {
    int best = 0;
    for (int i = 1; i < poly_.nVertex; ++i)
        if (poly_.Pos[i].x < poly_.Pos[best].x) best = i;
    return best;
}

int KPolygon::GetRightVertex() const {
    int best = 0;
    for (int i = 1; i < poly_.nVertex; ++i)
        if (poly_.Pos[i].x > poly_.Pos[best].x) best = i;
    return best;
}

int KPolygon::GetNearVertex(POINT p) const {
    if (poly_.nVertex <= 0) return -1;
    int best = 0;
    int64_t bestD = -1;
    for (int i = 0; i < poly_.nVertex; ++i) {
        int64_t dx = static_cast<int64_t>(poly_.Pos[i].x) - p.x;
        int64_t dy = static_cast<int64_t>(poly_.Pos[i].y) - p.y;
        // Squared distance orders the same as the real one and needs no root.
        int64_t d = dx * dx + dy * dy;
        if (bestD < 0 || d < bestD) {
            bestD = d;
            best = i;
        }
    }
    return best;
}

// An empty polygon contains every point, and points on the outline count as inside.
int KPolygon::IsPointInPolygon(int x, int y) const {
    int n = poly_.nVertex;
    if (n <= 0) return 1;
    SignCheck sides;
    for (int i = 0; i < n; ++i) {
        const POINT& a = poly_.Pos[i];
        const POINT& b = poly_.Pos[(i + 1) % n];
        int64_t ax = static_cast<int64_t>(a.x) - x, ay = static_cast<int64_t>(a.y) - y;
        int64_t bx = static_cast<int64_t>(b.x) - x, by = static_cast<int64_t>(b.y) - y;
        if (!sides.Add(ax * by - ay * bx)) return 0;
    }
    return 1;
}

// Makes vertex start the first and keeps the cyclic order; -1 means the last vertex. A B C D with
// start 1 becomes B C D A, so the next added point falls between A and B.
void KPolygon::LoopVertex(int start) {
    int n = poly_.nVertex;
    if (n <= 0) return;
    if (start < 0) start += n;
    if (start < 0 || start > n) return;
    POINT old[kMaxVertex];
    std::memcpy(old, poly_.Pos, sizeof(old));
    for (int j = 0; j < n; ++j) poly_.Pos[j] = old[(start + j) % n];
}

// Even directions move along one axis, odd ones by distance on both: direction 3, distance 5 moves
// by (-5, -5).
int KPolygon::ShiftVertex(int direction, int distance) {
    static const int kDx[8] = {0, -1, -1, -1, 0, 1, 1, 1};
    static const int kDy[8] = {1, 1, 0, -1, -1, -1, 0, 1};
    if (direction < 0 || direction > 7) return 0;
    for (int i = 0; i < poly_.nVertex; ++i) {
        poly_.Pos[i].x += kDx[direction] * distance;
        poly_.Pos[i].y += kDy[direction] * distance;
    }
    return 1;
}
