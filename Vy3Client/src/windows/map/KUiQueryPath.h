// The route search: the player picks a start map and a destination map, the
// window searches the map table for a chain of exits between them, shows it
// (green for maps that automatic travel may cross, red for the others) and,
// on request, hands it to auto-play, which walks the player map by map.
#pragma once

#include <cstdint>
#include <map>

#include "ui/KWndButton.h"
#include "ui/KWndImage.h"
#include "ui/KWndText.h"
#include "ui/widgets/KWndMessageListBox.h"
#include "windows/KUiWindowPattern.h"
#include "windows/map/KQueryPathMaps.h"

// One map of a route handed to auto-play: where to go on that map.
struct KUiRouteStep {
    int32_t nMapId;
    int32_t nX, nY;  // map units
    int32_t nStart;  // 1 for the start map
};
static_assert(sizeof(KUiRouteStep) == 16);
// The route as auto-play's move targets take it (auto-play option 57):
// the steps in map-id order.
struct KUiRoute {
    static constexpr int kMaxSteps = KQueryPathMaps::kMaxLimit + 2;
    int32_t nCount;
    KUiRouteStep steps[kMaxSteps];
};
static_assert(sizeof(KUiRoute) == 4 + 16 * KUiRoute::kMaxSteps);

class KUiQueryPath : public KWndImage, public KUiSingleton<KUiQueryPath> {
public:
    UI_WINDOW_MEMBERS(KUiQueryPath, "querypath.ini", 1);
    // Auto-play options: the move targets (route, clear) and travel (0, on).
    static constexpr int kMoveTargets = 57;
    static constexpr int kTravel = 58;

    KUiQueryPath();
    void UpdateData() override;
    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    void OnSchemeLoaded(IIniFile& ini);

    const KQueryPathMaps& Maps() const { return m_Maps; }
    const std::map<int, KUiRouteStep>& Route() const { return m_Route; }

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
    std::map<int, KUiRouteStep> m_Route;
};
