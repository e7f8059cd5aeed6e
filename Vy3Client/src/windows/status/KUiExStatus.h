// The extended status window beside the character panel: the player's
// derived attack, defence and other values on three pages, each page one
// query of the world library.  It only shows numbers.
#pragma once

#include <cstdint>

#include "services/UiLifeCycle.h"
#include "ui/KWndButton.h"
#include "ui/KWndText.h"
#include "ui/widgets/KWndPageSet.h"
#include "windows/KUiWindowPattern.h"

class KUiExStatus;

// A page of labels filled from one record of ints (the other page reads a
// record of its own); a query answering 0 keeps the labels' texts.
class KUiExStatus_Attack : public KWndPage {
public:
    static constexpr int kCount = 14;
    static const char* const kSections[kCount];
    void UpdateData() override;
    KWndText32 m_Values[kCount];
};

class KUiExStatus_Defend : public KWndPage {
public:
    static constexpr int kCount = 8;
    static const char* const kSections[kCount];
    void UpdateData() override;
    KWndText32 m_Values[kCount];
};

class KUiExStatus_Other : public KWndPage {
public:
    static constexpr int kCount = 20;
    static const char* const kSections[kCount];
    void UpdateData() override;
    KWndText32 m_Values[kCount];
};

class KUiExStatus : public KWndPageSet, public KUiSingleton<KUiExStatus> {
public:
    UI_WINDOW_MEMBERS(KUiExStatus, "ExStatus.ini", 1);
    static const KUiOperationTable kOperations;

    void OnOpened() { PlayUiSound(0); }
    void OnSchemeLoaded(IIniFile& ini);
    // Refreshes the three pages: attack, defence, other.
    void UpdateData() override;
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    int SelectPage(int page);
    int GetCurrentPage() const { return m_nCurrentPage; }

    KUiExStatus_Attack m_Attack;
    KUiExStatus_Defend m_Defend;
    KUiExStatus_Other m_Other;
    KWndButton m_AttackBtn, m_DefendBtn, m_OtherBtn, m_Close;

private:
    void OnClose() { KWndWindow::Hide(); }
    void OnAttack() { m_AttackBtn.CheckButton(SelectPage(0)); }
    void OnDefend() { m_DefendBtn.CheckButton(SelectPage(1)); }
    void OnOther() { m_OtherBtn.CheckButton(SelectPage(2)); }

    int m_nCurrentPage = -1;
};
