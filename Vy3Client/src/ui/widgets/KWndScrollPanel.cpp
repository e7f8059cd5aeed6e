/*
 * Shows a window taller than the panel through the panel's own clip area. m_nScroll says how many
 * pixels the content is moved up; ScrollTowardStart and ScrollTowardEnd change it within limits
 * and PlaceContent applies it. Buttons, wheel, drags and caret moves in WndProc lead to these two,
 * and UpdateScrollBars corrects the offset, places the slide button and notifies the parent.
 * Relayout recomputes the content's height from its children, never below the panel's. Handlers of
 * the parent or children may destroy the panel, so a KWndRef is checked after several such calls
 * before members are used again.
 */
#include "ui/widgets/KWndScrollPanel.h"

#include <algorithm>
#include <cstdlib>

#include "engine/KIniFile.h"
#include "ui/KWndEdit.h"
#include "ui/KWndRoot.h"
#include "ui/UiServices.h"

namespace {

// A button's image by name, with the button sized to it.
void SetButtonImage(KWndButton& button, IIniFile* ini, const char* section, const char* key) {
    char name[128] = {};
    ini->GetString(section, key, "", name, sizeof(name));
    button.SetImage(IMAGE_TYPE_SPRITE, name, true);
}

int Height(const KWndWindow& w) {
    int width = 0, height = 0;
    w.GetSize(&width, &height);
    return height;
}
int Width(const KWndWindow& w) {
    int width = 0, height = 0;
    w.GetSize(&width, &height);
    return width;
}
int Top(const KWndWindow& w) {
    int x = 0, y = 0;
    w.GetPosition(&x, &y);
    return y;
}

// The track image's tile size (0 when the image is unknown).
int TrackTile(KDrawImage& track, IIniFile* ini, const char* section, const char* key, bool height) {
    track = KDrawImage{};
    track.type = IMAGE_TYPE_SPRITE;
    track.alpha = 255;
    track.pos = -1;
    ini->GetString(section, key, "", track.name, sizeof(track.name));
    KImageInfo info{};
    iRepresentShell* shell = UiRepresent();
    if (!track.name[0] || !shell || !shell->GetImageInfo(track.name, &info, IMAGE_TYPE_SPRITE)) return 0;
    return std::max(0, static_cast<int>(height ? info.height : info.width));
}

}  // namespace

KWndScrollPanel::KWndScrollPanel() {
    AppendChild(&m_Background);
    AppendChild(&m_Content);
    for (KWndButton* b : {&m_VSlide, &m_HSlide, &m_Up, &m_Down, &m_Left, &m_Right, &m_SizeHandle}) {
        AppendChild(b);
        b->Hide();
    }
    m_Background.Hide();
}

KWndScrollPanel::~KWndScrollPanel() {
    // The members go before the base: take them out of the tree first.
    DetachAllChildren();
    m_Content.DetachAllChildren();
}

