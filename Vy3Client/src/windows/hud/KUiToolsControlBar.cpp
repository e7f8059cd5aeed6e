/*
 * Keeps the PK menu entries and the two status pictures that the bar's scheme supplies, and turns
 * a menu choice into a request to the core. Loading a scheme fills the members, and PopupPkMenu
 * copies the entries into a popup menu with the bar as its receiver. The choice comes back to
 * WndProc as a notification, and OnPkMenu looks up its mode pair by index. The static functions
 * work on the existing bar and do nothing, or give an empty string, when there is none.
 */
#include "windows/hud/KUiToolsControlBar.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "context/KAppContext.h"
#include "core/CoreCalls.h"
#include "core/CoreIds.h"
#include "core/iCoreShell.h"
#include "engine/KIniFile.h"
#include "ui/KPopupMenu.h"
#include "windows/hud/KUiHudShared.h"
#include "windows/hud/KUiToolBarButtons.h"

namespace {

// The most PK menu items a scheme may list (as many as a menu can show).
constexpr int kMaxPkItems = 1000;

// The PK mode pair of each menu item; other items ask for (0, 0).
constexpr int kPkModes[][2] = {{3, 4}, {1, 8}, {1, 3}, {1, 2}, {1, 1}, {0, 7}};

}  // namespace

const KUiControlTable<KUiToolsControlBar> KUiToolsControlBar::kControls = {};

void KUiToolsControlBar::OnSchemeLoaded(IIniFile& ini) {
    ini.GetString("Status", "MaleImage", "", m_szMaleImage, sizeof(m_szMaleImage));
    ini.GetString("Status", "FemaleImage", "", m_szFemaleImage, sizeof(m_szFemaleImage));
    m_szMaleImage[sizeof(m_szMaleImage) - 1] = '\0';
    m_szFemaleImage[sizeof(m_szFemaleImage) - 1] = '\0';
    int count = 0;
    ini.GetInteger("PK", "ItemCount", 0, &count);
    // A count of -3 gives an empty list and 5000 gives 1000, so the indexes also fit the 16-bit
    // item ids of the menu. The assign below replaces the whole list, so a shorter scheme leaves
    // no entries of the last one.
    count = std::clamp(count, 0, kMaxPkItems);
    m_PkItems.assign(static_cast<size_t>(count), PkItem{});
    for (int i = 0; i < count; ++i) {
        PkItem& item = m_PkItems[static_cast<size_t>(i)];
        char key[32], color[32] = {};
        std::snprintf(key, sizeof(key), "MenuText_%d", i);
        ini.GetString("PK", key, "", item.text, sizeof(item.text));
        item.text[sizeof(item.text) - 1] = '\0';
        std::snprintf(key, sizeof(key), "Color_%d", i);
        ini.GetString("PK", key, "255,255,255", color, sizeof(color));
        color[sizeof(color) - 1] = '\0';
        item.color = ParseColorText(color);
    }
}

const char* KUiToolsControlBar::GetStatusImage(bool male) {
    const KUiToolsControlBar* bar = Existing();
    if (!bar) return "";
    return male ? bar->m_szMaleImage : bar->m_szFemaleImage;
}

void KUiToolsControlBar::PopupPkMenu() {
    KUiToolsControlBar* bar = Existing();
    if (!bar || bar->m_PkItems.empty()) return;
    const int count = static_cast<int>(bar->m_PkItems.size());
    KPopupMenuData* menu = PopupMenu_NewData(count);
    if (!menu) return;
    // The flag is added to those PopupMenu_NewData has set, so they must not be overwritten.
    menu->uFlags = static_cast<uint16_t>(menu->uFlags | PM_F_FREE_RECORD);
    KPopupMenuItem* items = menu->Items();
    for (int i = 0; i < count; ++i) {
        const PkItem& source = bar->m_PkItems[static_cast<size_t>(i)];
        // The loader ends the text within its 32 bytes, so the length is at most 31 and the
        // terminator lands at index 31 or before.
        const size_t length = strnlen(source.text, sizeof(source.text));
        std::memcpy(items[i].szText, source.text, length);
        items[i].szText[length] = '\0';
        items[i].nTextLen = static_cast<int32_t>(length);
        items[i].uTextColor = source.color;
        items[i].nItemId = static_cast<int16_t>(i);
    }
    menu->nItemCount = static_cast<int16_t>(count);
    menu->nX = POPUP_MENU_AT_CURSOR;
    PopupMenu_Popup(menu, bar, 0, 0);
}

// The index must follow the order of kPkModes: entry 1 asks for (1, 8), while entry 6 or later has
// no pair and asks for (0, 0).
void KUiToolsControlBar::OnPkMenu(int index) {
    if (!App().HasCore() || index < 0) return;
    int first = 0, second = 0;
    if (index < static_cast<int>(std::size(kPkModes))) {
        first = kPkModes[index][0];
        second = kPkModes[index][1];
    }
    CoreAction::PkMode(App().Core(), first, second);
}

int KUiToolsControlBar::WndProc(uint32_t uMsg, WPARAM uParam, LPARAM nParam) {
    if (uMsg == WND_NOTIFY_MENU_SELECT && uParam == WndToParam(this)) {
        // The low 16 bits are read as a signed number: 3 stays 3, but 0xFFFF becomes -1 and is
        // dropped.
        const int index = static_cast<int16_t>(static_cast<uint32_t>(nParam) & 0xFFFF);
        if (index >= 0) OnPkMenu(index);
    }
    return 0;
}

void KUiToolsControlBar::ReloadScheme(const char* folder) {
    if (KUiToolsControlBar* bar = Existing()) HudMoveToSchemePosition(*bar, folder, kSchemeFile);
}

// Both operations return 1 even when no bar exists or the folder is null.
const KUiOperationTable KUiToolsControlBar::kOperations = {
    UiOpEntry<UIOP(KUiToolsControlBar, TogglePlayerNumbers)>(
     []() {
         ToolBarButtons_ToggleShowNumbers();
         return 1;
     }),
    UiOpEntry<UIOP(KUiToolsControlBar, LoadScheme)>(
     [](const char* folder) {
         if (folder) ReloadScheme(folder);
         return 1;
     }),
    HUD_PLACEMENT_OPERATIONS(KUiToolsControlBar),
};

UI_DEFINE_WINDOW(KUiToolsControlBar)
