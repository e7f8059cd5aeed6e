// The small panel beside the mini-map that shows its flag as two numbers
// (display coordinates: world x / 256, world y / 512) and lets the player
// type a position and set the flag there, set it and walk there, fill in the
// current position, or put a link to the position into the chat input.
#pragma once

#include "ui/KWndButton.h"
#include "ui/KWndEdit.h"
#include "ui/KWndImage.h"
#include "windows/KUiWindowPattern.h"

class KUiSetMapFlagPos : public KWndImage, public KUiSingleton<KUiSetMapFlagPos> {
public:
    WND_PAINTS_AS(KUiSetMapFlagPos, KWndImage)
    UI_WINDOW_MEMBERS(KUiSetMapFlagPos, "setmapflagpos.ini", 1);

    static KUiSetMapFlagPos* OpenWindow();
    // Beside the big mini-map, or beside the small one.
    static void PlaceForMapMode(bool big);
    // The flag in mini-map pixels.
    static void SetFlagPosition(int x, int y);

    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    void OnSchemeLoaded(IIniFile& ini);

    KWndEdit32 m_EditX, m_EditY;
    KWndButton m_Confirm, m_Move, m_Link, m_Copy;

private:
    bool SetFlagFromEdits();
    void OnConfirm();
    void OnMove();
    void OnLink();
    void OnCopy();

    int m_Left = 0, m_Top = 0, m_MaxLeft = 0, m_MaxTop = 0;
};
