// Pixels and lines.
#include <algorithm>
#include <cstdlib>

#include "CanvasBlend.h"
#include "engine/KCanvas.h"

// A pixel must pass the clip rectangle, the canvas bounds and, when m_bWindow is set, the paint
// window. The bounds test keeps the write inside the surface even if the clip rectangle reaches
// past it.
void KCanvas::DrawPixel(int x, int y, int colour) {
    if (x < m_ClipRect.left || x >= m_ClipRect.right || y < m_ClipRect.top || y >= m_ClipRect.bottom) return;
    if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight) return;
    if (m_bWindow && (x < m_Window.left || x >= m_Window.right || y < m_Window.top || y >= m_Window.bottom)) return;
    // Touch comes before the m_bDraw test, so the pixel is reported even when drawing is off.
    if (m_pTouched) Touch(x, y, 1, 1);
    if (!m_bDraw) return;
    int pitch = 0;
    auto* base = static_cast<uint8_t*>(LockCanvas(pitch));
    if (!base) return;
    reinterpret_cast<uint16_t*>(base + static_cast<size_t>(y) * pitch)[x] = static_cast<uint16_t>(colour);
    UnlockCanvas();
}

void KCanvas::DrawPixelAlpha(int x, int y, int colour, int alpha) {
    if (x < m_ClipRect.left || x >= m_ClipRect.right || y < m_ClipRect.top || y >= m_ClipRect.bottom) return;
    if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight) return;
    if (m_bWindow && (x < m_Window.left || x >= m_Window.right || y < m_Window.top || y >= m_Window.bottom)) return;
    if (m_pTouched) Touch(x, y, 1, 1);
    if (!m_bDraw) return;
    int pitch = 0;
    auto* base = static_cast<uint8_t*>(LockCanvas(pitch));
    if (!base) return;
    uint16_t& p = reinterpret_cast<uint16_t*>(base + static_cast<size_t>(y) * pitch)[x];
    // The weight runs backwards: a higher alpha keeps more of the canvas. If ClampAlpha leaves 8
    // as it is, the colour weighs 24/32 and the old pixel 8/32.
    p = canvas::Mix(static_cast<uint16_t>(colour), p, static_cast<uint32_t>(32 - canvas::ClampAlpha(alpha)),
                    m_dwMask32);
    UnlockCanvas();
}

namespace {
// Bresenham walk from (x1, y1) to (x2, y2); the end point is plotted last.
template <class Plot>
void WalkLine(int x1, int y1, int x2, int y2, Plot plot) {
    // Widened before subtracting, since the distance between two ints, and its double, can
    // overflow an int.
    const long long dx2 = 2 * std::llabs(static_cast<long long>(x2) - x1);
    const long long dy2 = 2 * std::llabs(static_cast<long long>(y2) - y1);
    const int sx = x2 > x1 ? 1 : -1, sy = y2 > y1 ? 1 : -1;
    int x = x1, y = y1;
    if (dy2 < dx2) {
        // From (0, 0) to (4, 2), dx2 is 8, dy2 is 4 and err starts at 0, giving (0,0) (1,1) (2,1)
        // (3,2) (4,2). A tie steps at once, so the reverse walk passes through (3,1) and (1,0)
        // instead.
        long long err = dy2 - (dx2 >> 1);
        while (x != x2) {
            plot(x, y);
            if (err >= 0) {
                y += sy;
                err -= dx2;
            }
            err += dy2;
            x += sx;
        }
    } else {
        // Equal distances land here too. With x1 == x2 err stays negative, so x never moves; a
        // single point skips the loop.
        long long err = dx2 - (dy2 >> 1);
        while (y != y2) {
            plot(x, y);
            y += sy;
            if (err >= 0) {
                x += sx;
                err -= dy2;
            }
            err += dx2;
        }
    }
    plot(x, y);
}
}  // namespace

void KCanvas::DrawLine(int x1, int y1, int x2, int y2, int colour) {
    if (x1 == x2 || y1 == y2) {
        // Along a row or a column: the pixels kept (the clip rectangle, the
        // canvas, the paint window) in one run, as the walk plots them.
        long long l = std::min(x1, x2), r = std::max(x1, x2) + 1LL, t = std::min(y1, y2), b = std::max(y1, y2) + 1LL;
        l = std::max<long long>({l, m_ClipRect.left, 0});
        t = std::max<long long>({t, m_ClipRect.top, 0});
        r = std::min<long long>({r, m_ClipRect.right, m_nWidth});
        b = std::min<long long>({b, m_ClipRect.bottom, m_nHeight});
        if (m_bWindow) {
            l = std::max<long long>(l, m_Window.left);
            t = std::max<long long>(t, m_Window.top);
            r = std::min<long long>(r, m_Window.right);
            b = std::min<long long>(b, m_Window.bottom);
        }
        // Must precede Touch and the lock: a line wholly clipped away leaves an empty or inverted
        // range.
        if (l >= r || t >= b) return;
        if (m_pTouched) Touch(int(l), int(t), int(r - l), int(b - t));
        if (!m_bDraw) return;
        int pitch = 0;
        auto* base = static_cast<uint8_t*>(LockCanvas(pitch));
        if (!base) return;
        for (long long y = t; y < b; ++y) {
            auto* row = reinterpret_cast<uint16_t*>(base + static_cast<size_t>(y) * pitch);
            for (long long x = l; x < r; ++x) row[x] = static_cast<uint16_t>(colour);
        }
        UnlockCanvas();
        return;
    }
    // A slanted line is clipped, touched and locked pixel by pixel, and its off-canvas part is
    // still walked.
    WalkLine(x1, y1, x2, y2, [&](int x, int y) { DrawPixel(x, y, colour); });
}

void KCanvas::DrawLineAlpha(int x1, int y1, int x2, int y2, int colour, int alpha) {
    // The walk visits each point once, so no pixel is blended twice.
    WalkLine(x1, y1, x2, y2, [&](int x, int y) { DrawPixelAlpha(x, y, colour, alpha); });
}
