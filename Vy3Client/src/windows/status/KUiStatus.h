// The character panel: three pages, one shown at a time.  The status page
// shows who the character is and its attributes, attack and defence values
// (the player bar pushes the values in every tick while the panel is
// visible); the pet page shows the pet with its feed box and switches; the
// title page lists the titles the character owns and changes the one shown.
// A button opens the extended status window beside it.  The panel only shows
// values and sends requests; the world's answers and notifications change it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/CoreRecords.h"
#include "services/UiLifeCycle.h"
#include "ui/KWndButton.h"
#include "ui/KWndImage.h"
#include "ui/KWndText.h"
#include "ui/widgets/KWndList3.h"
#include "ui/widgets/KWndObjectBox.h"
#include "ui/widgets/KWndPageSet.h"
#include "ui/widgets/KWndScrollBar.h"
#include "windows/KUiWindowPattern.h"
#include "core/CoreStatusRecords.h"

// An image whose owner steps its animation.
class KUiSteppedImage : public KWndImage {
public:
    void Step() { AdvanceImageFrame(m_Image); }
};

// A page of the panel: its controls' notices go on to the panel, which
// handles them all.
class KUiStatusPageBase : public KWndPage {
public:
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
};

class KUiStatusPage : public KUiStatusPageBase {
public:
    // The value labels, in the order of kSections.
    enum Value {
        Name, TxtTitle, Faction, Level, Rank, Exp, Prestige, PlayerID, GuildName, PK, ShituPoint, Power,
        Damage, DamageRight, Accuracy, Evade, IceDef, LightingDef, FireDef, EarthDef, Defence,
        Strength, Dexterity, Vitality, Energy, ValueCount
    };
    static const char* const kSections[ValueCount];
    static constexpr int kLabelCount = 13;
    static const char* const kLabelSections[kLabelCount];

    // Re-reads who the character is; nothing changes when the world answers 0.
    void UpdateData() override;
    void UpdateAttributes(const KUiRoleCombat& combat);
    void UpdateVitals(const KUiRoleVitals& vitals);

    KWndImage m_Background;
    KWndButton m_Link;
    KWndButton m_Face;
    KWndText32 m_Values[ValueCount];
    KWndButton m_Labels[kLabelCount];  // tips only
};

class KUiPetPage : public KUiStatusPageBase {
public:
    static constexpr int kSwitchCount = 10;
    // The switches' sections; switch i is pet attribute and request i + 7.
    static const char* const kSwitchSections[kSwitchCount];
    static const char* const kSwitchLabelSections[kSwitchCount];
    static constexpr int kInfoCount = 12;
    static const char* const kInfoSections[kInfoCount];
    static constexpr int kHideSwitch = 9;  // checked while the pet is not out
    // The figures the world knows of the pet, each a label and its value,
    // where the scheme lays them out: its level, and its health (of 100)
    // and spirit (of 300) as its bar shows them.
    enum Figure { FigureLevel, FigureHealth, FigureSpirit, FigureCount };
    static const char* const kFigureSections[2 * FigureCount];

    void UpdateData() override;
    void Pulse() override;
    // The sub-index of a switch button, or -1.
    int SwitchIndex(WPARAM sender) const;
    void ClearFeedBox() { m_FeedBox.Clear(); }

    KWndText32 m_PetName;
    KUiSteppedImage m_Picture;
    KWndImage m_FeedFrame;
    KWndObjectBox m_FeedBox;
    KWndText32 m_Info[kInfoCount];  // keep the layout's texts
    KWndText32 m_Figures[2 * FigureCount];  // label, value, label, value...
    KWndButton m_AptitudeTip;
    KWndButton m_Feed, m_ChangeName, m_Log;
    KWndText32 m_SwitchLabels[kSwitchCount];
    KWndButton m_Switches[kSwitchCount];
    KWndButton m_PickSelect, m_CleanSelect;
};

class KUiTitlePage : public KUiStatusPageBase {
public:
    void UpdateData() override;
    void Pulse() override;
    // Clears the shown title and shows the current one again.
    void RefreshCurrentTitle();
    // Remembers where the title image lies in the layout.
    void RememberImagePlace() { m_ImgTitle.GetPosition(&m_nImageLeft, &m_nImageTop); }
    // Preview and change are offered for a selected title other than the current one.
    void OnSelect(int index);
    void Preview();
    void Change();
    int GetTitleCount() const { return static_cast<int>(m_Titles.size()); }

    KWndText32 m_TxtTitle;
    KUiSteppedImage m_ImgTitle;
    KWndText256 m_TxtInfo;
    KWndText80 m_TxtEndTime;
    KWndList3 m_List;
    KWndScrollBar m_Scroll;
    KWndButton m_BtnShow, m_BtnHide, m_BtnPreShow, m_BtnChange;

private:
    void ClearShown();
    void ShowTitle(const KUiTitleRecord& title);
    const KUiTitleRecord* Selected() const;

    std::vector<KUiTitleRecord> m_Titles;
    KUiTitleRecord m_Current{};
    bool m_bHasCurrent = false;
    int m_nImageLeft = 0, m_nImageTop = 0;
    int m_nFrames = 0, m_nInterval = 0;
};

class KUiStatus : public KWndPageSet, public KUiSingleton<KUiStatus> {
public:
    UI_WINDOW_MEMBERS(KUiStatus, "Status.ini", 1);
    static const KUiOperationTable kOperations;
    enum Page { PageStatus = 0, PagePet = 1, PageTitle = 2 };

    void OnOpened() { PlayUiSound(0); }
    void OnClosing(bool destroy);
    void OnSchemeLoaded(IIniFile& ini);
    void UpdateData() override;
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    void Pulse() override;

    // false when the page cannot be shown (the pet page without a pet).
    bool SelectPage(int page);
    int GetShownPage() const { return m_nShownPage; }

    KUiStatusPage m_Status;
    KUiPetPage m_Pet;
    KUiTitlePage m_Title;
    KWndButton m_StatusTab, m_PetTab, m_TitleTab;
    KWndButton m_MoreAttrib, m_Close;

private:
    void OnClose() { CloseWindow(false); }
    void OnStatusTab() { m_StatusTab.CheckButton(SelectPage(PageStatus)); }
    void OnPetTab() { m_PetTab.CheckButton(SelectPage(PagePet)); }
    void OnTitleTab() { m_TitleTab.CheckButton(SelectPage(PageTitle)); }
    void OnMoreAttrib();
    void OnLink();
    void OnFeed();
    void OnChangeName();
    void OnLog();
    void OnPickSelect();
    void OnCleanSelect();
    void OnFeedBox(WPARAM, LPARAM);
    void OnTitleSelect(WPARAM, LPARAM index) { m_Title.OnSelect(static_cast<int>(index)); }
    void OnTitleScroll(WPARAM, LPARAM top) { m_Title.m_List.SetTopItem(static_cast<int>(top)); }
    void OnPreShow() { m_Title.Preview(); }
    void OnChange() { m_Title.Change(); }
    void OnSwitch(WPARAM sender, LPARAM);

    int m_nShownPage = -1;
};
