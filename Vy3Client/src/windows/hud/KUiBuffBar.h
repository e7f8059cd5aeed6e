// The states on the client player as icons: the buff bar, a grid of up to 32
// icons with the remaining time under each that it counts down itself
// between the world library's refreshes (a left press pauses or resumes a
// state, a right press asks whether to cancel it); and the header's small
// list of the same icons without times.
#pragma once

#include "core/CoreRecords.h"
#include "ui/KWndImage.h"
#include "ui/KWndText.h"
#include "ui/widgets/KWndObjectBox.h"
#include "windows/KUiWindowPattern.h"

// Lays cells 1..n-1 (and their texts, when given) out from cell 0 and text 0
// by the section's RowCount (cells per row, at least 1) and Offset (dx,dy).
void LayOutStateGrid(IIniFile& ini, const char* section, KWndObjectBox* cells, KWndText32* texts, int count);

class KUiBuffBar : public KWndImage, public KUiSingleton<KUiBuffBar> {
public:
    WND_PAINTS_AS(KUiBuffBar, KWndImage)
    WND_TELLS_CHANGES(KUiBuffBar)
    static constexpr const char* kSchemeFile = "BuffBar.ini";
    static constexpr unsigned kLayer = 0;
    static const KUiControlTable<KUiBuffBar> kControls;
    static const KUiOperationTable kOperations;

    KUiBuffBar();
    void UpdateData() override;
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    int PtInWindow(int x, int y, int includePenetrating) override;
    // The cells that hold a state, with their times: the world shows
    // through the rest of the grid.
    void GetCover(std::vector<int32_t>* out) const override;
    bool CoverAskedEachFrame() const override { return true; }
    void Pulse() override;
    void OnSchemeLoaded(IIniFile& ini);

    // The remaining-time text of a state ("" for a permanent one); 0 for a
    // null buffer.
    static int FormatRemaining(char* buffer, int size, int ticks);

    KWndObjectBox m_Cells[UI_STATE_LIST_SIZE];
    KWndText32 m_Times[UI_STATE_LIST_SIZE];

private:
    void ShowTime(int index);
    void AskCancel(int cell);
    void OnCancelAnswer(WPARAM parameter, LPARAM button);

    KUiStateRecord m_States[UI_STATE_LIST_SIZE] = {};
};

// The header's list of the states, without times; only icons take the mouse.
class KUiBuffBarMini : public KWndImage {
public:
    WND_PAINTS_AS(KUiBuffBarMini, KWndImage)
    WND_TELLS_CHANGES(KUiBuffBarMini)
    static constexpr const char* kSchemeFile = "BuffBarMini.ini";

    KUiBuffBarMini();
    void UpdateData() override;
    int WndProc(uint32_t, WPARAM, LPARAM) override { return 0; }
    int PtInWindow(int x, int y, int includePenetrating) override;
    // Lays the list out from its own scheme file of the folder.
    void LoadScheme(const char* folder);

    KWndObjectBox m_Cells[UI_STATE_LIST_SIZE];
};
