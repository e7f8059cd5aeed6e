/*
 * Shows a scrolling grid of one gender's portraits and reports the clicked one to the window that
 * asked. Choose opens it, stores the answer target and sets the place and scroll range, after
 * which scrolling changes m_nFirstRow. PaintWindow and PortraitFromPoint derive a portrait's
 * number from row and column by the same formula, so a change to one must be made in the other.
 */
#include "login/KUiPortrait.h"

#include <algorithm>
#include <cstdio>

#include "engine/KIniFile.h"
#include "login/KUiLoginShared.h"
#include "windows/KUiRoleNames.h"

const KUiControlTable<KUiPortrait> KUiPortrait::kControls = {
    {"ScrollBar", UI_MEMBER(KUiPortrait, m_ScrollBar), "KWndScrollBar"},
};

const KUiHandlerTable<KUiPortrait> KUiPortrait::kHandlers = {
    {UI_MEMBER(KUiPortrait, m_ScrollBar), WND_NOTIFY_SCROLL, &KUiPortrait::OnScroll},
};

// The portraits' table is the game's, loaded at the interface's start.
const KUiOperationTable KUiPortrait::kOperations = {
    UiOpEntry<UIOP(KUiPortrait, LoadPortraitTable)>([]() { return LoadPortraitTable(); }),
    UiOpEntry<UIOP(KUiPortrait, FreePortraitTable)>([]() { return FreePortraitTable(); }),
};

UI_DEFINE_WINDOW(KUiPortrait)

void KUiPortrait::OnSchemeLoaded(IIniFile& ini) {
    GetPosition(&m_MalePos[0], &m_MalePos[1]);
    // The female place starts as the male one, the position the window has now.
    m_FemalePos[0] = m_MalePos[0];
    m_FemalePos[1] = m_MalePos[1];
    ini.GetInteger2("Main", "PortraitWndFemalePos", &m_FemalePos[0], &m_FemalePos[1]);
    m_FemalePos[0] = WndClampPos(m_FemalePos[0]);
    m_FemalePos[1] = WndClampPos(m_FemalePos[1]);
    ini.GetInteger("Set", "Column", 0, &m_nColumn);
    ini.GetInteger("Set", "Line", 0, &m_nLine);
    ini.GetInteger("Set", "SpacingH", 0, &m_nSpacingH);
    ini.GetInteger("Set", "SpacingV", 0, &m_nSpacingV);
    ini.GetInteger("Set", "ListLeft", 0, &m_nListLeft);
    ini.GetInteger("Set", "ListTop", 0, &m_nListTop);
    // The limits bound the loops of PaintWindow; with 0 columns or lines the grid is empty.
    m_nColumn = std::clamp(m_nColumn, 0, 64);
    m_nLine = std::clamp(m_nLine, 0, 64);
    m_nSpacingH = std::clamp(m_nSpacingH, 0, WND_MAX_SIDE);
    m_nSpacingV = std::clamp(m_nSpacingV, 0, WND_MAX_SIDE);
    m_nListLeft = WndClampPos(m_nListLeft);
    m_nListTop = WndClampPos(m_nListTop);
}

int KUiPortrait::Count() const { return GetPortraitCount(m_nFemale > 0); }

KUiPortrait* KUiPortrait::Choose(bool female, KWndWindow* target, intptr_t parameter, int current) {
    loginui::PlaySound(0);
    KUiPortrait* self = OpenWindow();
    if (!self) return nullptr;
    // The test has to come before m_nFemale is updated. Another gender starts at the top row,
    // while the same one keeps its scroll position. The initial -1 differs from both, so the first
    // opening resets too.
    if (self->m_nFemale != (female ? 1 : 0)) {
        self->m_nFirstRow = 0;
        self->m_ScrollBar.SetScrollPos(0, false);
    }
    self->m_nFemale = female ? 1 : 0;
    self->m_Answer.Set(target, static_cast<WPARAM>(parameter));
    self->m_nCurrent = current;
    const int* pos = female ? self->m_FemalePos : self->m_MalePos;
    self->SetPosition(pos[0], pos[1]);
    // Rows past those the window shows, a last part-filled row included.
    const int rows =
        self->m_nColumn > 0 ? (self->Count() + self->m_nColumn - 1) / self->m_nColumn - self->m_nLine : 0;
    // With 23 portraits, 5 columns and 3 lines there are (23 + 4) / 5 = 5 rows, so the range is 0
    // to 2. A grid that fits gives 0 or less and does not scroll.
    self->m_ScrollBar.SetValueRange(0, std::max(0, rows));
    return self;
}

int KUiPortrait::PortraitFromPoint(int x, int y) const {
    int w = 0, h = 0;
    GetPortraitCellSize(&w, &h);
    if (w <= 0 || h <= 0 || m_nColumn <= 0) return 0;
    const int dx = x - m_nAbsoluteLeft - m_nListLeft;
    const int dy = y - m_nAbsoluteTop - m_nListTop;
    // Tested before the division, which rounds towards zero and would put points just left of or
    // above the grid into its first cells.
    if (dx < 0 || dy < 0) return 0;
    // Points in the spacing hit nothing: with cells 40 wide and a spacing of 10, dx = 95 leaves 45
    // and is refused, while dx = 130 leaves 30 and lies in column 2.
    if (dx % (w + m_nSpacingH) > w || dy % (h + m_nSpacingV) > h) return 0;
    const int column = dx / (w + m_nSpacingH), row = dy / (h + m_nSpacingV);
    if (column >= m_nColumn || row >= m_nLine) return 0;
    // Numbers start at 1. Column 2, row 1, first row 2 and 5 columns give 2 + 3 * 5 + 1 = 18.
    const int64_t number = column + static_cast<int64_t>(row + m_nFirstRow) * m_nColumn + 1;
    return number <= Count() ? static_cast<int>(number) : 0;
}

void KUiPortrait::PaintWindow() {
    KWndImage::PaintWindow();
    int w = 0, h = 0;
    GetPortraitCellSize(&w, &h);
    const int count = Count();
    for (int row = 0; row < m_nLine; ++row) {
        for (int column = 0; column < m_nColumn; ++column) {
            const int64_t number = column + static_cast<int64_t>(row + m_nFirstRow) * m_nColumn + 1;
            // Numbers only grow along the loops, so the first one past the end finishes the
            // painting.
            if (number > count) return;
            const char* name = GetPortraitImage(m_nFemale > 0, static_cast<int>(number), 0);
            if (!name || !name[0]) continue;
            KImageDrawParam img;
            InitImageDrawParam(img);
            std::snprintf(img.name, sizeof(img.name), "%s", name);
            img.type = IMAGE_TYPE_SPRITE;
            img.alpha = number == m_nCurrent ? 255 : 175;
            img.x = m_nListLeft + column * (w + m_nSpacingH);
            img.y = m_nListTop + row * (h + m_nSpacingV);
            DrawImage(img, 1);
        }
    }
}

int KUiPortrait::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    if (uMsg == WM_LBUTTONDOWN) {
        const int number = PortraitFromPoint(GET_X_LPARAM(nParam), GET_Y_LPARAM(nParam));
        if (number > 0) {
            m_nCurrent = number;
            // Hidden before the answer goes out, so a target that opens the grid again in reply
            // does not have it closed on it.
            Hide();
            m_Answer.Answer(number);
        }
        return 1;
    }
    if (RunHandlers(this, kHandlers, uMsg, uParam, nParam)) return 1;
    return KWndImage::WndProc(uMsg, uParam, nParam);
}
