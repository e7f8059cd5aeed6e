// The face selector: a popup grid of the faces that the chat bar's face
// button opens.  It takes the mouse while shown; a click on a face answers
// the opener with the face's shortcut text (WND_NOTIFY_RESULT, lParam the
// text), a click anywhere else only hides it.  With more faces than cells
// it shows pages and keeps the last two cells for the page buttons.
#pragma once

#include "ui/KWndButton.h"
#include "windows/KUiWindowPattern.h"

class KUiFaceSelector : public KWndWindow, public KUiSingleton<KUiFaceSelector> {
public:
    UI_WINDOW_MEMBERS(KUiFaceSelector, "UiFaceSelector.ini", 2);
    static const KUiOperationTable kOperations;

    // Opens the grid for the owner near (x, y) (placed only when both are
    // not negative) on page 0.
    static KUiFaceSelector* Popup(KWndWindow* owner, WPARAM parameter, int x, int y);
    static int OpenWith(KWndWindow* owner, WPARAM parameter);

    int WndProc(uint32_t message, WPARAM wParam, LPARAM lParam) override;
    void PaintWindow() override;
    void Hide() override;
    void OnSchemeLoaded(IIniFile& ini);

    // The face drawn under a screen point, -1 for none.
    int FaceAt(int x, int y) const;
    // The face drawn in a cell of the current page, -1 for none.
    int FaceInCell(int cell) const;
    int GetPage() const { return m_Page; }
    bool Paging() const;
    void NextPage();
    void PreviousPage();

    KWndButton m_Less, m_More;

private:
    void ShowPage0();
    int Cells() const { return m_Columns * m_Rows; }

    int m_Columns = 0, m_Rows = 0, m_BigColumns = 0;
    int m_CellWidth = 1, m_CellHeight = 1;
    int m_IndentH = 0, m_IndentV = 0;
    uint32_t m_BgColor = 0, m_OverColor = 0, m_BorderColor = 0;
    int m_Hovered = -1;
    int m_Page = 0;
    KUiAnswerTarget m_Owner;
};
