// The engine's one display object: the screen (through the platform display),
// the primary and back buffers, and the 16-bit pixel layout that every
// drawing routine works in.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/Win32Defs.h"

namespace plat {
class Display;
struct FrameArea;
}

// A block of 16-bit pixels in memory: the back buffer, the primary buffer and
// every off-screen surface (the canvas among them).
class KDDSurface {
public:
    KDDSurface(int width, int height);
    ~KDDSurface();
    KDDSurface(const KDDSurface&) = delete;
    KDDSurface& operator=(const KDDSurface&) = delete;
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    int GetPitch() const { return width_ * 2; }
    // The first pixel and the pitch in bytes; null for an empty surface.
    uint16_t* Lock(int* pitch = nullptr);
    void Unlock() {}
    uint16_t* Pixels() { return pixels_.get(); }
    const uint16_t* Pixels() const { return pixels_.get(); }
    // Fills the rectangle (the whole surface for null), clipped to the surface.
    void Fill(uint16_t colour, const RECT* rect = nullptr);
    // Copies the source rectangle of src (all of it for null) into the
    // destination rectangle (all of this surface for null), stretching when
    // the sizes differ; parts outside either surface, or outside `clip` when
    // given, are left out (the pixels inside are those of the whole copy).
    bool Blt(const RECT* dst, const KDDSurface* src, const RECT* srcRect, const RECT* clip = nullptr);

private:
    int width_;
    int height_;
    // Zero at first, from calloc: its large blocks come from the system
    // already zero, so no page is touched before it is drawn on.  Null for
    // an empty surface.
    struct FreePixels {
        void operator()(uint16_t* p) const { std::free(p); }
    };
    std::unique_ptr<uint16_t[], FreePixels> pixels_;
};

class KDirectDraw {
public:
    KDirectDraw();
    ~KDirectDraw();
    KDirectDraw(const KDirectDraw&) = delete;
    KDirectDraw& operator=(const KDirectDraw&) = delete;

    void Mode(int fullScreen, int width, int height);
    int Init();
    void Exit();
    int CreateSurface();
    // An off-screen surface of that size owned by the caller; null before Init.
    KDDSurface* CreateSurface(int width, int height);
    int RestoreSurface();
    void SetClipperHWnd(HWND window);
    void BltToBackBuffer(KDDSurface* surface, const RECT* dst, const RECT* src);
    void BltToFrontBuffer(KDDSurface* surface, const RECT* dst, const RECT* src);
    void UpdateScreen(const RECT* rect);
    // Shows the rectangle of surface as the frame.  When it is the whole frame
    // at the same place the display takes it straight from the surface (its
    // one copy), and the back and primary buffers receive it only when they
    // are next used: from the surface while it still holds the frame, else
    // read back from the display; otherwise it goes through the back buffer
    // like UpdateScreen.
    void PresentSurface(KDDSurface* surface, const RECT* dst, const RECT* src);
    // A surface about to change (inside `area`, in its own pixels; null: all
    // of it) or go away: the frame shown straight from it is not copied
    // anywhere; the display still holds it.  When the display's frame came
    // whole from that surface, the next PresentSurface of it hands the
    // display only the areas changed since (a few rectangles around them).
    void SurfaceChanging(const KDDSurface* surface, const RECT* area = nullptr);
    void SurfaceGoing(const KDDSurface* surface);
    // Counts every change of a surface, every frame shown and every start and
    // stop: equal counts mean that nothing was drawn or shown in between.
    uint64_t ChangeCount() const { return m_uChanges; }
    void UpdateScreenZoom(const RECT* rect);
    void FillBackBuffer(unsigned long colour);
    void WaitForVerticalBlankBegin() {}
    void WaitForVerticalBlankEnd() {}

    uint32_t GetScreenWidth() const { return m_dwScreenWidth; }
    uint32_t GetScreenHeight() const { return m_dwScreenHeight; }
    uint32_t GetScreenPitch() const { return m_dwScreenPitch; }
    uint32_t GetScreenMode() const { return m_dwWindowMode; }
    int GetRGBBitCount() const { return m_nRGBBitCount; }
    uint32_t GetRGBBitMask16() const { return m_dwRGBBitMask16; }
    uint32_t GetRGBBitMask32() const { return m_dwRGBBitMask32; }
    void* LockBackBuffer(int* pitch = nullptr);
    void UnLockBackBuffer() {}
    void* LockPrimaryBuffer(int* pitch = nullptr);
    void UnLockPrimaryBuffer() {}
    KDDSurface* GetBackBuffer() {
        SettleBack();
        return m_pBackBuffer.get();
    }
    KDDSurface* GetPrimarySurface() {
        SettlePrimary();
        return m_pPrimary.get();
    }
    plat::Display* GetDisplay() { return m_pDisplay.get(); }
    HWND GetClipperHWnd() const { return m_hClipperWnd; }

private:
    bool CreateDirectDraw();
    bool GetDisplayMode();
    bool GetSurfaceDesc();
    // Shows the primary buffer's frame area on the screen.
    void Present();
    // A frame shown straight from a surface reaches the primary buffer when
    // the primary is used, and the back buffer (from the primary) when the
    // back buffer is used.
    void SettlePrimary() {
        if (m_pShown || m_bShownOnDisplay) FetchShownFrame();
    }
    void SettleBack() {
        SettlePrimary();
        if (m_bBackStale) CopyPrimaryToBack();
    }
    void FetchShownFrame();
    void CopyPrimaryToBack();

    // The surface the last frame was shown from while the primary buffer
    // still lacks it; whether only the display holds that frame now (the
    // surface moved on); the frame's rectangle; whether the back buffer
    // lacks it.
    const KDDSurface* m_pShown = nullptr;
    bool m_bShownOnDisplay = false;
    RECT m_shownRect{0, 0, 0, 0};
    bool m_bBackStale = false;
    // The surface the display's frame was presented from, whole and straight
    // (null when it came another way or the surface went), the rectangle
    // around what changed on it since (empty: nothing), and that surface
    // while the rectangle does not yet cover all of it (null after).
    const KDDSurface* m_pPresentedFrom = nullptr;
    // A few rectangles, each kept apart, with what each costs to send (its
    // joins' waste left out).
    struct Changed {
        RECT rect;
        int64_t need;
    };
    std::vector<Changed> m_changedSince;
    std::vector<plat::FrameArea> m_presentAreas;  // those of a present, the storage reused
    const KDDSurface* m_pTracked = nullptr;
    uint64_t m_uChanges = 0;

    std::unique_ptr<plat::Display> m_pDisplay;
    std::unique_ptr<KDDSurface> m_pPrimary;
    std::unique_ptr<KDDSurface> m_pBackBuffer;
    HWND m_hClipperWnd = nullptr;
    uint32_t m_dwWindowMode = 1;
    uint32_t m_dwScreenWidth = 800;
    uint32_t m_dwScreenHeight = 600;
    uint32_t m_dwScreenPitch = 1600;
    int m_nRGBBitCount = 16;
    uint32_t m_dwRGBBitMask16 = 0xFFFF;
    uint32_t m_dwRGBBitMask32 = 0x07E0F81F;
    // The size asked for by Mode: the frame the window shows.
    int m_nFrameWidth = 800;
    int m_nFrameHeight = 600;
};

extern KDirectDraw* g_pDirectDraw;
