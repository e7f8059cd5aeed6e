/*
 * Keeps an integer position between two limits and shows it as a slider on a track between two end
 * buttons. Init reads the limits, then fixes the track from the bar's size and the next button's.
 * Button clicks, page jumps and drags in WndProc all end in SetScrollPos, which clamps the value,
 * moves the slider through PlaceSlider and tells the parent with WND_NOTIFY_SCROLL. WndProc sets
 * and clears the dragging flag together with the root's mouse capture.
 */
#include "ui/widgets/KWndScrollBar.h"

#include <algorithm>
#include <cstdio>

#include "engine/KIniFile.h"
#include "ui/KWndRoot.h"
#include "ui/UiServices.h"

KWndScrollBar::KWndScrollBar() {
    AddChild(&m_SlideBtn);
    AddChild(&m_PreBtn);
    AddChild(&m_NextBtn);
}

KWndScrollBar::~KWndScrollBar() {
    if (WndRoot_GetCapture() == this) WndRoot_ReleaseCapture(this);
}

int KWndScrollBar::SliderLength() const {
    int w = 0, h = 0;
    m_SlideBtn.GetSize(&w, &h);
    return IsVertical() ? h : w;
}

int KWndScrollBar::Init(IIniFile* ini, const char* section) {
    if (!KWndImage::Init(ini, section)) return 0;
    int v = 0;
    ini->GetInteger(section, "Type", 0, &v);
    if (v) m_Flag |= WNDSCROLL_ES_VERTICAL;
    else m_Flag &= ~WNDSCROLL_ES_VERTICAL;
    m_nTileSize = 0;
    ini->GetInteger(section, "RepeatImg", 0, &v);
    // A tile size of 0 means the track image is drawn once; an unknown image leaves it at 0 too.
    if (v) {
        KImageInfo info;
        if (QueryImage(info)) m_nTileSize = std::max<int>(0, IsVertical() ? info.height : info.width);
    }
    int lo = 0, hi = 0, page = 1;
    ini->GetInteger(section, "Min", 0, &lo);
    ini->GetInteger(section, "Max", 0, &hi);
    ini->GetInteger(section, "PageSize", 1, &page);
    ini->GetInteger(section, "SlideBegin", 0, &m_nTrackBegin);
    ini->GetInteger(section, "SlideEnd", 0, &m_nTrackEnd);
    m_nMinValue = lo;
    // A Max below Min is raised to Min, since std::clamp needs its limits in order.
    m_nMaxValue = std::max(lo, hi);
    m_nCurValue = std::clamp(m_nCurValue, m_nMinValue, m_nMaxValue);
    m_nPageSize = page;

    char child[160];
    std::snprintf(child, sizeof(child), "%s_Btn", section);
    m_SlideBtn.Init(ini, child);
    std::snprintf(child, sizeof(child), "%s_PreBtn", section);
    m_PreBtn.Init(ini, child);
    std::snprintf(child, sizeof(child), "%s_NextBtn", section);
    m_NextBtn.Init(ini, child);

    int nw = 0, nh = 0;
    m_NextBtn.GetSize(&nw, &nh);
    m_PreBtn.SetPosition(0, 0);
    if (IsVertical()) {
        // The next button's size is reserved at both ends: a bar 200 high with a button 16 high
        // gets a track from 16 to 184.
        m_nTrackBegin = nh;
        m_nTrackEnd = std::max(m_nTrackBegin, m_Height - nh);
        m_NextBtn.SetPosition(0, m_nTrackEnd);
    } else {
        m_nTrackBegin = nw;
        m_nTrackEnd = std::max(m_nTrackBegin, m_Width - nw);
        m_NextBtn.SetPosition(m_nTrackEnd, 0);
    }
    PlaceSlider();
    return 1;
}

void KWndScrollBar::PlaceSlider() {
    // The slider's travel is the track less its own length. With no travel or no range it is
    // hidden, which also keeps a zero range out of the division below.
    const int track = m_nTrackEnd - m_nTrackBegin - SliderLength();
    const int64_t range = static_cast<int64_t>(m_nMaxValue) - m_nMinValue;
    if (range <= 0 || track <= 0) {
        m_SlideBtn.Hide();
        return;
    }
    m_SlideBtn.Show();
    // On a track from 16 to 184 with a slider of 20, value 50 of 0 to 100 gives 16 + 148 * 50 /
    // 100 = 90.
    int64_t at = m_nTrackBegin + static_cast<int64_t>(track) * (static_cast<int64_t>(m_nCurValue) - m_nMinValue) / range;
    at = std::clamp<int64_t>(at, m_nTrackBegin, m_nTrackEnd);
    int x = 0, y = 0;
    m_SlideBtn.GetPosition(&x, &y);
    if (IsVertical()) m_SlideBtn.SetPosition(x, static_cast<int>(at));
    else m_SlideBtn.SetPosition(static_cast<int>(at), y);
}

void KWndScrollBar::SetScrollPos(int position, bool notify) {
    if (position == m_nCurValue) return;
    position = std::clamp(position, m_nMinValue, m_nMaxValue);
    if (position == m_nCurValue) return;
    m_nCurValue = position;
    PlaceSlider();
    if (notify && m_pParentWnd) m_pParentWnd->WndProc(WND_NOTIFY_SCROLL, WndToParam(this), m_nCurValue);
}

