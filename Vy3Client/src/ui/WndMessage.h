// The toolkit's own window messages and notifications.  Numbers lie in
// groups of 100 starting at 1281; numbers missing here are not used.
// Messages (WND_MSG_) are sent to a window about itself; notifications
// (WND_NOTIFY_) go from a child to its parent, as a rule with wParam = the
// child.
#pragma once

#include <cstdint>

#include "platform/Win32Defs.h"

enum WND_MESSAGE_ID : uint32_t {
    WND_NOTIFY_RESULT = 1281,
    WND_NOTIFY_MENU_SELECT = 1282,
    WND_NOTIFY_MENU_SELECT_RIGHT = 1283,
    WND_MSG_MOUSE_ENTER = 1286,
    WND_MSG_MOUSE_LEAVE = 1287,
    WND_MSG_CHILD_MOUSE_ENTER = 1288,
    WND_MSG_CHILD_MOUSE_LEAVE = 1289,
    WND_MSG_SET_FOCUS = 1290,
    WND_MSG_KILL_FOCUS = 1291,
    WND_MSG_CAPTURE_LOST = 1292,
    WND_NOTIFY_RCLICK = 1294,
    WND_NOTIFY_OBJ_CHANGED = 1297,
    WND_NOTIFY_OBJ_PICKUP = 1298,
    WND_NOTIFY_OBJ_RCLICK = 1299,
    WND_NOTIFY_MOVED = 1300,
    WND_NOTIFY_MOUSE_ENTER = 1301,
    WND_NOTIFY_MOUSE_LEAVE = 1302,
    WND_MSG_PARENT_MOVED = 1303,
    WND_NOTIFY_CAPTURE_LOST = 1304,
    WND_NOTIFY_OBJS_SORTED = 1305,
    WND_NOTIFY_CLICK = 1381,
    WND_NOTIFY_BUTTON_DOWN = 1382,
    WND_NOTIFY_BUTTON_RCLICK = 1383,
    WND_NOTIFY_BUTTON_HELD = 1384,
    WND_NOTIFY_BUTTON_OVER = 1385,
    WND_NOTIFY_BUTTON_DBLCLK = 1386,
    WND_NOTIFY_PLAYER_SELECT = 1387,
    WND_NOTIFY_RDBLCLK = 1388,
    WND_NOTIFY_SCROLL = 1481,
    WND_NOTIFY_SCROLL_AT_END = 1482,
    WND_NOTIFY_EDIT_CHANGE = 1581,
    WND_NOTIFY_EDIT_KEY = 1582,
    WND_NOTIFY_LIST_SELECT = 1681,
    WND_NOTIFY_LIST_CLICK = 1682,
    WND_NOTIFY_LIST_DBLCLK = 1683,
    WND_NOTIFY_LIST_RCLICK = 1684,
    WND_NOTIFY_LIST_HOVER = 1685,
    WND_NOTIFY_ANIM_LOOP = 1781,
    WND_NOTIFY_ANIM_END = 1782,
    WND_NOTIFY_PAGE_CHANGE = 1881,
    WND_NOTIFY_PROGRESS_END = 1885,
    WND_NOTIFY_LINK_CLICK = 1981,
    WND_NOTIFY_LINK_HOVER = 1982,
    WND_MSG_ESCAPE = 2081,
    WND_MSG_ENTER = 2082,
    WND_MSG_SHOWN = 2083,
    WND_MSG_HIDDEN = 2084,
};

class KWndWindow;
struct KWndObjectCell;
struct KUiCellRef;  // ui/widgets/KWndObjectBox.h

// What a message's words carry, and back.  The words hold pointers to
// records of the sender that live during the call only; these helpers are
// the one place they are converted, so that senders and readers name the
// types and never turn a word into a pointer themselves.

// A window: the first word of most notifications (the sending control).
inline WPARAM WndToParam(const KWndWindow* window) { return reinterpret_cast<WPARAM>(window); }
inline KWndWindow* WndFromParam(WPARAM param) { return reinterpret_cast<KWndWindow*>(param); }
// A window in the second word (the control behind an object click, a
// link element).
inline LPARAM WndToLParam(const KWndWindow* window) { return reinterpret_cast<LPARAM>(window); }
inline KWndWindow* WndFromLParam(LPARAM param) { return reinterpret_cast<KWndWindow*>(param); }

// A text (an entry window's answer, a list entry's name); 0 for none.
inline LPARAM WndTextToParam(const char* text) { return reinterpret_cast<LPARAM>(text); }
inline const char* WndTextOf(LPARAM param) { return reinterpret_cast<const char*>(param); }

// WND_NOTIFY_OBJ_CHANGED, from an object box or matrix to its parent: the
// object of cell `from` is taken into the hand (to: none), or the held
// object is dropped on cell `to`, where it replaces the object of cell
// `from` (from: none when it lands on free cells).
struct WndObjChange {
    const KUiCellRef* from;
    const KUiCellRef* to;
};
int WndSendObjChanged(KWndWindow* parent, const KUiCellRef* from, const KUiCellRef* to);
inline WndObjChange WndObjChangeOf(WPARAM from, LPARAM to) {
    return {reinterpret_cast<const KUiCellRef*>(from), reinterpret_cast<const KUiCellRef*>(to)};
}

// An object record in the first word: WND_NOTIFY_OBJ_PICKUP and
// WND_NOTIFY_OBJ_RCLICK carry the object clicked (none: an empty cell was
// clicked) with the box or matrix in the second word; a chooser's
// WND_NOTIFY_RESULT carries the object chosen.
inline WPARAM WndObjCellToParam(const KWndObjectCell* object) { return reinterpret_cast<WPARAM>(object); }
inline const KWndObjectCell* WndObjCellOf(WPARAM param) { return reinterpret_cast<const KWndObjectCell*>(param); }
int WndSendObjPickup(KWndWindow* parent, const KWndObjectCell* object, const KWndWindow* cell);
int WndSendObjRClick(KWndWindow* parent, const KWndObjectCell* object, const KWndWindow* cell);
