/*
 * Keeps a 16-bit primary and back buffer in ordinary memory and hands finished frames to a
 * plat::Display. Mode stores the wanted size, Init opens the display and makes the buffers, and
 * Exit undoes this. The long way for a frame is back buffer, primary, display; PresentSurface can
 * send a full-frame surface straight to the display, and m_pShown, m_bShownOnDisplay and
 * m_bBackStale then record that the buffers lag behind. Code that writes a presented surface has
 * to report it through SurfaceChanging, since the next present of that surface sends only the
 * reported areas.
 */
#include "engine/KDirectDraw.h"

#include <algorithm>

#include "engine/KColors.h"
#include "engine/KDebug.h"
#include "engine/KEngine.h"
#include "platform/Display.h"
#include "platform/Memory.h"

KDirectDraw* g_pDirectDraw = nullptr;

// ---------------------------------------------------------------------------
// KDDSurface

KDDSurface::KDDSurface(int width, int height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)) {
    // Both factors are widened first, so the product is formed in size_t and not in int.
    const size_t count = static_cast<size_t>(width_) * static_cast<size_t>(height_);
    if (count) pixels_.reset(static_cast<uint16_t*>(std::calloc(count, sizeof(uint16_t))));
    // Without memory the surface stays empty, as one of no size.
    if (!pixels_) width_ = height_ = 0;
}

// The body runs before the members are destroyed, so SurfaceGoing can still read the size while
// KDirectDraw drops its pointers to this surface.
KDDSurface::~KDDSurface() {
    if (g_pDirectDraw) g_pDirectDraw->SurfaceGoing(this);
}

// Keeps no lock state, so there is nothing to release afterwards. Writes through the pointer go
// unnoticed here; for a presented surface the writer reports them with SurfaceChanging.
uint16_t* KDDSurface::Lock(int* pitch) {
    if (pitch) *pitch = GetPitch();
    return Pixels();
}

namespace {
// Clamps r to [0, w) x [0, h); false when nothing is left.
bool ClampRect(RECT& r, int w, int h) {
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min(r.right, w);
    r.bottom = std::min(r.bottom, h);
    return r.left < r.right && r.top < r.bottom;
}
}  // namespace

// A null rect fills the whole surface. A surface without pixels has size 0 and fails ClampRect, so
// the null pixels_ is not indexed.
void KDDSurface::Fill(uint16_t colour, const RECT* rect) {
    RECT r = rect ? *rect : RECT{0, 0, width_, height_};
    if (!ClampRect(r, width_, height_)) return;
    for (int y = r.top; y < r.bottom; ++y) {
        uint16_t* row = &pixels_[static_cast<size_t>(y) * width_];
        std::fill(row + r.left, row + r.right, colour);
    }
}

