// The engine's 16-bit drawing surface: every frame is composed here and then
// copied to the display.  Pixels are in the display's layout (5-6-5 or 5-5-5)
// and colours are pixels already packed for it (g_RGB).  Drawing calls clip
// against the clip rectangle and report nothing: what is clipped away or
// cannot be locked is simply not drawn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/Win32Defs.h"

class KDDSurface;

// A rectangle clipped against the clip rectangle.
struct KClipper {
    int x;       // first visible pixel on the canvas
    int y;
    int width;   // visible size
    int height;
    int left;    // columns cut off on the left
    int top;     // rows cut off at the top
    int right;   // columns cut off on the right
    // Whether the clip rectangle (not the paint window) cuts both sides.
    bool cutBoth;
};

// The parameters of one drawing call.
struct KDrawNode {
    int m_bChanged = 0;
    int m_nX = 0;
    int m_nY = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nColor = 0;
    int m_nAlpha = 0;
    const void* m_pBitmap = nullptr;
    const void* m_pPalette = nullptr;
};

class KCanvas {
public:
    KCanvas();
    ~KCanvas();
    KCanvas(const KCanvas&) = delete;
    KCanvas& operator=(const KCanvas&) = delete;

    // Management.
    bool Init(int width, int height);
    void Terminate();
    void* LockCanvas(int& pitch);
    void UnlockCanvas();
    int MakeClip(int x, int y, int width, int height, KClipper* clipper) const;
    int RectClip(RECT* rect) const;
    void UpdateScreen();
    void UpdateCanvas() {}
    void Changed(int changed) { m_bChanged = changed; }
    void SetClipRect(const RECT* rect) { m_ClipRect = *rect; }
    void GetClipRect(RECT* rect) const { *rect = m_ClipRect; }
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    uint32_t GetMask16() const { return m_dwMask16; }
    uint32_t GetMask32() const { return m_dwMask32; }
    KDDSurface* GetSurface();

    // Fills.
    void Clear(int x, int y, int width, int height, int colour);
    void FillCanvas(int colour);
    void ClearAlpha(int x, int y, int width, int height, int colour, int alpha);
    void DotClear(int x, int y, int width, int height, int colour);
    void DrawFade(int x, int y, int width, int height, int level);

    // Pixels and lines.
    void DrawPixel(int x, int y, int colour);
    void DrawPixelAlpha(int x, int y, int colour, int alpha);
    void DrawLine(int x1, int y1, int x2, int y2, int colour);
    void DrawLineAlpha(int x1, int y1, int x2, int y2, int colour, int alpha);

    // Bitmaps (source rows of width pixels).
    void DrawBitmap(int x, int y, int width, int height, const void* indices, const void* palette);
    void DrawBitmap16(int x, int y, int width, int height, const void* pixels);
    void DrawBitmap16mmx(int x, int y, int width, int height, const void* pixels);
    void DrawBitmap16win(int x, int y, int width, int height, const void* pixels);

    // Glyph runs.
    void DrawFont(int x, int y, int width, int height, int colour, int alpha, const void* runs);
    void DrawFontSolid(int x, int y, int width, int height, int colour, int alpha, const void* runs);
    void DrawFontWithBorder(int x, int y, int width, int height, int colour, int alpha, const void* runs,
                            int borderColour);

    // Stretches all of surface into dst, inside the clip rectangle.
    void BltSurface(KDDSurface* surface, const RECT* dst);
    // Fills the clip rectangle (cut to the canvas).
    void FillClip(int colour);

    // Measuring: while `touched` is set, every drawing call grows it by the
    // pixels it covers (cut to the clip rectangle and the canvas); with
    // `draw` false nothing is drawn.  Null stops measuring.
    void SetMeasure(RECT* touched, bool draw) {
        m_pTouched = touched;
        m_bDraw = touched ? draw : true;
    }
    // The paint window: drawing keeps inside it as well as inside the clip
    // rectangle, and the pixels inside are exactly those drawn without it
    // (a call refused for a clip that cuts both its sides is refused alike).
    // Null: the whole canvas.  `tell` false: the display was told already
    // that the window's pixels change this frame.
    void SetPaintWindow(const RECT* window, bool tell = true);

    // Sprite frames (runs after the frame header; palette of 256 pixels).
    void DrawSprite(int x, int y, int width, int height, const void* runs, const void* palette);
    void DrawSpriteAlpha(int x, int y, int width, int height, const void* runs, const void* palette, int alpha);
    void DrawSpriteAlphaEx(int x, int y, int width, int height, const void* runs, const void* palette, int alpha,
                           int red, int green, int blue);
    void DrawSprite3LevelAlpha(int x, int y, int width, int height, const void* runs, const void* palette);
    void DrawSpriteBorder(int x, int y, int width, int height, int colour, const void* runs);
    void DrawSpriteMixColor(int x, int y, int width, int height, const void* runs, const void* palette, int colour,
                            int level);
    void DrawSpriteWithColor(int x, int y, int width, int height, const void* runs, const void* palette, int colour,
                             int level);

    // A sprite frame kept in screen pixels for one palette, in one block:
    // every covered pixel already in the display's layout, with a bit mask
    // per 32 columns of the opaque ones and of the soft ones.  Drawing it
    // copies the opaque pixels without a palette lookup and gives exactly
    // the pixels of DrawSpriteAlpha with that palette and an alpha of 31 or
    // more.  ScreenFrameBytes gives the block's size for a frame of checked
    // runs (0: too large to keep), ScreenFrameLeastBytes without reading the
    // runs the size of a frame without soft pixels, the least one of that
    // size takes; MakeScreenFrame fills a block of ScreenFrameBytes.
    static size_t ScreenFrameBytes(int width, int height, const void* runs);
    static size_t ScreenFrameLeastBytes(int width, int height);
    static void MakeScreenFrame(void* block, int width, int height, const void* runs, const void* palette);
    void DrawScreenFrame(int x, int y, const void* block);

private:
    std::unique_ptr<KDDSurface> m_pSurface;
    int m_nWidth = 0;
    int m_nHeight = 0;
    uint32_t m_dwMask16 = 0xFFFF;
    uint32_t m_dwMask32 = 0x07E0F81F;
    int m_nScreenWidth = 0;
    int m_nScreenHeight = 0;
    uint32_t m_dwScreenPitch = 0;
    RECT m_ClipRect{0, 0, 0, 0};
    int m_bChanged = 1;
    uint32_t m_dwWindowed = 1;
    void Touch(int x, int y, int width, int height) const;
    RECT* m_pTouched = nullptr;
    RECT m_Window{0, 0, 0, 0};
    bool m_bWindow = false;
    bool m_bDraw = true;
};

extern KCanvas* g_pCanvas;
