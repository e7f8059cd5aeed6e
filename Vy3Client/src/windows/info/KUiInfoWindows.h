// Small windows the world library drives: the progress timer of a timed
// action, the selected character's portrait with its life, and the
// translucent top banner.
#pragma once

#include <cstdint>

#include "ui/KWndImage.h"
#include "ui/KWndImageTextButton.h"
#include "ui/KWndText.h"
#include "ui/widgets/KWndProgress.h"
#include "windows/KUiWindowPattern.h"

// The progress record the world library hands over with its notification:
// int32 kind, uint32 duration in game ticks, then the action's name in the
// rest of the 60 bytes (not always terminated).
constexpr int kProcessTimerRecordSize = 60;
constexpr int kProcessTimerTextSize = kProcessTimerRecordSize - 8;

class KUiProcessTimer : public KWndImage, public KUiSingleton<KUiProcessTimer> {
public:
    UI_WINDOW_MEMBERS(KUiProcessTimer, "ProcessTimer.ini", 1);

    // Opens the timer from the world library's 60-byte record (0: refused).
    static int OpenWith(const uint8_t* record);
    // Shows the action's name and runs the bar for the duration.
    static KUiProcessTimer* OpenWindow(int kind, uint32_t ticks, const char* text);
    using KUiSingleton<KUiProcessTimer>::OpenWindow;
    // The bar's run time for a duration in game ticks: whole seconds first.
    static int DurationMs(uint32_t ticks);

    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;

    KWndText80 m_ActionName;
    KWndProgress m_Progress;
    int m_nKind = 0;
    uint32_t m_uTicks = 0;
};

class KUiSelectNpc : public KWndImage, public KUiSingleton<KUiSelectNpc> {
public:
    UI_WINDOW_MEMBERS(KUiSelectNpc, "SelectNpc.ini", 1);

    static int OpenWith(uint32_t id);
    static KUiSelectNpc* OpenWindow(int id);
    using KUiSingleton<KUiSelectNpc>::OpenWindow;

    void UpdateData() override;
    void Pulse() override;
    int WndProc(uint32_t, WPARAM, LPARAM) override { return 0; }

    KWndImage m_RoleFace;
    KWndImageTextButton m_Name;
    KWndImageTextButton m_Life;
    int m_nNpcId = 0;
};

class KUiTopMessage : public KWndShadow, public KUiSingleton<KUiTopMessage> {
public:
    UI_WINDOW_MEMBERS(KUiTopMessage, "TopMessage.ini", 2);

    static KUiTopMessage* OpenWindow();
    // Mode 1 destroys the banner, any other value hides it.
    static void CloseWindow(int mode) { KUiSingleton<KUiTopMessage>::CloseWindow(mode == 1); }
    static void CloseWindow(bool destroy) { KUiSingleton<KUiTopMessage>::CloseWindow(destroy); }

    void OnSchemeLoaded(IIniFile& ini);
    int PtInWindow(int, int, int) override { return 0; }
    void Pulse() override {}
    // Draws the background only (KWndShadow): the banner has no text source.

    int m_nIndentH = 0, m_nIndentV = 0;
    int m_nFont = 8;
    uint32_t m_uTextColor = 0, m_uTextBorderColor = 0;
    uint32_t m_uMaxIdleTime = 600000, m_uShowInterval = 30000, m_uScrollInterval = 250;
    int m_nHalfWidth1 = 4, m_nHalfWidth2 = 4;
    int m_nTextWidth = 0;
    uint32_t m_uOpenedAt = 0;
};
