/*
 * Owns the surface that drawing goes to and decides which part of each drawing call may reach it.
 * A drawing routine asks MakeClip for the visible part, locks the surface, writes and unlocks;
 * BltSurface and FillClip do their own clipping and leave the writing to the surface. The clip
 * rectangle, an optional paint window, the touched rectangle and the draw flag are shared by all
 * of these. Before pixels change the display is told of the area, and UpdateScreen finally
 * presents the surface.
 */
#include "engine/KCanvas.h"

#include <algorithm>

#include "engine/KDirectDraw.h"

KCanvas* g_pCanvas = nullptr;

// The canvas constructed last becomes the global one.
KCanvas::KCanvas() { g_pCanvas = this; }

KCanvas::~KCanvas() {
    Terminate();
    // Only the current global canvas clears the pointer, so destroying an older one doesn't detach
    // a newer.
    if (g_pCanvas == this) g_pCanvas = nullptr;
}

// Size and clip rectangle are set even when no surface results, which happens without a display or
// with a width that is not a multiple of four. Screen values are copied here, so a change of
// display mode needs another Init.
bool KCanvas::Init(int width, int height) {
    Terminate();
    m_nWidth = width;
    m_nHeight = height;
    m_ClipRect = RECT{0, 0, width, height};
    if (g_pDirectDraw && width > 0 && height > 0 && width % 4 == 0) {
        m_dwMask16 = g_pDirectDraw->GetRGBBitMask16();
        m_dwMask32 = g_pDirectDraw->GetRGBBitMask32();
        m_nScreenWidth = static_cast<int>(g_pDirectDraw->GetScreenWidth());
        m_nScreenHeight = static_cast<int>(g_pDirectDraw->GetScreenHeight());
        m_dwScreenPitch = g_pDirectDraw->GetScreenPitch();
        m_dwWindowed = g_pDirectDraw->GetScreenMode();
        m_pSurface.reset(g_pDirectDraw->CreateSurface(width, height));
    }
    return m_pSurface != nullptr;
}

void KCanvas::Terminate() { m_pSurface.reset(); }

namespace {
// The canvas is about to be drawn on inside `area` (null: anywhere): a frame
// shown straight from it is given up (not copied anywhere), and the display
// learns what changed.
void Changing(const KDDSurface* surface, const RECT* area = nullptr) {
    if (surface && g_pDirectDraw) g_pDirectDraw->SurfaceChanging(surface, area);
}
}  // namespace

KDDSurface* KCanvas::GetSurface() {
    // The caller may draw anywhere on the surface it gets, so no area is given.
    Changing(m_pSurface.get());
    return m_pSurface.get();
}

// A null result means nothing was locked; after any other result UnlockCanvas has to follow.
void* KCanvas::LockCanvas(int& pitch) {
    if (!m_pSurface) return nullptr;
    // Every drawing routine keeps to the clip rectangle (and to the paint
    // window, told to the display when it was set).
    if (!m_bWindow) Changing(m_pSurface.get(), &m_ClipRect);
    return m_pSurface->Lock(&pitch);
}

void KCanvas::UnlockCanvas() {
    if (m_pSurface) m_pSurface->Unlock();
}

// Cuts a picture to the visible area and returns 0 when there is nothing to draw, leaving c
// unwritten. left, top and right tell how much of the source was cut off. With visible columns 0
// to 100, x = -10 and width 150 give x 0, left 10, width 100 and right 40.
int KCanvas::MakeClip(int x, int y, int width, int height, KClipper* c) const {
    // 64-bit arithmetic: hostile positions and sizes must not overflow.
    // The clip rectangle is kept as given; drawing never leaves the canvas.
    int64_t L = std::max<int64_t>(m_ClipRect.left, 0), T = std::max<int64_t>(m_ClipRect.top, 0);
    int64_t R = std::min<int64_t>(m_ClipRect.right, m_nWidth), B = std::min<int64_t>(m_ClipRect.bottom, m_nHeight);
    bool cutBoth = false;
    if (m_bWindow) {
        // Whether the clip rectangle alone would cut both sides, then the
        // window's cut as well.
        const int64_t x0 = x, x1 = int64_t{x} + width;
        // Judged before the window narrows the limits, so cutBoth doesn't change with the window
        // being painted.
        cutBoth = x0 < L && x1 > R && int64_t{y} + height > T && y < B && L < R;
        L = std::max<int64_t>(L, m_Window.left);
        T = std::max<int64_t>(T, m_Window.top);
        R = std::min<int64_t>(R, m_Window.right);
        B = std::min<int64_t>(B, m_Window.bottom);
    }
    int64_t cx = x, cy = y, cw = width, ch = height, left = 0, top = 0, right = 0;
    if (cy < T) {
        top = T - cy;
        ch = height - top;
        cy = T;
    }
    if (ch <= 0) return 0;
    // A cut at the bottom only shortens the height; no amount is kept for it.
    if (B - cy < ch) ch = B - cy;
    if (ch <= 0) return 0;
    if (cx < L) {
        left = L - cx;
        cw = width - left;
        cx = L;
    }
    if (cw <= 0) return 0;
    if (R - cx < cw) {
        right = cw - (R - cx);
        cw = R - cx;
    }
    if (cw <= 0) return 0;
    if (!m_bWindow) cutBoth = left && right;
    // Comes before the draw flag is tested, so a pass with drawing switched off still collects the
    // area that would be covered.
    if (m_pTouched) Touch(static_cast<int>(cx), static_cast<int>(cy), static_cast<int>(cw), static_cast<int>(ch));
    if (!m_bDraw) return 0;
    if (c) {
        c->x = static_cast<int>(cx);
        c->y = static_cast<int>(cy);
        c->width = static_cast<int>(cw);
        c->height = static_cast<int>(ch);
        c->left = static_cast<int>(left);
        c->top = static_cast<int>(top);
        c->right = static_cast<int>(right);
        c->cutBoth = cutBoth;
    }
    return 1;
}

