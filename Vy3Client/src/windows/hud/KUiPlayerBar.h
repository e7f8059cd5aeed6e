// The heads-up display's data pump: every game tick in the world it asks the
// world library for the client player's vitals and fight values and hands
// them to the windows that show them, and keeps the experience values the
// experience button shows.  Its only picture is an indicator shown while
// automatic path-finding or auto-play runs.  It also moves the two display
// switches (life bars and names over characters) between the player's
// settings and the world library.
#pragma once

#include <cstdint>

#include "core/CoreRecords.h"
#include "ui/KWndImage.h"
#include "windows/KUiWindowPattern.h"

class KUiPlayerBar : public KWndImage, public KUiSingleton<KUiPlayerBar> {
public:
    WND_PAINTS_AS(KUiPlayerBar, KWndImage)
    WND_TELLS_CHANGES(KUiPlayerBar)
    static constexpr const char* kSchemeFile = "UiPlayerBar.ini";
    static constexpr unsigned kLayer = 1;
    static const KUiControlTable<KUiPlayerBar> kControls;
    static const KUiOperationTable kOperations;

    // The indicator steps its own animation.
    class Indicator : public KWndImage {
    public:
        WND_PAINTS_AS(Indicator, KWndImage)
        void Step() { AdvanceImageFrame(m_Image); }
    };

    static int OpenWith();
    void UpdateData() override;
    void Pulse() override;
    void OnSchemeLoaded(IIniFile& ini);

    // The cached experience: needed, level span, current; false when the bar
    // does not exist.
    static bool GetExperience(int64_t* needed, int64_t* span, int64_t* current);
    // kind 1 path-finding, 2 auto-play (others keep the image); show 0 hides.
    void SetAutoIndicator(int kind, int show);
    static int LoadPrivateSetting(IIniFile* ini);
    static int SavePrivateSetting(IIniFile* ini);

    Indicator m_Indicator;

private:
    void VitalsStep();
    void CombatStep();

    char m_szPlayerName[32] = {};
    char m_szAutoPlayImage[80] = {};
    char m_szFindPathImage[80] = {};
    int64_t m_nExpNeeded = 0;
    int64_t m_nExpSpan = 0;
    int64_t m_nExp = 0;
};
