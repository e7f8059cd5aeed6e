// The colour choice list: up to 12 colours read with every interface scheme
// ("UiSelColor.ini"), kept as a popup menu of colour swatches that a window
// shows to let the player pick one.
#pragma once

#include <cstdint>

class KWndWindow;
struct KPopupMenuData;

constexpr int SEL_COLOR_MAX = 12;

// Reads "<folder>\UiSelColor.ini"; a missing file keeps the list as it was.
void g_LoadSelColorList(const char* folder);
// Shows the list as a popup menu owned by the window, placed at (x, y) with
// that width; the choice goes back as WND_NOTIFY_MENU_SELECT with the id.
void ShowSelColorMenu(KWndWindow* owner, int id, int x, int y, int width);
// The colour of an entry (0x00RRGGBB), 0 for an index out of the list.
uint32_t GetSelColor(int index);
void CancelSelColorMenu();
// The list's record (its count, sizes and colours).
const KPopupMenuData& SelColorList();