int KWndScrollPanel::Init(IIniFile* ini, const char* section) {
    if (!KWndWindow::Init(ini, section)) return 0;
    int v = 0;
    ini->GetInteger(section, "OneChild", 0, &m_bOneChild);
    // HScorllBar, spelled so, turns on the vertical bar and LScrollBar the horizontal one. The
    // keys have to match the ini files as they stand.
    ini->GetInteger(section, "HScorllBar", 0, &m_bVBar);
    ini->GetInteger(section, "LScrollBar", 0, &m_bHBar);
    ini->GetInteger(section, "MoveStep", 1, &v);
    m_nMoveStep = std::clamp(v, 0, WND_MAX_SIDE);
    ini->GetInteger(section, "ChildPenetrate", 0, &m_bChildPenetrate);
    int downFrame = 0;
    ini->GetInteger(section, "BtnDownFrame", 0, &downFrame);
    for (KWndButton* b : {&m_VSlide, &m_HSlide, &m_Up, &m_Down, &m_Left, &m_Right, &m_SizeHandle})
        b->SetDownFrame(downFrame);
    m_Background.Init(ini, "Background");
    m_Background.Hide();
    int offset = 0;
    m_nContentX = 0;
    m_nBarX = 0;
    m_nVTrackTile = m_nHTrackTile = 0;
    if (m_bVBar) {
        ini->GetInteger(section, "LeftScrolBar", 0, &m_bLeftBar);
        ini->GetInteger(section, "BottomToTop", 0, &m_bBottomToTop);
        m_nVTrackTile = TrackTile(m_VTrack, ini, section, "ImgHScrBg", true);
        SetButtonImage(m_VSlide, ini, section, "ImgHSlideBtn");
        SetButtonImage(m_Up, ini, section, "ImgUpBtn");
        SetButtonImage(m_Down, ini, section, "ImgDownBtn");
        SetButtonImage(m_SizeHandle, ini, section, "ImgDragBtn");
        ini->GetInteger(section, "HScrMaxOffset", 0, &offset);
        offset = std::clamp(offset, -WND_MAX_SIDE, WND_MAX_SIDE);
        const int slideWidth = Width(m_VSlide);
        m_nBarX = m_bLeftBar ? 0 : m_Width - slideWidth;
        m_nContentX = m_bLeftBar ? slideWidth : 0;
        m_SizeHandle.SetPosition(m_nBarX, 0);
        m_Up.SetPosition(m_nBarX, Height(m_SizeHandle));
        m_Down.SetPosition(m_nBarX, m_Height - Height(m_Down));
        // These bound the top edge of the slide button. In a panel 200 high with handle 10, up and
        // down buttons 16 and slide 20, they are 26 and 164.
        m_nSlideMin = Height(m_Up) + Height(m_SizeHandle);
        m_nSlideMax = m_Height - Height(m_VSlide) - Height(m_Down);
        m_VSlide.SetPosition(m_nBarX, m_nSlideMin);
        for (KWndButton* b : {&m_VSlide, &m_Up, &m_Down, &m_SizeHandle}) b->Show();
    }
    m_nHBarY = m_Height;
    if (m_bHBar) {
        m_nHTrackTile = TrackTile(m_HTrack, ini, section, "ImgLScrBg", false);
        SetButtonImage(m_HSlide, ini, section, "ImgLSlideBtn");
        SetButtonImage(m_Left, ini, section, "ImgLeftBtn");
        SetButtonImage(m_Right, ini, section, "ImgRightBtn");
        m_nHBarY = m_Height - Height(m_HSlide);
        m_Left.SetPosition(0, m_nHBarY);
        m_Right.SetPosition(m_Width - 2 * Height(m_Right), m_nHBarY);
        m_nHSlideMin = Width(m_Left);
        m_nHSlideMax = m_Width - Width(m_Right) - Width(m_HSlide);
        m_HSlide.SetPosition(m_nHSlideMin, m_nHBarY);
        for (KWndButton* b : {&m_HSlide, &m_Left, &m_Right}) b->Show();
    }
    m_nContentY = 0;
    m_nScroll = 0;
    m_Content.SetPosition(m_nContentX, 0);
    m_Content.SetSize(std::max(0, m_Width - Width(m_VSlide)), std::max(0, m_nHBarY + offset));
    m_Content.SetClipping(true);
    m_Content.Show();
    SetClipping(true);
    UpdateAbsolutePos();
    return 1;
}

int KWndScrollPanel::GetContentHeight() const { return Height(m_Content); }

// The greatest useful offset: content of 500 in a panel of 200 with home 0 gives 300. Zero or less
// means there is nothing to scroll to.
int KWndScrollPanel::GetRange() const { return GetContentHeight() + m_nContentY - m_Height; }

void KWndScrollPanel::PlaceContent() {
    // A change of m_nScroll or m_nContentY takes effect on the content window only through this
    // method.
    m_Content.SetPosition(m_nContentX, m_nContentY - m_nScroll);
    m_Content.UpdateAbsolutePos();
}

