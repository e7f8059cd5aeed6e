// The hand as the program shows it: the world library's hand object events
// (an item taken onto the cursor) start holding the object at the root,
// which draws its icon at the cursor.
#include "core/CoreRecords.h"
#include "services/UiObjectCells.h"
#include "services/UiWindowRegistry.h"
#include "ui/KWndRoot.h"
#include "windows/KUiTipWindows.h"
#include "windows/KUiWindowPattern.h"

UI_DEFINE_WINDOW_OPS(KUiHeldObject) {
    static const KUiOperationTable kOperations = {
        // (object record): the object now held.
        UiOpEntry<UIOP(KUiHeldObject, StartHold)>(
         [](const KUiObjectDesc* record) {
             const auto* object = record;
             if (!object || object->nKind == UOD_NONE) return 0;
             return UiStartHoldObject(object, DrawHeldObjectIcon);
         }),
    };
    return UiResidentWindowOps(kOperations);
}
