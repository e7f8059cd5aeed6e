// The gateway server list: regions on the left, the servers of the chosen
// region on the right, a login button and an exit button.
#pragma once

#include "net/KLoginTypes.h"
#include "ui/KWndButton.h"
#include "ui/KWndImage.h"
#include "ui/widgets/KWndList3.h"

class IIniFile;

class KUiSelServer : public KWndShowAnimate {
public:
    static KUiSelServer* OpenWindow();
    static void CloseWindow(bool destroy);
    static KUiSelServer* GetIfVisible();

    ~KUiSelServer() override;
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;

    KWndList3& RegionList(int n) { return m_RegionList[n ? 1 : 0]; }
    KWndList3& ServerList() { return m_ServerList; }
    KWndButton& LoginButton() { return m_LoginBtn; }
    KWndButton& ExitButton() { return m_ExitBtn; }
    int GetRegion() const { return m_nRegion; }

private:
    KUiSelServer();
    void Initialize();
    void Fill();
    void FillServers(int region);
    void OnRegionSelected(int list, int index);
    void Choose();

    static KUiSelServer* s_pSelf;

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
