// The skills window: one page for each route of the player's faction, one
// cell for each skill of the route with its icon, its name and, once learned,
// its level.  Pages, cells and names come from the faction's scheme file;
// icons and levels from the world library.  It only shows: nothing in it
// changes a skill.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ui/KWndButton.h"
#include "ui/KWndImage.h"
#include "ui/widgets/KWndObjectBox.h"
#include "ui/widgets/KWndPageSet.h"
#include "windows/KUiWindowPattern.h"

// How the cells of a faction draw their texts (section SkillText).
struct KUiSkillTextStyle {
    int font = 0;
    uint32_t color = 0, disabledColor = 0, borderColor = 0;
};

// One skill of a route page: its picture, its icon box and its texts.
class KUiSkillItemBox : public KWndImage {
public:
    static constexpr int kObjectPlace = 23;

    KUiSkillItemBox();
    // Back to an empty cell that has never shown a learned skill.
    void Reset();
    void LoadScheme(IIniFile& ini, const char* section, const KUiSkillTextStyle& style);
    // The skill of the cell (kind 0: none).
    void SetSkill(int kind, int skillId, int level);
    void PaintWindow() override;

    bool IsLearned() const { return m_bLearned != 0; }
    const char* GetName() const { return m_szName; }

    KWndObjectBox m_Icon;

private:
    int m_bLearned = 0;
    int m_nLevel = 0;
    int m_nNameLeft = 0, m_nNameTop = 0;
    char m_szName[32] = {};
    int m_nLevelLeft = 0, m_nLevelTop = 0;
    KUiSkillTextStyle m_Style;
};

class KUiFightSkillsSubPage : public KWndPage {
public:
    static constexpr int kMaxCells = 64;

    void LoadScheme(IIniFile& ini, int page, const KUiSkillTextStyle& style);
    int GetCellCount() const { return static_cast<int>(m_Cells.size()); }
    KUiSkillItemBox* GetCell(int i) const { return m_Cells[static_cast<size_t>(i)].get(); }

private:
    std::vector<std::unique_ptr<KUiSkillItemBox>> m_Cells;
};

class KUiFightSkillsSub : public KWndPageSet {
public:
    static constexpr int kMaxPages = 16;
    static constexpr int kRouteEntries = 50;

    // Builds the pages of the client player's faction from
    // "FightSkill_<faction>.ini" of the scheme folder.
    void LoadScheme(const char* folder);
    // Asks the world library for each route's skills.
    void UpdateData() override;

    int GetBuiltPageCount() const { return static_cast<int>(m_Pages.size()); }
    KUiFightSkillsSubPage* GetPage(int i) const { return m_Pages[static_cast<size_t>(i)].get(); }
    KWndButton* GetPageButton(int i) const { return m_Buttons[static_cast<size_t>(i)].get(); }

private:
    std::vector<std::unique_ptr<KUiFightSkillsSubPage>> m_Pages;
    std::vector<std::unique_ptr<KWndButton>> m_Buttons;
};

class KUiFightSkills : public KWndPageSet, public KUiSingleton<KUiFightSkills> {
public:
    UI_WINDOW_MEMBERS(KUiFightSkills, "FightSkill.ini", 1);

    KUiFightSkills();
    // Creates the window (its pages for the faction the player has now) on
    // first use, refreshes the cells and shows it.
    static KUiFightSkills* OpenWindow();
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;

    KUiFightSkillsSub m_Sub;
    KWndButton m_Close;

private:
    void OnClose() { KWndWindow::Hide(); }

    bool m_bPagesBuilt = false;
};
