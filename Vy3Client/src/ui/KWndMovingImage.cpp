/*
 * Moves image windows in three ways: a timed drift, a place set by a progress value, and a slide
 * in or out built on that progress. SetProgress puts the window at start + offset * step / count.
 * The timed moves are made in PaintWindow, so they advance as the window is painted. Show and Hide
 * share the moving image's offset and must load the one for their direction before they call
 * SetProgress.
 */
#include <algorithm>

#include "engine/KIniFile.h"
#include "ui/KWndImage.h"

namespace {
unsigned int g_uSlideInterval = 20;
// A slide covers 100 steps, 10 at a time, so it ends at the tenth interval: about 200 ms at the
// initial 20 ms.
constexpr int kSlideSteps = 100;
constexpr int kSlideSpeed = 10;
}  // namespace

// --- drifting image ---------------------------------------------------------------

int KWndImageAnimate::Init(IIniFile* ini, const char* section) {
    if (!KWndImage::Init(ini, section)) return 0;
    int v = 0;
    ini->GetInteger(section, "MoveInterval", 0, &v);
    // The setting counts units of 40 ms: 5 gives 200 ms, and 0 or less means no drift.
    m_uMoveInterval = v > 0 ? static_cast<uint32_t>(v) * 40 : 0;
    m_nStartX = m_nStartY = m_nEndX = m_nEndY = 0;
    ini->GetInteger2(section, "StartPos", &m_nStartX, &m_nStartY);
    ini->GetInteger2(section, "EndPos", &m_nEndX, &m_nEndY);
    ini->GetInteger(section, "SpeedX", 0, &m_nSpeedX);
    ini->GetInteger(section, "SpeedY", 0, &m_nSpeedY);
    m_nStartX = WndClampPos(m_nStartX);
    m_nStartY = WndClampPos(m_nStartY);
    m_nEndX = WndClampPos(m_nEndX);
    m_nEndY = WndClampPos(m_nEndY);
    m_nSpeedX = std::clamp(m_nSpeedX, -WND_MAX_SIDE, WND_MAX_SIDE);
    m_nSpeedY = std::clamp(m_nSpeedY, -WND_MAX_SIDE, WND_MAX_SIDE);
    m_nCurX = m_nStartX;
    m_nCurY = m_nStartY;
    m_uLastMove = UiGetCurrentTime();
    return 1;
}

void KWndImageAnimate::PaintWindow() {
    if (m_uMoveInterval && UiTimerElapsed(m_uMoveInterval, m_uLastMove)) {
        m_nCurX += m_nSpeedX;
        m_nCurY += m_nSpeedY;
        // The sign of the speed tells from which side the end is reached. Each axis restarts by
        // itself: from 0 to 100 at speed 30, x goes 30, 60, 90 and then, at 120, back to 0.
        if (m_nSpeedX >= 0 ? m_nCurX >= m_nEndX : m_nCurX <= m_nEndX) m_nCurX = m_nStartX;
        if (m_nSpeedY >= 0 ? m_nCurY >= m_nEndY : m_nCurY <= m_nEndY) m_nCurY = m_nStartY;
        SetPosition(m_nCurX, m_nCurY);
    }
    KWndImage::PaintWindow();
}

// --- moving image --------------------------------------------------------------------

int KWndMovingImage::Init(IIniFile* ini, const char* section) {
    if (!KWndImage::Init(ini, section)) return 0;
    m_nStartX = m_nLeft;
    m_nStartY = m_nTop;
    int ex = m_nStartX, ey = m_nStartY;
    ini->GetInteger2(section, "EndPos", &ex, &ey);
    m_nOffsetX = WndClampPos(ex) - m_nStartX;
    m_nOffsetY = WndClampPos(ey) - m_nStartY;
    SetProgress(m_nStep, m_nCount);
    return 1;
}

