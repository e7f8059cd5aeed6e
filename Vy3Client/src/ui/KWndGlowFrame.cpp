/*
 * Draws a highlight through the represent shell, either as a frame or as one image. The image name
 * decides which: SetImage fills it, Set empties it, and Draw takes the image path while it is
 * non-empty. Pulse moves the animation state, a swinging brightness and a point running clockwise
 * round the edge; Draw only reads that state, so an animated frame stands still without Pulse,
 * while an image advances with Draw itself.
 */
#include "ui/KWndGlowFrame.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "represent/iRepresentShell.h"
#include "ui/UiServices.h"
#include "ui/WndDrawRecords.h"

namespace {

KDrawColor Colour(uint32_t rgb) { return DrawColorFromWord(rgb & 0x00FFFFFFu); }

// Each colour byte times percent / 100.
uint32_t Scale(uint32_t rgb, int percent) {
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8)
        out |= ((((rgb >> shift) & 0xFF) * static_cast<uint32_t>(percent) / 100) & 0xFF) << shift;
    return out;
}

}  // namespace

void KWndGlowFrame::Reset() {
    m_nX = m_nY = m_nWidth = m_nHeight = 0;
    m_bAnimated = false;
    m_nPulse = 255;
    m_nAlpha = 230;
    m_bPulseDown = true;
    m_nRunX = m_nRunY = 0;
    m_uMainColor = m_uRunColor = 0;
    InitImageDrawParam(m_Image);
}

void KWndGlowFrame::Set(int x, int y, int width, int height, uint32_t mainColor, uint32_t runColor, bool animated) {
    m_nX = x;
    m_nY = y;
    m_nWidth = std::max(width, 0);
    m_nHeight = std::max(height, 0);
    m_uMainColor = mainColor & 0x00FFFFFFu;
    m_uRunColor = runColor & 0x00FFFFFFu;
    m_bAnimated = animated;
    m_Image.name[0] = 0;
}

void KWndGlowFrame::SetImage(int x, int y, const char* imageName) {
    InitImageDrawParam(m_Image);
    m_Image.x = x;
    m_Image.y = y;
    m_Image.z = REPRESENT_SCREEN_Z;
    m_Image.type = IMAGE_TYPE_SPRITE;
    m_Image.pos = -1;
    std::snprintf(m_Image.name, sizeof(m_Image.name), "%s", imageName ? imageName : "");
}

void KWndGlowFrame::Pulse() {
    if (!m_bAnimated) return;
    const int right = m_nWidth - 1, bottom = m_nHeight - 1;
    const bool inside = m_nRunX >= 0 && m_nRunY >= 0 && m_nRunX <= right && m_nRunY <= bottom;
    const bool onEdge = inside && (m_nRunX == 0 || m_nRunY == 0 || m_nRunX == right || m_nRunY == bottom);
    // Set leaves the running point alone, so a new size can leave it off the edge; it then
    // restarts at the top-left corner.
    if (!onEdge) {
        m_nRunX = m_nRunY = 0;
    } else if (m_nRunY == 0 && m_nRunX < right) {
        ++m_nRunX;
    } else if (m_nRunX == right && m_nRunY < bottom) {
        ++m_nRunY;
    } else if (m_nRunY == bottom && m_nRunX > 0) {
        --m_nRunX;
    } else if (m_nRunY > 0) {
        --m_nRunY;
    }
    // Swings between 255 and 159 in steps of 12. A call that finds the end reached only turns the
    // direction, so the value holds for that call.
    if (m_bPulseDown) {
        if (m_nPulse < 160) m_bPulseDown = false;
        else m_nPulse -= 12;
    } else {
        if (m_nPulse > 254) m_bPulseDown = true;
        else m_nPulse += 12;
    }
    // Flattens the bright end: pulses of 231, 243 and 255 all give 230.
    m_nAlpha = std::min(m_nPulse, 230);
}

void KWndGlowFrame::Draw() {
    iRepresentShell* shell = UiRepresent();
    if (!shell) return;
    if (m_Image.name[0]) {
        KDrawImage image = m_Image;
        shell->DrawBatch(1, &image, DRAW_KIND_IMAGES, 1);
        AdvanceImageFrame(m_Image);
        return;
    }
    // The positive width also keeps the trails' division by m_nWidth below from dividing by zero.
    if (m_nWidth <= 0 || m_nHeight <= 0) return;
    // An alpha of 230 gives 90 percent, so a colour byte of 255 is drawn as 229.
    const uint32_t main = m_bAnimated ? Scale(m_uMainColor, m_nAlpha * 100 / 255) : m_uMainColor;
    KDrawFrameRect frames[2]{};
    frames[0] = {m_nX, m_nY, REPRESENT_SCREEN_Z, m_nX + m_nWidth - 1, m_nY + m_nHeight - 1, REPRESENT_SCREEN_Z,
                 Colour(main)};
    if (!m_bAnimated) {
        shell->DrawBatch(1, frames, DRAW_KIND_FRAME_RECTS, 1);
        return;
    }
    frames[1] = {m_nX + 1, m_nY + 1, REPRESENT_SCREEN_Z, m_nX + m_nWidth - 2, m_nY + m_nHeight - 2,
                 REPRESENT_SCREEN_Z, Colour(main)};
    shell->DrawBatch(2, frames, DRAW_KIND_FRAME_RECTS, 1);

    // Two trails going anticlockwise from the running point, each fading
    // from the running colour.
    const int length = m_nWidth + m_nWidth / 2;
    std::vector<KDrawPoint> points;
    points.reserve(static_cast<size_t>(length) * 2);
    int px = m_nRunX, py = m_nRunY;
    const int right = m_nWidth - 1, bottom = m_nHeight - 1;
    // px and py carry over between the trails, so the second starts at full colour where the first
    // stopped.
    for (int trail = 0; trail < 2; ++trail)
        for (int k = 0; k < length; ++k) {
            uint32_t c = 0;
            for (int shift = 0; shift <= 16; shift += 8) {
                const int b = static_cast<int>((m_uRunColor >> shift) & 0xFF);
                // The fade reaches zero at k = m_nWidth, but a trail is half a width longer, hence
                // the clamp. With width 40 and a byte of 200, k = 10 gives 150 and k = 50 gives 0
                // instead of -50.
                c |= static_cast<uint32_t>(std::max(b - b * k / m_nWidth, 0)) << shift;
            }
            points.push_back({m_nX + px, m_nY + py, REPRESENT_SCREEN_Z, Colour(c)});
            // One pixel anticlockwise: left along the top, down the left
            // side, right along the bottom, up the right side.
            if (py == 0 && px > 0) --px;
            else if (px == 0 && py < bottom) ++py;
            else if (py == bottom && px < right) ++px;
            else if (px == right && py > 0) --py;
        }
    shell->DrawBatch(static_cast<int>(points.size()), points.data(), DRAW_KIND_POINTS, 1);
}
