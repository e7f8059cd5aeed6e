// The route search: the player picks a start map and a destination map, the
// window searches the map table for a chain of exits between them, shows it
// (green for maps that automatic travel may cross, red for the others) and,
// on request, hands it to auto-play, which walks the player map by map.
#pragma once

#include <cstdint>
#include <map>

#include "core/CoreAutoPlay.h"
#include "ui/KWndButton.h"
#include "ui/KWndImage.h"
#include "ui/KWndText.h"
#include "ui/widgets/KWndMessageListBox.h"
#include "windows/KUiWindowPattern.h"
#include "windows/map/KQueryPathMaps.h"

// A route handed to auto-play (option 57) is the world library's record
// KAutoRoute; the longest chain a search finds (the start map, at most
// kMaxLimit maps between and the destination) fits in it.
static_assert(KQueryPathMaps::kMaxLimit + 2 <= KAutoRoute::MAX_STEPS);

class KUiQueryPath : public KWndImage, public KUiSingleton<KUiQueryPath> {
public:
    UI_WINDOW_MEMBERS(KUiQueryPath, "querypath.ini", 1);
    // The auto-play option that travels the route (value 1) or stops (0).
    static constexpr int kTravel = 58;

    KUiQueryPath();
    void UpdateData() override;
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    void OnSchemeLoaded(IIniFile& ini);

    const KQueryPathMaps& Maps() const { return m_Maps; }
    const std::map<int, KAutoRouteStep>& Route() const { return m_Route; }

    KWndButton m_Close, m_Search;
    KWndText256 m_Info, m_SearchInfo;
    KWndText512 m_Result;
    KScrollMessageListBox m_Src, m_Dest;

private:
    void FillLists();
    void SearchSelected();
    void ShowChain(const std::vector<const KQueryPathMap*>& chain);
    void AddRouteStep(const KQueryPathMap& map, int x, int y, int start);
    void ShowColoured(KWndText& text, const char* coloured);
    void OnSearch();
    void OnClose();

    KQueryPathMaps m_Maps;
    std::map<int, KAutoRouteStep> m_Route;
};
