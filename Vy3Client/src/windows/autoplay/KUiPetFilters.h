// The pet's two filters: what it leaves lying when it picks up items
// (KUiPetFilterItem) and what it keeps instead of selling (KUiPetSellItem).
// Neither keeps settings of its own: every change goes to the world
// library's auto-play options at once, read back before each change, and
// the player's auto-play settings file keeps them (section Pet).
#pragma once

#include <cstdint>

#include "ui/KWndButton.h"
#include "ui/KWndEdit.h"
#include "ui/KWndImage.h"
#include "windows/KUiWindowPattern.h"

class IIniFile;

class KUiPetFilterItem : public KWndImage, public KUiSingleton<KUiPetFilterItem> {
public:
    UI_WINDOW_MEMBERS(KUiPetFilterItem, "pet\\petfilteritem.ini", 2);
    static const KUiOperationTable kOperations;
    static constexpr int kBoxCount = 8;  // box i is bit 1 << i

    // Null, creating nothing, while the player has no pet.
    static KUiPetFilterItem* OpenWindow();
    void UpdateData() override {}
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;

    // Section Pet of the settings file.  The load makes the window (hidden)
    // when the pet came after the game's entry, so that the filters reach
    // the world and the next save keeps them; the save is 0 without it.
    static int LoadSettings(IIniFile* ini);
    static int SaveSettings(IIniFile* ini);

    KWndButton m_Close, m_Confirm;
    KWndButton m_Ignore[kBoxCount];
    KWndButton m_PersonalLog, m_TeamLog;

private:
    void OnHide() { KWndWindow::Hide(); }
    void OnPersonalLog();
    void OnTeamLog();
};

class KUiPetSellItem : public KWndImage, public KUiSingleton<KUiPetSellItem> {
public:
    UI_WINDOW_MEMBERS(KUiPetSellItem, "pet\\petsellitem.ini", 2);
    static const KUiOperationTable kOperations;

    static KUiPetSellItem* OpenWindow();
    void UpdateData() override {}
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;

    static int LoadSettings(IIniFile* ini);
    static int SaveSettings(IIniFile* ini);

    KWndButton m_Close, m_Confirm;
    KWndButton m_KeepWhite, m_KeepBlue;
    KWndEdit32 m_RequireLevel, m_Option;

private:
    void OnHide() { KWndWindow::Hide(); }
    void OnKeep(WPARAM sender, LPARAM checked);
    void OnEdit(WPARAM sender, LPARAM);
};
