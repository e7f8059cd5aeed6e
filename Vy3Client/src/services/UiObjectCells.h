// Where the world's object records meet the toolkit's object cells: the one
// pair of conversions between KUiObjectDesc (core/CoreRecords.h) and
// KWndObjectCell (ui/KWndObjectCell.h), and the toolkit's object calls in
// the world's record, for the windows.
#pragma once

#include <vector>

#include "core/CoreRecords.h"
#include "platform/Win32Defs.h"
#include "ui/KWndObjectCell.h"
#include "ui/KWndRoot.h"
#include "ui/WndMessage.h"
#include "ui/widgets/KWndObjectBox.h"

// Copies object records into toolkit cells and back, field by field, so that windows can hold,
// query, add and remove objects in the world's terms. Calls into the toolkit pass a temporary
// cell; answers return through the reverse copy. Kind numbers cross unchanged, which is why the
// assertion ties both enums together.
static_assert(int{WND_CELL_NONE} == int{UOD_NONE} && int{WND_CELL_ITEM} == int{UOD_ITEM} &&
                  int{WND_CELL_GOODS} == int{UOD_SHOP_GOODS},
              "the object kinds the cells tell apart are the world's");

inline KWndObjectCell UiCellOf(const KUiObjectDesc& o) {
    // The list is positional: its order must follow the cell's fields, as two swapped fields of
    // one type would still compile.
    return {o.nKind, o.nIndex, o.nX, o.nY, o.nWidth, o.nHeight, o.nPlace};
}

inline KUiObjectDesc UiDescOf(const KWndObjectCell& c) {
    return {c.nKind, c.nIndex, c.nX, c.nY, c.nWidth, c.nHeight, c.nPlace};
}

// The object a cell's notification (WND_NOTIFY_OBJ_PICKUP, _RCLICK) carries
// in its first word; false when it carries none.
inline bool UiNotifiedObject(WPARAM word, KUiObjectDesc* out) {
    const KWndObjectCell* cell = WndObjCellOf(word);
    if (!cell) return false;
    if (out) *out = UiDescOf(*cell);
    return true;
}

inline int UiStartHoldObject(const KUiObjectDesc* object, WndHeldObjectPainter painter) {
    if (!object) return 0;
    const KWndObjectCell cell = UiCellOf(*object);
    return WndRoot_StartHoldObject(&cell, painter);
}

inline int UiGetHeldObject(KUiObjectDesc* out) {
    KWndObjectCell cell{};
    const int holding = WndRoot_GetHeldObject(out ? &cell : nullptr);
    // Written even when nothing is held: the caller's record then becomes zeros unless the toolkit
    // filled the cell.
    if (out) *out = UiDescOf(cell);
    return holding;
}

inline int UiIsHoldingObject(const KUiObjectDesc* object) {
    if (!object) return 0;
    const KWndObjectCell cell = UiCellOf(*object);
    return WndRoot_IsHoldingObject(&cell);
}

inline int UiGetObject(const KWndObjectBox& box, KUiObjectDesc* out) {
    if (!out) return 0;
    KWndObjectCell cell{};
    if (!box.GetObject(&cell)) {
        // Only the kind is reset; the other fields keep their old values, so check the result
        // before using them.
        out->nKind = 0;
        return 0;
    }
    *out = UiDescOf(cell);
    return 1;
}

inline int UiGetObjectAt(const KWndObjectMatrix& grid, KUiObjectDesc* out, int x, int y) {
    KWndObjectCell cell{};
    const int found = grid.GetObjectAt(out ? &cell : nullptr, x, y);
    // On a miss the caller's record stays untouched, unlike in UiGetHeldObject.
    if (out && found) *out = UiDescOf(cell);
    return found;
}

inline int UiAddObjects(KWndObjectMatrix& grid, const KUiObjectDesc* records, int count) {
    if (!records || count <= 0) return grid.AddObjects(nullptr, 0);
    // The converted array lasts only until this function returns.
    std::vector<KWndObjectCell> cells;
    cells.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) cells.push_back(UiCellOf(records[i]));
    return grid.AddObjects(cells.data(), count);
}

inline int UiRemoveObject(KWndObjectMatrix& grid, const KUiObjectDesc& record) {
    return grid.RemoveObject(UiCellOf(record));
}