// Null removes the window. While one is set, the drawing calls no longer report their own areas,
// so with tell false no report is made here or by them.
void KCanvas::SetPaintWindow(const RECT* window, bool tell) {
    m_bWindow = window != nullptr;
    m_Window = window ? *window : RECT{0, 0, 0, 0};
    // Whatever is drawn until the next window keeps inside this one: the
    // display learns of it once, not at every call.
    if (m_bWindow && tell) Changing(m_pSurface.get(), &m_Window);
}

// Clips to the screen, not to the canvas or its clip rectangle. The rectangle is changed even when
// 0 is returned, and one of zero width or height still yields 1.
int KCanvas::RectClip(RECT* r) const {
    if (!r) return 0;
    r->left = std::max(r->left, 0);
    r->top = std::max(r->top, 0);
    r->right = std::min(r->right, m_nScreenWidth);
    r->bottom = std::min(r->bottom, m_nScreenHeight);
    return (r->right < r->left || r->bottom < r->top) ? 0 : 1;
}

void KCanvas::UpdateScreen() {
    if (!m_pSurface || !g_pDirectDraw) return;
    RECT src{0, 0, m_nWidth, m_nHeight};
    src.left = std::max(src.left, 0);
    src.top = std::max(src.top, 0);
    src.right = std::min(src.right, m_nWidth);
    src.bottom = std::min(src.bottom, m_nHeight);
    // The window shows its own frame, so client and screen coordinates agree.
    RECT dst = src;
    if (dst.left < 0) {
        src.left -= dst.left;
        dst.left = 0;
    }
    if (dst.top < 0) {
        src.top -= dst.top;
        dst.top = 0;
    }
    // Both rectangles lose the same amount, so the picture is cut and never scaled: a canvas 1000
    // wide on a screen of 800 presents 800 columns.
    if (dst.right > m_nScreenWidth) {
        src.right -= dst.right - m_nScreenWidth;
        dst.right = m_nScreenWidth;
    }
    if (dst.bottom > m_nScreenHeight) {
        src.bottom -= dst.bottom - m_nScreenHeight;
        dst.bottom = m_nScreenHeight;
    }
    if (dst.right <= dst.left || dst.bottom <= dst.top) return;
    g_pDirectDraw->PresentSurface(m_pSurface.get(), &dst, &src);
}

// Grows the touched rectangle to enclose the new one; an empty one is replaced, or its stale
// corner would be drawn in. Callers make sure m_pTouched is set.
void KCanvas::Touch(int x, int y, int width, int height) const {
    RECT& t = *m_pTouched;
    if (t.left >= t.right || t.top >= t.bottom) {
        t = RECT{x, y, x + width, y + height};
        return;
    }
    t.left = std::min(t.left, x);
    t.top = std::min(t.top, y);
    t.right = std::max(t.right, x + width);
    t.bottom = std::max(t.bottom, y + height);
}

void KCanvas::BltSurface(KDDSurface* surface, const RECT* dst) {
    if (!m_pSurface || !surface || !dst) return;
    RECT clip{std::max(m_ClipRect.left, 0), std::max(m_ClipRect.top, 0), std::min(m_ClipRect.right, m_nWidth),
              std::min(m_ClipRect.bottom, m_nHeight)};
    if (m_bWindow)
        clip = RECT{std::max(clip.left, m_Window.left), std::max(clip.top, m_Window.top),
                    std::min(clip.right, m_Window.right), std::min(clip.bottom, m_Window.bottom)};
    const RECT area{std::max(clip.left, dst->left), std::max(clip.top, dst->top), std::min(clip.right, dst->right),
                    std::min(clip.bottom, dst->bottom)};
    if (area.left >= area.right || area.top >= area.bottom) return;
    if (m_pTouched) Touch(area.left, area.top, area.right - area.left, area.bottom - area.top);
    if (!m_bDraw) return;
    if (!m_bWindow) Changing(m_pSurface.get(), &area);
    // dst is passed on uncut with the clip beside it; area serves only the early exits and the
    // reports above.
    m_pSurface->Blt(dst, surface, nullptr, &clip);
}

// Fills the clip rectangle, narrowed to the canvas and any paint window, with the low 16 bits of
// colour.
void KCanvas::FillClip(int colour) {
    if (!m_pSurface) return;
    RECT area{std::max(m_ClipRect.left, 0), std::max(m_ClipRect.top, 0), std::min(m_ClipRect.right, m_nWidth),
              std::min(m_ClipRect.bottom, m_nHeight)};
    if (m_bWindow)
        area = RECT{std::max(area.left, m_Window.left), std::max(area.top, m_Window.top),
                    std::min(area.right, m_Window.right), std::min(area.bottom, m_Window.bottom)};
    if (area.left >= area.right || area.top >= area.bottom) return;
    if (m_pTouched) Touch(area.left, area.top, area.right - area.left, area.bottom - area.top);
    if (!m_bDraw) return;
    if (!m_bWindow) Changing(m_pSurface.get(), &area);
    m_pSurface->Fill(static_cast<uint16_t>(colour), &area);
}