void KWndScrollPanel::ScrollTowardStart(int n) {
    // A negative top is the part hidden above the panel, and the move stops when it is used up:
    // offset 30 with n 50 goes to 0. Callers update the bars themselves.
    const int top = m_nContentY - m_nScroll;
    if (top < 0 && n > 0) {
        m_nScroll -= std::min(-top, n);
        PlaceContent();
    }
}

void KWndScrollPanel::ScrollTowardEnd(int n) {
    const int below = m_nContentY - m_nScroll + GetContentHeight() - m_Height;
    if (below > 0 && n > 0) {
        m_nScroll += std::min(below, n);
        PlaceContent();
    }
}

void KWndScrollPanel::ReportAtEnd(bool atEnd) {
    if (static_cast<int>(atEnd) == m_nAtEnd) return;
    // Stored before the parent is told, so a call back into the panel sees the new state and does
    // not report it twice.
    m_nAtEnd = atEnd;
    if (m_pParentWnd) m_pParentWnd->WndProc(WND_NOTIFY_SCROLL_AT_END, WndToParam(this), atEnd ? 1 : 0);
}

void KWndScrollPanel::UpdateScrollBars() {
    KWndRef self(this);
    // The parent is told first, with the slide button as sender, and may change the content or
    // destroy the panel; hence the range is read only afterwards.
    if (m_pParentWnd) m_pParentWnd->WndProc(WND_NOTIFY_SCROLL, WndToParam(&m_VSlide), 0);
    if (!self) return;
    const int range = GetRange();
    // The offset lies beyond the range, as after the content shrank: at 300 with a range of 120 it
    // goes to 120, and a negative range gives 0.
    if (m_nScroll > range) {
        ScrollTowardStart(m_nScroll - range);
        m_nScroll = std::max(range, 0);
        PlaceContent();
    }
    if (range > 0) {
        // With slide limits 26 and 164, offset 150 of range 300 gives 26 + 138 * 150 / 300 = 95.
        // The product is taken in 64 bits against overflow.
        const int y = m_nSlideMin + static_cast<int>(static_cast<int64_t>(m_nSlideMax - m_nSlideMin) * m_nScroll / range);
        m_VSlide.SetPosition(m_nBarX, y);
        ReportAtEnd(m_nScroll >= range);
    } else {
        m_VSlide.SetPosition(m_nBarX, m_nSlideMin);
    }
    m_VSlide.UpdateAbsolutePos();
    for (KWndButton* b : {&m_VSlide, &m_Up, &m_Down}) b->Enable(range != 0);
}

void KWndScrollPanel::PlaceFirstChildAtBottom() {
    KWndWindow* first = FirstContentChild();
    if (!m_bBottomToTop || !first) return;
    int x = 0, y = 0, w = 0, h = 0;
    first->GetPosition(&x, &y);
    first->GetSize(&w, &h);
    // A short child rests on the lower edge: 60 high in a panel of 200 goes to y 140.
    first->SetPosition(0, h >= GetContentHeight() ? 0 : m_Height - h);
}

void KWndScrollPanel::Relayout() {
    PlaceFirstChildAtBottom();
    int height = m_Height;
    for (KWndWindow* c = m_Content.GetFirstChild(); c; c = c->GetNextWnd()) {
        int x = 0, y = 0, w = 0, h = 0;
        c->GetPosition(&x, &y);
        c->GetSize(&w, &h);
        // A child above the content's top counts from 0: y -30 and height 250 ask for 250.
        // Starting from the panel's height keeps the range from going negative.
        height = std::max(height, std::max(y, 0) + h);
        if (m_bOneChild) break;
    }
    m_Content.SetSize(Width(m_Content), height);
    UpdateAbsolutePos();
    UpdateScrollBars();
}

