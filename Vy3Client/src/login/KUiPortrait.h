// A grid of portraits from which the character creation (and other windows)
// pick one; the choice reaches the target window as WND_NOTIFY_RESULT
// (wParam = the target's parameter, lParam = the portrait number).
#pragma once

#include "ui/KWndImage.h"
#include "ui/widgets/KWndScrollBar.h"

class KUiPortrait : public KWndImage {
public:
    static KUiPortrait* OpenWindow(bool female, KWndWindow* target, intptr_t parameter, int current);
    static void CloseWindow(bool destroy);
    static KUiPortrait* GetIfVisible();

    ~KUiPortrait() override;
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    void PaintWindow() override;

    // The portrait under a screen point, 0 for none.
    int PortraitFromPoint(int x, int y) const;
    int GetFirstRow() const { return m_nFirstRow; }
    KWndScrollBar& ScrollBar() { return m_ScrollBar; }

private:
    KUiPortrait();
    void Initialize();
    int Count() const;

    static KUiPortrait* s_pSelf;

    KWndScrollBar m_ScrollBar;
    int m_MalePos[2] = {}, m_FemalePos[2] = {};
    int m_nColumn = 0, m_nLine = 0, m_nSpacingH = 0, m_nSpacingV = 0, m_nListLeft = 0, m_nListTop = 0;
    int m_nFemale = -1;
    int m_nFirstRow = 0;
    KWndRef m_Target;
    intptr_t m_nParam = 0;
    int m_nCurrent = 0;
};
