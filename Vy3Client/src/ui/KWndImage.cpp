/*
 * Shows one picture in a window, still or animated, and can take its size and hit test from the
 * picture. SetImage fills the draw record m_Image and the frame count and interval that
 * PlayAnimation builds its range from, so it has to come first; PaintWindow then turns elapsed
 * time into a frame number and tells the parent when the animation loops or ends. Sizes come from
 * the represent shell through QueryImage, and GetDrawnBox keeps them in m_Drawn until the picture
 * changes.
 */
#include "ui/KWndImage.h"

#include <algorithm>
#include <cstring>
#include <typeinfo>

#include "engine/KIniFile.h"
#include "ui/UiServices.h"

KWndImage::KWndImage()
    : m_nInterval(0),
      m_nNumFrames(0),
      m_nImgOffX(0),
      m_nImgOffY(0),
      m_nAnimFirst(0),
      m_nAnimLast(0),
      m_nAnimInterval(0),
      m_bPlaying(0),
      m_bLooping(0),
      m_nElapsed(0) {
    InitImageDrawParam(m_Image);
    m_Image.type = IMAGE_TYPE_SPRITE;
    m_Image.pos = -1;
}

bool KWndImage::QueryImage(KImageInfo& info) const {
    iRepresentShell* shell = UiRepresent();
    // Cleared before the checks, so with no shell or no image name the caller gets zero sizes
    // along with false.
    info = {};
    return shell && m_Image.name[0] && shell->GetImageInfo(m_Image.name, &info, m_Image.type);
}

RECT KWndImage::GetDrawnBox() const {
    RECT box = KWndWindow::GetDrawnBox();
    const iRepresentShell* shell = UiRepresent();
    if (!shell || !m_Image.name[0]) return box;
    // m_Drawn.shell doubles as the valid mark: null means the size is not known, and a different
    // shell makes it be asked again.
    if (m_Drawn.shell != shell) {
        KImageInfo info;
        if (!QueryImage(info)) {
            // Asked again next time (it may be loaded by then): a cover
            // made now is not kept.
            CoverChanged();
            return box;
        }
        m_Drawn.shell = shell;
        m_Drawn.width = info.width;
        m_Drawn.height = info.height;
    }
    // The picture is drawn at its own size from the offset, so it can reach outside the window's
    // rectangle.
    const int left = m_nAbsoluteLeft + m_nImgOffX, top = m_nAbsoluteTop + m_nImgOffY;
    GrowBox({left, top, left + m_Drawn.width, top + m_Drawn.height}, &box);
    return box;
}

int KWndImage::Init(IIniFile* ini, const char* section) {
    if (!KWndWindow::Init(ini, section)) return 0;
    int v = 0;
    ini->GetInteger(section, "Trans", 0, &v);
    // Set before SetImage, which clears this flag again for a bitmap.
    SetFlag(WNDIMG_ES_TRANS, v != 0);
    ini->GetInteger(section, "Animation", 0, &v);
    SetFlag(WNDIMG_ES_ANIMATION, v != 0);
    int imgType = 0;
    ini->GetInteger(section, "ImgType", 0, &imgType);
    ini->GetInteger(section, "ImgOffX", 0, &m_nImgOffX);
    ini->GetInteger(section, "ImgOffY", 0, &m_nImgOffY);
    m_nImgOffX = WndClampPos(m_nImgOffX);
    m_nImgOffY = WndClampPos(m_nImgOffY);
    char name[260] = {};
    ini->GetString(section, "Image", "", name, sizeof(name));
    // A missing picture does not fail the window: Init still returns 1, but Frame and Interval are
    // not read.
    if (!SetImage(imgType == 0 ? IMAGE_TYPE_SPRITE : IMAGE_TYPE_BITMAP16, name, false)) return 1;
    int frame = -1;
    ini->GetInteger(section, "Frame", -1, &frame);
    // The frame field is 16-bit signed, so 40000 from the file becomes 32767 rather than a
    // negative number.
    if (frame >= 0) m_Image.frame = static_cast<int16_t>(std::min(frame, 0x7FFF));
    int interval = 0;
    ini->GetInteger(section, "Interval", 0, &interval);
    // Has to follow SetImage, which overwrites m_nInterval with the picture's own value.
    if (interval > 0) m_nInterval = interval;
    // Only a zero dimension is filled from the picture: width 0 and height 20 with a 64 by 32
    // picture give 64 by 20.
    if (m_Width == 0 || m_Height == 0) {
        KImageInfo info;
        if (QueryImage(info)) {
            int w = m_Width ? m_Width : info.width;
            int h = m_Height ? m_Height : info.height;
            m_Width = std::max(w, 0);
            m_Height = std::max(h, 0);
            UpdateClipRect();
        }
    }
    return 1;
}

