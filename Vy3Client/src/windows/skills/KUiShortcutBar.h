// The shortcut bar: four quick-use item cells (the quick slots the world
// library keeps in the player's task values) and the skills of the left and
// the right mouse button.  It keeps nothing itself: it shows what the world
// library reports, forwards the player's presses as requests, and opens the
// skill chooser from its skill cells.
#pragma once

#include "ui/KWndImage.h"
#include "ui/widgets/KWndObjectBox.h"
#include "windows/KUiWindowPattern.h"

class KUiShortcutBar : public KWndImage, public KUiSingleton<KUiShortcutBar> {
public:
    WND_PAINTS_AS(KUiShortcutBar, KWndImage)
    static constexpr const char* kSchemeFile = "ShortcutBar.ini";
    static constexpr unsigned kLayer = 2;
    static constexpr int kItemCells = 4;
    static constexpr int kQuickPlace = 3;
    static const KUiControlTable<KUiShortcutBar> kControls;
    static const KUiOperationTable kOperations;

    KUiShortcutBar();
    // Shows the bar without asking the world library: the first refresh
    // comes when the world is entered.
    static KUiShortcutBar* OpenWindow();

    void UpdateData() override;
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    void OnSchemeLoaded(IIniFile& ini);
    void OnClosing(bool destroy);

    // Item cell 0..3 shows {kind, index}; other slots are ignored.
    void SetCell(int slot, int kind, int index);
    // Skill cell 0 (left) or 1 (right) shows {kind, id}.
    void OnShortcutChanged(int cell, int kind, int id);
    // Uses an item of the kind on quick slot 0..3 from the bags.
    static void UseItem(int slot);

    KWndObjectBox m_Items[kItemCells];
    KWndObjectBox m_LeftSkill, m_RightSkill;

private:
    int ItemSlotOf(const KWndWindow* cell) const;
    void OnCellPressed(WPARAM uParam, LPARAM nParam);
};
