// The portrait header in a screen corner: a tool bar whose buttons the
// scheme names (name, life, mana, experience, level...), all refreshed every
// tick, the player's portrait and the small list of the player's states.
#pragma once

#include "ui/KWndImage.h"
#include "ui/widgets/KWndToolBar.h"
#include "windows/KUiWindowPattern.h"
#include "windows/hud/KUiBuffBar.h"

class KUiHeaderControlBar : public KWndToolBar, public KUiSingleton<KUiHeaderControlBar> {
public:
    WND_PAINTS_AS(KUiHeaderControlBar, KWndImage)
    WND_TELLS_CHANGES(KUiHeaderControlBar)
    static constexpr const char* kSchemeFile = "HeaderControlBar.ini";
    static constexpr unsigned kLayer = 1;
    static const KUiControlTable<KUiHeaderControlBar> kControls;
    static const KUiOperationTable kOperations;

    KUiHeaderControlBar() { AppendChild(&m_States); }
    void Pulse() override;
    void OnOpened() { UpdatePortrait(); }
    void OnSchemeLoaded(IIniFile& ini);
    void UpdatePortrait();
    // Moves the bar to Left, Top of its scheme file in the folder (its
    // buttons are made once, when it is created).
    static void ReloadScheme(const char* folder);

    KWndImage m_RoleFace;
    KUiBuffBarMini m_States;
};