// Returns 1 only when the shell knows the picture. On a failed query the name stays set, so later
// calls can ask for it again.
int KWndImage::SetImage(int type, const char* path, bool resize) {
    Invalidate();
    // Another picture: its size is asked again, and a cover holding the
    // old one is made again.
    const bool same = (path && path[0])
                          ? static_cast<int16_t>(type) == m_Image.type && std::strncmp(m_Image.name, path, 127) == 0
                          : !m_Image.name[0];
    // Decided before m_Image is overwritten below. Comparing 127 characters matches what is
    // stored, so a longer path set twice still counts as the same.
    if (!same) {
        m_Drawn.shell = nullptr;
        CoverChanged();
    }
    m_nInterval = 0;
    m_nNumFrames = 0;
    m_Image.name[0] = 0;
    m_Image.nameId = 0;
    m_Image.pos = -1;
    m_Image.frame = 0;
    if (!path || !path[0]) {
        if (m_Style & WND_S_SIZE_WITH_CONTENT) Resize(0, 0);
        return 0;
    }
    std::strncpy(m_Image.name, path, 127);
    m_Image.name[127] = 0;
    m_Image.type = static_cast<int16_t>(type);
    m_Image.hueShift = 0;
    m_Image.alpha = 255;
    m_Image.frameCount = 0;
    m_Image.lastStep = UiGetCurrentTime();
    KImageInfo info;
    if (QueryImage(info)) {
        if (type == IMAGE_TYPE_SPRITE) {
            m_Image.mode = DRAW_MODE_ALPHA;
        } else {
            m_Image.mode = DRAW_MODE_COPY;
            // Bitmaps are hit-tested by the rectangle alone. Setting a sprite later does not bring
            // the flag back.
            m_Style &= ~WNDIMG_ES_TRANS;
        }
        m_nInterval = info.interval;
        m_nNumFrames = info.frames;
        if (resize) SetSize(info.width, info.height);
        if (m_Style & WND_S_SIZE_WITH_CONTENT) Resize(0, 0);
        return 1;
    }
    if (m_Style & WND_S_SIZE_WITH_CONTENT) SetSize(0, 0);
    return 0;
}

// The picture's size is the minimum: asking for 10 by 50 with a 32 by 32 picture gives 32 by 50,
// and 0 by 0 gives the picture's own size.
void KWndImage::Resize(int width, int height) {
    KImageInfo info;
    if (QueryImage(info)) {
        width = std::max(width, static_cast<int>(info.width));
        height = std::max(height, static_cast<int>(info.height));
    }
    KWndWindow::Resize(width, height);
}

void KWndImage::PlayAnimation(int looping, int interval, int first, int last) {
    if (!(m_Style & WNDIMG_ES_ANIMATION)) return;
    Invalidate();
    m_uPrevFrameTime = UiElapsedTime();
    m_bLooping = looping;
    m_nAnimInterval = interval > 0 ? interval : m_nInterval;
    // Out-of-range ends fall back to the full range: with 8 frames, first 2 and last -1 play 2 to
    // 7. With no frames known the range is 0 to -1 and nothing starts.
    m_nAnimFirst = (first < 0 || first >= m_nNumFrames) ? 0 : first;
    m_nAnimLast = (last < 0 || last >= m_nNumFrames) ? m_nNumFrames - 1 : last;
    m_nElapsed = 0;
    if (m_nAnimFirst < m_nAnimLast) m_bPlaying = 1;
    else m_bLooping = 0;
}

