// A highlight frame around a cell or a picture, in screen pixels: a plain
// frame, or a pulsing one with running lights that go round its edge, or an
// image drawn instead.  Owners call Pulse once a frame and Draw when they
// paint.  Main thread only.
#pragma once

#include <cstdint>

#include "ui/UiClock.h"

class KWndGlowFrame {
public:
    KWndGlowFrame() { Reset(); }

    void Reset();
    // Colours 0x00RRGGBB.
    void Set(int x, int y, int width, int height, uint32_t mainColor, uint32_t runColor, bool animated);
    // The image drawn (with its top-left at x, y) instead of the frame.
    void SetImage(int x, int y, const char* imageName);
    void Pulse();
    void Draw();

    int GetPulse() const { return m_nPulse; }
    int GetAlpha() const { return m_nAlpha; }
    void GetRunningPoint(int* x, int* y) const {
        *x = m_nRunX;
        *y = m_nRunY;
    }
    bool IsAnimated() const { return m_bAnimated; }
    void GetRect(int* x, int* y, int* width, int* height) const {
        *x = m_nX;
        *y = m_nY;
        *width = m_nWidth;
        *height = m_nHeight;
    }

private:
    int m_nX = 0, m_nY = 0, m_nWidth = 0, m_nHeight = 0;
    bool m_bAnimated = false;
    int m_nPulse = 255;
    int m_nAlpha = 230;
    bool m_bPulseDown = true;
    int m_nRunX = 0, m_nRunY = 0;  // inside the rectangle
    uint32_t m_uMainColor = 0, m_uRunColor = 0;
    KImageDrawParam m_Image{};
};
