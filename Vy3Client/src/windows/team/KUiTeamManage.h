// The team window: the team's members and the players nearby, the team's
// requests (create, invite, apply, kick, appoint, leave, dissolve), its loot
// and experience rules, recruiting mode and announcement text, and two
// personal switches (show the team bar, accept invitations by oneself).
// The team lives in the world library: every change comes back as a team
// notice that refreshes the window.
#pragma once

#include <cstdint>
#include <vector>

#include "core/CoreRecords.h"
#include "ui/KWndButton.h"
#include "ui/KWndImage.h"
#include "ui/KWndText.h"
#include "ui/widgets/KWndList3.h"
#include "ui/widgets/KWndScrollBar.h"
#include "windows/KUiWindowPattern.h"

class IIniFile;

class KUiTeamManage : public KWndShowAnimate, public KUiSingleton<KUiTeamManage> {
public:
    UI_WINDOW_MEMBERS(KUiTeamManage, "TeamManager.ini", 1);
    static const KUiOperationTable kOperations;
    static constexpr int kModeCount = 3;
    static constexpr int kModeMenuId = 256;
    static constexpr uintptr_t kNoticeParam = 1;

    // Creates the window on first use and refreshes it; shown or hidden.
    static KUiTeamManage* OpenWindow(bool show);
    static int OpenWith(bool show) { return OpenWindow(show) ? 1 : 0; }
    // When the window exists: reloads the team bar and opens it when the
    // team bar switch is on.
    static void OnTeamChanged();

    void UpdateData() override {}
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    void OnSchemeLoaded(IIniFile& ini);
    void OnClosing(bool destroy);

    // Refreshes everything from the record (null: asks the world).
    void UpdateTeam(const KUiTeamInfo* info);
    // The announcement text, followed by the loot and experience rules shown
    // (the record a team is created and invited under).
    const KUiTeamCreate& GetNotice() const { return m_Notice; }
    const KUiTeamInfo& GetInfo() const { return m_Info; }
    void LoadPrivateSetting(IIniFile* ini);
    void SavePrivateSetting(IIniFile* ini) const;

    KWndImage m_CaptainFlag;
    KWndList3 m_Members, m_Nearby;
    KWndScrollBar m_MemberScroll, m_NearbyScroll;
    KWndText32 m_TeamInfo, m_TeamFlag;
    KWndButton m_BtnTeamFlag, m_AutoReplyInvite, m_ShowTeamBar;
    KWndButton m_CaptainPick, m_AllPick, m_ClassicExp, m_AverageExp;
    KWndButton m_Create, m_ApplyJoin, m_Invite, m_Kick, m_Appoint, m_Leave, m_Dismiss;
    KWndButton m_Refresh, m_BtnTeamInfo, m_CloseTeam, m_Cancel;

private:
    void Reset();
    void RefreshNearby();
    bool InTeamNotLeading() const { return m_Info.nTeamId > 0 && !m_Info.nIsLeader; }
    bool InTeam() const { return m_bInTeam; }
    // The selected slot of a list, or null.
    const KUiPlayerEntry* Selected(const KWndList3& list, const std::vector<KUiPlayerEntry>& slots) const;

    void OnMemberSelect(WPARAM, LPARAM index);
    void OnNearbySelect(WPARAM, LPARAM index);
    void OnModeMenu();
    void OnShowTeamBar(WPARAM, LPARAM checked);
    void OnAutoReply(WPARAM, LPARAM checked);
    void OnPickRule(WPARAM sender, LPARAM);
    void OnExpRule(WPARAM sender, LPARAM);
    void OnCreate();
    void OnApplyJoin();
    void OnInvite();
    void OnKick();
    void OnAppoint();
    void OnLeave();
    void OnEditNotice();
    void OnCancel() { CloseWindow(false); }
    void OnMenuSelect(WPARAM, LPARAM value);
    void OnResult(WPARAM parameter, LPARAM text);
    void OnScroll(WPARAM sender, LPARAM top);

    KUiTeamCreate m_Notice{};
    KUiTeamInfo m_Info{};
    bool m_bInTeam = false;
    uint32_t m_ModeColor = 0xFFFFFF;
    char m_ModeImages[kModeCount][80] = {};
    std::vector<KUiPlayerEntry> m_MemberSlots, m_NearbySlots;
};
