// The senders of the object cells' notifications (ui/WndMessage.h).
#include "ui/WndMessage.h"

#include "ui/KWndWindow.h"

// Calls the parent's WndProc directly and passes its answer back. A result of 0 can therefore also
// mean that there was no parent to ask.
int WndSendObjChanged(KWndWindow* parent, const KUiCellRef* from, const KUiCellRef* to) {
    if (!parent) return 0;
    return parent->WndProc(WND_NOTIFY_OBJ_CHANGED, reinterpret_cast<WPARAM>(from), reinterpret_cast<LPARAM>(to));
}

int WndSendObjPickup(KWndWindow* parent, const KWndObjectCell* object, const KWndWindow* cell) {
    if (!parent) return 0;
    return parent->WndProc(WND_NOTIFY_OBJ_PICKUP, WndObjCellToParam(object), WndToLParam(cell));
}

// Differs from WndSendObjPickup in the message number alone.
int WndSendObjRClick(KWndWindow* parent, const KWndObjectCell* object, const KWndWindow* cell) {
    if (!parent) return 0;
    return parent->WndProc(WND_NOTIFY_OBJ_RCLICK, WndObjCellToParam(object), WndToLParam(cell));
}
