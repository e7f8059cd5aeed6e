// The battle report of a battle-field event: the battle's header, the
// player's own results and the top-ten table, a fixed grid of labels laid
// out by arithmetic on the scheme's unit and title font.  It takes no input
// but its close button.
#pragma once

#include <cstdint>

#include "ui/KWndButton.h"
#include "ui/KWndImage.h"
#include "ui/KWndText.h"
#include "windows/KUiWindowPattern.h"

struct KBattleReportRow;
struct KBattleReportHeader;

// The records that come with the report notification.
constexpr int kBattleHeaderSize = 3 * 4 + 32;  // minutes left, counts A and B, title
constexpr int kBattleEntrySize = 96;
constexpr int kBattleTopRows = 10;
constexpr int kBattleColumns = 6;
// The player's own results (QRY_BATTLE_REPORT).
constexpr int kBattleOwnValues = 8;

class KUiBattleReport : public KWndImage, public KUiSingleton<KUiBattleReport> {
public:
    UI_WINDOW_MEMBERS(KUiBattleReport, "BattleReport.ini", 2);
    static const KUiOperationTable kOperations;

    KUiBattleReport();
    // Creates the report on first use (hidden); shows it when asked.
    static KUiBattleReport* OpenWindow(int show);
    static int OpenWith(bool show) { return OpenWindow(show ? 1 : 0) ? 1 : 0; }
    // A report changed by an added text is emptied before it hides.
    static void CloseWindow(bool destroy);
    // Fills the report from the notification's records, without showing it.
    static void ShowReport(const KBattleReportRow* entries, const KBattleReportHeader* header);
    // A report line in place of the minutes left; shows the window.
    static void AddText(const char* text);

    void UpdateData() override {}
    int WndProc(uint32_t m, WPARAM w, LPARAM l) override { return RunHandlers(this, kHandlers, m, w, l) ? 1 : 0; }
    void Pulse() override {}
    void OnSchemeLoaded(IIniFile& ini);

    // The layout unit (at least 1) and the title font.
    int GetUnit() const { return m_nUnit; }

    KWndText32 m_Header[3];
    KWndText32 m_SelfTitle[2];
    KWndText32 m_RowLabel[4];
    KWndText32 m_Points, m_Deaths, m_Rank;
    KWndText32 m_Own[4];
    KWndText32 m_TopHeader[5];
    KWndText32 m_Cells[kBattleTopRows][kBattleColumns];
    KWndButton m_Close;
    void OnClose() { CloseWindow(false); }

private:
    void Arrange();
    void Reset();
    // Places the label at the x the lengths of the labels before it give.
    int Advance(int lengths, int units) const;
    void PlaceHeaders();
    void PlaceGrade();
    void SetOwnResults(const int32_t (&values)[kBattleOwnValues]);

    bool m_bDataShown = false;
    bool m_bChanged = false;
    uint32_t m_uTitleColor = 0, m_uSelfTitleColor = 0, m_uSelfInfoColor = 0, m_uTopTenTitleColor = 0;
    int m_nUnit = 1;
    int m_nFont = 0;
    int m_nTopInfoY = 0, m_nSelfInfoY = 0, m_nSelfGradeY = 0, m_nTopTenY = 0;
};
