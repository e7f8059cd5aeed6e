// The chat centre: the player's address book (the friend units) and the
// window that shows one unit at a time, its groups as a column of buttons
// with the shown group's members listed under its button, online members
// first.  The store lives with the window, from its first opening until it
// is destroyed.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/KWndButton.h"
#include "ui/KWndImage.h"
#include "ui/KWndLabeledButton.h"
#include "ui/widgets/KWndList3.h"
#include "ui/widgets/KWndScrollBar.h"
#include "windows/KUiWindowPattern.h"
#include "windows/friends/KFriendUnits.h"

class KUiChatCentre : public KWndShowAnimate, public KUiSingleton<KUiChatCentre> {
public:
    UI_WINDOW_MEMBERS(KUiChatCentre, "ChatCentre.ini", 1);
    static const KUiOperationTable kOperations;
    static constexpr int kUnitButtons = 6;  // five units and "the others"
    static constexpr int kUnitMenuId = 1024;
    static constexpr int kGroupMenuId = 256;   // + group
    static constexpr int kMemberMenuId = 512;  // + member
    static constexpr int kMoveMenuId = 768;    // + member
    static constexpr WPARAM kNewGroupAnswer = 256;
    static constexpr WPARAM kRenameGroupAnswer = 512;  // + group

    // One line of the member list.
    struct Line {
        char szName[32];
        uint32_t uColor;  // 0: the list's colour
    };

    KUiChatCentre();
    // Creates the store and window on first use (hidden); with show, shows
    // the current unit.
    static KUiChatCentre* OpenWindow(bool show);
    static int OpenWith(bool show) { return OpenWindow(show) ? 1 : 0; }

    void UpdateData() override {}
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    // The window, then the line background once for every visible line.
    void PaintWindow() override;
    void OnSchemeLoaded(IIniFile& ini);
    void OnClosing(bool destroy);
    // The store changed (a negative unit: unit -1 - n was deleted).
    void OnUnitsChanged(int unit);

    KFriendUnits& Units() { return m_Units; }
    // Shows a unit (its current group, or the first shown group).
    void ShowUnit(int unit);
    void ShowGroup(int group);
    int GetShownUnit() const { return m_nUnit; }
    int GetShownGroup() const;
    const std::vector<Line>& GetLines() const { return m_Lines; }
    int GetVisibleLines() const { return m_nVisibleLines; }
    int GetScrollRow() const { return m_nScrollRow; }

    KWndImage m_Tail;
    KWndButton m_Find, m_AutoReply, m_EventRight, m_Close;
    KWndScrollBar m_Scroll;
    KWndButton m_UnitBtns[kUnitButtons];
    KWndList3 m_List;
    KWndLabeledButton m_Groups[KFriendUnits::kMaxGroups];

private:
    void Refresh();
    void Layout();
    void ReadLineBackground(IIniFile& ini);
    void OnUnitButton(WPARAM sender, LPARAM);
    void OnGroupClick(WPARAM sender, LPARAM);
    void OnGroupRightClick(WPARAM sender, LPARAM);
    void OnFind();
    void OnCloseBtn() { CloseWindow(false); }
    void OnScroll(WPARAM, LPARAM position);
    void OnTailMoved(WPARAM, LPARAM move);
    void OnWhisper(WPARAM, LPARAM index);
    void OnMemberRightClick(WPARAM, LPARAM index);
    void OnMenu(WPARAM sender, LPARAM value);
    void OnAnswer(WPARAM parameter, LPARAM text);
    void PopupTexts(const std::vector<const char*>& texts, int menuId);
    int GroupOfButton(WPARAM sender) const;

    KFriendUnits m_Units;
    int m_nUnit = 0;
    std::vector<Line> m_Lines;
    // The view: visible lines (within the scheme's least and most), the
    // rows scrolled away, the drag not yet turned into lines.
    int m_nMinLines = 2, m_nMaxLines = 2, m_nVisibleLines = 0;
    int m_nScrollRow = 0;
    int m_nDrag = 0;
    int m_nGroupLeft = 0, m_nGroupTop = 0;
    uint32_t m_OfflineColor = 0;
    // The picture behind each visible line (at its place for the first line).
    KDrawImagePart m_LineBg{};
    std::vector<int> m_MoveTargets;  // the groups of the move menu's entries
};