void KWndImage::PaintWindow() {
    KWndWindow::PaintWindow();
    m_Image.x = m_nImgOffX;
    m_Image.y = m_nImgOffY;
    uint32_t notify = 0;
    if ((m_Style & WNDIMG_ES_ANIMATION) && m_bPlaying && m_nAnimInterval > 0 && m_nAnimLast > m_nAnimFirst) {
        m_nElapsed += static_cast<int>(m_uFrameTime - m_uPrevFrameTime);
        if (m_nElapsed < 0) m_nElapsed = 0;
        // q counts whole intervals since the start. With frames 2 to 5 and interval 100, 250
        // elapsed gives q = 2 and frame 4; when looping, 950 gives q = 9, 9 % 4 = 1 and frame 3.
        int q = m_nElapsed / m_nAnimInterval;
        int n = m_nAnimLast - m_nAnimFirst + 1;
        int before = m_Image.frame;
        if (q < n) {
            m_Image.frame = static_cast<int16_t>(m_nAnimFirst + q);
        } else if (m_bLooping) {
            m_Image.frame = static_cast<int16_t>(m_nAnimFirst + q % n);
            // A wrap shows as the frame number going down.
            if (m_Image.frame < before) notify = WND_NOTIFY_ANIM_LOOP;
            // Keep the count small; the phase inside the loop is unchanged.
            m_nElapsed %= n * m_nAnimInterval;
        } else {
            m_nElapsed = 0;
            m_Image.frame = static_cast<int16_t>(m_nAnimLast);
            m_bPlaying = 0;
            // The end is reported only if the last frame was already set before this paint.
            if (before == m_nAnimLast) notify = WND_NOTIFY_ANIM_END;
        }
    }
    DrawImageKeeping(m_Image, 1);
    // Sent after the drawing and as the last step, so a parent that changes the picture in its
    // handler does not disturb this paint.
    if (notify && m_pParentWnd) m_pParentWnd->WndProc(notify, WndToParam(this), 0);
}

bool KWndImage::OwnPaintState(std::string* out) const {
    // A moving or playing image has no steady look to describe.
    if (m_bMoving || ((m_Style & WNDIMG_ES_ANIMATION) && m_bPlaying)) return false;
    out->clear();
    AddPaintBytes(out, m_Image);
    // Added separately because PaintWindow copies the offsets into m_Image only when it paints.
    const int offsets[2] = {m_nImgOffX, m_nImgOffY};
    AddPaintBytes(out, offsets);
    return true;
}

bool KWndImage::PaintState(std::string* out) const {
    // The exact type is required: a derived class may paint more than these bytes describe, so it
    // gets false unless it overrides this.
    return typeid(*this) == typeid(KWndImage) && KWndImage::OwnPaintState(out);
}

int KWndImage::PtInWindow(int x, int y, int includePenetrating) {
    int r = KWndWindow::PtInWindow(x, y, includePenetrating);
    if (!(m_Style & WNDIMG_ES_TRANS)) return r;
    bool dummy = (m_Style & WND_S_DUMMY) != 0;
    // The pixel decides where the base test hit a normal window, or missed a visible dummy one.
    // The shell's answer is then returned as it is, in place of r.
    bool ask = (r == 1 && !dummy) || (r == 0 && IsVisible() && dummy);
    iRepresentShell* shell = UiRepresent();
    if (!ask || !shell) return r;
    return shell->GetPixelAlpha(m_Image.name, m_Image.frame, x - m_nAbsoluteLeft, y - m_nAbsoluteTop, m_Image.type);
}

void KWndImage::CopyTo(KWndImage* other) const {
    if (!other) return;
    KWndWindow::CopyTo(other);
    other->m_Image = m_Image;
    // The other window now has a new picture, so the size it kept must be asked again.
    other->m_Drawn.shell = nullptr;
    other->m_nInterval = m_nInterval;
    other->m_nNumFrames = m_nNumFrames;
    other->m_nImgOffX = m_nImgOffX;
    other->m_nImgOffY = m_nImgOffY;
    other->m_bLooping = m_bLooping;
    other->m_bPlaying = m_bPlaying;
    other->Invalidate();
}
