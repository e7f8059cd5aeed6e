// A small window listing the players in view, with action buttons (whisper,
// make friend, trade, invite...) whose labels and player-menu commands come
// from its scheme.  A chosen or typed name and a button run the world view's
// player-menu command for that player.
#pragma once

#include <cstdint>
#include <vector>

#include "core/CoreRecords.h"
#include "ui/KWndButton.h"
#include "ui/KWndEdit.h"
#include "ui/KWndImage.h"
#include "ui/KWndLabeledButton.h"
#include "ui/widgets/KWndList3.h"
#include "ui/widgets/KWndScrollBar.h"
#include "windows/KUiWindowPattern.h"

class KUiSelPlayerNearby : public KWndShowAnimate, public KUiSingleton<KUiSelPlayerNearby> {
public:
    UI_WINDOW_MEMBERS(KUiSelPlayerNearby, "SelPlayerNearby.ini", 1);
    static const KUiOperationTable kOperations;
    static constexpr int kMaxActions = 9;

    struct Action {
        char szName[32];
        int32_t nId;
    };

    static KUiSelPlayerNearby* OpenWindow();
    // Refreshes the player list.
    void UpdateData() override;
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    void OnSchemeLoaded(IIniFile& ini);
    void OnClosing(bool destroy);

    int GetActionCount() const { return m_nActions; }
    const Action& GetAction(int n) const { return m_Actions[n]; }
    const std::vector<KUiPlayerEntry>& GetPlayers() const { return m_Players; }

    KWndList3 m_List;
    KWndScrollBar m_Scroll;
    KWndButton m_Close, m_Refresh;
    KWndEdit32 m_Input;
    KWndLabeledButton m_ActionBtns[kMaxActions];

private:
    void OnSelect(WPARAM, LPARAM index);
    void OnScroll(WPARAM, LPARAM top) { m_List.SetTopItem(static_cast<int>(top)); }
    void OnCloseBtn() { CloseWindow(false); }
    void RunAction(int n);

    Action m_Actions[kMaxActions] = {};
    int m_nActions = 0;
    std::vector<KUiPlayerEntry> m_Players;
};
