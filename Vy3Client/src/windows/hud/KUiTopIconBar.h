// Two small windows of the game screen: the top icon bar (the security lock,
// whose picture follows the lock state, the item mall and auto-play), and
// the kill-streak display, which shows a new streak value for three seconds
// with its digits drawn one sprite per character.
#pragma once

#include <cstdint>

#include "represent/iRepresentShell.h"
#include "ui/KWndButton.h"
#include "ui/KWndImage.h"
#include "windows/KUiWindowPattern.h"

class KUiTopIconBar : public KWndImage, public KUiSingleton<KUiTopIconBar> {
public:
    WND_PAINTS_AS(KUiTopIconBar, KWndImage)
    WND_TELLS_CHANGES(KUiTopIconBar)
    UI_WINDOW_MEMBERS(KUiTopIconBar, "topiconbar.ini", 0);
    static const KUiOperationTable kOperations;

    static KUiTopIconBar* OpenWindow();
    // The lock button's picture from the world's lock state.
    static void UpdateLockIcon();

    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    void Pulse() override;
    void OnSchemeLoaded(IIniFile& ini);

    KWndButton m_Security, m_Mall, m_AutoAI;

private:
    void OnSecurity();
    void OnMall();
    void OnAutoAI();

    char m_UnlockImage[128] = {};
    char m_LockImage[128] = {};
};

class KUiSeriesKill : public KWndImage, public KUiSingleton<KUiSeriesKill> {
public:
    UI_WINDOW_MEMBERS(KUiSeriesKill, "serieskill.ini", 1);
    static const KUiOperationTable kOperations;
    static constexpr uint32_t kShowMs = 3000;
    static constexpr int kCharStep = 16;
    static constexpr int kChars = 128;

    KUiSeriesKill();
    // Creates the display on first use (hidden) with its character table.
    static KUiSeriesKill* OpenWindow();
    // A new streak value (above 0) shows for three seconds.
    static void Show(int value);
    using KWndImage::Show;

    void PaintWindow() override;
    void Pulse() override;
    int WndProc(uint32_t, WPARAM, LPARAM) override { return 0; }
    void OnSchemeLoaded(IIniFile& ini);

    // Loads "\settings\misc\serieskill.txt"; false when a row ended it early
    // or the table is missing.
    bool LoadCharTable();
    const char* GetDigits() const { return m_Digits; }
    const KDrawImage& CharSprite(int code) const { return m_Sprites[code].draw; }

private:
    struct Sprite {
        KDrawImage draw;
        KImageInfo info;
    };
    void ClearSprite(Sprite& s);

    uint32_t m_uShownAt = 0;
    uint32_t m_uDigitsAt = 0;
    char m_Digits[16] = {};
    int m_nFlyX = 0, m_nFlyY = 0;
    Sprite m_Sprites[kChars];
};