// Copies when both rectangles have the same size and stretches otherwise; a null rectangle means
// the whole of its surface. The plain copy returns false when clipping leaves nothing, while the
// stretch returns true even if every pixel was skipped.
bool KDDSurface::Blt(const RECT* dst, const KDDSurface* src, const RECT* srcRect, const RECT* clip) {
    if (!src || !src->pixels_ || !pixels_) return false;
    // The clip itself is cut to this surface, so staying inside area is enough to keep writes
    // inside pixels_.
    const RECT area = clip ? RECT{std::max(clip->left, 0), std::max(clip->top, 0), std::min(clip->right, width_),
                                  std::min(clip->bottom, height_)}
                           : RECT{0, 0, width_, height_};
    const RECT d = dst ? *dst : RECT{0, 0, width_, height_};
    const RECT s = srcRect ? *srcRect : RECT{0, 0, src->width_, src->height_};
    const int dw = d.right - d.left, dh = d.bottom - d.top;
    const int sw = s.right - s.left, sh = s.bottom - s.top;
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return false;
    if (dw == sw && dh == sh) {
        // Plain copy: cut both rectangles alike to what lies on both surfaces.
        int cutL = std::max({0, area.left - d.left, -s.left});
        int cutT = std::max({0, area.top - d.top, -s.top});
        int cutR = std::max({0, d.right - area.right, s.right - src->width_});
        int cutB = std::max({0, d.bottom - area.bottom, s.bottom - src->height_});
        // What is cut from one rectangle is cut from the other, which keeps the pixels aligned.
        // With d.left -5, s.left 0 and a width of 20, cutL is 5, so 15 columns go from source
        // column 5 to destination column 0.
        const int w = dw - cutL - cutR, h = dh - cutT - cutB;
        if (w <= 0 || h <= 0) return false;
        for (int y = 0; y < h; ++y) {
            const uint16_t* from = &src->pixels_[static_cast<size_t>(s.top + cutT + y) * src->width_ + s.left + cutL];
            uint16_t* to = &pixels_[static_cast<size_t>(d.top + cutT + y) * width_ + d.left + cutL];
            std::copy(from, from + w, to);
        }
        return true;
    }
    // Stretch (nearest pixel), destination pixels outside either surface skipped.
    for (int y = std::max(d.top, area.top); y < std::min(d.bottom, area.bottom); ++y) {
        // Measured from the uncut d.top, so clipping does not shift the picture. Two source rows
        // stretched to four give rows 0, 0, 1, 1. The product is taken in 64 bits because offset
        // times height could overflow an int.
        const int sy = s.top + static_cast<int>(static_cast<int64_t>(y - d.top) * sh / dh);
        if (sy < 0 || sy >= src->height_) continue;
        for (int x = std::max(d.left, area.left); x < std::min(d.right, area.right); ++x) {
            const int sx = s.left + static_cast<int>(static_cast<int64_t>(x - d.left) * sw / dw);
            if (sx < 0 || sx >= src->width_) continue;
            pixels_[static_cast<size_t>(y) * width_ + x] = src->pixels_[static_cast<size_t>(sy) * src->width_ + sx];
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// KDirectDraw

namespace {
// The engine's start and stop functions reach the display through these.
int InitDisplayHook() { return g_pDirectDraw ? g_pDirectDraw->Init() : 1; }
// The hooks stay set after the object is destroyed, so the pointer is tested at the call.
void ExitDisplayHook() {
    if (g_pDirectDraw) g_pDirectDraw->Exit();
}
unsigned int DisplayMaskHook() { return g_GetRGBBitMask16(); }
}  // namespace

KDirectDraw::KDirectDraw() {
    g_pDirectDraw = this;
    g_EngineMediaHooks.initDisplay = InitDisplayHook;
    g_EngineMediaHooks.exitDisplay = ExitDisplayHook;
    g_EngineMediaHooks.displayMask16 = DisplayMaskHook;
}

KDirectDraw::~KDirectDraw() {
    Exit();
    // A newer object may have taken the pointer over; then it is left alone.
    if (g_pDirectDraw == this) g_pDirectDraw = nullptr;
}

void KDirectDraw::Mode(int fullScreen, int width, int height) {
    m_dwWindowMode = fullScreen == 0 ? 1 : 0;
    m_dwScreenWidth = static_cast<uint32_t>(width);
    m_dwScreenHeight = static_cast<uint32_t>(height);
}

// The steps build on each other: the display must be open before its desktop size can be read,
// that size sets the size of the buffers, and the back buffer gives the final pitch. Exit comes
// first so that a repeated Init starts with nothing left over. Returns 1 on success, 0 after the
// first step that fails.
int KDirectDraw::Init() {
    Exit();
    // The size asked for is the size of the frames the window shows.
    m_nFrameWidth = static_cast<int>(m_dwScreenWidth);
    m_nFrameHeight = static_cast<int>(m_dwScreenHeight);
    if (!CreateDirectDraw()) {
        g_MessageBox("DirectDraw : CreateDirectDraw() Failed");
        return 0;
    }
    if (!m_dwWindowMode) {
        g_DebugLog("g_SetDisplayMode()...");
        g_DebugLog("Screen Width  = %u", m_dwScreenWidth);
        g_DebugLog("Screen Height = %u", m_dwScreenHeight);
        g_DebugLog("Screen BPP    = %d", m_nRGBBitCount);
    }
    if (!GetDisplayMode()) {
        g_MessageBox("DirectDraw : GetDisplayMode() Failed");
        return 0;
    }
    if (!CreateSurface()) {
        g_MessageBox("DirectDraw : CreateSurface() Failed");
        return 0;
    }
    if (!GetSurfaceDesc()) {
        g_MessageBox("DirectDraw : GetSurfaceDesc() Failed");
        return 0;
    }
    return 1;
}

// A display that does not open is dropped again, so a non-null m_pDisplay means an opened one to
// the other methods.
bool KDirectDraw::CreateDirectDraw() {
    m_pDisplay = plat::CreateDisplay();
    plat::DisplayMode mode;
    mode.fullScreen = m_dwWindowMode == 0;
    mode.width = static_cast<int>(m_dwScreenWidth);
    mode.height = static_cast<int>(m_dwScreenHeight);
    if (!m_pDisplay || !m_pDisplay->Open(mode)) {
        m_pDisplay.reset();
        return false;
    }
    return true;
}

// Full screen keeps the size asked for. In a window the desktop size replaces it, which is why
// Init saves the frame size beforehand. The pitch counts two bytes a pixel, so 800 pixels give
// 1600.
bool KDirectDraw::GetDisplayMode() {
    if (!m_dwWindowMode) {
        m_dwScreenPitch = m_dwScreenWidth * 2;
        return true;
    }
    // In a window the screen is the desktop.
    int w = 0, h = 0;
    m_pDisplay->DesktopSize(w, h);
    if (w <= 0 || h <= 0) return false;
    m_dwScreenWidth = static_cast<uint32_t>(w);
    m_dwScreenHeight = static_cast<uint32_t>(h);
    m_dwScreenPitch = m_dwScreenWidth * 2;
    g_DebugLog("g_GetDisplayMode()...");
    g_DebugLog("Screen Width  = %u", m_dwScreenWidth);
    g_DebugLog("Screen Height = %u", m_dwScreenHeight);
    g_DebugLog("Screen Pitch  = %u", m_dwScreenPitch);
    return true;
}

// Both buffers take the screen size, which in a window may exceed the frame; Present sends only
// the top left part of the frame's size.
int KDirectDraw::CreateSurface() {
    if (!m_pDisplay || m_dwScreenWidth == 0 || m_dwScreenHeight == 0) return 0;
    const int w = static_cast<int>(m_dwScreenWidth), h = static_cast<int>(m_dwScreenHeight);
    m_pPrimary = std::make_unique<KDDSurface>(w, h);
    m_pBackBuffer = std::make_unique<KDDSurface>(w, h);
    return 1;
}

bool KDirectDraw::GetSurfaceDesc() {
    if (!m_pBackBuffer) return false;
    m_dwScreenPitch = static_cast<uint32_t>(m_pBackBuffer->GetPitch());
    m_nRGBBitCount = 16;
    const bool is555 = m_pDisplay->Layout() == plat::PixelLayout::RGB555;
    m_dwRGBBitMask16 = is555 ? 0x7FFF : 0xFFFF;
    // Bit 15 is set in 0xFFFF but not in 0x7FFF, so it tells the two layouts apart. The 32-bit
    // mask and g_RGB must follow the same layout, or colours would be packed differently from the
    // pixels on display.
    m_dwRGBBitMask32 = (m_dwRGBBitMask16 & 0x8000) ? 0x07E0F81F : 0x03E07C1F;
    g_RGB = (m_dwRGBBitMask16 & 0x8000) ? g_RGB565 : g_RGB555;
    g_DebugLog("g_GetSurfaceDesc()...");
    g_DebugLog("Surface Width   = %d", m_pBackBuffer->GetWidth());
    g_DebugLog("Surface Height  = %d", m_pBackBuffer->GetHeight());
    g_DebugLog("Surface Picth   = %u", m_dwScreenPitch);
    g_DebugLog("RGB Bit Count   = %d", m_nRGBBitCount);
    g_DebugLog("RGB Bit Mask16  = %x", m_dwRGBBitMask16);
    g_DebugLog("RGB Bit Mask32  = %x", m_dwRGBBitMask32);
    return true;
}

// May run repeatedly, as Init and the destructor both call it. The frame pointers are cleared
// before the buffers go, so the SurfaceGoing calls from their destructors find nothing to match.
void KDirectDraw::Exit() {
    ++m_uChanges;
    m_pPresentedFrom = m_pTracked = nullptr;
    m_pShown = nullptr;
    m_bShownOnDisplay = false;
    m_bBackStale = false;
    m_pBackBuffer.reset();
    m_pPrimary.reset();
    if (m_pDisplay) m_pDisplay->Close();
    m_pDisplay.reset();
}

// The caller owns the result and deletes it. Null means no display or a size below 1; when memory
// runs out the surface is still returned, but with size 0 and no pixels.
KDDSurface* KDirectDraw::CreateSurface(int width, int height) {
    if (!m_pDisplay || width <= 0 || height <= 0) return nullptr;
    auto* surface = new KDDSurface(width, height);
    // Written all over at once (the canvas at its first frame, a picture's
    // surface filled from the picture): its pages are made ready in one go.
    if (surface->Pixels())
        plat::PrepareForWriting(surface->Pixels(), size_t(surface->GetPitch()) * size_t(surface->GetHeight()));
    return surface;
}

int KDirectDraw::RestoreSurface() {
    if (m_pDisplay) m_pDisplay->Restore();
    return 1;
}

void KDirectDraw::SetClipperHWnd(HWND window) {
    if (window == m_hClipperWnd) return;
    m_hClipperWnd = window;
}

// SettleBack comes before the drawing because after a direct PresentSurface the back buffer may
// still hold an older frame, and a partial blit would then mix two frames.
void KDirectDraw::BltToBackBuffer(KDDSurface* surface, const RECT* dst, const RECT* src) {
    SettleBack();
    if (!m_pBackBuffer || !surface || !dst || !src) return;
    m_pBackBuffer->Blt(dst, surface, src);
}

// Null rectangles are allowed here and mean the whole surface, as in Blt.
void KDirectDraw::BltToFrontBuffer(KDDSurface* surface, const RECT* dst, const RECT* src) {
    SettleBack();
    if (!m_pPrimary || !surface) return;
    m_pPrimary->Blt(dst, surface, src);
    Present();
}

// The same rectangle serves as source and destination, so this is a plain copy. Present then sends
// the whole frame, not just rect.
void KDirectDraw::UpdateScreen(const RECT* rect) {
    SettleBack();
    if (!m_pPrimary || !m_pBackBuffer || !rect) return;
    m_pPrimary->Blt(rect, m_pBackBuffer.get(), rect);
    Present();
}

// Stretches rect over the frame area; when rect already has the frame's size, Blt takes its plain
// copy path.
void KDirectDraw::UpdateScreenZoom(const RECT* rect) {
    SettleBack();
    if (!m_pPrimary || !m_pBackBuffer || !rect) return;
    const RECT whole{0, 0, std::min(m_nFrameWidth, m_pPrimary->GetWidth()),
                     std::min(m_nFrameHeight, m_pPrimary->GetHeight())};
    m_pPrimary->Blt(&whole, m_pBackBuffer.get(), rect);
    Present();
}

void KDirectDraw::FillBackBuffer(unsigned long colour) {
    SettleBack();
    if (m_pBackBuffer) m_pBackBuffer->Fill(static_cast<uint16_t>(colour));
}

void* KDirectDraw::LockBackBuffer(int* pitch) {
    SettleBack();
    return m_pBackBuffer ? m_pBackBuffer->Lock(pitch) : nullptr;
}

void* KDirectDraw::LockPrimaryBuffer(int* pitch) {
    SettlePrimary();
    return m_pPrimary ? m_pPrimary->Lock(pitch) : nullptr;
}

// From here the display holds the primary's frame and no longer that of a surface. The pointers
// are therefore cleared, so the next PresentSurface sends a full frame instead of only changed
// areas.
void KDirectDraw::Present() {
    ++m_uChanges;
    m_pPresentedFrom = m_pTracked = nullptr;
    if (!m_pDisplay || !m_pPrimary) return;
    const int w = std::min(m_nFrameWidth, m_pPrimary->GetWidth());
    const int h = std::min(m_nFrameHeight, m_pPrimary->GetHeight());
    if (w <= 0 || h <= 0) return;
    m_pDisplay->Present(m_pPrimary->Pixels(), m_pPrimary->GetPitch(), w, h);
}

// Takes the direct way when both rectangles are exactly the frame and the surface covers it. Any
// other call goes through the back buffer and the primary.
void KDirectDraw::PresentSurface(KDDSurface* surface, const RECT* dst, const RECT* src) {
    if (!surface || !dst || !src) return;
    if (m_pDisplay && m_pPrimary && m_pBackBuffer) {
        const int w = std::min(m_nFrameWidth, m_pPrimary->GetWidth());
        const int h = std::min(m_nFrameHeight, m_pPrimary->GetHeight());
        const RECT whole{0, 0, w, h};
        auto same = [](const RECT& a, const RECT& b) {
            return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
        };
        if (w > 0 && h > 0 && same(*dst, whole) && same(*src, whole) && surface->GetWidth() >= w &&
            surface->GetHeight() >= h && surface->Pixels()) {
            // One copy: the display's own.
            m_pShown = surface;
            m_bShownOnDisplay = false;
            // FetchShownFrame and CopyPrimaryToBack use this rectangle later to bring the frame
            // back into the buffers.
            m_shownRect = whole;
            m_bBackStale = true;
            ++m_uChanges;
            // Has to be read before m_pPresentedFrom is overwritten below.
            const bool sameSurface = m_pPresentedFrom == surface;
            std::vector<plat::FrameArea>& changed = m_presentAreas;
            changed.clear();
            for (const Changed& k : m_changedSince)
                changed.push_back(
                    plat::FrameArea{k.rect.left, k.rect.top, k.rect.right - k.rect.left, k.rect.bottom - k.rect.top});
            m_pPresentedFrom = m_pTracked = surface;
            // The areas were copied to m_presentAreas above, so the list can restart for the next
            // frame before they are sent.
            m_changedSince.clear();
            if (sameSurface) {
                // The display holds this surface's last frame: only what
                // changed since goes.
                m_pDisplay->PresentAreas(surface->Pixels(), surface->GetPitch(), w, h, changed.data(),
                                         static_cast<int>(changed.size()));
            } else {
                m_pDisplay->Present(surface->Pixels(), surface->GetPitch(), w, h);
            }
            return;
        }
    }
    BltToBackBuffer(surface, dst, src);
    UpdateScreen(dst);
}

// Besides handing over the shown frame, it forgets the address. A new surface allocated at the
// same place would otherwise pass for the one last presented and be sent only in part.
void KDirectDraw::SurfaceGoing(const KDDSurface* surface) {
    SurfaceChanging(surface);
    if (surface && surface == m_pPresentedFrom) m_pPresentedFrom = m_pTracked = nullptr;
}

namespace {
constexpr size_t kMostChanged = 64;
constexpr int64_t kJoinSlack = 1024;
constexpr LONG kSentGroup = 16;
}  // namespace

// Records what changed on the tracked surface since it was presented. Independently of that, it
// marks a shown surface as about to differ from the frame on display. A null area means the whole
// surface.
void KDirectDraw::SurfaceChanging(const KDDSurface* surface, const RECT* area) {
    ++m_uChanges;
    if (surface && surface == m_pTracked) {
        // Grow the changed rectangle by the area, both cut to the surface;
        // once it covers the surface, further changes need no look.
        const int w = surface->GetWidth(), h = surface->GetHeight();
        RECT a = area ? *area : RECT{0, 0, w, h};
        if (ClampRect(a, w, h)) {
            // Rectangles that overlap, or whose union costs little more to
            // send than what was sent for both, become one; past
            // kMostChanged, all become one.  A row is sent in whole groups
            // of kSentGroup pixels (the display's lines); what a rectangle
            // costs is kept apart from its box, so that joins one after the
            // other never grow into the box round the whole scene (the
            // painter hands rectangles apart, a row of strips each).
            auto sentOf = [](const RECT& r) {
                // Rounds outwards to whole groups: columns 5 to 20 become 0 to 32, so ten such
                // rows cost 320 pixels.
                const LONG left = r.left & ~LONG{kSentGroup - 1}, right = (r.right + kSentGroup - 1) & ~LONG{kSentGroup - 1};
                return int64_t{right - left} * (r.bottom - r.top);
            };
            auto unite = [](const RECT& p, const RECT& q) {
                return RECT{std::min(p.left, q.left), std::min(p.top, q.top), std::max(p.right, q.right),
                            std::max(p.bottom, q.bottom)};
            };
            std::vector<Changed>& list = m_changedSince;
            // Each addition merges until no two rectangles of the list would
            // become one: an area inside one of them changes nothing.
            bool inside = false;
            for (const Changed& k : list)
                if (const RECT& c = k.rect; c.left <= a.left && c.top <= a.top && a.right <= c.right && a.bottom <= c.bottom) {
                    inside = true;
                    break;
                }
            int64_t needed = sentOf(a);
            // A join makes the area larger, so it may now meet rectangles already passed, and the
            // search starts again. Each join removes one entry, so the loop ends.
            for (bool merged = !inside; merged;) {
                merged = false;
                for (size_t i = 0; i < list.size(); ++i) {
                    const RECT& c = list[i].rect;
                    const RECT u = unite(c, a);
                    // Right and bottom edges are exclusive: rectangles that merely touch do not
                    // meet, though the cost test may still join them.
                    const bool meet = c.left < a.right && a.left < c.right && c.top < a.bottom && a.top < c.bottom;
                    if (meet || sentOf(u) <= list[i].need + needed + kJoinSlack) {
                        // Two 16 by 10 blocks at columns 0 and 32 need 160 each. Their union costs
                        // 480, which is within 320 + 1024, so they join, but need stays 320. Later
                        // joins are thus judged by the real cost and not by the gap in the box.
                        needed = std::min(list[i].need + needed, sentOf(u));
                        a = u;
                        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                        merged = true;
                        break;
                    }
                }
            }
            if (!inside) list.push_back({a, needed});
            if (list.size() > kMostChanged) {
                RECT all = list[0].rect;
                for (const Changed& k : list) all = unite(all, k.rect);
                list.assign(1, {all, sentOf(all)});
            }
            // The list is not empty here: either the area was added or an entry contains it. Once
            // tracking stops, m_pPresentedFrom stays set, so the next present sends this single
            // full rectangle.
            const RECT& c = list.back().rect;
            if (list.size() == 1 && c.left == 0 && c.top == 0 && c.right == w && c.bottom == h) m_pTracked = nullptr;
        }
    }
    // Drawing starts on the next frame: the shown one is not copied back
    // (that would cost a frame copy on every frame); should the primary
    // buffer be wanted, the display gives the frame back.
    if (surface && surface == m_pShown) {
        m_pShown = nullptr;
        m_bShownOnDisplay = true;
    }
}

// Brings the last directly presented frame into the primary, from the surface while it is
// unchanged, otherwise from the display. The markers are cleared at once, so a second call copies
// nothing.
void KDirectDraw::FetchShownFrame() {
    const KDDSurface* shown = m_pShown;
    const bool onDisplay = m_bShownOnDisplay;
    m_pShown = nullptr;
    m_bShownOnDisplay = false;
    if (!m_pPrimary) return;
    if (shown) {
        // The rectangle starts at 0, 0, so its right and bottom also serve as width and height in
        // the read below.
        m_pPrimary->Blt(&m_shownRect, shown, &m_shownRect);
    } else if (onDisplay && m_pDisplay) {
        // A display that keeps no copy leaves the primary with the frame it
        // last received.
        m_pDisplay->ReadFrame(m_pPrimary->Pixels(), m_pPrimary->GetPitch(), m_shownRect.right, m_shownRect.bottom);
    }
}

// The primary must already hold the shown frame, so a pending FetchShownFrame has to come first.
void KDirectDraw::CopyPrimaryToBack() {
    m_bBackStale = false;
    if (m_pPrimary && m_pBackBuffer) m_pBackBuffer->Blt(&m_shownRect, m_pPrimary.get(), &m_shownRect);
}
