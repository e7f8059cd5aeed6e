// The gateway server list: regions on the left, the servers of the chosen
// region on the right, a login button and an exit button.
#pragma once

#include "net/KLoginTypes.h"
#include "ui/KWndButton.h"
#include "ui/KWndImage.h"
#include "ui/widgets/KWndList3.h"
#include "windows/KUiWindowPattern.h"

class IIniFile;

class KUiSelServer : public KWndShowAnimate, public KUiSingleton<KUiSelServer> {
public:
    WND_PAINTS_AS(KUiSelServer, KWndShowAnimate)
    UI_WINDOW_MEMBERS(KUiSelServer, "SelectServer.ini", 1);

    ~KUiSelServer() override;
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    // Fills the lists from the login settings the first time.
    void OnOpened();
    // The second region list lies below the first and looks like it.
    void OnSchemeLoaded(IIniFile& ini);

private:
    void OnRegionSelected0(WPARAM, LPARAM index) { OnRegionSelected(0, static_cast<int>(index)); }
    void OnRegionSelected1(WPARAM, LPARAM index) { OnRegionSelected(1, static_cast<int>(index)); }
    void OnExitClicked();
    void Fill();
    void FillServers(int region);
    void OnRegionSelected(int list, int index);
    void Choose();

    KWndList3 m_RegionList[2];
    KWndList3 m_ServerList;
    KWndImage m_Recommend;
    KWndButton m_LoginBtn;
    KWndButton m_ExitBtn;
    KServerEntry* m_pRegions = nullptr;
    int m_nRegionCount = 0;
    KServerEntry* m_pServers = nullptr;
    int m_nServerCount = 0;
    int m_nRegion = 0;
    bool m_bFilled = false;
    bool m_bFilling = false;
};

// Puts the chosen server first in the recent-server list of the settings
// file (section Region_0): entries before the one found move down a place;
// a server the list lacks pushes entries 1 to 7 to places 2 to 8.
void PutRecentServer(IIniFile* ini, const KServerEntry& server);