void KWndScrollPanel::AppendContentChild(KWndWindow* window) {
    if (!window) return;
    m_Content.AppendChild(window);
    int x = 0, y = 0, w = 0, h = 0;
    window->GetPosition(&x, &y);
    window->GetSize(&w, &h);
    // A child that grew upwards (its bottom edge kept) stands above the
    // content's top until it is placed: the content takes all of it, as
    // Relayout counts it.
    const int bottom = std::max(y, 0) + h;
    // The content only grows here; Relayout is what can shrink it.
    if (bottom > GetContentHeight()) m_Content.SetSize(Width(m_Content), bottom);
    if (m_bBottomToTop) {
        PlaceFirstChildAtBottom();
        ScrollTowardEnd(std::abs(m_Height - GetContentHeight()));
    }
    UpdateAbsolutePos();
    UpdateScrollBars();
}

void KWndScrollPanel::InsertContentChild(KWndWindow* window) {
    if (!window) return;
    m_Content.AddChild(window);
    m_nContentY = 0;
    m_nScroll = 0;
    // Reset before Relayout, because in bottom-to-top mode PlaceFirstChildAtBottom compares the
    // child with this height. A child of 300 in a panel of 200 goes to 0; against a leftover
    // height of 500 it would go to -100.
    m_Content.SetSize(Width(m_Content), m_Height);
    PlaceContent();
    Relayout();
}

void KWndScrollPanel::ScrollToEnd() {
    const int c = GetContentHeight();
    if (c > m_Height) ScrollTowardEnd(c - m_Height - std::abs(m_nContentY));
    UpdateScrollBars();
}

void KWndScrollPanel::NotifyLayoutChanged() {
    // During a size drag ExtendTop lays the content out itself.
    if (!m_bSizeDragging) Relayout();
    KWndWindow::NotifyLayoutChanged();
}

void KWndScrollPanel::ExtendTop(int n) {
    // Grows the panel upwards by n with its bottom edge kept; a negative n shrinks it. A move that
    // would put the top at 0 or less is refused whole.
    if (m_nTop - n <= 0) return;
    m_Down.SetPosition(m_nBarX, Top(m_Down) + n);
    SetSize(m_Width, m_Height + n);
    SetPosition(m_nLeft, m_nTop - n);
    KWndWindow* first = FirstContentChild();
    const int firstHeight = first ? Height(*first) : 0;
    if (first && firstHeight > m_Height) {
        first->SetPosition(0, 0);
        m_Content.SetSize(Width(m_Content), firstHeight);
        // The top rises by n and the offset falls by n, so the content stays still on the screen:
        // top 300 and offset 100 with n 40 become 260 and 60.
        ScrollTowardStart(n);
    } else {
        m_nContentY = 0;
        m_nScroll = 0;
        m_Content.SetSize(Width(m_Content), m_Height);
        PlaceContent();
    }
    if (first && firstHeight < GetContentHeight()) {
        int x = 0, y = 0;
        first->GetPosition(&x, &y);
        first->SetPosition(x, GetContentHeight() - firstHeight);
    }
    UpdateAbsolutePos();
    m_nSlideMax += n;
    UpdateScrollBars();
}

void KWndScrollPanel::SlideDrag(int y) {
    // In a panel too low for its buttons m_nSlideMax falls below m_nSlideMin, and std::clamp needs
    // ordered limits.
    y = std::clamp(y, m_nSlideMin, std::max(m_nSlideMin, m_nSlideMax));
    m_VSlide.SetPosition(m_nBarX, y);
    m_VSlide.UpdateAbsolutePos();
    const int range = GetRange();
    if (m_nSlideMax > m_nSlideMin && range > 0) {
        // The reverse of the sum in UpdateScrollBars: y 95 between 26 and 164 with range 300 gives
        // 69 * 300 / 138 = 150.
        const int target =
            static_cast<int>(static_cast<int64_t>(y - m_nSlideMin) * range / (m_nSlideMax - m_nSlideMin));
        if (target > m_nScroll) ScrollTowardEnd(target - m_nScroll);
        else ScrollTowardStart(m_nScroll - target);
        ReportAtEnd(m_nScroll >= range);
    }
}

