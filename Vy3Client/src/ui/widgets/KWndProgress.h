// A timed progress bar (casting bars) and a translucent filled rectangle
// (the backdrop of banners).
#pragma once

#include <cstdint>

#include "ui/KWndWindow.h"

class KWndProgress : public KWndWindow {
public:
    KWndProgress();

    int Init(IIniFile* ini, const char* section) override;
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    void PaintWindow() override;

    // Milliseconds; the start is taken at the next paint.  countDown: the
    // bar empties instead of filling.
    void StartProgress(int duration, bool countDown);
    int GetPercent() const { return m_nPercent; }
    bool IsRunning() const { return m_bRunning != 0; }
    const KDrawImagePart& GetPart() const { return m_Part; }

private:
    void SetFill(int64_t value, int64_t maximum);

    KDrawImagePart m_Part{};
    int m_nImgWidth = 0, m_nImgHeight = 0;
    int m_nFillType = 0;
    int m_bRunning = 0;
    int m_nDuration = 0;
    uint32_t m_uStart = 0, m_uEnd = 0;
    int m_bCountDown = 0;
    int m_nPercent = 0;
};

class KWndShadow : public KWndWindow {
public:
    int Init(IIniFile* ini, const char* section) override;
    void PaintWindow() override;
    // RGB in the low 24 bits, the alpha-rectangle byte on top.
    uint32_t GetColor() const { return m_uColor; }

private:
    uint32_t m_uColor = 0;
    // A colour was given (an opaque black one has the colour word 0).
    bool m_bHasColor = false;
};