void KWndScrollBar::SetValueRange(int minimum, int maximum) {
    if (maximum < minimum) return;
    m_nMinValue = minimum;
    m_nMaxValue = maximum;
    SetScrollPos(std::clamp(m_nCurValue, minimum, maximum), true);
    // SetScrollPos returns early when the value is unchanged, yet the new limits can still move
    // the slider.
    PlaceSlider();
    if (minimum == maximum) m_SlideBtn.Hide();
}

int KWndScrollBar::GetMinLength() const {
    int w = 0, h = 0;
    m_SlideBtn.GetSize(&w, &h);
    // The height outside the track plus 3: with height 200 and a track from 16 to 184 this is 35,
    // or the slider's height if greater.
    return std::max(h, m_Height + m_nTrackBegin - m_nTrackEnd + 3);
}

void KWndScrollBar::SetSize(int width, int height) {
    // Taken before the base stores the new size. The track end moves by the same amount and the
    // next button with it.
    const int change = IsVertical() ? height - m_Height : width - m_Width;
    m_nTrackEnd = std::max(m_nTrackBegin, m_nTrackEnd + change);
    int x = 0, y = 0;
    m_NextBtn.GetPosition(&x, &y);
    if (IsVertical()) m_NextBtn.SetPosition(x, m_nTrackEnd);
    else m_NextBtn.SetPosition(m_nTrackEnd, y);
    KWndImage::SetSize(width, height);
    PlaceSlider();
}

void KWndScrollBar::PaintWindow() {
    // The base image's painting is bypassed, as the track is drawn here, in tiles if asked. A
    // length of 50 with tiles of 20 draws at 0, 20 and 40.
    KWndWindow::PaintWindow();
    if (!m_Image.name[0]) return;
    const int length = IsVertical() ? m_Height : m_Width;
    int at = 0;
    do {
        KDrawImage img = m_Image;
        img.x = IsVertical() ? 0 : at;
        img.y = IsVertical() ? at : 0;
        DrawImage(img, 1);
        if (m_nTileSize <= 0) break;
        at += m_nTileSize;
    } while (at < length);
}

int KWndScrollBar::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    if (IsDisabled()) return KWndImage::WndProc(uMsg, uParam, nParam);
    KWndWindow* from = WndFromParam(uParam);
    switch (uMsg) {
        case WND_NOTIFY_BUTTON_DOWN:
            if (from == &m_SlideBtn) {
                WndRoot_SetCapture(this, 1);
                m_Flag |= WNDSCROLL_F_DRAGGING;
                return 0;
            }
            break;
        case WM_MOUSEMOVE:
            if ((m_Flag & WNDSCROLL_F_DRAGGING) && (uParam & MK_LBUTTON)) {
                const int e = std::max(1, m_nTrackEnd - m_nTrackBegin);
                const int64_t range = static_cast<int64_t>(m_nMaxValue) - m_nMinValue;
                if (range == 0) {
                    SetScrollPos(m_nMinValue, true);
                    return 0;
                }
                const int cursor = IsVertical() ? GET_Y_LPARAM(nParam) : GET_X_LPARAM(nParam);
                const int origin = IsVertical() ? m_nAbsoluteTop : m_nAbsoluteLeft;
                // Half a step is added so that the division rounds to the nearest value: with e
                // 150 and range 10, 7 is added, so 22 pixels give 29 * 10 / 150 = 1 and 23 give 2.
                const int64_t offset = static_cast<int64_t>(cursor) - origin - m_nTrackBegin + e / range / 2;
                const int64_t pos = m_nMinValue + offset * range / e;
                SetScrollPos(static_cast<int>(std::clamp<int64_t>(pos, m_nMinValue, m_nMaxValue)), true);
                return 0;
            }
            break;
        case WM_LBUTTONDOWN: {
            const int cursor = IsVertical() ? GET_Y_LPARAM(nParam) : GET_X_LPARAM(nParam);
            int sx = 0, sy = 0;
            m_SlideBtn.GetAbsolutePos(&sx, &sy);
            const int middle = (IsVertical() ? sy : sx) + SliderLength() / 2;
            // A press before the slider's middle goes back a page, otherwise forward; 64 bits keep
            // the sum from overflowing before the clamp.
            const int64_t target = static_cast<int64_t>(m_nCurValue) + (cursor < middle ? -m_nPageSize : m_nPageSize);
            SetScrollPos(static_cast<int>(std::clamp<int64_t>(target, m_nMinValue, m_nMaxValue)), true);
            return 0;
        }
        case WM_LBUTTONUP:
            if (m_Flag & WNDSCROLL_F_DRAGGING) {
                m_Flag &= ~WNDSCROLL_F_DRAGGING;
                WndRoot_ReleaseCapture(this);
            }
            return 0;
        case WND_NOTIFY_CLICK:
            // The drag can end here or in WM_LBUTTONUP; the flag makes whichever comes second do
            // nothing.
            if (from == &m_SlideBtn) {
                if (m_Flag & WNDSCROLL_F_DRAGGING) {
                    m_Flag &= ~WNDSCROLL_F_DRAGGING;
                    WndRoot_ReleaseCapture(this);
                }
            } else if (from == &m_PreBtn) {
                if (m_nCurValue > m_nMinValue) SetScrollPos(m_nCurValue - 1, true);
            } else if (from == &m_NextBtn) {
                if (m_nCurValue < m_nMaxValue) SetScrollPos(m_nCurValue + 1, true);
            }
            return 0;
        default:
            break;
    }
    return KWndImage::WndProc(uMsg, uParam, nParam);
}
