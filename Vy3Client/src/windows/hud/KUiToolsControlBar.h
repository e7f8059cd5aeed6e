// The third tool bar of the game screen: whatever buttons its scheme names,
// all refreshed every tick; it holds the two pictures of the status button
// and the PK-mode menu that the PK button pops up.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/widgets/KWndToolBar.h"
#include "windows/KUiWindowPattern.h"
#include "windows/hud/KUiToolBarButtons.h"

class KUiToolsControlBar : public KWndToolBar, public KUiSingleton<KUiToolsControlBar> {
public:
    WND_PAINTS_AS(KUiToolsControlBar, KWndImage)
    WND_TELLS_CHANGES(KUiToolsControlBar)
    static constexpr const char* kSchemeFile = "UiToolsControlBar.ini";
    static constexpr unsigned kLayer = 2;
    static const KUiControlTable<KUiToolsControlBar> kControls;
    static const KUiOperationTable kOperations;

    struct PkItem {
        char text[32];
        uint32_t color;
    };

    int WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) override;
    void Pulse() override { ToolBarButtons_Refresh(*this); }
    void OnSchemeLoaded(IIniFile& ini);

    // The male or female picture of the status button ("" without the bar).
    static const char* GetStatusImage(bool male);
    // Pops the PK menu up at the cursor (nothing without items).
    static void PopupPkMenu();
    // Asks for the PK mode of the chosen menu item.
    static void OnPkMenu(int index);
    static void ReloadScheme(const char* folder);

    const std::vector<PkItem>& GetPkItems() const { return m_PkItems; }

private:
    char m_szMaleImage[80] = {};
    char m_szFemaleImage[80] = {};
    std::vector<PkItem> m_PkItems;
};