void KWndScrollPanel::SizeDrag(int y) {
    // The view goes to the end first, so the lower part stays in sight while the top edge moves.
    ScrollTowardEnd(GetRange() - m_nScroll);
    const int minimum = Height(m_SizeHandle) + Height(m_Down) + Height(m_Up) + Height(m_VSlide);
    // y is the new top edge relative to the old. With a minimum of 62 and a height of 200, y 150
    // would leave 50, so the panel shrinks by 138 to 62; y -15 grows it by 15.
    if (m_Height - y <= minimum && y > 0) ExtendTop(minimum - m_Height);
    else ExtendTop(-y);
}

void KWndScrollPanel::SetScrollPercent(int percent) {
    if (percent < 0 || percent > 100) return;
    // A percentage of the slide's travel: 50 between 26 and 164 gives y 95.
    SlideDrag(m_nSlideMin + (m_nSlideMax - m_nSlideMin) * percent / 100);
}

void KWndScrollPanel::JumpToTrackPoint(int x, int y) {
    const int px = x - m_nAbsoluteLeft, py = y - m_nAbsoluteTop;
    if (px < m_nBarX || px >= m_nBarX + Width(m_VSlide) || py < m_nSlideMin || py > m_nSlideMax + Height(m_VSlide))
        return;
    SlideDrag(py);
    UpdateScrollBars();
}

int KWndScrollPanel::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    switch (uMsg) {
        case WM_MOUSEMOVE:
            if (!(uParam & MK_LBUTTON)) break;
            if (m_bSlideDragging) SlideDrag(GET_Y_LPARAM(nParam) - m_nAbsoluteTop);
            else if (m_bSizeDragging) SizeDrag(GET_Y_LPARAM(nParam) - m_nAbsoluteTop);
            return 0;
        case WM_LBUTTONUP:
            if (m_bSlideDragging || m_bSizeDragging) WndRoot_ReleaseCapture(this);
            m_bSlideDragging = m_bSizeDragging = 0;
            return 0;
        case WM_MOUSEWHEEL: {
            // The high word is a signed wheel distance: 0xFF88 is -120. Its size does not matter,
            // as a message moves two steps whatever the distance.
            const int delta = static_cast<int16_t>((uParam >> 16) & 0xFFFF);
            if (delta > 0) ScrollTowardStart(2 * m_nMoveStep);
            else ScrollTowardEnd(2 * m_nMoveStep);
            KWndRef self(this);
            // The content has moved under a still cursor, so its windows get a mouse move at the
            // new place; their handlers may destroy the panel.
            m_Content.WndProc(WM_MOUSEMOVE, uParam, nParam);
            if (self) UpdateScrollBars();
            return 0;
        }
        case WND_NOTIFY_BUTTON_DOWN:
            if (WndFromParam(uParam) == &m_VSlide) {
                WndRoot_SetCapture(this, 0);
                m_bSlideDragging = 1;
            } else if (WndFromParam(uParam) == &m_SizeHandle) {
                WndRoot_SetCapture(this, 0);
                m_bSizeDragging = 1;
            }
            return 0;
        case WND_NOTIFY_CLICK: {
            KWndWindow* from = WndFromParam(uParam);
            if (from == &m_VSlide && m_bSlideDragging) {
                m_bSlideDragging = 0;
                WndRoot_ReleaseCapture(this);
            } else if (from == &m_Up) {
                ScrollTowardStart(m_nMoveStep);
            } else if (from == &m_Down) {
                ScrollTowardEnd(m_nMoveStep);
            } else if (from != &m_VSlide) {
                KWndRef self(this);
                KWndWindow::WndProc(uMsg, uParam, nParam);
                if (!self) return 0;
            }
            UpdateScrollBars();
            return 0;
        }
        case WND_NOTIFY_EDIT_CHANGE: {
            KWndWindow* from = WndFromParam(uParam);
            bool scrolled = false;
            // Only an edit inside the content scrolls the view, just far enough for the caret's
            // line: with the lower edge at 300, a caret at 310 and font size 12 the content moves
            // 22.
            if (from && m_Content.IsSelfOrDescendant(from) && from != &m_Content) {
                if (auto* edit = dynamic_cast<KWndEdit*>(from)) {
                    int ex = 0, ey = 0, cx = 0, cy = 0, w = 0, h = 0;
                    edit->GetAbsolutePos(&ex, &ey);
                    edit->GetCaretPosition(&cx, &cy);
                    edit->GetSize(&w, &h);
                    const int caretTop = ey + cy;
                    const int line = edit->GetFontSize();
                    const int before = m_nScroll;
                    if (caretTop < m_nAbsoluteTop) ScrollTowardStart(m_nAbsoluteTop - caretTop);
                    else if (caretTop + line > m_nAbsoluteTop + m_Height)
                        ScrollTowardEnd(caretTop + line - m_nAbsoluteTop - m_Height);
                    scrolled = before != m_nScroll;
                }
            }
            KWndRef self(this);
            if (m_pParentWnd) m_pParentWnd->WndProc(uMsg, uParam, nParam);
            if (self && scrolled) UpdateScrollBars();
            return 0;
        }
        default: break;
    }
    return KWndWindow::WndProc(uMsg, uParam, nParam);
}

