// The automatic reconnection after the game-server link was lost: an
// invisible window that waits, tries again, and tells the user in the
// two-button message box.
#pragma once

#include <cstdint>
#include <string>

#include "ui/KWndWindow.h"
#include "windows/KUiWindowPattern.h"

class KUiDisconnect : public KWndWindow, public KUiSingleton<KUiDisconnect> {
public:
    enum { MAX_ATTEMPTS = 12, LONG_WAIT_MS = 60000 };
    // No layout: the message box shows everything.
    UI_WINDOW_MEMBERS(KUiDisconnect, nullptr, 2);

    using KWndWindow::Show;
    // Starts waiting for the first attempt (kicked: the account logged in
    // elsewhere, so nothing is tried).
    static void Show(bool kicked);
    // Ends the reconnection and deletes the window; backToStart: the login
    // is forgotten and the start screen comes back.
    static void CloseWindow(bool backToStart);
    static bool IsOpen() { return Existing() != nullptr; }
    // The message box goes with the window.
    void OnClosing(bool destroy);

    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    void PaintWindow() override {}
    int PtInWindow(int, int, int) override { return 0; }
    void Pulse() override;

    bool IsWaiting() const { return m_bWaiting; }
    int GetSilentLeft() const { return m_nSilentLeft; }
    uint32_t GetWait() const { return m_uWait; }

private:
    void Start(bool kicked);
    void Attempt();
    void ShowText(const std::string& text, bool withButton);
    void ShowFinal(const char* utf8);

    uint32_t m_uStart = 0;
    uint32_t m_uWait = 0;
    uint32_t m_uThreshold = 0;
    int16_t m_nAttempts = 0;
    int m_nSilentLeft = 0;
    bool m_bWaiting = false;
    bool m_bFinal = false;
    std::string m_Shown;
};
