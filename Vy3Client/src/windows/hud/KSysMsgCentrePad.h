// A small scrolling list of system lines on the game screen, apart from the
// chat: two arrow buttons scroll it (holding one repeats), a third folds the
// list away and back, and dragging its size handle upwards makes it taller.
// While the mouse is over the unfolded pad a translucent rectangle is drawn
// behind it.  The chat bar moves it aside (collapsed) or home.
#pragma once

#include <cstdint>

#include "ui/KWndButton.h"
#include "ui/KWndImage.h"
#include "ui/widgets/KWndMessageListBox.h"
#include "windows/KUiWindowPattern.h"

class KSysMsgCentrePad : public KWndWindow, public KUiSingleton<KSysMsgCentrePad> {
public:
    static constexpr const char* kSchemeFile = "SysMsgCentrePad.ini";
    static constexpr unsigned kLayer = 0;
    static const KUiControlTable<KSysMsgCentrePad> kControls;
    static const KUiHandlerTable<KSysMsgCentrePad> kHandlers;
    static const KUiOperationTable kOperations;

    // The size handle, whose follow-move settings the pad clears.
    class SizeHandle : public KWndImage {
    public:
        WND_PAINTS_AS(SizeHandle, KWndImage)
        void ClearFollowMove() {
            SetFlag(WND_S_FOLLOW_MOVE_X, false);
            SetFlag(WND_S_FOLLOW_MOVE_Y, false);
        }
    };

    static constexpr int kTopLimit = 120;
    static constexpr int kMinHeight = 40;
    static constexpr int kRefreshInterval = 20000;

    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    void PaintWindow() override;
    // The hover band: shown or not, and its colour and size.
    bool PaintState(std::string* out) const override;
    void Pulse() override;
    void OnSchemeLoaded(IIniFile& ini);
    void OnClosing(bool destroy);

    // Appends a line (encoded text; length -1: up to its terminator) and
    // scrolls so that the newest lines show.
    static void AddMessage(const char* text, int length);
    static void SetCollapsed(bool collapsed);
    // The focus colour: 0x00RRGGBB with (255 - alpha) / 8 in the top byte,
    // 22 there for an alpha outside 0..255.
    static uint32_t FocusColor(uint32_t rgb, int alpha);

    SizeHandle m_SizeHandle;
    KWndMessageListBox m_List;
    KWndButton m_Fold;
    KWndButton m_Up;
    KWndButton m_Down;

    bool IsUnfolded() const { return m_bUnfolded; }
    int PendingDrag() const { return m_nPendingDrag; }
    uint32_t GetFocusColor() const { return m_FocusColor; }

private:
    void OnScrollUp(WPARAM, LPARAM);
    void OnScrollDown(WPARAM, LPARAM);
    void OnUpReleased(WPARAM, LPARAM);
    void OnDownReleased(WPARAM, LPARAM);
    void OnFold(WPARAM, LPARAM);
    void OnHandleMoved(WPARAM, LPARAM);
    void OnEnter(WPARAM, LPARAM) { m_bHovered = true; }
    void OnLeave(WPARAM, LPARAM) { m_bHovered = false; }
    void ShowNewest();

    bool m_bUnfolded = true;
    bool m_bHovered = false;
    int16_t m_nPendingDrag = 0;
    int m_nRefreshInterval = 0;
    uint32_t m_uLastLineTime = 0;
    uint32_t m_FocusColor = 0;
    int m_DockX = 0, m_DockY = 0;
    int m_HomeX = 0, m_HomeY = 0;
};
