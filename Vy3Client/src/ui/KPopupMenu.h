// The popup menu: one global context menu drawn above every window.  A
// window fills a menu record with item texts and pops it up at a point or at
// the cursor; while it is open the menu takes all mouse input and the arrow,
// Enter and Esc keys, and reports a choice to its owner window as
// WND_NOTIFY_MENU_SELECT (or WND_NOTIFY_MENU_SELECT_RIGHT for a click in the
// right-hand column) with wParam = the owner and lParam = menu id << 16 |
// item id (0xFFFF: nothing chosen).  The owner is held weakly: a destroyed
// owner closes its menu and is never answered.  Colours and the border image
// come from the tip style (KTipStyle.h).  Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/Win32Defs.h"

class KWndWindow;
class KUiPopupHost;
struct KRichTextParam;

// Flags of a menu record.
enum : uint16_t {
    PM_F_IMAGE_BORDER = 0x01,   // the tip style's image along the top and bottom
    PM_F_LARGE_SELECTION = 0x02,  // the selection drawn 4 pixels larger
    PM_F_TWO_COLUMNS = 0x04,    // a tab (control byte 9) separates left and right text
    PM_F_BORDER_LINES = 0x08,   // lines between the items
    PM_F_FREE_RECORD = 0x10,    // the menu frees the record (std::free) when it closes
    PM_F_STAY_OPEN = 0x20,      // a choice leaves the menu open
};

// x of a record that asks for placement at the cursor.
constexpr int16_t POPUP_MENU_AT_CURSOR = -607;
// The item id reported when nothing was chosen.
constexpr int POPUP_MENU_NO_ITEM = 0xFFFF;
// The indent that stands for the tip style's.
constexpr int16_t POPUP_MENU_STYLE_INDENT = 255;

struct KPopupMenuItem {
    char szText[64];      // encoded text
    int32_t nTextLen;     // 0..64
    uint32_t uTextColor;
    uint32_t uBgColor;
    int16_t nItemId;
};

// A menu record: this header followed by nCapacity items.  Make one with
// PopupMenu_NewData (std::calloc); with PM_F_FREE_RECORD the menu frees it
// when it closes, otherwise the caller frees it with std::free once the menu
// no longer shows it.
struct KPopupMenuData {
    int16_t nX, nY;                  // placed position; x = POPUP_MENU_AT_CURSOR: at the cursor
    int16_t nRequestedX, nRequestedY;  // what the caller gave, kept after placing
    int16_t nWidth;                  // 0: computed
    int16_t nRightColumn;            // negative: computed for two-column menus, else 0
    int16_t nItemHeight;             // 0: computed; at least 1
    int16_t nItemCount;              // items shown, at most nCapacity
    int16_t nSelected;               // -1: none
    uint16_t uFlags;                 // PM_F_*
    uint8_t byFontSize;              // 12
    uint8_t byTextMargin;            // pixels above and below an item's text
    int16_t nTextIndent;             // POPUP_MENU_STYLE_INDENT: the style's
    uint32_t uBorderLineColor;
    uint32_t uSelItemBgColor;
    uint32_t uTextColor;             // 0: no texts are drawn
    uint32_t uTextBorderColor;
    uint32_t uSelTextColor;          // 0: the item's colour with the text border colour
    uint32_t uSelTextBorderColor;
    int16_t nCapacity;               // items the record has room for
    int16_t nReserved;

    KPopupMenuItem* Items() { return reinterpret_cast<KPopupMenuItem*>(this + 1); }
    const KPopupMenuItem* Items() const { return reinterpret_cast<const KPopupMenuItem*>(this + 1); }
};
static_assert(sizeof(KPopupMenuData) % alignof(KPopupMenuItem) == 0, "items follow the header aligned");

// The bytes of a record of n items.
constexpr size_t PopupMenu_DataSize(int count) {
    return sizeof(KPopupMenuData) + static_cast<size_t>(count > 0 ? count : 0) * sizeof(KPopupMenuItem);
}
// A zeroed record of count items set up by PopupMenu_InitData; null for a
// count below 1 or above 1000, or when memory runs out.
KPopupMenuData* PopupMenu_NewData(int count);

// Fills the record for count items with the defaults and the style's
// colours; 0 for a null record or a count below 1.
int PopupMenu_InitData(KPopupMenuData* data, int count);
// Closes any open menu and shows this one for the owner; the placement
// option keeps the docked chat bar's strip clear.  A null record or one with
// no items shows nothing.
void PopupMenu_Popup(KPopupMenuData* data, KWndWindow* owner, int menuId, int placement);
// Closes the menu (freeing a PM_F_FREE_RECORD record) and forgets the owner.
void PopupMenu_Cancel();
// Closes the menu when the window is its owner.
void PopupMenu_OnWindowGone(KWndWindow* window);
// 1 when the open menu takes the message.
int PopupMenu_HandleInput(UINT message, WPARAM wParam, LPARAM lParam);
// Selects item index; with choose, chooses it.  False for an index outside
// the items (or no open menu).
bool PopupMenu_SelectItem(int index, bool choose);
// Tracks (or, with click, chooses) the item under a screen point.
void PopupMenu_OnMouse(int x, int y, bool click);
void PopupMenu_Paint();

// The open menu's record (null when closed), owner, id and height in pixels.
const KPopupMenuData* PopupMenu_Current();
KWndWindow* PopupMenu_Owner();
int PopupMenu_MenuId();
int PopupMenu_Height();

// Draws a two-column text: each line's part before its first tab at the
// parameters' x, the part after it right-aligned to x + column width; lines
// font + 1 pixels apart, at most the parameters' line count (0: all).  The
// number of lines drawn.
int DrawColumnText(const char* text, int length, int columnWidth, int fontSize, KRichTextParam* param);

// The menu as the window-tree root uses it (g_UiServices.popup).
KUiPopupHost* PopupMenu_Host();
