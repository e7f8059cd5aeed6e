// A grid of portraits from which the character creation (and other windows)
// pick one; the choice reaches the target window as WND_NOTIFY_RESULT
// (wParam = the target's parameter, lParam = the portrait number).
#pragma once

#include <algorithm>

#include "ui/KWndImage.h"
#include "ui/widgets/KWndScrollBar.h"
#include "windows/KUiWindowPattern.h"

class KUiPortrait : public KWndImage, public KUiSingleton<KUiPortrait> {
public:
    UI_WINDOW_MEMBERS(KUiPortrait, "login\\UiPortrait.ini", 2);
    static const KUiOperationTable kOperations;

    // Opens the grid of one gender's portraits, the current one lit, where
    // that gender's grid lies; the choice goes to the target.
    static KUiPortrait* Choose(bool female, KWndWindow* target, intptr_t parameter, int current);

    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    void PaintWindow() override;
    // The grid's places and spacing.
    void OnSchemeLoaded(IIniFile& ini);

    // The portrait under a screen point, 0 for none.
    int PortraitFromPoint(int x, int y) const;

private:
    int Count() const;
    void OnScroll(WPARAM, LPARAM row) { m_nFirstRow = std::max(0, static_cast<int>(row)); }

    KWndScrollBar m_ScrollBar;
    int m_MalePos[2] = {}, m_FemalePos[2] = {};
    int m_nColumn = 0, m_nLine = 0, m_nSpacingH = 0, m_nSpacingV = 0, m_nListLeft = 0, m_nListTop = 0;
    int m_nFemale = -1;
    int m_nFirstRow = 0;
    KUiAnswerTarget m_Answer;
    int m_nCurrent = 0;
};
