/*
 * Keeps one popup menu record of colour swatches that is shared by every caller. Loading a scheme
 * refills it, showing it sets its place and width, and GetSelColor turns a chosen index into its
 * colour. The functions reach the record through List, which creates it on first use.
 */
#include "windows/map/KSelColorList.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/KHeld.h"
#include "engine/KIniFile.h"
#include "ui/KPopupMenu.h"
#include "windows/KUiWindowPattern.h"

namespace {

KPopupMenuData& List() {
    static KPopupMenuData* s_List = [] {
        KPopupMenuData* data = PopupMenu_NewData(SEL_COLOR_MAX);
        if (data) data->nItemCount = 0;
        return data;
    }();
    // Stopping here lets List return a reference, so callers need no null check.
    if (!s_List) std::abort();  // memory for 12 items at start-up
    return *s_List;
}

}  // namespace

const KPopupMenuData& SelColorList() { return List(); }

void g_LoadSelColorList(const char* folder) {
    if (!folder) return;
    KHeldIni ini(UiOpenSchemeFile(folder, "UiSelColor.ini"));
    if (!ini) return;
    KPopupMenuData& list = List();
    PopupMenu_InitData(&list, SEL_COLOR_MAX);
    list.nItemCount = 0;
    list.nSelected = -1;
    list.uFlags = PM_F_LARGE_SELECTION;
    list.byFontSize = 12;
    list.uTextColor = 0;  // swatches: no texts
    int width = 24, height = 12;
    ini->GetInteger("ColorList", "Width", 24, &width);
    ini->GetInteger("ColorList", "Height", 12, &height);
    list.nWidth = static_cast<int16_t>(std::clamp(width, 1, WND_MAX_SIDE));
    list.nItemHeight = static_cast<int16_t>(std::clamp(height, 1, WND_MAX_SIDE));
    for (int i = 0; i < SEL_COLOR_MAX; ++i) {
        char key[8], text[64] = {};
        std::snprintf(key, sizeof(key), "%d", i);
        // The first key that can't be read ends the list, so keys 0, 1 and 3 give two entries.
        if (!ini->GetString("ColorList", key, "", text, sizeof(text))) break;
        KPopupMenuItem& item = list.Items()[i];
        item = {};
        item.uBgColor = ParseColorText(text) & 0xFFFFFF;
        // The id equals the index, the same number GetSelColor takes.
        item.nItemId = static_cast<int16_t>(i);
        ++list.nItemCount;
    }
}

void ShowSelColorMenu(KWndWindow* owner, int id, int x, int y, int width) {
    // An open menu is cancelled first, because the record changed below is shared.
    PopupMenu_Cancel();
    KPopupMenuData& list = List();
    list.nX = list.nRequestedX = static_cast<int16_t>(std::clamp(x, -WND_MAX_SIDE, WND_MAX_SIDE));
    list.nY = list.nRequestedY = static_cast<int16_t>(std::clamp(y, -WND_MAX_SIDE, WND_MAX_SIDE));
    // Replaces the width read from the scheme until the next load.
    list.nWidth = static_cast<int16_t>(std::clamp(width, 1, WND_MAX_SIDE));
    PopupMenu_Popup(&list, owner, id, 1);
}

uint32_t GetSelColor(int index) {
    const KPopupMenuData& list = List();
    // Checks against the entries loaded, not SEL_COLOR_MAX, so slots left unfilled give 0.
    if (index < 0 || index >= list.nItemCount) return 0;
    return list.Items()[index].uBgColor;
}

void CancelSelColorMenu() { PopupMenu_Cancel(); }

static const KUiOperationTable kSelColorOperations = {
    UiOpEntry<UIOP(KSelColorList, LoadScheme)>(
     [](const char* folder) {
         g_LoadSelColorList(folder);
         return 1;
     }),
};

UI_DEFINE_WINDOW_OPS(KSelColorList) { return UiResidentWindowOps(kSelColorOperations); }
