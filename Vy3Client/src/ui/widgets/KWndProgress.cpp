/*
 * Draws a bar by showing part of an image, either set directly through SetFill or driven by a
 * timer, and a shadow that covers its rectangle with one colour. StartProgress just records the
 * duration; PaintWindow starts the clock, advances the fill and reports the end, so a timed bar
 * moves on and finishes when it is painted.
 */
#include "ui/widgets/KWndProgress.h"

#include <algorithm>
#include <cstring>

#include "engine/KIniFile.h"
#include "ui/UiServices.h"
#include "ui/WndDrawRecords.h"

KWndProgress::KWndProgress() {
    m_Part.alpha = 255;
    m_Part.pos = -1;
    m_Part.type = IMAGE_TYPE_SPRITE;
}

int KWndProgress::Init(IIniFile* ini, const char* section) {
    if (!KWndWindow::Init(ini, section)) return 0;
    ini->GetInteger(section, "ProgressType", 0, &m_nFillType);
    if (m_nFillType < 0 || m_nFillType > 3) m_nFillType = 0;
    int imgType = 0;
    ini->GetInteger(section, "ImgType", 0, &imgType);
    m_Part.type = static_cast<int16_t>(imgType == 1 ? IMAGE_TYPE_BITMAP16 : IMAGE_TYPE_SPRITE);
    m_Part.mode = static_cast<uint8_t>(imgType == 1 ? DRAW_MODE_COPY : DRAW_MODE_ALPHA);
    std::memset(m_Part.name, 0, sizeof(m_Part.name));
    ini->GetString(section, "Image", "", m_Part.name, sizeof(m_Part.name));
    m_Part.nameId = 0;
    m_Part.pos = -1;
    m_nImgWidth = m_nImgHeight = 0;
    KImageInfo info{};
    iRepresentShell* shell = UiRepresent();
    if (m_Part.name[0] && shell && shell->GetImageInfo(m_Part.name, &info, m_Part.type)) {
        m_nImgWidth = std::max<int>(info.width, 0);
        m_nImgHeight = std::max<int>(info.height, 0);
    }
    // The bar starts empty, because a value of 0 makes the visible part zero-sized.
    SetFill(0, 1);
    return 1;
}

// A start time of 0 tells PaintWindow to begin timing at the next paint. A duration of 0 or less
// shows the final fill without an end notification.
void KWndProgress::StartProgress(int duration, bool countDown) {
    m_nDuration = std::max(duration, 0);
    m_bCountDown = countDown;
    m_nPercent = 0;
    m_bRunning = 1;
    m_uStart = m_uEnd = 0;
}

// Cuts the visible part out of the image from one of four sides. For an image of 200 by 20, 30 of
// 120 gives 50 columns or 5 rows: type 0 shows columns 0 to 50, type 1 150 to 200, type 2 rows 0
// to 5 and type 3 rows 15 to 20. The products are 64-bit, so large values do not overflow an int.
void KWndProgress::SetFill(int64_t value, int64_t maximum) {
    const int w = m_nImgWidth, h = m_nImgHeight;
    m_Part.left = m_Part.top = 0;
    if (maximum <= 0 || value <= 0) {
        m_Part.right = m_Part.bottom = 0;
        return;
    }
    if (value > maximum) value = maximum;
    const int pw = static_cast<int>(value * w / maximum), ph = static_cast<int>(value * h / maximum);
    switch (m_nFillType) {
        case 1: m_Part.left = w - pw, m_Part.right = w, m_Part.bottom = h; break;
        case 2: m_Part.right = w, m_Part.bottom = ph; break;
        case 3: m_Part.top = h - ph, m_Part.right = w, m_Part.bottom = h; break;
        default: m_Part.right = pw, m_Part.bottom = h; break;
    }
}

void KWndProgress::PaintWindow() {
    KWndWindow::PaintWindow();
    const uint32_t now = UiElapsedTime();
    if (m_nDuration > 0) {
        if (m_uStart == 0) {
            // Zero means "not started", so a clock reading of 0 is stored as 1.
            m_uStart = now ? now : 1;
            m_uEnd = m_uStart + static_cast<uint32_t>(m_nDuration);
        }
        const int64_t passed = static_cast<int64_t>(now - m_uStart);
        // The signed difference stays correct when the 32-bit clock wraps: with the end at
        // 0xFFFFFFFB and now at 5 it is 10, so the time is up.
        if (static_cast<int32_t>(now - m_uEnd) >= 0) {
            // Cleared before the parent is told, so the end is reported once and the handler can
            // call StartProgress again.
            m_nDuration = 0;
            m_uStart = 0;
            m_nPercent = 100;
            SetFill(m_bCountDown ? 0 : 1, 1);
            KWndRef self(this);
            if (m_pParentWnd) m_pParentWnd->WndProc(WND_NOTIFY_PROGRESS_END, WndToParam(this), 0);
            if (!self) return;
        } else {
            SetFill(m_bCountDown ? m_nDuration - passed : passed, m_nDuration);
            // Counts elapsed time in both directions: after 1000 of 4000 it is 25, while a
            // countdown bar is still three quarters full.
            m_nPercent = static_cast<int>(passed * 100 / m_nDuration);
        }
    } else if (m_bRunning) {
        SetFill(m_bCountDown ? 0 : 1, 1);
    }
    if (!m_Part.name[0]) return;
    KDrawImagePart part = m_Part;
    part.x = 0;
    part.y = 0;
    DrawImagePart(part, 0);
}

int KWndProgress::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    if (uMsg == WM_LBUTTONDOWN && m_pParentWnd) {
        KWndRef self(this);
        // The parent gets this window in place of the original parameter, and may destroy it in
        // response, hence the check afterwards.
        m_pParentWnd->WndProc(WM_LBUTTONDOWN, WndToParam(this), nParam);
        if (!self) return 0;
    }
    return KWndWindow::WndProc(uMsg, uParam, nParam);
}

int KWndShadow::Init(IIniFile* ini, const char* section) {
    if (!KWndWindow::Init(ini, section)) return 0;
    char text[32] = {};
    ini->GetString(section, "ShadowColor", "", text, sizeof(text));
    const uint32_t rgb = ParseColorText(text) & 0x00FFFFFFu;
    int alpha = 128;
    ini->GetInteger(section, "ShadowColorAlpha", 128, &alpha);
    // The scale is inverted: an alpha of 255 gives 0, 128 gives 15 and 0 gives 31.
    const uint32_t top = alpha > 255 ? 0x16u : static_cast<uint32_t>((255 - std::max(alpha, 0)) / 8);
    // Without a colour text nothing is painted, whatever the alpha says.
    m_bHasColor = text[0] != 0;
    m_uColor = m_bHasColor ? (rgb | (top << 24)) : 0;
    return 1;
}

void KWndShadow::PaintWindow() {
    KWndWindow::PaintWindow();
    if (m_bHasColor) FillScreenAlphaRect(m_nAbsoluteLeft, m_nAbsoluteTop, m_Width, m_Height, m_uColor, true);
}
