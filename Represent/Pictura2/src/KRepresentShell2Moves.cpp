// Calls that only moved since the last frame: a figure walking, the name
// above it, its life bar.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "KRepresentShell2.h"
#include "KeptCalls.h"

using namespace pictura::kept;

namespace {

// The screen point of a call's (x, y, z) under its camera, as ToScreen
// gives it; false when it does not fit an int (or is the kept pen's mark).
bool ScreenPoint(int32_t x, int32_t y, int32_t z, bool world, int ox, int oy, int64_t* sx, int64_t* sy) {
    int64_t px = x, py = y;
    if (world) {
        px = int64_t{x} - ox;
        py = int64_t{y / 2} - static_cast<int32_t>((static_cast<int64_t>(z) * 887) >> 10) - oy;
    }
    *sx = px;
    *sy = py;
    auto fits = [](int64_t v) { return v > INT32_MIN && v <= INT32_MAX; };
    return fits(px) && fits(py);
}

// r moved by (dx, dy), when it stays within int.
bool MovedRect(const RECT& r, int64_t dx, int64_t dy, RECT* out) {
    const int64_t v[4] = {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
    for (int64_t e : v)
        if (e < INT32_MIN || e > INT32_MAX) return false;
    *out = RECT{static_cast<LONG>(v[0]), static_cast<LONG>(v[1]), static_cast<LONG>(v[2]), static_cast<LONG>(v[3])};
    return true;
}

}  // namespace

bool KRepresentShell2::MovedFrom(const FrameCall& was, FrameCall& c, const RECT& bounds) {
    if (was.fresh || c.fresh || was.op != c.op || was.size != c.size) return false;
    const uint8_t* pa = Bytes(m_Last, was);
    const uint8_t* pb = Bytes(m_Kept, c);
    int64_t ax = 0, ay = 0, bx = 0, by = 0;
    if (c.op == Op::Record && !IsImageKind(c.kind)) {
        // A point, line or rectangle (a life bar) of the same colour with
        // both ends moved alike: measured from its ends like a new one.
        if (was.kind != c.kind || was.singlePlane != c.singlePlane) return false;
        const bool point = c.kind == DRAW_KIND_POINTS;
        const size_t colourAt = point ? 12 : 24;
        if (c.size < colourAt || !SameBytes(pa + colourAt, pb + colourAt, c.size - colourAt)) return false;
        int32_t va[6] = {}, vb[6] = {};
        std::memcpy(va, pa, colourAt);
        std::memcpy(vb, pb, colourAt);
        const bool world = !c.singlePlane;
        for (size_t e = 0; e < colourAt / 12; ++e) {
            int64_t ex = 0, ey = 0, fx = 0, fy = 0;
            if (!ScreenPoint(va[3 * e], va[3 * e + 1], va[3 * e + 2], world, was.originX, was.originY, &ex, &ey) ||
                !ScreenPoint(vb[3 * e], vb[3 * e + 1], vb[3 * e + 2], world, c.originX, c.originY, &fx, &fy))
                return false;
            if (e == 0) {
                ax = fx - ex, ay = fy - ey;
            } else if (fx - ex != ax || fy - ey != ay) {
                return false;
            }
        }
        return true;
    }
    if (c.op == Op::Record) {
        // Everything but the point the same: the picture (by id), its frame,
        // the mode, colours, part and the rest of the record.
        if (!IsImageKind(c.kind) || c.kind == DRAW_KIND_SURFACES || was.kind != c.kind ||
            was.singlePlane != c.singlePlane || was.nameId != c.nameId)
            return false;
        if (!SameBytes(pa + 12, pb + 12, kNameAt - 12) ||
            !SameBytes(pa + kKeptHintEnd, pb + kKeptHintEnd, c.size - kKeptHintEnd))
            return false;
        int32_t va[3], vb[3];
        std::memcpy(va, pa, sizeof va);
        std::memcpy(vb, pb, sizeof vb);
        const bool world = !c.singlePlane;
        if (!ScreenPoint(va[0], va[1], va[2], world, was.originX, was.originY, &ax, &ay) ||
            !ScreenPoint(vb[0], vb[1], vb[2], world, c.originX, c.originY, &bx, &by))
            return false;
    } else if (c.op == Op::PlainText) {
        // The same text, font, colours and width: only where it starts.
        PlainHead ha, hb;
        std::memcpy(&ha, pa, sizeof ha);
        std::memcpy(&hb, pb, sizeof hb);
        const bool world = hb.z != REPRESENT_SCREEN_Z;
        if (ha.fontId != hb.fontId || ha.lineWidth != hb.lineWidth || ha.length != hb.length ||
            ha.color != hb.color || ha.border != hb.border || (ha.z != REPRESENT_SCREEN_Z) != world ||
            !SameBytes(pa + sizeof ha, pb + sizeof hb, c.size - sizeof hb))
            return false;
        // A text at the kept pen starts where the one before it ended.
        if (!ScreenPoint(ha.x, ha.y, ha.z, world, was.originX, was.originY, &ax, &ay) ||
            !ScreenPoint(hb.x, hb.y, hb.z, world, c.originX, c.originY, &bx, &by))
            return false;
    } else {
        return false;
    }
    const int64_t dx = bx - ax, dy = by - ay;
    if (c.op == Op::Record) {
        // The last frame's plan moved, made in its paint with the store as
        // it is now; none, and the call is planned when it is measured.
        const size_t at = static_cast<size_t>(&was - m_Last.calls.data());
        if (at >= m_LastPlans.size()) return true;
        const ImagePlan& lp = m_LastPlans[at];
        if (lp.stamp != PlanStamp(m_uPlanFrame - 1) || lp.screenLater) return true;
        RECT draw{lp.drawX, lp.drawY, lp.drawX, lp.drawY}, part;
        if (!MovedRect(draw, dx, dy, &draw) || !MovedRect(lp.partRect, dx, dy, &part)) return true;
        ImagePlan& p = m_Plans[static_cast<size_t>(&c - m_Kept.calls.data())];
        CopyPlan(p, lp);
        p.drawX = draw.left;
        p.drawY = draw.top;
        p.partRect = part;
        p.stamp = PlanStamp(m_uPlanFrame);
    }
    // Pixels clipped by nothing (all inside the bounds, on no side) are the
    // same pixels moved, and cut by the bounds where they leave them.
    const RECT& r = was.rect;
    if (!was.measured || Empty(r) || r.left <= bounds.left || r.top <= bounds.top || r.right >= bounds.right ||
        r.bottom >= bounds.bottom)
        return true;
    RECT moved;
    if (MovedRect(r, dx, dy, &moved)) {
        moved = RECT{std::max(moved.left, bounds.left), std::max(moved.top, bounds.top),
                     std::min(moved.right, bounds.right), std::min(moved.bottom, bounds.bottom)};
        c.rect = Empty(moved) ? RECT{0, 0, 0, 0} : moved;
        c.measured = true;
    }
    return true;
}