void KWndMovingImage::SetProgress(int step, int count) {
    if (count == 0) count = 1;
    m_nStep = step;
    m_nCount = count;
    // An offset of 200 at step 3 of 4 adds 150 to the start. The product is taken in 64 bits, and
    // a step outside 0..count may pass the ends up to the position limit.
    auto at = [&](int start, int offset) {
        int64_t v = start + static_cast<int64_t>(offset) * step / count;
        return static_cast<int>(std::clamp<int64_t>(v, -WND_MAX_POS, WND_MAX_POS));
    };
    SetPosition(at(m_nStartX, m_nOffsetX), at(m_nStartY, m_nOffsetY));
}

// --- show-animate window -------------------------------------------------------------

void KWndShowAnimate::SetSlideInterval(unsigned int milliseconds) { g_uSlideInterval = std::max(milliseconds, 10u); }
unsigned int KWndShowAnimate::GetSlideInterval() { return g_uSlideInterval; }

int KWndShowAnimate::Init(IIniFile* ini, const char* section) {
    if (!KWndMovingImage::Init(ini, section)) return 0;
    // Both offsets are kept apart because m_nOffsetX and m_nOffsetY are overwritten by each slide.
    m_nOutDX = m_nOffsetX;
    m_nOutDY = m_nOffsetY;
    int sx = m_nStartX, sy = m_nStartY;
    ini->GetInteger2(section, "StartPos", &sx, &sy);
    m_nInDX = WndClampPos(sx) - m_nStartX;
    m_nInDY = WndClampPos(sy) - m_nStartY;
    m_nSlideState = 0;
    m_Style &= ~WND_S_VISIBLE;
    return 1;
}

void KWndShowAnimate::Show() {
    // A window that is sliding out is still visible but does not count as shown: it goes on below
    // and comes in again.
    if (IsVisible() && m_nSlideState <= 0) {
        OnShowAgain();
        return;
    }
    KWndRef self(this);
    KWndWindow::Show();
    if (!self) return;
    m_uLastStep = UiGetCurrentTime();
    // Sliding in runs the steps backwards, from 100 at StartPos to 0 at the window's own place.
    if (m_nInDX || m_nInDY) {
        m_nSlideState = -kSlideSpeed;
        m_nOffsetX = m_nInDX;
        m_nOffsetY = m_nInDY;
        SetProgress(kSlideSteps, kSlideSteps);
    } else {
        m_nSlideState = 0;
        SetPosition(m_nStartX, m_nStartY);
        OnShowAgain();
    }
}

void KWndShowAnimate::Hide() {
    if (!IsVisible() || m_nSlideState > 0) return;
    m_uLastStep = UiGetCurrentTime();
    // The window stays visible during the slide; PaintWindow hides it at the last step.
    if (m_nOutDX || m_nOutDY) {
        m_nSlideState = kSlideSpeed;
        m_nOffsetX = m_nOutDX;
        m_nOffsetY = m_nOutDY;
        SetProgress(0, kSlideSteps);
    } else {
        m_nSlideState = 0;
        KWndRef self(this);
        KWndWindow::Hide();
        if (!self) return;
        SetPosition(m_nStartX, m_nStartY);
    }
}

void KWndShowAnimate::PaintWindow() {
    KWndRef self(this);
    // One paint may make several steps, for as long as the timer reports an interval.
    while (m_nSlideState != 0 && UiTimerElapsed(g_uSlideInterval, m_uLastStep)) {
        int c = m_nStep + m_nSlideState;
        // The state is cleared before Hide and OnShowAgain, so that code they call finds the slide
        // finished. The window is left at its out position, and the next Show places it anew.
        if (m_nSlideState > 0 && c >= kSlideSteps) {
            m_nSlideState = 0;
            KWndWindow::Hide();
            if (!self) return;
            SetProgress(kSlideSteps, kSlideSteps);
            OnShowAgain();
            if (!self) return;
            break;
        }
        if (m_nSlideState < 0 && c <= 0) {
            m_nSlideState = 0;
            SetProgress(0, kSlideSteps);
            OnShowAgain();
            if (!self) return;
            break;
        }
        SetProgress(c, kSlideSteps);
    }
    KWndImage::PaintWindow();
}
