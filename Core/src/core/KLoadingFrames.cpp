#include "core/KLoadingFrames.h"

#include <algorithm>
#include <cstring>

#include "engine/KDirectDraw.h"

namespace {

// The same picture at the same place: every field the shell reads but the
// store's cached id and position, which it writes back.
bool SameImage(const KDrawImage& a, const KDrawImage& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.x2 == b.x2 && a.y2 == b.y2 && a.z2 == b.z2 && a.b == b.b &&
           a.g == b.g && a.r == b.r && a.alpha == b.alpha && a.mode == b.mode && a.flags == b.flags &&
           a.type == b.type && a.frame == b.frame && a.hueShift == b.hueShift &&
           std::strncmp(a.name, b.name, sizeof a.name) == 0;
}

// Whether a part draws no pixel: an empty source rectangle.
bool EmptyPart(const KDrawImagePart& p) { return p.right <= p.left || p.bottom <= p.top; }

}  // namespace

bool KLoadingFrames::Draw(iRepresentShell& shell, KDrawImage& background, KDrawImage& frame, KDrawImagePart* bar) {
    KDirectDraw* const display = g_pDirectDraw;
    // Only the bar's new columns when the canvas still holds the last frame
    // of the same records and the bar kept its rows and only grew to the
    // right: the columns left of the old right edge are drawn already.
    bool onlyGrowth = m_bShown && display && display->ChangeCount() == m_uStamp &&
                      SameImage(background, m_Background) && SameImage(frame, m_Frame) &&
                      (bar != nullptr) == m_bHadBar;
    KDrawImagePart growth{};
    if (onlyGrowth && bar) {
        growth = *bar;
        if (!EmptyPart(m_Bar)) {
            onlyGrowth = SameImage(*bar, m_Bar) && bar->left == m_Bar.left && bar->top == m_Bar.top &&
                         bar->bottom == m_Bar.bottom && bar->right >= m_Bar.right;
            // The same frame position: moved right by as much as the
            // source's left edge, so the shell clips at the old right edge.
            growth.left = m_Bar.right;
            growth.x = bar->x + (m_Bar.right - bar->left);
        }
    }
    const uint64_t before = display ? display->ChangeCount() : 0;
    if (!shell.BeginFrame(onlyGrowth ? 0 : 1, 0)) {
        m_bShown = false;
        return false;
    }
    if (!onlyGrowth) {
        shell.DrawBatch(1, &background, DRAW_KIND_IMAGES, 1);
        shell.DrawBatch(1, &frame, DRAW_KIND_IMAGES, 1);
        if (bar) shell.DrawBatch(1, bar, DRAW_KIND_IMAGE_PARTS, 1);
    } else if (bar && !EmptyPart(growth)) {
        shell.DrawBatch(1, &growth, DRAW_KIND_IMAGE_PARTS, 1);
        bar->nameId = growth.nameId;
        bar->pos = growth.pos;
    }
    shell.EndFrame();
    // A frame that did not move the display's count was not drawn on it (a
    // shell of another display): the next frame is drawn whole.
    m_bShown = display && display == g_pDirectDraw && display->ChangeCount() != before;
    m_uStamp = display ? display->ChangeCount() : 0;
    m_Background = background;
    m_Frame = frame;
    m_bHadBar = bar != nullptr;
    if (bar) m_Bar = *bar;
    return true;
}
