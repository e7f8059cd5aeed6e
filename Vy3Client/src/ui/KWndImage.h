// The image window: one frame of a sprite or bitmap from the presentation
// shell's image store, with optional frame animation and a hit test that
// asks the image's pixel alpha.  The base of buttons, lists, pages, bars and
// many game windows.
#pragma once

#include <cstring>

#include "ui/KWndWindow.h"
#include "ui/UiClock.h"

// Image flag bits (low bits of the window flag word).
enum : uint32_t {
    WNDIMG_ES_TRANS = 0x0001,      // hit testing asks the pixel alpha
    WNDIMG_ES_ANIMATION = 0x2000,  // the window may animate
};

class KWndImage : public KWndWindow {
public:
    KWndImage();
    ~KWndImage() override = default;

    int Init(IIniFile* ini, const char* section) override;
    int PtInWindow(int x, int y, int includePenetrating) override;
    void PaintWindow() override;
    // The rectangle and the picture, drawn at its own size from the image
    // offset: a picture larger than the window reaches past it.
    RECT GetDrawnBox() const override;
    void Resize(int width, int height) override;
    bool PaintState(std::string* out) const override;
    bool InvalidatesOnChange() const override { return typeid(*this) == typeid(KWndImage); }

    // type 0 bitmap, 1 sprite; 1 when the shell knows the image.
    int SetImage(int type, const char* path, bool resize);
    void PlayAnimation(int looping, int interval, int first, int last);
    void SetFrame(int frame) {
        if (m_Image.frame == static_cast<int16_t>(frame)) return;
        m_Image.frame = static_cast<int16_t>(frame);
        Invalidate();
    }
    int GetFrame() const { return m_Image.frame; }
    int GetFrameCount() const { return m_nNumFrames; }
    bool IsPlaying() const { return m_bPlaying != 0; }
    const KImageDrawParam& GetDrawParam() const { return m_Image; }
    // Steps the image's frames once, as the UI clock allows.
    void StepImageFrame() {
        const KImageDrawParam before = m_Image;
        AdvanceImageFrame(m_Image);
        if (std::memcmp(&before, &m_Image, sizeof before) != 0) Invalidate();
    }
    void SetImageOffset(int x, int y) {
        x = WndClampPos(x);
        y = WndClampPos(y);
        if (x == m_nImgOffX && y == m_nImgOffY) return;
        CoverChanged();
        m_nImgOffX = x;
        m_nImgOffY = y;
        Invalidate();
    }
    void CopyTo(KWndImage* other) const;

protected:
    // The image's part of PaintState: false while it animates.
    bool OwnPaintState(std::string* out) const;
    // The image's information from the shell; false when it is unknown.
    bool QueryImage(KImageInfo& info) const;

    KImageDrawParam m_Image;
    // The picture's size as GetDrawnBox last had it from the shell, and
    // that shell (null: not had since the picture was set).
    struct DrawnSize {
        const iRepresentShell* shell = nullptr;
        int width = 0, height = 0;
    };
    mutable DrawnSize m_Drawn;
    int m_nInterval;
    int m_nNumFrames;
    int m_nImgOffX, m_nImgOffY;
    int m_nAnimFirst, m_nAnimLast;
    int m_nAnimInterval;
    int m_bPlaying;
    int m_bLooping;
    int m_nElapsed;
};

// An image that drifts from a start to an end position, then starts again.
class KWndImageAnimate : public KWndImage {
public:
    int Init(IIniFile* ini, const char* section) override;
    void PaintWindow() override;

private:
    int m_nStartX = 0, m_nStartY = 0;
    int m_nEndX = 0, m_nEndY = 0;
    int m_nSpeedX = 0, m_nSpeedY = 0;
    uint32_t m_uMoveInterval = 0;
    uint32_t m_uLastMove = 0;
    int m_nCurX = 0, m_nCurY = 0;
};

// An image placed between two positions by a progress value.
class KWndMovingImage : public KWndImage {
public:
    int Init(IIniFile* ini, const char* section) override;
    void SetProgress(int step, int count);
    // The progress moves the window: its place is compared anyway.
    WND_PAINTS_AS(KWndMovingImage, KWndImage)
    WND_TELLS_CHANGES(KWndMovingImage)

protected:
    int m_nStartX = 0, m_nStartY = 0;
    int m_nOffsetX = 0, m_nOffsetY = 0;
    int m_nStep = 0;
    int m_nCount = 1;
};

// A window that slides in when shown and out when hidden.
class KWndShowAnimate : public KWndMovingImage {
public:
    int Init(IIniFile* ini, const char* section) override;
    void Show() override;
    void Hide() override;
    void PaintWindow() override;
    // Called when a show ends without sliding, when Show finds the window
    // shown, and at the end of every slide.
    virtual void OnShowAgain() {}

    bool IsSliding() const { return m_nSlideState != 0; }
    // The step interval of every show-animate window (at least 10 ms).
    static void SetSlideInterval(unsigned int milliseconds);
    static unsigned int GetSlideInterval();
    bool PaintState(std::string* out) const override {
        return typeid(*this) == typeid(KWndShowAnimate) && OwnPaintState(out);
    }

protected:
    // The image's state; false while the window slides.
    bool OwnPaintState(std::string* out) const {
        return m_nSlideState == 0 && KWndImage::OwnPaintState(out);
    }

private:
    int m_nSlideState = 0;  // 0 still, > 0 sliding out, < 0 sliding in
    int m_nInDX = 0, m_nInDY = 0;
    int m_nOutDX = 0, m_nOutDY = 0;
    uint32_t m_uLastStep = 0;
};
