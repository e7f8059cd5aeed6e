// The window shown when the player leaves the game from the escape menu: it
// offers to leave the character in the world under a delegation.  The
// ticked options become a number handed to the window's class script, which
// answers with a text for the info list or with the order to leave.
#pragma once

#include <cstdint>

#include "core/CoreRecords.h"
#include "ui/KWndButton.h"
#include "ui/KWndImage.h"
#include "ui/widgets/KWndMessageListBox.h"
#include "windows/KUiWindowPattern.h"

class KUiDelegation : public KWndImage, public KUiSingleton<KUiDelegation> {
public:
    UI_WINDOW_MEMBERS(KUiDelegation, "Delegation.ini", 2);
    static const KUiOperationTable kOperations;
    static constexpr int kOptionCount = 4;

    ~KUiDelegation() override { Hide(); }
    int WndProc(uint32_t uMsg, WPARAM wParam, LPARAM lParam) override;
    void Show() override;
    void Hide() override;
    void Pulse() override;
    void OnSchemeLoaded(IIniFile&) { OnSelType(0, true); }
    static int OpenWith();

    // Option 0..3 clicked into the given check state.
    void OnSelType(int option, bool ticked);
    void ShowInfo(const KDelegationInfo* info);
    int GetCode() const { return m_nCode; }
    bool LeavePending() const { return m_bLeavePending; }

    KWndButton m_Close;
    KWndButton m_Options[kOptionCount];
    KWndMessageListBox m_Info;
    KWndButton m_Exit, m_InfoBtn, m_Cancel;

private:
    void OnExit();
    void LeaveGame();

    bool m_bLeavePending = false;
    int m_nCode = 0;
};