int KWndScrollPanel::PtInWindow(int x, int y, int includePenetrating) {
    if (!m_bChildPenetrate) return KWndWindow::PtInWindow(x, y, includePenetrating);
    // With ChildPenetrate the bare panel lets points through: only the first content child and the
    // buttons listed below count as hits.
    if (!KWndWindow::PtInWindow(x, y, includePenetrating)) return 0;
    KWndWindow* first = FirstContentChild();
    if (first && first->PtInWindow(x, y, includePenetrating)) return 1;
    for (KWndButton* b : {&m_VSlide, &m_SizeHandle, &m_Up, &m_Down})
        if (b->PtInWindow(x, y, includePenetrating)) return 1;
    return 0;
}

bool KWndScrollPanel::OwnPaintState(std::string* out) const {
    if (!KWndWindow::OwnPaintState(out)) return false;
    // A new value that PaintWindow draws from has to be added here too, or different pictures
    // could give the same state.
    const int numbers[] = {m_nContentX, Width(m_Content), m_bVBar, m_nVTrackTile, m_nBarX, m_bHBar, m_nHTrackTile, m_nHBarY};
    AddPaintBytes(out, numbers);
    AddPaintBytes(out, m_VTrack);
    AddPaintBytes(out, m_HTrack);
    return true;
}

bool KWndScrollPanel::PaintState(std::string* out) const {
    // A derived class may paint more, so the exact type is required; such a class can build its
    // own state from OwnPaintState.
    return typeid(*this) == typeid(KWndScrollPanel) && OwnPaintState(out);
}

void KWndScrollPanel::PaintWindow() {
    KWndWindow::PaintWindow();
    KDrawAlphaRect shade{};
    shade.x1 = m_nContentX;
    shade.y1 = 0;
    shade.x2 = m_nContentX + Width(m_Content);
    shade.y2 = m_Height;
    shade.color.a = 0x1F;
    FillAlphaRect(shade, 1);
    // A tile size of 0 would keep the loop from advancing.
    if (m_bVBar && m_nVTrackTile > 0)
        for (int y = 0; y < m_Height; y += m_nVTrackTile) {
            KDrawImage tile = m_VTrack;
            tile.x = m_nBarX;
            tile.y = y;
            DrawImage(tile, 1);
        }
    if (m_bHBar && m_nHTrackTile > 0)
        for (int x = 0; x < m_Width; x += m_nHTrackTile) {
            KDrawImage tile = m_HTrack;
            tile.x = x;
            tile.y = m_nHBarY;
            DrawImage(tile, 1);
        }
}
