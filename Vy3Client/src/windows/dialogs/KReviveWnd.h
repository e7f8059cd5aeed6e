// The revive dialog: while the player's character lies dead it asks, through
// the global message box, which of the three ways back into the world the
// player takes, and hands the choice to the world library.  The window draws
// nothing itself; it keeps the texts of its scheme file and, while it is
// open, shows the box whenever the box is free, so a refused choice is asked
// again; another question in the box, or another modal window, goes first.
#pragma once

#include <cstdint>

#include "windows/KUiWindowPattern.h"

class KReviveWnd : public KWndWindow, public KUiSingleton<KReviveWnd> {
public:
    UI_WINDOW_MEMBERS(KReviveWnd, "Revive.ini", 2);
    static const KUiOperationTable kOperations;

    // Creates the dialog on first use, puts it on top of its layer and opens
    // it; 1 when it exists afterwards.
    static int OpenWith();
    // Clears the open flag and hides the window, or deletes it; the message
    // box goes too while it shows the dialog's choice (not another question).
    static void CloseWindow(bool destroy);
    // The world's automatic revive: while the dialog shows, chooses the
    // revive in place; the box goes with the dialog when the world took it.
    static void AutoLocalRevive();
    // Asks the world library for revive choice 0..2; closes the dialog when
    // the world took it.  1 only for an accepted choice 2.
    static int ChooseRevive(int choice);

    void UpdateData() override {}
    void Pulse() override;
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    void OnSchemeLoaded(IIniFile& ini);

    bool IsOpen() const { return m_bOpen; }
    const char* Message() const { return m_szMessage; }

private:
    bool m_bOpen = false;
    char m_szMessage[352] = {};
    char m_szButtons[3][32] = {};
};
