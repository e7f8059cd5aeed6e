// The column of the team's members on the game screen: for each member of
// the client's team other than the client, a slot with the member's faction
// picture, name, level (a skull for a member far above the client), a
// captain flag and a life bar.  A right click on a slot opens the world
// view's player menu for that member.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/KWndImage.h"
#include "ui/KWndImagePart.h"
#include "ui/KWndText.h"
#include "windows/KUiWindowPattern.h"

struct KUiTeamMemberRec;

// One slot of the bar.
class KUiTeamMemberInfo : public KWndImage {
public:
    static constexpr int kImageCount = 4;
    static constexpr int kImageName = 80;

    KUiTeamMemberInfo();
    void UpdateData() override {}
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    // Shows the member; ownLevel is the client's level.
    void Fill(const KUiTeamMemberRec& member, int ownLevel);

    uint32_t m_NameColor = 0x00FF00;
    uint32_t m_CaptainColor = 0xFFFF00;
    char m_CaptainImages[kImageCount][kImageName] = {};
    char m_FactionImages[kImageCount][kImageName] = {};

    KWndImage m_Captain, m_Faction, m_Skeleton;
    KWndText32 m_Name, m_Level;
    KWndImage m_Border;
    KWndImagePart m_Life;
};

class KUiTeamBar : public KWndImage, public KUiSingleton<KUiTeamBar> {
public:
    UI_WINDOW_MEMBERS(KUiTeamBar, "TeamBar.ini", 0);
    static const KUiOperationTable kOperations;
    static constexpr int kSlotCount = 11;
    // A member this many levels above the client shows a skull.
    static constexpr int kSkullLevelGap = 20;

    KUiTeamBar();
    static KUiTeamBar* OpenWindow();

    void UpdateData() override {}
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    int PtInWindow(int x, int y, int includePenetrating) override;
    // The world shows through the bar's frame: it hides only its picture,
    // when it has one, and the shown slots.
    void GetCover(std::vector<int32_t>* out) const override;
    bool CoverAskedEachFrame() const override { return true; }
    void OnSchemeLoaded(IIniFile& ini);

    // Rebuilds the slots from the world's team.
    void LoadTeam();
    // Every shown slot drops its level text, skull and faction picture.
    void UpdateMembers();
    int GetShownCount() const { return m_nShown; }

    int m_nShown = 0;
    KUiTeamMemberInfo m_Slots[kSlotCount];

private:
    void OnSlotRightClick(WPARAM sender, LPARAM);
};
