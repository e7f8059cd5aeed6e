// The game options window: four sliders (brightness, music, sound, the
// number of other players shown), four switches (dynamic light, weather,
// perspective, optimize) and the choice of a hot-key set.  Every change goes
// to the world library at once (ACT_OPTION with a sub-id); the values are
// kept per player in section Options of the player's settings.
#pragma once

#include <cstdint>

#include "ui/KWndButton.h"
#include "ui/KWndImage.h"
#include "ui/KWndLabeledButton.h"
#include "ui/widgets/KWndScrollBar.h"
#include "windows/KUiWindowPattern.h"

class KUiOptions : public KWndImage, public KUiSingleton<KUiOptions> {
public:
    UI_WINDOW_MEMBERS(KUiOptions, "Options.ini", 1);
    static const KUiOperationTable kOperations;

    static constexpr int kSwitchCount = 4;
    enum Switch { DynamicLight, Weather, Perspective, Optimize };
    // The sub-ids of ACT_OPTION.
    enum SubId {
        OPT_PERSPECTIVE = 0, OPT_DYNAMIC_LIGHT = 1, OPT_MUSIC = 2, OPT_SOUND = 3,
        OPT_BRIGHTNESS = 4, OPT_WEATHER = 5, OPT_OPTIMIZE = 6, OPT_MAX_PLAYERS = 7,
    };
    static constexpr int kShortcutMenuId = 1;

    struct SwitchState {
        char label[32] = {};
        bool disabled = false;
        int16_t checked = 0;
    };

    KUiOptions();
    int WndProc(uint32_t uMsg, WPARAM wParam, LPARAM lParam) override;
    void OnSchemeLoaded(IIniFile& ini);
    void OnClosing(bool destroy);

    // Shows (with its sound, on top) or, without show, creates it hidden.
    static int OpenWith(bool show);
    // Loads (and sends) the per-player options; null: no settings file.
    void LoadPrivateSetting(IIniFile* ini);
    void SavePrivateSetting(IIniFile* ini) const;

    // The hot-key set k: label, and unless labelOnly its key bindings.
    void SelectShortcutSet(int k, bool labelOnly);

    const SwitchState& GetSwitch(int i) const { return m_Switches[i]; }
    int GetShortcutSet() const { return m_nShortcutSet; }
    bool UsesAltLibrary() const { return m_bAltLibrary; }

    KWndButton m_Close;
    KWndScrollBar m_Brightness, m_Music, m_Sound, m_MaxPlayers;
    KWndLabeledButton m_ShortcutSet;
    KWndLabeledButton m_Toggle[kSwitchCount];
    KWndImage m_Status[kSwitchCount];

private:
    void OnClose() { CloseWindow(false); }
    void OnShortcutClick();
    void OnScroll(WPARAM wParam, LPARAM lParam);
    void OnSwitchClick(int i);
    void OnMenuSelect(LPARAM lParam);
    void RefreshSwitchImages();
    void RefreshSwitchLabels();
    void SendOption(int subId, int value) const;

    int m_nBrightness = 50, m_nSound = 100, m_nMusic = 100, m_nMaxPlayers = 200;
    int m_nShortcutSet = 0;
    SwitchState m_Switches[kSwitchCount];
    bool m_bAltLibrary = false;
    bool m_bMenuOpen = false;
    int m_nNotCheckFrame = 0, m_nCheckFrame = 0, m_nDisableFrame = 0;
    uint32_t m_EnableColor = 0, m_DisableColor = 0, m_InvalidColor = 0;
};

// Whether a hot-key set's script file stays inside the game folder: a game
// path without a drive, a native root or a ".." component.
bool OptionsIsGamePath(const char* file);
