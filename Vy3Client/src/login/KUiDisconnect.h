// The automatic reconnection after the game-server link was lost: an
// invisible window that waits, tries again, and tells the user in the
// two-button message box.
#pragma once

#include <cstdint>
#include <string>

#include "ui/KWndWindow.h"

class KUiDisconnect : public KWndWindow {
public:
    enum { MAX_ATTEMPTS = 12, LONG_WAIT_MS = 60000 };

    using KWndWindow::Show;
    static void Show(bool kicked);
    static void CloseWindow(bool backToStart);
    static bool IsOpen() { return s_pSelf != nullptr; }
    static KUiDisconnect* GetSelf() { return s_pSelf; }

    ~KUiDisconnect() override;
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    void PaintWindow() override {}
    int PtInWindow(int, int, int) override { return 0; }
    void Pulse() override;

    bool IsWaiting() const { return m_bWaiting; }
    bool IsFinal() const { return m_bFinal; }
    int GetAttempts() const { return m_nAttempts; }
    int GetSilentLeft() const { return m_nSilentLeft; }
    uint32_t GetWait() const { return m_uWait; }
    uint32_t GetThreshold() const { return m_uThreshold; }
    const std::string& GetShownText() const { return m_Shown; }

private:
    KUiDisconnect() = default;
    void Start(bool kicked);
    void Attempt();
    void ShowText(const std::string& text, bool withButton);
    void ShowFinal(const char* utf8);

    static KUiDisconnect* s_pSelf;

    uint32_t m_uStart = 0;
    uint32_t m_uWait = 0;
    uint32_t m_uThreshold = 0;
    int16_t m_nAttempts = 0;
    int m_nSilentLeft = 0;
    bool m_bWaiting = false;
    bool m_bFinal = false;
    std::string m_Shown;
};
